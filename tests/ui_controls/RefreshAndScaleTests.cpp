// The refresh button's click and spin, and the scale-to-fit host's scale and content size.
#include "JuceTestSupport.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/RefreshButton.h"
#include "ui/controls/ScaleToFit.h"

namespace mup::test::ui
{
using mup::ui::RefreshButton;
using mup::ui::ScaleToFit;

namespace
{

// Fixture holding one RefreshButton whose onClick counts into clicks, so each test can check
// exactly how many times the button fired.
class Refresh : public UiTest
{
protected:
    Refresh()
    {
        // The button is a member of the fixture, so the captured this stays valid for as long as
        // the callback can run.
        button.onClick = [this] { ++clicks; };
    }

    RefreshButton button;
    int clicks = 0;
};

} // namespace

TEST_F (Refresh, LeftClickFiresAndSpinsOneTurnRightClickDoesNothing)
{
    TestWindow window (button, 24, 24);
    // The right click comes first, so the zero count and the still button show that a right click
    // neither fires nor starts a turn.
    rightClick (button, centreOf (button));
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.isSpinning());

    click (button, centreOf (button));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.isSpinning());
    // The turn is animated through the message loop, so messages are pumped until the angle passes
    // 1.0; that gives the restart check below a larger angle to fall from.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return button.getAngle() > 1.0f; }));

    // A second click while spinning starts the turn again.
    click (button, centreOf (button));
    EXPECT_EQ (clicks, 2);
    EXPECT_LT (button.getAngle(), 1.0f);

    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return ! button.isSpinning(); }));
    // Once the turn has finished, the angle is back at exactly zero, not left where the animation
    // stopped.
    EXPECT_EQ (button.getAngle(), 0.0f);
}

TEST_F (Refresh, TriggerFromCodeDoesWhatAClickDoes)
{
    // No window or mouse is involved: trigger alone both calls onClick and starts the spin.
    button.trigger();
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.isSpinning());
}

TEST_F (Refresh, ATinyButtonDrawsNothingButStillTakesClicks)
{
    RefreshButton tiny;
    int tinyClicks = 0;
    tiny.onClick = [&] { ++tinyClicks; };
    juce::Component panel;
    panel.addAndMakeVisible (tiny);
    // Only 7 pixels wide inside a 40 × 40 panel, so the arrow has no room to be drawn, yet the
    // button still has bounds to click.
    tiny.setBounds (4, 4, 7, 24);
    TestWindow window (panel, 40, 40);

    EXPECT_FALSE (containsColourNear (paint (tiny), MUPColors::COLOR_TEXT, 60));
    click (tiny, centreOf (tiny));
    EXPECT_EQ (tinyClicks, 1);
}

TEST_F (Refresh, ArrowTurnsAccentUnderTheMouse)
{
    juce::Component panel;
    panel.addAndMakeVisible (button);
    button.setBounds (10, 10, 28, 28);
    TestWindow window (panel, 60, 60);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // Point (2, 2) of the panel lies outside the button at (10, 10), so the first paint shows
        // the button without hover.
        mouseMove (panel, { 2, 2 });
        auto image = paint (button);
        savePng (image, juce::String ("refresh-") + theme);
        // Without hover, more than 5 % of the pixels are close to the text colour and none is
        // close to the accent; the theme name is added to any failure.
        EXPECT_GT (fractionNear (image, MUPColors::COLOR_TEXT, 40), 0.05f) << theme;
        EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_ACCENT, 8)) << theme;

        mouseMove (button, centreOf (button));
        EXPECT_TRUE (button.isHovered());
        image = paint (button);
        EXPECT_GT (fractionNear (image, MUPColors::COLOR_ACCENT, 40), 0.05f) << theme;
    }
}

