// Oscillator waveforms: the shaped sine, slanted triangle, morphing saw and pulse.
#include "synth/dsp/Oscillator.h"
#include "synth/dsp/ParamRanges.h"

namespace mup::dsp
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kSquareGain = 0.707f;
constexpr float kSawGain = 0.85f;
constexpr float kTriangleGain = 1.22f;

// Wraps into [0, 1) for negative inputs too, e.g. -0.25 gives 0.75, so a phase shifted by the
// pulse width stays in range.
float fractionalPart (float x) noexcept { return x - std::floor (x); }

// Maps shape to a pulse width from 0.1 to 0.9: shape 0.5 gives 0.5; below 0 it holds at 0.1, and
// above 1 at 0.9.
float pulseWidth (float shape) noexcept { return shape < 0.0f ? 0.1f : 0.1f + 0.8f * std::min (shape, 1.0f); }

/** Corner residual of a slope change (PolyBLAMP), one sample either side of phase 0. */
float polyBLAMP (float t, float dt) noexcept
{
    // Within one increment after the corner, u runs from -1 to 0, and within one before it, from 0
    // to 1; outside both windows the residual is zero.
    if (t < dt)
    {
        const float u = t / dt - 1.0f;
        return -(u * u * u) / 3.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt + 1.0f;
        return u * u * u / 3.0f;
    }
    return 0.0f;
}
} // namespace

void Oscillator::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    if (rate > 0.0f)
    {
        // Both spans are 5 ms of samples: at 48 kHz that is 240, so crossfadeStep is 1/240 and
        // shapeCoeff is the one-pole coefficient for a 240-sample time constant.
        crossfadeStep = 1.0f / (rate * 0.005f);
        shapeCoeff = 1.0f - std::exp (-1.0f / (rate * 0.005f));
    }
    // Recomputed here because the increment depends on the rate as well as on the frequency.
    updatePhaseInc();
}

void Oscillator::setFrequency (float hz) noexcept
{
    frequency = hz;
    updatePhaseInc();
}

void Oscillator::updatePhaseInc() noexcept
{
    if (sampleRate > 0.0f)
    {
        const float inc = frequency / sampleRate;
        // Capping below half a cycle per sample keeps the correction windows at both ends of the
        // phase from overlapping; e.g. 30 kHz at 48 kHz gives 0.625, held at 0.49. A zero or
        // negative frequency gives 0, which turns the band-limiting corrections off.
        phaseInc = inc > 0.0f ? std::min (inc, 0.49f) : 0.0f;
    }
    else
    {
        phaseInc = 0.0f;
    }
}

void Oscillator::setWaveform (WaveformType type) noexcept
{
    if (type == waveform)
        return;
    // Only once started is set does a change crossfade; before that the new waveform takes over
    // directly.
    if (started)
    {
        // A change during a young crossfade keeps fading out what was sounding before it.
        if (crossfade < 0.5f)
            previousWaveform = waveform;
        crossfade = 1.0f;
    }
    waveform = type;
}

void Oscillator::setShape (float shape) noexcept
{
    // A NaN fails the comparison and lands on the range minimum.
    targetShape = shape > ranges::oscShape.min ? std::min (shape, ranges::oscShape.max) : ranges::oscShape.min;
    // Before the first sample the smoothed shape jumps to the target instead of gliding from a
    // stale value.
    if (! started)
        smoothedShape = targetShape;
}

void Oscillator::snapParameters() noexcept
{
    smoothedShape = targetShape;
    crossfade = 0.0f;
}

void Oscillator::resetPhase() noexcept
{
    phase = 0.0f;
    started = false;
    smoothedShape = targetShape;
    crossfade = 0.0f;
}

float Oscillator::trianglePeak (float shape) noexcept
{
    // Places the peak from 0.05 to 0.95 of the cycle; shape 0.5 gives 0.5, a symmetric triangle.
    return shape < 0.0f ? 0.05f : 0.05f + 0.9f * std::min (shape, 1.0f);
}

float Oscillator::sawPeak (float shape) noexcept
{
    // At shape 0.5 or below the peak stays at 1, a rising ramp; above it the peak moves towards
    // 0.5, e.g. shape 0.75 gives k 0.5 and peak 0.75.
    const float k = (shape - 0.5f) * 2.0f;
    return k < 0.0f ? 1.0f : 1.0f - 0.5f * std::min (k, 1.0f);
}

float Oscillator::slantedTriangle (float p, float peak) noexcept
{
    // Peaks at 0 or 1 would divide by zero in the slope formulas, so each falls back to a straight
    // ramp.
    if (peak >= 1.0f)
        return 2.0f * p - 1.0f;
    if (peak <= 0.0f)
        return 1.0f - 2.0f * p;
    if (p < peak)
        return 2.0f * p / peak - 1.0f;
    return 1.0f - 2.0f * (p - peak) / (1.0f - peak);
}

