// Costs of the Palette tab on the message thread: a key press until its chord reaches the
// synthesizer and until the press has been handled whole (a new palette key, and an octave and an
// inversion step of the sounding chord; median and 99th percentile in microseconds, "synth_" to
// the synthesizer), a key change that lays out all seventeen keys again (strip, tiles and
// suggestions included), a dice roll over ten empty keys, and the snapshot and comparison that
// every settled edit pays for undo.
#include "BenchKit.h"
#include "synth/SynthCore.h"
#include "ui/palette/ProgressionPane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using mup::SynthCore;

namespace
{
using mup::ui::ProgressionPane;
using Clock = std::chrono::steady_clock;

struct Tab
{
    Tab()
    {
        mup::bench::needInterface();
        synth = std::make_unique<SynthCore>();
        pane = std::make_unique<ProgressionPane> (*synth);
        pane->setSize (1000, 1100);
        pane->seedRandom (1);
        pane->isKeyDown = [] (int) { return false; };
        pane->onChordPlayed = [this] (const std::vector<int>& notes, bool) {
            const std::vector<float> velocities (notes.size(), 0.8f);
            synth->playChordExplicit (notes, velocities, notes, false, true);
            if (! synthReached)
                synthReached = Clock::now();
        };
        pane->onChordReleased = [this] { synth->releaseAll(); };
    }

    std::unique_ptr<SynthCore> synth;
    std::unique_ptr<ProgressionPane> pane;
    std::optional<Clock::time_point> synthReached;
};

Tab& tab()
{
    return mup::bench::forTheRun<Tab>();
}

double percentile (std::vector<double>& values, int percent)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[std::min (values.size() - 1, values.size() * (size_t) percent / 100)];
}

template <typename Press>
void timePresses (benchmark::State& state, Tab& t, Press press)
{
    std::vector<double> whole, toSynth;
    whole.reserve (1 << 16);
    toSynth.reserve (1 << 16);
    for (auto _ : state)
    {
        t.synthReached.reset();
        const auto start = Clock::now();
        press();
        const auto end = Clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
        whole.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        if (t.synthReached)
            toSynth.push_back (std::chrono::duration<double, std::micro> (*t.synthReached - start).count());
        // Every key is up again before the next press, as between a user's presses.
        if (t.pane->isHoldPollRunning())
            t.pane->pollHeldKeys();
    }
    state.counters["median_us"] = percentile (whole, 50);
    state.counters["p99_us"] = percentile (whole, 99);
    state.counters["synth_median_us"] = percentile (toSynth, 50);
    state.counters["synth_p99_us"] = percentile (toSynth, 99);
    state.counters["to_synth"] = (double) toSynth.size();
}

juce::KeyPress plain (int code) { return juce::KeyPress (code, {}, 0); }

/** In Toggle mode, C major, with the palette's own chords and nothing sounding. */
Tab& freshTab()
{
    auto& t = tab();
    t.synth->setPlaybackMode (SynthCore::PlaybackMode::Toggle);
    t.pane->keyBar().setKeyPc (0, true);
    t.pane->rebuildSlots();
    t.pane->releasePlayback();
    return t;
}

void BM_PaletteNewKey (benchmark::State& state)
{
    auto& t = freshTab();
    const char keys[] = { 'a', 'd', 'g', 's', 'h', 'f', 'j' };
    size_t next = 0;
    timePresses (state, t, [&] { t.pane->keyPressed (plain (keys[next++ % std::size (keys)])); });
    t.pane->releasePlayback();
}
BENCHMARK (BM_PaletteNewKey)->UseManualTime()->Unit (benchmark::kMicrosecond);

void BM_PaletteOctaveStep (benchmark::State& state)
{
    auto& t = freshTab();
    t.pane->keyPressed (plain ('a'));
    int step = 0;
    timePresses (state, t, [&] {
        t.pane->keyPressed (plain ((step++ & 2) == 0 ? juce::KeyPress::upKey : juce::KeyPress::downKey));
    });
    t.pane->releasePlayback();
}
BENCHMARK (BM_PaletteOctaveStep)->UseManualTime()->Unit (benchmark::kMicrosecond);

void BM_PaletteInversionStep (benchmark::State& state)
{
    auto& t = freshTab();
    t.pane->keyPressed (plain ('a'));
    timePresses (state, t, [&] { t.pane->keyPressed (plain (juce::KeyPress::rightKey)); });
    t.pane->releasePlayback();
}
BENCHMARK (BM_PaletteInversionStep)->UseManualTime()->Unit (benchmark::kMicrosecond);

void BM_KeyChangeRebuild (benchmark::State& state)
{
    auto& pane = *tab().pane;
    int pc = 0;
    for (auto _ : state)
        pane.keyBar().setKeyPc (++pc % 12, true);
    state.SetLabel ("17 keys, strip, tiles, picker");
}
BENCHMARK (BM_KeyChangeRebuild)->Unit (benchmark::kMicrosecond);

void BM_DiceRoll (benchmark::State& state)
{
    auto& pane = *tab().pane;
    for (auto _ : state)
    {
        state.PauseTiming();
        pane.rebuildSlots(); // ten empty keys again
        state.ResumeTiming();
        pane.diceRoll();
    }
    state.SetLabel ("10 empty keys");
}
BENCHMARK (BM_DiceRoll)->Unit (benchmark::kMicrosecond);

void BM_SettledEditSnapshot (benchmark::State& state)
{
    auto& pane = *tab().pane;
    pane.rebuildSlots();
    const auto committed = pane.capturePaletteState();
    for (auto _ : state)
    {
        const auto now = pane.capturePaletteState();
        benchmark::DoNotOptimize (ProgressionPane::samePaletteContent (committed, now));
    }
}
BENCHMARK (BM_SettledEditSnapshot)->Unit (benchmark::kMicrosecond);

} // namespace
