// The studio's swatch widgets and look, painted into images: which area shows which colour, and
// where a click lands.
#include "StudioFixture.h"
#include "ui/studio/ColourSwatch.h"
#include "ui/studio/PaletteSwatchGrid.h"
#include "ui/studio/StudioLook.h"
#include "ui/studio/VariantRow.h"
#include "ui/studio/detail/StudioDrawing.h"

#include <optional>
#include <utility>

using mup::ui::PaletteVariant;
namespace mup::ui::studio
{

namespace
{

/** Paints over a background that no widget colour takes, so what a widget leaves out shows. */
const juce::Colour kBackground (0xFF010203);

// Paints at scale 1 over kBackground, so an image pixel maps one-to-one to the component
// coordinate the tests read.
juce::Image paint (juce::Component& component)
{
    return mup::test::ui::paint (component, 1.0f, kBackground);
}

/** A press straight into a widget that needs no window for it. */
void click (juce::Component& component, int x, int y)
{
    // Builds one event from the desktop's main mouse source with the same point as both position
    // and mouse-down position, then calls mouseDown directly. The widget never needs to be on
    // screen, and no mouseUp follows.
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event (source, { (float) x, (float) y }, {}, juce::MouseInputSource::defaultPressure,
                                  0.0f, 0.0f, 0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(),
                                  { (float) x, (float) y }, juce::Time::getCurrentTime(), 1, false);
    component.mouseDown (event);
}

/** A palette whose shades are all different and easy to tell apart. */
mup::ui::ThemePalette testPalette()
{
    mup::ui::ThemePalette palette;
    // Only the red channel differs between slots (10 + i), and the green channel separates dark
    // (20), base (120) and light (220). Every one of the 48 shades is therefore distinct, and a
    // wrong slot or column shows up as a mismatch.
    for (int i = 0; i < 16; ++i)
        palette.slots[(size_t) i] = { "Slot " + std::to_string (i), juce::Colour ((juce::uint8) (10 + i), 20, 30),
                                      juce::Colour ((juce::uint8) (10 + i), 120, 30),
                                      juce::Colour ((juce::uint8) (10 + i), 220, 30) };
    return palette;
}

class SwatchWidgetTest : public mup::test::StudioTest
{
};

TEST_F (SwatchWidgetTest, GridColumnsFollowTheWidth)
{
    struct Case
    {
        int width, nameWidth, cellWidth;
    };
    // Each case gives a width and the geometry expected from geometryFor. For example, width 140
    // has a 70-px name column and 20-px squares, so columns start at 70, 98 and 126.
    const Case cases[] = { { 140, 70, 20 }, { 200, 70, 36 }, { 450, 120, 96 } };

    for (const auto& c : cases)
    {
        PaletteSwatchGrid::Grid grid;
        grid.palette = testPalette();
        grid.setSize (c.width, 448);
        std::optional<std::pair<int, PaletteVariant>> clicked;
        // The callback records the last click into an optional, so a click that reaches no swatch
        // leaves it empty.
        grid.onClick = [&clicked] (int slot, PaletteVariant v) { clicked = { slot, v }; };

        // Each shade square shows its colour and a click on it chooses it.
        const auto image = paint (grid);
        for (int k = 0; k < 3; ++k)
        {
            // Finds the centre of column k: the name column, then k steps of one square plus the
            // 8-px gap, then half a square. At width 450 this gives 168, 272 and 376; at width 140
            // it gives 80, 108 and 136.
            const int x = c.nameWidth + k * (c.cellWidth + 8) + c.cellWidth / 2;
            const int slot = 5;
            const auto expected = shade (grid.palette.slots[slot], (PaletteVariant) k);
            // Rows are 28 px tall, so 28 * slot + 14 is the vertical middle of a row; slot 5 lands
            // at y = 154.
            EXPECT_EQ (image.getPixelAt (x, 28 * slot + 14), expected) << c.width << " column " << k;

            // Cleared before every click so that each assertion sees only this click's result.
            clicked.reset();
            click (grid, x, 28 * slot + 14);
            ASSERT_TRUE (clicked.has_value()) << c.width;
            EXPECT_EQ (clicked->first, slot);
            EXPECT_EQ (clicked->second, (PaletteVariant) k);
        }
        // The name column is not a swatch.
        clicked.reset();
        // The last pixel of the name column, inside row 0, must not count as a swatch.
        click (grid, c.nameWidth - 1, 10);
        EXPECT_FALSE (clicked.has_value()) << c.width;
        EXPECT_EQ (PaletteSwatchGrid::geometryFor (c.width).nameWidth, c.nameWidth);
        EXPECT_EQ (PaletteSwatchGrid::geometryFor (c.width).cellWidth, c.cellWidth);
    }
}

TEST_F (SwatchWidgetTest, GridClicksOutsideTheColumnsDoNothingAndBelowTheRowsCountAsTheLastSlot)
{
    PaletteSwatchGrid::Grid grid;
    grid.setSize (450, 600);
    std::optional<std::pair<int, PaletteVariant>> clicked;
    grid.onClick = [&clicked] (int slot, PaletteVariant v) { clicked = { slot, v }; };

    // At width 450 the third square ends at 120 + 2 * 104 + 96 = 424. Column 3 would start at 432,
    // and x = 433 lies one pixel inside it, where the grid has no column.
    const int rightOfThird = 120 + 3 * (96 + 8) + 1;
    click (grid, rightOfThird, 30);
    EXPECT_FALSE (clicked.has_value());

    // The 16 rows of 28 px end at y = 448, so y = 590 lies below them and is taken as slot 15. x =
    // 130 is inside the first square (120 to 216), which is the Dark column.
    click (grid, 130, 590);
    ASSERT_TRUE (clicked.has_value());
    EXPECT_EQ (clicked->first, 15);
    EXPECT_EQ (clicked->second, PaletteVariant::Dark);
}

TEST_F (SwatchWidgetTest, GridRingsTheSelectionAndMarksShadesEqualToTheHighlight)
{
    PaletteSwatchGrid::Grid grid;
    grid.palette = testPalette();
    // Slot 9's light shade is set equal to slot 3's base, so two squares carry the highlight
    // colour.
    grid.palette.slots[9].light = grid.palette.slots[3].base; // the highlight colour twice
    grid.setSize (450, 448);
    grid.selectedSlot = 3;
    grid.selectedVariant = PaletteVariant::Base;
    grid.highlight = grid.palette.slots[3].base;

    // At width 450 the Base square starts at 224 and the Light square at 328. Sampling two pixels
    // left of a square's start reads its outer ring, if any; y = 28 * row + 12 sits inside that
    // row.
    const int baseX = 120 + 96 + 8, lightX = 120 + 2 * (96 + 8);
    const auto background = kBackground;

    // Without a selection shown there are no rings at all.
    grid.showSelection = false;
    auto image = paint (grid);
    // With showSelection off, neither the selected square nor the second square of the highlight
    // colour gets a ring.
    EXPECT_EQ (image.getPixelAt (baseX - 2, 28 * 3 + 12), background);
    EXPECT_EQ (image.getPixelAt (lightX - 2, 28 * 9 + 12), background);

    grid.showSelection = true;
    image = paint (grid);
    // The selected square has two rings: the border colour two pixels outside its edge and the
    // accent colour two pixels inside it.
    EXPECT_EQ (image.getPixelAt (baseX - 2, 28 * 3 + 12), MUPColors::COLOR_BORDER);
    EXPECT_EQ (image.getPixelAt (baseX + 2, 28 * 3 + 12), MUPColors::COLOR_ACCENT);
    // The other square of that colour gets the thin half-strength ring.
    const auto faint = image.getPixelAt (lightX - 2, 28 * 9 + 12);
    // The second square of the highlight colour gets a ring blended halfway between background and
    // border. A distance of up to 2 allows for rounding in the blend.
    EXPECT_LE (mup::test::ui::colourDistance (faint, kBackground.interpolatedWith (MUPColors::COLOR_BORDER, 0.5f)), 2)
        << faint.toString();
    // A square of another colour gets none.
    EXPECT_EQ (image.getPixelAt (lightX - 2, 28 * 4 + 12), background);
}

TEST_F (SwatchWidgetTest, GridIsAtLeast140WideAnd16RowsHigh)
{
    // Sizes the outer PaletteSwatchGrid and checks the inner grid(). The inner grid is at least
    // 140 wide and always 16 rows of 28 = 448 px high, even inside a 100 x 200 box.
    PaletteSwatchGrid grid;
    grid.setSize (100, 200);
    EXPECT_EQ (grid.grid().getWidth(), 140);
    EXPECT_EQ (grid.grid().getHeight(), 448);

    grid.setSize (400, 600);
    EXPECT_EQ (grid.grid().getWidth(), 400); // tall enough: no scroll bar takes width
    grid.setSize (400, 200);
    // At height 200 the 448-px grid overflows, so a scroll bar takes 8 px of width.
    EXPECT_EQ (grid.grid().getWidth(), 392); // the 8-px scroll bar

    std::optional<int> clickedSlot;
    grid.onSwatchClicked = [&clickedSlot] (int slot, PaletteVariant) { clickedSlot = slot; };
    // A click on the inner grid reaches the outer widget's onSwatchClicked; y = 66 falls in row 2.
    click (grid.grid(), 200, 28 * 2 + 10);
    EXPECT_EQ (clickedSlot, 2);
}

TEST_F (SwatchWidgetTest, ColourSwatchShowsTransparencyOverACheckerboard)
{
    ColourSwatch swatch;
    swatch.setSize (64, 48);

    swatch.colour = juce::Colours::transparentBlack;
    // A fully transparent colour draws nothing at all, neither the checkerboard nor the border, so
    // every sampled pixel is the background.
    auto image = paint (swatch);
    for (auto [x, y] : { std::pair { 10, 10 }, std::pair { 32, 24 }, std::pair { 1, 1 } })
        EXPECT_EQ (image.getPixelAt (x, y), kBackground) << x << "," << y;

    swatch.colour = juce::Colours::red.withAlpha (0.5f);
    image = paint (swatch);
    // (3, 3) lies in a grey square, (9, 3) in a white one: the colour shows both through it.
    const auto onGrey = image.getPixelAt (3, 3);
    const auto onWhite = image.getPixelAt (9, 3);
    EXPECT_NE (onGrey, onWhite);
    EXPECT_GT (onGrey.getRed(), onGrey.getGreen());
    EXPECT_GT (onWhite.getGreen(), onGrey.getGreen());
    // For a non-transparent colour, the left edge pixel is the border colour.
    EXPECT_EQ (image.getPixelAt (0, 20), MUPColors::COLOR_BORDER);

    swatch.colour = juce::Colours::blue;
    image = paint (swatch);
    // An opaque colour covers the checkerboard, so grey and white squares give the same pixel.
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (9, 3), juce::Colours::blue);
}

TEST_F (SwatchWidgetTest, VariantRowChipsAndTheirClicks)
{
    VariantRow row;
    row.dark = juce::Colours::darkred;
    row.base = juce::Colours::red;
    row.light = juce::Colours::pink;
    row.selected = PaletteVariant::Light;
    row.setSize (320, 72);
    std::optional<PaletteVariant> chosen;
    row.onVariantChosen = [&chosen] (PaletteVariant v) { chosen = v; };

    // c = 100: chips at 0, 110 and 220, 96 wide; labels in the bottom 18 px.
    const auto image = paint (row);
    EXPECT_EQ (image.getPixelAt (50, 25), juce::Colours::darkred);
    EXPECT_EQ (image.getPixelAt (160, 25), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (270, 25), juce::Colours::pink);
    // The selected Light chip starts at x = 220. Like the grid, it has the border ring at its edge
    // and the accent ring four pixels in.
    EXPECT_EQ (image.getPixelAt (220, 25), MUPColors::COLOR_BORDER); // the selected chip's outer ring
    EXPECT_EQ (image.getPixelAt (224, 25), MUPColors::COLOR_ACCENT);
    EXPECT_EQ (image.getPixelAt (110, 25), kBackground); // no ring on the others

    const std::pair<int, PaletteVariant> clicks[] = {
        { 0, PaletteVariant::Dark },
        { 109, PaletteVariant::Dark },
        { 110, PaletteVariant::Base },
        { 225, PaletteVariant::Light },
        { 319, PaletteVariant::Light },
        { 5000, PaletteVariant::Light },
    };
    // Every click is made at y = 10 and overwrites chosen. Each column spans 110 px, with x 0 to
    // 109 giving Dark and 110 to 219 giving Base. Anything from 220 on, including x = 5000 far
    // past the row, gives Light.
    for (const auto& [x, variant] : clicks)
    {
        click (row, x, 10);
        EXPECT_EQ (chosen, variant) << x;
    }
}

TEST_F (SwatchWidgetTest, NarrowVariantRowHasNoChipsButItsLabelsStillDivideTheRow)
{
    VariantRow row;
    row.dark = row.base = row.light = juce::Colours::red;
    row.setSize (30, 60);
    const auto image = paint (row);
    // At width 30 no chip is drawn, so no pixel across the row at y = 20 shows the chip colour.
    for (int x = 0; x < 30; ++x)
        EXPECT_NE (image.getPixelAt (x, 20), juce::Colours::red) << x;

    // c = 3: cells 13 px apart.
    const std::pair<int, PaletteVariant> clicks[] = {
        { 0, PaletteVariant::Dark },
        { 12, PaletteVariant::Dark },
        { 13, PaletteVariant::Base },
        { 29, PaletteVariant::Light },
    };
    // variantAt divides x by the 13-px cell spacing: 12 maps to Dark, 13 to Base and 29 to Light.
    for (const auto& [x, variant] : clicks)
        EXPECT_EQ (row.variantAt (x), variant) << x;

    // At width 10 the test expects an 11-px spacing, so x = 10 is still Dark and x = 11 is Base.
    row.setSize (10, 60); // c < 2: cells 11 px apart
    EXPECT_EQ (row.variantAt (10), PaletteVariant::Dark);
    EXPECT_EQ (row.variantAt (11), PaletteVariant::Base);
}

TEST_F (SwatchWidgetTest, StudioLookFillsThePrimaryButtonWithTheActiveColour)
{
    StudioLook look;
    // The colours are compared against MUPColors after "sk8" is made the active theme.
    useTheme ("sk8");

    struct Case
    {
        bool primary;
        juce::Colour fill;
    };
    for (const auto& c : { Case { true, MUPColors::COLOR_CONTROL_ACTIVE }, Case { false, MUPColors::COLOR_CONTROL_INACTIVE } })
    {
        juce::TextButton button ("");
        button.setLookAndFeel (&look);
        // The primary flag travels as a component property that StudioLook reads when filling the
        // button.
        button.getProperties().set (StudioLook::kPrimaryProperty, c.primary);
        button.setSize (90, 28);
        const auto image = paint (button);
        // x = 6 is inside the fill and x = 0 is on the outline.
        EXPECT_EQ (image.getPixelAt (6, 14), c.fill) << c.primary;
        EXPECT_EQ (image.getPixelAt (0, 14), MUPColors::COLOR_CONTROL_BORDER) << c.primary;
        // Detached while the button is alive, so the button no longer refers to look.
        button.setLookAndFeel (nullptr);
    }

    juce::TreeView tree;
    EXPECT_EQ (look.getTreeViewIndentSize (tree), 16);
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 8);
    EXPECT_EQ (look.getAlertWindowButtonHeight(), 28);
}

