/*
 * Carries out edits on palette keys for the Palette tab: copy, paste, clear and move, storing or
 * picking suggested chords, and mutate, fill and dice roll. Each edit changes the PaletteModel
 * first and then calls the view refreshes it needs; palette.selectedKey is the selection, -1 for
 * none. The clipboard holds one key's contents for as long as this object lives, and the random
 * generator is seeded once at construction.
 */
#include "ui/palette/PaletteKeyEdits.h"

#include "ui/browser/ChordDetails.h"
#include "ui/browser/KeyScaleToolbar.h"
#include "ui/palette/PalettePlayer.h"
#include "ui/palette/PaletteView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace mup::ui
{
namespace
{
// Item ids start at 1 because a dismissed JUCE popup menu reports 0.
enum ClearMenuItem
{
    kClearItem = 1,
    kCopyItem = 2,
    kPasteItem = 3,
};

// C-style callback for mup_rng_t: `user` points at the std::mt19937 that supplies each number.
std::uint32_t nextFromGenerator (void* user)
{
    return (*static_cast<std::mt19937*> (user))();
}
} // namespace

PaletteKeyEdits::PaletteKeyEdits (PaletteModel& paletteToEdit, ChordDetails& stripToUse,
                                  const KeyScaleToolbar& keyBarToUse, PaletteView& viewToUse, PalettePlayer& playerToUse)
    : palette (paletteToEdit)
    , strip (stripToUse)
    , keyBar (keyBarToUse)
    , view (viewToUse)
    , player (playerToUse)
{
    try
    {
        // The random_device constructor can throw when the device is not available; the catch then
        // seeds from JUCE's system random.
        std::random_device device ("/dev/urandom");
        random.seed (device());
    }
    catch (const std::exception&)
    {
        random.seed ((std::uint32_t) juce::Random::getSystemRandom().nextInt());
    }
}

// The result points at `generator`, so it must not outlive it; diceRoll keeps it local for that
// reason.
mup_rng_t PaletteKeyEdits::systemRng (std::mt19937& generator)
{
    mup_rng_t rng {};
    rng.next = &nextFromGenerator;
    rng.user = &generator;
    return rng;
}

bool PaletteKeyEdits::hasValidSelection() const
{
    return palette.isValidKey (palette.selectedKey);
}

void PaletteKeyEdits::refreshAfterKeyChange()
{
    view.updateLockIndicators();
    view.updatePianoLabels();
    if (hasValidSelection())
        view.applySlotToStrip (palette.selectedKey);
    view.refreshSuggestionPicker();
    view.updatePianoVisuals();
}

// Playback is released before the selection is cleared and the strip emptied.
void PaletteKeyEdits::dropSelection()
{
    view.releasePlayback();
    palette.selectedKey = -1;
    strip.clear (false);
}

//==============================================================================
void PaletteKeyEdits::copyKey (int index)
{
    // Copying a key without a chord leaves the clipboard as it was.
    if (palette.holdsChord (index))
        clipboardContents = palette.keyContents (index);
}

void PaletteKeyEdits::pasteKey (int index)
{
    if (! clipboardContents || ! palette.isLaidOut (index))
        return;
    palette.setKeyContents (index, *clipboardContents);
    refreshAfterKeyChange();
}

void PaletteKeyEdits::clearKey (int index)
{
    if (! palette.isLaidOut (index))
        return;
    palette.emptyKey (index);
    view.updateLockIndicators();
    view.updatePianoLabels();
    // Clearing the selected key also drops the selection, so the strip does not keep showing a
    // chord the key no longer has.
    if (index == palette.selectedKey)
    {
        dropSelection();
        view.refreshSuggestionPicker();
    }
    view.updatePianoVisuals();
}

void PaletteKeyEdits::moveKey (int from, int to)
{
    if (! palette.swapKeys (from, to))
        return;
    // The selection index survives the swap; if the key now at that index is empty, the selection
    // goes.
    if (hasValidSelection() && ! palette.holdsChord (palette.selectedKey))
        dropSelection();
    refreshAfterKeyChange();
}

void PaletteKeyEdits::showClearMenu (int index)
{
    if (! palette.isValidKey (index))
        return;
    juce::PopupMenu menu;
    menu.addItem (kCopyItem, "Copy", palette.holdsChord (index));
    menu.addItem (kPasteItem, "Paste", clipboardContents.has_value());
    menu.addSeparator();
    menu.addItem (kClearItem, "Clear");
    // The menu answers later; the weak reference makes the callback do nothing when this object is
    // gone by then.
    const juce::WeakReference<PaletteKeyEdits> alive (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [alive, index] (int result) {
        if (auto* edits = alive.get())
            edits->handleClearMenuResult (index, result);
    });
}

void PaletteKeyEdits::handleClearMenuResult (int index, int result)
{
    // A dismissed menu reports 0, which matches no item and changes nothing.
    if (result == kClearItem)
        clearKey (index);
    else if (result == kCopyItem)
        copyKey (index);
    else if (result == kPasteItem)
        pasteKey (index);
}

//==============================================================================
std::vector<Suggestion> PaletteKeyEdits::suggestionsFor (int index) const
{
    if (! palette.isValidKey (index))
        return {};
    try
    {
        // Suggestions look at context on both sides of the key across all keyCount keys.
        return mup::getSuggestions (palette.suggestionCells(), index, keyBar.keyName().toStdString(),
                                    keyBar.scaleName().toStdString(), keyBar.includeSevenths(),
                                    { { "left", true }, { "right", true } }, palette.keyCount());
    }
    catch (const std::exception&)
    {
        return {}; // a context chord whose root is no note gives no suggestions
    }
}

std::vector<Suggestion> PaletteKeyEdits::suggestionsForSelectedSlot() const
{
    if (! hasValidSelection())
        return {};
    // Keeps the first of each distinct root and quality, in the order the suggestions came.
    std::vector<Suggestion> unique;
    std::set<std::string> seen;
    for (auto& s : suggestionsFor (palette.selectedKey))
        if (seen.insert (PaletteModel::chordText (s.root, s.quality)).second)
            unique.push_back (std::move (s));
    return unique;
}

void PaletteKeyEdits::storeSuggestionOnKey (int index, const Suggestion& suggestion)
{
    if (! palette.isValidKey (index))
        return;
    palette.storeSuggestion (index, suggestion);
    view.updatePianoLabels();
}

void PaletteKeyEdits::pickSuggestion (const Suggestion& suggestion)
{
    if (! hasValidSelection())
        return;
    auto& key = palette.paletteKeys[(size_t) palette.selectedKey];
    key.root = suggestion.root;
    key.quality = suggestion.quality;
    key.functionLabel = suggestion.degree;
    view.updatePianoLabels();
    view.applySlotToStrip (palette.selectedKey);
    view.updatePianoVisuals();
    player.playSelectedKey();
}

void PaletteKeyEdits::applySuggestionToSlot (const Suggestion& suggestion, bool play)
{
    if (! hasValidSelection())
        return;
    storeSuggestionOnKey (palette.selectedKey, suggestion);
    view.applySlotToStrip (palette.selectedKey);
    view.updatePianoVisuals();
    if (play)
        player.playSelectedKey();
}

void PaletteKeyEdits::dropSuggestionOnKey (int note, const Suggestion& dropped)
{
    // A copy, because selectKey and refreshSuggestionPicker may rebuild the tile that owns
    // `dropped`.
    const auto suggestion = dropped; // the picker's tiles may be rebuilt below
    const int index = note - palette.firstNote;
    if (! palette.isLaidOut (index))
        return;

    // While the pad sounds, the chord is only stored, without changing the selection.
    if (player.isPadSounding())
    {
        // The selection stays, so what is playing is not disturbed.
        storeSuggestionOnKey (index, suggestion);
        if (index == palette.selectedKey)
            view.applySlotToStrip (index);
        view.updatePianoVisuals();
        return;
    }
    view.selectKey (index, false);
    storeSuggestionOnKey (index, suggestion);
    view.applySlotToStrip (index);
    view.refreshSuggestionPicker();
}

void PaletteKeyEdits::mutateSelected()
{
    const int selected = palette.selectedKey;
    if (! palette.holdsChord (selected) || palette.isLocked (selected))
        return;
    const auto list = suggestionsForSelectedSlot();
    if (list.empty())
        return;
    const auto& key = palette.paletteKeys[(size_t) selected];
    const auto current = PaletteModel::chordText (key.root, key.quality);
    int position = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (PaletteModel::chordText (list[i].root, list[i].quality) == current)
        {
            position = (int) i;
            break;
        }
    // Steps to the next suggestion, wrapping: a chord not in the list (-1) takes entry 0, and the
    // last of three takes (2 + 1) % 3 = 0.
    const auto& next = list[(size_t) (position + 1) % list.size()];
    applySuggestionToSlot (next, true);
}

void PaletteKeyEdits::fillSelected()
{
    const int selected = palette.selectedKey;
    // Fill acts only on a selected key that is empty and unlocked.
    if (! hasValidSelection() || palette.holdsChord (selected) || palette.isLocked (selected))
        return;
    const auto list = suggestionsForSelectedSlot();
    if (list.empty())
        return;
    applySuggestionToSlot (list.front(), true);
}

void PaletteKeyEdits::diceRoll()
{
    auto rng = systemRng (random);
    // The model asks suggestionsFor for each key it fills and returns how many it filled; zero
    // means nothing changed, so no refresh follows.
    const int filled = palette.diceRoll ([this] (int index) { return suggestionsFor (index); }, rng);
    if (filled == 0)
        return;
    view.updatePianoLabels();
    view.updateLockIndicators();
    view.refreshSuggestionPicker();
    view.redraw();
}

void PaletteKeyEdits::clearAllKeys()
{
    palette.emptyLaidOutKeys();
    view.updatePianoLabels();
    palette.selectedKey = -1;
    strip.clear (false);
    view.updateLockIndicators();
    view.updatePianoVisuals();
    view.refreshSuggestionPicker();
    view.redraw();
}

} // namespace mup::ui
