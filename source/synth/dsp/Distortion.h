// Per-sample distortion with five styles, smoothed drive, mix and level, and 5 ms style fades.
//
// Why it works this way: the overdrive evaluates its curve at the sample and at the midpoint to the
// previous sample and averages them, a cheap two-times oversampling that tames the aliasing of the
// asymmetric curve; its DC blocker removes the offset the asymmetry creates and a drive-dependent
// low-pass takes the fizz off. Style changes crossfade over 5 ms while both styles run on the same
// input, and a switch into the overdrive primes its state with the current input so it does not
// start with a jump.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <cstdint>

namespace mup::dsp
{

class Distortion
{
public:
    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void setDrive (float drive) noexcept;
    void setMix (float mix) noexcept;
    void setLevel (float level) noexcept;

    float process (float x) noexcept;
    /** Runs `count` samples in place, exactly as as many calls of process() would; where given,
        the per-sample drives, mixes, levels and styles are set before each sample. */
    void processBlock (float* samples, int count, const float* drives = nullptr, const float* mixes = nullptr,
                       const float* levels = nullptr, const DistortionStyle* styles = nullptr) noexcept;

    /** The shaped signal of one style, advancing that style's state. */
    float wetFor (DistortionStyle s, float x) noexcept;

    float softClip (float u) const noexcept;
    float hardClip (float u) const noexcept;
    float foldback (float u) const noexcept;
    float overdrive (float v) noexcept;
    float bitCrusher (float u) noexcept;
    static float overdriveGain (float drive) noexcept { return 1.0f + 1.6f * drive * drive; }
    static float overdriveCurve (float t) noexcept;

    /** Stateless, level-compensated curve of the current style, for display only. */
    float transfer (float x, float drive) const noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    float getCurrentDrive() const noexcept { return currentDrive; }
    float getCurrentMix() const noexcept { return currentMix; }
    float getCurrentLevel() const noexcept { return currentLevel; }
    bool isFading() const noexcept { return fade > 0.0f; }

    /** Written directly by the owner; takes effect (through a 5 ms crossfade) at the next sample. */
    DistortionStyle style = DistortionStyle::HardClip;

private:
    static int crushBits (float drive) noexcept;
    /** True while a sample changes nothing but the style's own state: drive, mix and level settled,
        no style switch or fade under way. */
    bool isSteady() const noexcept;
    void processSteady (float* samples, int count) noexcept;
    template <DistortionStyle Style>
    void processSteadyAs (float* samples, int count) noexcept;

    float sampleRate = 48000.0f;
    float heldSample = 0.0f;
    std::uint32_t noiseSeed = 0x2545F491u;
    std::int32_t holdCounter = 0;
    std::int32_t holdLength = 8;
    float prevDrivenInput = 0.0f;
    float prevShaped = 0.0f;
    float dcBlockerOut = 0.0f;
    float lowPassState = 0.0f;
    float lowPassCoeff = 1.0f;
    float driveOfCoeff = -1.0f;
    float smoothingCoeff = 0.0069204f; // 3 ms at 48 kHz until prepare
    float currentDrive = 2.0f;
    float currentMix = 1.0f;
    float currentLevel = 1.0f;
    bool started = false;
    DistortionStyle activeStyle = DistortionStyle::HardClip;
    DistortionStyle fadeFromStyle = DistortionStyle::HardClip;
    float fade = 0.0f;
    float fadeStep = 1.0f / 240.0f;
    float targetDrive = 2.0f;
    float targetMix = 1.0f;
    float targetLevel = 1.0f;
};

} // namespace mup::dsp
