// The preset bar and the Transpose menu: presets captured from and laid onto the keys, the user
// library, transposition and single preset files.
#include "ui/palette/ProgressionPane.h"

#include "core/MusicTheory.h"
#include "persistence/FactoryPresets.h"
#include "persistence/PresetPlacement.h"
#include "platform/Dialogs.h"
#include "ui/palette/PresetFileCheck.h"

namespace mup::ui
{
namespace
{
// Menu ids above 100 cannot collide with the twelve key items, whose ids run from 1 through 12.
constexpr int kTransposeExport = 100;
constexpr int kTransposeImport = 101;
constexpr auto kPresetFilePattern = "*.mupc";

// Bigger than any preset this program writes by a wide margin; a larger file is not read at all.
constexpr juce::int64 kMaxPresetFileBytes = 256 * 1024;

juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

int ProgressionPane::factoryPresetCount() const
{
    return (int) mup::factoryPresets().size();
}

// Combo ids are index plus one because id 0 means no selection. The rebuild always leaves nothing
// selected and selectedPreset at -1.
void ProgressionPane::rebuildPresetCombo()
{
    presets = mup::allPresets();
    presetBox.clear (juce::dontSendNotification);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto text = juce::String (presets[i].name);
        if (presets[i].factory)
            text += "  (factory)";
        presetBox.addItem (text, (int) i + 1);
    }
    presetBox.setSelectedId (0, juce::dontSendNotification);
    selectedPreset = -1;
}

void ProgressionPane::selectPreset (int index)
{
    presetBox.setSelectedId (index + 1, juce::dontSendNotification);
    // Read back from the box rather than taken from index, so selectedPreset reflects what the box
    // actually selected.
    selectedPreset = presetBox.getSelectedId() - 1;
}

mup::ProgressionPreset ProgressionPane::captureCurrentPreset (const std::string& name) const
{
    return palette.capturePreset (name, keyName().toStdString(), scaleName().toStdString(),
                                  keyScaleBar.includeSevenths());
}

void ProgressionPane::applyPresetToSlots (const mup::ProgressionPreset& preset)
{
    try
    {
        // Key, scale and sevenths are set before rebuildSlots, so the keys are laid out for the
        // preset's scale before its cells are placed on them.
        keyScaleBar.setKeyPc (mup::noteToPc (preset.key), false);
    }
    catch (const std::exception&)
    {
        // A key that is no note leaves the palette in its key.
    }
    // A preset with no scale keeps the palette's current scale.
    if (! preset.scale.empty())
        keyScaleBar.setScaleName (preset.scale, false);
    keyScaleBar.setIncludeSevenths (preset.sevenths, false);

    rebuildSlots();

    const auto placement = mup::presetKeyPlacement (preset, palette.paletteKeys, palette.firstNote, currentKeyRoles(),
                                                    mappedToC);
    palette.applyPresetCells (preset, placement);

    updatePianoLabels();
    updateLockIndicators();
    updatePianoVisuals();
    refreshSuggestionPicker();
    repaint();
}

void ProgressionPane::loadSelectedPreset()
{
    if (selectedPreset < 0 || selectedPreset >= (int) presets.size())
        return;
    auto preset = presets[(size_t) selectedPreset];
    const auto currentKey = keyName().toStdString();

    // Factory presets are resolved into the current key, scale, sevenths and accidental style
    // without asking. A user preset is applied as is when it has no key or is already in the
    // current key.
    if (preset.factory)
    {
        applyPresetToSlots (mup::resolvePresetForKey (preset, currentKey, scaleName().toStdString(),
                                                      keyScaleBar.includeSevenths(), accidentalStyle().toStdString()));
        return;
    }
    if (preset.key.empty() || preset.key == currentKey)
    {
        applyPresetToSlots (preset);
        return;
    }
    showLoadChoice (preset);
}

void ProgressionPane::showLoadChoice (const mup::ProgressionPreset& preset)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Transpose to current key (" + keyName() + ")");
    menu.addItem (2, "Keep original (" + juce::String (preset.key) + ")");
    menu.addItem (3, "Cancel");
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    // The preset is captured by value, so the choice applies to the preset as it was when the menu
    // opened. Cancel (3) or dismissing does nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetBox), [alive, preset] (int result) {
        if (alive != nullptr)
            alive->handleLoadChoice (preset, result);
    });
}

