/*
 * Keeps the preset select box in step with the preset list: each item's id is its list index plus
 * one, so id 0 means nothing is selected and `selected` holds the id minus one. Loading resolves a
 * factory preset into the key bar's key and scale, applies a user preset directly when it has no
 * key or the current one, and otherwise asks first. Saving and deleting change the list, write
 * only the user presets, then rebuild the list from disk. Every menu and dialog answers
 * asynchronously, so each callback holds a weak reference and does nothing once this object is
 * gone.
 */
#include "ui/palette/PalettePresets.h"

#include "core/MusicTheory.h"
#include "persistence/AtomicFile.h"
#include "persistence/DataFileGuard.h"
#include "persistence/FactoryPresets.h"
#include "persistence/PresetPlacement.h"
#include "platform/Dialogs.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/controls/SelectBox.h"
#include "ui/palette/PresetFileCheck.h"

#include <cerrno>

namespace mup::ui
{
namespace
{
// These are popup item ids. A dismissed JUCE popup reports 0, which matches none of them, so
// closing the menu loads nothing.
enum LoadChoice
{
    kTransposeToCurrentKey = 1,
    kKeepOriginalKey = 2,
    kCancelLoad = 3,
};

// Kept above 12, so they never clash with the twelve key items (ids 1 to 12) in the same menu.
constexpr int kTransposeExport = 100;
constexpr int kTransposeImport = 101;
constexpr auto kPresetFilePattern = "*.mupc";

// Bigger than any preset this program writes by a wide margin; a larger file is not read at all.
constexpr juce::int64 kMaxPresetFileBytes = 256 * 1024;

juce::File presetFolder()
{
    return mup::platform::documentsFolder();
}
} // namespace

PalettePresets::PalettePresets (SelectBox& boxToFill, juce::Component& transposeButtonToUse,
                                const KeyScaleToolbar& keyBarToUse)
    : box (boxToFill)
    , transposeButton (transposeButtonToUse)
    , keyBar (keyBarToUse)
{
    // Id 0, with nothing chosen, gives -1, the value the index checks treat as no selection.
    box.onChange = [this] { selected = box.getSelectedId() - 1; };
}

int PalettePresets::factoryCount()
{
    return (int) mup::factoryPresets().size();
}

const mup::ProgressionPreset* PalettePresets::selectedPreset() const
{
    // Any index outside the list, including -1, gives null rather than an out-of-range element.
    return selected >= 0 && selected < (int) presets.size() ? &presets[(size_t) selected] : nullptr;
}

void PalettePresets::rebuildList()
{
    // Save and delete treat indices below factoryCount() as factory presets, so this list is taken
    // to start with them.
    presets = mup::allPresets();
    box.clear (juce::dontSendNotification);
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto text = juce::String (presets[i].name);
        if (presets[i].factory)
            text += "  (factory)";
        box.addItem (text, (int) i + 1);
    }
    // With dontSendNotification the box's onChange does not run, so `selected` is cleared by hand
    // on the next line.
    box.setSelectedId (0, juce::dontSendNotification);
    selected = -1;
}

void PalettePresets::select (int index)
{
    box.setSelectedId (index + 1, juce::dontSendNotification);
    // Read back from the box rather than taken from `index`, so `selected` always matches what the
    // box shows.
    selected = box.getSelectedId() - 1;
}

//==============================================================================
void PalettePresets::loadSelected()
{
    if (selected < 0 || selected >= (int) presets.size())
        return;
    auto preset = presets[(size_t) selected];
    const auto currentKey = keyBar.keyName().toStdString();

    // A factory preset is always fitted to the current key, scale, sevenths and spelling, without
    // a question.
    if (preset.factory)
    {
        apply (mup::resolvePresetForKey (preset, currentKey, keyBar.scaleName().toStdString(), keyBar.includeSevenths(),
                                         keyBar.accidentalStyleString().toStdString()));
        return;
    }
    // A preset stored without a key, or in the key already chosen, needs no transposing.
    if (preset.key.empty() || preset.key == currentKey)
    {
        apply (preset);
        return;
    }
    showLoadChoice (preset);
}

void PalettePresets::showLoadChoice (const mup::ProgressionPreset& preset)
{
    juce::PopupMenu menu;
    menu.addItem (kTransposeToCurrentKey, "Transpose to current key (" + keyBar.keyName() + ")");
    menu.addItem (kKeepOriginalKey, "Keep original (" + juce::String (preset.key) + ")");
    menu.addItem (kCancelLoad, "Cancel");
    const juce::WeakReference<PalettePresets> alive (this);
    // The preset is captured by value because the list may be rebuilt before the user chooses. The
    // weak reference covers the menu outliving this object.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&box), [alive, preset] (int result) {
        if (auto* bar = alive.get())
            bar->handleLoadChoice (preset, result);
    });
}

