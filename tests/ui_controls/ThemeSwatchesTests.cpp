// Theme swatches: grid layout, heights for the catalogue, names, picks and the active mark.
#include "ui/controls/ThemeSwatches.h"

#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <vector>

#include <gtest/gtest.h>

using mup::ui::ThemeSwatches;
namespace mup::test::ui
{

// Runs without the UiTest fixture, so no themes are loaded and the height for any width is 0.
TEST (ThemeSwatchesLayout, NoThemesNoHeight)
{
    // This process never loaded a themes file: the catalogue is empty.
    ASSERT_TRUE (MupDesign::allThemes().empty());
    EXPECT_EQ (ThemeSwatches::heightForWidth (400), 0);
}

class ThemeSwatchesTest : public UiTest
{
};

TEST_F (ThemeSwatchesTest, HeightForEightAndNineThemes)
{
    ASSERT_EQ (MupDesign::allThemes().size(), 8u);
    // Rows are 50 high with 8 px gaps. Eight themes make two rows, 50 + 8 + 50 = 108, at any
    // width, so the row count does not depend on width. A ninth theme adds a row: 3 * 50 + 2 * 8 =
    // 166.
    EXPECT_EQ (ThemeSwatches::heightForWidth (400), 108);
    EXPECT_EQ (ThemeSwatches::heightForWidth (10), 108); // the width does not matter

    // Saves the "natural" colours as a new theme, then reloads the themes from disk so the
    // catalogue grows to nine.
    ASSERT_TRUE (MupDesign::exportThemeToJson ("my_theme", MupDesign::colorsFor ("natural")));
    ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
    ASSERT_EQ (MupDesign::allThemes().size(), 9u);
    EXPECT_EQ (ThemeSwatches::heightForWidth (400), 166);
}

TEST_F (ThemeSwatchesTest, TilesAndNames)
{
    ThemeSwatches grid;
    struct Case
    {
        int width, height;
        juce::Rectangle<float> tile0, tile5;
        bool names;
    };
    // Four columns with 8 px gaps. At width 280 a tile is (280 - 24) / 4 = 64 wide, and tile 5
    // (row 1, column 1) sits at 72, 58. Names need tiles at least 64 wide and 44 high: at 279 or
    // 43 they are hidden. Rows never grow past 50.
    const Case cases[] = {
        { 280, 108, { 0, 0, 64, 50 }, { 72, 58, 64, 50 }, true },
        { 279, 108, { 0, 0, 63.75f, 50 }, { 71.75f, 58, 63.75f, 50 }, false },
        { 280, 96, { 0, 0, 64, 44 }, { 72, 52, 64, 44 }, true },
        { 280, 94, { 0, 0, 64, 43 }, { 72, 51, 64, 43 }, false },
        { 400, 1000, { 0, 0, 94, 50 }, { 102, 58, 94, 50 }, true }, // rows stay 50 high
    };
    for (const auto& c : cases)
    {
        grid.setSize (c.width, c.height);
        EXPECT_EQ (grid.tileBounds (0), c.tile0) << c.width << "x" << c.height;
        EXPECT_EQ (grid.tileBounds (5), c.tile5) << c.width << "x" << c.height;
        EXPECT_EQ (grid.showsNames(), c.names) << c.width << "x" << c.height;
    }

    // A column count of 0 is raised to 1. In one column tile 2 starts at y = 2 * 58 = 116.
    grid.setColumns (0);
    EXPECT_EQ (grid.getColumns(), 1);
    grid.setSize (100, 500);
    EXPECT_EQ (grid.tileBounds (2), juce::Rectangle<float> (0, 116, 100, 50));
}

TEST_F (ThemeSwatchesTest, ClicksPickTilesNotGaps)
{
    ThemeSwatches grid;
    std::vector<std::string> picked;
    grid.onPick = [&] (const std::string& id) { picked.push_back (id); };
    TestWindow window (grid, 420, ThemeSwatches::heightForWidth (420));
    const auto& themes = MupDesign::allThemes();

    click (grid, grid.tileBounds (3).getCentre());
    // The exact top-left corner of a tile still counts as inside it.
    click (grid, grid.tileBounds (6).getTopLeft());
    // Four pixels right of tile 0 falls in the 8 px gap between columns, and y 54 falls in the gap
    // between rows 50 and 58. Neither picks, and neither does a drag inside tile 2.
    click (grid, { grid.tileBounds (0).getRight() + 4.0f, 20.0f }); // the gap between two tiles
    click (grid, { 20.0f, 54.0f });                                 // the gap between two rows
    drag (grid, grid.tileBounds (2).getCentre(), grid.tileBounds (2).getCentre() + juce::Point<float> (20, 0));
    ASSERT_EQ (picked.size(), 2u);
    EXPECT_EQ (picked[0], themes[3].id);
    EXPECT_EQ (picked[1], themes[6].id);

    // Without a handler a click does nothing at all.
    grid.onPick = nullptr;
    click (grid, grid.tileBounds (1).getCentre());
}

TEST_F (ThemeSwatchesTest, TooltipNamesTheThemeUnderThePointer)
{
    ThemeSwatches grid;
    TestWindow window (grid, 420, ThemeSwatches::heightForWidth (420));
    // Moves the real mouse to a local point and reads the tooltip, which follows the pointer, not
    // the argument.
    const auto pointAt = [&] (juce::Point<float> local) {
        juce::Desktop::setMousePosition (grid.localPointToGlobal (local).roundToInt());
        return grid.getTooltip();
    };
    EXPECT_EQ (pointAt (grid.tileBounds (2).getCentre()), juce::String (MupDesign::allThemes()[2].name));
    EXPECT_EQ (pointAt ({ grid.tileBounds (0).getRight() + 4.0f, 20.0f }), "");
}

TEST_F (ThemeSwatchesTest, ActiveMarkStripsAndNames)
{
    ThemeSwatches grid;
    grid.setSize (420, ThemeSwatches::heightForWidth (420));
    const auto& themes = MupDesign::allThemes();
    // Samples three pixels inside a tile's left edge at mid height, where the outline is drawn.
    const auto outlineAt = [&] (const juce::Image& image, int index) {
        const auto tile = grid.tileBounds (index);
        return colourAt (image, (int) tile.getX() + 3, (int) tile.getCentreY());
    };

    for (const char* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto image = paint (grid);
        savePng (image, juce::String ("theme-swatches-") + theme);
        for (int i = 0; i < (int) themes.size(); ++i)
        {
            const bool active = themes[(size_t) i].id == theme;
            // The tile of the current theme is outlined in the border colour, and every other tile
            // in the higher surface colour, within a distance of 3.
            EXPECT_LE (colourDistance (outlineAt (image, i), active ? MUPColors::COLOR_BORDER : MUPColors::COLOR_SURFACE_HIGHER), 3) << i;

            // The first band of the strip is the theme's own window colour, the last its text.
            const auto tile = grid.tileBounds (i);
            // The strip is inset 8 px on the active tile and 6 px on the others, and is split into
            // four equal bands. The samples sit 3 px into the first band and half-way into the
            // fourth.
            const float pad = active ? 8.0f : 6.0f;
            const float band = (tile.getWidth() - 2.0f * pad) / 4.0f;
            const auto& colours = MupDesign::colorsFor (themes[(size_t) i].id);
            EXPECT_LE (colourDistance (colourAt (image, (int) (tile.getX() + pad + 3.0f), (int) (tile.getY() + pad + 8.0f)), colours.window), 3) << i;
            EXPECT_LE (colourDistance (colourAt (image, (int) (tile.getX() + pad + 3.5f * band), (int) (tile.getY() + pad + 8.0f)), colours.text), 3) << i;
        }
        // Names under the strips in the text colour.
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 30, grid.tileBounds (4).withTrimmedTop (28).reduced (8, 2).getSmallestIntegerContainer()));
    }

    // Too narrow for names: the strip takes the whole tile and no text is drawn.
    grid.setSize (260, ThemeSwatches::heightForWidth (260));
    // At width 260 a tile is (260 - 24) / 4 = 59 wide, below the 64 needed for names.
    ASSERT_FALSE (grid.showsNames());
    const auto narrow = paint (grid);
    const auto tile = grid.tileBounds (4);
    // Nine pixels above the bottom of the tile still shows the theme's window colour, so the strip
    // runs down to where the names would be.
    EXPECT_LE (colourDistance (colourAt (narrow, (int) tile.getX() + 9, (int) tile.getBottom() - 9), MupDesign::colorsFor (themes[4].id).window), 3);
}

} // namespace mup::test::ui
