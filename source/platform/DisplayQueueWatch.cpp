// The framework's display connection and its dynamically loaded display library are declared only
// with its X headers, which this file asks for before the framework's header (and so is compiled
// on its own, without the shared precompiled header).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/DisplayQueueWatch.h"

#if (JUCE_LINUX || JUCE_BSD) && MUP_JUCE_MESSAGE_LOOP_HOOK
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#define MUP_DISPLAY_QUEUE_WATCH 1

namespace juce
{
// Set by the watch, called by the framework's message loop before it sleeps.
extern bool (*juce_messageLoopIdleHook)();
} // namespace juce
#endif

namespace mup::platform
{

namespace
{
#if MUP_DISPLAY_QUEUE_WATCH
DisplayQueueWatch* theWatch = nullptr; // touched on the message thread only

::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
#endif
} // namespace

DisplayQueueWatch::DisplayQueueWatch()
{
#if MUP_DISPLAY_QUEUE_WATCH
    jassert (theWatch == nullptr);
    if (frameworkDisplay() == nullptr || theWatch != nullptr)
        return;
    theWatch = this;
    juce::juce_messageLoopIdleHook = &DisplayQueueWatch::onMessageLoopIdle;
#endif
}

DisplayQueueWatch::~DisplayQueueWatch()
{
#if MUP_DISPLAY_QUEUE_WATCH
    if (! isWatching())
        return;
    juce::juce_messageLoopIdleHook = nullptr;
    theWatch = nullptr;
#endif
}

bool DisplayQueueWatch::isWatching() const noexcept
{
#if MUP_DISPLAY_QUEUE_WATCH
    return theWatch == this;
#else
    return false;
#endif
}

bool DisplayQueueWatch::onMessageLoopIdle()
{
#if MUP_DISPLAY_QUEUE_WATCH
    return theWatch != nullptr && theWatch->handQueuedEventsOn();
#else
    return false;
#endif
}

void DisplayQueueWatch::afterPendingInput (const std::function<void()>& then)
{
#if MUP_DISPLAY_QUEUE_WATCH
    if (auto* display = isWatching() ? frameworkDisplay() : nullptr)
    {
        {
            // Everything the server sent before this round trip is in the queue afterwards.
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xSync (display, False);
        }
        handQueuedEventsOn();
    }
#endif
    then();
}

bool DisplayQueueWatch::handQueuedEventsOn()
{
#if MUP_DISPLAY_QUEUE_WATCH
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;
    auto& x = *juce::X11Symbols::getInstance();
    int connection = -1;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Only what is queued already: this neither reads nor writes the connection.
        if (x.xEventsQueued (display, QueuedAlready) <= 0)
            return false;
        connection = x.xConnectionNumber (display);
    }
    // The framework's own reader of the connection, as if its descriptor had become readable: it
    // takes events until neither the queue nor the connection holds any.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    ++handOns;
    // Events still queued had no reader (the connection is closing): the loop must not come back
    // for them at once, forever.
    auto* still = frameworkDisplay();
    if (still == nullptr)
        return true;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return x.xEventsQueued (still, QueuedAlready) <= 0;
#else
    return false;
#endif
}

} // namespace mup::platform
