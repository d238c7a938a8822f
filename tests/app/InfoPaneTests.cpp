// The About page: its layout at wide, narrow and tiny widths, the texts it shows, the cached logo,
// the link opened through the platform launcher, and the page in two themes.
#include "app/InfoPane.h"

#include "platform/Launcher.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{
using mup::ui::InfoPane;

namespace
{

class InfoPaneTest : public UiTest
{
};

} // namespace

TEST_F (InfoPaneTest, LayoutFollowsThePageWidth)
{
    struct Case
    {
        int width;
        int cardWidth, logoWidth, textOffset, textWidth;
    };
    // The text column starts after the inset, the logo box and the gap (up to 20).
    const Case cases[] = {
        { 1000, 560, 180, 214, 332 },
        { 300, 268, 180, 214, 40 },
        { 100, 68, 40, 54, 0 },
    };
    for (const auto& c : cases)
    {
        InfoPane pane;
        pane.setSize (c.width, 600);
        const auto card = pane.getCardBounds();
        EXPECT_EQ (card.getWidth(), c.cardWidth) << c.width;
        EXPECT_EQ (card.getHeight(), 216) << c.width;
        EXPECT_EQ (card.getX(), (c.width - c.cardWidth) / 2) << c.width;
        EXPECT_EQ (card.getY(), (600 - 216) / 2) << c.width;
        EXPECT_EQ (pane.getLogoBounds(), juce::Rectangle<int> (card.getX() + 14, card.getY() + 54, c.logoWidth, 127))
            << c.width;
        EXPECT_EQ (pane.getNameBounds().getX() - card.getX(), c.textOffset) << c.width;
        EXPECT_EQ (pane.getNameBounds().getWidth(), c.textWidth) << c.width;
        EXPECT_EQ (pane.getRowsBounds().getWidth(), c.textWidth) << c.width;
        // Paints without failing at every width.
        paint (pane);
    }
}

TEST_F (InfoPaneTest, VersionAndBuildStampTexts)
{
    InfoPane pane;
    EXPECT_EQ (pane.getVersionText(), "v1.0.0");
    EXPECT_EQ (InfoPane::buildStamp ("Jan  5 2026", "09:41:07"), "Jan 5 2026 09:41");
    EXPECT_EQ (InfoPane::buildStamp ("Dec 14 2026", "23:59:59"), "Dec 14 2026 23:59");
    EXPECT_FALSE (pane.getBuildText().contains ("  "));
}

TEST_F (InfoPaneTest, LogoIsCachedWhileTheBoxKeepsItsWidth)
{
    InfoPane pane;
    ASSERT_TRUE (pane.hasLogo());
    pane.setSize (1000, 600);
    paint (pane);
    EXPECT_EQ (pane.cachedLogoWidth(), 172);
    const auto first = pane.scaledLogo (172);

    pane.setSize (900, 500); // the logo box stays 180 wide
    paint (pane);
    EXPECT_EQ (pane.scaledLogo (172).getPixelData(), first.getPixelData());

    pane.setSize (150, 500); // the box shrinks: a new scaled logo
    paint (pane);
    EXPECT_EQ (pane.cachedLogoWidth(), 150 - 60 - 8);
    EXPECT_FALSE (pane.scaledLogo (0).isValid());
}

TEST_F (InfoPaneTest, WebsiteLinkOpensThroughTheLauncher)
{
    mup::platform::RecordingLauncher launcher;
    mup::platform::ScopedLauncher scoped (launcher);
    InfoPane pane;
    TestWindow window (pane, 800, 400);
    auto& link = pane.getWebsiteButton();
    click (link, centreOf (link));
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].kind, mup::platform::RecordingLauncher::Kind::OpenLink);
    EXPECT_EQ (launcher.requests[0].arguments[0], juce::String (InfoPane::kWebsiteUrl));
    EXPECT_TRUE (juce::String (InfoPane::kWebsiteUrl).startsWith ("https://"));
}

TEST_F (InfoPaneTest, PaintedInTwoThemes)
{
    InfoPane pane;
    pane.setSize (800, 400);
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        pane.lookAndFeelChanged();
        const auto image = paint (pane);
        const auto card = pane.getCardBounds();
        EXPECT_EQ (pane.getWebsiteButton().findColour (juce::HyperlinkButton::textColourId), MUPColors::COLOR_ACCENT);
        EXPECT_EQ (dominantColour (image, { 0, 0, 40, 40 }), MUPColors::COLOR_WINDOW) << theme;
        EXPECT_EQ (dominantColour (image, card.withTrimmedTop (40).withTrimmedLeft (200)), MUPColors::COLOR_SURFACE)
            << theme;
        // The logo box is the same warm white in every theme, with the artwork inside it.
        const auto logo = pane.getLogoBounds();
        EXPECT_EQ (colourAt (image, logo.getX() + 3, logo.getY() + 3), juce::Colour (253, 251, 244)) << theme;
        EXPECT_GT (fractionNear (image, juce::Colour (253, 251, 244), 4, logo.reduced (4)), 0.4f) << theme;
        EXPECT_LT (fractionNear (image, juce::Colour (253, 251, 244), 4, logo.reduced (4)), 0.95f) << theme;
        // The shadow below and right of the card.
        EXPECT_EQ (colourAt (image, card.getRight() + 2, card.getBottom() + 2), MUPColors::COLOR_BORDER) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 10, pane.getNameBounds())) << theme;
        savePng (image, juce::String ("about-") + theme);
    }
}

} // namespace mup::test::ui
