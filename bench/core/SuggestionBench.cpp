// Speed of the chord-suggestion engine (every suggestion request and every dice roll of the
// Palette tab) and of the guitar voicing ranking (every change of the chord shown in the details).
#include "core/GuitarShapes.h"
#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "core/Suggestions.h"
#include "core/mup_core.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace
{

struct ChordCase
{
    const char* root;
    const char* quality;
};

constexpr ChordCase kChords[] = { { "C", "M" }, { "F#", "m7" }, { "Bb", "13" }, { "E", "maj7" } };

// The first ranking in a process also reads the embedded shape file. Registered before every
// other ranking benchmark of this program and run once, so it sees that first call (unless a
// filter skipped it and something else ranked first).
void rankedVoicingsFirstCall (benchmark::State& state)
{
    const std::vector<int> intervals = mup::qualityIntervals ("M");
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::getRankedVoicings ("C", "M", intervals, 10));
}
BENCHMARK (rankedVoicingsFirstCall)->Iterations (1)->Unit (benchmark::kMicrosecond);

// The part of a first call that later calls skip.
void loadCuratedShapeTable (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::loadCuratedShapes());
}
BENCHMARK (loadCuratedShapeTable)->Unit (benchmark::kMicrosecond);

void rankedVoicingsLaterCalls (benchmark::State& state)
{
    const ChordCase& chord = kChords[state.range (0)];
    const std::vector<int> intervals = mup::qualityIntervals (chord.quality);
    mup::getRankedVoicings (chord.root, chord.quality, intervals, 10); // table loaded already
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::getRankedVoicings (chord.root, chord.quality, intervals, 10));
    state.SetLabel (std::string (chord.root) + chord.quality);
}
BENCHMARK (rankedVoicingsLaterCalls)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

mup_chord_info_t contextChord (std::uint8_t root, mup_chord_quality_t quality)
{
    mup_chord_info_t c {};
    c.root = root;
    c.quality = quality;
    std::uint8_t intervals[7];
    std::uint8_t count = 0;
    mup_quality_get_intervals (quality, intervals, 7, &count);
    c.count = count;
    for (std::uint8_t i = 0; i < count; ++i)
        c.notes[i] = static_cast<std::uint8_t> ((root + intervals[i]) % 12);
    return c;
}

// Arguments: number of context chords (0..2), sevenths flag.
void allSuggestions (benchmark::State& state)
{
    const mup_chord_info_t context[2] = { contextChord (9, MUP_QUALITY_MIN7),
                                          contextChord (7, MUP_QUALITY_DOM7) };
    const auto contextCount = static_cast<std::uint8_t> (state.range (0));
    const int sevenths = static_cast<int> (state.range (1));
    mup_suggestion_t rows[MUP_SUGGESTIONS_MAX];
    std::uint8_t count = 0;
    for (auto _ : state)
    {
        mup_get_all_suggestions (0, MUP_SCALE_MAJOR, context, contextCount, sevenths, nullptr, 0,
                                 rows, MUP_SUGGESTIONS_MAX, &count);
        benchmark::DoNotOptimize (rows);
    }
    state.counters["rows"] = count;
}
BENCHMARK (allSuggestions)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 2, 0 })->Args ({ 2, 1 });

void allSuggestionsRandomised (benchmark::State& state)
{
    const mup_chord_info_t context = contextChord (2, MUP_QUALITY_MINOR);
    mup_rng_t rng {};
    mup_rng_seed (&rng, 12345);
    mup_suggestion_t rows[MUP_SUGGESTIONS_MAX];
    std::uint8_t count = 0;
    for (auto _ : state)
    {
        mup_get_all_suggestions (7, MUP_SCALE_DORIAN, &context, 1, 0, &rng, 40, rows,
                                 MUP_SUGGESTIONS_MAX, &count);
        benchmark::DoNotOptimize (rows);
    }
}
BENCHMARK (allSuggestionsRandomised);

// The whole facade as the Palette tab calls it: a row of cells, left and right neighbours.
void paletteSuggestions (benchmark::State& state)
{
    std::vector<mup::ProgCell> cells (17);
    cells[3] = mup::ProgCell { "A", "m7" };
    cells[5] = mup::ProgCell { "G", "7" };
    const std::map<std::string, bool> enabled = { { "left", true }, { "right", true } };
    for (auto _ : state)
        benchmark::DoNotOptimize (mup::getSuggestions (cells, 4, "C", "Major", false, enabled, 17));
}
BENCHMARK (paletteSuggestions)->Unit (benchmark::kMicrosecond);

} // namespace
