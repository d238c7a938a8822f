// Shared pieces of the rack's effects: the four-point cubic read of a circular line,
// the 30 ms enable fade, the dry/wet output mix, and the test for a memory holding only silence.
#pragma once

#include "synth/dsp/Smoothing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace mup::dsp::delay_line
{

/** -120 dB: an effect whose memory holds nothing at or above this level has nothing audible left
    to give, so the rack may stop running it until sound comes in again. */
inline constexpr float kSilenceLevel = 1.0e-6f;

/** True when every sample of the span is zero. */
inline bool allZero (const float* samples, int count) noexcept
{
    int nonZero = 0;
    for (int i = 0; i < count; ++i)
        nonZero |= samples[i] != 0.0f ? 1 : 0;
    return nonZero == 0;
}

/** What a span of samples holds: anything but exact zeros, and anything at or above the silence
    level (a non-finite sample counts as both). One branch-free pass, so that it vectorises. */
struct SpanLevel
{
    bool nonZero = false;
    bool loud = false;
};

inline SpanLevel levelOf (const float* samples, int count) noexcept
{
    // On the bit patterns, without the sign: zero is 0, and every value at or above the silence
    // level, infinities and NaNs included, is at or above the level's own pattern. Both fit in a
    // signed 32-bit integer, whose comparison every vector unit has.
    const auto level = std::bit_cast<std::int32_t> (kSilenceLevel);
    std::int32_t nonZero = 0;
    std::int32_t loud = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t magnitude = std::bit_cast<std::int32_t> (samples[i]) & 0x7fffffff;
        nonZero |= magnitude;
        loud |= magnitude >= level ? 1 : 0;
    }
    return { nonZero != 0, loud != 0 };
}

/** The level of the newest `count` samples of a circular line (writeIndex being the slot the next
    sample goes to). */
inline SpanLevel newestLevel (const float* line, int length, int writeIndex, int count) noexcept
{
    if (count <= 0)
        return {};
    count = std::min (count, length);
    const int start = writeIndex - count;
    if (start >= 0)
        return levelOf (line + start, count);
    const auto a = levelOf (line, writeIndex);
    const auto b = levelOf (line + length + start, -start);
    return { a.nonZero || b.nonZero, a.loud || b.loud };
}

/** What an effect's delay memory holds, from what went into it block by block: samples since it
    last took in something at or above the silence level, and since it last took in anything but
    an exact zero, each capped at the line's length. Once the first reaches the length the line is
    silent (nothing audible is left); once the second does, it holds exact zeros, so that silence
    in gives exact zeros out and running the effect on it changes nothing but its own motion. */
struct LineMemory
{
    std::int32_t quietSamples;
    std::int32_t zeroSamples;
    std::int32_t length;

    explicit LineMemory (std::int32_t lineLength) noexcept
        : quietSamples (lineLength)
        , zeroSamples (lineLength)
        , length (lineLength)
    {}

    void clear() noexcept { quietSamples = zeroSamples = length; }
    void note (SpanLevel level, int count) noexcept
    {
        const auto after = [this, count] (std::int32_t run) { return std::min (run + std::max (count, 0), length); };
        quietSamples = level.loud ? 0 : after (quietSamples);
        zeroSamples = level.nonZero ? 0 : after (zeroSamples);
    }
    /** `count` samples of silence passed while the line was left alone (the effect slept): nothing
        louder went in, and what the line holds stays as it was. */
    void noteSkipped (int count) noexcept { quietSamples = std::min (quietSamples + std::max (count, 0), length); }
    bool silent() const noexcept { return quietSamples >= length; }
    bool onlyZeros() const noexcept { return zeroSamples >= length; }
};

/** Samples since a line last took in something at or above the silence level, counted per block
    and capped at the line's length: once it reaches the length, the whole line is silent. */
struct QuietRun
{
    std::int32_t samples;
    std::int32_t length;

    void clear() noexcept { samples = length; }
    void note (bool loud, int count) noexcept { samples = loud ? 0 : std::min (samples + std::max (count, 0), length); }
    bool silent() const noexcept { return samples >= length; }
};

/** Four-point Catmull-Rom interpolation at fraction f between b and c, with a before b and e after c. */
inline float cubic (float a, float b, float c, float e, float f) noexcept
{
    return b + f * ((c - a) * 0.5f + f * ((a - 2.5f * b + 2.0f * c - 0.5f * e) + f * (1.5f * (b - c) + (e - a) * 0.5f)));
}

/** The four points a cubic read `whole` samples back takes (delay 1 is the last sample written):
    a at whole - 1, b at whole, c at whole + 1 and e at whole + 2. */
inline void cubicPoints (const float* line, int length, int writeIndex, int whole, float& a, float& b, float& c, float& e) noexcept
{
    int oldest = writeIndex - whole - 2;
    if (oldest < 0)
        oldest += length;
    if (oldest + 3 < length)
    {
        e = line[oldest];
        c = line[oldest + 1];
        b = line[oldest + 2];
        a = line[oldest + 3];
        return;
    }
    const auto at = [=] (int k) { return line[k < length ? k : k - length]; };
    e = at (oldest);
    c = at (oldest + 1);
    b = at (oldest + 2);
    a = at (oldest + 3);
}

/** Four-point Catmull-Rom read at a fractional delay (delay 1 is the last sample written). The
    caller clamps the delay to at least 2 and to at most the line length minus 3. */
inline float readCubic (const float* line, int length, int writeIndex, float delay) noexcept
{
    const int i = static_cast<int> (delay);
    const float f = delay - static_cast<float> (i);
    float a, b, c, e;
    cubicPoints (line, length, writeIndex, i, a, b, c, e);
    return cubic (a, b, c, e, f);
}

