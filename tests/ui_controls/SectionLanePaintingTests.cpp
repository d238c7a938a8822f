// What a section lane shows: the bar grid with its numbers, chord blocks in their function colours
// with readable ink and their lock and remove boxes, the goal of the last bar, the playhead, the
// grid stepper, and during a drag the slot scores, the best fit and the ghost. Painted in a dark
// and a light theme; the pictures go to build/test-pictures.
#include "ui/controls/SectionLane.h"

#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/ChordTile.h"
#include "ui/controls/SongPainters.h"

using mup::ui::ChordHeader;
using mup::ui::ChordTile;
using mup::ui::LaneChord;
using mup::ui::SectionLane;
using mup::ui::SongSection;
namespace mup::test::ui
{

namespace
{

LaneChord chordOf (int id, double start, double length, const juce::String& symbol, const juce::String& roman, int function,
                   bool locked = false)
{
    LaneChord chord;
    chord.id = id;
    chord.start = start;
    chord.length = length;
    chord.symbol = symbol;
    chord.roman = roman;
    chord.function = function;
    chord.locked = locked;
    return chord;
}

juce::Colour functionColour (int function)
{
    return ChordHeader::functionColour (static_cast<ChordHeader::Function> (function));
}

juce::Colour tonicRing()
{
    return mup::ui::ThemeRegistry::instance().resolve ("harmony.tonic");
}

/** Eight bars, eight chords of every function, one locked, the last bar open and aiming for a lift. */
SongSection eightBars()
{
    SongSection section;
    section.bars = 8;
    section.goal = 2;
    section.goalLabel = "IV";
    section.chords = {
        chordOf (1, 0, 4, "Cmaj7", "Imaj7", 0),
        chordOf (2, 4, 2, "Am7", "vi7", 0),
        chordOf (3, 6, 2, "Dm7", "ii7", 1),
        chordOf (4, 8, 4, "G7", "V7", 2, true),
        chordOf (5, 12, 2, juce::String::fromUTF8 ("B\xe2\x99\xad"), juce::String::fromUTF8 ("\xe2\x99\xadVII"), 3),
        chordOf (6, 16, 4, "F", "IV", 1),
        chordOf (7, 20, 2, "C/E", "I6", 0),
        chordOf (8, 24, 4, "G", "V", 2),
    };
    return section;
}

juce::Rectangle<int> pixels (juce::Rectangle<float> r)
{
    return r.getSmallestIntegerContainer();
}

class LanePainting : public UiTest
{
protected:
    void layOut (int width, const SongSection& section)
    {
        lane.setSize (width, SectionLane::heightFor (section.bars, width));
        lane.setSection (section);
    }

