// Paint costs of the section lane: a whole 8-bar lane with 8 chords as a repaint draws it, and the
// same lane while one of its chords is dragged (slots, landing outline and ghost).
#include "BenchKit.h"
#include "ui/controls/SectionLane.h"

#include <benchmark/benchmark.h>

namespace
{

mup::ui::SongSection eightBarsEightChords()
{
    struct Entry
    {
        double start, length;
        const char* symbol;
        const char* roman;
        int function;
    };
    const Entry entries[] = {
        { 0, 4, "Cmaj7", "Imaj7", 0 },
        { 4, 2, "Am7", "vi7", 0 },
        { 6, 2, "Dm7", "ii7", 1 },
        { 8, 4, "G7", "V7", 2 },
        { 12, 2, "Bb", "bVII", 3 },
        { 16, 4, "F", "IV", 1 },
        { 20, 2, "C/E", "I6", 0 },
        { 24, 4, "G", "V", 2 },
    };
    mup::ui::SongSection section;
    section.bars = 8;
    section.goal = 1;
    int id = 0;
    for (const auto& e : entries)
    {
        mup::ui::LaneChord chord;
        chord.id = ++id;
        chord.start = e.start;
        chord.length = e.length;
        chord.symbol = e.symbol;
        chord.roman = e.roman;
        chord.function = e.function;
        chord.locked = id == 4;
        section.chords.push_back (chord);
    }
    return section;
}

/** The whole lane, one row of eight bars, a selected chord and the playhead. */
void BM_SectionLanePaint (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::SectionLane lane;
    lane.setSize (900, mup::ui::SectionLane::heightFor (8, 900));
    lane.setSection (eightBarsEightChords());
    lane.setSelectedChord (6);
    lane.setPlayhead (9.5);
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_SectionLanePaint)->Unit (benchmark::kMicrosecond);

/** One frame of a move: the faint chord, the slots, the landing outline and the tilted ghost. */
void BM_SectionLanePaintDuringMove (benchmark::State& state)
{
    mup::bench::needInterface();
    mup::ui::SectionLane lane;
    lane.setSize (900, mup::ui::SectionLane::heightFor (8, 900));
    lane.setSection (eightBarsEightChords());
    const auto moved = *lane.getSection().findChord (7);
    lane.beginDrag (moved, moved.id);
    lane.itemDragMove ({ juce::var(), nullptr, { 2 + 28 * 29, 80 } });
    juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        lane.paintEntireComponent (g, false);
    }
}
BENCHMARK (BM_SectionLanePaintDuringMove)->Unit (benchmark::kMicrosecond);

} // namespace
