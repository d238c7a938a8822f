// A window with nothing to paint leaves the message loop asleep: no refresh tick wakes it while no
// repaint waits and nothing listens for vertical blanks, and a repaint or a listener wakes it
// again. Every picture reaches the display server without a later tick to send it. Wake-ups and
// requests are counted, not timed, so a slow machine changes nothing.
#include "JuceTestSupport.h"
#include "ui/DisplayConnection.h"
#include "ui/UiTestKit.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <poll.h>

#include <memory>
#include <vector>

namespace mup::test::ui
{
using mup::test::pumpMessagesUntil;

namespace
{

/** Long enough for a refresh timer at any display rate to tick dozens of times. */
constexpr int kQuietMs = 1000;
/** The one late tick allowed: the window's back buffer is freed about 3 s after its last paint, by
    one tick or by two about as far apart (the first may come a moment early and is put off), so a
    count of a second holds at most one of them. */
constexpr int kLateTicks = 1;

/** Counts its paints and notes the display requests issued before the last one; asks for
    `repaintsFromPaint` more repaints from inside its paints. */
class Canvas : public juce::Component
{
public:
    Canvas() { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        ++paints;
        requestsBeforeLastPaint = mup::test::displayRequestsSent();
        g.fillAll (juce::Colours::teal);
        if (repaintsFromPaint > 0)
        {
            --repaintsFromPaint;
            repaint();
        }
    }
    int paints = 0;
    unsigned long requestsBeforeLastPaint = 0;
    int repaintsFromPaint = 0;
};

/** Runs the message loop for `ms` as the framework's own loop does, waiting on its file
    descriptors, and returns how often it woke up to do something within that time. A wake-up that
    a busy machine lets the loop see only once the time is over is handled but not counted, so
    being late can only lower the count. */
int wakeUpsOver (int ms)
{
    int wakeUps = 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    for (auto now = juce::Time::getMillisecondCounter(); now < deadline; now = juce::Time::getMillisecondCounter())
    {
        std::vector<pollfd> fds;
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            fds.push_back ({ fd, POLLIN, 0 });
        if (::poll (fds.data(), (nfds_t) fds.size(), (int) (deadline - now)) <= 0)
            continue;
        if (juce::Time::getMillisecondCounter() < deadline)
            ++wakeUps;
        for (const auto& ready : fds)
            if (ready.revents != 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ready.fd);
    }
    return wakeUps;
}

class IdleWindow : public UiTest
{
protected:
    /** Opens the window and lets it come to rest. */
    void open()
    {
        window = std::make_unique<TestWindow> (canvas, 200, 120, false);
        ASSERT_TRUE (pumpMessagesUntil ([this] { return canvas.paints > 0; })) << "the window never painted";
        ASSERT_TRUE (pictureReachedTheDisplay());
        comeToRest();
    }

    /** Until a round changes nothing: the server catches up with every request (the window's own
        placement after its first picture among them), the framework handles what came back, the
        repaints that asks for are painted, and then the loop sleeps through a whole round. A last
        tick that a busy machine runs late (the one after a listener left) wakes it in a round of
        its own, not in the count that follows. */
    void comeToRest()
    {
        constexpr int kRounds = 10;
        constexpr int kRoundMs = 100;
        for (int round = 0; round < kRounds; ++round)
        {
            const int paints = canvas.paints;
            mup::test::syncWithDisplay();
            mup::test::pumpMessagesFor (kRoundMs);
            const int wakeUps = wakeUpsOver (kRoundMs);
            if (wakeUps == 0 && canvas.paints == paints)
                return;
        }
        ADD_FAILURE() << "the window kept painting or waking";
    }

    /** Runs the message loop until the display server has dealt with a request issued after the
        last paint began: the copy of the picture, which it answers once done. A picture left in
        the connection's buffer never gets there. */
    bool pictureReachedTheDisplay()
    {
        return pumpMessagesUntil ([this] { return mup::test::displayRequestsProcessed() > canvas.requestsBeforeLastPaint; });
    }

    void TearDown() override
    {
        window.reset();
        UiTest::TearDown();
    }

    Canvas canvas;
    std::unique_ptr<TestWindow> window;
};

} // namespace

TEST_F (IdleWindow, SleepsWhileNothingWaitsToBePaintedAndARepaintWakesIt)
{
    ASSERT_NO_FATAL_FAILURE (open());
    EXPECT_LE (wakeUpsOver (kQuietMs), kLateTicks) << "the message loop woke with nothing to paint";

    const int before = canvas.paints;
    canvas.repaint (10, 10, 20, 20);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return canvas.paints > before; })) << "a repaint asked for while asleep was never painted";
    EXPECT_TRUE (pictureReachedTheDisplay()) << "the picture stayed in the connection's buffer"
                                             << " DBG before=" << canvas.requestsBeforeLastPaint << " sent=" << mup::test::displayRequestsSent() << " processed=" << mup::test::displayRequestsProcessed();

    EXPECT_LE (wakeUpsOver (kQuietMs), kLateTicks) << "asleep again once the repaint is done";
    EXPECT_EQ (canvas.paints, before + 1);
}

TEST_F (IdleWindow, AVBlankListenerWakesItAndItsLeavingLetsItSleep)
{
    ASSERT_NO_FATAL_FAILURE (open());
    EXPECT_LE (wakeUpsOver (kQuietMs / 2), kLateTicks);

    int blanks = 0;
    auto listener = std::make_unique<juce::VBlankAttachment> (&canvas, [&] { ++blanks; });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return blanks >= 3; })) << "the listener attached while asleep got " << blanks << " ticks";

    // A picture painted while the listener listens, as an animation's would be: the ticks that free
    // the back buffer then come about 3 s after it, however long the steps before took.
    const int before = canvas.paints;
    canvas.repaint();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return canvas.paints > before; })) << "painted while listening";

    listener.reset();
    comeToRest();
    const int heard = blanks;
    EXPECT_LE (wakeUpsOver (kQuietMs), kLateTicks) << "the last listener left";
    EXPECT_EQ (blanks, heard);
}

TEST_F (IdleWindow, RepaintsAskedForWhilePaintingAreAllPaintedBeforeItSleeps)
{
    ASSERT_NO_FATAL_FAILURE (open());
    EXPECT_LE (wakeUpsOver (kQuietMs / 2), kLateTicks);

    // Each repaint is asked for while the previous picture is still on its way to the display.
    const int before = canvas.paints;
    canvas.repaintsFromPaint = 5;
    canvas.repaint();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return canvas.paints == before + 6; })) << "painted " << canvas.paints - before << " of 6";
    EXPECT_TRUE (pictureReachedTheDisplay());

    comeToRest();
    EXPECT_LE (wakeUpsOver (kQuietMs), kLateTicks);
    EXPECT_EQ (canvas.paints, before + 6);
}

} // namespace mup::test::ui
