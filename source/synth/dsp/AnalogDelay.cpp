// Analog delay: targets, wow and flutter reads, darkened saturating feedback, hiss and freeze.
#include "synth/dsp/AnalogDelay.h"
#include "synth/dsp/FastMath.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kMinReadDelay = 2.0f;
constexpr float kMaxReadDelay = 96619.0f;
constexpr std::uint32_t kNoiseMultiplier = 1664525u;
constexpr std::uint32_t kNoiseIncrement = 1013904223u;
constexpr float kWowSeconds = 0.004f;
constexpr float kFlutterSeconds = 0.0004f;
constexpr float kWobbleSeconds = kWowSeconds + kFlutterSeconds;
constexpr float kHissGateLevel = 1.0e-4f; // -80 dB
constexpr float kHissHoldSeconds = 2.0f;
constexpr float kHissFadeSeconds = 0.05f;
} // namespace

void AnalogDelay::prepare (float rate) noexcept
{
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    const float coeff = onePoleCoeff (0.008f, sampleRate);
    for (auto& s : smoothers)
        s.coeff = coeff;
    delayCoeff = onePoleCoeff (0.15f, sampleRate);
    wowIncrement = 0.55f / sampleRate;
    flutterIncrement = 6.3f / sampleRate;
    highPassCoeff = std::exp (-565.4867f / sampleRate);
    hissHoldSamples = static_cast<std::int32_t> (kHissHoldSeconds * sampleRate);
    hissStep = 1.0f / (kHissFadeSeconds * sampleRate);
    // The heads read no further back than the longest time plus twice the full wow and flutter
    // excursion (and the cubic read's last point), so the line is silent once that much silence
    // has gone in, whatever time and wobble are set later.
    quiet.length = std::min (kLineLength, static_cast<int> (sampleRate * (ranges::analogDelaySeconds.max + 2.0f * kWobbleSeconds)) + 4);
    enable.prepare (sampleRate);
    dirty = true;
    reset();
}

void AnalogDelay::reset() noexcept
{
    clearLine();
    wowPhase = flutterPhase = 0.0f;
    updateTargets();
    snapSmoothers();
    currentDelay = targetDelay;
    enable.gain = enabled ? 1.0f : 0.0f;
    primed = true;
    dirty = false;
}

void AnalogDelay::clearLine() noexcept
{
    line.fill (0.0f);
    writeIndex = 0;
    feedbackSample = 0.0f;
    lowPassL.fill (0.0f);
    lowPassR.fill (0.0f);
    highPassPrevious = highPassOut = 0.0f;
    // An empty tape stays silent until sound comes in.
    inputQuietSamples = hissHoldSamples;
    hissGain = 0.0f;
    quiet.clear();
}

void AnalogDelay::snapSmoothers() noexcept
{
    for (auto& s : smoothers)
        s.snap();
}

void AnalogDelay::setEnabled (bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled && ! enabled && enable.gain <= 0.0f)
    {
        clearLine();
        primed = false;
    }
    enabled = shouldBeEnabled;
}

void AnalogDelay::setTime (float seconds) noexcept
{
    if (! storeClamped (time, seconds, ranges::analogDelaySeconds.min, ranges::analogDelaySeconds.max))
        return;
    dirty = true;
}

void AnalogDelay::setFeedback (float value) noexcept
{
    if (! storeClamped (feedback, value, ranges::analogDelayFeedback.min, ranges::analogDelayFeedback.max))
        return;
    dirty = true;
}

void AnalogDelay::setWarmth (float value) noexcept
{
    if (! storeClamped (warmth, value, ranges::analogDelayWarmth.min, ranges::analogDelayWarmth.max))
        return;
    dirty = true;
}

void AnalogDelay::setWobble (float value) noexcept
{
    if (! storeClamped (wobble, value, ranges::analogDelayWobble.min, ranges::analogDelayWobble.max))
        return;
    dirty = true;
}

void AnalogDelay::setMix (float value) noexcept
{
    if (! storeClamped (mix, value, ranges::analogDelayMix.min, ranges::analogDelayMix.max))
        return;
    dirty = true;
}

