// The reverb card's study of its reverb's impulse response: energy envelopes, brightness and the
// short-time spectra of the waterfall. Runs on the message thread or on the card's worker.
#include "ui/sound/ReverbCard.h"

#include "theme/MupUiTrace.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace mup::ui
{
namespace
{
constexpr int kRate = 24000;
constexpr int kFft = ReverbCard::kFftSize;
constexpr int kBands = ReverbCard::kBands;
constexpr int kPoints = ReverbCard::kEnvelopePoints;
constexpr int kBrightBand = 38; // band 38 starts at bin 145, about 1.7 kHz
// This is the level given to slices that start past the rendered impulse. It matches the floor of
// Spectrum::at, since 10 · log10(1e-14) is −140.
constexpr float kSilentDb = -140.0f;

// Band k starts at 40 Hz × 250^(k/56), spaced logarithmically. Each edge is converted to an FFT
// bin by Hz × kFft / kRate and rounded. Every edge is at least bin 1, so the DC bin never counts,
// and the closing edge is fixed at bin 853.
std::array<int, kBands + 1> bandEdges()
{
    std::array<int, kBands + 1> edges {};
    for (int k = 0; k < kBands; ++k)
        edges[(size_t) k] = std::max (1, (int) std::lround (40.0f * std::pow (250.0f, (float) k / 56.0f) * (float) kFft
                                                            / (float) kRate));
    edges[kBands] = 853;
    return edges;
}

/** A study's spectra: one buffer and one window table serve every FFT. */
class Spectrum
{
public:
    // The Spectrum keeps references to the channel vectors, so they must outlive it. The window is
    // a periodic Hann window, dividing by kFft rather than kFft − 1.
    Spectrum (const std::vector<float>& leftChannel, const std::vector<float>& rightChannel)
        : left (leftChannel)
        , right (rightChannel)
        , buffer ((size_t) kFft)
        , window ((size_t) kFft)
        , edges (bandEdges())
    {
        for (int j = 0; j < kFft; ++j)
            window[(size_t) j] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) j / (float) kFft);
    }

    /** The 56 band levels in dB of the Hann window of the mono sum starting at sample `start`. */
    std::array<float, kBands> at (std::int64_t start)
    {
        const auto length = (std::int64_t) left.size();
        for (int j = 0; j < kFft; ++j)
        {
            const auto sample = start + j;
            // Samples before 0 or past the end read as zero, so a window that starts early or runs
            // off the end is zero-padded. The channels are summed rather than averaged; the
            // constant offset cancels, because slices are shifted by their loudest level and
            // brightness is a ratio.
            const float mono = (sample >= 0 && sample < length) ? left[(size_t) sample] + right[(size_t) sample] : 0.0f;
            buffer[(size_t) j] = { window[(size_t) j] * mono, 0.0f };
        }
        transform();
        std::array<float, kBands> levels {};
        for (int band = 0; band < kBands; ++band)
        {
            const int lo = edges[(size_t) band];
            // A band whose two edges round to the same bin still covers one bin, which keeps the
            // divisor non-zero. Bins at or above kFft / 2 are not summed.
            const int hi = std::max (edges[(size_t) band + 1], lo + 1);
            double sum = 0.0;
            for (int k = lo; k < std::min (hi, kFft / 2); ++k)
                sum += (double) std::norm (buffer[(size_t) k]);
            // The band level is the mean power per bin in dB. The 1e-14 floor keeps silence finite
            // at −140 dB.
            levels[(size_t) band] = (float) (10.0 * std::log10 (sum / (hi - lo) + 1e-14));
        }
        return levels;
    }

private:
    // This is an in-place iterative radix-2 FFT, so kFft must be a power of two. The first loop
    // applies the bit-reversal permutation: j follows i's reversed index, and each pair is swapped
    // once, when i < j.
    void transform()
    {
        for (int i = 1, j = 0; i < kFft; ++i)
        {
            int bit = kFft >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (buffer[(size_t) i], buffer[(size_t) j]);
        }
        for (int m = 2; m <= kFft; m <<= 1)
        {
            const float angle = -juce::MathConstants<float>::twoPi / (float) m;
            const std::complex<float> step (std::cos (angle), std::sin (angle));
            for (int start = 0; start < kFft; start += m)
            {
                std::complex<float> w (1.0f, 0.0f);
                for (int k = 0; k < m / 2; ++k)
                {
                    auto& a = buffer[(size_t) (start + k)];
                    auto& b = buffer[(size_t) (start + k + m / 2)];
                    const auto t = w * b;
                    b = a - t;
                    a = a + t;
                    w *= step;
                }
            }
        }
    }

    const std::vector<float>& left;
    const std::vector<float>& right;
    // The buffer is reused by every call to at(). Each computeAnalysis builds its own Spectrum, so
    // the worker and the message thread never share one.
    std::vector<std::complex<float>> buffer;
    std::vector<float> window;
    std::array<int, kBands + 1> edges;
};

} // namespace

// Slice times grow exponentially from 0 to 20 s. Index 0 gives 0, index 1 about 0.026 s and index
// 23 gives (201 − 1) × 0.1 = 20 s. Larger indices stay at 20 s and negative ones give 0.
float ReverbCard::waterfallSliceSeconds (int i)
{
    if (i < 0)
        return 0.0f;
    return (float) ((std::pow (201.0, std::min ((double) i / 23.0, 1.0)) - 1.0) * 0.1);
}