    SectionLane lane;
};

} // namespace

TEST_F (LanePainting, EightBarsInTwoThemes)
{
    layOut (900, eightBars());
    lane.setSelectedChord (6);
    lane.setMarkedSlot (14);
    lane.setPlayhead (9.5);
    ASSERT_EQ (lane.rowCount(), 1);

    for (const auto* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto image = paint (lane);
        savePng (image, juce::String ("section-lane-8-bars-") + theme);

        EXPECT_LE (colourDistance (colourAt (image, 0, 60), MUPColors::COLOR_BORDER), 3) << "the lane's outline";
        EXPECT_LE (colourDistance (colourAt (image, 40, 140), MUPColors::COLOR_WINDOW), 3) << "below the blocks";

        for (const auto& chord : lane.getSection().chords)
        {
            SCOPED_TRACE (chord.symbol);
            const auto fill = functionColour (chord.function);
            const auto ink = ChordTile::inkFor (fill);
            const auto block = lane.chordBounds (chord);
            // The face is the function colour; the symbol is drawn in its ink near the top.
            EXPECT_LE (colourDistance (dominantColour (image, pixels (block.reduced (4))), fill), 3);
            EXPECT_TRUE (containsColourNear (image, ink, 40, pixels (block.withTrimmedTop (6).withHeight (24).withTrimmedLeft (8))));
            // The remove box: the overlay over the face, white on dark ink, dark on white ink.
            const auto remove = lane.removeBounds (chord);
            const auto overlay = ink == juce::Colours::white ? juce::Colours::black.withAlpha (0.18f) : juce::Colours::white.withAlpha (0.45f);
            EXPECT_LE (colourDistance (colourAt (image, (int) remove.getX() + 3, (int) remove.getY() + 10), fill.overlaidWith (overlay)), 3);
            EXPECT_TRUE (containsColourNear (image, ink, 40, pixels (remove.reduced (5))));
            // A lock box where there is room: near-black with a white padlock when locked.
            const auto lock = lane.lockBounds (chord);
            EXPECT_EQ (lock.isEmpty(), chord.length < 2.2);
            if (chord.locked)
            {
                EXPECT_LE (colourDistance (colourAt (image, (int) lock.getX() + 3, (int) lock.getY() + 3), juce::Colour (0xff121212)), 3);
                EXPECT_TRUE (containsColourNear (image, juce::Colours::white, 10, pixels (lock.reduced (4))));
            }
            else if (! lock.isEmpty())
            {
                EXPECT_LE (colourDistance (colourAt (image, (int) lock.getX() + 3, (int) lock.getY() + 3), fill.overlaidWith (overlay)), 3);
            }
        }

        // The selected chord has its hard shadow; the others have none.
        const auto selected = lane.chordBounds (*lane.getSection().findChord (6));
        EXPECT_LE (colourDistance (colourAt (image, (int) selected.getCentreX() + 5, (int) selected.getBottom() + 2), MUPColors::COLOR_BORDER), 3);
        const auto plain = lane.chordBounds (*lane.getSection().findChord (8));
        EXPECT_LE (colourDistance (colourAt (image, (int) plain.getCentreX() + 5, (int) plain.getBottom() + 2), MUPColors::COLOR_WINDOW), 3);

        // The marked slot's ring, the playhead above the G7 block, the goal over bar 8 in the
        // predominant colour with its tag at the end of the header band.
        const auto marked = lane.slotBounds ({ 14, 2 });
        EXPECT_LE (colourDistance (colourAt (image, (int) marked.getX() + 2, (int) marked.getCentreY()), tonicRing()), 3);
        const int playheadX = (int) (2 + lane.beatWidth() * 9.5f);
        EXPECT_LE (colourDistance (colourAt (image, playheadX, 30), MUPColors::COLOR_TEXT), 3);
        EXPECT_LE (colourDistance (colourAt (image, playheadX, 140), MUPColors::COLOR_TEXT), 3);
        const auto lastBar = lane.spans (28, 4, 0, 0).front();
        EXPECT_GT (fractionNear (image, functionColour (1), 3, pixels (lastBar)), 0.04f) << "the goal's dashes";
        // The stepper keeps its place at the end of the band, so the tag stands left of it.
        const auto minus = lane.gridMinusBounds();
        EXPECT_LE (colourDistance (dominantColour (image, { (int) minus.getX() - 40, 9, 30, 12 }), functionColour (1)), 3) << "the tag";
        EXPECT_LE (colourDistance (colourAt (image, (int) lane.gridBoxBounds().getX() + 3, 7), MUPColors::COLOR_SURFACE), 3) << "the stepper";
    }
}

TEST_F (LanePainting, GoalTagsReadTheGoal)
{
    // The tag is as wide as its text and ends at the last bar's right edge.
    struct Case
    {
        int goal;
        const char* label;
        const char* text;
        int function;
    };
    const Case cases[] = {
        { 1, "", "ENDS HOME", 0 },
        { 2, "", "ENDS LIFT", 1 },
        { 2, "IV", "ENDS LIFT  IV", 1 },
        { 3, "V7", "ENDS TENSION  V7", 2 },
        { 9, "", "ENDS HOME", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto section = eightBars();
        section.goal = c.goal;
        section.goalLabel = c.label;
        section.bars = 9; // the last bar alone in the second row, where no stepper is
        layOut (900, section);
        const auto image = paint (lane);
        const auto expected = paint (900, 288, [&] (juce::Graphics& g) {
            const auto last = lane.spans (32, 4, 0, 0).front();
            mup::ui::song::drawTag (g, c.text, { last.getRight(), last.getY() - 1.0f }, functionColour (c.function), true);
        });
        const auto tag = boundsOfColour (expected, functionColour (c.function), 3);
        ASSERT_FALSE (tag.isEmpty());
        EXPECT_EQ (tag.getRight(), 2 + 28 * 4);
        EXPECT_EQ (boundsOfColour (image, functionColour (c.function), 3, tag.expanded (20, 0)), tag);
    }

    // No goal, no tag and no dashes.
    auto section = eightBars();
    section.goal = 0;
    layOut (900, section);
    const auto image = paint (lane);
    EXPECT_LT (fractionNear (image, functionColour (1), 3, pixels (lane.spans (28, 4, 0, 0).front().withTop (2))), 0.001f);
}

TEST_F (LanePainting, RowsBarLinesAndNumbers)
{
    // Six bars in a lane four bars wide (beat width 26): the second row holds bars 5 and 6 and a
    // closing bar line after them.
    SongSection section;
    section.bars = 6;
    layOut (420, section);
    lane.setShowGridStepper (false); // it would stand over the number of bar 4
    ASSERT_EQ (lane.rowCount(), 2);
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = paint (lane);
        savePng (image, juce::String ("section-lane-6-bars-") + theme);
        const int rowTop = 166;
        EXPECT_LE (colourDistance (colourAt (image, 2 + 26 * 8, rowTop + 60), MUPColors::COLOR_BORDER), 3) << "closing bar line";
        EXPECT_LE (colourDistance (colourAt (image, 2 + 26 * 4, rowTop + 60), MUPColors::COLOR_BORDER), 3) << "bar line 5 | 6";
        EXPECT_LE (colourDistance (colourAt (image, 2 + 26 * 12, rowTop + 60), MUPColors::COLOR_WINDOW), 3) << "nothing after the end";
        EXPECT_LE (colourDistance (colourAt (image, 2 + 26 * 12, 24 + 60), MUPColors::COLOR_BORDER), 3) << "first row: bar line 3 | 4";
        EXPECT_LE (colourDistance (colourAt (image, 50, rowTop - 1), MUPColors::COLOR_BORDER), 3) << "rule above the row";
        // Bar numbers in the header bands: 1 to 4 above the first row, 5 and 6 above the second.
        for (int bar = 0; bar < 6; ++bar)
        {
            const int x = 2 + 26 * 4 * (bar % 4) + 5;
            const int y = bar < 4 ? 2 : rowTop - 22;
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 30, { x, y, 14, 22 })) << "bar " << bar + 1;
        }
        EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 30, { 2 + 26 * 8 + 5, rowTop - 22, 14, 20 }))
            << "no bar 7";
    }
}

