// Events that the display library read into its own queue while the message thread waited for a
// reply reach the window through the watch, instead of waiting for other traffic.
#include "platform/DisplayQueueWatch.h"

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// Xlib's macros (None, Bool, Status ...) come last, after the test framework has its own names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

/** A window of the framework on the screen, so that it has its display connection, counting the
    close requests that reach it: the event that shows what the framework has read. */
struct ShownWindow
{
    struct Counting : juce::Component
    {
        void userTriedToCloseWindow() override { ++closeRequests; }
        int closeRequests = 0;
    };

    ShownWindow()
    {
        component.setBounds (0, 0, 120, 80);
        component.addToDesktop (juce::ComponentPeer::windowHasCloseButton);
        component.setVisible (true);
    }
    ~ShownWindow() { component.removeFromDesktop(); }

    int closeRequests() const { return component.closeRequests; }
    ::Window nativeWindow() { return (::Window) component.getPeer()->getNativeHandle(); }

    Counting component;
};

::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

int queuedAlready (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

enum class Arrival
{
    stranded, // read into the display library's queue, as a round trip on the message thread does
    onItsWay, // sent, not yet read by anyone
};

/** Asks the window to close, as a window manager does, through the framework's own connection. */
void sendCloseRequest (::Display* display, ::Window window, Arrival arrival)
{
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = x.xInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) x.xInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    // Sent with no mask, it comes back to this connection alone.
    x.xSendEvent (display, window, False, NoEventMask, &event);
    if (arrival == Arrival::stranded)
        x.xSync (display, False); // the event comes before the reply, and so into the queue
    else
        x.xFlush (display);
}

} // namespace

TEST (DisplayQueueWatch, HandsEventsStrandedInTheDisplayQueueToTheWindow)
{
    ShownWindow shown;
    auto* display = frameworkDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";
    mup::test::pumpMessagesFor (100);

    // Without the watch the stranded event stays where it is while nothing else arrives. A window
    // just shown still has traffic of its own (its first paints, which a busy machine makes late),
    // and that traffic has the queue read as well: then the event is sent again, until one stays.
    int readWithoutWatch = 0;
    for (int tries = 1;; ++tries)
    {
        sendCloseRequest (display, shown.nativeWindow(), Arrival::stranded);
        ASSERT_GT (queuedAlready (display), 0);
        mup::test::pumpMessagesFor (300);
        if (shown.closeRequests() == readWithoutWatch)
            break;
        readWithoutWatch = shown.closeRequests();
        ASSERT_LT (tries, 20) << "the message loop read it without help every time: nothing to show";
    }

    mup::platform::DisplayQueueWatch watch;
    ASSERT_TRUE (watch.isWatching());
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return shown.closeRequests() == readWithoutWatch + 1; }));
    EXPECT_GE (watch.handOnCount(), 1);

    sendCloseRequest (display, shown.nativeWindow(), Arrival::stranded);
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return shown.closeRequests() == readWithoutWatch + 2; }))
        << "a second time";
}

TEST (DisplayQueueWatch, RunsWhatComesAfterTheInputOnceTheInputIsHandedOn)
{
    ShownWindow shown;
    auto* display = frameworkDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";
    mup::platform::DisplayQueueWatch watch;
    ASSERT_TRUE (watch.isWatching());
    mup::test::pumpMessagesFor (100);

    // An event sent before (a key typed just before a quit signal): what comes after runs once it
    // has reached the window, each thing asked for once.
    int sent = 0;
    for (auto arrival : { Arrival::stranded, Arrival::onItsWay })
    {
        SCOPED_TRACE (arrival == Arrival::stranded ? "stranded" : "on its way");
        sendCloseRequest (display, shown.nativeWindow(), arrival);
        ++sent;
        std::vector<int> seenWhenCalled;
        watch.afterPendingInput ([&] { seenWhenCalled.push_back (shown.closeRequests()); });
        watch.afterPendingInput ([&] { seenWhenCalled.push_back (shown.closeRequests()); });
        mup::test::pumpMessagesFor (50);
        EXPECT_EQ (seenWhenCalled, (std::vector<int> { sent, sent }));
        EXPECT_EQ (shown.closeRequests(), sent);
    }
}
