// The chord header's animation frames leave the display server alone: a tick turns the figures and
// marks their row for repainting, and asks the server nothing it would have to wait for. Requests
// are counted on the framework's own connection.
#include "JuceTestSupport.h"
#include "ui/DisplayConnection.h"
#include "ui/UiTestKit.h"
#include "ui/controls/ChordHeader.h"

using mup::ui::ChordHeader;
namespace mup::test::ui
{

namespace
{

/** A second of frames at the animation's rate. */
constexpr int kTicks = 20;

class ChordHeaderDisplayTraffic : public UiTest
{
};

} // namespace

TEST_F (ChordHeaderDisplayTraffic, ASecondOfFramesAsksTheDisplayServerAtMostOnce)
{
    ChordHeader header;
    ChordHeader::State s;
    s.degree = "V7";
    s.name = "G7";
    s.chips = { "G", "B", "D", "F" };
    s.showLock = false;
    s.intervals = { 0, 4, 7, 10 };
    header.setState (s);
    header.setFiguresAnimated (true);

    TestWindow window (header, 900, 88, false);
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return header.areFiguresPlaced(); }));
    ASSERT_EQ (header.getTimerHz(), 20);
    // The test ticks by hand, with no message loop in between that could talk to the server.
    header.stopTimer();

    const float phase = header.getPhase();
    const auto before = mup::test::displayRequestsSent();
    for (int i = 0; i < kTicks; ++i)
        header.timerCallback();

    EXPECT_NE (header.getPhase(), phase) << "the figures turned";
    // The one request allowed: whether the window was minimised, which sends the header no event.
    EXPECT_LE (mup::test::displayRequestsSent() - before, 1u);
}

} // namespace mup::test::ui
