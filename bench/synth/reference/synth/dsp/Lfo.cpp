// LFO waveforms, phase advance and modulation inputs.
#include "synth/dsp/Lfo.h"
#include "synth/dsp/ParamRanges.h"

#include "synth/dsp/Smoothing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mup::dsp
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kMaxRateHz = 200.0f;

// Indexed by LfoSyncDivision in enum order. beatsPerCycle returns one beat for any index past its
// end.
constexpr std::array<float, 16> kBeatsPerCycle { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 6.0f,
                                                 3.0f, 1.5f, 0.75f, 2.6666667f, 1.3333334f, 0.6666667f,
                                                 0.3333333f, 16.0f, 8.0f, 0.125f };
} // namespace

void Lfo::setSampleRate (float rate) noexcept
{
    if (rate > 0.0f)
        sampleRate = rate;
}

// Clamped to the range; a NaN fails the first comparison and becomes the minimum.
void Lfo::setRateHz (float hz) noexcept { rateHz = hz >= ranges::lfoRateHz.min ? std::min (hz, ranges::lfoRateHz.max) : ranges::lfoRateHz.min; }

void Lfo::setDepth (float d) noexcept
{
    // Clamped to [-1, 1]; a NaN becomes -1.
    depth = d >= -1.0f ? std::min (d, 1.0f) : -1.0f;
    computeValue();
}

void Lfo::setPhaseDegrees (float degrees) noexcept
{
    if (! std::isfinite (degrees))
        degrees = 0.0f;
    // fmod keeps the sign, so negatives are wrapped: -90 gives -90, then 270, then a phase offset
    // of 0.75.
    float wrapped = std::fmod (degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    phaseOffset = std::min (wrapped / 360.0f, 1.0f);
}

void Lfo::setFadeSeconds (float seconds) noexcept
{
    fadeTime = std::max (0.0f, seconds);
    // A zero fade sets full gain at once; any other value leaves the gain to ramp from where it
    // is.
    if (fadeTime == 0.0f)
        fadeGain = 1.0f;
}

void Lfo::setTempoBpm (float bpm) noexcept
{
    // Catches NaN as well as zero and negative tempos.
    if (! (bpm > 0.0f))
        bpm = 120.0f;
    tempoBpm = std::clamp (bpm, ranges::lfoTempoBpm.min, ranges::lfoTempoBpm.max);
}

void Lfo::setModulation (float rate, float depthMod, float phaseMod) noexcept
{
    rate = finiteOrZero (rate);
    depthMod = finiteOrZero (depthMod);
    phaseMod = finiteOrZero (phaseMod);
    // Rate modulation m in [-2, 2] scales the rate by 2^(2m): +2 gives 16 times, -2 gives 1/16.
    // Values past either end are held at those factors.
    rateFactor = rate < -2.0f ? 1.0f / 16.0f : std::exp2 (2.0f * std::min (rate, 2.0f));
    depthOffset = depthMod;
    // A phase modulation of 1 shifts the wave by half a cycle.
    phaseShift = phaseMod * 180.0f / 360.0f;
    computeValue();
}

float Lfo::waveAt (LfoWaveform w, float p, float held) noexcept
{
    switch (w)
    {
        case LfoWaveform::Sine: return std::sin (kTwoPi * p);
        case LfoWaveform::Triangle: return p < 0.25f ? 4.0f * p : p < 0.75f ? 2.0f - 4.0f * p
                                                                            : 4.0f * p - 4.0f;
        case LfoWaveform::Saw: return p < 0.5f ? 2.0f * p : 2.0f * p - 2.0f;
        case LfoWaveform::Square: return p < 0.5f ? 1.0f : -1.0f;
        case LfoWaveform::SampleAndHold: return held;
    }
    return 0.0f;
}

float Lfo::computeValue() noexcept
{
    // The clamp is skipped when there is no depth modulation.
    const float d = depthOffset == 0.0f ? depth : std::clamp (depth + depthOffset, -1.0f, 1.0f);
    float p = phaseShift + static_cast<float> (phase);
    // phaseShift can take p outside [0, 1); this wraps it back.
    p -= std::floor (p);
    value = d * waveAt (waveform, p, heldValue) * fadeGain;
    return value;
}

float Lfo::beatsPerCycle (LfoSyncDivision d) noexcept
{
    const auto i = static_cast<size_t> (d);
    return i < kBeatsPerCycle.size() ? kBeatsPerCycle[i] : 1.0f;
}

float Lfo::effectiveRateHz() const noexcept
{
    return tempoSync ? tempoBpm / (beatsPerCycle (division) * 60.0f) : rateHz;
}

float Lfo::advance (int samples) noexcept
{
    if (samples < 1)
        return 0.0f;
    // Capped at 200 Hz. At 1 Hz a 512-sample block at 48 kHz advances the phase by about 0.0107.
    const double rate = std::min (effectiveRateHz() * rateFactor, kMaxRateHz);
    phase += rate * samples / static_cast<double> (sampleRate);
    if (phase >= 1.0)
    {
        // One new sample-and-hold value per wrap, even when a block covers several cycles.
        heldValue = nextRandom();
        phase -= std::floor (phase);
    }
    if (fadeGain < 1.0f)
        fadeGain = std::min (fadeGain + (static_cast<float> (samples) / sampleRate) / std::max (fadeTime, 0.0001f), 1.0f);
    return computeValue();
}

float Lfo::noteOn() noexcept
{
    // Without retrigger the phase keeps running across notes, and 0 is returned rather than the
    // current value.
    if (! retrigger)
        return 0.0f;
    return reset();
}

float Lfo::reset() noexcept
{
    phase = phaseOffset;
    fadeGain = fadeTime > 0.0f ? 0.0f : 1.0f;
    heldValue = nextRandom();
    return computeValue();
}

float Lfo::nextRandom() noexcept
{
    // With a 32-bit state, the top 24 bits divided by 2^23 give [0, 2), shifted to [-1, 1).
    randomState = randomState * 1664525u + 1013904223u;
    return static_cast<float> (randomState >> 8) / 8388608.0f - 1.0f;
}

} // namespace mup::dsp
