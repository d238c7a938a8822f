// What a printed page shows: header and footer, the keyboard legend, and the fret diagram of a
// cell (nut or base fret, root marks, barres, finger numbers, handedness, "No Shape"). Checked as
// ink and colours in areas of the rendered page, never as golden pictures of text.
#include "SheetTestSupport.h"

namespace mup::chords
{

namespace
{
constexpr int kDpi = 216; // three pixels a point: small marks are still several pixels wide

class ChordSheetPage : public mup::test::SheetTest
{
protected:
    /** A one-cell Letter sheet (scale 1.35) showing `frets`. */
    static ChordSheet cellSheet (const std::string& frets, int rootPc, std::vector<int> barres = {}, std::string fingers = {})
    {
        ChordSheetEntry entry;
        entry.symbol = "X";
        entry.rootPc = rootPc;
        entry.hasShape = true;
        entry.shape.frets = mup::parseFretString (frets);
        entry.shape.barres = std::move (barres);
        entry.shape.fingers = std::move (fingers);
        ChordSheet sheet;
        sheet.entries.push_back (entry);
        return sheet;
    }

    void render (const ChordSheet& sheet, int pageIndex = 0)
    {
        shown = sheet;
        page = renderChordSheetPage (sheet, pageIndex, SheetPaper::Letter, kDpi);
        grid = chordSheetGrid (sheet, SheetPaper::Letter);
    }

    /** A point of cell `index` (in its own 120 x 172 box) on the page. */
    juce::Point<float> inCell (float x, float y, int index = 0) const
    {
        grid.cellTransform (index).transformPoint (x, y);
        return { x, y };
    }

    juce::Colour cellColour (float x, float y, int index = 0) const
    {
        const auto p = inCell (x, y, index);
        return mup::test::colourAt (page, p.x, p.y, kDpi);
    }

    /** Ink in an area of a cell, given in the cell's own box. */
    int cellInk (juce::Rectangle<float> area, int index = 0, float brightnessBelow = 0.8f) const
    {
        const auto topLeft = inCell (area.getX(), area.getY(), index);
        const auto bottomRight = inCell (area.getRight(), area.getBottom(), index);
        return mup::test::inkIn (page, juce::Rectangle<float> (topLeft, bottomRight), kDpi, brightnessBelow);
    }

    /** Pixels of exactly this colour in an area of a cell. */
    int cellPixelsOf (juce::Colour colour, juce::Rectangle<float> area, int index = 0) const
    {
        const auto topLeft = inCell (area.getX(), area.getY(), index) * (kDpi / 72.0f);
        const auto bottomRight = inCell (area.getRight(), area.getBottom(), index) * (kDpi / 72.0f);
        const auto box = juce::Rectangle<float> (topLeft, bottomRight).toNearestInt();
        int count = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                count += page.getPixelAt (x, y) == colour ? 1 : 0;
        return count;
    }

    static float stringX (int s, bool leftHanded = false) { return leftHanded ? 96.0f - 13.6f * (float) s : 28.0f + 13.6f * (float) s; }