void ProgressionPane::handleLoadChoice (const mup::ProgressionPreset& stored, int result)
{
    auto preset = stored;
    if (result == 1)
    {
        const auto currentKey = keyName().toStdString();
        // Shifts by the semitones from the preset's key to the current one and renames the key to
        // the current one.
        mup::transposePreset (preset, mup::semitonesBetweenKeys (preset.key, currentKey), currentKey, preset.scale, false);
        applyPresetToSlots (preset);
    }
    else if (result == 2)
    {
        applyPresetToSlots (preset);
    }
}

void ProgressionPane::saveSelectedPreset (bool saveAsNew)
{
    // Indices below factoryPresetCount are treated as factory presets, so only a user preset is
    // overwritten in place, keeping its name.
    const bool userSelected = selectedPreset >= factoryPresetCount() && selectedPreset < (int) presets.size();
    if (! saveAsNew && userSelected)
    {
        const auto name = presets[(size_t) selectedPreset].name;
        presets[(size_t) selectedPreset] = captureCurrentPreset (name);
        storeUserPresets();
        return;
    }

    const juce::String defaultName = selectedPreset >= 0 && selectedPreset < (int) presets.size()
                                         ? juce::String (presets[(size_t) selectedPreset].name)
                                         : juce::String ("My Progression");
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    promptPresetName ("Save Progression", defaultName, [alive] (const juce::String& entered) {
        if (alive == nullptr)
            return;
        auto& pane = *alive;
        const auto name = entered.toStdString();
        auto preset = pane.captureCurrentPreset (name);
        bool replaced = false;
        // A user preset of the same name is replaced. A factory preset of that name is never
        // touched, so the new preset is appended alongside it.
        for (auto& existing : pane.presets)
            if (! existing.factory && existing.name == name)
            {
                existing = preset;
                replaced = true;
                break;
            }
        if (! replaced)
            pane.presets.push_back (std::move (preset));
        pane.storeUserPresets();
    });
}

void ProgressionPane::storeUserPresets()
{
    // Only user presets are written; factory ones are never saved.
    std::vector<mup::ProgressionPreset> user;
    for (const auto& preset : presets)
        if (! preset.factory)
            user.push_back (preset);

    std::string failure;
    if (! mup::saveUserPresets (user, &failure))
        mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Preset Not Saved",
                                              "The preset library could not be written to\n"
                                                  + juce::String (mup::progressionsPath()) + ": "
                                                  + juce::String (failure)
                                                  + ".\nThe presets listed are those on disk.");

    // The list shows what is on disk, so a failed save never pretends to have kept anything.
    rebuildPresetCombo();
}

void ProgressionPane::promptPresetName (const juce::String& title, const juce::String& defaultName,
                                        std::function<void (const juce::String&)> onName)
{
    mup::platform::dialogs().askText (title, "Enter a preset name:", defaultName, "OK",
                                      [onName = std::move (onName)] (std::optional<juce::String> text) {
                                          // A cancelled dialog, or a name that is blank after
                                          // trimming, never reaches the callback.
                                          if (! text)
                                              return;
                                          const auto name = text->trim();
                                          if (name.isNotEmpty() && onName)
                                              onName (name);
                                      });
}

void ProgressionPane::deleteSelectedPreset()
{
    // Factory presets, out-of-range indices and no selection (-1) are all ignored.
    if (selectedPreset < factoryPresetCount() || selectedPreset >= (int) presets.size())
        return;
    presets.erase (presets.begin() + selectedPreset);
    storeUserPresets();
}

void ProgressionPane::createNewPreset()
{
    // Empties the keys and drops the selection, leaving the key and scale as they are.
    palette.emptyLaidOutKeys();
    updatePianoLabels();
    palette.selectedKey = -1;
    chordStrip.clear (false);
    updateLockIndicators();
    updatePianoVisuals();
    refreshSuggestionPicker();
    repaint();
}

