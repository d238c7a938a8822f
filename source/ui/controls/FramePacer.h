// Paces an animation by what its frames cost to paint.
//
// An animation timer at a fixed rate whose frames take longer to paint than the rate allows keeps
// the message thread busy with nothing but timer and paint messages: the framework's Linux message
// loop drains every message posted while it drains, so the window's keys and clicks wait behind
// them, for seconds (a slow machine, a large window, a sanitizer build). Where a component's paint is
// dear, its next frame waits a few times as long as the paint took, so the animation slows down and
// the window still answers; where painting is quick the rate is its own.
#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace mup::ui::controls
{

class FramePacer
{
public:
    explicit FramePacer (int framesPerSecond)
        : rate (std::max (framesPerSecond, 1))
        , frameMs (1000 / rate)
    {}

    /** The animation's own rate, in frames a second. */
    int framesPerSecond() const { return rate; }

    /** Notes one paint's cost. The lesser of the last two counts, so that one dear paint (the whole
        component when its page first shows) does not slow the animation that follows. */
    void notePaint (double milliseconds)
    {
        if (! std::isfinite (milliseconds) || milliseconds < 0.0)
            return;
        paintMs = std::min (milliseconds, lastPaintMs);
        lastPaintMs = milliseconds;
    }

    /** The timer interval for the next frame: its own rate while a paint takes at most a
        quarter of a frame, otherwise eight paints' time. */
    int intervalMs() const
    {
        if (paintMs * kCheapShare <= frameMs)
            return frameMs;
        return std::max (frameMs, (int) std::min (std::ceil (kFrameOverPaint * paintMs), (double) kSlowestMs));
    }

    /** Times the paint it lives through. */
    class PaintTimer
    {
    public:
        explicit PaintTimer (FramePacer& p)
            : pacer (p)
            , start (juce::Time::getMillisecondCounterHiRes())
        {}
        ~PaintTimer() { pacer.notePaint (juce::Time::getMillisecondCounterHiRes() - start); }
        PaintTimer (const PaintTimer&) = delete;
        PaintTimer& operator= (const PaintTimer&) = delete;

    private:
        FramePacer& pacer;
        double start;
    };

    /** Re-arms a running `timer` when the interval has moved away from the one it runs at. */
    void pace (juce::Timer& timer) const
    {
        if (timer.isTimerRunning() && timer.getTimerInterval() != intervalMs())
            timer.startTimer (intervalMs());
    }

    /** Starts `timer` at the paced interval. */
    void start (juce::Timer& timer) const { timer.startTimer (intervalMs()); }

private:
    // What the window spends on a frame is about twice the component's own paint (what lies behind it
    // repaints under the same region), and two animations can run at once: up to a quarter of a frame
    // each, they leave the message thread free time; beyond it, eight paints' time per frame keeps
    // them to about half of it.
    static constexpr double kCheapShare = 4.0;
    static constexpr double kFrameOverPaint = 8.0;
    static constexpr int kSlowestMs = 2000;

    int rate;
    int frameMs;
    double paintMs = 0.0;
    double lastPaintMs = 0.0;
};

} // namespace mup::ui::controls
