// The cost of a full theme change across the eight built-in themes: registry rebuild, legacy and
// design-constant colours, and the look-and-feel's colour table.
#include "BenchKit.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"
#include "theme/MupTokens.h"

#include <benchmark/benchmark.h>

namespace
{

struct ThemeSystem
{
    ThemeSystem()
    {
        mup::bench::needInterface();
        for (const auto& row : MupDesign::allThemes())
            ids.push_back (row.id);
    }

    std::vector<std::string> ids;
};

ThemeSystem& themeSystem()
{
    static ThemeSystem system;
    return system;
}

void BM_FullThemeSwitch (benchmark::State& state)
{
    auto& system = themeSystem();
    MupLookAndFeel lookAndFeel;
    size_t next = 0;
    for (auto _ : state)
    {
        // Each step activates a theme other than the held one, so nothing is skipped.
        MupDesign::setActiveTheme (system.ids[next], &lookAndFeel);
        next = (next + 1) % system.ids.size();
        benchmark::DoNotOptimize (MUPColors::COLOR_WINDOW);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_FullThemeSwitch);

void BM_RegistryRebuild (benchmark::State& state)
{
    themeSystem();
    auto& registry = mup::ui::ThemeRegistry::instance();
    for (auto _ : state)
    {
        registry.rebuild();
        benchmark::DoNotOptimize (registry.resolve ("surface.window"));
    }
}
BENCHMARK (BM_RegistryRebuild);

void BM_LookAndFeelColours (benchmark::State& state)
{
    themeSystem();
    MupLookAndFeel lookAndFeel;
    for (auto _ : state)
        lookAndFeel.applyThemeColours();
}
BENCHMARK (BM_LookAndFeelColours);

void BM_LegacyProjection (benchmark::State& state)
{
    themeSystem();
    const auto& definition = mup::ui::ThemeRegistry::instance().theme();
    for (auto _ : state)
    {
        auto colours = MupThemeJson::legacyColorsFromDefinition (definition);
        MupDesign::applyColorsToGlobals (colours);
        benchmark::DoNotOptimize (colours);
    }
}
BENCHMARK (BM_LegacyProjection);

} // namespace
