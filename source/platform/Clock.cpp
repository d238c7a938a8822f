// The clock seam.
#include "platform/Clock.h"

#include <chrono>

namespace mup::platform
{
namespace
{
// A reference to the pointer, so ScopedClock can read it and replace it; null means no override is
// set.
Clock*& clockOverride()
{
    static Clock* current = nullptr;
    return current;
}
} // namespace

Clock& wallClock()
{
    if (auto* replacement = clockOverride())
        return *replacement;
    // Built on the first call that finds no override, and kept for the rest of the run.
    static SystemClock system;
    return system;
}

std::int64_t SystemClock::secondsSinceEpoch() const
{
    using namespace std::chrono;
    // system_clock time since its epoch, truncated to whole seconds.
    return duration_cast<seconds> (system_clock::now().time_since_epoch()).count();
}

double SystemClock::millisecondCounter() const
{
    using namespace std::chrono;
    // steady_clock never steps backward, and the count keeps its fraction of a millisecond.
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

ScopedClock::ScopedClock (Clock& replacement)
    : previous (clockOverride())
{
    // The previous clock is restored on destruction, so nested scopes unwind to the right clock in
    // reverse order.
    clockOverride() = &replacement;
}

ScopedClock::~ScopedClock() { clockOverride() = previous; }
} // namespace mup::platform
