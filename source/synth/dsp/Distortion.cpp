// Distortion styles: soft and hard clip, overdrive, foldback and bit crusher.
#include "synth/dsp/Distortion.h"
#include "synth/dsp/FastMath.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
// Caps the reflections so a huge or infinite input cannot loop for long. Whatever is still out of
// range after 12 passes is clamped.
constexpr int kMaxFoldPasses = 12;
constexpr float kBias = 0.19737532f; // tanh (0.2): the overdrive's asymmetry

float fold (float u) noexcept
{
    for (int pass = 0; pass < kMaxFoldPasses && (u > 1.0f || u < -1.0f); ++pass)
    {
        if (u > 1.0f)
            u = 2.0f - u;
        if (u < -1.0f)
            u = -2.0f - u;
    }
    return std::clamp (u, -1.0f, 1.0f);
}

/** Rounds halves away from zero. */
float quantise (float u, float step) noexcept { return step * std::round (u / step); }
} // namespace

void Distortion::prepare (float rate) noexcept
{
    // The rate is kept at 1 or above, so the coefficients below stay finite.
    sampleRate = std::max (rate, 1.0f);
    // Smoothing over 3 ms: at 48 kHz this is 1 - exp(-1/144), about 0.00692, the value the header
    // uses before prepare.
    smoothingCoeff = 1.0f - std::exp (-1.0f / (0.003f * sampleRate));
    // The style fade lasts 5 ms, which is 240 samples at 48 kHz.
    fadeStep = 1.0f / (0.005f * sampleRate);
    reset();
}

void Distortion::reset() noexcept
{
    heldSample = 0.0f;
    noiseSeed = 0x2545F491u;
    holdCounter = 0;
    prevDrivenInput = 0.0f;
    prevShaped = 0.0f;
    dcBlockerOut = 0.0f;
    lowPassState = 0.0f;
    // -1 differs from any non-negative drive by more than 0.01, so the next overdrive sample
    // recomputes lowPassCoeff.
    driveOfCoeff = -1.0f;
    currentDrive = targetDrive;
    currentMix = targetMix;
    currentLevel = targetLevel;
    // Until the first process call, the setters jump the current values straight to their targets.
    started = false;
    activeStyle = style;
    fade = 0.0f;
}

void Distortion::setDrive (float drive) noexcept
{
    // Written as a greater-than test, so a NaN drive fails it and lands on the minimum. The same
    // pattern is used for mix and level.
    targetDrive = drive > ranges::distortionDrive.min ? std::min (drive, ranges::distortionDrive.max) : ranges::distortionDrive.min;
    if (! started)
        currentDrive = targetDrive;
}

void Distortion::setMix (float mix) noexcept
{
    targetMix = mix > ranges::distortionMix.min ? std::min (mix, ranges::distortionMix.max) : ranges::distortionMix.min;
    if (! started)
        currentMix = targetMix;
}

void Distortion::setLevel (float level) noexcept
{
    targetLevel = level > ranges::distortionLevel.min ? std::min (level, ranges::distortionLevel.max) : ranges::distortionLevel.min;
    if (! started)
        currentLevel = targetLevel;
}

float Distortion::overdriveCurve (float t) noexcept
{
    // tanh shifted by 0.2, minus tanh(0.2), gives 0 at t = 0. The swing is asymmetric: about +0.67
    // for large positive t and -1 for large negative t.
    return (fastTanh (t + 0.2f) - kBias) / (1.0f + kBias);
}

float Distortion::softClip (float u) const noexcept { return fastTanh (u); }

float Distortion::hardClip (float u) const noexcept { return std::clamp (u, -1.0f, 1.0f); }

float Distortion::foldback (float u) const noexcept { return fold (u); }

float Distortion::overdrive (float v) noexcept
{
    const float d = currentDrive;
    // The exp is recomputed only after the smoothed drive has moved more than 0.01.
    if (std::fabs (d - driveOfCoeff) > 0.01f)
    {
        // The cutoff falls with drive. For example, drive 2 gives 9200 Hz, capped at 0.45·fs.
        const float fc = std::min (0.45f * sampleRate, 12000.0f - 1400.0f * d);
        lowPassCoeff = 1.0f - std::exp (-kTwoPi * fc / sampleRate);
        driveOfCoeff = d;
    }
    // The midpoint with the previous input is the extra point for the two-times oversampled curve.
    const float mid = (v + prevDrivenInput) * 0.5f;
    prevDrivenInput = v;
    const float s = (overdriveCurve (v) + overdriveCurve (mid)) * 0.5f;
    // DC blocker: y = s - s_prev + 0.9974·y_prev.
    const float y = s - prevShaped + 0.9974f * dcBlockerOut;
    prevShaped = s;
    dcBlockerOut = y;
    lowPassState += lowPassCoeff * (y - lowPassState);
    return lowPassState;
}

