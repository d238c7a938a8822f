/*
 * Turns the owner's suggestions into a grid of chord tiles inside a vertically scrolling viewport,
 * filtered by the selected category chip. The chips are built from the core's algorithm list with
 * "all" in front. Picking a chip, setSuggestions and clear each rebuild the tiles, and every
 * rebuild refills shown in step with tiles, so index i of one matches index i of the other. The
 * buttons only forward to the owner's callbacks. Each tile's harmonic function comes from
 * functionFor, using the key last given to setKey.
 */
#include "ui/browser/ChordSuggestionPicker.h"

#include "core/MusicTheory.h"
#include "persistence/ChordText.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"

#include <algorithm>
#include <exception>
#include <set>

namespace mup::ui
{

namespace
{
// Header height, title width, control height and button spacing for the top row; then tile height,
// tile spacing and minimum tile width for the grid.
constexpr int kHeader = 30;
constexpr int kTitleWidth = 130;
constexpr int kControlHeight = 28;
constexpr int kButtonGap = 6;
constexpr int kTileHeight = 56;
constexpr int kTileGap = 8;
constexpr int kMinTileWidth = 104;

bool holdsPc (const std::vector<int>& pcs, int pc)
{
    return std::find (pcs.begin(), pcs.end(), pc) != pcs.end();
}
} // namespace

ChordSuggestionPicker::ChordSuggestionPicker()
{
    rebuildChips();

    mutateButton.setTooltip ("Change the selected chord into another chord that fits");
    fillButton.setTooltip ("Fill the selected blank key with the best chord");
    diceButton.setTooltip ("Fill every open key with a random chord that fits");
    clearButton.setTooltip ("Clear the selected chord");
    mutateButton.onClick = [this] {
        if (onMutate)
            onMutate();
    };
    fillButton.onClick = [this] {
        if (onFill)
            onFill();
    };
    diceButton.onClick = [this] {
        if (onDice)
            onDice();
    };
    clearButton.onClick = [this] {
        if (onClear)
            onClear();
    };
    for (auto* button : { &mutateButton, &fillButton, &diceButton, &clearButton })
    {
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    // Vertical scroll bar only; tiles wrap into columns, so the grid never needs horizontal
    // scrolling.
    tileViewport.setScrollBarsShown (true, false, true, false);
    tileViewport.setScrollBarThickness (8);
    // The viewport does not own tileContent, which is a member of this class.
    tileViewport.setViewedComponent (&tileContent, false);
    addAndMakeVisible (tileViewport);
}

ChordSuggestionPicker::~ChordSuggestionPicker()
{
    // tileContent is declared after the viewport and is destroyed first, so the viewport is
    // detached here before it can hold a pointer to a destroyed component.
    tileViewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void ChordSuggestionPicker::setKey (int keyPc, std::vector<int> scalePcs)
{
    // Wraps any integer into 0 to 11: -1 becomes 11 and 14 becomes 2.
    keyRoot = ((keyPc % 12) + 12) % 12;
    scale = std::move (scalePcs);
}

void ChordSuggestionPicker::setSuggestions (const std::vector<Suggestion>& newSuggestions, bool useJazzSymbols)
{
    jazzSymbols = useJazzSymbols;
    suggestions = newSuggestions;
    rebuildTiles();
}

void ChordSuggestionPicker::clear()
{
    suggestions.clear();
    // Resets to "all" directly rather than through selectCategory, so the tiles rebuild even when
    // "all" was already selected.
    category = "all";
    categoryChips.setSelectedIndex (0, juce::dontSendNotification);
    rebuildTiles();
}

const Suggestion* ChordSuggestionPicker::suggestionForTile (const juce::Component* component) const
{
    // tiles and shown are filled together, so a tile's index gives its suggestion.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].get() == component)
            return &shown[i];
    return nullptr;
}

int ChordSuggestionPicker::functionFor (const std::string& root, const std::string& quality, int keyPc,
                                        const std::vector<int>& scalePcs)
{
    constexpr int kOutside = 3;
    constexpr int kDegreeFunctions[7] = { 0, 1, 0, 1, 2, 0, 2 };

    int pc = 0;
    // A root the core cannot read throws; it counts as outside, and the tile is still built.
    try
    {
        pc = mup::noteToPc (root);
    }
    catch (const std::exception&)
    {
        return kOutside;
    }
    // Function by degree needs exactly seven scale tones.
    if (scalePcs.size() != 7)
        return kOutside;
    const auto found = std::find (scalePcs.begin(), scalePcs.end(), pc);
    if (found == scalePcs.end())
        return kOutside;

    const auto degree = (int) (found - scalePcs.begin());
    const auto base = kDegreeFunctions[degree];
    const auto intervals = mup::qualityIntervals (quality);
    if (intervals.empty())
        return base;

    // Only the first three intervals are checked, so a tone beyond them that lies outside the
    // scale does not make the chord outside.
    const auto triadTones = std::min<size_t> (3, intervals.size());
    bool allInScale = true;
    for (size_t i = 0; i < triadTones; ++i)
        allInScale = allInScale && holdsPc (scalePcs, (pc + intervals[i]) % 12);
    if (allInScale)
        return base;

    // The raised leading tone of a minor key makes V major: still the dominant.
    const bool minorScale = holdsPc (scalePcs, (((keyPc + 3) % 12) + 12) % 12);
    // With A natural minor listed from A, E major fails the scale check on G sharp, but it sits at
    // index 4 and has intervals 4 and 7, so it returns 2 (dominant).
    const bool majorTriad = intervals.size() >= 3 && intervals[1] == 4 && intervals[2] == 7;
    return degree == 4 && minorScale && majorTriad ? 2 : kOutside;
}

//==============================================================================
void ChordSuggestionPicker::rebuildChips()
{
    // Index 0 is always "all", and each chip's index matches its index in chipIds, which onChange
    // relies on.
    chipIds = { "all" };
    juce::StringArray texts { "All" };
    for (const auto& id : mup::suggestionAlgorithms())
    {
        chipIds.push_back (id);
        texts.add (mup::algorithmDisplayName (id));
    }
    categoryChips.setOptions (texts);
    categoryChips.setCompact (true);
    categoryChips.setSelectedIndex (0, juce::dontSendNotification);
    categoryChips.setWantsKeyboardFocus (false);
    categoryChips.onChange = [this] (int index) {
        if (index >= 0 && index < (int) chipIds.size())
            selectCategory (chipIds[(size_t) index]);
    };
    addAndMakeVisible (categoryChips);
}

void ChordSuggestionPicker::selectCategory (const std::string& id)
{
    // Picking the category already selected does nothing, so the tiles are not rebuilt.
    if (id == category)
        return;
    category = id;
    const auto found = std::find (chipIds.begin(), chipIds.end(), id);
    if (found != chipIds.end())
        categoryChips.setSelectedIndex ((int) (found - chipIds.begin()), juce::dontSendNotification);
    rebuildTiles();
}

void ChordSuggestionPicker::rebuildTiles()
{
    // The old tiles are destroyed and removed from the grid before the new ones are made.
    tiles.clear();
    shown.clear();
    tileContent.removeAllChildren();

    const bool all = category == "all";
    const size_t limit = all ? kMaxTilesAll : kMaxTilesPerAlgorithm;
    std::set<std::string> seen;
    for (const auto& suggestion : suggestions)
    {
        if (tiles.size() >= limit)
            break;
        // Under "all", a root and quality seen before is skipped and the first one kept; under one
        // algorithm only that algorithm's suggestions pass, duplicates included.
        if (all ? ! seen.insert (suggestion.root + "|" + suggestion.quality).second : suggestion.algorithm != category)
            continue;

        auto chordTile = std::make_unique<ChordTile> (tileChord (suggestion), juce::String());
        chordTile->draggable = true;
        chordTile->setSelected (false);
        // The handler keeps its own copy of the suggestion, so it stays valid after suggestions is
        // replaced.
        chordTile->onClick = [this, picked = suggestion] (const LaneChord&) {
            if (onSuggestionPicked)
                onSuggestionPicked (picked);
        };
        tileContent.addAndMakeVisible (*chordTile);
        tiles.push_back (std::move (chordTile));
        shown.push_back (suggestion);
    }
    // resized lays out the new tiles and sizes the grid to them.
    resized();
}

LaneChord ChordSuggestionPicker::tileChord (const Suggestion& suggestion) const
{
    LaneChord chord;
    chord.id = 0;
    chord.start = 0.0;
    chord.length = 4.0;
    chord.symbol = formatNoteNameForDisplay (juce::String (suggestion.root))
                   + juce::String (mup::getQualityDisplay (suggestion.quality, jazzSymbols));
    chord.roman = juce::String (suggestion.degree);
    chord.function = functionFor (suggestion.root, suggestion.quality, keyRoot, scale);
    chord.tension = -1.0f;
    chord.locked = false;
    return chord;
}

//==============================================================================
void ChordSuggestionPicker::paint (juce::Graphics& g)
{
    card::drawTitle (g, "Suggestions", titleArea.toFloat());
}

void ChordSuggestionPicker::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    const int header = std::min (h, kHeader);
    titleArea = { 0, 0, std::min (w, kTitleWidth), header };
    // Controls are centred in the header: with the full 30 px header, y = 15 - 14 = 1.
    const int controlY = header / 2 - kControlHeight / 2;

    int space = w - titleArea.getWidth();
    // Buttons are placed right to left from the right edge, Clear outermost. Each takes at most
    // the space left, so once the space runs out the remaining buttons get zero width.
    for (auto* button : { &clearButton, &diceButton, &fillButton, &mutateButton })
    {
        const int natural = button->naturalWidth();
        const int width = std::min (space, natural);
        button->setBounds (titleArea.getRight() + space - width, controlY, width, kControlHeight);
        space -= std::min (space, natural + kButtonGap);
    }
    // A 10 px margin separates the chips from the buttons; the chips take what is left, up to
    // their natural width.
    space -= std::min (space, 10);
    categoryChips.setBounds (titleArea.getRight(), controlY, std::min (space, categoryChips.naturalWidth()), kControlHeight);

    const int gap = std::min (h - header, 10);
    tileViewport.setBounds (0, header + gap, w, h - header - gap);

    // There is one column per 112 px (16 * 7), and always at least one. A 500 px panel gives 496
    // px available, 4 columns and a tile width of (496 - 32) / 4 = 116.
    const int available = std::max (w, 12) - 4;
    const int columns = std::max (1, (available / 16) / 7);
    const int tileWidth = std::max (kMinTileWidth, (available - kTileGap * columns) / columns);
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const int column = (int) i % columns;
        const int rowIndex = (int) i / columns;
        tiles[i]->setBounds (column * (tileWidth + kTileGap), rowIndex * (kTileHeight + kTileGap), tileWidth, kTileHeight);
    }
    const int rowsUsed = ((int) tiles.size() + columns - 1) / columns;
    // The content height covers the used rows with no gap after the last: 10 tiles in 4 columns
    // make 3 rows, 3 * 64 - 8 = 184 px.
    tileContent.setSize (std::max (w, 12) - 12, rowsUsed > 0 ? rowsUsed * (kTileHeight + kTileGap) - kTileGap : 0);
}

} // namespace mup::ui
