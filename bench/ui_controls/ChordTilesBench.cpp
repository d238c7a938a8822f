// Paint costs of the chord widgets that repaint often: the chord header per animation frame (the
// figure-row fast path against a full repaint), one palette cell, and the fretboard.
#include "BenchKit.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/Fretboard.h"
#include "ui/controls/PaletteCell.h"

#include <benchmark/benchmark.h>

namespace
{

mup::ui::ChordHeader::State seventhChord()
{
    mup::ui::ChordHeader::State s;
    s.degree = "V7";
    s.name = "G7";
    s.role = "Tension";
    s.detail = "root position";
    s.chips = { "G", "B", "D", "F" };
    s.activeChip = 0;
    s.function = mup::ui::ChordHeader::dominant;
    s.showLock = false;
    s.intervals = { 0, 4, 7, 10 };
    return s;
}

/** One frame: the figure row only, as the 20 Hz animation repaints it (clip = the row). */
void BM_ChordHeaderFramePaint (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::ChordHeader header;
    header.setState (seventhChord());
    header.setSize (900, 88);
    juce::Image image (juce::Image::ARGB, 900, 88, true);
    {
        juce::Graphics g (image);
        header.paintEntireComponent (g, false); // places the figures
    }
    const auto area = header.getFigurePlacement().area;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        header.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_ChordHeaderFramePaint)->Unit (benchmark::kMicrosecond);

/** The whole band: text, chips, figures with labels. */
void BM_ChordHeaderFullPaint (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::ChordHeader header;
    header.setState (seventhChord());
    header.setSize (900, 88);
    juce::Image image (juce::Image::ARGB, 900, 88, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        header.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_ChordHeaderFullPaint)->Unit (benchmark::kMicrosecond);

void BM_PaletteCellPaint (benchmark::State& state)
{
    mup::bench::needInterface();
    const mup::ui::PaletteCell cell { "Cmaj7", "Imaj7", mup::ui::ChordHeader::functionColour (mup::ui::ChordHeader::tonic) };
    juce::Image image (juce::Image::ARGB, 110, 64, true);
    mup::ui::PaletteCell::Look look;
    look.selected = true;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        cell.paint (g, { 0.0f, 0.0f, 110.0f, 64.0f }, look);
    }
}
BENCHMARK (BM_PaletteCellPaint)->Unit (benchmark::kMicrosecond);

/** The chord details' neck: a chord shape over the scale's highlights. */
void BM_FretboardPaint (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::Fretboard neck;
    neck.setSize (600, 160);
    neck.setClickEnabled (false);
    neck.setChordShape ({ { 0, std::nullopt }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }, 0);
    neck.highlightNotes ({ 0, 2, 4, 5, 7, 9, 11 }, juce::Colour());
    juce::Image image (juce::Image::ARGB, 600, 160, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        neck.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_FretboardPaint)->Unit (benchmark::kMicrosecond);

} // namespace