void PalettePresets::handleLoadChoice (const mup::ProgressionPreset& stored, int result)
{
    // A copy, so transposing never changes the preset held by the caller.
    auto preset = stored;
    if (result == kTransposeToCurrentKey)
    {
        const auto currentKey = keyBar.keyName().toStdString();
        // The shift is the number of semitones from the preset's own key to the key bar's key; the
        // preset is relabelled with the current key and keeps its scale.
        mup::transposePreset (preset, mup::semitonesBetweenKeys (preset.key, currentKey), currentKey, preset.scale, false);
        apply (preset);
    }
    else if (result == kKeepOriginalKey)
    {
        apply (preset);
    }
}

void PalettePresets::saveSelected (bool saveAsNew)
{
    // Only an index at or past the factory presets and inside the list counts as a user preset
    // that can be overwritten.
    const bool userSelected = selected >= factoryCount() && selected < (int) presets.size();
    if (! saveAsNew && userSelected)
    {
        // Overwriting keeps the stored name and replaces everything else with the palette as it is
        // now.
        const auto name = presets[(size_t) selected].name;
        presets[(size_t) selected] = capture (name);
        storeUserPresets();
        return;
    }

    const auto* current = selectedPreset();
    // The prompt offers the selected preset's name, which may be a factory name, or a generic one
    // when nothing is selected.
    const juce::String defaultName = current != nullptr ? juce::String (current->name) : juce::String ("My Progression");
    const juce::WeakReference<PalettePresets> alive (this);
    promptName ("Save Progression", defaultName, [alive] (const juce::String& entered) {
        if (auto* bar = alive.get())
            bar->saveUnderName (entered.toStdString());
    });
}

void PalettePresets::saveUnderName (const std::string& name)
{
    auto preset = capture (name);
    bool replaced = false;
    // Only user presets are matched by name, so a factory preset's name saves as a new user preset
    // beside it.
    for (auto& existing : presets)
        if (! existing.factory && existing.name == name)
        {
            existing = preset;
            replaced = true;
            break;
        }
    if (! replaced)
        presets.push_back (std::move (preset));
    storeUserPresets();
}

void PalettePresets::storeUserPresets()
{
    // Factory presets are never written, so only the non-factory entries are collected.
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
    rebuildList();
}

void PalettePresets::promptName (const juce::String& title, const juce::String& defaultName,
                                 std::function<void (const juce::String&)> onName)
{
    mup::platform::dialogs().askText (title, "Enter a preset name:", defaultName, "OK",
                                      [onName = std::move (onName)] (std::optional<juce::String> text) {
                                          // No text means the prompt was cancelled. The name is
                                          // trimmed, and a name that is blank after trimming is
                                          // ignored.
                                          if (! text)
                                              return;
                                          const auto name = text->trim();
                                          if (name.isNotEmpty() && onName)
                                              onName (name);
                                      });
}

void PalettePresets::deleteSelected()
{
    // Ignores -1, any factory index and any index past the end, so only a user preset is ever
    // erased.
    if (selected < factoryCount() || selected >= (int) presets.size())
        return;
    presets.erase (presets.begin() + selected);
    storeUserPresets();
}

//==============================================================================
void PalettePresets::promptTranspose()
{
    const int fromPc = keyBar.keyPc();
    const auto fromStyle = keyBar.accidentalStyleString();

    juce::PopupMenu keys;
    // Item ids run from pc + 1, so the dismissal value 0 is no key. Names are spelled in the key
    // bar's accidental style.
    for (int pc = 0; pc < 12; ++pc)
        keys.addItem (pc + 1, juce::String (mup::pcToNote (pc, fromStyle.toStdString())));

    juce::PopupMenu menu;
    menu.addSectionHeader ("Transpose whole progression");
    menu.addSubMenu ("New key", keys);
    menu.addSeparator();
    menu.addItem (kTransposeExport, juce::String::fromUTF8 ("Export preset (.mupc)\xe2\x80\xa6"));
    menu.addItem (kTransposeImport, juce::String::fromUTF8 ("Import preset (.mupc)\xe2\x80\xa6"));

    const juce::WeakReference<PalettePresets> alive (this);
    // The key and spelling are captured as the menu opens, so the shift is measured from that key
    // even if the key bar changes while the menu is open.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&transposeButton),
                        [alive, fromPc, fromStyle] (int result) {
                            if (auto* bar = alive.get())
                                bar->handleTransposeResult (result, fromPc, fromStyle);
                        });
}

