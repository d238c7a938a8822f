// The card painters: what a card, its title and its captions look like, in the theme of the moment.
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/CardFrame.h"

namespace mup::test::ui
{
namespace card = mup::ui::card;

namespace
{

// Adds nothing to UiTest; it groups the painter cases.
class CardPainters : public UiTest
{
};

/** The columns that hold a colour, as a horizontal extent. */
juce::Range<int> inkColumns (const juce::Image& image, juce::Colour colour, int tolerance = 60)
{
    // The bounding box of matching pixels, kept as its left and right; an image without the colour
    // gives an empty box and so an empty range.
    const auto box = boundsOfColour (image, colour, tolerance);
    return { box.getX(), box.getRight() };
}

} // namespace

TEST_F (CardPainters, CardIsTheSurfaceInsideAThreePixelBorderInEveryTheme)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // The card spans x 10 to 109 and y 10 to 69.
        const auto image = paint (120, 80, [] (juce::Graphics& g) { card::drawCard (g, { 10, 10, 100, 60 }); });
        savePng (image, juce::String ("card-") + theme);

        EXPECT_EQ (colourAt (image, 60, 40), MUPColors::COLOR_SURFACE) << theme;
        // Columns 10 and 12 on the left and the outermost pixels on the other three sides are
        // border, so the border is three pixels deep.
        for (const auto& [x, y] : { std::pair { 10, 40 }, { 12, 40 }, { 109, 40 }, { 60, 10 }, { 60, 69 } })
            EXPECT_EQ (colourAt (image, x, y), MUPColors::COLOR_BORDER) << theme << " at " << x << "," << y;
        // Column 13 is the first surface pixel.
        EXPECT_EQ (colourAt (image, 13, 40), MUPColors::COLOR_SURFACE) << theme;
        EXPECT_EQ (colourAt (image, 5, 5), MUPColors::COLOR_WINDOW) << theme;
    }
}

TEST_F (CardPainters, TitleReturnsItsWidthAndIsDrawnInFullEvenWhenTheAreaIsNarrower)
{
    float width = 0.0f;
    const auto image = paint (300, 40, [&] (juce::Graphics& g) {
        // The area is only 30 wide; the return value is the width the title needs.
        width = card::drawTitle (g, "Program change", { 10, 0, 30, 40 });
    });
    savePng (image, "card-title");

    const auto ink = inkColumns (image, MUPColors::COLOR_TEXT);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GT (width, 100.0f);
    EXPECT_GT (ink.getEnd(), 40 + 50); // far past the 30-pixel area
    // The ink ends within the returned width and no more than 6 pixels short of it.
    EXPECT_LE (ink.getEnd(), 10 + juce::roundToInt (width));
    EXPECT_GE (ink.getEnd(), 10 + juce::roundToInt (width) - 6);
}

TEST_F (CardPainters, EmptyTitleDrawsNothingAndMeasuresTheSlack)
{
    float width = -1.0f;
    const auto image = paint (100, 40, [&] (juce::Graphics& g) { width = card::drawTitle (g, {}, { 0, 0, 100, 40 }); });
    // With no text the title still measures 2, and below a caption measures 4, not 0.
    EXPECT_EQ (width, 2.0f);
    // Tolerance 0 and fraction 1: every pixel is exactly the window colour, so nothing was drawn.
    EXPECT_EQ (fractionNear (image, MUPColors::COLOR_WINDOW, 0), 1.0f);
    EXPECT_EQ (card::captionWidth ({}), 4.0f);
}

TEST_F (CardPainters, CaptionsAreUpperCasedWhateverTheCaseTheyAreGivenIn)
{
    // Both cases measure alike, as captions are measured upper-cased.
    EXPECT_EQ (card::captionWidth ("ab"), card::captionWidth ("AB"));
    EXPECT_GT (card::captionWidth ("velocity"), card::captionWidth ("vel"));

    const auto captionOf = [] (const juce::String& text) {
        return paint (160, 20, [&] (juce::Graphics& g) { card::drawCaption (g, text, { 4, 0, 150, 20 }); });
    };
    const auto lower = captionOf ("bank msb");
    const auto upper = captionOf ("BANK MSB");
    savePng (lower, "card-caption");
    ASSERT_TRUE (containsColourNear (lower, MUPColors::COLOR_TEXT_DIM, 40));
    // Lower- and upper-case input must paint identical pixels.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ (lower.getPixelAt (x, y), upper.getPixelAt (x, y)) << x << "," << y;

    // The measured width covers what is drawn.
    EXPECT_LE (inkColumns (lower, MUPColors::COLOR_TEXT_DIM).getEnd(), 4 + juce::roundToInt (card::captionWidth ("bank msb")));
}

TEST_F (CardPainters, DetailLinesFollowTheirJustification)
{
    const auto detailAt = [] (juce::Justification justification) {
        return inkColumns (paint (200, 20, [&] (juce::Graphics& g) { card::drawDetail (g, "0x7F", { 0, 0, 200, 20 }, justification); }),
                           MUPColors::COLOR_TEXT_DIM);
    };
    // Left-justified text starts within 10 pixels of the left; right-justified text ends within 10
    // of the right edge at 200.
    EXPECT_LT (detailAt (juce::Justification::centredLeft).getStart(), 10);
    EXPECT_GT (detailAt (juce::Justification::centredRight).getEnd(), 190);
}

TEST_F (CardPainters, AThemeChangeShowsAtTheNextCall)
{
    // Capturing the dark surface first proves the two themes differ, so the checks below can only
    // pass on the light values.
    useTheme (kDarkTheme);
    const auto darkSurface = MUPColors::COLOR_SURFACE;
    useTheme (kLightTheme);
    ASSERT_NE (darkSurface, MUPColors::COLOR_SURFACE);

    const auto image = paint (120, 80, [] (juce::Graphics& g) {
        card::drawCard (g, { 0, 0, 120, 80 });
        card::drawTitle (g, "Strum", { 14, 0, 100, 40 });
    });
    // Read at paint time, the painters use the light theme just installed.
    EXPECT_EQ (dominantColour (image), MUPColors::COLOR_SURFACE);
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, { 14, 0, 100, 40 }));
}

} // namespace mup::test::ui
