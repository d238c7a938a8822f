// Oscillator waveforms: the shaped sine, slanted triangle, morphing saw and pulse.
#include "synth/dsp/Oscillator.h"
#include "synth/dsp/ParamRanges.h"

namespace mup::dsp
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
// Per-waveform output gains; the sawtooth path below ramps from `kSawGain` to 0.85 + 0.37 = 1.22,
// which equals `kTriangleGain`.
constexpr float kSquareGain = 0.707f;
constexpr float kSawGain = 0.85f;
constexpr float kTriangleGain = 1.22f;

float fractionalPart (float x) noexcept { return x - std::floor (x); }

// Shape 0..1 maps to a pulse width of 0.1..0.9, and shapes below 0 give 0.1. Shape 0.5 gives 0.5,
// an even square.
float pulseWidth (float shape) noexcept { return shape < 0.0f ? 0.1f : 0.1f + 0.8f * std::min (shape, 1.0f); }

/** Corner residual of a slope change (PolyBLAMP), one sample either side of phase 0. */
float polyBLAMP (float t, float dt) noexcept
{
    // Within `dt` after phase 0 the residual falls from 1/3 at t = 0 toward 0 at t = dt. The
    // branch below mirrors this before the wrap.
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
        // Both the waveform crossfade and the shape smoothing take 5 ms. At 48000 Hz that is 240
        // samples, a crossfade step of 1/240 and a shape coefficient of about 0.0042. A rate of
        // zero or less keeps the old values.
        crossfadeStep = 1.0f / (rate * 0.005f);
        shapeCoeff = 1.0f - std::exp (-1.0f / (rate * 0.005f));
    }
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
        // The increment is cycles per sample, capped at 0.49 so it stays below Nyquist. 1000 Hz at
        // 48000 Hz gives about 0.0208. Zero or negative frequencies stop the phase.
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
    // Before the first sample the waveform switches at once; after it, a 5 ms crossfade from the
    // previous waveform starts at 1.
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
    // The shape is clamped to the oscillator's shape range. Before the first sample it jumps
    // straight to the target instead of smoothing.
    targetShape = shape > ranges::oscShape.min ? std::min (shape, ranges::oscShape.max) : ranges::oscShape.min;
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

float Oscillator::waveshape (float x, float shape) noexcept
{
    // Shape 0.5 leaves `x` unchanged. Above it, the output blends toward a tanh normalised to ±1,
    // with drive d from 1 to 9. At shape 1, k = 1 and the result is tanh(9x) / tanh(9).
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
    // Below the middle, the output blends toward |x| raised to a power from 1 to 4, keeping the
    // sign of `x`. At shape 0.25, k = 0.5 and the exponent is 2.5, applied at half strength.
    const float k = (0.5f - shape) * 2.0f;
    const float e = std::copysign (std::pow (std::fabs (x), 3.0f * k + 1.0f), x);
    return x + (e - x) * k;
}

