// Measurements for offline-rendered audio: pitch by zero crossings, amplitude at one frequency by
// a plain DFT over whole cycles, RMS and simple helpers shared by the synthesizer tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace mup::test
{

inline constexpr double kPi = 3.14159265358979323846;

/** The sample rate the synthesizer is rendered at in its tests. */
inline constexpr float kRate = 48000.0f;

/** Renders n samples from a per-sample generator. */
inline std::vector<float> renderSamples (int n, const std::function<float()>& next)
{
    std::vector<float> out (static_cast<size_t> (n));
    for (auto& s : out)
        s = next();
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

inline double rms (const std::vector<float>& x, size_t begin, size_t end)
{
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

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

/** A sine test tone. */
inline std::vector<float> sineWave (double hz, double rate, int n, double amplitude = 1.0)
{
    std::vector<float> out (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * kPi * hz * i / rate));
    return out;
}

} // namespace mup::test