int Distortion::crushBits (float drive) noexcept
{
    const int b = static_cast<int> (1.5f * drive);
    // Example: drive 2 gives b = 3, which gives 12 bits. Any drive giving b above 14 uses 1 bit. A
    // negative b is held to 15 bits.
    return b > 14 ? 1 : std::min (15 - b, 15);
}

float Distortion::bitCrusher (float u) noexcept
{
    // The counter cycles 0..holdLength-1, so only one sample in holdLength (8) is computed and the
    // next 7 repeat it.
    holdCounter = (holdCounter + 1) % holdLength;
    if (holdCounter != 0)
        return heldSample;
    // Step 2^(1 - bits). For example, 12 bits gives 2^-11.
    const float step = std::exp2 (static_cast<float> (1 - crushBits (currentDrive)));
    const float q = quantise (u, step);
    // A linear congruential step. Unsigned arithmetic wraps modulo 2^32.
    noiseSeed = noiseSeed * 1664525u + 1013904223u;
    // The top 24 bits are scaled to [0, 1) and shifted to [-0.5, 0.5), which makes dither of up to
    // half a step.
    const float n = static_cast<float> (noiseSeed >> 8) / 16777216.0f - 0.5f;
    heldSample = q + step * n;
    return heldSample;
}

float Distortion::wetFor (DistortionStyle s, float x) noexcept
{
    // Pre-gain 1 + 4·drive for the other styles. The overdrive uses its own gain instead.
    const float u = x * (1.0f + 4.0f * currentDrive);
    switch (s)
    {
        case DistortionStyle::SoftClip: return softClip (u);
        case DistortionStyle::HardClip: return hardClip (u);
        case DistortionStyle::Overdrive: return overdrive (x * overdriveGain (currentDrive));
        case DistortionStyle::Foldback: return foldback (u);
        case DistortionStyle::BitCrusher: return bitCrusher (u);
    }
    // Reached only by a style value outside the five cases; it returns the pre-gained input.
    return u;
}

float Distortion::process (float x) noexcept
{
    const bool wasStarted = started;
    started = true;

    currentDrive += (targetDrive - currentDrive) * smoothingCoeff;
    currentMix += (targetMix - currentMix) * smoothingCoeff;
    currentLevel += (targetLevel - currentLevel) * smoothingCoeff;

    // The first sample adopts the style without a fade.
    if (! wasStarted)
    {
        activeStyle = style;
    }
    else if (style != activeStyle)
    {
        fadeFromStyle = activeStyle;
        activeStyle = style;
        fade = 1.0f;
        // Primes the overdrive's midpoint with this input and zeroes its filters, so its first
        // sample does not start from stale state.
        if (style == DistortionStyle::Overdrive)
        {
            prevDrivenInput = x * overdriveGain (currentDrive);
            prevShaped = 0.0f;
            dcBlockerOut = 0.0f;
            lowPassState = 0.0f;
        }
    }

    // With no drive or no mix, the signal is only scaled by the level, and any style fade is
    // abandoned.
    if (currentDrive <= 0.0f || currentMix <= 0.0f)
    {
        fade = 0.0f;
        return x * currentLevel;
    }

    // The wet share grows with drive up to 0.05. For example, drive 0.025 with mix 1 gives 0.5.
    const float amount = std::min (20.0f * currentDrive, 1.0f) * currentMix;
    float wet = wetFor (style, x);
    if (fade > 0.0f)
    {
        // The old style runs on the same input, so its state keeps advancing. Its weight falls
        // from 1 to 0 over the fade.
        const float old = wetFor (fadeFromStyle, x);
        wet += (old - wet) * fade;
        fade = std::max (fade - fadeStep, 0.0f);
    }
    return currentLevel * (x + (wet - x) * amount);
}

