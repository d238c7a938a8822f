// ADSR envelope with smoothstep segments, a 10 ms fade before a retriggered attack and an optional
// self-release (one-shot).
//
// Why it works this way: segments run on a 0..1 progress through a smoothstep, so every stage
// starts and ends with zero slope and needs no exponential tail to settle. A retrigger never jumps:
// a sounding level first fades linearly to zero over 10 ms (the Fade stage) and the attack then
// starts from silence. Stage, level, the inverted flag and the trigger flag are atomics because the
// message thread reads them (and clears the trigger) for its envelope displays.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <algorithm>
#include <atomic>

namespace mup::dsp
{

class Envelope
{
public:
    Envelope() = default;
    Envelope (const Envelope&) = delete;
    Envelope& operator= (const Envelope&) = delete;

    void setSampleRate (float rate) noexcept;
    void setAttackTime (float seconds) noexcept;
    void setDecayTime (float seconds) noexcept;
    void setSustainLevel (float level) noexcept;
    void setReleaseTime (float seconds) noexcept;
    void setOneShotTime (float seconds) noexcept { oneShotTime = seconds; }
    void setInverted (bool shouldInvert) noexcept { inverted.store (shouldInvert, std::memory_order_relaxed); }

    void noteOn() noexcept;
    void noteOff() noexcept;
    void reset() noexcept;

    /** One sample; returns the level, or 1 - level when inverted. */
    float tick() noexcept;

    static float smoothstep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }

    /** True while a tick changes nothing and returns getOutput(): idle, or holding a settled
        sustain without a one-shot timer. Lets a block skip its per-sample ticks. */
    bool isSteady() const noexcept
    {
        const auto s = getStage();
        if (s == EnvelopeStage::Idle)
            return getLevel() == 0.0f;
        return s == EnvelopeStage::Sustain && ! (oneShotTime > 0.0f)
               && smoothedSustain + (sustainLevel - smoothedSustain) * sustainCoeff == smoothedSustain
               && getLevel() == smoothedSustain;
    }

    bool isActive() const noexcept { return getStage() != EnvelopeStage::Idle; }
    bool isReleasing() const noexcept { return getStage() == EnvelopeStage::Release; }
    EnvelopeStage getStage() const noexcept { return stage.load (std::memory_order_relaxed); }

    /** The level before inversion. */
    float getLevel() const noexcept { return level.load (std::memory_order_relaxed); }
    /** What the last tick returned: the level, or 1 - level when inverted. Any thread. */
    float getOutput() const noexcept { return outputFor (getLevel()); }
    bool isInverted() const noexcept { return inverted.load (std::memory_order_relaxed); }

    /** Returns and clears the flag set by noteOn. Any thread. */
    bool consumeTrigger() noexcept { return triggered.exchange (false, std::memory_order_relaxed); }

    float getSampleRate() const noexcept { return sampleRate; }
    float getAttackTime() const noexcept { return attackTime; }
    float getDecayTime() const noexcept { return decayTime; }
    float getSustainLevel() const noexcept { return sustainLevel; }
    float getReleaseTime() const noexcept { return releaseTime; }
    float getOneShotTime() const noexcept { return oneShotTime; }
    float getFadeElapsed() const noexcept { return fadeElapsed; }

private:
    static constexpr float kFadeSeconds = 0.01f;
    static constexpr float kMinDecaySeconds = 0.002f;

    float outputFor (float value) const noexcept { return isInverted() ? 1.0f - value : value; }
    void setStage (EnvelopeStage s) noexcept { stage.store (s, std::memory_order_relaxed); }
    void updateIncrements() noexcept;
    /** Advances an ongoing release by one sample; returns false when it ended (stage Idle). */
    bool advanceRelease (float& value) noexcept;

