// The piano's geometry: key lists, the key layout, owner sizing and hit testing.
#include "ViewsTestSupport.h"
#include "ui/views/PianoWidget.h"

namespace mup::test
{
namespace
{

using Piano = mup::PianoWidget;

TEST (KeyLayout, DesignSizeGivesTheDesignKeys)
{
    // 21 white keys at design size: 49·21 + 1 by 242.
    const auto k = KeyLayout::compute (1030, 242, 21);
    ASSERT_EQ (k.whiteX.size(), 21u);
    EXPECT_EQ (k.whiteWidth[0], 48);
    EXPECT_EQ (k.whiteKeyHeight, 240);
    EXPECT_EQ (k.blackKeyWidth, 30);
    EXPECT_EQ (k.blackKeyHeight, 150);
    EXPECT_EQ (k.totalWidth, 1030);
    EXPECT_EQ (k.totalHeight, 242);
    EXPECT_EQ (k.offsetX, 0);
    EXPECT_EQ (k.whiteX[0], 1);
    EXPECT_EQ (k.whiteX[1], 50);
    EXPECT_FLOAT_EQ (k.cornerRadius, 3.0f);
}

TEST (KeyLayout, HalfSizeScalesAndCentres)
{
    // s = 0.5: keys 24 × 120, black 15 × 75; 7 keys are 7·24 + 6 + 2 = 176 wide, centred in 300.
    const auto k = KeyLayout::compute (300, 122, 7);
    ASSERT_EQ (k.whiteX.size(), 7u);
    EXPECT_EQ (k.whiteWidth[0], 24);
    EXPECT_EQ (k.whiteKeyHeight, 120);
    EXPECT_EQ (k.blackKeyWidth, 15);
    EXPECT_EQ (k.blackKeyHeight, 75);
    EXPECT_EQ (k.totalWidth, 176);
    EXPECT_EQ (k.offsetX, (300 - 176) / 2);
    EXPECT_EQ (k.offsetY, 0);
    EXPECT_FLOAT_EQ (k.cornerRadius, 1.5f);
}

TEST (KeyLayout, NothingFitsGivesAnEmptyLayout)
{
    EXPECT_TRUE (KeyLayout::compute (0, 100, 7).isEmpty());
    EXPECT_TRUE (KeyLayout::compute (100, 0, 7).isEmpty());
    EXPECT_TRUE (KeyLayout::compute (100, 100, 0).isEmpty());
    EXPECT_TRUE (KeyLayout::compute (100, 2, 7).isEmpty()); // s = 0
    EXPECT_FALSE (KeyLayout::compute (10, 10, 1).isEmpty());
}

TEST (PianoSizing, AspectRatios)
{
    EXPECT_FLOAT_EQ (Piano::naturalAspectRatio (21), 1030.0f / 242.0f);
    EXPECT_FLOAT_EQ (Piano::naturalAspectRatio (1), 50.0f / 242.0f);
    EXPECT_FLOAT_EQ (Piano::naturalAspectRatio (0), 1.0f);
    EXPECT_FLOAT_EQ (Piano::naturalAspectRatio (-3), 1.0f);
    EXPECT_FLOAT_EQ (Piano::displayAspectRatio (21, 5.0f), 1030.0f / 242.0f);
    EXPECT_FLOAT_EQ (Piano::displayAspectRatio (21, 0.0f), 1.0f);
    EXPECT_EQ (Piano::designKeyboardWidthPx (21, 5.0f), 1030);
    EXPECT_EQ (Piano::designKeyboardWidthPx (0, 5.0f), 242);
    EXPECT_EQ (Piano::designKeyboardHeightPx(), 242);
}

TEST (PianoSizing, BoundsForArea)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int whiteKeys;
        juce::Rectangle<int> expected;
    };
    const Case cases[] {
        // Wider than the keyboard: the full width, 140.97 truncated, centred vertically.
        { { 10, 20, 600, 200 }, 21, { 10, 50, 600, 140 } },
        // Too low: grown to 80 px high, centred, then clipped back to the whole area.
        { { 0, 0, 300, 50 }, 21, { 0, 0, 300, 50 } },
        // A tall area: the width fits, the height grows to 80 and is centred.
        { { 0, 0, 100, 400 }, 21, { 0, 160, 100, 80 } },
        // Nothing to lay out in: returned unchanged.
        { { 5, 5, 0, 40 }, 21, { 5, 5, 0, 40 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Piano::boundsForArea (c.area, c.whiteKeys, 5.0f), c.expected) << c.area.toString();
}

TEST (PianoSizing, AlignAndScrollLimits)
{
    EXPECT_EQ (Piano::alignDownToC (65), 60);
    EXPECT_EQ (Piano::alignDownToC (60), 60);
    EXPECT_EQ (Piano::alignDownToC (-5), 0);
    EXPECT_EQ (Piano::maxScrollStartMidi (24, 8, 3), 84);
    EXPECT_EQ (Piano::maxScrollStartMidi (24, 2, 3), 24); // a range narrower than the view cannot scroll
    EXPECT_EQ (Piano::maxScrollStartMidi (100, 8, 3), 120);
}

class PianoLayoutTest : public ViewsTest
{
};

TEST_F (PianoLayoutTest, DefaultShowsThreeOctavesFromC4)
{
    Piano piano;
    ASSERT_EQ (piano.getWhiteKeys().size(), 21u);
    ASSERT_EQ (piano.getBlackKeys().size(), 15u);
    EXPECT_EQ (piano.getWhiteKeys().front(), 60);
    EXPECT_EQ (piano.getWhiteKeys().back(), 95);
    EXPECT_EQ (piano.getBlackKeys().front(), 61);
    EXPECT_EQ (piano.getBlackKeys().back(), 94);
}

TEST_F (PianoLayoutTest, StartNotesAndRanges)
{
    Piano piano;
    piano.applyStartMidi (65);
    EXPECT_EQ (piano.startMidi, 60);
    piano.applyStartMidi (-5);
    EXPECT_EQ (piano.startMidi, 0);

    piano.setStartMidi (61); // not aligned: the palette starts anywhere
    EXPECT_EQ (piano.startMidi, 61);
    piano.setStartMidi (-7);
    EXPECT_EQ (piano.startMidi, 0);

    piano.setKeyCount (17);
    EXPECT_EQ (piano.numOctaves, 2);
    EXPECT_EQ (piano.getWhiteKeys().size() + piano.getBlackKeys().size(), 17u);

    piano.setOctaveCount (7);
    EXPECT_EQ (piano.numKeys, 84);
    EXPECT_TRUE (piano.isMidiOnKeyboard (83));
    EXPECT_FALSE (piano.isMidiOnKeyboard (84));
}

TEST_F (PianoLayoutTest, KeyboardKeepsItsAspect)
{
    Piano piano; // 21 white keys: aspect 1030 / 242
    piano.setSize (2060, 242);
    EXPECT_EQ (piano.keyboardBoundsInComponent(), juce::Rectangle<int> (515, 0, 1030, 242));
    piano.setSize (1030, 600); // tall: the keyboard sits at the top
    EXPECT_EQ (piano.keyboardBoundsInComponent(), juce::Rectangle<int> (0, 0, 1030, 242));
    EXPECT_EQ (piano.getKeyAreaBounds(), juce::Rectangle<int> (1, 0, 1028, 240));
}

TEST_F (PianoLayoutTest, MidiAtPointOnKeysAndBorders)
{
    Piano piano;
    piano.setSize (1030, 242); // design size: white keys at 1 + 49i, 48 wide; black keys 30 × 150
    // C#4 sits on the gap after C4: left = 1 + 48 + 0.5 − 15 = 34.5, right 64.5, rows 1..150.
    struct Case
    {
        float x, y;
        int midi;
    };
    const Case cases[] {
        { 10, 200, 60 },   // C4, below the black keys
        { 10, 10, 60 },    // C4, beside C#4
        { 34.5f, 10, 61 }, // left edge of C#4 is inside
        { 34.4f, 10, 60 },
        { 64.4f, 10, 61 },
        { 64.5f, 10, 62 }, // right edge of C#4 is outside: D4
        { 40, 150.9f, 61 },
        { 40, 151, 60 },    // below C#4's bottom edge: C4 again
        { 49.5f, 200, -1 }, // the gap between C4 and D4
        { 0.5f, 200, -1 },  // the left margin
        { 1, 200, 60 },
        { 48.9f, 200, 60 },
        { 1028.9f, 200, 95 }, // B6, the last key
        { 1029.5f, 200, -1 },
        { 10, 0.5f, -1 }, // above the key tops
        { 10, 241, -1 },  // the bottom margin
    };
    for (const auto& c : cases)
        EXPECT_EQ (piano.midiAtPoint (c.x, c.y), c.midi) << c.x << ", " << c.y;
}

TEST_F (PianoLayoutTest, FirstBlackKeyNeedsItsWhiteNeighbour)
{
    Piano piano;
    piano.setStartMidi (61); // starts at C#4: C4 is not shown
    piano.setKeyCount (12);
    piano.setSize (400, 100);
    EXPECT_TRUE (piano.keyRect (61).isEmpty());
    EXPECT_FALSE (piano.keyRect (63).isEmpty());
    const auto d = piano.keyRect (62) + piano.keyboardBoundsInComponent().getPosition().toFloat();
    // The top-left corner of D4, where C#4 would overlap it, belongs to D4.
    EXPECT_EQ (piano.midiAtPoint (d.getX() + 1.0f, d.getY() + 2.0f), 62);
}

TEST_F (PianoLayoutTest, RangeChangeWithoutResizeStaysInsideTheLayout)
{
    Piano piano;
    piano.setSize (600, 150);
    piano.setOctaveCount (7); // more white keys than the last layout held
    EXPECT_EQ (piano.getLayout().whiteX.size(), piano.getWhiteKeys().size());
    EXPECT_GE (piano.midiAtPoint (590, 50), 0); // 49 white keys: a 600 × 60 keyboard at the top
    const auto image = ui::paint (piano);       // must not read past the layout
    EXPECT_NE (image.getPixelAt (300, 50), MUPColors::COLOR_WINDOW);
}

TEST_F (PianoLayoutTest, MidiNames)
{
    EXPECT_EQ (Piano::midiName (60), "C4");
    EXPECT_EQ (Piano::midiName (61), "C#4");
    EXPECT_EQ (Piano::midiName (69), "A4");
    EXPECT_EQ (Piano::midiName (12), "C0");
    EXPECT_EQ (Piano::midiName (0), "C-1");
    EXPECT_EQ (Piano::midiName (127), "G9");
}

} // namespace
} // namespace mup::test