void AnalogDelay::setFreeze (bool frozen) noexcept
{
    freeze = frozen;
    dirty = true;
}

float AnalogDelay::highCutHz (float w) noexcept
{
    return w < 0.0f ? 7500.0f : 7500.0f * std::pow (0.16f, std::min (w, 1.0f));
}

float AnalogDelay::noise() noexcept
{
    noiseSeed = noiseSeed * kNoiseMultiplier + kNoiseIncrement;
    return static_cast<float> (static_cast<std::int32_t> (noiseSeed)) * 4.656612873e-10f; // 2^-31
}

/** Moves the generator on by `count` draws at once: k steps of x -> a x + c are one step of
    x -> A x + C, and the pair for 2k steps follows from the pair for k by squaring. */
void AnalogDelay::skipNoise (int count) noexcept
{
    std::uint32_t multiplier = 1, increment = 0;
    std::uint32_t stepMultiplier = kNoiseMultiplier, stepIncrement = kNoiseIncrement;
    for (auto k = static_cast<std::uint32_t> (std::max (count, 0)); k != 0; k >>= 1)
    {
        if ((k & 1u) != 0)
        {
            multiplier *= stepMultiplier;
            increment = increment * stepMultiplier + stepIncrement;
        }
        stepIncrement *= stepMultiplier + 1u;
        stepMultiplier *= stepMultiplier;
    }
    noiseSeed = noiseSeed * multiplier + increment;
}

void AnalogDelay::updateTargets() noexcept
{
    smoothers[kFeedback].target = freeze ? 1.0f : feedback;
    smoothers[kInputGain].target = freeze ? 0.0f : 1.0f;
    smoothers[kHighCut].target = 1.0f - std::exp (-kTwoPi * std::min (0.45f * sampleRate, highCutHz (warmth)) / sampleRate);
    smoothers[kDrive].target = 1.0f + 2.5f * warmth;
    smoothers[kDry].target = delay_line::dryTarget (mix);
    smoothers[kWet].target = delay_line::wetTarget (mix);
    smoothers[kWobble].target = wobble;
    smoothers[kNoise].target = 0.0002f + 0.0008f * warmth;
    targetDelay = std::min (96614.0f - 0.0044f * sampleRate, sampleRate * time);
    dirty = false;
}

float AnalogDelay::read (float delay) const noexcept
{
    return delay_line::readCubic (line.data(), kLineLength, writeIndex, std::clamp (delay, kMinReadDelay, kMaxReadDelay));
}

void AnalogDelay::process (float* left, float* right, int count) noexcept
{
    if (left == nullptr || count < 1 || (! enabled && enable.gain <= 0.0f))
        return;
    startBlock();

    const float wowDepth = kWowSeconds * sampleRate;
    const float flutterDepth = kFlutterSeconds * sampleRate;
    for (int i = 0; i < count; ++i)
    {
        const float g = enable.advance (enabled);
        const float fb = smoothers[kFeedback].next();
        const float hc = smoothers[kHighCut].next();
        const float drive = smoothers[kDrive].next();
        const float dry = smoothers[kDry].next();
        const float wet = smoothers[kWet].next();
        const float wob = smoothers[kWobble].next();
        const float inputGain = smoothers[kInputGain].next();
        const float noiseLevel = smoothers[kNoise].next();
        currentDelay += (targetDelay - currentDelay) * delayCoeff;

        wowPhase = delay_line::advancePhase (wowPhase, wowIncrement, 1.0f);
        flutterPhase = delay_line::advancePhase (flutterPhase, flutterIncrement, 1.0f);

        const float centre = currentDelay + wob * (wowDepth + flutterDepth);
        const float flutter = flutterDepth * std::sin (kTwoPi * flutterPhase);
        const float readL = read (centre + wob * (wowDepth * std::sin (kTwoPi * wowPhase) + flutter));
        const float readR = read (centre + wob * (wowDepth * std::cos (kTwoPi * wowPhase) + flutter));

        lowPassL[0] = flushTiny (lowPassL[0] + (readL - lowPassL[0]) * hc);
        lowPassL[1] = flushTiny (lowPassL[1] + (lowPassL[0] - lowPassL[1]) * hc);
        lowPassR[0] = flushTiny (lowPassR[0] + (readR - lowPassR[0]) * hc);
        lowPassR[1] = flushTiny (lowPassR[1] + (lowPassR[0] - lowPassR[1]) * hc);
        const float yL = lowPassL[1];
        const float yR = lowPassR[1];

        highPassOut = flushTiny (highPassCoeff * (highPassOut + yL - highPassPrevious));
        highPassPrevious = yL;
        feedbackSample = fastTanh (drive * highPassOut) / drive;

        const float wetL = fastTanh (drive * yL) / drive;
        const float wetR = fastTanh (drive * yR) / drive;

        const float inL = left[i];
        const float inR = right != nullptr ? right[i] : inL;
        advanceHissGate (0.5f * (inL + inR));
        line[static_cast<size_t> (writeIndex)] = fb * feedbackSample + g * inputGain * 0.5f * (inL + inR)
                                                 + g * noiseLevel * hissGain * noise();
        if (++writeIndex >= kLineLength)
            writeIndex = 0;

        delay_line::mixOutput (left, right, i, inL, inR, wetL, wetR, dry, wet, g);
    }

    if (! std::isfinite (feedbackSample + lowPassL[1] + lowPassR[1]) || std::fabs (lowPassL[1]) > 8.0f)
        clearLine();
    endBlock (count, delay_line::newestLoud (line.data(), kLineLength, writeIndex, count));
}

