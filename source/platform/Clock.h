// Wall-clock time where the program counts seconds or days (the daily update check); tests set it.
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
};

// Named apart from the C library's clock(), which any file may see unqualified.
Clock& wallClock();

class SystemClock final : public Clock
{
public:
    std::int64_t secondsSinceEpoch() const override;
};

class ManualClock final : public Clock
{
public:
    explicit ManualClock (std::int64_t start = 1'700'000'000)
        : now (start)
    {}
    std::int64_t secondsSinceEpoch() const override { return now; }
    void advance (std::int64_t seconds) { now += seconds; }

    std::int64_t now;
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