TEST_F (LanePainting, StepperShowsTheGridAndHides)
{
    // Four bars at 900: the last bar number leaves room for the "Grid" caption.
    auto section = eightBars();
    section.goal = 0;
    section.bars = 4;
    section.chords.resize (4);
    layOut (900, section);
    auto image = paint (lane);
    const auto box = pixels (lane.gridBoxBounds());
    EXPECT_LE (colourDistance (colourAt (image, box.getX() + 3, box.getY() + 3), MUPColors::COLOR_SURFACE), 3);
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, box.reduced (3)));
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 40, { box.getX() - 60, 4, 40, 18 })) << "\"Grid\"";

    const auto stepper = pixels (lane.gridMinusBounds().getUnion (lane.gridPlusBounds()));
    const auto caption = juce::Rectangle<int> (box.getX() - 60, 4, 40, 18);
    lane.setShowGridStepper (false);
    image = paint (lane);
    EXPECT_GT (fractionNear (image, MUPColors::COLOR_WINDOW, 3, stepper), 0.99f);
    EXPECT_GT (fractionNear (image, MUPColors::COLOR_WINDOW, 3, caption), 0.99f);
}

TEST_F (LanePainting, PlayheadFollowsTheRows)
{
    // One bar a row: beat 4 starts the second row.
    SongSection section;
    section.bars = 2;
    layOut (108, section);
    lane.setPlayhead (4.0);
    auto image = paint (lane);
    EXPECT_LE (colourDistance (colourAt (image, 2, 166 + 60), MUPColors::COLOR_TEXT), 3);
    EXPECT_GT (colourDistance (colourAt (image, 2, 24 + 60), MUPColors::COLOR_TEXT), 3);

    lane.setPlayhead (-1.0);
    image = paint (lane);
    EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_TEXT, 3, { 2, 30, 2, 100 }));
    EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_TEXT, 3, { 2, 172, 2, 100 }));
}