TEST_F (SwatchWidgetTest, CheckerboardAlternatesSixPixelSquaresFromTheTopLeft)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        // The rectangle covers x 1 to 15 and y 1 to 13 in an image that starts fully transparent.
        drawChecker (g, { 1.0f, 1.0f, 15.0f, 13.0f });
    }
    const juce::Colour grey (0xFFC8C8C8);
    EXPECT_EQ (image.getPixelAt (1, 1), grey);
    EXPECT_EQ (image.getPixelAt (7, 1), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (7, 7), grey);
    // Squares are 6 px from the rectangle's corner. (13, 13) is in square (2, 2), and an even sum
    // of square indices gives grey, as at (1, 1).
    EXPECT_EQ (image.getPixelAt (13, 13), grey);
    // Pixels outside the rectangle stay transparent, which shows the checkerboard is clipped
    // rather than rounded up to whole squares.
    EXPECT_EQ (image.getPixelAt (16, 1), juce::Colour()); // clipped to the rectangle
    EXPECT_EQ (image.getPixelAt (1, 14), juce::Colour());
    EXPECT_EQ (variantTitle (PaletteVariant::Light), "Light");
}

} // namespace

namespace
{

TEST_F (SwatchWidgetTest, PaintedInTwoThemesTheWidgetsTakeTheThemeColours)
{
    // The same checks run in each theme, so a colour that only matches in one theme fails.
    for (const auto* theme : mup::test::ui::kContrastingThemes)
    {
        useTheme (theme);
        PaletteSwatchGrid grid;
        grid.setSize (330, 300);
        grid.grid().palette = registry().palette();
        grid.grid().showSelection = true;
        grid.grid().selectedSlot = 2;
        grid.grid().selectedVariant = PaletteVariant::Light;
        grid.grid().highlight = registry().palette().slots[5].base;
        auto image = mup::test::ui::paint (grid);
        // Each image is saved under a name that carries the theme id.
        mup::test::ui::savePng (image, juce::String ("studio-grid-") + theme);

        // Slot names in the text colour in the name column; every shade in its square.
        const auto geometry = PaletteSwatchGrid::geometryFor (grid.grid().getWidth());
        EXPECT_TRUE (mup::test::ui::containsColourNear (image, MUPColors::COLOR_TEXT, 60, { 0, 0, geometry.nameWidth, 28 })) << theme;
        // Ten pixels into the Base column of row 7 (y = 210) shows that slot's base colour.
        EXPECT_EQ (image.getPixelAt (geometry.columnX (1) + 10, 28 * 7 + 14), registry().palette().slots[7].base) << theme;
        // Two pixels left of the Light column in row 2 is the selected square's border ring.
        EXPECT_EQ (image.getPixelAt (geometry.columnX (2) - 2, 28 * 2 + 12), MUPColors::COLOR_BORDER) << theme;

        VariantRow row;
        row.setSize (330, 72);
        const auto& slot = registry().palette().slots[6];
        row.dark = slot.dark;
        row.base = slot.base;
        row.light = slot.light;
        row.selected = PaletteVariant::Base;
        image = mup::test::ui::paint (row);
        mup::test::ui::savePng (image, juce::String ("studio-variants-") + theme);
        // The labels occupy the strip from y = 54 to 72. The selected Base label, at x 110 to 210,
        // is drawn in the text colour; the unselected Dark label is in the dimmed text colour.
        EXPECT_TRUE (mup::test::ui::containsColourNear (image, MUPColors::COLOR_TEXT, 60, { 110, 54, 100, 18 })) << theme;
        EXPECT_TRUE (mup::test::ui::containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 40, { 0, 54, 100, 18 })) << theme;
    }
}

} // namespace

} // namespace mup::ui::studio
