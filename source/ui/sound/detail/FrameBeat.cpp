#include "ui/sound/detail/FrameBeat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#if JUCE_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

namespace mup::ui::sound::detail
{
namespace
{
// In 64 bits: the counter wraps after 49 days, the frame numbers times 1000 long before.
std::int64_t frameStart (std::int64_t frame, int rate)
{
    return (frame * 1000 + rate - 1) / rate;
}

/** Wakes the clock through one framework timer, restarted for each wake-up: where the message
    loop cannot watch a timer descriptor. */
class FrameworkTimerSource final : public FrameClock::Source
    , private juce::Timer
{
public:
    ~FrameworkTimerSource() override { stopTimer(); }

    std::int64_t nowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    void wakeAt (std::optional<std::int64_t> dueMs) override
    {
        if (! dueMs)
            stopTimer();
        else
            startTimer ((int) std::clamp<std::int64_t> (*dueMs - nowMs(), 1, 60 * 60 * 1000));
    }

private:
    void timerCallback() override
    {
        stopTimer();
        if (onDue)
            onDue();
    }
};

#if JUCE_LINUX
/** Wakes the clock from the message loop itself: a timer descriptor that the loop polls beside
    the display's connection while a wake-up is asked for, so no other thread is involved. */
class DescriptorSource final : public FrameClock::Source
{
public:
    DescriptorSource()
        : descriptor (::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
    }

    ~DescriptorSource() override
    {
        watch (false);
        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool works() const { return descriptor >= 0; }

    std::int64_t nowMs() override
    {
        timespec now {};
        ::clock_gettime (CLOCK_MONOTONIC, &now);
        return (std::int64_t) now.tv_sec * 1000 + now.tv_nsec / 1000000;
    }

    void wakeAt (std::optional<std::int64_t> dueMs) override
    {
        itimerspec when {};
        if (dueMs)
        {
            when.it_value.tv_sec = (time_t) (*dueMs / 1000);
            when.it_value.tv_nsec = (long) (*dueMs % 1000) * 1000000;
            if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
                when.it_value.tv_nsec = 1; // all zeros would disarm it
        }
        ::timerfd_settime (descriptor, TFD_TIMER_ABSTIME, &when, nullptr);
        watch (dueMs.has_value());
    }

private:
    // Watched only while a wake-up is asked for: an idle page adds nothing to the loop's poll.
    void watch (bool shouldWatch)
    {
        if (shouldWatch == watching || descriptor < 0)
            return;
        watching = shouldWatch;
        if (watching)
            juce::LinuxEventLoop::registerFdCallback (descriptor, [this] (int) { expired(); });
        else
            juce::LinuxEventLoop::unregisterFdCallback (descriptor);
    }

    void expired()
    {
        // Nothing to read when the descriptor was re-armed after it expired and before the loop
        // called here: the new wake-up is still to come.
        std::uint64_t expirations = 0;
        if (::read (descriptor, &expirations, sizeof (expirations)) != (ssize_t) sizeof (expirations))
            return;
        if (onDue)
            onDue();
    }

    int descriptor;
    bool watching = false;
};
#endif

std::unique_ptr<FrameClock::Source> systemSource()
{
    if (auto descriptor = makeDescriptorSource())
        return descriptor;
    return makeFrameworkTimerSource();
}

/** The shared clock lives as long as the framework: its source needs the message loop. */
struct SharedClock : private juce::DeletedAtShutdown
{
    SharedClock()
        : clock (systemSource())
    {
    }
    ~SharedClock() override
    {
        if (instance == this)
            instance = nullptr;
    }

