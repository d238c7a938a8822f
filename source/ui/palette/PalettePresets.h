// The palette's preset bar: the list of factory and user presets in its select box, loading one
// (offering to transpose a user preset in another key), saving over one or under a new name,
// deleting, the Transpose menu with single preset files, and the messages when the library or a
// file cannot be written or read. The palette itself is captured and laid out by the owner.
#pragma once

#include "persistence/ProgressionPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace mup::ui
{

class KeyScaleToolbar;
class SelectBox;

class PalettePresets
{
public:
    /** Fills `box` with the presets and follows its choice; the Transpose menu opens at
        `transposeButton`; presets load into the key bar's key. */
    PalettePresets (SelectBox& box, juce::Component& transposeButton, const KeyScaleToolbar& keyBar);

    /** The palette as a preset of that name. */
    std::function<mup::ProgressionPreset (const std::string& name)> capture;
    /** Lays a preset onto the palette. */
    std::function<void (const mup::ProgressionPreset&)> apply;

    //==============================================================================
    /** Lists what is on disk again, with nothing selected. */
    void rebuildList();
    void select (int index);
    const std::vector<mup::ProgressionPreset>& list() const { return presets; }
    int selectedIndex() const { return selected; }
    /** The selected preset, or null. */
    const mup::ProgressionPreset* selectedPreset() const;
    static int factoryCount();

    //==============================================================================
    void loadSelected();
    /** The choice for a user preset in another key: 1 transposes it, 2 keeps its key, 3 cancels. */
    void handleLoadChoice (const mup::ProgressionPreset& preset, int result);
    /** Over the selected user preset, or under a name asked for (`saveAs`, or nothing of the
        user's selected): a user preset of that name is replaced, otherwise one is added. */
    void saveSelected (bool saveAs);
    void deleteSelected();
    void promptName (const juce::String& title, const juce::String& defaultName,
                     std::function<void (const juce::String&)> onName);

    //==============================================================================
    void promptTranspose();
    /** The Transpose menu's choice; `fromPc` and `fromStyle` are the key as the menu opened. */
    void handleTransposeResult (int result, int fromPc, const juce::String& fromStyle);
    void transposeTo (int targetPc, int fromPc, const juce::String& fromStyle);
    void exportPreset();
    void importPreset();
    /** Exports to a file; false (and a message that says why) when it could not be written. */
    bool exportTo (const juce::File& file);
    /** Imports and applies a preset file; false (and a message that says why, palette unchanged)
        when it cannot be read or is none. */
    bool importFrom (const juce::File& file);

private:
    void showLoadChoice (const mup::ProgressionPreset& preset);
    void saveUnderName (const std::string& name);
    /** Writes the user presets; the list then shows what is on disk. */
    void storeUserPresets();

    SelectBox& box;
    juce::Component& transposeButton;
    const KeyScaleToolbar& keyBar;

    std::vector<mup::ProgressionPreset> presets;
    int selected = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PalettePresets)
    JUCE_DECLARE_NON_COPYABLE (PalettePresets)
};

} // namespace mup::ui
