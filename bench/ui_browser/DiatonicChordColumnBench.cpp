// Costs of the chord column: a rebuild (diatonic chords and two shape rankings per row), a key
// change, and painting the seven tiles at the Scale tab's size.
#include "BenchKit.h"
#include "ui/browser/DiatonicChordColumn.h"

#include <benchmark/benchmark.h>

namespace
{

using mup::ui::DiatonicChordColumn;

void BM_ColumnRebuild (benchmark::State& state)
{
    mup::bench::needInterface();
    DiatonicChordColumn column;
    for (auto _ : state)
        column.refreshDiatonicChords (false);
    state.SetLabel ("7 rows");
}
BENCHMARK (BM_ColumnRebuild)->Unit (benchmark::kMicrosecond);

void BM_ColumnKeyChange (benchmark::State& state)
{
    mup::bench::needInterface();
    DiatonicChordColumn column;
    const char* keys[] { "C", "G", "D", "A", "E", "B", "F#", "Db", "Ab", "Eb", "Bb", "F" };
    size_t i = 0;
    for (auto _ : state)
        column.setKey (keys[++i % 12], true);
}
BENCHMARK (BM_ColumnKeyChange)->Unit (benchmark::kMicrosecond);

void BM_ColumnPaintTiles (benchmark::State& state)
{
    mup::bench::needInterface();
    DiatonicChordColumn column;
    column.setHorizontal (true);
    column.setSize (1065, 96);
    column.setPlayingIndex (4, false);
    juce::Image image (juce::Image::ARGB, column.getWidth(), column.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        column.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("1065 x 96, us per paint");
}
BENCHMARK (BM_ColumnPaintTiles)->Unit (benchmark::kMicrosecond);

} // namespace
