// Keeps window events that the display library has already read from waiting there.
//
// The framework's message loop reads the display connection when its descriptor becomes readable.
// Whenever something on the message thread waits on the connection for a reply (a paint, a focus
// change), the display library reads the events that came before the reply into a queue of its
// own; the descriptor is then no longer readable, and those events (a key typed, a click) stay in
// the queue until other traffic arrives: a mouse move seconds later, or never. The watch looks at
// that queue on the message thread a few times a second and, finding events in it, sends itself a
// message through the display server, whose arrival makes the descriptor readable, so that the
// framework reads the whole queue. Without a display it does nothing.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace mup::platform
{

class DisplayQueueWatch : private juce::Timer
{
public:
    /** Call on the message thread once the framework has its display connection (after the first
        window was made). */
    DisplayQueueWatch();
    ~DisplayQueueWatch() override;

    DisplayQueueWatch (const DisplayQueueWatch&) = delete;
    DisplayQueueWatch& operator= (const DisplayQueueWatch&) = delete;

    /** False without a display connection to watch. */
    bool isWatching() const noexcept { return window != 0; }

    /** How many times it found events waiting and woke the message loop for them. */
    int wakeCount() const noexcept { return wakes; }

    /** Runs `then` on the message thread once every event the display server sent before this call
        has been handed to the window (at once when none waits; after about two seconds at most):
        a quit asked for by a signal comes after the keys typed before it. */
    void afterPendingInput (std::function<void()> then);

private:
    void timerCallback() override;
    /** True when nothing the server sent so far waits in the queue; otherwise wakes the loop. */
    bool inputHandedOn();
    /** Wakes the message loop to read the queue when events wait in it; true when it did. */
    bool wakeForQueuedEvents();

    unsigned long window = 0; // an input-only window of the framework's connection, never shown
    unsigned long wakeAtom = 0;
    int wakes = 0;
    std::vector<std::function<void()>> afterInput;
    int inputChecks = 0;
};

} // namespace mup::platform
