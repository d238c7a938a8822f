// Costs of the key bar: the one-off measurement of the widest scale-notes text, and what a key,
// scale or spelling change and a host's width query cost afterwards.
#include "BenchKit.h"
#include "ui/browser/KeyScaleToolbar.h"

#include <benchmark/benchmark.h>

namespace
{

using mup::bench::needInterface;
using mup::ui::KeyScaleToolbar;

// Measured once per process: only meaningful as the first benchmark of a run.
void BM_WidestScaleNotesTextFirstUse (benchmark::State& state)
{
    needInterface();
    for (auto _ : state)
        benchmark::DoNotOptimize (KeyScaleToolbar::maxScaleNotesTextWidth());
    state.SetLabel ("288 scale texts measured");
}
BENCHMARK (BM_WidestScaleNotesTextFirstUse)->Iterations (1)->Unit (benchmark::kMillisecond);

void BM_KeyBarConstruct (benchmark::State& state)
{
    needInterface();
    for (auto _ : state)
    {
        KeyScaleToolbar bar (KeyScaleToolbar::Style::Full);
        bar.setSize (bar.naturalWidth(), bar.naturalHeight());
        benchmark::DoNotOptimize (bar.keyPc());
    }
}
BENCHMARK (BM_KeyBarConstruct)->Unit (benchmark::kMicrosecond);

void BM_KeyBarKeyChange (benchmark::State& state)
{
    needInterface();
    KeyScaleToolbar bar (KeyScaleToolbar::Style::Full);
    int pc = 0;
    for (auto _ : state)
        bar.setKeyPc (++pc, true);
}
BENCHMARK (BM_KeyBarKeyChange)->Unit (benchmark::kMicrosecond);

void BM_KeyBarSpellingChange (benchmark::State& state)
{
    needInterface();
    KeyScaleToolbar bar (KeyScaleToolbar::Style::Full);
    bool flats = false;
    for (auto _ : state)
    {
        flats = ! flats;
        bar.setAccidentalStyle (flats ? KeyScaleToolbar::AccidentalStyle::Flat : KeyScaleToolbar::AccidentalStyle::Sharp, true);
    }
}
BENCHMARK (BM_KeyBarSpellingChange)->Unit (benchmark::kMicrosecond);

void BM_KeyBarHostedWidth (benchmark::State& state)
{
    needInterface();
    KeyScaleToolbar bar (KeyScaleToolbar::Style::Full);
    for (auto _ : state)
        benchmark::DoNotOptimize (bar.hostedWidth());
    state.SetLabel ("metrics with temporary switches");
}
BENCHMARK (BM_KeyBarHostedWidth)->Unit (benchmark::kMicrosecond);

} // namespace
