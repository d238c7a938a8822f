// The beat the FX page's animations keep, and the one clock that calls them on it. Frame n of a
// rate R falls at ceil(n · 1000 / R) ms: 60 Hz in steps of 16 and 17 ms where a 16-ms timer runs at
// 62.5 Hz, and every second frame of 60 Hz is a frame of 30 Hz, so the page's 30-Hz feed comes
// with the cards' frames instead of between them. All the animations share one clock, which wakes
// once for the frames that fall together and calls them in one pass, so the window paints their
// repaints as one. On Linux the message loop itself waits for that wake-up, on a timer descriptor
// it polls beside the display's connection. The framework's timers cost their thread about four
// wake-ups per message that calls them (its sleep, a zero-length wait that still sleeps, the
// message's answer, and the locks that answer contends for), and the animations' own timers did
// not always fall in the same message: 300-odd wake-ups a second for the page's 150 calls, where
// the clock's descriptor costs that thread none.
#pragma once

#include "ui/controls/FramePacer.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mup::ui::sound::detail
{

/** Milliseconds from `nowMs` to the next frame at `framesPerSecond` on the beat, or, when
    `leastMs` is longer than a frame (an animation slowed down because its paint is dear), to the
    first frame on the beat at least `leastMs` away. A tick that comes early or late by less than
    half a frame counts as the frame it belongs to, so it is not followed by a second one at once. */
int msToNextFrame (int framesPerSecond, int leastMs, juce::uint32 nowMs);

class FrameTimer;

/** Calls the frames of its FrameTimers on the beat: every timer due when it wakes, in one pass
    (message thread only). */
class FrameClock
{
public:
    /** What tells the time and wakes the clock. */
    class Source
    {
    public:
        virtual ~Source() = default;
        /** Milliseconds on a steady counter. */
        virtual std::int64_t nowMs() = 0;
        /** Calls `onDue` once at `dueMs` on the counter (at once when that has passed; a framework
            timer may come a millisecond early, which the clock takes as no frame); a later
            request replaces an earlier one, and nothing is called after a request of nothing. */
        virtual void wakeAt (std::optional<std::int64_t> dueMs) = 0;

        std::function<void()> onDue;
    };

    explicit FrameClock (std::unique_ptr<Source> source);
    ~FrameClock();

    /** The clock that FrameTimers use unless a ScopedFrameClock stands in for it. */
    static FrameClock& shared();
    /** The clock a FrameTimer made now uses. */
    static FrameClock& current();

    /** Calls the frames that are due and asks its source for the next wake-up. */
    void wake();

    /** Wake-ups, and frames called, since the clock was made. */
    int wakeUps() const { return wakeCount; }
    int framesCalled() const { return frameCount; }

private:
    friend class FrameTimer;
    void add (FrameTimer& timer);
    void remove (FrameTimer& timer);
    /** Asks the source for a wake-up at the earliest frame due, when that changed. */
    void rearm();

    std::unique_ptr<Source> source;
    std::vector<FrameTimer*> timers;
    std::optional<std::int64_t> armedAt;
    std::uint64_t pass = 0;
    bool calling = false;
    int wakeCount = 0, frameCount = 0;

    JUCE_DECLARE_NON_COPYABLE (FrameClock)
};

/** The message loop's own timer descriptor (Linux; nothing elsewhere or where the system refuses
    one), and one framework timer restarted for each wake-up, which the shared clock falls back on. */
std::unique_ptr<FrameClock::Source> makeDescriptorSource();
std::unique_ptr<FrameClock::Source> makeFrameworkTimerSource();

/** Makes `clock` the current one for the FrameTimers made within its scope (tests); it must
    outlive them. */
class ScopedFrameClock
{
public:
    explicit ScopedFrameClock (FrameClock& clock);
    ~ScopedFrameClock();

private:
    FrameClock* previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFrameClock)
};

/** An animation's frames: once started, `onFrame` is called on every frame of its rate on the
    beat until it is stopped (message thread only). */
class FrameTimer
{
public:
    explicit FrameTimer (std::function<void()> onFrame, FrameClock& clock = FrameClock::current());
    ~FrameTimer();

    /** Runs at `framesPerSecond` from its next frame on the beat; a running timer keeps its
        next frame and takes the new rate after it. */
    void start (int framesPerSecond);
    /** Runs at the pacer's rate, no sooner than the pacer allows when each frame is scheduled. */
    void start (const controls::FramePacer& pacer);
    void stop();
    bool isRunning() const { return running; }

private:
    friend class FrameClock;
    void begin (int framesPerSecond, const controls::FramePacer* pacer);
    /** Its next frame after `nowMs`. */
    std::int64_t nextFrameAfter (std::int64_t nowMs) const;

    std::function<void()> onFrame;
    FrameClock& clock;
    const controls::FramePacer* pacer = nullptr;
    int rate = 60;
    bool running = false;
    std::int64_t dueMs = 0;
    std::uint64_t calledInPass = 0;

    JUCE_DECLARE_NON_COPYABLE (FrameTimer)
};

} // namespace mup::ui::sound::detail