/** A run of cubic reads, the points gathered first so that the interpolation runs as one loop:
    sample n reads at delays[n] with the write index n further on than `writeIndex`. */
template <int MaxRun>
struct CubicRun
{
    float a[MaxRun], b[MaxRun], c[MaxRun], e[MaxRun], f[MaxRun];

    void gather (const float* line, int length, int writeIndex, const float* delays, int count) noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            const int whole = static_cast<int> (delays[n]);
            f[n] = delays[n] - static_cast<float> (whole);
            int at = writeIndex + n;
            if (at >= length)
                at -= length;
            cubicPoints (line, length, at, whole, a[n], b[n], c[n], e[n]);
        }
    }
    void interpolate (float* out, int count) const noexcept
    {
        for (int n = 0; n < count; ++n)
            out[n] = cubic (a[n], b[n], c[n], e[n], f[n]);
    }
};

/** Goes through a block in runs of up to `maxRun` samples wherever `canRun` holds (everything has
    settled) and one sample at a time wherever it does not (something glides or fades). */
template <typename CanRun, typename Run, typename Step>
void processInRuns (float* left, float* right, int count, int maxRun, CanRun canRun, Run run, Step step)
{
    for (int done = 0; done < count;)
    {
        if (canRun())
        {
            const int n = std::min (maxRun, count - done);
            run (left + done, right != nullptr ? right + done : nullptr, n);
            done += n;
        }
        else
        {
            step (left, right, done++);
        }
    }
}

/** A linear 30 ms fade towards 1 while enabled and towards 0 while disabled. */
struct EnableFade
{
    float gain = 0.0f;
    float step = 1.0f / (0.03f * 48000.0f);

    void prepare (float rate) noexcept { step = 1.0f / (0.03f * rate); }
    float advance (bool enabled) noexcept
    {
        gain = approach (gain, enabled ? 1.0f : 0.0f, step);
        return gain;
    }
};

/** One sample of a modulation phase that wraps at `period`. Skipping silence repeats it sample by
    sample, so that a phase wakes exactly where running would have left it. */
inline float advancePhase (float phase, float increment, float period) noexcept
{
    phase += increment;
    return phase >= period ? phase - period : phase;
}

/** `count` samples of `advancePhase`, with the very same result bit for bit, in a few steps
    instead of `count`. Why that holds: within one binade [2^(e-1), 2^e) every float is a multiple of
    the same ulp, so as long as a step's exact sum stays inside the binade, rounding it to the
    nearest float adds the increment rounded to a multiple of that ulp, the same amount every step.
    A run of such steps without a wrap is one multiplication. A step whose rounding would be a tie
    (which then depends on the phase's last bit), leaves the binade or wraps is taken on its own. */
inline float advancePhase (float phase, float increment, float period, int count) noexcept
{
    if (! (increment > 0.0f && increment <= period && phase >= 0.0f && phase < period))
    {
        for (int i = 0; i < count; ++i)
            phase = advancePhase (phase, increment, period);
        return phase;
    }
    while (count > 0)
    {
        if (phase < std::numeric_limits<float>::min())
        {
            phase = advancePhase (phase, increment, period);
            --count;
            continue;
        }
        int exponent = 0;
        std::frexp (phase, &exponent);
        const double ulp = std::ldexp (1.0, exponent - std::numeric_limits<float>::digits);
        const double top = std::ldexp (1.0, exponent);
        const double units = static_cast<double> (increment) / ulp;
        const double whole = std::floor (units);
        if (units - whole == 0.5)
        {
            phase = advancePhase (phase, increment, period);
            --count;
            continue;
        }
        const double step = (units - whole < 0.5 ? whole : whole + 1.0) * ulp;
        if (step == 0.0)
            return phase; // every step leaves the phase as it is
        // Steps j = 1..k stay exact and unwrapped while p + (j-1) step + increment < top and
        // p + j step < period. All these sums are exact in double; the divisions only estimate k.
        const double p = phase;
        const auto fits = [&] (double k) { return p + (k - 1.0) * step + increment < top && p + k * step < period; };
        double k = std::min ({ static_cast<double> (count), std::ceil ((top - p - increment) / step),
                               std::ceil ((period - p) / step) - 1.0 });
        while (k > 0.0 && ! fits (k))
            k -= 1.0;
        if (k < 1.0)
        {
            phase = advancePhase (phase, increment, period);
            --count;
            continue;
        }
        phase = static_cast<float> (p + k * step);
        count -= static_cast<int> (k);
    }
    return phase;
}

/** Dry and wet targets of a mix: both full at 0.5, each alone at its end. */
inline float dryTarget (float mix) noexcept { return std::min (2.0f * (1.0f - mix), 1.0f); }
inline float wetTarget (float mix) noexcept { return std::min (2.0f * mix, 1.0f); }

/** Writes one output sample pair: the dry input fades back to unity as the effect fades out. */
inline void mixOutput (float* left, float* right, int i, float inL, float inR, float wetL, float wetR, float dry, float wet,
                       float enableGain) noexcept
{
    const float dryFactor = 1.0f + (dry - 1.0f) * enableGain;
    const float wetFactor = wet * enableGain;
    if (right != nullptr)
    {
        left[i] = inL * dryFactor + wetL * wetFactor;
        right[i] = inR * dryFactor + wetR * wetFactor;
    }
    else
    {
        left[i] = inL * dryFactor + 0.5f * (wetL + wetR) * wetFactor;
    }
}

} // namespace mup::dsp::delay_line