    ChordSheet shown;
    juce::Image page;
    ChordSheetGrid grid;
};

bool isInk (juce::Colour c)
{
    return c.getBrightness() < 0.3f;
}

bool isPaper (juce::Colour c)
{
    return c == sheetColours::paper;
}
} // namespace

TEST_F (ChordSheetPage, EmptySheetHasHeaderAndFooterOnly)
{
    render ({});
    EXPECT_EQ (chordSheetPageCount (shown, SheetPaper::Letter), 1);

    // The default title, the rule under the header, the footer's left text; nothing on the right
    // of the footer (one page has no page numbers) and no cells or legend.
    EXPECT_GT (mup::test::inkIn (page, { 42, 50, 200, 26 }, kDpi), 200);
    EXPECT_TRUE (isInk (mup::test::colourAt (page, 300, 78.6f, kDpi)));
    EXPECT_GT (mup::test::inkIn (page, { 42, 738, 150, 12 }, kDpi), 50);
    EXPECT_EQ (mup::test::inkIn (page, { 400, 738, 170, 12 }, kDpi), 0);
    EXPECT_EQ (mup::test::inkIn (page, { 30, 82, 552, 650 }, kDpi), 0);

    // Without a title the sheet is called "Chord Sheet".
    ChordSheet titled;
    titled.title = "Chord Sheet";
    const auto titledPage = renderChordSheetPage (titled, 0, SheetPaper::Letter, kDpi);
    const auto untitledTitle = page.getClippedImage (juce::Rectangle<int> (42, 42, 300, 34) * 3);
    const auto titledTitle = titledPage.getClippedImage (juce::Rectangle<int> (42, 42, 300, 34) * 3);
    int differing = 0;
    for (int y = 0; y < titledTitle.getHeight(); ++y)
        for (int x = 0; x < titledTitle.getWidth(); ++x)
            differing += titledTitle.getPixelAt (x, y) != untitledTitle.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (ChordSheetPage, FooterNumbersPagesOfALongSheetAndAPagePastTheEndHasNoCells)
{
    const auto sheet = mup::test::sampleSheet (25); // 2 pages, 5 cells on the second
    render (sheet, 1);
    EXPECT_GT (mup::test::inkIn (page, { 470, 738, 100, 12 }, kDpi), 50) << "Page 2 of 2";
    EXPECT_GT (cellInk ({ 0, 0, 120, 172 }, 4), 500);
    EXPECT_EQ (cellInk ({ 0, 0, 120, 172 }, 5), 0) << "only one row on the last page";

    render (sheet, 2);
    EXPECT_GT (mup::test::inkIn (page, { 42, 50, 200, 26 }, kDpi), 200) << "header";
    EXPECT_GT (mup::test::inkIn (page, { 470, 738, 100, 12 }, kDpi), 50) << "footer";
    EXPECT_EQ (mup::test::inkIn (page, { 30, 82, 552, 650 }, kDpi), 0) << "no cells";
}

TEST_F (ChordSheetPage, LegendKeysByPitchClassScaleAndChord)
{
    ChordSheet sheet;
    sheet.firstKeyNote = 60 - 24; // only the pitch class counts: C
    sheet.keys.resize (13);
    sheet.keys[2].inScale = true;                                     // D, in the scale, no chord: shaded
    sheet.keys[4] = { "Em", "iii", juce::Colour (0xFF2050C0), true }; // E with a chord: paper and a tag
    sheet.keys[3].inScale = true;                                     // D#, black, in scale, no chord: muted grey
    render (sheet);

    // 13 keys from C: 8 white keys of 66 pt; D# is centred on the boundary of D and E at 42 + 2 x 66.
    const float ww = 528.0f / 8.0f;
    EXPECT_EQ (mup::test::colourAt (page, 42 + 1.5f * ww, 150, kDpi), sheetColours::shade);
    EXPECT_EQ (mup::test::colourAt (page, 42 + 0.5f * ww, 110, kDpi), sheetColours::paper);
    EXPECT_EQ (mup::test::colourAt (page, 42 + 2.0f * ww, 100, kDpi), sheetColours::muted);
    EXPECT_EQ (mup::test::colourAt (page, 42 + 1.0f * ww, 100, kDpi), sheetColours::ink) << "C# black key";
    EXPECT_EQ (mup::test::colourAt (page, 42 + 2.0f * ww + 8.0f, 146, kDpi), juce::Colour (0xFF2050C0)) << "E's tag";
    EXPECT_EQ (mup::test::colourAt (page, 42 + 1.5f * ww, 104, kDpi), sheetColours::shade) << "no tag without a label";

    // Nothing of the legend reaches left of the margin when it starts on a white key.
    EXPECT_EQ (mup::test::inkIn (page, { 20, 95, 21, 40 }, kDpi), 0);
}

TEST_F (ChordSheetPage, LegendStartingOnABlackKeyReachesHalfOutsideTheMargin)
{
    ChordSheet sheet;
    sheet.firstKeyNote = 61; // C#, then 11 keys to B: 7 white keys
    sheet.keys.resize (12);
    render (sheet);

    const float ww = 528.0f / 7.0f;
    const float halfBlack = 0.58f * ww / 2.0f;
    EXPECT_EQ (mup::test::colourAt (page, 42 - halfBlack / 2.0f, 110, kDpi), sheetColours::ink);
    EXPECT_EQ (mup::test::colourAt (page, 42 + halfBlack / 2.0f, 110, kDpi), sheetColours::ink);
    EXPECT_EQ (mup::test::colourAt (page, 42 - halfBlack - 2.0f, 110, kDpi), sheetColours::paper);
    EXPECT_EQ (mup::test::colourAt (page, 42 - halfBlack / 2.0f, 150, kDpi), sheetColours::paper) << "black keys are 60 % high";
}

TEST_F (ChordSheetPage, LowShapesStartAtTheNutHighShapesAtTheirLowestFret)
{
    // C major, open: highest fret 3 -> nut drawn, no base-fret label.
    render (cellSheet ("x32010", 0));
    EXPECT_TRUE (isInk (cellColour (60, 58)));
    EXPECT_EQ (cellInk ({ 1, 58, 19, 14 }), 0);

    // Highest fret 5 still starts at the nut.
    render (cellSheet ("x35553", 0));
    EXPECT_TRUE (isInk (cellColour (60, 57)));

    // B major barre at fret 7: no nut, the label "7fr" left of the grid, rows from fret 7.
    render (cellSheet ("799877", 11, { 7 }));
    EXPECT_FALSE (isInk (cellColour (60, 56.8f)));
    EXPECT_TRUE (isInk (cellColour (60, 58)));
    EXPECT_GT (cellInk ({ 1, 58, 19, 14 }), 20);
    EXPECT_TRUE (isInk (cellColour (stringX (0), 58 + 0.5f * 14))) << "fret 7 is the first row";

    // Left-handed: the label moves to the right of the grid.
    auto mirrored = cellSheet ("799877", 11, { 7 });
    mirrored.leftHanded = true;
    render (mirrored);
    EXPECT_EQ (cellInk ({ 1, 58, 19, 14 }), 0);
    EXPECT_GT (cellInk ({ 105, 58, 14, 14 }), 20);
}

TEST_F (ChordSheetPage, RootNotesAreSquaresOthersCircles)
{
    // G major 320003 with root G: the low E string's G (fret 3) is a square, the A string's B (2)
    // a circle; the open G string is a square outline, the open D a round one.
    render (cellSheet ("320003", 7));
    const float fp = 14.0f;
    const auto dotCorner = [&] (int s, int fret) { return cellColour (stringX (s) - 3.8f, 58 + ((float) fret - 0.5f) * fp - 3.8f); };
    EXPECT_TRUE (isInk (dotCorner (0, 3)));
    EXPECT_TRUE (isPaper (dotCorner (1, 2)));
    EXPECT_TRUE (isInk (cellColour (stringX (1), 58 + 1.5f * fp)));

    EXPECT_TRUE (isInk (cellColour (stringX (3) - 2.4f, 48.6f))) << "square outline corner";
    EXPECT_TRUE (isPaper (cellColour (stringX (2) - 2.6f, 48.4f))) << "a ring has no corner";
    EXPECT_TRUE (isPaper (cellColour (stringX (2), 51))) << "open: outline only";
}

TEST_F (ChordSheetPage, BarreNeedsTwoStringsOnItsFret)
{
    const float barreY = 58 + 0.5f * 14;
    const float between = (stringX (2) + stringX (3)) / 2.0f;

    render (cellSheet ("133211", 5, { 1 })); // F: barre over all six strings at fret 1
    EXPECT_TRUE (isInk (cellColour (between, barreY)));

    render (cellSheet ("x32010", 0, { 1 })); // fret 1 only on the B string: no bar
    EXPECT_FALSE (isInk (cellColour (between, barreY)));

    render (cellSheet ("133211", 5, { 9 })); // a barre below the grid is not drawn
    EXPECT_FALSE (isInk (cellColour (between, barreY)));
}

TEST_F (ChordSheetPage, FingerNumbersOnlyFromASixCharacterText)
{
    const juce::Rectangle<float> dot (stringX (4) - 4.0f, 58 + 0.5f * 14 - 4.0f, 8.0f, 8.0f); // B string, fret 1

    render (cellSheet ("x32010", 0, {}, "x32010"));
    EXPECT_GT (cellPixelsOf (sheetColours::paper, dot), 3) << "a white 1 in the dot";

    render (cellSheet ("x32010", 0, {}, "x3201"));
    EXPECT_EQ (cellPixelsOf (sheetColours::paper, dot), 0);

    render (cellSheet ("x32010", 0, {}, "x32x00"));
    EXPECT_EQ (cellPixelsOf (sheetColours::paper, dot), 0) << "0 and x are no finger";
}

TEST_F (ChordSheetPage, LeftHandedMirrorsStringsMarksAndCaptions)
{
    // Low E muted, high E open: the cross and the ring swap sides.
    auto sheet = cellSheet ("x32010", 0);
    render (sheet);
    EXPECT_TRUE (isInk (cellColour (28, 51))) << "cross over the low E at the left";
    EXPECT_FALSE (isInk (cellColour (96, 51))) << "ring over the high E at the right";
    const int rightHandedCaptions = cellInk ({ 21, 132, 14, 10 });

    sheet.leftHanded = true;
    render (sheet);
    EXPECT_TRUE (isInk (cellColour (96, 51))) << "cross over the low E at the right";
    EXPECT_FALSE (isInk (cellColour (28, 51)));
    EXPECT_NE (cellInk ({ 21, 132, 14, 10 }), rightHandedCaptions) << "the caption under the left string is the high E's";
}

TEST_F (ChordSheetPage, ShapelessChordShowsNoShapeAndAnEmptyGrid)
{
    ChordSheet sheet;
    sheet.entries.push_back (makeChordSheetEntry ("H", "M", 0, "H", "", "", {}, "sharp"));
    render (sheet);

    EXPECT_TRUE (isInk (cellColour (60, 57))) << "the grid from the nut";
    EXPECT_GT (cellPixelsOf (sheetColours::muted, { 28, 58, 68, 70 }), 20) << "No Shape";
    EXPECT_EQ (cellInk ({ 20, 44, 84, 12 }), 0) << "no open or muted marks";
    EXPECT_EQ (cellInk ({ 8, 132, 104, 16 }, 0, 0.5f), 0) << "no captions";
}

TEST_F (ChordSheetPage, RomanBadgeTakesTheColourOrRuleGrey)
{
    auto sheet = mup::test::sampleSheet (2);
    sheet.entries[0].colour = juce::Colour (0xFF20A040);
    sheet.entries[1].colour = juce::Colours::transparentBlack;
    sheet.entries[1].roman = "IV";
    render (sheet);
    EXPECT_EQ (cellColour (110, 12, 0), juce::Colour (0xFF20A040));
    EXPECT_EQ (cellColour (110, 12, 1), sheetColours::rule);

    sheet.entries[0].roman.clear();
    render (sheet);
    EXPECT_TRUE (isPaper (cellColour (110, 12, 0))) << "no badge without a numeral";
}

} // namespace mup::chords
