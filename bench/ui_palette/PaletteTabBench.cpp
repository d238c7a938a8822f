// Costs of the Palette tab on the message thread: a key change that lays out all seventeen keys
// again (strip, tiles and suggestions included), a dice roll over ten empty keys, and the snapshot
// and comparison that every settled edit pays for undo.
#include "BenchKit.h"
#include "synth/SynthCore.h"
#include "ui/palette/ProgressionPane.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using mup::ui::ProgressionPane;

struct Tab
{
    Tab()
    {
        mup::bench::needInterface();
        synth = std::make_unique<SynthCore>();
        pane = std::make_unique<ProgressionPane> (*synth);
        pane->setSize (1000, 1100);
        pane->seedRandom (1);
    }

    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<ProgressionPane> pane;
};

Tab& tab()
{
    static Tab instance;
    return instance;
}

void BM_KeyChangeRebuild (benchmark::State& state)
{
    auto& pane = *tab().pane;
    int pc = 0;
    for (auto _ : state)
        pane.keyBar().setKeyPc (++pc % 12, true);
    state.SetLabel ("17 keys, strip, tiles, picker");
}
BENCHMARK (BM_KeyChangeRebuild)->Unit (benchmark::kMicrosecond);

void BM_DiceRoll (benchmark::State& state)
{
    auto& pane = *tab().pane;
    for (auto _ : state)
    {
        state.PauseTiming();
        pane.rebuildSlots(); // ten empty keys again
        state.ResumeTiming();
        pane.diceRoll();
    }
    state.SetLabel ("10 empty keys");
}
BENCHMARK (BM_DiceRoll)->Unit (benchmark::kMicrosecond);

void BM_SettledEditSnapshot (benchmark::State& state)
{
    auto& pane = *tab().pane;
    pane.rebuildSlots();
    const auto committed = pane.capturePaletteState();
    for (auto _ : state)
    {
        const auto now = pane.capturePaletteState();
        benchmark::DoNotOptimize (ProgressionPane::samePaletteContent (committed, now));
    }
}
BENCHMARK (BM_SettledEditSnapshot)->Unit (benchmark::kMicrosecond);

} // namespace
