// Shared helpers of the facade, engine and adapter tests: a prepared facade on the heap, block
// rendering, and pitch measurements with a windowed DFT.
#pragma once

#include "synth/SynthCore.h"
#include "synth/dsp/VoiceBankProbe.h"

#include "SignalMeasure.h"

#include <cmath>
#include <memory>
#include <vector>

using mup::dsp::VoiceBankProbe;

namespace mup::test
{

inline constexpr int kBlock = 512;

inline float midiHz (int note) { return 440.0f * std::exp2 ((static_cast<float> (note) - 69.0f) / 12.0f); }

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

/** Amplitude of the component at hz under a Hann window, so a neighbouring semitone leaks little. */
inline double hannAmplitude (const std::vector<float>& x, double hz, double rate, size_t begin, size_t end)
{
    double re = 0.0, im = 0.0;
    const auto n = static_cast<double> (end - begin);
    for (size_t i = begin; i < end; ++i)
    {
        const double k = static_cast<double> (i - begin);
        const double w = 0.5 - 0.5 * std::cos (2.0 * kPi * k / (n - 1.0));
        const double phase = 2.0 * kPi * hz * k / rate;
        re += w * x[i] * std::cos (phase);
        im += w * x[i] * std::sin (phase);
    }
    return 4.0 * std::sqrt (re * re + im * im) / n;
}

inline double hannAmplitude (const std::vector<float>& x, double hz, double rate = kRate)
{
    return hannAmplitude (x, hz, rate, 0, x.size());
}

/** Whether every given pitch stands well above the spectrum a semitone beside each of them. Over
    4096 samples at 48 kHz the window resolves semitones only above about 400 Hz. */
inline bool soundsAtPitches (const std::vector<float>& x, const std::vector<float>& pitches, double rate = kRate,
                             double minRatio = 8.0)
{
    double weakestNote = 1e9;
    for (float hz : pitches)
        weakestNote = std::min (weakestNote, hannAmplitude (x, hz, rate));
    double strongestOff = 1e-9;
    for (float hz : pitches)
        for (double factor : { 0.94387, 1.05946 }) // a semitone below and above each note
        {
            bool isNote = false;
            for (float other : pitches)
                isNote = isNote || std::fabs (other - hz * factor) < 3.0;
            if (! isNote)
                strongestOff = std::max (strongestOff, hannAmplitude (x, hz * factor, rate));
        }
    return weakestNote > minRatio * strongestOff;
}

} // namespace mup::test
