// Speed of the theory core's hot paths: reading note names (every preset cell, every page) and
// building the diatonic chords of a key (every key or scale change, every suggestion request).
#include "core/MusicTheory.h"
#include "core/mup_core.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{

// Sixteen inputs: the plain names, a padded name, and spellings such as Cb, H and a chord symbol,
// so the loop times more than the plain case.
constexpr std::array<const char*, 16> kNames = { "C", "C#", "Db", " Eb ", "E", "F", "F#", "Gb",
                                                 "G", "Ab", "A", "Bb", "B", "Cb", "H", "Bbm7" };

void flatNoteToPc (benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const char* name : kNames)
            benchmark::DoNotOptimize (mup_note_to_pc (name));
    }
    // Items are names read: iterations times 16.
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (kNames.size()));
}
BENCHMARK (flatNoteToPc);

void classNoteToPc (benchmark::State& state)
{
    // Thirteen names, without the last three of kNames, so the item rates of the two forms measure
    // different inputs.
    const std::array<std::string, 13> names = { "C", "C#", "Db", " Eb ", "E", "F", "F#",
                                                "Gb", "G", "Ab", "A", "Bb", "B" };
    for (auto _ : state)
    {
        for (const auto& name : names)
            benchmark::DoNotOptimize (mup::noteToPc (name));
    }
    state.SetItemsProcessed (state.iterations() * static_cast<std::int64_t> (names.size()));
}
BENCHMARK (classNoteToPc);

void flatDiatonicChordsAllKeysAllScales (benchmark::State& state)
{
    // The argument, 0 or 1, selects triads or sevenths; both settings are registered below.
    const int sevenths = static_cast<int> (state.range (0));
    // A seven-chord buffer reused by every call; its capacity of 7 is passed along.
    mup_chord_info_t chords[7];
    std::uint8_t count = 0;
    for (auto _ : state)
    {
        for (std::uint32_t scale = 0; scale < MUP_SCALE_TYPE_COUNT; ++scale)
        {
            for (std::uint8_t key = 0; key < 12; ++key)
            {
                mup_get_diatonic_chords (key, static_cast<mup_scale_type_t> (scale), sevenths, chords, 7,
                                         &count);
                benchmark::DoNotOptimize (chords);
            }
        }
    }
    // One item per key and scale: iterations times 12 times the scale count.
    state.SetItemsProcessed (state.iterations() * 12 * MUP_SCALE_TYPE_COUNT);
}
BENCHMARK (flatDiatonicChordsAllKeysAllScales)->Arg (0)->Arg (1);

void classDiatonicChordsAllKeysAllScales (benchmark::State& state)
{
    const bool sevenths = state.range (0) != 0;
    // Fetched once, outside the timed loop.
    const auto scales = mup::mup_core::allScaleNames();
    for (auto _ : state)
    {
        for (const auto& scale : scales)
        {
            for (const auto& key : mup::KEY_NAMES)
                benchmark::DoNotOptimize (mup::getDiatonicChords (key, scale, sevenths, ""));
        }
    }
    // Counts 12 keys per scale, as the flat version does.
    state.SetItemsProcessed (state.iterations() * 12 * static_cast<std::int64_t> (scales.size()));
}
BENCHMARK (classDiatonicChordsAllKeysAllScales)->Arg (0)->Arg (1);

} // namespace
