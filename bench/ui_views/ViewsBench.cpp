// Paint costs of the views that repaint with every chord: the piano with a chord highlighted (the
// chord details and the MIDI monitor) and the chord box.
#include "BenchKit.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/PianoWidget.h"

#include <benchmark/benchmark.h>

namespace
{

using mup::bench::needInterface;

void BM_PianoPaint61KeysWithChord (benchmark::State& state)
{
    needInterface();
    mup::PianoWidget piano;
    piano.setStartMidi (36);
    piano.setKeyCount (61); // C2 to C7: 36 white keys
    piano.setSize (1200, 170);
    piano.highlightChordNotes ({ 48, 60, 64, 67, 71 }, 0, false, 48);
    piano.setScalePcs ({ 0, 2, 4, 5, 7, 9, 11, 1 });
    piano.setNoteLabel (60, "C4");
    piano.setKeyHint (62, "W");
    juce::Image image (juce::Image::ARGB, piano.getWidth(), piano.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        piano.paint (g);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("us per paint");
}
BENCHMARK (BM_PianoPaint61KeysWithChord)->Unit (benchmark::kMicrosecond);

void BM_ChordBoxPaint (benchmark::State& state)
{
    needInterface();
    mup::Fret5Widget box;
    box.setChordShape ({ { 0, std::nullopt }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }, 0);
    box.highlightNotes ({ 0, 2, 4, 5, 7, 9, 11 }, {});
    box.setMode (state.range (0) == 0 ? "fret" : "note");
    juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        box.paint (g);
        benchmark::ClobberMemory();
    }
    state.SetLabel (state.range (0) == 0 ? "fret numbers" : "note names");
}
BENCHMARK (BM_ChordBoxPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

} // namespace
