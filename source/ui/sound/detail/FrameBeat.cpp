#include "ui/sound/detail/FrameBeat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mup::ui::sound::detail
{
namespace
{
// In 64 bits: the counter wraps after 49 days, the frame numbers times 1000 long before.
std::int64_t frameStart (std::int64_t frame, int rate)
{
    return (frame * 1000 + rate - 1) / rate;
}
} // namespace

int msToNextFrame (int framesPerSecond, int leastMs, juce::uint32 nowMs)
{
    const int rate = std::clamp (framesPerSecond, 1, 1000);
    const auto now = (std::int64_t) nowMs;
    // The frame this tick belongs to: the nearest one.
    const std::int64_t current = (now * rate + 500) / 1000;
    std::int64_t next = current + 1;
    const int frameMs = 1000 / rate;
    if (leastMs > frameMs)
        next = std::max (next, ((now + leastMs) * rate + 999) / 1000);
    return (int) std::max<std::int64_t> (frameStart (next, rate) - now, 1);
}

int msToNextFrame (int framesPerSecond, int leastMs)
{
    // The framework's timer thread counts a timer's interval from the moment it sent the message
    // that calls the timer, and reads the counter just before: the approximate counter, which
    // that reading left behind, is the moment the interval counts from (the exact counter would
    // be later by the time the message waited, different for timers armed in different frames).
    return msToNextFrame (framesPerSecond, leastMs, juce::Time::getApproximateMillisecondCounter());
}

void startOnBeat (juce::Timer& timer, int framesPerSecond, int leastMs)
{
    timer.startTimer (msToNextFrame (framesPerSecond, leastMs));
}

void keepOnBeat (juce::Timer& timer, int framesPerSecond, int leastMs)
{
    if (timer.isTimerRunning())
        startOnBeat (timer, framesPerSecond, leastMs);
}

void startOnBeat (juce::Timer& timer, const controls::FramePacer& pacer)
{
    startOnBeat (timer, pacer.framesPerSecond(), pacer.intervalMs());
}

void keepOnBeat (juce::Timer& timer, const controls::FramePacer& pacer)
{
    keepOnBeat (timer, pacer.framesPerSecond(), pacer.intervalMs());
}

} // namespace mup::ui::sound::detail
