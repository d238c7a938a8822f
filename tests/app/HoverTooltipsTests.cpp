// The main window's tooltips: the framework's tooltip window, which looks for the pointer many
// times a second, exists only while the pointer moves over the window or a tip shows.
#include "app/HoverTooltips.h"

#include "JuceTestSupport.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{
using mup::app::HoverTooltips;

namespace
{

class TipButton : public juce::Component
    , public juce::SettableTooltipClient
{
};

class HoverTooltipsTest : public UiTest
{
protected:
    HoverTooltipsTest()
    {
        page.setSize (400, 200);
        button.setBounds (50, 50, 100, 40);
        button.setTooltip ("Turn the interval figures");
        page.addAndMakeVisible (button);
    }

    /** Puts the real pointer over a point of the button, as a user's hand would. */
    void pointAt (juce::Point<int> local) { juce::Desktop::setMousePosition (button.localPointToGlobal (local)); }

    juce::Component page;
    TipButton button;
};

} // namespace

TEST_F (HoverTooltipsTest, NothingWatchesThePointerUntilItMovesAndAfterItRests)
{
    HoverTooltips tips (page, 600);
    TestWindow window (page, 400, 200, false);
    settle (50);
    EXPECT_FALSE (tips.isWatchingPointer()) << "the pointer has not moved over the window";

    mouseMove (page, { 300.0f, 150.0f });
    EXPECT_TRUE (tips.isWatchingPointer()) << "a movement over the window";
    mouseMove (button, { 20.0f, 20.0f });
    EXPECT_TRUE (tips.isWatchingPointer()) << "and over anything inside it";

    mouseMove (page, { 300.0f, 150.0f });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tips.isWatchingPointer(); }))
        << "a pointer at rest with no tip showing";
}

TEST_F (HoverTooltipsTest, ATipShowsAfterTheDelayAndStaysWhileThePointerRests)
{
    HoverTooltips tips (page, 600);
    // Tips show only for the application in front: its window has the focus.
    TestWindow window (page, 400, 200);
    settle (50);

    // The tip window reads where the pointer really is; the move tells the window it moved.
    pointAt ({ 20, 20 });
    mouseMove (button, { 20.0f, 20.0f });
    ASSERT_TRUE (tips.isWatchingPointer());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return tips.getTipWindow() != nullptr && tips.getTipWindow()->isVisible(); })) << "the tip appears";

    pumpMessagesFor (HoverTooltips::kRetireAfterMs + 500);
    ASSERT_TRUE (tips.isWatchingPointer()) << "a tip on screen keeps its window";
    EXPECT_TRUE (tips.getTipWindow()->isVisible());

    juce::Desktop::setMousePosition (page.localPointToGlobal (juce::Point<int> (300, 150)));
    mouseMove (page, { 300.0f, 150.0f });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! tips.isWatchingPointer(); }))
        << "the pointer moved off, the tip went, and nothing watches any more";
}

} // namespace mup::test::ui
