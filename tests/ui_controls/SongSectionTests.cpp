// The song-section model: which beats are open slots, and how far an edge or a move of a chord
// may go on a grid before it meets a neighbour, the grid or the section's end.
#include "ui/controls/ChordEdit.h"
#include "ui/controls/SongSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mup::ui::ChordEdit;
using mup::ui::LaneChord;
using mup::ui::SongSection;
using Kind = ChordEdit::Kind;
using Slots = std::vector<SongSection::Slot>;

namespace
{

// One chord to place, with its start and length in beats.
struct Place
{
    int id;
    double start;
    double length;
};

// Builds a section of the given bar count whose chords keep the order of the list, with no
// sorting.
SongSection sectionWith (int bars, std::initializer_list<Place> places)
{
    SongSection section;
    section.bars = bars;
    for (const auto& p : places)
    {
        LaneChord chord;
        chord.id = p.id;
        chord.start = p.start;
        chord.length = p.length;
        section.chords.push_back (chord);
    }
    return section;
}

// Writes slots as "{start,length}" pairs, so a mismatch shows as readable text in the failure
// message.
juce::String describe (const Slots& slots)
{
    juce::String text;
    for (const auto& s : slots)
        text << "{" << s.start << "," << s.length << "}";
    return text;
}

} // namespace

