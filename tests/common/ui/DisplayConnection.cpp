// The X declarations clash with the test framework's names, so they stay in this file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/DisplayConnection.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::test
{

unsigned long displayRequestsSent()
{
    // NextRequest is the serial the next request will receive, so one less is the serial of the
    // last request already issued.
    return NextRequest (juce::XWindowSystem::getInstance()->getDisplay()) - 1;
}

unsigned long displayRequestsProcessed()
{
    // Xlib advances this serial only as replies, events or errors carrying a serial come back from
    // the server.
    return LastKnownRequestProcessed (juce::XWindowSystem::getInstance()->getDisplay());
}

void syncWithDisplay()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    {
        // The framework's X lock keeps its other threads off the shared connection during the
        // round trip.
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // XSync waits for the server to answer, reading every event that arrived meanwhile into
        // Xlib's queue and leaving the socket empty.
        x11.xSync (display, False);
    }
    // With the socket drained, the message loop would not wake for those queued events, so its
    // callback for the connection's descriptor is run directly.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
}

void setWindowManagerState (juce::ComponentPeer& peer, bool minimised)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto& x11 = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto state = juce::XWindowSystemUtilities::Atoms::getCreating (display, "WM_STATE");
    // WM_STATE holds the state followed by an icon window, and None means there is no icon window;
    // format-32 data is passed as longs, as Xlib expects.
    const long value[2] = { minimised ? IconicState : NormalState, None };
    x11.xChangeProperty (display, (::Window) peer.getNativeHandle(), state, state, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (value), 2);
    x11.xFlush (display);
}

} // namespace mup::test