void AnalogDelay::startBlock() noexcept
{
    if (dirty)
        updateTargets();
    if (! primed)
    {
        snapSmoothers();
        currentDelay = targetDelay;
        primed = true;
    }
}

void AnalogDelay::advanceHissGate (float input) noexcept
{
    if (std::fabs (input) < kHissGateLevel)
        inputQuietSamples = std::min (inputQuietSamples + 1, hissHoldSamples);
    else
        inputQuietSamples = 0;
    // In at once (the first echo of the sound that opened it covers it), out with a fade.
    hissGain = hissWanted() ? 1.0f : approach (hissGain, 0.0f, hissStep);
}

/** The end of a fade-out drops the tail, so a delay switched on again starts from silence. */
void AnalogDelay::endBlock (int count, bool loud) noexcept
{
    quiet.note (loud, count);
    if (! enabled && enable.gain <= 0.0f)
        clearLine();
}

bool AnalogDelay::isQuiet() const noexcept
{
    if (! isActive())
        return true;
    const auto silent = [] (float x) { return std::fabs (x) < delay_line::kSilenceLevel; };
    return quiet.silent() && hissGain <= 0.0f && ! hissWanted() && silent (feedbackSample) && silent (lowPassL[0])
           && silent (lowPassL[1]) && silent (lowPassR[0]) && silent (lowPassR[1]) && silent (highPassOut)
           && silent (highPassPrevious);
}

void AnalogDelay::skipSilence (int count) noexcept
{
    if (count < 1 || ! isActive())
        return;
    startBlock();

    const bool moving = enable.gain != (enabled ? 1.0f : 0.0f)
                        || std::any_of (smoothers.begin(), smoothers.end(), [] (const auto& s) { return s.isMoving(); });
    if (moving)
        for (int i = 0; i < count; ++i)
        {
            enable.advance (enabled);
            for (auto& s : smoothers)
                s.next();
        }

    // The time glide never lands exactly; it stops once a step no longer changes it.
    for (int i = 0; i < count; ++i)
    {
        const float next = currentDelay + (targetDelay - currentDelay) * delayCoeff;
        if (next == currentDelay)
            break;
        currentDelay = next;
    }

    if (hissGain > 0.0f || hissWanted())
        for (int i = 0; i < count; ++i)
            advanceHissGate (0.0f);
    else
        inputQuietSamples = std::min (inputQuietSamples + count, hissHoldSamples);
    skipNoise (count);

    wowPhase = delay_line::advancePhase (wowPhase, wowIncrement, 1.0f, count);
    flutterPhase = delay_line::advancePhase (flutterPhase, flutterIncrement, 1.0f, count);
    endBlock (count, false);
}

} // namespace mup::dsp
