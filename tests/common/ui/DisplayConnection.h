// The framework's connection to the display server, seen from a test: the requests it has issued,
// how far the server is known to have dealt with them (as far as answers and events that came back
// tell), a wait for the server to catch up, and the window's state as a window manager sets it.
#pragma once

namespace juce
{
class ComponentPeer;
}

namespace mup::test
{

/** Requests issued so far on the framework's connection to the display server. */
unsigned long displayRequestsSent();

/** The last of those requests the server is known to have processed. */
unsigned long displayRequestsProcessed();

/** Waits until the server has processed every request, then lets the framework handle the events
    that came back meanwhile (they sit in the connection's queue, where the message loop does not
    look for them). */
void syncWithDisplay();

/** Sets the window's state as a window manager does when it minimises or restores the window (the
    test displays run none). */
void setWindowManagerState (juce::ComponentPeer& peer, bool minimised);

} // namespace mup::test