namespace
{
// The waveforms as functions of the phase, its increment dt (the band-limiting width, 0 for none)
// and the shape, so the per-sample tick and the block loop share one definition.

float polyBLEP (float t, float dt) noexcept
{
    // A `dt` of 0 or less turns band-limiting off and returns no correction.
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

float sineAt (float phase, float shape) noexcept { return Oscillator::waveshape (std::sin (kTwoPi * phase), shape); }

float slantedAt (float phase, float dt, float peak) noexcept
{
    if (dt <= 0.0f)
        return Oscillator::slantedTriangle (phase, peak);

    // The peak is kept at least 2·dt from either end, and at most 0.5 from them. With dt 0.01 the
    // peak stays within 0.02..0.98.
    const float margin = std::min (2.0f * dt, 0.5f);
    peak = std::clamp (peak, margin, 1.0f - margin);
    const float v = Oscillator::slantedTriangle (phase, peak);
    float d = phase - peak;
    if (d < 0.0f)
        d += 1.0f;
    const float slopeJump = 2.0f / peak + 2.0f / (1.0f - peak);
    // The corner at phase 0 and the corner at the peak get BLAMP corrections of opposite sign.
    // Each is scaled by dt times half of `slopeJump`.
    return v + dt * slopeJump / 2.0f * (polyBLAMP (phase, dt) - polyBLAMP (d, dt));
}

float squareAt (float phase, float dt, float shape) noexcept
{
    const float w = pulseWidth (shape);
    // The pulse is the difference of two saws offset by the width `w`. Each saw's jump is smoothed
    // with `polyBLEP`, and the difference is halved and scaled by `kSquareGain`.
    float a = 2.0f * phase - 1.0f;
    const float q = fractionalPart (phase + w);
    float b = 2.0f * q - 1.0f;
    if (dt > 0.0f)
    {
        a -= polyBLEP (phase, dt);
        b -= polyBLEP (q, dt);
    }
    return (a - b) * 0.5f * kSquareGain;
}

template <WaveformType Type>
float waveAt (float phase, float dt, float shape) noexcept
{
    // `if constexpr` settles the waveform at compile time, so the steady loop in `processSteady`
    // has no per-sample switch.
    if constexpr (Type == WaveformType::Sine)
    {
        return sineAt (phase, shape);
    }
    else if constexpr (Type == WaveformType::Triangle)
    {
        return slantedAt (phase, dt, Oscillator::trianglePeak (shape)) * kTriangleGain;
    }
    else if constexpr (Type == WaveformType::Sawtooth)
    {
        if (shape <= 0.5f)
        {
            float x = 2.0f * phase - 1.0f;
            if (dt > 0.0f)
                x -= polyBLEP (phase, dt);
            return Oscillator::waveshape (x, shape) * kSawGain;
        }
        // Above the middle the saw leans into a slanted triangle, reaching the plain
        // triangle (at its own gain) at shape 1.
        const float k = (shape - 0.5f) * 2.0f;
        // The gain rises from 0.85 at shape 0.5 to 1.22 at shape 1.
        return (kSawGain + 0.37f * k) * slantedAt (phase, dt, Oscillator::sawPeak (shape));
    }
    else
    {
        return squareAt (phase, dt, shape);
    }
}
} // namespace

float Oscillator::generate (WaveformType type) const noexcept
{
    // Band-limiting works from the phase increment; without it the corners stay sharp.
    const float dt = usePolyBLEP && phaseInc > 0.0f ? phaseInc : 0.0f;
    switch (type)
    {
        case WaveformType::Sine: return waveAt<WaveformType::Sine> (phase, dt, effectiveShape);
        case WaveformType::Triangle: return waveAt<WaveformType::Triangle> (phase, dt, effectiveShape);
        case WaveformType::Sawtooth: return waveAt<WaveformType::Sawtooth> (phase, dt, effectiveShape);
        case WaveformType::Square: return waveAt<WaveformType::Square> (phase, dt, effectiveShape);
    }
    return 0.0f;
}

void Oscillator::process (float* out, int count) noexcept
{
    // A settled shape and no waveform crossfade leave only the phase moving: one waveform, one
    // shape, in a loop of its own.
    const bool shapeSettled = smoothedShape + (targetShape - smoothedShape) * shapeCoeff == smoothedShape;
    if (! shapeSettled || crossfade > 0.0f)
    {
        for (int i = 0; i < count; ++i)
            out[i] = tick();
        return;
    }
    if (count <= 0)
        return;
    // Setting `started` here means later waveform and shape changes crossfade and smooth instead
    // of jumping.
    effectiveShape = smoothedShape;
    started = true;
    switch (waveform)
    {
        case WaveformType::Sine: processSteady<WaveformType::Sine> (out, count); break;
        case WaveformType::Triangle: processSteady<WaveformType::Triangle> (out, count); break;
        case WaveformType::Sawtooth: processSteady<WaveformType::Sawtooth> (out, count); break;
        case WaveformType::Square: processSteady<WaveformType::Square> (out, count); break;
    }
}

template <WaveformType Type>
void Oscillator::processSteady (float* out, int count) noexcept
{
    const float dt = usePolyBLEP && phaseInc > 0.0f ? phaseInc : 0.0f;
    const float shape = effectiveShape;
    const float increment = phaseInc;
    // The phase is kept in a local for the loop and written back once at the end.
    float p = phase;
    for (int i = 0; i < count; ++i)
    {
        out[i] = waveAt<Type> (p, dt, shape);
        p += increment;
        // Because the increment is at most 0.49, the wrap happens at most once per sample.
        if (p >= 1.0f)
            p -= std::floor (p);
    }
    phase = p;
}

float Oscillator::shapeAt (WaveformType type, float phase, float shape) noexcept
{
    // The phase is wrapped and the shape clamped to 0..1, and no band-limiting is applied. The
    // square gives +1 over the last `pulseWidth` of the cycle: with shape 0.5, that is from phase
    // 0.5 on.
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