    float sampleRate = 48000.0f;
    float attackTime = 0.008f;
    float decayTime = 0.0f;
    float sustainLevel = 1.0f;
    float releaseTime = 0.25f;
    float oneShotTime = 0.0f;
    std::atomic<EnvelopeStage> stage { EnvelopeStage::Idle };
    float oneShotElapsed = 0.0f;
    float releaseElapsed = 0.0f;
    float attackProgress = 0.0f;
    float decayProgress = 0.0f;
    float releaseProgress = 0.0f;
    float smoothedSustain = 1.0f;
    float sustainCoeff = 1.0f;
    float releaseStartLevel = 1.0f;
    float fadeElapsed = 0.0f;
    float fadeStartLevel = 0.0f;
    std::atomic<float> level { 0.0f };
    std::atomic<bool> inverted { false };
    std::atomic<bool> triggered { false };

    // Per-sample progress steps, kept in step with the times and the rate.
    float dt = 1.0f / 48000.0f;
    float attackStep = (1.0f / 48000.0f) / 0.008f;
    float decayStep = (1.0f / 48000.0f) / kMinDecaySeconds;
    float releaseStep = (1.0f / 48000.0f) / 0.25f;
};

inline bool Envelope::advanceRelease (float& value) noexcept
{
    releaseElapsed += dt;
    releaseProgress += releaseStep;
    if (releaseProgress >= 1.0f)
    {
        setStage (EnvelopeStage::Idle);
        value = 0.0f;
        return false;
    }
    value = std::clamp (releaseStartLevel * (1.0f - smoothstep (releaseProgress)), 0.0f, 1.0f);
    return true;
}

inline float Envelope::tick() noexcept
{
    float value = 0.0f;
    switch (getStage())
    {
        case EnvelopeStage::Idle:
            return outputFor (0.0f);

        case EnvelopeStage::Release:
            if (! advanceRelease (value))
            {
                level.store (0.0f, std::memory_order_relaxed);
                return outputFor (0.0f);
            }
            break;

        case EnvelopeStage::Fade:
            fadeElapsed += dt;
            if (fadeElapsed >= kFadeSeconds)
            {
                setStage (EnvelopeStage::Attack);
                oneShotElapsed = 0.0f;
                attackProgress = 0.0f;
                value = 0.0f;
            }
            else
            {
                value = fadeStartLevel * (1.0f - fadeElapsed / kFadeSeconds);
            }
            break;

        case EnvelopeStage::Attack:
        case EnvelopeStage::Decay:
        case EnvelopeStage::Sustain:
        {
            smoothedSustain += (sustainLevel - smoothedSustain) * sustainCoeff;
            if (oneShotTime > 0.0f)
            {
                oneShotElapsed += dt;
                if (oneShotElapsed >= oneShotTime)
                {
                    setStage (EnvelopeStage::Release);
                    oneShotElapsed = 0.0f;
                    releaseStartLevel = getLevel();
                    releaseElapsed = 0.0f;
                    releaseProgress = 0.0f;
                    if (! advanceRelease (value))
                    {
                        level.store (0.0f, std::memory_order_relaxed);
                        return outputFor (0.0f);
                    }
                    break;
                }
            }

            const auto s = getStage();
            if (s == EnvelopeStage::Attack)
            {
                attackProgress += attackStep;
                if (attackProgress >= 1.0f)
                {
                    setStage (EnvelopeStage::Decay);
                    decayProgress = 0.0f;
                    value = 1.0f;
                }
                else
                {
                    value = smoothstep (attackProgress);
                }
            }
            else if (s == EnvelopeStage::Decay)
            {
                decayProgress += decayStep;
                if (decayProgress >= 1.0f)
                {
                    setStage (EnvelopeStage::Sustain);
                    value = smoothedSustain;
                }
                else
                {
                    value = 1.0f - smoothstep (decayProgress) * (1.0f - smoothedSustain);
                }
            }
            else
            {
                value = smoothedSustain;
            }
            break;
        }
    }
    level.store (value, std::memory_order_relaxed);
    return outputFor (value);
}

} // namespace mup::dsp
