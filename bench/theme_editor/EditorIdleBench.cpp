// MUP Theme Editor left alone after start-up: what share of a processor core it still takes.
#include "BenchKit.h"
#include "IdleMeasurement.h"

namespace
{

void EditorIdleProcessorLoad (benchmark::State& state)
{
    mup::bench::measureIdle (state, mup::bench::programPath ("MUP_THEME_EDITOR_APP", MUP_THEME_EDITOR_APP_PATH), "ThemeEditor");
}
BENCHMARK (EditorIdleProcessorLoad)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
