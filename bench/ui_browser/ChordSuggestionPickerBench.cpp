// Costs of the suggestion picker: rebuilding the tiles from the engine's largest answer, and the
// harmonic-function rule that colours each tile.
#include "BenchKit.h"
#include "core/MusicTheory.h"
#include "core/Suggestions.h"
#include "ui/browser/ChordSuggestionPicker.h"

#include <benchmark/benchmark.h>

namespace
{

using mup::ui::ChordSuggestionPicker;

// Builds 192 suggestions. The root cycles with i % 12, and the quality is m7 when i % 3 == 0 and M
// otherwise. Because 3 divides 12, each root always gets the same quality; for example, indices 0,
// 3, 6 and 9 are always m7. The algorithm steps through mup::suggestionAlgorithms() by index
// modulo its size.
std::vector<mup::Suggestion> manySuggestions()
{
    std::vector<mup::Suggestion> list;
    const std::string minorSeventh ("m7"), major ("M"), tonic ("I");
    const auto& algorithms = mup::suggestionAlgorithms();
    for (int i = 0; i < 192; ++i)
    {
        mup::Suggestion s;
        s.root = mup::KEY_NAMES[(size_t) (i % 12)];
        s.quality = i % 3 == 0 ? minorSeventh : major;
        s.algorithm = algorithms[(size_t) i % algorithms.size()];
        s.degree = tonic;
        list.push_back (s);
    }
    return list;
}

void BM_PickerRebuild192 (benchmark::State& state)
{
    mup::bench::needInterface();
    ChordSuggestionPicker picker;
    picker.setSize (760, 400);
    // Key 0 with the major-scale pitch classes 0, 2, 4, 5, 7, 9, 11.
    picker.setKey (0, { 0, 2, 4, 5, 7, 9, 11 });
    const auto list = manySuggestions();
    // The same list is passed on every iteration, so the loop times a full rebuild from identical
    // input.
    for (auto _ : state)
        picker.setSuggestions (list, false);
    state.SetLabel ("192 suggestions, 24 distinct tiles");
}
BENCHMARK (BM_PickerRebuild192)->Unit (benchmark::kMicrosecond);

void BM_FunctionFor (benchmark::State& state)
{
    // These are the A natural minor pitch classes, listed from A; they go with key 9 in the call
    // below.
    const std::vector<int> aMinor { 9, 11, 0, 2, 4, 5, 7 };
    int i = 0;
    for (auto _ : state)
    {
        // The pre-increment makes the first root KEY_NAMES[1]. The root then cycles through all
        // twelve names.
        const auto& root = mup::KEY_NAMES[(size_t) (++i % 12)];
        benchmark::DoNotOptimize (ChordSuggestionPicker::functionFor (root, "7", 9, aMinor));
    }
}
BENCHMARK (BM_FunctionFor);

} // namespace
