// Edits of whole palette keys: the clipboard and the clear menu, swapping keys by dragging tiles,
// suggestions dropped on a key or picked for the selected one, mutate, fill and the dice.
#pragma once

#include "core/Suggestions.h"
#include "core/mup_random.h"
#include "ui/palette/PaletteModel.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <random>
#include <vector>

namespace mup::ui
{

class ChordDetails;
class KeyScaleToolbar;
class PalettePlayer;
class PaletteView;

class PaletteKeyEdits
{
public:
    /** Suggestions follow the key bar's key, scale and sevenths. The dice's generator is seeded
        from the system once, so a roll cannot be repeated across runs. */
    PaletteKeyEdits (PaletteModel& palette, ChordDetails& strip, const KeyScaleToolbar& keyBar, PaletteView& view,
                     PalettePlayer& player);

    //==============================================================================
    const std::optional<PaletteKeyContents>& clipboard() const { return clipboardContents; }
    void copyKey (int index);
    void pasteKey (int index);
    void clearKey (int index);
    void moveKey (int from, int to);
    /** The Copy, Paste and Clear menu of a key, at the mouse. */
    void showClearMenu (int index);
    /** The clear menu's choice for a key: 1 clears, 2 copies, 3 pastes. */
    void handleClearMenuResult (int index, int result);

    //==============================================================================
    std::vector<Suggestion> suggestionsFor (int index) const;
    /** The selected key's suggestions, each chord once. */
    std::vector<Suggestion> suggestionsForSelectedSlot() const;
    void storeSuggestionOnKey (int index, const Suggestion& suggestion);
    void applySuggestionToSlot (const Suggestion& suggestion, bool play);
    /** A picker tile dropped on a piano key. */
    void dropSuggestionOnKey (int note, const Suggestion& suggestion);
    void pickSuggestion (const Suggestion& suggestion);
    void mutateSelected();
    void fillSelected();
    void diceRoll();
    /** Empties every laid-out key and selects none: a new progression. */
    void clearAllKeys();
    void seedRandom (std::uint32_t seed) { random.seed (seed); }

    /** The core's random source over a generator. */
    static mup_rng_t systemRng (std::mt19937& generator);

private:
    bool hasValidSelection() const;
    void refreshAfterKeyChange();
    /** The selected key lost its chord: nothing sounds and nothing is selected. */
    void dropSelection();

    PaletteModel& palette;
    ChordDetails& strip;
    const KeyScaleToolbar& keyBar;
    PaletteView& view;
    PalettePlayer& player;

    std::optional<PaletteKeyContents> clipboardContents;
    std::mt19937 random;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PaletteKeyEdits)
    JUCE_DECLARE_NON_COPYABLE (PaletteKeyEdits)
};

} // namespace mup::ui
