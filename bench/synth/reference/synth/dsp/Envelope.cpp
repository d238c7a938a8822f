// Envelope setters and note events; the per-sample tick is inline in the header.
#include "synth/dsp/Envelope.h"
#include "synth/dsp/ParamRanges.h"

#include <cmath>

namespace mup::dsp
{

void Envelope::setSampleRate (float rate) noexcept
{
    // A zero, negative or NaN rate falls back to 48 kHz, so the steps below never divide by zero.
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    // A one-pole coefficient with a 5 ms time constant; at 48 kHz it is 1 - exp(-1/240), about
    // 0.0042.
    sustainCoeff = 1.0f - std::exp (-1.0f / (sampleRate * 0.005f));
    updateIncrements();
}

void Envelope::setAttackTime (float seconds) noexcept
{
    // Attack and release are floored to their range minimums, so their steps stay finite. A zero
    // decay is kept and is floored only when its step is computed.
    attackTime = std::max (ranges::minAttackSeconds, seconds);
    updateIncrements();
}

void Envelope::setDecayTime (float seconds) noexcept
{
    decayTime = std::max (0.0f, seconds);
    updateIncrements();
}

void Envelope::setSustainLevel (float value) noexcept
{
    // A NaN sustain fails the comparison and becomes 0.
    sustainLevel = value > 0.0f ? std::min (value, 1.0f) : 0.0f;
}

void Envelope::setReleaseTime (float seconds) noexcept
{
    releaseTime = std::max (ranges::minReleaseSeconds, seconds);
    updateIncrements();
}

void Envelope::updateIncrements() noexcept
{
    // Each step is the fraction of its stage covered per sample. A 10 ms attack at 48 kHz gives
    // 1/480.
    dt = 1.0f / sampleRate;
    attackStep = dt / attackTime;
    decayStep = dt / std::max (decayTime, kMinDecaySeconds);
    releaseStep = dt / releaseTime;
}

void Envelope::noteOn() noexcept
{
    triggered.store (true, std::memory_order_relaxed);
    oneShotElapsed = 0.0f;
    releaseElapsed = 0.0f;
    attackProgress = 0.0f;
    decayProgress = 0.0f;
    releaseProgress = 0.0f;
    smoothedSustain = sustainLevel;

    const float current = getLevel();
    if (current > 0.0001f)
    {
        // Never jump: fade what is sounding to zero first, then attack from silence.
        fadeElapsed = 0.0f;
        fadeStartLevel = current;
        setStage (EnvelopeStage::Fade);
    }
    else
    {
        level.store (0.0f, std::memory_order_relaxed);
        setStage (EnvelopeStage::Attack);
    }
}

void Envelope::noteOff() noexcept
{
    const auto s = getStage();
    // A second note-off while releasing is ignored, so the release is not restarted from a lower
    // starting level.
    if (s == EnvelopeStage::Idle || s == EnvelopeStage::Release)
        return;
    releaseProgress = 0.0f;
    oneShotElapsed = 0.0f;
    releaseElapsed = 0.0f;
    // The release starts from whatever level the current stage had reached.
    releaseStartLevel = getLevel();
    setStage (EnvelopeStage::Release);
}

void Envelope::reset() noexcept
{
    setStage (EnvelopeStage::Idle);
    fadeElapsed = 0.0f;
    level.store (0.0f, std::memory_order_relaxed);
    oneShotElapsed = 0.0f;
    releaseElapsed = 0.0f;
    attackProgress = 0.0f;
    decayProgress = 0.0f;
    releaseProgress = 0.0f;
}

} // namespace mup::dsp