TEST_F (LanePainting, DragOfATileShowsScoresButNoGhost)
{
    auto section = eightBars();
    section.bars = 12;
    layOut (500, section); // four bars a row, three rows
    lane.scoreSlot = [] (const LaneChord&, int start, int length) { return start == 28 ? 1.0f : 0.1f * (float) length; };
    const LaneChord tile = chordOf (0, 0, 4, "Dm", "ii", 1);
    lane.beginDrag (tile, -1);
    const auto slots = lane.getSection().openSlots();
    ASSERT_EQ (slots[(size_t) lane.getBestSlot()].start, 28);
    const auto hovered = lane.slotBounds (slots[0]);
    mup::ui::SectionLane::SourceDetails details (mup::ui::SectionLane::dragDescription (tile), nullptr, hovered.getCentre().toInt());
    lane.itemDragMove (details);

    for (const auto* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto image = paint (lane);
        savePng (image, juce::String ("section-lane-tile-drag-") + theme);
        const auto fill = functionColour (1);
        // The best slot is full of the chord's colour and tagged; the others a tenth per beat.
        const auto best = lane.slotBounds (slots[(size_t) lane.getBestSlot()]);
        EXPECT_LE (colourDistance (colourAt (image, (int) best.getCentreX(), (int) best.getY() + 8), blend (MUPColors::COLOR_SURFACE, fill, 0.65f)), 3);
        EXPECT_LE (colourDistance (dominantColour (image, { (int) best.getX() + 2, (int) best.getY() - 18, 30, 12 }), MUPColors::COLOR_TEXT), 3)
            << "the BEST FIT tag";
        const auto other = lane.slotBounds (slots[1]);
        EXPECT_LE (colourDistance (colourAt (image, (int) other.getCentreX(), (int) other.getY() + 8), MUPColors::COLOR_SURFACE), 3);
        EXPECT_LE (colourDistance (colourAt (image, (int) other.getCentreX(), (int) other.getBottom() - 3), blend (MUPColors::COLOR_SURFACE, fill, 0.65f)), 3);
        // The ring of the slot under the pointer.
        EXPECT_LE (colourDistance (colourAt (image, (int) hovered.getX() - 4, (int) hovered.getCentreY()), tonicRing()), 3);
        // The lane draws no ghost for a tile: the framework carries the tile's own picture.
        const auto around = pixels (SectionLane::ghostBox (tile, hovered.getCentre()).expanded (4));
        EXPECT_FALSE (containsColourNear (image, fill, 3, around.getIntersection (pixels (hovered.reduced (2)).withHeight ((int) hovered.getHeight() / 3))));
    }
}

TEST_F (LanePainting, DragOfALaneChordShowsItsGhostAndLanding)
{
    layOut (900, eightBars());
    const auto& moved = *lane.getSection().findChord (7); // C/E, two beats at 20
    const juce::Point<float> pointer { 2 + 28 * 29.0f, 80 };
    lane.beginDrag (moved, moved.id);
    mup::ui::SectionLane::SourceDetails details (juce::var(), nullptr, pointer.toInt());
    lane.itemDragMove (details);
    ASSERT_EQ (lane.moveTarget (pointer, 7), std::optional<double> (29.0));

    for (const auto* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto image = paint (lane);
        savePng (image, juce::String ("section-lane-move-") + theme);
        const auto fill = functionColour (0);
        // The chord stays faint where it was, the ghost follows the pointer above it.
        const auto home = lane.chordBounds (moved);
        EXPECT_GT (colourDistance (dominantColour (image, pixels (home.reduced (6))), fill), 20);
        const auto ghost = SectionLane::ghostBox (moved, pointer);
        EXPECT_GT (fractionNear (image, fill, 3, pixels (ghost.reduced (6))), 0.5f);
        // The dashed landing outline where the chord would go.
        const auto landing = lane.spans (29.0, 2.0, 3, 10).front();
        EXPECT_GT (fractionNear (image, tonicRing(), 3, pixels (landing).withHeight (1)), 0.4f);
    }

    // Over another chord there is no landing: a drop would swap.
    const auto over = lane.chordBounds (*lane.getSection().findChord (8)).getCentre();
    lane.itemDragMove (mup::ui::SectionLane::SourceDetails (juce::var(), nullptr, over.toInt()));
    const auto image = paint (lane);
    EXPECT_LE (colourDistance (colourAt (image, (int) lane.chordBounds (*lane.getSection().findChord (8)).getX() - 4, 60), tonicRing()), 3)
        << "the drop-target ring";
}

TEST_F (LanePainting, DragImageOfAChord)
{
    const auto chord = chordOf (1, 0, 4, "Cmaj7", "Imaj7", 0);
    for (float scale : { 1.0f, 2.0f, 100.0f, 0.0f })
    {
        const auto image = SectionLane::dragImage (chord, scale);
        const float used = std::clamp (scale, 0.25f, 8.0f);
        EXPECT_FLOAT_EQ ((float) image.getScale(), used);
        EXPECT_GT (fractionNear (image.getImage(), functionColour (0), 3), 0.1f) << scale;
        EXPECT_EQ (colourAt (image.getImage(), 0, 0).getAlpha(), 0);
    }
}

} // namespace mup::test::ui
