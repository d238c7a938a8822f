// How chord cells fall on pages, and the pixel size of a rendered page.
#include "SheetTestSupport.h"

namespace mup::chords
{

namespace
{
// Has no members of its own. It gives the render test the SheetTest setup.
class ChordSheetRender : public mup::test::SheetTest
{
};

// Only the number of entries and whether keys exist matter to the layout, so default-constructed
// entries are enough. Thirteen keys make a legend, which moves the grid's top from 92 to 182
// points.
ChordSheet sheetOf (int entries, bool legend)
{
    ChordSheet sheet;
    sheet.entries.resize ((std::size_t) entries);
    if (legend)
        sheet.keys.resize (13);
    return sheet;
}
} // namespace

// Up to 6 entries take 3 columns at scale 1.35, up to 12 take 4 at 1.025, and more take 5 at 0.8.
// Pages are the entries divided by cellsPerPage, rounded up, with at least one. For example, 41
// entries at 20 a page give 3 pages, and 0 entries still give 1.
TEST (ChordSheetLayout, ColumnsScaleAndPagesByPaperLegendAndCount)
{
    const struct
    {
        SheetPaper paper;
        bool legend;
        int entries;
        int columns;
        float scale;
        int cellsPerPage;
        int pages;
    } cases[] = {
        { SheetPaper::Letter, false, 0, 3, 1.35f, 6, 1 },
        { SheetPaper::Letter, false, 1, 3, 1.35f, 6, 1 },
        { SheetPaper::Letter, false, 6, 3, 1.35f, 6, 1 },
        { SheetPaper::Letter, false, 7, 4, 1.025f, 12, 1 },
        { SheetPaper::Letter, false, 12, 4, 1.025f, 12, 1 },
        { SheetPaper::Letter, false, 13, 5, 0.8f, 20, 1 },
        { SheetPaper::Letter, false, 20, 5, 0.8f, 20, 1 },
        { SheetPaper::Letter, false, 21, 5, 0.8f, 20, 2 },
        { SheetPaper::Letter, false, 25, 5, 0.8f, 20, 2 },
        { SheetPaper::Letter, false, 40, 5, 0.8f, 20, 2 },
        { SheetPaper::Letter, false, 41, 5, 0.8f, 20, 3 },
        // With a legend, 17 chords shrink to fill four rows exactly: one page.
        { SheetPaper::Letter, true, 17, 5, 0.72965f, 20, 1 },
        { SheetPaper::Letter, true, 25, 5, 0.8f, 15, 2 },
        { SheetPaper::Letter, true, 35, 5, 0.8f, 15, 3 },
        // Five rows fill the A4 page exactly: one page, whatever the compiler does with the sums.
        { SheetPaper::A4, false, 25, 5, 0.73243f, 25, 1 },
        { SheetPaper::A4, false, 26, 5, 0.77213f, 20, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.paper == SheetPaper::Letter ? "Letter" : "A4") << (c.legend ? " with legend, " : ", ")
                                         << c.entries << " entries");
        const auto sheet = sheetOf (c.entries, c.legend);
        const auto grid = chordSheetGrid (sheet, c.paper);
        EXPECT_EQ (grid.columns, c.columns);
        EXPECT_NEAR (grid.scale, c.scale, 1.0e-4f);
        EXPECT_EQ (grid.cellsPerPage, c.cellsPerPage);
        EXPECT_EQ (grid.pages, c.pages);
        EXPECT_EQ (chordSheetPageCount (sheet, c.paper), c.pages);
        EXPECT_FLOAT_EQ (grid.top, c.legend ? 182.0f : 92.0f);

        // Every row of a page ends inside the grid band above the footer.
        const float gridBottom = sheetPageBounds (c.paper).getHeight() - 42.0f - 30.0f;
        // Take Letter without a legend, 5 columns at 0.8: rowPitch is 149.6 (137.6 of cell plus 12
        // of gap). The last of 4 rows ends at 92 + 3 × 149.6 + 137.6 = 678.4, inside 720.
        const float lastRowBottom = grid.top + grid.rowPitch * (float) (grid.rowsPerPage - 1) + 172.0f * grid.scale;
        EXPECT_LE (lastRowBottom, gridBottom + 0.01f);
    }
}

TEST (ChordSheetLayout, CellsAreCentredInTheirSlotsRowByRow)
{
    const auto grid = chordSheetGrid (sheetOf (7, false), SheetPaper::Letter); // 4 columns of 123 pt at 1.025
    ASSERT_EQ (grid.columns, 4);
    // The slot is the scaled cell width, 120 × 1.025 = 123, so cells step by 123 + 12 = 135 across
    // a row.
    EXPECT_FLOAT_EQ (grid.slotWidth, 123.0f);

    const struct
    {
        int index;
        float x, y;
    } cases[] = {
        { 0, 42.0f, 92.0f },
        { 1, 42.0f + 135.0f, 92.0f },
        { 3, 42.0f + 3 * 135.0f, 92.0f },
        { 4, 42.0f, 92.0f + 172.0f * 1.025f + 12.0f },
    };
    for (const auto& c : cases)
    {
        float x = 0, y = 0;
        grid.cellTransform (c.index).transformPoint (x, y);
        EXPECT_NEAR (x, c.x, 1.0e-3f) << c.index;
        EXPECT_NEAR (y, c.y, 1.0e-3f) << c.index;

        // The cell box's far corner lands 123 by 176.3 from its origin, so the scale applies
        // equally on both axes.
        float right = 120.0f, bottom = 172.0f;
        grid.cellTransform (c.index).transformPoint (right, bottom);
        EXPECT_NEAR (right - x, 123.0f, 1.0e-3f);
        EXPECT_NEAR (bottom - y, 172.0f * 1.025f, 1.0e-3f);
    }

    // A narrow cell (scale 0.8 in a 96 pt slot) is centred in it.
    const auto five = chordSheetGrid (sheetOf (13, false), SheetPaper::Letter);
    float x = 0, y = 0;
    five.cellTransform (6).transformPoint (x, y);
    EXPECT_NEAR (x, 42.0f + 108.0f + 0.0f, 1.0e-3f);
    EXPECT_NEAR (y, 92.0f + 149.6f, 1.0e-3f);
}

TEST_F (ChordSheetRender, PageSizesByPaperAndResolution)
{
    // Pixels are points × dpi / 72, rounded to nearest. A4 at 200 dpi gives 595.28 × 200 / 72 =
    // 1653.56, which becomes 1654, and 841.89 × 200 / 72 = 2338.58, which becomes 2339.
    const struct
    {
        SheetPaper paper;
        int dpi, width, height;
    } cases[] = {
        { SheetPaper::Letter, 300, 2550, 3300 },
        { SheetPaper::A4, 300, 2480, 3508 },
        { SheetPaper::Letter, 200, 1700, 2200 },
        { SheetPaper::A4, 200, 1654, 2339 },
        { SheetPaper::Letter, 72, 612, 792 },
    };
    const auto sheet = mup::test::sampleSheet (1);
    for (const auto& c : cases)
    {
        const auto image = renderChordSheetPage (sheet, 0, c.paper, c.dpi);
        EXPECT_EQ (image.getFormat(), juce::Image::RGB);
        EXPECT_EQ (image.getWidth(), c.width) << c.dpi;
        EXPECT_EQ (image.getHeight(), c.height) << c.dpi;
    }
    // A resolution of 0 gives an invalid image instead of a page.
    EXPECT_FALSE (renderChordSheetPage (sheet, 0, SheetPaper::A4, 0).isValid());
}

} // namespace mup::chords