float Oscillator::waveshape (float x, float shape) noexcept
{
    // Shape 0.5 is neutral. Above it, the sample blends towards a tanh curve with drive 1 to 9,
    // normalised so ±1 still maps to ±1. Below it, the sample blends towards a power curve with
    // exponent 1 to 4; k sets the blend, e.g. shape 0.25 gives k 0.5 and exponent 2.5.
    if (shape == 0.5f)
        return x;
    if (shape > 0.5f)
    {
        const float k = (shape - 0.5f) * 2.0f;
        const float d = 8.0f * k + 1.0f;
        const float t = std::tanh (d);
        const float g = t > 0.0f ? std::tanh (x * d) / t : x;
        return x + (g - x) * k;
    }
    const float k = (0.5f - shape) * 2.0f;
    const float e = std::copysign (std::pow (std::fabs (x), 3.0f * k + 1.0f), x);
    return x + (e - x) * k;
}

float Oscillator::polyBLEP (float t, float dt) const noexcept
{
    if (dt <= 0.0f)
        return 0.0f;
    if (t < dt)
    {
        const float u = t / dt;
        return 2.0f * u - u * u - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}

float Oscillator::genSine() const noexcept
{
    return waveshape (std::sin (kTwoPi * phase), effectiveShape);
}

float Oscillator::genSlanted (float peak) const noexcept
{
    const float dt = phaseInc;
    if (! usePolyBLEP || dt <= 0.0f)
        return slantedTriangle (phase, peak);

    // Keeping the peak at least two increments from either end stops the corner windows at phase 0
    // and at the peak from overlapping.
    const float margin = std::min (2.0f * dt, 0.5f);
    peak = std::clamp (peak, margin, 1.0f - margin);
    const float v = slantedTriangle (phase, peak);
    float d = phase - peak;
    if (d < 0.0f)
        d += 1.0f;
    const float slopeJump = 2.0f / peak + 2.0f / (1.0f - peak);
    // Both corners change slope by the same amount in opposite directions, so their residuals are
    // subtracted and scaled by that jump times dt.
    return v + dt * slopeJump / 2.0f * (polyBLAMP (phase, dt) - polyBLAMP (d, dt));
}

float Oscillator::genSawtooth() const noexcept
{
    float x = 2.0f * phase - 1.0f;
    if (usePolyBLEP && phaseInc > 0.0f)
        x -= polyBLEP (phase, phaseInc);
    return waveshape (x, effectiveShape) * kSawGain;
}

float Oscillator::genSquare() const noexcept
{
    const float w = pulseWidth (effectiveShape);
    float a = 2.0f * phase - 1.0f;
    // The two saws' difference is 1 - w while phase ≥ 1 - w and -w otherwise, a pulse with zero
    // mean; e.g. w 0.5 gives ±0.5 before gain.
    const float q = fractionalPart (phase + w);
    float b = 2.0f * q - 1.0f;
    if (usePolyBLEP && phaseInc > 0.0f)
    {
        a -= polyBLEP (phase, phaseInc);
        b -= polyBLEP (q, phaseInc);
    }
    return (a - b) * 0.5f * kSquareGain;
}

float Oscillator::generate (WaveformType type) const noexcept
{
    const float s = effectiveShape;
    switch (type)
    {
        case WaveformType::Sine:
            return genSine();

        case WaveformType::Triangle:
            return genSlanted (trianglePeak (s)) * kTriangleGain;

        case WaveformType::Sawtooth:
        {
            if (s <= 0.5f)
            {
                float x = 2.0f * phase - 1.0f;
                if (usePolyBLEP && phaseInc > 0.0f)
                    x -= polyBLEP (phase, phaseInc);
                return waveshape (x, s) * kSawGain;
            }
            // Above the middle the saw leans into a slanted triangle, reaching the plain
            // triangle (at its own gain) at shape 1.
            const float k = (s - 0.5f) * 2.0f;
            return (kSawGain + 0.37f * k) * genSlanted (sawPeak (s));
        }

        case WaveformType::Square:
            return genSquare();
    }
    return 0.0f;
}

float Oscillator::shapeAt (WaveformType type, float phase, float shape) noexcept
{
    // No smoothing or band-limiting is applied here; shape clamps to [0, 1], with a NaN becoming
    // 0, and no waveform gain is applied.
    phase = fractionalPart (phase);
    shape = shape > 0.0f ? std::min (shape, 1.0f) : 0.0f;
    switch (type)
    {
        case WaveformType::Sine:
            return waveshape (std::sin (kTwoPi * phase), shape);
        case WaveformType::Triangle:
            return slantedTriangle (phase, trianglePeak (shape));
        case WaveformType::Sawtooth:
            if (shape <= 0.5f)
                return waveshape (2.0f * phase - 1.0f, shape);
            return slantedTriangle (phase, sawPeak (shape));
        case WaveformType::Square:
            return phase >= 1.0f - pulseWidth (shape) ? 1.0f : -1.0f;
    }
    return 0.0f;
}

} // namespace mup::dsp
