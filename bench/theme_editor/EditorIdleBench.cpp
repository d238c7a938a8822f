// MUP Theme Editor left alone after start-up: what share of a processor core it still takes.
#include "IdleMeasurement.h"

#include <cstdlib>

namespace
{

std::filesystem::path editorPath()
{
    if (const char* path = std::getenv ("MUP_THEME_EDITOR_APP"); path != nullptr && *path != '\0')
        return path;
    return MUP_THEME_EDITOR_APP_PATH;
}

void EditorIdleProcessorLoad (benchmark::State& state)
{
    mup::bench::measureIdle (state, editorPath(), "ThemeEditor");
}
BENCHMARK (EditorIdleProcessorLoad)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
