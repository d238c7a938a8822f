// Key to dispatch on the Scale tab: from a key press until the chord is handed to the synthesizer
// (the owner's play call, as the application makes it), for the same degree again, a new degree,
// a key change that keeps the chord playing, and an inversion step of the sounding chord. Each
// press is timed alone; the median and the 99th percentile are reported in microseconds.
#include "BenchKit.h"
#include "ui/browser/scale/ChordsPane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{

/** A laid-out tab whose owner sends each chord to the synthesizer, in Hold mode with every key up. */
struct Tab
{
    Tab()
    {
        synth->setPlaybackMode (SynthCore::PlaybackMode::Hold);
        pane.setSize (1125, 934);
        pane.setKeyDownQuery ([] (int) { return false; });
        pane.setKeepPlayingOnScaleChange (true);
        pane.onChordPlayed = [this] (const std::vector<int>& notes, bool) {
            const std::vector<float> velocities (notes.size(), 0.8f);
            synth->playChordExplicit (notes, velocities, notes, false, true);
            ++dispatched;
        };
    }

    MupLookAndFeel& lookAndFeel = mup::bench::needInterface(); // before anything of the interface is built
    std::unique_ptr<SynthCore> synth = std::make_unique<SynthCore>();
    mup::ChordsPane pane { *synth };
    long dispatched = 0;
};

template <typename Press, typename Between>
void timePresses (benchmark::State& state, Tab& tab, Press press, Between between)
{
    std::vector<double> micros;
    micros.reserve (1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        press();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        between();
    }
    if (micros.empty())
        return;
    std::sort (micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min (micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["dispatched"] = (double) tab.dispatched;
}

juce::KeyPress plain (int code) { return juce::KeyPress (code, {}, 0); }

void BM_SameDegree (benchmark::State& state)
{
    Tab tab;
    timePresses (
        state, tab, [&] { tab.pane.keyPressed (plain ('1')); }, [&] { tab.pane.pollHeldKeys(); });
}

void BM_NewDegree (benchmark::State& state)
{
    Tab tab;
    int next = 0;
    timePresses (
        state, tab, [&] { tab.pane.keyPressed (plain ('1' + next)); },
        [&] {
            tab.pane.pollHeldKeys();
            next = (next + 3) % 7;
        });
}

void BM_KeyChange (benchmark::State& state)
{
    Tab tab;
    tab.pane.playDegree (0);
    timePresses (
        state, tab, [&] { tab.pane.keyPressed (plain (']')); }, [] {});
}

void BM_InversionStep (benchmark::State& state)
{
    Tab tab;
    tab.pane.playDegree (0);
    timePresses (
        state, tab, [&] { tab.pane.keyPressed (plain (juce::KeyPress::rightKey)); }, [] {});
}

} // namespace

BENCHMARK (BM_SameDegree)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_NewDegree)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_KeyChange)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InversionStep)->UseManualTime()->Unit (benchmark::kMicrosecond);
