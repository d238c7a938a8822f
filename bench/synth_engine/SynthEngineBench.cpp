// The facade's render cost for one 512-sample block at 48 kHz with 0, 4, 16 and 32 voices, for the
// Init sound without effects, the Init sound with the standard effects and the sub oscillator, and
// a modulated stereo sound; and the application's fresh sound (the standard effects) with one note
// and with eight held, where the effects are most of the cost. Counters: "ns_per_voice_sample" (block time over voices x samples; the
// sub voice comes on top), "budget_pct" (block time as a percentage of the 10.7 ms the block lasts)
// and "voices_sounding" (of the 32 voices, as a check).
//
// And the idle cost, what a device's callback takes when nothing is played: the application's fresh
// sound (the standard effects) after a chord and its whole tail. Its analog delay is on and hisses,
// so the effects rack runs on while the voice bank sleeps; with the analog delay switched off the
// rack sleeps too; and, for comparison, neither may sleep.
#include "synth/FxChain.h"
#include "synth/SynthCore.h"
#include "synth/dsp/VoiceBankProbe.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

using mup::SynthCore;

namespace mup::dsp
{
namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlock = 512;
constexpr double kBudgetNs = 1.0e9 * kBlock / kRate;

enum Sound
{
    kInitDry,
    kInitWithEffectsAndSub,
    kModulatedStereo,
    kApplicationDefault,
    kApplicationDefaultWithoutAnalogDelay
};

/** The parts of a preset the benchmark needs, set as the Sound page would. */
void applySound (SynthCore& s, const mup::SynthPreset& p)
{
    for (int i = 0; i < 2; ++i)
    {
        const auto osc = static_cast<OscId> (i);
        s.setOscWaveform (osc, static_cast<WaveformType> (p.osc[static_cast<size_t> (i)].wave));
        s.setOscFoot (osc, static_cast<OscFoot> (p.osc[static_cast<size_t> (i)].foot));
        s.setOscLevel (osc, p.osc[static_cast<size_t> (i)].level);
        s.setOscShape (osc, p.osc[static_cast<size_t> (i)].shape);
    }
    s.setOsc2DetuneCents (p.osc2_detune);
    for (int t = 1; t < mup::SynthPreset::kModTargetCount; ++t)
    {
        const int env = p.adsr_route[static_cast<size_t> (t)];
        if (env < 0)
            continue;
        const auto& a = p.adsr[static_cast<size_t> (env)];
        if (t == static_cast<int> (ModTarget::Amplitude))
        {
            s.setEnvelope (a.attack, a.decay, a.sustain, a.release);
            continue;
        }
        s.setModEnvelope (static_cast<ModTarget> (t), a.attack, a.decay, a.sustain, a.release);
        s.setModDepth (static_cast<ModTarget> (t), a.depth);
    }
    for (int t = 1; t < mup::SynthPreset::kModTargetCount; ++t)
        for (int l = 0; l < 2; ++l)
            if ((p.lfo_mask[static_cast<size_t> (t)] & (1 << l)) != 0)
                s.setLfoRoute (static_cast<LfoId> (l), static_cast<ModTarget> (t), true);
    s.setSubOscillatorEnabled (p.sub_osc);
    mup::chords::applyFxChain (s, p);
}

std::unique_ptr<SynthCore> makeSynth (Sound sound)
{
    auto s = std::make_unique<SynthCore>();
    s->prepare (kRate);
    s->setLimitPolyphony (false);
    auto p = mup::makeInitPreset();
    if (sound == kInitDry)
        p.fx_rack.clear();
    if (sound == kApplicationDefault || sound == kApplicationDefaultWithoutAnalogDelay)
        mup::chords::setDefaultFx (p);
    if (sound == kApplicationDefaultWithoutAnalogDelay)
        p.analog_enabled = false;
    if (sound == kInitWithEffectsAndSub)
    {
        mup::chords::setDefaultFx (p);
        p.sub_osc = true;
    }
    if (sound == kModulatedStereo)
    {
        p.fx_rack.clear();
        p.osc[1].level = 0.5f;
        p.osc[1].wave = 2;
        p.osc2_detune = 7.0f;
        p.lfo_mask[static_cast<size_t> (ModTarget::Pan)] = 1;
        p.lfo_mask[static_cast<size_t> (ModTarget::Cutoff)] = 2;
        p.lfo_mask[static_cast<size_t> (ModTarget::Osc1Shape)] = 1;
    }
    applySound (*s, p);
    return s;
}

/** Sounding voices among the 32, without the sub voice. */
int regularVoices (const SynthCore& s)
{
    int n = 0;
    for (int i = 0; i < VoiceBank::kNumVoices; ++i)
        n += VoiceBankProbe::getVoice (s.bank, i).isActive() ? 1 : 0;
    return n;
}

void BM_FacadeBlock (benchmark::State& state)
{
    const auto sound = static_cast<Sound> (state.range (0));
    const int voices = static_cast<int> (state.range (1));
    auto s = makeSynth (sound);

    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] { left.data(), right.data() };
    if (sound == kInitWithEffectsAndSub && voices > 0)
    {
        // The sub voice starts with a chord; the notes that follow keep the chord's voices company.
        const std::vector<int> first { 36 };
        s->playChordExplicit (first, { 0.8f }, first, false, true);
        s->renderBlock (channels, 2, kBlock);
    }
    // Note-ons keep every earlier note, so up to 32 voices sound at once.
    for (int v = regularVoices (*s); v < voices; ++v)
        s->midiHandler.doNoteOn (40 + (v * 7) % 48, 0.8f);
    for (int warm = 0; warm < 20; ++warm)
        s->renderBlock (channels, 2, kBlock);

