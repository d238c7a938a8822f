// Section lane geometry and the drops it decides: rows of bars for a width, the rectangles of
// chords across rows, the hit tests, and where moves, swaps and tile drops land.
#include "ui/controls/SectionLane.h"

#include "ui/UiTestKit.h"

#include <algorithm>
#include <random>

using mup::ui::ChordEdit;
using mup::ui::LaneChord;
using mup::ui::SectionLane;
using mup::ui::SongSection;
namespace mup::test::ui
{
using Kind = ChordEdit::Kind;
using Rect = juce::Rectangle<float>;

namespace
{

LaneChord placedChord (int id, double start, double length, const char* symbol = "C", int function = 0)
{
    LaneChord chord;
    chord.id = id;
    chord.start = start;
    chord.length = length;
    chord.symbol = symbol;
    chord.roman = "I";
    chord.function = function;
    return chord;
}

SongSection sectionOf (int bars, std::vector<LaneChord> chords)
{
    SongSection section;
    section.bars = bars;
    section.chords = std::move (chords);
    return section;
}

class LaneGeometry : public UiTest
{
protected:
    /** A lane of the width for the section, as tall as it asks to be. */
    void layOut (int width, SongSection section)
    {
        lane.setSize (width, SectionLane::heightFor (section.bars, width));
        lane.setSection (section);
    }

    /** The centre of a beat position's block area in row terms: x of the beat, middle of its row. */
    juce::Point<float> at (double beat) const
    {
        const int row = (int) beat / lane.beatsPerRow();
        return { 2.0f + lane.beatWidth() * (float) (beat - row * lane.beatsPerRow()), 24.0f + 142.0f * (float) row + 60.0f };
    }

