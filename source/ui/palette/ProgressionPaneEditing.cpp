// Editing the palette in place: the clipboard, the clear menu, swapping keys by dragging tiles,
// suggestions dropped or picked, mutate, fill and the dice.
#include "ui/palette/ProgressionPane.h"

#include <set>

namespace mup::ui
{
namespace
{
std::uint32_t nextFromGenerator (void* user)
{
    return (*static_cast<std::mt19937*> (user))();
}
} // namespace

mup_rng_t ProgressionPane::systemRng (std::mt19937& generator)
{
    mup_rng_t rng {};
    rng.next = &nextFromGenerator;
    rng.user = &generator;
    return rng;
}

// Refreshes the views in dependency order: lock indicators and labels first, the strip only while
// a valid key is selected, then the suggestion picker, and piano visuals last so they see the
// updated strip.
void ProgressionPane::refreshAfterKeyChange()
{
    updateLockIndicators();
    updatePianoLabels();
    if (hasValidSelection())
        applySlotToStrip (palette.selectedKey);
    refreshSuggestionPicker();
    updatePianoVisuals();
}

// Only a key holding a chord is copied; copying an empty or invalid key leaves the clipboard with
// what it held before.
void ProgressionPane::copyKey (int index)
{
    if (palette.holdsChord (index))
        clipboardContents = palette.keyContents (index);
}

void ProgressionPane::pasteKey (int index)
{
    // A paste needs something on the clipboard and a laid-out target, and it replaces the target's
    // whole contents.
    if (! clipboardContents || ! palette.isLaidOut (index))
        return;
    palette.setKeyContents (index, *clipboardContents);
    refreshAfterKeyChange();
}

void ProgressionPane::clearKey (int index)
{
    if (! palette.isLaidOut (index))
        return;
    palette.emptyKey (index);
    updateLockIndicators();
    updatePianoLabels();
    // Clearing the selected key also stops what sounds and drops the selection, so the strip never
    // shows a chord the palette no longer holds.
    if (index == palette.selectedKey)
    {
        releasePlayback();
        palette.selectedKey = -1;
        chordStrip.clear (false);
        refreshSuggestionPicker();
    }
    updatePianoVisuals();
}

void ProgressionPane::moveKey (int from, int to)
{
    // The selection stays on the same index after the swap. If that index now holds the empty key
    // moved in, playback is released and the selection dropped. Example: key 2 selected with a
    // chord, swapped with empty key 5, so key 2 is empty and is deselected.
    if (! palette.swapKeys (from, to))
        return;
    if (hasValidSelection() && ! palette.holdsChord (palette.selectedKey))
    {
        releasePlayback();
        palette.selectedKey = -1;
        chordStrip.clear (false);
    }
    refreshAfterKeyChange();
}

void ProgressionPane::showClearMenu (int index)
{
    // The menu item ids are 1 Clear, 2 Copy and 3 Paste, matched in handleClearMenuResult. Copy is
    // disabled on a key without a chord, and Paste is disabled while the clipboard is empty.
    if (nonHeptatonic || ! palette.isValidKey (index))
        return;
    juce::PopupMenu menu;
    menu.addItem (2, "Copy", palette.holdsChord (index));
    menu.addItem (3, "Paste", clipboardContents.has_value());
    menu.addSeparator();
    menu.addItem (1, "Clear");
    // The menu is asynchronous. The SafePointer turns a choice made after the pane is gone into a
    // no-op.
    const juce::Component::SafePointer<ProgressionPane> alive (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [alive, index] (int result) {
        if (alive != nullptr)
            alive->handleClearMenuResult (index, result);
    });
}

void ProgressionPane::handleClearMenuResult (int index, int result)
{
    // A dismissed menu returns 0, which matches no branch and does nothing.
    if (result == 1)
        clearKey (index);
    else if (result == 2)
        copyKey (index);
    else if (result == 3)
        pasteKey (index);
}

//==============================================================================
std::vector<Suggestion> ProgressionPane::suggestionsFor (int index) const
{
    if (! palette.isValidKey (index))
        return {};
    try
    {
        // Both neighbours are passed as enabled context, and the key count bounds the lookup.
        return mup::getSuggestions (palette.suggestionCells(), index, keyName().toStdString(), scaleName().toStdString(),
                                    keyScaleBar.includeSevenths(), { { "left", true }, { "right", true } },
                                    palette.keyCount());
    }
    catch (const std::exception&)
    {
        return {}; // a context chord whose root is no note gives no suggestions
    }
}

std::vector<Suggestion> ProgressionPane::suggestionsForSelectedSlot() const
{
    if (! hasValidSelection())
        return {};
    // Keeps the first suggestion for each chord text and drops later ones that spell the same
    // chord with another degree, in the library's order.
    std::vector<Suggestion> unique;
    std::set<std::string> seen;
    for (auto& s : suggestionsFor (palette.selectedKey))
        if (seen.insert (PaletteModel::chordText (s.root, s.quality)).second)
            unique.push_back (std::move (s));
    return unique;
}

void ProgressionPane::storeSuggestionOnKey (int index, const Suggestion& suggestion)
{
    if (! palette.isValidKey (index))
        return;
    // Only the labels are refreshed here; callers that show the key on the strip or replay it do
    // that themselves.
    palette.storeSuggestion (index, suggestion);
    updatePianoLabels();
}

void ProgressionPane::pickSuggestion (const Suggestion& suggestion)
{
    if (! hasValidSelection())
        return;
    // Writes root, quality and degree straight onto the selected key rather than through
    // storeSuggestion, then shows and plays it.
    auto& key = palette.paletteKeys[(size_t) palette.selectedKey];
    key.root = suggestion.root;
    key.quality = suggestion.quality;
    key.functionLabel = suggestion.degree;
    updatePianoLabels();
    applySlotToStrip (palette.selectedKey);
    updatePianoVisuals();
    playSelectedKey();
}

void ProgressionPane::applySuggestionToSlot (const Suggestion& suggestion, bool play)
{
    if (! hasValidSelection())
        return;
    storeSuggestionOnKey (palette.selectedKey, suggestion);
    applySlotToStrip (palette.selectedKey);
    updatePianoVisuals();
    if (play)
        playSelectedKey();
}

void ProgressionPane::handleTileDrop (int note, juce::Component* source)
{
    // A drop whose source is not a picker tile is ignored.
    const auto* suggestion = suggestionPicker.suggestionForTile (source);
    if (suggestion == nullptr)
        return;
    dropSuggestionOnKey (note, *suggestion);
}

void ProgressionPane::dropSuggestionOnKey (int note, const Suggestion& dropped)
{
    const auto suggestion = dropped; // the picker's tiles may be rebuilt below
    // MIDI note to key index, offset from the palette's first note: with firstNote 48, note 52 is
    // index 4.
    const int index = note - palette.firstNote;
    if (! palette.isLaidOut (index))
        return;

    if (isPadSounding())
    {
        // The selection stays, so what is playing is not disturbed.
        storeSuggestionOnKey (index, suggestion);
        if (index == palette.selectedKey)
            applySlotToStrip (index);
        updatePianoVisuals();
        return;
    }
    // Nothing sounds, so the drop also moves the selection to the target key and rebuilds the
    // picker for it.
    selectKey (index, false);
    storeSuggestionOnKey (index, suggestion);
    applySlotToStrip (index);
    refreshSuggestionPicker();
}

void ProgressionPane::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    keyboard.endTileDrag();
    // A picker refresh requested while the drag ran is done here, once, after the tile drag has
    // ended.
    if (pickerRefreshPending)
    {
        pickerRefreshPending = false;
        refreshSuggestionPicker();
    }
}