void PalettePresets::handleTransposeResult (int result, int fromPc, const juce::String& fromStyle)
{
    // Ids 1 to 12 map back to pitch classes 0 to 11; 0 and other values do nothing.
    if (result >= 1 && result <= 12)
        transposeTo (result - 1, fromPc, fromStyle);
    else if (result == kTransposeExport)
        exportPreset();
    else if (result == kTransposeImport)
        importPreset();
}

void PalettePresets::transposeTo (int targetPc, int fromPc, const juce::String& fromStyle)
{
    // The name is only a label for the capture; the result is applied and never stored in the
    // list.
    auto preset = capture ("Working");
    // The double modulo keeps the shift in 0 to 11 for a downward target: from pc 9 to pc 2, (2 -
    // 9) % 12 is -7, +12 gives 5, % 12 leaves 5 semitones up.
    const int shift = ((targetPc - fromPc) % 12 + 12) % 12;
    mup::transposePreset (preset, shift, mup::pcToNote (targetPc, fromStyle.toStdString()), preset.scale, false);
    apply (preset);
}

void PalettePresets::exportPreset()
{
    const juce::WeakReference<PalettePresets> alive (this);
    mup::platform::dialogs().chooseFileToSave ("Export progression preset", presetFolder(), kPresetFilePattern,
                                               [alive] (juce::File file) {
                                                   // A cancelled save chooser yields a
                                                   // default-constructed File, which is skipped here.
                                                   if (auto* bar = alive.get(); bar != nullptr && file != juce::File())
                                                       bar->exportTo (file);
                                               });
}

bool PalettePresets::exportTo (const juce::File& file)
{
    std::string failure;
    // On success nothing is shown and true is returned; only a failure reaches the message below.
    if (mup::exportPresetFile (capture ("Exported"), file.getFullPathName().toStdString(), &failure))
        return true;
    mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Export Failed",
                                          "Could not save " + file.getFullPathName() + ": "
                                              + juce::String::fromUTF8 (failure.data(), (int) failure.size()) + ".");
    return false;
}

void PalettePresets::importPreset()
{
    const juce::WeakReference<PalettePresets> alive (this);
    mup::platform::dialogs().chooseFileToOpen ("Import progression preset", presetFolder(), kPresetFilePattern,
                                               [alive] (juce::File file) {
                                                   // Only a file that exists is passed on, so
                                                   // cancelling the chooser or naming a missing path
                                                   // imports nothing.
                                                   if (auto* bar = alive.get(); bar != nullptr && file.existsAsFile())
                                                       bar->importFrom (file);
                                               });
}

bool PalettePresets::importFrom (const juce::File& file)
{
    // Read once, no more than the limit, and check the shape before the reader's lenient defaults
    // could turn a foreign file into an empty palette.
    mup::ProgressionPreset preset;
    juce::String problem;
    std::string text;
    auto failure = mup::ReadFailure::None;
    // Opened without waiting: a named pipe or a device chosen by mistake is refused, not waited on.
    if (! mup::readWholeFile (file.getFullPathName().toStdString(), text, (std::size_t) kMaxPresetFileBytes, &failure))
    {
        // errno is copied at once, before any other call (string building, the dialog) can
        // overwrite it.
        const int error = errno;
        if (failure == mup::ReadFailure::TooLarge)
            problem = file.getFileName() + " is too large to be a progression preset.";
        else if (failure == mup::ReadFailure::NotAFile)
            problem = file.getFileName() + " could not be read: it is not a file.";
        else
        {
            // The system's reason, as a clause: "permission denied".
            const auto words = mup::systemErrorText (error);
            auto reason = juce::String::fromUTF8 (words.data(), (int) words.size());
            // Only the first character is lowered, so the system text fits after a colon; for
            // example, "Permission denied" becomes "permission denied".
            reason = reason.substring (0, 1).toLowerCase() + reason.substring (1);
            problem = file.getFileName() + " could not be read: " + reason + ".";
        }
    }
    else if (hasBrokenCharacterEscape (text))
        problem = file.getFileName() + " is damaged: a character in one of its texts is written as a \\u code "
                                       "that is cut short or is only half of a character.";
    else if (hasNulInText (text))
        problem = file.getFileName() + " is damaged: one of its texts holds a NUL character (\\u0000), which no name or "
                                       "label can hold.";
    else if (! isProgressionPresetText (text) || ! mup::deserializePreset (text, preset))
        problem = file.getFileName() + " is not a progression preset.";
    // Any problem found stops the import with one warning, before `apply`, so the palette stays as
    // it was.
    if (problem.isNotEmpty())
    {
        mup::platform::dialogs().showMessage (mup::platform::MessageKind::Warning, "Import Failed", problem);
        return false;
    }
    preset.factory = false; // a preset from a file is the user's, whatever the file says
    apply (preset);
    return true;
}

} // namespace mup::ui
