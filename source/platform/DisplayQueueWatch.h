// Keeps window events that the display library has already read from waiting there.
//
// The framework's message loop reads the display connection when its descriptor becomes readable.
// Whenever something on the message thread waits on the connection for a reply (a paint, a focus
// change), the display library reads the events that came before the reply into a queue of its
// own; the descriptor is then no longer readable, and those events (a key typed, a click) would stay
// in the queue until other traffic arrives: a mouse move seconds later, or never. The watch looks at
// that queue each time the message loop has nothing left to dispatch, just before it would sleep,
// and hands what it finds to the framework's reader of the connection. The look reads nothing from
// the connection and sets no timer: an idle program is not woken for it. Without a display, or with
// a message loop that has no idle hook (see cmake/JuceMessageLoopHook.cmake), it does nothing.
#pragma once

#include <functional>

namespace mup::platform
{

class DisplayQueueWatch
{
public:
    /** Call on the message thread once the framework has its display connection (after the first
        window was made). One watch at a time. */
    DisplayQueueWatch();
    ~DisplayQueueWatch();

    DisplayQueueWatch (const DisplayQueueWatch&) = delete;
    DisplayQueueWatch& operator= (const DisplayQueueWatch&) = delete;

    /** False without a display connection to watch. */
    bool isWatching() const noexcept;

    /** How many times it found events waiting and handed them on. */
    int handOnCount() const noexcept { return handOns; }

    /** Hands every event the display server sent before this call to the window, then runs `then`
        (at once when there is no display): a quit asked for by a signal comes after the keys typed
        before it. Call on the message thread. */
    void afterPendingInput (const std::function<void()>& then);

private:
    static bool onMessageLoopIdle();
    /** Hands the events waiting in the display library's queue to the framework. True when it
        handed some on and the queue is empty afterwards (or the display has gone): the message loop
        counts that as a message dispatched and looks again before it sleeps. False when none were
        waiting, or when some are still queued after the hand-on (they have no reader, and the loop
        must not come back for them at once, forever). */
    bool handQueuedEventsOn();

    int handOns = 0;
};

} // namespace mup::platform
