// Key to sound on the Scale tab: from a key press until the chord is handed to the synthesizer
// (the owner's play call, as the application makes it), and until the press has been handled
// whole (the display refreshed), for the same degree again, a new degree, a key change that keeps
// the chord playing, and an inversion step of the sounding chord. Each press is timed alone; the
// median and the 99th percentile are reported in microseconds ("synth_" to the synthesizer, the
// others to the end of the press).
#include "BenchKit.h"
#include "ui/browser/scale/ChordsPane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using mup::SynthCore;

namespace
{
using Clock = std::chrono::steady_clock;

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
            if (! synthReached)
                synthReached = Clock::now();
            ++dispatched;
        };
    }

    MupLookAndFeel& lookAndFeel = mup::bench::needInterface(); // before anything of the interface is built
    std::unique_ptr<SynthCore> synth = std::make_unique<SynthCore>();
    mup::ChordsPane pane { *synth };
    std::optional<Clock::time_point> synthReached;
    long dispatched = 0;
};

double percentile (std::vector<double>& values, int percent)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, values.size() * (size_t) percent / 100)];
}

template <typename Press, typename Between>
void timePresses (benchmark::State& state, Tab& tab, Press press, Between between)
{
    std::vector<double> whole, toSynth;
    whole.reserve (1 << 16);
    toSynth.reserve (1 << 16);
    for (auto _ : state)
    {
        tab.synthReached.reset();
        const auto start = Clock::now();
        press();
        const auto end = Clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        whole.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        if (tab.synthReached)
            toSynth.push_back (std::chrono::duration<double, std::micro> (*tab.synthReached - start).count());
        between();
    }
    state.counters["median_us"] = percentile (whole, 50);
    state.counters["p99_us"] = percentile (whole, 99);
    state.counters["synth_median_us"] = percentile (toSynth, 50);
    state.counters["synth_p99_us"] = percentile (toSynth, 99);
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
