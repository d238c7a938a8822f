// Shared helpers of the facade, engine and adapter tests: a prepared facade on the heap and block
// rendering; the measurements are the test kit's (SignalMeasure.h).
#pragma once

#include "SignalMeasure.h"
#include "synth/SynthCore.h"
#include "synth/dsp/VoiceBankProbe.h"

#include <cmath>
#include <memory>
#include <vector>

using mup::dsp::VoiceBankProbe;

namespace mup::test
{

inline constexpr float kRate = 48000.0f;
inline constexpr int kBlock = 512;

/** A facade prepared at 48 kHz, as a device start leaves it. */
inline std::unique_ptr<SynthCore> makeSynth (float rate = kRate)
{
    auto synth = std::make_unique<SynthCore>();
    synth->prepare (rate);
    return synth;
}

/** A plain sound whose pitch is easy to measure: sine oscillator, no filter, no distortion, full sustain. */
inline void makePlainSine (SynthCore& s)
{
    s.setOscWaveform (dsp::OscId::Osc1, dsp::WaveformType::Sine);
    s.filterEnabled = false;
    s.bank.setFilterEnabled (false);
    s.distortionEnabled = false;
    s.bank.setDistortionEnabled (false);
    s.setEnvelope (0.002f, 0.0f, 1.0f, 0.05f);
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Renders through renderBlock in device-sized blocks. */
inline Stereo renderSynth (SynthCore& s, int samples, int numChannels = 2, int block = kBlock)
{
    Stereo out { std::vector<float> (static_cast<size_t> (samples)), std::vector<float> (static_cast<size_t> (samples)) };
    std::vector<std::vector<float>> scratch (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (block)));
    std::vector<float*> pointers;
    for (auto& c : scratch)
        pointers.push_back (c.data());
    for (int pos = 0; pos < samples; pos += block)
    {
        const int n = std::min (block, samples - pos);
        s.renderBlock (pointers.data(), numChannels, n);
        std::copy_n (scratch[0].begin(), n, out.left.begin() + pos);
        std::copy_n (scratch[static_cast<size_t> (std::min (1, numChannels - 1))].begin(), n, out.right.begin() + pos);
    }
    return out;
}

} // namespace mup::test
