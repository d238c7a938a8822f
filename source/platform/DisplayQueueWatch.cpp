// The framework's display connection and its dynamically loaded display library are declared only
// with its X headers, which this file asks for before the framework's header (and so is compiled
// on its own, without the shared precompiled header).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/DisplayQueueWatch.h"

#include <utility>

namespace mup::platform
{

namespace
{
constexpr int kLookIntervalMs = 40;
constexpr int kInputCheckIntervalMs = 10;
constexpr int kMostInputChecks = 200; // two seconds

#if JUCE_LINUX || JUCE_BSD
::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
#endif
} // namespace

DisplayQueueWatch::DisplayQueueWatch()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return;
    auto& x = *juce::X11Symbols::getInstance();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSetWindowAttributes attributes {};
        window = x.xCreateWindow (display, x.xRootWindow (display, x.xDefaultScreen (display)), 0, 0, 1, 1, 0, CopyFromParent,
                                  InputOnly, nullptr, 0, &attributes);
        wakeAtom = x.xInternAtom (display, "MUP_DISPLAY_QUEUE_WAKE", False);
        x.xFlush (display);
    }
    if (window != 0)
        startTimer (kLookIntervalMs);
#endif
}

DisplayQueueWatch::~DisplayQueueWatch()
{
    stopTimer();
#if JUCE_LINUX || JUCE_BSD
    if (window == 0)
        return;
    if (auto* display = frameworkDisplay())
    {
        auto& x = *juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x.xDestroyWindow (display, (::Window) window);
        x.xFlush (display);
    }
#endif
}

void DisplayQueueWatch::afterPendingInput (std::function<void()> then)
{
    if (! isWatching() || inputHandedOn())
    {
        then();
        return;
    }
    if (afterInput.empty())
    {
        inputChecks = 0;
        startTimer (kInputCheckIntervalMs);
    }
    afterInput.push_back (std::move (then));
}

void DisplayQueueWatch::timerCallback()
{
    if (afterInput.empty())
    {
        wakeForQueuedEvents();
        return;
    }
    if (inputHandedOn() || ++inputChecks >= kMostInputChecks)
    {
        startTimer (kLookIntervalMs);
        for (const auto& then : std::exchange (afterInput, {}))
            then();
    }
}

bool DisplayQueueWatch::inputHandedOn()
{
#if JUCE_LINUX || JUCE_BSD
    if (auto* display = frameworkDisplay())
    {
        {
            // Everything the server sent before this round trip is in the queue afterwards.
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync (display, False);
        }
        return ! wakeForQueuedEvents();
    }
#endif
    return true;
}

bool DisplayQueueWatch::wakeForQueuedEvents()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;
    auto& x = *juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what is queued already: this neither reads nor writes the connection.
    if (x.xEventsQueued (display, QueuedAlready) <= 0)
        return false;
    // A message to a window of no component: the framework reads it, with everything queued before
    // it, and passes it by.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = (::Window) window;
    wake.xclient.message_type = (Atom) wakeAtom;
    wake.xclient.format = 32;
    x.xSendEvent (display, (::Window) window, False, NoEventMask, &wake);
    x.xFlush (display);
    ++wakes;
    return true;
#else
    return false;
#endif
}

} // namespace mup::platform
