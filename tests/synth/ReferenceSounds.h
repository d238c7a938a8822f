// Three sounds that exercise most of the render path, played as a short scripted performance
// through the voice bank and the effects rack: the application's default sound with its standard
// effects, a filter-heavy sound (resonant cascaded filter swept by an envelope and an LFO, with a
// glide) and a distortion-heavy sound (shaped oscillators into overdrive, then a style switch).
// The script places its events at fixed sample positions whatever the block size, so renders made
// with different block sizes can be compared sample by sample.
#pragma once

#include "BankTestSupport.h"

#include "synth/dsp/FxRack.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mup::test
{

enum class ReferenceSound
{
    Default,
    FilterHeavy,
    DistortionHeavy
};

inline std::string referenceName (ReferenceSound sound)
{
    switch (sound)
    {
        case ReferenceSound::Default: return "default";
        case ReferenceSound::FilterHeavy: return "filter_heavy";
        case ReferenceSound::DistortionHeavy: return "distortion_heavy";
    }
    return "unknown";
}

/** The default sound as the application sets it up: one triangle oscillator, Dual Stage low-pass
    with an envelope on the cutoff, hard clip before the filter, band-limiting off, and the standard
    chorus, analog delay and reverb on the mix bus. */
inline void applyDefaultSound (dsp::VoiceBank& bank, dsp::FxRack& rack)
{
    using namespace dsp;
    bank.setAudioQuality (AudioQuality::Legacy);
    bank.setOscillator (OscId::Osc1, WaveformType::Triangle, OscFoot::Unity, 1.0f, 0.5f);
    bank.setOscillator (OscId::Osc2, WaveformType::Triangle, OscFoot::Unity, 0.0f, 0.5f);
    bank.setEnvelope (0.005f, 0.03f, 1.0f, 0.2f);
    bank.setFilterType (FilterType::LowPass);
    bank.setFilterStyle (FilterStyle::DualStage);
    bank.setFilterCutoff (2000.0f);
    bank.setFilterResonance (0.5f);
    bank.setFilterMix (1.0f);
    bank.setModEnvelope (ModTarget::Cutoff, 0.1f, 0.4f, 0.25f, 0.25f);
    bank.setModDepth (ModTarget::Cutoff, 0.5f);
    bank.setDistortionStyle (DistortionStyle::HardClip);
    bank.setDistortionDrive (2.0f);
    bank.setDistortionMix (1.0f);
    bank.setDistortionLevel (1.0f);
    bank.setDistortionEnabled (true);
    bank.setEffectOrder (FxStage::Distortion, FxStage::Filter, FxStage::VoiceSum);

    FxRack::ReverbParams reverb;
    reverb.mix = 0.35f;
    reverb.size = 0.4f;
    rack.setReverb (reverb);
    FxRack::AnalogDelayParams analog;
    analog.mix = 0.35f;
    rack.setAnalogDelay (analog);
    FxRack::ChorusParams chorus;
    chorus.rateHz = 2.0f;
    chorus.depthSeconds = 0.0027f;
    chorus.voices = 4;
    chorus.width = 1.0f;
    chorus.mix = 0.35f;
    rack.setChorus (chorus);
    const dsp::MixFx chain[] = { MixFx::Chorus, MixFx::AnalogDelay, MixFx::Reverb };
    rack.setChain (chain, 3);
}

inline void applyFilterHeavySound (dsp::VoiceBank& bank)
{
    using namespace dsp;
    bank.setAudioQuality (AudioQuality::Smooth);
    bank.setOscillator (OscId::Osc1, WaveformType::Sawtooth, OscFoot::Unity, 1.0f, 0.5f);
    bank.setOscillator (OscId::Osc2, WaveformType::Square, OscFoot::Half, 0.6f, 0.35f);
    bank.setOsc2DetuneCents (7.0f);
    bank.setEnvelope (0.01f, 0.1f, 0.8f, 0.1f);
    bank.setFilterType (FilterType::LowPass);
    bank.setFilterStyle (FilterStyle::Ladder);
    bank.setFilterCutoff (700.0f);
    bank.setFilterResonance (8.0f);
    bank.setModEnvelope (ModTarget::Cutoff, 0.05f, 0.2f, 0.3f, 0.1f);
    bank.setModDepth (ModTarget::Cutoff, 0.8f);
    bank.setModEnvelope (ModTarget::Resonance, 0.02f, 0.3f, 0.2f, 0.1f);
    bank.setModDepth (ModTarget::Resonance, 0.3f);
    bank.setLfoParams (LfoId::A, LfoWaveform::Triangle, 3.0f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    bank.setLfoRouteAmount (LfoId::A, ModTarget::Cutoff, 0.3f);
    bank.setDistortionEnabled (false);
    bank.setEffectOrder (FxStage::Filter, FxStage::Distortion, FxStage::VoiceSum);
    bank.setPortamento (true);
    bank.setGlideTimeMs (60.0f);
}

inline void applyDistortionHeavySound (dsp::VoiceBank& bank)
{
    using namespace dsp;
    bank.setAudioQuality (AudioQuality::Smooth);
    bank.setOscillator (OscId::Osc1, WaveformType::Sine, OscFoot::Unity, 1.0f, 0.85f);
    bank.setOscillator (OscId::Osc2, WaveformType::Sawtooth, OscFoot::Double, 0.5f, 0.2f);
    bank.setEnvelope (0.003f, 0.05f, 0.9f, 0.08f);
    bank.setFilterType (FilterType::BandPass);
    bank.setFilterStyle (FilterStyle::Smooth);
    bank.setFilterCutoff (1500.0f);
    bank.setFilterResonance (2.0f);
    bank.setFilterMix (0.6f);
    bank.setDistortionStyle (DistortionStyle::Overdrive);
    bank.setDistortionDrive (4.0f);
    bank.setDistortionMix (1.0f);
    bank.setDistortionLevel (0.8f);
    bank.setModEnvelope (ModTarget::Drive, 0.01f, 0.2f, 0.5f, 0.1f);
    bank.setModDepth (ModTarget::Drive, -0.4f);
    bank.setEffectOrder (FxStage::Distortion, FxStage::Filter, FxStage::VoiceSum);
}

/** One event of the script, applied right before the sample it names. */
struct ScriptEvent
{
    int atSample;
    std::function<void (dsp::VoiceBank&)> apply;
};

inline std::vector<ScriptEvent> referenceScript (ReferenceSound sound, float rate)
{
    using namespace dsp;
    const auto at = [rate] (double s) { return static_cast<int> (s * rate); };
    const auto chord = [] (std::vector<int> notes, float velocity, bool legato, bool retrigger) {
        return [notes, velocity, legato, retrigger] (VoiceBank& bank) {
            std::vector<float> f, v;
            for (int n : notes)
            {
                f.push_back (noteHz (n));
                v.push_back (velocity);
            }
            bank.playNotes (f.data(), v.data(), static_cast<int> (f.size()), PlaybackMode::Hold, legato, retrigger);
        };
    };
    const auto releaseAll = [] (VoiceBank& bank) { bank.releaseAll(); };

    switch (sound)
    {
        case ReferenceSound::Default:
            return { { 0, chord ({ 48, 55, 60, 64, 67, 71 }, 0.8f, false, true) },
                     { at (0.25), chord ({ 50, 57, 62, 65, 69, 72 }, 0.7f, false, true) },
                     { at (0.4), releaseAll } };
        case ReferenceSound::FilterHeavy:
            return { { 0, chord ({ 45, 52, 57 }, 0.9f, false, true) },
                     { at (0.2), chord ({ 43, 50, 59 }, 0.9f, false, false) },
                     { at (0.4), releaseAll } };
        case ReferenceSound::DistortionHeavy:
            return { { 0, chord ({ 40, 47, 52, 56 }, 1.0f, false, true) },
                     { at (0.2), [] (VoiceBank& bank) { bank.setDistortionStyle (DistortionStyle::Foldback); } },
                     { at (0.3), [] (VoiceBank& bank) { bank.setFilterStyle (FilterStyle::Precision); } },
                     { at (0.4), releaseAll } };
    }
    return {};
}

/** Picks the length of each block; it may be cut shorter where an event falls. */
using BlockSizes = std::function<int()>;

/** Renders the script into stereo buffers (left, right), bank then rack per block. */
inline Rendered renderScript (dsp::VoiceBank& bank, dsp::FxRack* rack, const std::vector<ScriptEvent>& events, int samples,
                              const BlockSizes& nextBlock)
{
    Rendered out;
    out.channels.assign (2, std::vector<float> (static_cast<size_t> (samples), 0.0f));
    size_t nextEvent = 0;
    int pos = 0;
    while (pos < samples)
    {
        while (nextEvent < events.size() && events[nextEvent].atSample <= pos)
            events[nextEvent++].apply (bank);
        int n = std::min (std::max (nextBlock(), 1), samples - pos);
        if (nextEvent < events.size())
            n = std::min (n, events[nextEvent].atSample - pos);
        float* channels[] = { out.channels[0].data() + pos, out.channels[1].data() + pos };
        bank.process (channels, 2, n);
        if (rack != nullptr)
            rack->process (channels[0], channels[1], n);
        pos += n;
    }
    return out;
}

/** The whole performance of one sound at one rate and block size. */
inline Rendered renderReference (ReferenceSound sound, float rate, const BlockSizes& nextBlock, double seconds = 0.5)
{
    auto bank = makeBank (rate);
    auto rack = std::make_unique<dsp::FxRack>();
    rack->setChain (nullptr, 0);
    switch (sound)
    {
        case ReferenceSound::Default: applyDefaultSound (*bank, *rack); break;
        case ReferenceSound::FilterHeavy: applyFilterHeavySound (*bank); break;
        case ReferenceSound::DistortionHeavy: applyDistortionHeavySound (*bank); break;
    }
    rack->prepare (rate);
    const int samples = static_cast<int> (seconds * rate);
    return renderScript (*bank, rack.get(), referenceScript (sound, rate), samples, nextBlock);
}

inline BlockSizes fixedBlocks (int size)
{
    return [size] { return size; };
}

} // namespace mup::test
