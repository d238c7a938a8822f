// Cost per sample of one voice (filter and distortion on), with and without live modulation, and
// of the plate reverb (the counter "per_sample" reads in seconds, n = nanoseconds); and the default
// sound through the voice bank with 1, 8 and 32 voices, with and without its effects. To time a
// change against an earlier commit, scripts/bench-compare builds that commit and runs both.
#include "synth/dsp/FxRack.h"
#include "synth/dsp/ModRouting.h"
#include "synth/dsp/Reverb.h"
#include "synth/dsp/Voice.h"
#include "synth/dsp/VoiceBank.h"

#include "DefaultSoundRender.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace mup::dsp
{

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;
constexpr int kBankBlock = 512;

std::unique_ptr<Voice> makeBusyVoice()
{
    auto v = std::make_unique<Voice>();
    v->setSampleRate (kRate);
    v->setOscWaveform (OscId::Osc1, WaveformType::Sawtooth);
    v->setOscShape (OscId::Osc1, 0.3f);
    v->setOscWaveform (OscId::Osc2, WaveformType::Square);
    v->setOscLevel (OscId::Osc2, 0.5f);
    v->setOsc2DetuneCents (7.0f);
    v->setFilterType (FilterType::LowPass);
    v->setFilterStyle (FilterStyle::Ladder);
    v->setFilterCutoff (1200.0f);
    v->setFilterResonance (3.0f);
    v->setDistortionStyle (DistortionStyle::Overdrive);
    v->setDistortionDrive (1.5f);
    v->setSustainLevel (0.8f);
    v->noteOn (220.0f, 0.9f, true, 0.0f);
    return v;
}

void setPerSample (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * kBlock,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VoiceFilterAndDistortion (benchmark::State& state)
{
    auto voice = makeBusyVoice();
    std::vector<float> left (kBlock), right (kBlock);
    const bool stereo = state.range (0) != 0;
    for (auto _ : state)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        if (stereo)
            voice->render (left.data(), right.data(), kBlock);
        else
            voice->render (left.data(), kBlock);
        benchmark::DoNotOptimize (left.data());
    }
    setPerSample (state);
}
BENCHMARK (BM_VoiceFilterAndDistortion)->ArgName ("stereo")->Arg (0)->Arg (1);

void BM_VoiceModulatedInSlices (benchmark::State& state)
{
    auto voice = makeBusyVoice();
    auto routing = std::make_unique<ModRouting>();
    routing->prepare (kRate);
    routing->setRouteAmount (LfoId::A, ModTarget::Cutoff, 0.3f);
    routing->setRouteAmount (LfoId::B, ModTarget::Pitch, 0.1f);
    routing->reset();
    ModRouting::TargetValues values {};
    std::vector<float> left (kBlock);
    for (auto _ : state)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        for (int i = 0; i < kBlock; i += 32)
        {
            routing->advanceLfos (32);
            routing->fillGlobalMod (values, false);
            voice->setLfoMod (values.data());
            voice->render (left.data() + i, 32);
        }
        benchmark::DoNotOptimize (left.data());
    }
    setPerSample (state);
}
BENCHMARK (BM_VoiceModulatedInSlices);

void BM_PlateReverb (benchmark::State& state)
{
    auto reverb = std::make_unique<Reverb>();
    reverb->setEnabled (true);
    reverb->prepare (kRate);
    std::vector<float> left (kBlock, 0.1f), right (kBlock, -0.1f);
    for (auto _ : state)
    {
        reverb->process (left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize (left.data());
        std::fill (left.begin(), left.end(), 0.1f);
        std::fill (right.begin(), right.end(), -0.1f);
    }
    setPerSample (state);
}
BENCHMARK (BM_PlateReverb);

/** The default sound through the bank and (when on) its effects, one 512-sample block per
    iteration. Counters: the sounding voices, and the share of the block's real-time budget (10.7 ms
    at 48 kHz) that it takes. */
void BM_DefaultSound (benchmark::State& state)
{
    const auto voices = static_cast<int> (state.range (0));
    const bool effects = state.range (1) != 0;
    auto render = std::make_unique<DefaultSoundRender> (voices, effects, kRate);
    std::vector<float> left (kBankBlock), right (kBankBlock);
    for (auto _ : state)
    {
        render->process (left.data(), right.data(), kBankBlock);
        benchmark::DoNotOptimize (left.data());
    }

    const double budgetSeconds = kBankBlock / kRate;
    state.counters["voices"] = render->soundingVoices();
    state.counters["budget"] = benchmark::Counter (static_cast<double> (state.iterations()) * budgetSeconds,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_DefaultSound)->ArgNames ({ "voices", "effects" })->ArgsProduct ({ { 1, 8, 32 }, { 0, 1 } });
} // namespace

} // namespace mup::dsp
