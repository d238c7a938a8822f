#include "DefaultSoundRender.h"

#include <cmath>
#include <vector>

using namespace mup::dsp;

DefaultSoundRender::DefaultSoundRender (int voices, bool effects, float rate)
{
    bank.prepare (rate);
    bank.reset();
    bank.setAudioQuality (AudioQuality::Legacy);
    bank.setOscillator (OscId::Osc1, WaveformType::Triangle, OscFoot::Unity, 1.0f, 0.5f);
    bank.setOscillator (OscId::Osc2, WaveformType::Triangle, OscFoot::Unity, 0.0f, 0.5f);
    bank.setEnvelope (0.005f, 0.03f, 1.0f, 0.2f);
    bank.setFilterStyle (FilterStyle::DualStage);
    bank.setFilterCutoff (2000.0f);
    bank.setFilterResonance (0.5f);
    bank.setModEnvelope (ModTarget::Cutoff, 0.1f, 0.4f, 0.25f, 0.25f);
    bank.setModDepth (ModTarget::Cutoff, 0.5f);
    bank.setDistortionStyle (DistortionStyle::HardClip);
    bank.setDistortionDrive (2.0f);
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
    const MixFx chain[] = { MixFx::Chorus, MixFx::AnalogDelay, MixFx::Reverb };
    rack.setChain (chain, 3);
    rack.prepare (rate);
    withEffects = effects;

    // The settings above travel as commands that the first block applies; notes started
    // before it would begin with the bank's initial sound (no cutoff envelope, for one).
    std::vector<float> l (512), r (512);
    process (l.data(), r.data(), 512);

    // Distinct notes from the second octave up, each a single note-on so all 32 can sound.
    for (int v = 0; v < voices; ++v)
        bank.noteOnNow (440.0f * std::exp2 ((static_cast<float> (36 + (v * 7) % 48) - 69.0f) / 12.0f), 0.8f, 0.0f);
    // Past attack and decay into the held sustain.
    for (int i = 0; i < static_cast<int> (rate) / 512; ++i)
        process (l.data(), r.data(), 512);
}

void DefaultSoundRender::process (float* left, float* right, int samples)
{
    float* channels[] = { left, right };
    bank.process (channels, 2, samples);
    if (withEffects)
        rack.process (left, right, samples);
}
