/*
 * Keeps the user's synth presets in a sorted vector that the toolbar's select mirrors, with the
 * built-in Init always listed first and never stored. attachToToolbar routes the select, Save and
 * Delete to applyPresetByName, savePresetFromUi and deletePresetByName, and loadPresetLibrary
 * fills the vector and the select. Applying a preset goes through the sound page, then copies the
 * synth's volume and mute back to the toolbar. Each save or delete edits the vector, rewrites the
 * whole library and rebuilds the select. Dialog answers arrive later and are dropped once the
 * destructor has cleared the shared alive flag.
 */
#include "app/SynthPresetManager.h"

#include "app/AppToolbar.h"
#include "app/SoundStateAccess.h"
#include "platform/Dialogs.h"
#include "synth/FxChain.h"
#include "synth/SynthCore.h"

#include <algorithm>

namespace mup::ui
{

SynthPresetManager::SynthPresetManager (AppToolbar& owner, SynthCore& synthCore, SoundStateAccess& soundPage)
    : toolbar (owner)
    , synth (synthCore)
    , sound (soundPage)
{
}

// Pending dialog callbacks reach this flag only through a weak_ptr. Clearing it, and then
// destroying the shared_ptr with the member, makes them return without touching the destroyed
// manager.
SynthPresetManager::~SynthPresetManager()
{
    *alive = false;
}

void SynthPresetManager::attachToToolbar()
{
    // Each lambda captures this as a raw pointer, so the toolbar must not call them once the
    // manager is gone.
    toolbar.onPresetSelected = [this] (const juce::String& name) { applyPresetByName (name); };
    toolbar.onSavePreset = [this] { savePresetFromUi(); };
    toolbar.onDeletePreset = [this] (const juce::String& name) { deletePresetByName (name); };
}

void SynthPresetManager::sortPresets (std::vector<mup::SynthPreset>& presets)
{
    // std::string compares bytes as unsigned characters, so UTF-8 names sort by code point.
    std::stable_sort (presets.begin(), presets.end(),
                      [] (const mup::SynthPreset& a, const mup::SynthPreset& b) { return a.name < b.name; });
}

mup::SynthPreset* SynthPresetManager::findUserPreset (const juce::String& name)
{
    // The comparison is exact and case-sensitive on the UTF-8 bytes, so "Pad" and "pad" are
    // different presets, and the first match in list order wins.
    const auto wanted = name.toStdString();
    const auto found = std::find_if (synthPresets.begin(), synthPresets.end(),
                                     [&wanted] (const mup::SynthPreset& p) { return p.name == wanted; });
    // The pointer points into synthPresets and becomes invalid after any later push_back, erase or
    // sort of the vector.
    return found == synthPresets.end() ? nullptr : &*found;
}

void SynthPresetManager::loadPresetLibrary()
{
    synthPresets = mup::loadSynthPresets();
    // Init is reserved for the built-in preset, so a stored Init, INIT or init is dropped from
    // memory. The next write then leaves it out of the file.
    std::erase_if (synthPresets, [] (const mup::SynthPreset& p) {
        return juce::String::fromUTF8 (p.name.c_str()).equalsIgnoreCase (kInitName);
    });
    sortPresets (synthPresets);
    // Passing currentName keeps the selection across a reload when that name survives; otherwise
    // the select falls back to Init.
    rebuildPresetCombo (currentName);
}

void SynthPresetManager::rebuildPresetCombo (const juce::String& selectName)
{
    // Init is always entry 0, followed by the user presets in vector order.
    juce::StringArray names { kInitName };
    for (const auto& preset : synthPresets)
        names.add (juce::String::fromUTF8 (preset.name.c_str()));
    // Example: "Bass" with no preset of that name selects Init. names.contains is case-sensitive,
    // so "bass" does not match "Bass".
    const auto selection = selectName.isNotEmpty() && names.contains (selectName) ? selectName : juce::String (kInitName);
    currentName = selection;
    toolbar.setPresets (names, selection);
}

void SynthPresetManager::applySynthPreset (const mup::SynthPreset& preset)
{
    // The page pushes the preset into the synth, and volume and mute are then read back from it.
    // For example, a volume of 0.735 shows as 74%; notify is false, so the change is not echoed
    // back as a volume change.
    sound.applyPresetState (preset);
    toolbar.setVolumePercent (juce::roundToInt (synth.volume * 100.0f), false);
    toolbar.setMuted (synth.muted);
}

void SynthPresetManager::applyPresetByName (const juce::String& name)
{
    if (name == kInitName)
    {
        // Init is built fresh from the defaults plus the default FX each time, so it never depends
        // on the stored library.
        auto preset = mup::makeInitPreset();
        mup::chords::setDefaultFx (preset);
        applySynthPreset (preset);
        // Unlike the user-preset path, this also rebuilds the select, so it shows Init even when
        // reached after a delete.
        rebuildPresetCombo (kInitName);
        return;
    }
    const auto* preset = findUserPreset (name);
    // An unknown name leaves both the synth and currentName as they were.
    if (preset == nullptr)
        return;
    const auto copy = *preset; // the page's callbacks may reach back into the list
    applySynthPreset (copy);
    currentName = name;
}

void SynthPresetManager::writeLibrary()
{
    std::string failure;
    // On success nothing is shown. On failure the in-memory list keeps the change and the user is
    // warned.
    if (mup::saveSynthPresets (synthPresets, &failure))
        return;
    const auto path = juce::String (mup::synthPresetsPath());
    // An empty path means no settings folder was found, and the message reports that instead of
    // the write error.
    const auto where = path.isEmpty() ? juce::String ("there is no folder for settings (the home folder is not set)")
                                      : "the file " + path + " could not be written (" + juce::String (failure) + ")";
    mup::platform::dialogs().showMessage (
        mup::platform::MessageKind::Warning, "Synth Presets",
        "The presets could not be saved: " + where
            + ".\nThe change is kept until MUP Chords quits and is written with the next preset that saves.");
}

void SynthPresetManager::storeCurrentSound (const juce::String& name, bool overwrite)
{
    auto preset = sound.capturePresetState();
    preset.name = name.toStdString();
    // With overwrite, the first preset of that exact name is replaced in place. Without it, or if
    // that preset vanished while the question was open, the preset is appended instead.
    if (auto* existing = overwrite ? findUserPreset (name) : nullptr)
        *existing = std::move (preset);
    else
        synthPresets.push_back (std::move (preset));
    // Sorting moves elements, so existing is not used after this line.
    sortPresets (synthPresets);
    writeLibrary();
    currentName = name;
    rebuildPresetCombo (name);
}

void SynthPresetManager::savePresetFromUi()
{
    // The proposed name is My Preset when Init is current; otherwise it is the current name, so
    // Save defaults to overwriting it.
    const auto proposal = currentName == kInitName ? juce::String ("My Preset") : currentName;
    // A weak_ptr rather than the shared_ptr, so a pending dialog does not keep the flag alive and
    // sees the manager's destruction.
    std::weak_ptr<bool> weak = alive;
    mup::platform::dialogs().askText (
        "Save Synth Preset", "Preset name:", proposal, "Save", [this, weak] (std::optional<juce::String> answer) {
            const auto living = weak.lock();
            if (living == nullptr || ! *living || ! answer.has_value())
                return;
            // Surrounding spaces are trimmed. An empty name, or Init in any casing, is rejected
            // without a message.
            const auto name = answer->trim();
            if (name.isEmpty() || name.equalsIgnoreCase (kInitName))
                return;
            // The lookup is case-sensitive, so a name that differs only in case becomes a separate
            // preset without asking.
            if (findUserPreset (name) == nullptr)
            {
                storeCurrentSound (name, false);
                return;
            }
            mup::platform::dialogs().ask (
                mup::platform::MessageKind::Question, "Overwrite Preset",
                "A preset named \"" + name + "\" already exists. Overwrite it?", { "Cancel", "Overwrite" },
                [this, weak, name] (int button) {
                    // The manager may be destroyed while the second question is open, so the flag
                    // is checked again.
                    const auto stillLiving = weak.lock();
                    // Button 1 is Overwrite. Cancel (0) or any other value does nothing.
                    if (stillLiving == nullptr || ! *stillLiving || button != 1)
                        return;
                    storeCurrentSound (name, true);
                });
        });
}

void SynthPresetManager::deletePresetByName (const juce::String& name)
{
    // Init and unknown names do nothing and raise no question.
    if (name == kInitName || findUserPreset (name) == nullptr)
        return;
    std::weak_ptr<bool> weak = alive;
    mup::platform::dialogs().ask (mup::platform::MessageKind::Question, "Delete Preset",
                                  "Delete the preset \"" + name + "\"?", { "Cancel", "Delete" },
                                  [this, weak, name] (int button) {
                                      const auto living = weak.lock();
                                      if (living == nullptr || ! *living || button != 1)
                                          return;
                                      const auto wanted = name.toStdString();
                                      // This removes every preset of that exact name, not just the
                                      // first.
                                      std::erase_if (synthPresets,
                                                     [&wanted] (const mup::SynthPreset& p) { return p.name == wanted; });
                                      writeLibrary();
                                      // Whichever preset was current, the sound falls back to Init
                                      // after a delete.
                                      applyPresetByName (kInitName);
                                  });
}

} // namespace mup::ui
