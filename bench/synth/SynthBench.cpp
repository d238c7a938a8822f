// Cost per sample of one voice (filter and distortion on), with and without live modulation, and
// of the plate reverb; cost per 512-sample block at 48 kHz of the voice bank with 1, 8 and 32
// voices, with and without the effects rack. The counter "per_sample" reads in seconds (n =
// nanoseconds); "per_block" likewise per 512-sample block (10.7 ms of audio).
#include "synth/dsp/FxRack.h"
#include "synth/dsp/ModRouting.h"
#include "synth/dsp/Reverb.h"
#include "synth/dsp/Voice.h"
#include "synth/dsp/VoiceBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace mup::dsp;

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

/** A bank sounding n voices of a two-oscillator saw patch with filter and distortion in every voice. */
std::unique_ptr<VoiceBank> makeSoundingBank (int voices)
{
    auto bank = std::make_unique<VoiceBank>();
    bank->prepare (kRate);
    bank->reset();
    bank->setOscillator (OscId::Osc1, WaveformType::Sawtooth, OscFoot::Unity, 1.0f, 0.4f);
    bank->setOscillator (OscId::Osc2, WaveformType::Square, OscFoot::Half, 0.4f, 0.5f);
    bank->setOsc2DetuneCents (6.0f);
    bank->setFilterCutoff (1500.0f);
    bank->setDistortionStyle (DistortionStyle::SoftClip);
    bank->setEnvelope (0.005f, 0.2f, 0.8f, 0.3f);
    std::vector<float> frequencies, velocities;
    for (int i = 0; i < voices && i < 16; ++i)
    {
        frequencies.push_back (110.0f * std::exp2 (static_cast<float> (i * 3) / 12.0f));
        velocities.push_back (0.7f);
    }
    bank->playNotes (frequencies.data(), velocities.data(), static_cast<int> (frequencies.size()), PlaybackMode::Hold, false, true);
    std::vector<float> left (kBankBlock), right (kBankBlock);
    float* channels[] = { left.data(), right.data() };
    bank->process (channels, 2, kBankBlock);
    // Above sixteen, the remaining voices arrive as single notes.
    for (int i = 16; i < voices; ++i)
        bank->noteOnNow (60.0f + 17.0f * static_cast<float> (i), 0.6f, 0.0f);
    return bank;
}

void BM_VoiceBankBlock (benchmark::State& state)
{
    const auto voices = static_cast<int> (state.range (0));
    const bool withRack = state.range (1) != 0;
    auto bank = makeSoundingBank (voices);
    std::unique_ptr<FxRack> rack;
    if (withRack)
    {
        rack = std::make_unique<FxRack>();
        const MixFx chain[] = { MixFx::Chorus, MixFx::AnalogDelay, MixFx::DigitalDelay, MixFx::Reverb };
        rack->setChain (chain, 4);
        rack->prepare (kRate);
    }
    std::vector<float> left (kBankBlock), right (kBankBlock);
    float* channels[] = { left.data(), right.data() };
    // The notes are held at their sustain level, so they sound for as long as the benchmark runs.
    for (auto _ : state)
    {
        bank->process (channels, 2, kBankBlock);
        if (rack != nullptr)
            rack->process (left.data(), right.data(), kBankBlock);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["voices"] = static_cast<double> (bank->activeVoiceCount());
    state.counters["per_block"] = benchmark::Counter (static_cast<double> (state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_VoiceBankBlock)->ArgNames ({ "voices", "rack" })->ArgsProduct ({ { 1, 8, 32 }, { 0, 1 } });
} // namespace