    double totalNs = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        s->renderBlock (channels, 2, kBlock);
        totalNs += std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    const double perBlock = totalNs / static_cast<double> (state.iterations());
    state.counters["voices_sounding"] = regularVoices (*s);
    state.counters["budget_pct"] = 100.0 * perBlock / kBudgetNs;
    if (voices > 0)
        state.counters["ns_per_voice_sample"] = perBlock / (voices * kBlock);
}

void voiceCounts (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "sound", "voices" });
    for (int sound : { kInitDry, kInitWithEffectsAndSub, kModulatedStereo })
        for (int voices : { 0, 4, 16, 32 })
            b->Args ({ sound, voices });
    for (int voices : { 1, 8 })
        b->Args ({ kApplicationDefault, voices });
}
} // namespace

BENCHMARK (BM_FacadeBlock)->Apply (voiceCounts)->Unit (benchmark::kMicrosecond);

namespace
{
/** Writes over a buffer larger than the processor's caches, as the rest of the machine does between
    two device callbacks 10.7 ms apart: what a block then touches comes from memory. */
void evictCaches()
{
    static std::vector<char> flood (64 << 20);
    static char round = 0;
    ++round;
    for (size_t i = 0; i < flood.size(); i += 64)
        flood[i] = round;
    benchmark::DoNotOptimize (flood.data());
    benchmark::ClobberMemory();
}

/** With "sleep" 0 neither the voice bank nor the rack may sleep. "analog" 1 is the standard effects
    as they come, 0 the same with the analog delay switched off. Counters: "budget_pct" (block time
    as a percentage of the 10.7 ms the block lasts), "asleep" (1 when the rack slept through the
    measured blocks), "bank_asleep" (the same for the voice bank) and "seconds_to_sleep" (from the
    release of the chord until the rack first slept). With the analog delay on the rack never sleeps,
    and the blocks are measured once the bank sleeps, ten seconds after the release. With "cold" the
    caches are emptied before every measured block, as in the running application, where the
    callback finds little of its state in them. */
void BM_IdleAfterTail (benchmark::State& state)
{
    const bool sleepAllowed = state.range (0) != 0;
    const bool cold = state.range (1) != 0;
    const bool analogOn = state.range (2) != 0;
    auto s = makeSynth (analogOn ? kApplicationDefault : kApplicationDefaultWithoutAnalogDelay);
    s->fx.setSleepAllowed (sleepAllowed);
    s->bank.setSleepAllowed (sleepAllowed);

    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] { left.data(), right.data() };
    const auto renderSeconds = [&] (double seconds) {
        for (int i = 0; i < static_cast<int> (seconds * kRate / kBlock); ++i)
            s->renderBlock (channels, 2, kBlock);
    };

    const std::vector<int> chord { 48, 59, 60, 64, 67 };
    s->playChordExplicit (chord, std::vector<float> (chord.size(), 0.8f), chord, false, true);
    renderSeconds (1.0);
    s->releaseAll();
    constexpr double kLongestTailSeconds = 60.0;
    const int hissOnlyFrom = static_cast<int> (10.0 * kRate / kBlock);
    const auto idle = [&] (int blocksSoFar) {
        return analogOn && sleepAllowed ? s->bank.isAsleep() && blocksSoFar >= hissOnlyFrom : s->fx.isAsleep();
    };
    int blocks = 0;
    for (; blocks < static_cast<int> (kLongestTailSeconds * kRate / kBlock) && ! idle (blocks); ++blocks)
        s->renderBlock (channels, 2, kBlock);
    if (sleepAllowed && ! idle (blocks))
    {
        state.SkipWithError (analogOn ? "the voice bank never fell asleep after the chord" : "the rack never fell asleep after the chord's tail");
        return;
    }
    renderSeconds (1.0);

    double totalNs = 0.0;
    bool sleptThroughout = true;
    bool bankSleptThroughout = true;
    for (auto _ : state)
    {
        if (cold)
            evictCaches();
        const auto start = std::chrono::steady_clock::now();
        s->renderBlock (channels, 2, kBlock);
        const double ns = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        totalNs += ns;
        state.SetIterationTime (ns * 1.0e-9);
        sleptThroughout = sleptThroughout && s->fx.isAsleep();
        bankSleptThroughout = bankSleptThroughout && s->bank.isAsleep();
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }

    state.counters["budget_pct"] = 100.0 * totalNs / static_cast<double> (state.iterations()) / kBudgetNs;
    state.counters["asleep"] = sleptThroughout ? 1.0 : 0.0;
    state.counters["bank_asleep"] = bankSleptThroughout ? 1.0 : 0.0;
    if (sleepAllowed && ! analogOn)
        state.counters["seconds_to_sleep"] = blocks * kBlock / kRate;
}
} // namespace

BENCHMARK (BM_IdleAfterTail)
    ->ArgNames ({ "sleep", "cold", "analog" })
    ->Args ({ 0, 0, 1 })
    ->Args ({ 1, 0, 1 })
    ->Args ({ 1, 0, 0 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
// Emptying the caches takes far longer than the block, so the cold cases run a fixed number of blocks.
BENCHMARK (BM_IdleAfterTail)
    ->ArgNames ({ "sleep", "cold", "analog" })
    ->Args ({ 1, 1, 1 })
    ->Args ({ 1, 1, 0 })
    ->Iterations (1000)
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

} // namespace mup::dsp
