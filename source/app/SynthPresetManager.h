// The user's synth presets and the built-in "Init": listed in the toolbar's preset select, applied
// to the Sound page, saved under a name (asking before overwriting) and deleted (asking first).
// The library file is read once and rewritten whole after each change. Questions go through the
// platform dialogs and their answers are ignored once the manager is gone. Message thread only.
#pragma once

#include "persistence/SynthPresets.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace mup
{
class SynthCore;
} // namespace mup

namespace mup::ui
{

class AppToolbar;
class SoundStateAccess;

class SynthPresetManager
{
public:
    static constexpr const char* kInitName = "Init";

    SynthPresetManager (AppToolbar& toolbar, SynthCore& synth, SoundStateAccess& sound);
    ~SynthPresetManager();

    /** Binds the toolbar's preset select, Save and Delete to this manager. */
    void attachToToolbar();

    /** Reads the library (without any preset named "Init" in any case), sorts it and fills the
        select, keeping the current name when it is still listed. */
    void loadPresetLibrary();

    /** "Init" and the user presets in list order; selects the wanted name when listed, else
        "Init", and makes the selection current. Raises nothing. */
    void rebuildPresetCombo (const juce::String& selectName);

    /** "Init" or the first user preset of exactly this name; an unknown name changes nothing. */
    void applyPresetByName (const juce::String& name);

    /** Asks for a name (and whether to overwrite one in use), then stores the current sound. */
    void savePresetFromUi();

    /** Asks, then removes every user preset of exactly this name and applies "Init". */
    void deletePresetByName (const juce::String& name);

    /** By name, comparing bytes: upper case before lower case, a name before its extensions. */
    static void sortPresets (std::vector<mup::SynthPreset>& presets);

    const std::vector<mup::SynthPreset>& presets() const { return synthPresets; }
    const juce::String& currentPresetName() const { return currentName; }

private:
    mup::SynthPreset* findUserPreset (const juce::String& name);
    void applySynthPreset (const mup::SynthPreset& preset);
    void storeCurrentSound (const juce::String& name, bool overwrite);
    void writeLibrary();

    AppToolbar& toolbar;
    SynthCore& synth;
    SoundStateAccess& sound;
    std::vector<mup::SynthPreset> synthPresets;
    juce::String currentName { kInitName };
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace mup::ui