    SectionLane lane;
};

/** No two chords share a beat, every chord lies in the section, ids are unique. */
::testing::AssertionResult wellFormed (const SongSection& section)
{
    const auto& chords = section.chords;
    for (size_t i = 0; i < chords.size(); ++i)
    {
        const auto& a = chords[i];
        if (a.start < -1e-6 || a.start + a.length > section.totalBeats() + 1e-6)
            return ::testing::AssertionFailure() << "chord " << a.id << " outside the section at " << a.start;
        for (size_t j = i + 1; j < chords.size(); ++j)
        {
            const auto& b = chords[j];
            if (a.id == b.id)
                return ::testing::AssertionFailure() << "two chords with id " << a.id;
            if (a.start < b.start + b.length - 1e-6 && b.start < a.start + a.length - 1e-6)
                return ::testing::AssertionFailure() << "chords " << a.id << " and " << b.id << " overlap";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F (LaneGeometry, RowsAndHeightsForAWidth)
{
    struct Case
    {
        int bars, width, rows, height;
    };
    const Case cases[] = {
        { 9, 900, 2, 288 },   // eight bars fit: 8 in the first row, 1 in the second
        { 4, 900, 1, 146 },   // one row
        { 8, 836, 1, 146 },   // exactly 8 × 104 + 4
        { 8, 835, 2, 288 },   // one pixel short: 7 a row
        { 4, 107, 4, 572 },   // too narrow for a bar: still one a row
        { 4, 108, 4, 572 },   // (108 − 4) div 104 = 1
        { 4, 212, 2, 288 },   // two a row
        { 20, 5000, 3, 430 }, // never more than eight a row
        { 0, 900, 1, 146 },   // no bars count as one
        { -5, 30, 1, 146 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.bars) + " bars at " + std::to_string (c.width));
        EXPECT_EQ (SectionLane::rowsFor (c.bars, c.width), c.rows);
        EXPECT_EQ (SectionLane::heightFor (c.bars, c.width), c.height);
        layOut (c.width, sectionOf (c.bars, {}));
        EXPECT_EQ (lane.rowCount(), c.rows);
        EXPECT_EQ (lane.getHeight(), c.height);
    }
}

TEST_F (LaneGeometry, NineBarsInTwoRows)
{
    layOut (900, sectionOf (9, {}));
    EXPECT_EQ (lane.barsPerRow(), 8);
    EXPECT_EQ (lane.beatsPerRow(), 32);
    EXPECT_FLOAT_EQ (lane.beatWidth(), 896.0f / 32.0f);
    EXPECT_EQ (lane.minimumWidth(), 836);
    EXPECT_EQ (lane.rowGrid (1), Rect (2, 166, 896, 120));
    EXPECT_EQ (lane.gridBounds(), Rect (2, 24, 896, 262));
    // The stepper sits at the right of the first header band.
    EXPECT_EQ (lane.gridPlusBounds(), Rect (874, 4, 18, 18));
    EXPECT_EQ (lane.gridBoxBounds(), Rect (810, 4, 64, 18));
    EXPECT_EQ (lane.gridMinusBounds(), Rect (792, 4, 18, 18));
    lane.setShowGridStepper (false);
    EXPECT_TRUE (lane.gridBoxBounds().isEmpty());
    EXPECT_EQ (lane.gridBounds(), Rect (2, 24, 896, 262)) << "the rows keep their places";
}

TEST_F (LaneGeometry, ChordsAcrossRowsKeepClearOfRowEnds)
{
    // Two bars a row (beat width 26): beats 14 to 18 end one row and start the next.
    layOut (212, sectionOf (6, { placedChord (1, 14, 4), placedChord (2, 18, 2) }));
    ASSERT_EQ (lane.beatsPerRow(), 8);
    const auto segments = lane.chordSegments (lane.getSection().chords[0]);
    ASSERT_EQ (segments.size(), 2u);
    EXPECT_EQ (segments[0], Rect (2 + 26 * 6 + 3, 24 + 142 + 10, 26 * 2 - 3 - 10, 100));
    EXPECT_FLOAT_EQ (segments[0].getRight(), 210.0f - 10.0f) << "10 px before the row's right end";
    EXPECT_EQ (segments[1], Rect (2 + 10, 24 + 284 + 10, 26 * 2 - 10 - 3, 100)) << "10 px after the next row's left edge";
    EXPECT_EQ (lane.chordBounds (lane.getSection().chords[0]), segments[0]);
    // Neighbours keep 6 px between them.
    EXPECT_FLOAT_EQ (lane.chordBounds (lane.getSection().chords[1]).getX() - segments[1].getRight(), 6.0f);

    // In a lane too narrow for its beats, a block is still 4 px wide.
    layOut (30, sectionOf (1, { placedChord (1, 1, 1) }));
    EXPECT_EQ (lane.chordBounds (lane.getSection().chords[0]).getWidth(), 4.0f);

    // Nothing beyond the section is drawn, and a span is never an empty list.
    layOut (900, sectionOf (1, {}));
    EXPECT_EQ (lane.spans (10, 2, 3, 10), std::vector<Rect> { Rect() });
    EXPECT_EQ (lane.spans (0, 1e12, 3, 10).size(), 1u);
}

TEST_F (LaneGeometry, BoxesAndEdgeZonesOfABlock)
{
    // One bar a row of 104 px: beat width 26.
    layOut (108, sectionOf (2, { placedChord (1, 0, 2), placedChord (2, 2, 1), placedChord (3, 4, 4) }));
    const auto& chords = lane.getSection().chords;
    const auto wide = lane.chordBounds (chords[2]);
    EXPECT_EQ (lane.removeBounds (chords[2]), Rect (wide.getRight() - 32, wide.getBottom() - 24, 20, 20));
    EXPECT_EQ (lane.lockBounds (chords[2]), Rect (wide.getRight() - 55, wide.getBottom() - 24, 20, 20));
    EXPECT_EQ (lane.gripBounds (chords[2]), Rect (wide.getRight() - 9, wide.getY(), 9, 100));
    // Narrower than 2.2 beats: no lock box, still a remove box and a grip.
    EXPECT_TRUE (lane.lockBounds (chords[0]).isEmpty());
    EXPECT_FALSE (lane.removeBounds (chords[0]).isEmpty());

    EXPECT_TRUE (lane.touches (chords[0], true));
    EXPECT_TRUE (lane.touches (chords[1], false));
    EXPECT_FALSE (lane.touches (chords[1], true));
    EXPECT_FALSE (lane.touches (chords[0], false));

    const auto first = lane.chordBounds (chords[0]);
    EXPECT_EQ (lane.jointBounds (chords[0]), Rect (first.getRight() - 3, first.getY(), 12, 100));
    EXPECT_TRUE (lane.jointBounds (chords[1]).isEmpty());
    // Over the joint the joint wins, whatever tail or head zone lies under it.
    const auto edge = lane.edgeAt ({ first.getRight() + 3, 60 });
    ASSERT_TRUE (edge.has_value());
    EXPECT_EQ (edge->first, Kind::Joint);
    EXPECT_EQ (edge->second, 1);

    const auto free = lane.chordBounds (chords[1]);
    struct Case
    {
        const char* name;
        juce::Point<float> p;
        std::optional<std::pair<Kind, int>> edge;
    };
    const Case cases[] = {
        { "the free tail, inside the block", { free.getRight() - 2, 60 }, std::pair { Kind::Tail, 2 } },
        { "the free tail, past the block", { free.getRight() + 5, 60 }, std::pair { Kind::Tail, 2 } },
        { "the free head of the long chord, in the next row", { wide.getX() - 5, wide.getCentreY() }, std::pair { Kind::Head, 3 } },
        { "the middle of a block", wide.getCentre(), std::nullopt },
        { "above the blocks", { free.getRight() - 2, 30 }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lane.edgeAt (c.p), c.edge) << c.name;
}

TEST_F (LaneGeometry, HitTestsTakeLeftAndTopEdgesOnly)
{
    layOut (836, sectionOf (4, { placedChord (1, 4, 4) }));
    const auto block = lane.chordBounds (lane.getSection().chords[0]);
    EXPECT_NE (lane.chordAt (block.getTopLeft()), nullptr);
    EXPECT_EQ (lane.chordAt ({ block.getRight(), block.getCentreY() }), nullptr);
    EXPECT_EQ (lane.chordAt ({ block.getCentreX(), block.getBottom() }), nullptr);
    EXPECT_NE (lane.chordAt ({ block.getRight() - 0.01f, block.getBottom() - 0.01f }), nullptr);

    // Slots catch the pointer 4 px beside and 10 px above and below them.
    const auto slot = lane.slotBounds ({ 0, 4 });
    EXPECT_EQ (lane.slotAt ({ slot.getX() - 4, slot.getY() - 10 }), 0);
    EXPECT_EQ (lane.slotAt ({ slot.getX() - 4.01f, slot.getCentreY() }), -1);
    EXPECT_EQ (lane.slotAt ({ slot.getCentreX(), slot.getBottom() + 9.9f }), 0);
    EXPECT_EQ (lane.slotAt (block.getCentre()), -1);
    EXPECT_EQ (lane.slotAt ({ 2 + 52 * 9, 80 }), 1) << "the slot of bar 3";
}

TEST_F (LaneGeometry, BeatsUnderThePointer)
{
    // Two bars a row, beat width 26; three rows for six bars.
    layOut (212, sectionOf (6, {}));
    struct Case
    {
        const char* name;
        juce::Point<float> p;
        double pos;
        int rounded, cell;
    };
    const Case cases[] = {
        { "left edge", { 2, 80 }, 0, 0, 0 },
        { "inside beat 1, nearer beat 2", { 2 + 26 * 1.6f, 80 }, 1.6, 2, 1 },
        { "the header band belongs to its row", { 2 + 26 * 2, 145 }, 8 + 2, 10, 10 },
        { "right of the row", { 400, 80 }, 8, 8, 7 },
        { "left of the lane, in the third row's header band", { -50, 300 }, 16, 16, 16 },
        { "below the last row", { 2 + 13, 2000 }, 16.5, 17, 16 },
        { "the very end", { 210, 430 }, 24, 24, 23 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (lane.beatPos (c.p), c.pos, 1e-5);
        EXPECT_EQ (lane.beatAt (c.p, true), c.rounded);
        EXPECT_EQ (lane.beatAt (c.p, false), c.cell);
    }
}

TEST_F (LaneGeometry, IdsAndBestSlots)
{
    layOut (836, sectionOf (4, { placedChord (4, 0, 4), placedChord (9, 8, 4) }));
    EXPECT_EQ (lane.nextId(), 10);
    layOut (836, sectionOf (4, {}));
    EXPECT_EQ (lane.nextId(), 1);
    layOut (836, sectionOf (4, { placedChord (-3, 0, 4) }));
    EXPECT_EQ (lane.nextId(), 1);

    // Open slots: {4,4} {8,4} {12,4}.
    layOut (836, sectionOf (4, { placedChord (1, 0, 4) }));
    const LaneChord tile = placedChord (0, 0, 4, "G7", 2);
    EXPECT_EQ (lane.bestSlot (tile), -1) << "no scoring function";
    struct Case
    {
        const char* name;
        std::vector<float> scores;
        int best;
    };
    const Case cases[] = {
        { "the highest", { 0.2f, 0.9f, 0.5f }, 1 },
        { "the first of equals", { 0.7f, 0.7f, 0.1f }, 0 },
        { "above one, too", { 3.0f, 7.0f, 0.0f }, 1 },
        { "nothing above -1", { -1.0f, -2.0f, -5.0f }, -1 },
        { "NaN never wins", { std::nanf (""), 0.1f, std::nanf ("") }, 1 },
    };
    for (const auto& c : cases)
    {
        lane.scoreSlot = [&] (const LaneChord& chord, int start, int) {
            EXPECT_EQ (chord.symbol, "G7");
            return c.scores[(size_t) (start / 4 - 1)];
        };
        EXPECT_EQ (lane.bestSlot (tile), c.best) << c.name;
    }

    // While a chord is dragged over the lane the scores are kept clamped for drawing.
    lane.scoreSlot = [] (const LaneChord&, int start, int) { return start == 4 ? 3.0f : start == 8 ? -0.5f
                                                                                                   : std::nanf (""); };
    lane.beginDrag (tile, -1);
    EXPECT_EQ (lane.getSlotScores(), (std::vector<float> { 1.0f, 0.0f, 0.0f }));
    EXPECT_EQ (lane.getBestSlot(), 0);
    lane.endDrag();
    EXPECT_TRUE (lane.getSlotScores().empty());
    EXPECT_EQ (lane.getBestSlot(), -1);

    // Without a scoring function every slot scores 0 and none is best.
    lane.scoreSlot = nullptr;
    lane.beginDrag (tile, -1);
    EXPECT_EQ (lane.getSlotScores(), (std::vector<float> { 0.0f, 0.0f, 0.0f }));
    EXPECT_EQ (lane.getBestSlot(), -1);
}

TEST_F (LaneGeometry, DropsOfTilesAndLaneChords)
{
    // Beat width 52. C over bar 1, F over beats 4 and 5, G7 over beat 8 and half of beat 9, E7 on
    // beat 12; the open slots are {6,2}, {10,2} and {13,3}.
    const auto start = sectionOf (4, { placedChord (1, 0, 4, "C", 0), placedChord (2, 4, 2, "F", 1), placedChord (3, 8, 1.5, "G7", 2),
                                       placedChord (4, 12, 1, "E7", 3) });
    const LaneChord tile = placedChord (0, 0, 4, "Am", 0);

    struct Case
    {
        const char* name;
        juce::Point<float> where;
        int sourceId;
        bool changes;
        const char* after; // the chords afterwards; empty when unchanged
        int selected;
    };
    const auto x = [this] (double beat) { return 2.0f + 52.0f * (float) beat; };
    const Case cases[] = {
        { "a tile on a 3-beat slot makes a 3-beat chord with a fresh id", { x (14.5), 80 }, -1, true, "1:C@0+4 2:F@4+2 3:G7@8+1.5 4:E7@12+1 5:Am@13+3", 5 },
        { "a tile on a chord replaces its content", { x (2), 80 }, -1, true, "1:Am@0+4 2:F@4+2 3:G7@8+1.5 4:E7@12+1", 1 },
        { "a tile on a beat that a chord only partly covers does nothing", { x (9.8), 80 }, -1, false, "", 1 },
        { "a tile on the header band does nothing", { x (14), 5 }, -1, false, "", 1 },
        { "a lane chord on another swaps their content, not their places", { x (8.5), 80 }, 1, true, "1:G7@0+4 2:F@4+2 3:C@8+1.5 4:E7@12+1", 3 },
        { "a lane chord onto free beats moves there on the grid", { x (10.4), 80 }, 2, true, "1:C@0+4 2:F@10+2 3:G7@8+1.5 4:E7@12+1", 2 },
        { "a move that would overlap a neighbour does nothing", { x (7.6), 80 }, 2, false, "", 1 },
        { "a move past the end is held at the end", { 833, 80 }, 2, true, "1:C@0+4 2:F@14+2 3:G7@8+1.5 4:E7@12+1", 2 },
        { "a lane chord dropped in the lane's margin stays", { 1, 80 }, 1, false, "", 1 },
        { "a lane chord dropped in the header band stays", { x (14), 10 }, 1, false, "", 1 },
        { "a lane chord dropped outside the lane goes", { 400, 200 }, 1, true, "2:F@4+2 3:G7@8+1.5 4:E7@12+1", -1 },
    };
    const auto chordsOf = [] (const SongSection& s) {
        const auto number = [] (double v) { return v == std::floor (v) ? juce::String ((int) v) : juce::String (v, 1); };
        juce::StringArray text;
        for (const auto& c : s.chords)
            text.add (juce::String (c.id) + ":" + c.symbol + "@" + number (c.start) + "+" + number (c.length));
        return text.joinIntoString (" ");
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layOut (836, start);
        lane.setSelectedChord (1);
        const auto* source = c.sourceId >= 0 ? lane.getSection().findChord (c.sourceId) : nullptr;
        const auto dropped = source != nullptr ? *source : tile;
        EXPECT_EQ (lane.dropAt (c.where, dropped, c.sourceId), c.changes);
        EXPECT_EQ (chordsOf (lane.getSection()), juce::String (c.after).isEmpty() ? chordsOf (start) : juce::String (c.after));
        EXPECT_EQ (lane.getSelectedChord(), c.selected);
        EXPECT_TRUE (wellFormed (lane.getSection()));
    }
}

TEST_F (LaneGeometry, MovesAndSwapsNeverOverlapOrLoseAChord)
{
    // Drops of the lane's own chords anywhere in and around a two-row lane, on every grid; the
    // only chord that may go is one dropped outside the lane.
    const auto start = sectionOf (12, { placedChord (1, 0, 3, "C"), placedChord (2, 3, 1, "Dm"), placedChord (3, 6, 4, "G7"), placedChord (4, 16, 2, "Am"),
                                        placedChord (5, 28, 7, "F"), placedChord (6, 40, 1, "E7") });
    std::mt19937 random (20240611);
    std::uniform_real_distribution<float> x (-10.0f, 846.0f), y (-10.0f, 298.0f);
    layOut (836, start);
    ASSERT_EQ (lane.rowCount(), 2);

    const auto symbolsOf = [] (const SongSection& s) {
        juce::StringArray symbols;
        for (const auto& c : s.chords)
            symbols.add (c.symbol);
        symbols.sort (false);
        return symbols;
    };
    auto symbols = symbolsOf (start);
    for (int step = 0; step < 3000; ++step)
    {
        if (lane.getSection().chords.size() < 3)
        {
            lane.setSection (start);
            symbols = symbolsOf (start);
        }
        lane.setGridIndex ((int) (random() % 8), juce::dontSendNotification);
        const auto& chords = lane.getSection().chords;
        const auto source = chords[random() % chords.size()];
        const auto before = chords.size();
        const juce::Point<float> p { x (random), y (random) };
        lane.dropAt (p, source, source.id);

        const auto& after = lane.getSection();
        ASSERT_TRUE (wellFormed (after)) << "step " << step;
        const bool outside = ! lane.getLocalBounds().toFloat().contains (p);
        ASSERT_EQ (after.chords.size(), outside ? before - 1 : before) << "step " << step;
        // Swaps only exchange content: every symbol is still there, once.
        if (outside)
            symbols.removeString (source.symbol);
        ASSERT_EQ (symbolsOf (after), symbols) << "step " << step;
    }
}

} // namespace mup::test::ui