//==============================================================================
void ProgressionPane::promptTranspose()
{
    // The key and accidental style are captured when the menu opens, so the shift is measured from
    // the key at that moment.
    const int fromPc = keyScaleBar.keyPc();
    const auto fromStyle = accidentalStyle();

    juce::PopupMenu keys;
    for (int pc = 0; pc < 12; ++pc)
        keys.addItem (pc + 1, juce::String (mup::pcToNote (pc, fromStyle.toStdString())));

    juce::PopupMenu menu;
    menu.addSectionHeader ("Transpose whole progression");
    menu.addSubMenu ("New key", keys);
    menu.addSeparator();
    menu.addItem (kTransposeExport, juce::String::fromUTF8 ("Export preset (.mupc)\xe2\x80\xa6"));
    menu.addItem (kTransposeImport, juce::String::fromUTF8 ("Import preset (.mupc)\xe2\x80\xa6"));

    const juce::Component::SafePointer<ProgressionPane> alive (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&transpose),
                        [alive, fromPc, fromStyle] (int result) {
                            if (alive != nullptr)
                                alive->handleTransposeResult (result, fromPc, fromStyle);
                        });
}

void ProgressionPane::handleTransposeResult (int result, int fromPc, const juce::String& fromStyle)
{
    if (result >= 1 && result <= 12)
        transposeTo (result - 1, fromPc, fromStyle);
    else if (result == kTransposeExport)
        exportPreset();
    else if (result == kTransposeImport)
        importPreset();
}

void ProgressionPane::transposeTo (int targetPc, int fromPc, const juce::String& fromStyle)
{
    auto preset = captureCurrentPreset ("Working");
    // Always gives an upward shift from 0 through 11: from 9 to 2, (2 - 9) % 12 is -7, plus 12 is
    // 5, and 5 % 12 is 5.
    const int shift = ((targetPc - fromPc) % 12 + 12) % 12;
    mup::transposePreset (preset, shift, mup::pcToNote (targetPc, fromStyle.toStdString()), preset.scale, false);
    applyPresetToSlots (preset);
}

void ProgressionPane::exportPreset()
{
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    mup::platform::dialogs().chooseFileToSave ("Export progression preset", presetFolder(), kPresetFilePattern,
                                               [alive] (juce::File file) {
                                                   // An empty File means the save dialog was cancelled.
                                                   if (alive != nullptr && file != juce::File())
                                                       alive->exportPresetTo (file);
                                               });
}

bool ProgressionPane::exportPresetTo (const juce::File& file)
{
    if (mup::exportPresetFile (captureCurrentPreset ("Exported"), file.getFullPathName().toStdString()))
        return true;
    mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Export Failed",
                                          "The preset could not be written to\n" + file.getFullPathName());
    return false;
}

void ProgressionPane::importPreset()
{
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    mup::platform::dialogs().chooseFileToOpen ("Import progression preset", presetFolder(), kPresetFilePattern,
                                               [alive] (juce::File file) {
                                                   if (alive != nullptr && file.existsAsFile())
                                                       alive->importPresetFrom (file);
                                               });
}

bool ProgressionPane::importPresetFrom (const juce::File& file)
{
    // Read once, at most one byte past the limit, and check the shape before the reader's lenient
    // defaults could turn a foreign file into an empty palette.
    mup::ProgressionPreset preset;
    bool ok = false;
    if (juce::FileInputStream in (file); in.openedOk())
    {
        juce::MemoryBlock bytes;
        // Reads one byte past the limit so an oversized file is detectable: 262144 bytes pass, and
        // 262145 are rejected unparsed.
        in.readIntoMemoryBlock (bytes, kMaxPresetFileBytes + 1);
        if ((juce::int64) bytes.getSize() <= kMaxPresetFileBytes)
        {
            const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
            // Both the shape check and deserialization must succeed; either failing reports the
            // file as no preset.
            ok = isProgressionPresetText (text) && mup::deserializePreset (text, preset);
        }
    }
    if (! ok)
    {
        mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Import Failed",
                                              file.getFileName() + " is not a progression preset.");
        return false;
    }
    preset.factory = false; // a preset from a file is the user's, whatever the file says
    applyPresetToSlots (preset);
    return true;
}

} // namespace mup::ui