void ProgressionPane::mutateSelected()
{
    const int selected = palette.selectedKey;
    // Mutate works only on an unlocked key that already holds a chord.
    if (! palette.holdsChord (selected) || palette.isLocked (selected))
        return;
    const auto list = suggestionsForSelectedSlot();
    if (list.empty())
        return;
    const auto& key = palette.paletteKeys[(size_t) selected];
    const auto current = PaletteModel::chordText (key.root, key.quality);
    // Stays -1 when the current chord is not among the suggestions, so the step below lands on the
    // first one.
    int position = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (PaletteModel::chordText (list[i].root, list[i].quality) == current)
        {
            position = (int) i;
            break;
        }
    // Steps to the suggestion after the current one and wraps: with 3 suggestions and the current
    // at position 2, (2 + 1) % 3 gives 0.
    const auto& next = list[(size_t) (position + 1) % list.size()];
    applySuggestionToSlot (next, true);
}

void ProgressionPane::fillSelected()
{
    const int selected = palette.selectedKey;
    // Fill is the counterpart of mutate: it works only on an empty, unlocked, selected key and
    // takes the first suggestion.
    if (! hasValidSelection() || palette.holdsChord (selected) || palette.isLocked (selected))
        return;
    const auto list = suggestionsForSelectedSlot();
    if (list.empty())
        return;
    applySuggestionToSlot (list.front(), true);
}

void ProgressionPane::diceRoll()
{
    // The adapter points at the member generator, which outlives this call.
    auto rng = systemRng (random);
    const int filled = palette.diceRoll ([this] (int index) { return suggestionsFor (index); }, rng);
    // When the roll fills no key, nothing is refreshed.
    if (filled == 0)
        return;
    updatePianoLabels();
    updateLockIndicators();
    refreshSuggestionPicker();
    repaint();
}

} // namespace mup::ui
