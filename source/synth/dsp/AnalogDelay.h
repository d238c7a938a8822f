// Tape-style delay of the effects rack: one mono line read at two modulated positions, with
// warmth (saturation, darker repeats, hiss), wobble (wow and flutter) and freeze.
//
// Why it works this way: the time glides with a 150 ms one-pole, so turning the time knob bends the
// pitch like a tape machine instead of clicking. Wow and flutter move the two read heads in
// quadrature, which widens the image from a mono line. Repeats are darkened by two one-poles, and
// the feedback path runs through a 90 Hz high-pass and a tanh stage, so even a feedback above 1
// saturates rather than explodes; freeze closes the input and holds the loop at unity.
// Wow and flutter take their sines from rotors that follow the two phases (no library call per
// sample). Once the glides and the enable fade have settled, the delay runs a stage at a time over
// runs of up to 64 samples: no read reaches back less than the shortest time, so a run's reads
// never need its own writes, and the arithmetic per sample is the same as one sample at a time.
// The hiss is part of the tape's sound: it goes onto the tape for as long as the delay is on,
// frozen or not, with or without sound coming in, at a level set by the warmth. So a delay that is
// on is never quiet, and the rack it sits in never sleeps; once it is off and faded out, it is.
#pragma once

#include "synth/dsp/DelayLine.h"
#include "synth/dsp/PhaseRotor.h"
#include "synth/dsp/Smoothing.h"

#include <array>
#include <cstdint>

namespace mup::dsp
{

class AnalogDelay
{
public:
    static constexpr int kLineLength = 96622;

    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void setEnabled (bool enabled) noexcept;

    void setTime (float seconds) noexcept;
    void setFeedback (float feedback) noexcept;
    void setWarmth (float warmth) noexcept;
    void setWobble (float wobble) noexcept;
    void setMix (float mix) noexcept;
    void setFreeze (bool frozen) noexcept;
    void updateTargets() noexcept;

    /** Processes in place; a null right buffer is mono. */
    void process (float* left, float* right, int count) noexcept;

    /** True only when the delay is off and faded out: while it is on, its hiss keeps sounding. */
    bool isQuiet() const noexcept { return ! isActive(); }
    /** Stands in for `process` on silence while the delay is quiet. A quiet delay is off and faded
        out, and `process` leaves such a delay as it is, so this does nothing. */
    void skipSilence (int) noexcept {}
    /** While it is on the hiss goes onto the tape every sample, so only a delay that is off and
        faded out gives exact zeros for exact zeros. */
    bool holdsOnlyZeros() const noexcept { return ! isActive(); }

    /** Off by default. On, the effect runs one sample at a time and takes a library sine every
        sample, as it was first written: the reference its runs and rotors are measured against. */
    void setReferencePath (bool reference) noexcept { referencePath = reference; }

    /** Cutoff of the repeats' high-cut: 7500 Hz at warmth 0 down to 1200 Hz at 1. */
    static float highCutHz (float warmth) noexcept;
    float noise() noexcept;
    void clearLine() noexcept;

    bool isEnabled() const noexcept { return enabled; }
    bool isActive() const noexcept { return enabled || enable.gain > 0.0f; }
    float getEnableGain() const noexcept { return enable.gain; }
    float getTime() const noexcept { return time; }
    float getFeedback() const noexcept { return feedback; }
    float getWarmth() const noexcept { return warmth; }
    float getWobble() const noexcept { return wobble; }
    float getMix() const noexcept { return mix; }
    bool isFrozen() const noexcept { return freeze; }
    float getCurrentDelay() const noexcept { return currentDelay; }
    float getTargetDelay() const noexcept { return targetDelay; }
    float getSmoothedFeedback() const noexcept { return smoothers[kFeedback].second; }
    float getSmoothedInputGain() const noexcept { return smoothers[kInputGain].second; }

private:
    enum SmootherIndex
    {
        kFeedback,
        kHighCut,
        kDrive,
        kDry,
        kWet,
        kWobble,
        kInputGain,
        kNoise,
        kNumSmoothers
    };

    static constexpr int kRun = 64;
    struct Wobble
    {
        float wowSine, wowCosine, flutterSine;
    };

    float read (float delay) const noexcept;
    void snapSmoothers() noexcept;
    void startBlock() noexcept;
    bool canRun() const noexcept;
    Wobble nextWobble() noexcept;
    void processSample (float* left, float* right, int i) noexcept;
    void processRun (float* left, float* right, int count) noexcept;

    std::array<float, kLineLength> line {};
    std::int32_t writeIndex = 0;
    float sampleRate = 48000.0f;
    bool enabled = false;
    float time = 0.28f;
    float feedback = 0.6f;
    float warmth = 0.55f;
    float wobble = 0.35f;
    float mix = 0.4f;
    bool freeze = false;
    std::array<TwoStageSmoother, kNumSmoothers> smoothers {};
    float currentDelay = 0.0f;
    float targetDelay = 0.0f;
    float delayCoeff = 1.0f;
    float wowPhase = 0.0f;
    float flutterPhase = 0.0f;
    float wowIncrement = 0.55f / 48000.0f;
    float flutterIncrement = 6.3f / 48000.0f;
    PhaseRotor wowRotor { 6.283185307179586 };
    PhaseRotor flutterRotor { 6.283185307179586 };
    bool referencePath = false;
    std::array<float, 2> lowPassL {};
    std::array<float, 2> lowPassR {};
    float highPassPrevious = 0.0f;
    float highPassOut = 0.0f;
    float highPassCoeff = 0.9882891f;
    float feedbackSample = 0.0f;
    std::uint32_t noiseSeed = 0x1234567u;
    delay_line::EnableFade enable;
    bool primed = false;
    bool dirty = true;
};

} // namespace mup::dsp
