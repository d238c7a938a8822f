// Time where the program counts seconds or days (the daily update check) and where animations
// step by milliseconds; tests set it.
#pragma once

#include <cstdint>

namespace mup::platform
{
class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual std::int64_t secondsSinceEpoch() const = 0;
    // Milliseconds from an arbitrary start, steady and finer than a millisecond: only differences
    // between two readings mean anything.
    virtual double millisecondCounter() const = 0;
};

// Named apart from the C library's clock(), which any file may see unqualified.
Clock& wallClock();

class SystemClock final : public Clock
{
public:
    std::int64_t secondsSinceEpoch() const override;
    double millisecondCounter() const override;
};

class ManualClock final : public Clock
{
public:
    explicit ManualClock (std::int64_t start = 1'700'000'000)
        : now (start)
    {}
    std::int64_t secondsSinceEpoch() const override { return now; }
    double millisecondCounter() const override { return milliseconds; }
    void advance (std::int64_t seconds)
    {
        now += seconds;
        milliseconds += 1000.0 * (double) seconds;
    }
    // Steps the counter alone: an animation moves on while the date stays.
    void advanceMilliseconds (double step) { milliseconds += step; }

    std::int64_t now;
    double milliseconds = 0.0;
};

class ScopedClock
{
public:
    explicit ScopedClock (Clock& replacement);
    ~ScopedClock();

    ScopedClock (const ScopedClock&) = delete;
    ScopedClock& operator= (const ScopedClock&) = delete;

private:
    Clock* previous;
};
} // namespace mup::platform
