// Events that the display library read into its own queue while the message thread waited for a
// reply are handed to the framework by the watch, instead of waiting for other traffic.
#include "platform/DisplayQueueWatch.h"

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// Xlib's macros (None, Bool, Status ...) come last, after the test framework has its own names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

/** A window of the framework on the screen, so that it has its display connection. */
struct ShownWindow
{
    ShownWindow()
    {
        component.setBounds (0, 0, 120, 80);
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~ShownWindow() { component.removeFromDesktop(); }
    juce::Component component;
};

/** Leaves an event in the display library's queue of the framework's connection, as a round trip
    on the message thread does: sent to the server, read back while waiting for a reply. */
void strandAnEvent (::Display* display)
{
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A message to a window of this connection's own, with no mask, comes back to it alone; the
    // round trip after it reads it into the queue and leaves the connection with nothing to read.
    const auto root = x.xRootWindow (display, x.xDefaultScreen (display));
    const auto helper = x.xCreateWindow (display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, nullptr, 0, nullptr);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = helper;
    event.xclient.message_type = x.xInternAtom (display, "MUP_TEST_STRANDED", False);
    event.xclient.format = 32;
    x.xSendEvent (display, helper, False, NoEventMask, &event);
    x.xSync (display, False);
    x.xDestroyWindow (display, helper);
    x.xSync (display, False);
}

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

} // namespace

TEST (DisplayQueueWatch, HandsEventsStrandedInTheDisplayQueueToTheMessageLoop)
{
    ShownWindow shown;
    auto* display = frameworkDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";
    mup::test::pumpMessagesFor (100);

    // Without the watch the stranded event stays where it is while nothing else arrives.
    strandAnEvent (display);
    ASSERT_GT (queuedAlready (display), 0);
    mup::test::pumpMessagesFor (300);
    EXPECT_GT (queuedAlready (display), 0) << "the message loop read it without help: nothing to show";

    mup::platform::DisplayQueueWatch watch;
    ASSERT_TRUE (watch.isWatching());
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return queuedAlready (display) == 0; }, 2000));
    EXPECT_GE (watch.wakeCount(), 1);

    // Once the queue is empty, it stays quiet.
    const int wakes = watch.wakeCount();
    mup::test::pumpMessagesFor (200);
    EXPECT_EQ (watch.wakeCount(), wakes);

    strandAnEvent (display);
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return queuedAlready (display) == 0; }, 2000)) << "a second time";
}

TEST (DisplayQueueWatch, RunsWhatComesAfterTheInputOnceTheInputIsHandedOn)
{
    ShownWindow shown;
    auto* display = frameworkDisplay();
    if (display == nullptr)
        GTEST_SKIP() << "no display";
    mup::platform::DisplayQueueWatch watch;
    ASSERT_TRUE (watch.isWatching());
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return queuedAlready (display) == 0; }, 2000));

    // An event waiting (a key typed just before a quit signal): what comes after runs only once
    // the event has been read, each thing asked for once.
    strandAnEvent (display);
    std::vector<int> queuedWhenCalled;
    watch.afterPendingInput ([&] { queuedWhenCalled.push_back (queuedAlready (display)); });
    watch.afterPendingInput ([&] { queuedWhenCalled.push_back (queuedAlready (display)); });
    EXPECT_TRUE (queuedWhenCalled.empty()) << "ran with the event still waiting";
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return queuedWhenCalled.size() == 2; }, 3000));
    mup::test::pumpMessagesFor (50);
    EXPECT_EQ (queuedWhenCalled, (std::vector<int> { 0, 0 }));
}