// The call sets the given reverb to the settings and renders its impulse, so it changes that
// reverb. This is why the message thread passes previewReverb and the worker passes its own
// workerReverb.
ReverbCard::Analysis ReverbCard::computeAnalysis (dsp::Reverb& reverb, const Settings& settings, float seconds)
{
    MUP_TRACE_SCOPE ("ReverbCard::analyse");
    Analysis out;
    out.settings = settings;
    out.seconds = seconds;

    reverb.setSize ((float) (settings.sizePercent / 100.0));
    reverb.setDecay ((float) settings.decaySeconds);
    reverb.setPreDelayMs ((float) settings.preDelayMs);
    reverb.setDamping ((float) settings.dampingHz);
    reverb.setLowCut ((float) settings.lowCutHz);

    const auto tail = (float) (settings.decaySeconds * 1.5 + settings.preDelayMs / 1000.0);
    // The render covers the tail (1.5 × decay plus pre-delay), capped at 20 s, or the shown span
    // if that is longer; kFft extra samples give the last window data. For example, decay 2.5 s,
    // pre-delay 20 ms and span 3.145 s give a 3.77 s tail, so about 90480 + kFft samples are
    // rendered.
    const float rendered = seconds > tail ? seconds : std::min (tail, 20.0f);
    const int samples = (int) (rendered * (float) kRate) + kFft;
    std::vector<float> left ((size_t) samples), right ((size_t) samples);
    reverb.renderImpulse (left.data(), right.data(), samples);
    out.renderedSamples = samples;

    // Envelopes.
    const int spanSamples = (int) (seconds * (float) kRate);
    // hop is the number of samples per envelope point, at least 1 so that a tiny span still
    // advances.
    const int hop = std::max (1, spanSamples / kPoints);
    out.envelopeLeft.assign ((size_t) kPoints, 0.0f);
    out.envelopeRight.assign ((size_t) kPoints, 0.0f);
    float peak = -200.0f;
    for (int point = 0; point < kPoints; ++point)
    {
        double leftEnergy = 0.0, rightEnergy = 0.0;
        const int end = std::min (hop * (point + 1), spanSamples);
        for (int sample = hop * point; sample < end && sample < samples; ++sample)
        {
            leftEnergy += (double) left[(size_t) sample] * left[(size_t) sample];
            rightEnergy += (double) right[(size_t) sample] * right[(size_t) sample];
        }
        out.envelopeLeft[(size_t) point] = (float) (10.0 * std::log10 (leftEnergy / hop + 1e-16));
        out.envelopeRight[(size_t) point] = (float) (10.0 * std::log10 (rightEnergy / hop + 1e-16));
        peak = std::max ({ peak, out.envelopeLeft[(size_t) point], out.envelopeRight[(size_t) point] });
    }
    // Both envelopes are shifted so that the loudest point of either channel sits at 0 dB.
    for (int point = 0; point < kPoints; ++point)
    {
        out.envelopeLeft[(size_t) point] -= peak;
        out.envelopeRight[(size_t) point] -= peak;
    }

    Spectrum spectrum (left, right);

    // Slices.
    std::vector<std::array<float, kBands>> raw ((size_t) waterfallSlices());
    float loudest = -200.0f;
    for (int i = 0; i < waterfallSlices(); ++i)
    {
        const auto start = (std::int64_t) std::llround (waterfallSliceSeconds (i) * (double) kRate);
        if (start >= samples)
            raw[(size_t) i].fill (kSilentDb);
        else
            raw[(size_t) i] = spectrum.at (start);
        for (float level : raw[(size_t) i])
            loudest = std::max (loudest, level);
    }
    out.slices.assign ((size_t) waterfallSlices(), std::vector<float> ((size_t) kBands));
    for (size_t i = 0; i < raw.size(); ++i)
        for (int j = 0; j < kBands; ++j)
        {
            const auto& levels = raw[i];
            const float before = levels[(size_t) std::max (j - 1, 0)], after = levels[(size_t) std::min (j + 1, kBands - 1)];
            // Each band is smoothed 1-2-1 with its neighbours, and the end bands repeat their own
            // level. The result is then shifted by the loudest raw level. For example, levels −10,
            // −4, −10 give (−10 − 8 − 10) / 4 = −7 for the middle band before the shift.
            out.slices[i][(size_t) j] = (before + 2.0f * levels[(size_t) j] + after) / 4.0f - loudest;
        }

    // Brightness.
    std::vector<float> bright ((size_t) kPoints, 0.0f);
    for (int j = 0; j < kPoints; j += 4)
    {
        // Brightness is measured at every fourth point, with a window centred on that point's time
        // (starting kFft / 2 earlier). The result is copied to the four points it stands for.
        const auto levels = spectrum.at ((std::int64_t) j * spanSamples / kPoints - kFft / 2);
        double low = 0.0, high = 0.0;
        for (int band = 0; band < kBands; ++band)
            (band < kBrightBand ? low : high) += std::pow (10.0, levels[(size_t) band] / 10.0);
        // The share is the power in bands from kBrightBand up, after turning dB back into power.
        // The 1e-20 term makes silence give 0 instead of dividing by zero.
        const auto share = (float) (high / (low + high + 1e-20));
        for (int k = j; k < j + 4; ++k)
            bright[(size_t) k] = share;
    }
    // Three passes of a 13-point moving average are applied, shortened at the ends. Each pass
    // reads a copy, so it sees only the previous pass's values.
    for (int pass = 0; pass < 3; ++pass)
    {
        const auto unsmoothed = bright;
        for (int k = 0; k < kPoints; ++k)
        {
            const int lo = std::max (k - 6, 0), hi = std::min (k + 6, kPoints - 1);
            double sum = 0.0;
            for (int i = lo; i <= hi; ++i)
                sum += unsmoothed[(size_t) i];
            bright[(size_t) k] = (float) (sum / (hi - lo + 1));
        }
    }
    out.brightness = std::move (bright);
    return out;
}

} // namespace mup::ui
