// MUP Chords left alone on its first tab (the Scale tab) with no chord sounding: what share of a
// processor core it still takes. Only one instance runs on a machine: each launch waits its turn.
#include "IdleMeasurement.h"

#include <cstdlib>

namespace
{

std::filesystem::path applicationPath()
{
    if (const char* path = std::getenv ("MUP_CHORDS_APP"); path != nullptr && *path != '\0')
        return path;
    return MUP_CHORDS_APP_PATH;
}

void AppIdleProcessorLoad (benchmark::State& state)
{
    mup::bench::measureIdle (state, applicationPath(), "MUP Chords");
}
BENCHMARK (AppIdleProcessorLoad)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
