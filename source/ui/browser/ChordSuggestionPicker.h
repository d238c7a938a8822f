// The "Suggestions" panel: chord suggestions as draggable chord tiles, filtered by the algorithm
// that proposed them, under a row of category chips and the Mutate, Fill, Dice and Clear buttons.
// It only presents: the owner computes the suggestions and acts on the callbacks. It also owns the
// rule that gives a chord its harmonic function in a key.
#pragma once

#include "core/Suggestions.h"
#include "ui/controls/ChordTile.h"
#include "ui/controls/LaneChord.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mup::ui
{

class ChordSuggestionPicker : public juce::Component
{
public:
    /** Most tiles shown under "All", and under one algorithm. */
    static constexpr int kMaxTilesAll = 48;
    static constexpr int kMaxTilesPerAlgorithm = 24;

    ChordSuggestionPicker();
    ~ChordSuggestionPicker() override;

    std::function<void (const Suggestion&)> onSuggestionPicked;
    std::function<void()> onClear;
    std::function<void()> onMutate;
    std::function<void()> onFill;
    std::function<void()> onDice;

    /** Key root and scale for the tiles' functions; applies from the next rebuild of the tiles. */
    void setKey (int keyPc, std::vector<int> scalePcs);
    void setSuggestions (const std::vector<Suggestion>& newSuggestions, bool useJazzSymbols);
    /** No suggestions, the "All" chip, no tiles. */
    void clear();
    /** The suggestion a tile shows; null for a component that is not one of the tiles. Valid until
        the tiles are rebuilt. */
    const Suggestion* suggestionForTile (const juce::Component* tile) const;

    /** Harmonic function of a chord in a key: 0 tonic, 1 predominant, 2 dominant, 3 outside. Chords
        outside a seven-note scale, or with a tone outside it, are outside; a major triad on the fifth
        degree of a minor scale stays dominant. */
    static int functionFor (const std::string& root, const std::string& quality, int keyPc, const std::vector<int>& scalePcs);

    /** "all" or an algorithm id; rebuilds the tiles when it changes. */
    void selectCategory (const std::string& id);
    void rebuildChips();
    void rebuildTiles();
    LaneChord tileChord (const Suggestion& suggestion) const;

    const std::string& selectedCategory() const { return category; }
    const std::vector<std::string>& categoryIds() const { return chipIds; }
    const std::vector<Suggestion>& allSuggestions() const { return suggestions; }
    const std::vector<Suggestion>& shownSuggestions() const { return shown; }
    int tileCount() const { return (int) tiles.size(); }
    ChordTile& tile (int index) { return *tiles[(size_t) index]; }
    const SegmentedControl& chips() const { return categoryChips; }
    SegmentedControl& chips() { return categoryChips; }
    juce::Rectangle<int> titleBounds() const { return titleArea; }
    const juce::Viewport& viewport() const { return tileViewport; }
    const juce::Component& tileGrid() const { return tileContent; }

    RuledButton mutateButton { "Mutate" };
    RuledButton fillButton { "Fill" };
    RuledButton diceButton { "Dice" };
    RuledButton clearButton { "Clear" };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<Suggestion> suggestions;
    std::vector<std::unique_ptr<ChordTile>> tiles;
    std::vector<Suggestion> shown;
    SegmentedControl categoryChips;
    std::vector<std::string> chipIds;
    std::string category { "all" };
    juce::Rectangle<int> titleArea;
    juce::Viewport tileViewport;
    juce::Component tileContent;
    int keyRoot = 0;
    std::vector<int> scale;
    bool jazzSymbols = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordSuggestionPicker)
};

} // namespace mup::ui