//==============================================================================
TEST (ScaleToFitHost, ScalesToTheSpaceAndNeverLaysTheContentOutSmallerThanItsDesign)
{
    // One row per layout: the host size, the maximum scale, the grow base (0 × 0 for none), and
    // the expected scale and content size for a 1000 × 800 design.
    struct Case
    {
        const char* what;
        int hostW, hostH;
        float maxScale;
        int growW, growH;
        float scale;
        int contentW, contentH;
    };
    // Scale is the smaller ratio of host to base, capped at maxScale: 500 × 800 gives min (0.5, 1)
    // = 0.5, and the content is laid out at host / scale = 1000 × 1600. With grow base 1000 ×
    // 1100, 1500 × 1000 gives min (1.5, 0.91), held at 1, so the content takes the host size.
    const Case cases[] {
        { "half the width", 500, 800, 1.0f, 0, 0, 0.5f, 1000, 1600 },
        { "the design size", 1000, 800, 1.0f, 0, 0, 1.0f, 1000, 800 },
        { "larger, but no growing allowed", 2000, 1600, 1.0f, 0, 0, 1.0f, 2000, 1600 },
        { "grows to the limit", 2000, 2200, 2.0f, 1000, 1100, 2.0f, 1000, 1100 },
        { "the grow base holds it at 1", 1500, 1000, 2.0f, 1000, 1100, 1.0f, 1500, 1000 },
        { "grows without a grow base", 1500, 1200, 2.0f, 0, 0, 1.5f, 1000, 800 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component content;
        // A new host starts at the design size, as the next check shows.
        ScaleToFit host (content, 1000, 800);
        EXPECT_EQ (host.getWidth(), 1000);
        host.setMaxScale (c.maxScale);
        host.setGrowBase (c.growW, c.growH);
        // The settings are made first and setSize comes last, so the layout checked below is the
        // one the new size triggers.
        host.setSize (c.hostW, c.hostH);
        EXPECT_FLOAT_EQ (host.getScale(), c.scale);
        EXPECT_EQ (content.getWidth(), c.contentW);
        EXPECT_EQ (content.getHeight(), c.contentH);
        // A transform is set only when the scale differs from 1.
        EXPECT_EQ (content.isTransformed(), c.scale != 1.0f);
        // Scaled, the content fills the host.
        EXPECT_NEAR (host.getLocalArea (&content, content.getLocalBounds()).getWidth(), c.hostW, 1);
    }
}

TEST (ScaleToFitHost, FittedSizeShrinksToTheAreaButNotBelowSixTenthsOrAboveTheDesign)
{
    // Area 600 × 400 gives min (0.6, 0.5) = 0.5, raised to the 0.6 floor, so 600 × 480; area 800 ×
    // 1000 gives 0.8, so 800 × 640; a zero design size still yields at least 1 × 1.
    EXPECT_EQ (ScaleToFit::fittedSize (1000, 800, { 0, 0, 600, 400 }), juce::Point<int> (600, 480));
    EXPECT_EQ (ScaleToFit::fittedSize (1000, 800, { 0, 0, 3000, 3000 }), juce::Point<int> (1000, 800));
    EXPECT_EQ (ScaleToFit::fittedSize (1000, 800, { 50, 50, 800, 1000 }), juce::Point<int> (800, 640));
    EXPECT_EQ (ScaleToFit::fittedSize (0, 0, { 0, 0, 100, 100 }), juce::Point<int> (1, 1));

    EXPECT_FLOAT_EQ (ScaleToFit::scaleFor (500, 800, 1000, 800, 1.0f), 0.5f);
    // A maximum below 1 counts as 1, so a 3000 × 3000 host stays at scale 1.
    EXPECT_FLOAT_EQ (ScaleToFit::scaleFor (3000, 3000, 1000, 800, 0.5f), 1.0f);
}

TEST (ScaleToFitHost, SettingsLayOutOnlyWhenTheyChange)
{
    juce::Component content;
    ScaleToFit host (content, 400, 300);
    host.setMaxScale (0.5f);
    // A maximum scale below 1 is stored as 1.
    EXPECT_EQ (host.getMaxScale(), 1.0f);

    host.setGrowBase (400, 500);
    host.setSize (800, 600);
    content.setBounds (0, 0, 1, 1); // a layout would restore the size
    host.setGrowBase (400, 500);
    // The grow base and the maximum are both set to the values they already have, so no layout
    // runs and the 1-pixel width survives.
    host.setMaxScale (1.0f);
    EXPECT_EQ (content.getWidth(), 1);
    host.setMaxScale (2.0f);
    // The numbers are min (2, 1.2) = 1.2, and 800 / 1.2 = 666.7, which rounds to 667.
    EXPECT_EQ (content.getWidth(), 667); // 800 / min (800 / 400, 600 / 500)
}

} // namespace mup::test::ui
