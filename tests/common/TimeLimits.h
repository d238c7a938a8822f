// Time limits in end-to-end tests bound a hang, not a speed. Programs built with a sanitizer run
// several times slower, so scripts/sanitize sets MUP_TEST_TIME_SCALE and every limit grows with it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <thread>

namespace mup::test
{

/** The factor in MUP_TEST_TIME_SCALE (1 when it is unset or not a number from 1 to 100). */
inline int timeScale()
{
    static const int scale = [] {
        const char* text = std::getenv ("MUP_TEST_TIME_SCALE");
        const int value = text != nullptr ? std::atoi (text) : 1;
        return value >= 1 && value <= 100 ? value : 1;
    }();
    return scale;
}

inline int scaledMs (int ms) { return ms * timeScale(); }

template <typename Rep, typename Period>
std::chrono::duration<Rep, Period> scaled (std::chrono::duration<Rep, Period> limit)
{
    return limit * timeScale();
}

/** Whether `holds` came true, looked at every `step` (sleeping between, pumping no messages) until
    the scaled `limit` has passed: the limit only bounds a hang. */
template <typename Condition>
bool waitUntil (Condition&& holds, std::chrono::milliseconds limit = std::chrono::seconds (30),
                std::chrono::milliseconds step = std::chrono::milliseconds (5))
{
    const auto deadline = std::chrono::steady_clock::now() + scaled (limit);
    while (! holds())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return holds();
        std::this_thread::sleep_for (step);
    }
    return true;
}

} // namespace mup::test
