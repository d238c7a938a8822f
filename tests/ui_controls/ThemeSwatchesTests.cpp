// Theme swatches: grid layout, heights for the catalogue, names, picks and the active mark.
#include "ui/controls/ThemeSwatches.h"

#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

using mup::ui::ThemeSwatches;
using namespace mup::test;
using namespace mup::test::ui;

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
    EXPECT_EQ (ThemeSwatches::heightForWidth (400), 108);
    EXPECT_EQ (ThemeSwatches::heightForWidth (10), 108); // the width does not matter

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

    grid.setColumns (0);
    EXPECT_EQ (grid.getColumns(), 1);
    grid.setSize (100, 500);
    EXPECT_EQ (grid.tileBounds (2), juce::Rectangle<float> (0, 116, 100, 50));
}
