// MUP Chords left alone on its first tab (the Scale tab) with no chord sounding: what share of a
// processor core it still takes. Only one instance runs on a machine: each launch waits its turn.
#include "BenchKit.h"
#include "IdleMeasurement.h"

namespace
{

void AppIdleProcessorLoad (benchmark::State& state)
{
    mup::bench::measureIdle (state, mup::bench::programPath ("MUP_CHORDS_APP", MUP_CHORDS_APP_PATH), "MUP Chords");
}
BENCHMARK (AppIdleProcessorLoad)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
