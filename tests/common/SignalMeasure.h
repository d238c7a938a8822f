// Measurements of rendered or recorded audio, shared by the synthesizer, engine and end-to-end
// tests: note frequencies, pitch by zero crossings, the amplitude at one frequency by a plain DFT
// over whole cycles or under a Hann window, whether a signal sounds exactly some pitches, levels
// (RMS, peak, dB) and test tones.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace mup::test
{

inline constexpr double kPi = 3.14159265358979323846;

/** Equal-tempered frequency of a MIDI note (A4 = 440 Hz). */
inline float noteHz (int note) { return 440.0f * std::exp2 ((static_cast<float> (note) - 69.0f) / 12.0f); }

/** Renders n samples from a per-sample generator. */
inline std::vector<float> renderSamples (int n, const std::function<float()>& next)
{
    std::vector<float> out (static_cast<size_t> (n));
    for (auto& s : out)
        s = next();
    return out;
}

/** A sine test tone. */
inline std::vector<float> sineWave (double hz, double rate, int n, double amplitude = 1.0)
{
    std::vector<float> out (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * kPi * hz * i / rate));
    return out;
}

/** Frequency from the rising zero crossings (linearly interpolated) of a signal, after skipping a lead-in. */
inline double zeroCrossingFrequency (const std::vector<float>& x, double rate, size_t skip = 0)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = std::max<size_t> (skip, 1); i < x.size(); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = static_cast<double> (i - 1) + x[i - 1] / static_cast<double> (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * rate / (last - first);
}

/** Amplitude of the component at hz, from a DFT over the given range (use whole cycles for exactness). */
inline double amplitudeAt (const std::vector<float>& x, double hz, double rate, size_t begin, size_t end)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = begin; i < end; ++i)
    {
        const double phase = 2.0 * kPi * hz * static_cast<double> (i) / rate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    const auto n = static_cast<double> (end - begin);
    return 2.0 * std::sqrt (re * re + im * im) / n;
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

inline double hannAmplitude (const std::vector<float>& x, double hz, double rate)
{
    return hannAmplitude (x, hz, rate, 0, x.size());
}

/** Whether every given pitch stands well above the spectrum a semitone beside each of them. Over
    4096 samples at 48 kHz the window resolves semitones only above about 400 Hz. */
inline bool soundsAtPitches (const std::vector<float>& x, const std::vector<float>& pitches, double rate,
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

/** RMS of a range; 0 for an empty one. */
inline double rms (const std::vector<float>& x, size_t begin, size_t end)
{
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (end - begin));
}

inline double rms (const std::vector<float>& x) { return rms (x, 0, x.size()); }

inline double peak (const std::vector<float>& x, size_t begin, size_t end)
{
    double p = 0.0;
    for (size_t i = begin; i < end; ++i)
        p = std::max (p, static_cast<double> (std::fabs (x[i])));
    return p;
}

inline double peak (const std::vector<float>& x) { return peak (x, 0, x.size()); }

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

/** Level of (a - b) relative to b, in dB, over the length of b. */
inline double differenceDb (const std::vector<float>& a, const std::vector<float>& b)
{
    double signal = 0.0, error = 0.0;
    for (size_t i = 0; i < b.size(); ++i)
    {
        signal += static_cast<double> (b[i]) * b[i];
        const double d = static_cast<double> (a[i]) - b[i];
        error += d * d;
    }
    return 10.0 * std::log10 (std::max (error, 1e-30) / signal);
}

} // namespace mup::test
