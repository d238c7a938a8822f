// One band-limited, shape-morphing oscillator of a voice, and the same shaping unfiltered for
// drawing waveform icons on the message thread.
//
// Why it works this way: a shape control of exactly 0.5 is the plain waveform and skips the
// shaper (a tanh pair or a pow call per sample). Hard edges (saw and pulse) are band-limited with a
// PolyBLEP step residual, corners (triangle and the slanted saw) with a PolyBLAMP, which removes
// most aliasing at almost no cost. Waveform changes crossfade over 5 ms and shape changes follow a
// 5 ms one-pole, so nothing clicks; before the first sample both jump, so a new note starts clean.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{

class Oscillator
{
public:
    void setSampleRate (float rate) noexcept;
    void setFrequency (float hz) noexcept;
    void updatePhaseInc() noexcept;
    void setWaveform (WaveformType type) noexcept;
    void setShape (float shape) noexcept;
    void setUsePolyBLEP (bool use) noexcept { usePolyBLEP = use; }
    void snapParameters() noexcept;
    void resetPhase() noexcept;

    /** One sample with the smoothed shape. */
    float tick() noexcept
    {
        smoothedShape += (targetShape - smoothedShape) * shapeCoeff;
        effectiveShape = smoothedShape;
        return step();
    }

    /** One sample with the smoothed shape plus a modulation offset, clamped to 0..1. */
    float tickWithModulatedShape (float offset) noexcept
    {
        smoothedShape += (targetShape - smoothedShape) * shapeCoeff;
        effectiveShape = std::clamp (smoothedShape + offset, 0.0f, 1.0f);
        return step();
    }

    /** One sample with the given shape, unsmoothed and unclamped. */
    float render (float shape) noexcept
    {
        effectiveShape = shape;
        return step();
    }

    /** Writes `count` samples, exactly what as many calls of tick() return. */
    void process (float* out, int count) noexcept;

    /** The value of one waveform at the current phase and effective shape, without advancing. */
    float generate (WaveformType type) const noexcept;

    static float trianglePeak (float shape) noexcept { return shape < 0.0f ? 0.05f : 0.05f + 0.9f * std::min (shape, 1.0f); }

    static float sawPeak (float shape) noexcept
    {
        const float k = (shape - 0.5f) * 2.0f;
        return k < 0.0f ? 1.0f : 1.0f - 0.5f * std::min (k, 1.0f);
    }

    static float slantedTriangle (float p, float peak) noexcept
    {
        if (peak >= 1.0f)
            return 2.0f * p - 1.0f;
        if (peak <= 0.0f)
            return 1.0f - 2.0f * p;
        if (p < peak)
            return 2.0f * p / peak - 1.0f;
        return 1.0f - 2.0f * (p - peak) / (1.0f - peak);
    }

    static float waveshape (float x, float shape) noexcept;

    /** A plain drawing of one waveform: no band-limiting and no output gains. */
    static float shapeAt (WaveformType type, float phase, float shape) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    float getFrequency() const noexcept { return frequency; }
    float getPhase() const noexcept { return phase; }
    float getPhaseIncrement() const noexcept { return phaseInc; }
    float getTargetShape() const noexcept { return targetShape; }
    float getEffectiveShape() const noexcept { return effectiveShape; }
    WaveformType getWaveform() const noexcept { return waveform; }
    float getCrossfade() const noexcept { return crossfade; }
    bool hasStarted() const noexcept { return started; }
    bool isUsingPolyBLEP() const noexcept { return usePolyBLEP; }

private:
    template <WaveformType Type>
    void processSteady (float* out, int count) noexcept;

    float step() noexcept
    {
        started = true;
        float out = generate (waveform);
        if (crossfade > 0.0f)
        {
            const float prev = generate (previousWaveform);
            out = out + (prev - out) * crossfade;
            crossfade = std::max (crossfade - crossfadeStep, 0.0f);
        }
        phase += phaseInc;
        if (phase >= 1.0f)
            phase -= std::floor (phase);
        return out;
    }

    float sampleRate = 48000.0f;
    float frequency = 440.0f;
    float phase = 0.0f;
    float phaseInc = 0.0f;
    float targetShape = 0.5f;
    float smoothedShape = 0.5f;
    float effectiveShape = 0.5f;
    WaveformType waveform = WaveformType::Sine;
    WaveformType previousWaveform = WaveformType::Sine;
    float crossfade = 0.0f;
    bool started = false;
    bool usePolyBLEP = true;
    float crossfadeStep = 1.0f / 240.0f;
    float shapeCoeff = 1.0f / 240.0f;
};

} // namespace mup::dsp