TEST (SongSection, OpenSlotsStopAtBarLinesAndChords)
{
    // A NaN start or length gives a chord with no usable place.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        SongSection section;
        Slots slots;
    };
    // Each bar holds four beats, and slots never cross a bar line. A chord takes every beat it
    // touches: 1.5 to 2.5 takes beats 1 and 2 and leaves {0,1} and {3,1}. Ends within rounding
    // noise of a whole beat count as that beat. Zero bars are treated as one bar.
    const Case cases[] = {
        { "empty 4 bars", sectionWith (4, {}), { { 0, 4 }, { 4, 4 }, { 8, 4 }, { 12, 4 } } },
        { "a chord over part of beat 1 and part of beat 2 takes both", sectionWith (1, { { 1, 1.5, 1.0 } }), { { 0, 1 }, { 3, 1 } } },
        { "a chord across a bar line", sectionWith (2, { { 1, 2.0, 4.0 } }), { { 0, 2 }, { 6, 2 } } },
        { "touching chords leave nothing between them", sectionWith (2, { { 1, 0.0, 3.0 }, { 2, 3.0, 2.0 } }), { { 5, 3 } } },
        { "a chord running past the end", sectionWith (2, { { 1, 6.0, 10.0 } }), { { 0, 4 }, { 4, 2 } } },
        { "a chord before the start", sectionWith (1, { { 1, -3.0, 4.0 } }), { { 1, 3 } } },
        { "rounding noise does not take a neighbouring beat", sectionWith (1, { { 1, 0.9999999999, 1.0000000002 } }), { { 0, 1 }, { 2, 2 } } },
        { "a chord of no length takes nothing", sectionWith (1, { { 1, 2.0, 0.0 } }), { { 0, 4 } } },
        { "a chord with no place is ignored", sectionWith (1, { { 1, nan, 2.0 }, { 2, 1.0, nan } }), { { 0, 4 } } },
        { "no bars count as one", sectionWith (0, {}), { { 0, 4 } } },
        { "a full section has none", sectionWith (1, { { 1, 0.0, 4.0 } }), {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (c.section.openSlots()), describe (c.slots)) << c.name;
}

// totalBeats is four per bar. A count below one is treated as one bar, and a count above maxBars
// is cut to maxBars, so 9 bars give 36 beats.
TEST (SongSection, BarsAreKeptWithinWhatTheLaneCanCount)
{
    EXPECT_EQ (sectionWith (0, {}).totalBeats(), 4);
    EXPECT_EQ (sectionWith (-7, {}).totalBeats(), 4);
    EXPECT_EQ (sectionWith (9, {}).totalBeats(), 36);
    EXPECT_EQ (sectionWith (std::numeric_limits<int>::max(), {}).totalBeats(), 4 * SongSection::maxBars);
}

// Each case gives the requested kind, the kind begin returns, the neighbour ids (-1 for none), the
// value being edited at the start (origin) and its allowed range, lo to hi.
TEST (ChordEdit, RangesOnTheGrid)
{
    struct Case
    {
        const char* name;
        SongSection section;
        Kind kind;
        int id;
        double grid;
        Kind kindGot;
        int leftId, rightId;
        double origin, lo, hi;
    };
    // A triplet grid step, which no double holds exactly. The bar line must still be reached as 4
    // within 1e-9.
    const double third = 1.0 / 3.0;
    // Worked examples. A tail on chord 0-4 with the next chord at 6 has origin 4, lo 1 (the first
    // grid line past the start) and hi 6. With grid 4, chord 1-2 gets lo 4. With grid 2 and the
    // next chord at 7, hi is held at 6. A move's hi is the section end minus the length: 16 - 4
    // gives 12. A joint with no touching neighbour falls back to Tail.
    const Case cases[] = {
        { "tail up to the next chord", sectionWith (4, { { 1, 0, 4 }, { 2, 6, 2 } }), Kind::Tail, 1, 1.0, Kind::Tail, 1, -1, 4, 1, 6 },
        { "tail up to the section's end", sectionWith (4, { { 1, 0, 4 } }), Kind::Tail, 1, 1.0, Kind::Tail, 1, -1, 4, 1, 16 },
        { "tail on a coarse grid keeps at least one step", sectionWith (4, { { 1, 1, 1 } }), Kind::Tail, 1, 4.0, Kind::Tail, 1, -1, 2, 4, 16 },
        { "tail held at the grid line before the next chord", sectionWith (4, { { 1, 0, 2 }, { 2, 7, 1 } }), Kind::Tail, 1, 2.0, Kind::Tail, 1, -1, 2, 2, 6 },
        { "head back to the previous chord's end", sectionWith (4, { { 1, 0, 3 }, { 2, 4, 2 } }), Kind::Head, 2, 1.0, Kind::Head, -1, 2, 4, 3, 5 },
        { "head back to the section's start", sectionWith (4, { { 2, 4, 2 } }), Kind::Head, 2, 1.0, Kind::Head, -1, 2, 4, 0, 5 },
        { "joint between touching chords", sectionWith (4, { { 1, 0, 4 }, { 2, 4, 4 } }), Kind::Joint, 1, 1.0, Kind::Joint, 1, 2, 4, 1, 7 },
        { "joint without a neighbour is a tail", sectionWith (4, { { 1, 0, 4 }, { 2, 5, 3 } }), Kind::Joint, 1, 1.0, Kind::Tail, 1, -1, 4, 1, 5 },
        { "move over the whole section", sectionWith (4, { { 1, 2, 4 } }), Kind::Move, 1, 1.0, Kind::Move, 1, -1, 2, 0, 12 },
        { "move on a grid of two bars in two bars", sectionWith (2, { { 1, 0, 4 } }), Kind::Move, 1, 8.0, Kind::Move, 1, -1, 0, 0, 0 },
        { "triplet grid lands exactly on the bar line", sectionWith (1, { { 1, 0, 1 } }), Kind::Tail, 1, third, Kind::Tail, 1, -1, 1, third, 4 },
        { "no room pins the value to where it was", sectionWith (4, { { 1, 0, 1 }, { 2, 2, 1 } }), Kind::Tail, 1, 4.0, Kind::Tail, 1, -1, 1, 1, 1 },
        { "a longer chord than the section cannot move", sectionWith (1, { { 1, 0, 6 } }), Kind::Move, 1, 1.0, Kind::Move, 1, -1, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // begin returns an optional edit; every case here must give one.
        const auto edit = ChordEdit::begin (c.section, c.kind, c.id, c.grid);
        ASSERT_TRUE (edit.has_value());
        EXPECT_EQ (edit->kind, c.kindGot);
        EXPECT_EQ (edit->leftId, c.leftId);
        EXPECT_EQ (edit->rightId, c.rightId);
        EXPECT_NEAR (edit->origin, c.origin, 1e-9);
        EXPECT_NEAR (edit->lo, c.lo, 1e-9);
        EXPECT_NEAR (edit->hi, c.hi, 1e-9);
    }
}

// begin gives no edit for a grid step that is zero, negative or NaN, or for an id not in the
// section. A move edit carries the chord's length.
TEST (ChordEdit, NothingToEditWithoutAGridOrAChord)
{
    const auto section = sectionWith (4, { { 1, 0, 4 } });
    EXPECT_FALSE (ChordEdit::begin (section, Kind::Tail, 1, 0.0));
    EXPECT_FALSE (ChordEdit::begin (section, Kind::Tail, 1, -1.0));
    EXPECT_FALSE (ChordEdit::begin (section, Kind::Tail, 1, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (ChordEdit::begin (section, Kind::Tail, 7, 1.0));
    EXPECT_EQ (ChordEdit::begin (section, Kind::Move, 1, 1.0)->length, 4.0);
}

TEST (ChordEdit, ApplyingMovesOnlyTheEditedEnds)
{
    struct Case
    {
        const char* name;
        Kind kind;
        double value;
        Place first, second;
    };
    const Case cases[] = {
        { "tail", Kind::Tail, 6, { 1, 0, 6 }, { 2, 8, 4 } },
        { "head of the second", Kind::Head, 10, { 1, 0, 4 }, { 2, 10, 2 } },
        { "move", Kind::Move, 1, { 1, 1, 4 }, { 2, 8, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto section = sectionWith (4, { { 1, 0, 4 }, { 2, 8, 4 } });
        // Head edits the second chord, whose head is the edited end; the other kinds edit the
        // first.
        const int id = c.kind == Kind::Head ? 2 : 1;
        // Tail 6 makes the first chord 0-6. Head 10 starts the second at 10 and keeps its end at
        // 12, so its length is 2. Move 1 shifts the first to start at 1 and keeps its length of 4.
        ChordEdit::begin (section, c.kind, id, 1.0)->apply (section, c.value);
        EXPECT_EQ (section.chords[0].start, c.first.start);
        EXPECT_EQ (section.chords[0].length, c.first.length);
        EXPECT_EQ (section.chords[1].start, c.second.start);
        EXPECT_EQ (section.chords[1].length, c.second.length);
    }

    // The joint moves the boundary: the first chord's end and the second's start, whose end stays.
    auto section = sectionWith (4, { { 1, 0, 4 }, { 2, 4, 4 } });
    ChordEdit::begin (section, Kind::Joint, 1, 1.0)->apply (section, 6.0);
    EXPECT_EQ (section.chords[0].length, 6.0);
    EXPECT_EQ (section.chords[1].start, 6.0);
    EXPECT_EQ (section.chords[1].length, 2.0);

    // A chord whose id is the "none" value of the other side is left alone.
    auto withOddId = sectionWith (4, { { 1, 0, 4 }, { -1, 8, 4 } });
    // The tail edit has rightId -1, its "none" value. The chord that really has id -1 must keep
    // its start and length.
    ChordEdit::begin (withOddId, Kind::Tail, 1, 1.0)->apply (withOddId, 5.0);
    EXPECT_EQ (withOddId.chords[1].start, 8.0);
    EXPECT_EQ (withOddId.chords[1].length, 4.0);
}