    FrameClock clock;
    static SharedClock* instance;
};
SharedClock* SharedClock::instance = nullptr;

FrameClock* standIn = nullptr;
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

std::unique_ptr<FrameClock::Source> makeDescriptorSource()
{
#if JUCE_LINUX
    if (auto descriptor = std::make_unique<DescriptorSource>(); descriptor->works())
        return descriptor;
#endif
    return nullptr;
}

std::unique_ptr<FrameClock::Source> makeFrameworkTimerSource()
{
    return std::make_unique<FrameworkTimerSource>();
}

//==============================================================================
FrameClock::FrameClock (std::unique_ptr<Source> s)
    : source (std::move (s))
{
    source->onDue = [this] { wake(); };
}

FrameClock::~FrameClock()
{
    // A timer left running would call into a clock that is gone.
    jassert (timers.empty());
    source->wakeAt (std::nullopt);
    source->onDue = nullptr;
}

FrameClock& FrameClock::shared()
{
    if (SharedClock::instance == nullptr)
        SharedClock::instance = new SharedClock();
    return SharedClock::instance->clock;
}

FrameClock& FrameClock::current()
{
    return standIn != nullptr ? *standIn : shared();
}

void FrameClock::wake()
{
    ++wakeCount;
    armedAt.reset(); // the source's wake-up is spent, even one that came early
    const auto now = source->nowMs();
    const auto thisPass = ++pass;
    calling = true;
    for (;;)
    {
        // Looked up afresh after each frame: a frame may start, stop or destroy any timer.
        const auto due = std::find_if (timers.begin(), timers.end(),
                                       [&] (const FrameTimer* t) { return t->calledInPass != thisPass && t->dueMs <= now; });
        if (due == timers.end())
            break;
        auto& timer = **due;
        timer.calledInPass = thisPass;
        timer.dueMs = timer.nextFrameAfter (now);
        ++frameCount;
        timer.onFrame();
    }
    calling = false;
    rearm();
}

void FrameClock::add (FrameTimer& timer)
{
    timers.push_back (&timer);
    rearm();
}

void FrameClock::remove (FrameTimer& timer)
{
    timers.erase (std::remove (timers.begin(), timers.end(), &timer), timers.end());
    rearm();
}

void FrameClock::rearm()
{
    // Timers started or stopped by a frame are taken into account once the pass ends: one wake-up
    // asked for per pass.
    if (calling)
        return;
    std::optional<std::int64_t> earliest;
    for (const auto* timer : timers)
        if (! earliest || timer->dueMs < *earliest)
            earliest = timer->dueMs;
    if (earliest == armedAt)
        return;
    armedAt = earliest;
    source->wakeAt (earliest);
}

//==============================================================================
ScopedFrameClock::ScopedFrameClock (FrameClock& clock)
    : previous (std::exchange (standIn, &clock))
{
}

ScopedFrameClock::~ScopedFrameClock()
{
    standIn = previous;
}

//==============================================================================
FrameTimer::FrameTimer (std::function<void()> callback, FrameClock& c)
    : onFrame (std::move (callback))
    , clock (c)
{
}

FrameTimer::~FrameTimer()
{
    stop();
}

void FrameTimer::start (int framesPerSecond)
{
    begin (framesPerSecond, nullptr);
}

void FrameTimer::start (const controls::FramePacer& framePacer)
{
    begin (framePacer.framesPerSecond(), &framePacer);
}

void FrameTimer::begin (int framesPerSecond, const controls::FramePacer* framePacer)
{
    rate = std::clamp (framesPerSecond, 1, 1000);
    pacer = framePacer;
    if (running)
        return;
    running = true;
    dueMs = nextFrameAfter (clock.source->nowMs());
    clock.add (*this);
}

void FrameTimer::stop()
{
    if (! running)
        return;
    running = false;
    clock.remove (*this);
}

std::int64_t FrameTimer::nextFrameAfter (std::int64_t nowMs) const
{
    // The beat is that of the counter's low 32 bits; it shifts once in 49 days, for every timer alike.
    return nowMs + msToNextFrame (rate, pacer != nullptr ? pacer->intervalMs() : 0, (juce::uint32) nowMs);
}

} // namespace mup::ui::sound::detail