void Distortion::processBlock (float* samples, int count, const float* drives, const float* mixes, const float* levels,
                               const DistortionStyle* styles) noexcept
{
    // A null array means no per-sample values, so it always counts as unchanged.
    const auto sameFrom = [] (const auto* values, int a, int b) { return values == nullptr || values[b] == values[a]; };
    int i = 0;
    while (i < count)
    {
        if (drives != nullptr)
            setDrive (drives[i]);
        if (mixes != nullptr)
            setMix (mixes[i]);
        if (levels != nullptr)
            setLevel (levels[i]);
        if (styles != nullptr)
            style = styles[i];
        // While anything glides or fades, samples go through process one at a time.
        if (! isSteady())
        {
            samples[i] = process (samples[i]);
            ++i;
            continue;
        }
        // The run lasts while the settings stay where they are.
        int end = i + 1;
        // The run lasts while every given array repeats the first sample's values. Setting equal
        // values again would change nothing.
        while (end < count && sameFrom (drives, i, end) && sameFrom (mixes, i, end) && sameFrom (levels, i, end) && sameFrom (styles, i, end))
            ++end;
        processSteady (samples + i, end - i);
        i = end;
    }
}

bool Distortion::isSteady() const noexcept
{
    // Exact float comparison: steady only when one more smoothing step would leave each value
    // bit-for-bit unchanged.
    return started && ! (fade > 0.0f) && style == activeStyle
           && currentDrive + (targetDrive - currentDrive) * smoothingCoeff == currentDrive
           && currentMix + (targetMix - currentMix) * smoothingCoeff == currentMix
           && currentLevel + (targetLevel - currentLevel) * smoothingCoeff == currentLevel;
}

void Distortion::processSteady (float* samples, int count) noexcept
{
    // Same bypass as process, applied to the whole run.
    if (currentDrive <= 0.0f || currentMix <= 0.0f)
    {
        const float level = currentLevel;
        for (int i = 0; i < count; ++i)
            samples[i] *= level;
        return;
    }
    switch (style)
    {
        case DistortionStyle::SoftClip: processSteadyAs<DistortionStyle::SoftClip> (samples, count); break;
        case DistortionStyle::HardClip: processSteadyAs<DistortionStyle::HardClip> (samples, count); break;
        case DistortionStyle::Overdrive: processSteadyAs<DistortionStyle::Overdrive> (samples, count); break;
        case DistortionStyle::Foldback: processSteadyAs<DistortionStyle::Foldback> (samples, count); break;
        case DistortionStyle::BitCrusher: processSteadyAs<DistortionStyle::BitCrusher> (samples, count); break;
    }
}

// process() for one settled style: the same curve and blend, with the settings in locals so the
// stateless styles become a plain loop over the samples.
template <DistortionStyle Style>
void Distortion::processSteadyAs (float* samples, int count) noexcept
{
    const float drive = currentDrive;
    const float level = currentLevel;
    const float amount = std::min (20.0f * drive, 1.0f) * currentMix;
    const float pre = 1.0f + 4.0f * drive;
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        float wet = 0.0f;
        if constexpr (Style == DistortionStyle::SoftClip)
            wet = fastTanh (x * pre);
        else if constexpr (Style == DistortionStyle::HardClip)
            wet = std::clamp (x * pre, -1.0f, 1.0f);
        else if constexpr (Style == DistortionStyle::Foldback)
            wet = fold (x * pre);
        else
            wet = wetFor (Style, x);
        samples[i] = level * (x + (wet - x) * amount);
    }
}

float Distortion::transfer (float x, float d) const noexcept
{
    // Display curve: each style is divided by a drive-dependent factor. The bit crusher is shown
    // without its hold or dither.
    const float g = x * (1.0f + 4.0f * d);
    switch (style)
    {
        case DistortionStyle::SoftClip: return fastTanh (g) / (1.0f + 2.0f * d);
        case DistortionStyle::HardClip: return std::clamp (g / (1.0f + 0.5f * d), -1.0f, 1.0f);
        case DistortionStyle::Overdrive: return overdriveCurve (x * overdriveGain (d));
        case DistortionStyle::Foldback: return fold (g / (1.0f + 0.3f * d));
        case DistortionStyle::BitCrusher:
            return quantise (g, std::exp2 (static_cast<float> (1 - crushBits (d))));
    }
    return x;
}

} // namespace mup::dsp
