// Analog delay: targets, wow and flutter reads, darkened saturating feedback, hiss and freeze.
#include "synth/dsp/AnalogDelay.h"
#include "synth/dsp/FastMath.h"
#include "synth/dsp/ForceInline.h"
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
} // namespace

void AnalogDelay::prepare (float rate) noexcept
{
    // A rate of zero or below falls back to 48 kHz, so every coefficient derived from it stays
    // finite.
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    // Parameter glides use an 8 ms one-pole, and the delay time uses the slower 150 ms one-pole.
    const float coeff = onePoleCoeff (0.008f, sampleRate);
    for (auto& s : smoothers)
        s.coeff = coeff;
    delayCoeff = onePoleCoeff (0.15f, sampleRate);
    // Per-sample phase steps for a 0.55 Hz wow and a 6.3 Hz flutter, with phases wrapping at 1.
    wowIncrement = 0.55f / sampleRate;
    flutterIncrement = 6.3f / sampleRate;
    // Coefficient of the 90 Hz feedback high-pass: exp(-2π·90/rate).
    highPassCoeff = std::exp (-565.4867f / sampleRate);
    enable.prepare (sampleRate);
    dirty = true;
    // Resetting recomputes the targets and snaps everything to them, so the first block starts
    // settled instead of gliding from the defaults.
    reset();
}

void AnalogDelay::reset() noexcept
{
    clearLine();
    wowPhase = flutterPhase = 0.0f;
    updateTargets();
    snapSmoothers();
    // The time starts at its target, not gliding up from zero.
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
}

void AnalogDelay::snapSmoothers() noexcept
{
    for (auto& s : smoothers)
        s.snap();
}

void AnalogDelay::setEnabled (bool shouldBeEnabled) noexcept
{
    // Switching on after the fade-out has fully finished starts from an empty line and unprimed,
    // so the next block snaps the smoothers and the delay time to their targets. Switching on
    // mid-fade keeps the tail.
    if (shouldBeEnabled && ! enabled && enable.gain <= 0.0f)
    {
        clearLine();
        primed = false;
    }
    enabled = shouldBeEnabled;
}

void AnalogDelay::setTime (float seconds) noexcept
{
    // The targets are recomputed only when storeClamped returns true; otherwise the dirty flag is
    // left as it is.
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
    // Marks the targets dirty even when the freeze state is unchanged.
    dirty = true;
}

float AnalogDelay::highCutHz (float w) noexcept
{
    // Negative warmth gives the open 7500 Hz, and warmth above 1 counts as 1. For example, warmth
    // 0.55 gives 7500·0.16^0.55 ≈ 2740 Hz.
    return w < 0.0f ? 7500.0f : 7500.0f * std::pow (0.16f, std::min (w, 1.0f));
}

MUP_DSP_INLINE float AnalogDelay::noise() noexcept
{
    // A linear congruential step whose seed persists across blocks and resets.
    noiseSeed = noiseSeed * kNoiseMultiplier + kNoiseIncrement;
    // Read as a signed 32-bit value and scaled by 2^-31, the result lies in [-1, 1).
    return static_cast<float> (static_cast<std::int32_t> (noiseSeed)) * 4.656612873e-10f; // 2^-31
}

void AnalogDelay::updateTargets() noexcept
{
    // Freeze holds the loop at unity and shuts the input, but the hiss still goes onto the tape.
    smoothers[kFeedback].target = freeze ? 1.0f : feedback;
    smoothers[kInputGain].target = freeze ? 0.0f : 1.0f;
    // One-pole coefficient 1-exp(-2π·fc/rate), with the cutoff kept at or below 0.45 of the rate.
    smoothers[kHighCut].target = 1.0f - std::exp (-kTwoPi * std::min (0.45f * sampleRate, highCutHz (warmth)) / sampleRate);
    smoothers[kDrive].target = 1.0f + 2.5f * warmth;
    smoothers[kDry].target = delay_line::dryTarget (mix);
    smoothers[kWet].target = delay_line::wetTarget (mix);
    smoothers[kWobble].target = wobble;
    smoothers[kNoise].target = 0.0002f + 0.0008f * warmth;
    // The time in samples, capped 0.0044 s (wow plus flutter depth) below 96614. At 48 kHz, 0.28 s
    // gives 13440 samples and the cap is about 96403.
    targetDelay = std::min (96614.0f - 0.0044f * sampleRate, sampleRate * time);
    dirty = false;
}

float AnalogDelay::read (float delay) const noexcept
{
    // Every read is kept between 2 and 96619 samples, inside the 96622-sample line.
    return delay_line::readCubic (line.data(), kLineLength, writeIndex, std::clamp (delay, kMinReadDelay, kMaxReadDelay));
}

void AnalogDelay::process (float* left, float* right, int count) noexcept
{
    // With no buffer, no samples, or the delay off and faded out, the input passes through
    // untouched.
    if (left == nullptr || count < 1 || (! enabled && enable.gain <= 0.0f))
        return;
    startBlock();

    // Settled stretches go to processRun a run at a time; otherwise processSample steps each
    // sample, and the reference path always steps per sample.
    delay_line::processInRuns (
        left, right, count, kRun, [this] { return ! referencePath && canRun(); },
        [this] (float* l, float* r, int n) { processRun (l, r, n); }, [this] (float* l, float* r, int i) { processSample (l, r, i); });

    // A non-finite or runaway loop, above 8 in the left repeat filter, is emptied rather than
    // carried into the next block.
    if (! std::isfinite (feedbackSample + lowPassL[1] + lowPassR[1]) || std::fabs (lowPassL[1]) > 8.0f)
        clearLine();
    // The end of a fade-out drops the tail, so a delay switched on again starts from silence.
    if (! enabled && enable.gain <= 0.0f)
        clearLine();
}

/** Nothing glides or fades, the delay time has come as near its target as its glide gets, and every
    read reaches back past a run (the shortest time does, but at the lowest rates). */
bool AnalogDelay::canRun() const noexcept
{
    // The 68-sample minimum keeps every read behind the run's own writes. At 48 kHz the shortest
    // time of 0.04 s is 1920 samples. The last test holds once another glide step no longer
    // changes the float.
    return currentDelay > static_cast<float> (kRun + 4) && enable.gain == (enabled ? 1.0f : 0.0f)
           && std::none_of (smoothers.begin(), smoothers.end(), [] (const TwoStageSmoother& s) { return s.isMoving(); })
           && currentDelay + (targetDelay - currentDelay) * delayCoeff == currentDelay;
}

/** Wow and flutter for the next sample: both phases move on, and their sines follow. */
MUP_DSP_INLINE AnalogDelay::Wobble AnalogDelay::nextWobble() noexcept
{
    // The rotors need the phases from before the step to advance to the new ones.
    const float wowFrom = wowPhase;
    const float flutterFrom = flutterPhase;
    wowPhase = delay_line::advancePhase (wowPhase, wowIncrement, 1.0f);
    flutterPhase = delay_line::advancePhase (flutterPhase, flutterIncrement, 1.0f);
    if (referencePath)
        return { std::sin (kTwoPi * wowPhase), std::cos (kTwoPi * wowPhase), std::sin (kTwoPi * flutterPhase) };
    wowRotor.advance (wowFrom, wowPhase);
    flutterRotor.advance (flutterFrom, flutterPhase);
    return { static_cast<float> (wowRotor.sine()), static_cast<float> (wowRotor.cosine()), static_cast<float> (flutterRotor.sine()) };
}

/** One sample, with everything that glides stepped. */
void AnalogDelay::processSample (float* left, float* right, int i) noexcept
{
    // At 48 kHz the wow depth is 192 samples and the flutter depth 19.2.
    const float wowDepth = kWowSeconds * sampleRate;
    const float flutterDepth = kFlutterSeconds * sampleRate;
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

    const Wobble m = nextWobble();
    // The centre sits one full swing past the current time, so the modulation never reads nearer
    // than currentDelay.
    const float centre = currentDelay + wob * (wowDepth + flutterDepth);
    const float flutter = flutterDepth * m.flutterSine;
    // The left head follows the wow sine and the right the wow cosine, a quarter cycle apart,
    // which gives width from one mono line.
    const float readL = read (centre + wob * (wowDepth * m.wowSine + flutter));
    const float readR = read (centre + wob * (wowDepth * m.wowCosine + flutter));

    // Two cascaded one-poles per channel darken the repeats, both with the smoothed high-cut
    // coefficient.
    lowPassL[0] = flushTiny (lowPassL[0] + (readL - lowPassL[0]) * hc);
    lowPassL[1] = flushTiny (lowPassL[1] + (lowPassL[0] - lowPassL[1]) * hc);
    lowPassR[0] = flushTiny (lowPassR[0] + (readR - lowPassR[0]) * hc);
    lowPassR[1] = flushTiny (lowPassR[1] + (lowPassR[0] - lowPassR[1]) * hc);
    const float yL = lowPassL[1];
    const float yR = lowPassR[1];

    // Only the left filtered repeat feeds the loop, through the high-pass and then the saturator.
    highPassOut = flushTiny (highPassCoeff * (highPassOut + yL - highPassPrevious));
    highPassPrevious = yL;
    // Dividing by the drive keeps small signals at unity gain, while large ones flatten toward
    // ±1/drive.
    feedbackSample = fastTanh (drive * highPassOut) / drive;

    const float wetL = fastTanh (drive * yL) / drive;
    const float wetR = fastTanh (drive * yR) / drive;

    const float inL = left[i];
    const float inR = right != nullptr ? right[i] : inL;
    // The line takes the mono mix of the input at half level. The input and the hiss both scale
    // with the enable fade, so they stop going in once the delay is faded out.
    line[static_cast<size_t> (writeIndex)] = fb * feedbackSample + g * inputGain * 0.5f * (inL + inR) + g * noiseLevel * noise();
    if (++writeIndex >= kLineLength)
        writeIndex = 0;

    delay_line::mixOutput (left, right, i, inL, inR, wetL, wetR, dry, wet, g);
}

/** A run of samples once everything has settled: the same arithmetic as `processSample`, a stage
    at a time. Every read reaches back at least the shortest time (0.04 s), far past the run's start,
    so all of them can come before any of the run's writes. */
MUP_DSP_WIDE void AnalogDelay::processRun (float* left, float* right, int count) noexcept
{
    const float wowDepth = kWowSeconds * sampleRate;
    const float flutterDepth = kFlutterSeconds * sampleRate;
    // canRun guaranteed that no smoother or fade is moving, so the settled values stand for every
    // sample of the run.
    const float g = enable.gain;
    const float fb = smoothers[kFeedback].second;
    const float hc = smoothers[kHighCut].second;
    const float drive = smoothers[kDrive].second;
    const float dry = smoothers[kDry].second;
    const float wet = smoothers[kWet].second;
    const float wob = smoothers[kWobble].second;
    const float inputGain = smoothers[kInputGain].second;
    const float noiseLevel = smoothers[kNoise].second;
    // The delay time is no longer moving, so the centre is one value for the whole run.
    const float centre = currentDelay + wob * (wowDepth + flutterDepth);

    std::array<float, kRun> readL, readR, wetL, wetR, loop {};
    for (int i = 0; i < count; ++i)
    {
        const Wobble m = nextWobble();
        const float flutter = flutterDepth * m.flutterSine;
        // The same clamp that read applies per sample.
        readL[static_cast<size_t> (i)] = std::clamp (centre + wob * (wowDepth * m.wowSine + flutter), kMinReadDelay, kMaxReadDelay);
        readR[static_cast<size_t> (i)] = std::clamp (centre + wob * (wowDepth * m.wowCosine + flutter), kMinReadDelay, kMaxReadDelay);
    }
    delay_line::CubicRun<kRun> reads;
    // All reads come before any write of this run, which is valid because each reaches back more
    // than the run's length.
    reads.gather (line.data(), kLineLength, writeIndex, readL.data(), count);
    reads.interpolate (readL.data(), count);
    reads.gather (line.data(), kLineLength, writeIndex, readR.data(), count);
    reads.interpolate (readR.data(), count);

    for (int i = 0; i < count; ++i)
    {
        lowPassL[0] = flushTiny (lowPassL[0] + (readL[static_cast<size_t> (i)] - lowPassL[0]) * hc);
        lowPassL[1] = flushTiny (lowPassL[1] + (lowPassL[0] - lowPassL[1]) * hc);
        lowPassR[0] = flushTiny (lowPassR[0] + (readR[static_cast<size_t> (i)] - lowPassR[0]) * hc);
        lowPassR[1] = flushTiny (lowPassR[1] + (lowPassR[0] - lowPassR[1]) * hc);
        readL[static_cast<size_t> (i)] = lowPassL[1];
        readR[static_cast<size_t> (i)] = lowPassR[1];
        // The feedback high-pass is recursive, so it stays in this sequential loop.
        highPassOut = flushTiny (highPassCoeff * (highPassOut + lowPassL[1] - highPassPrevious));
        highPassPrevious = lowPassL[1];
        loop[static_cast<size_t> (i)] = highPassOut;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        loop[k] = fastTanh (drive * loop[k]) / drive;
        wetL[k] = fastTanh (drive * readL[k]) / drive;
        wetR[k] = fastTanh (drive * readR[k]) / drive;
    }
    // The last saturated loop value carries over, so a per-sample step that follows continues from
    // the same state.
    feedbackSample = loop[static_cast<size_t> (count - 1)];

    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right != nullptr ? right[i] : inL;
        // The writes happen after all the reads, in the same order and with the same terms as
        // processSample.
        line[static_cast<size_t> (writeIndex)] = fb * loop[static_cast<size_t> (i)] + g * inputGain * 0.5f * (inL + inR) + g * noiseLevel * noise();
        if (++writeIndex >= kLineLength)
            writeIndex = 0;
        delay_line::mixOutput (left, right, i, inL, inR, wetL[static_cast<size_t> (i)], wetR[static_cast<size_t> (i)], dry, wet, g);
    }
}

void AnalogDelay::startBlock() noexcept
{
    // Setters only mark the targets dirty; they are recomputed here once per block, on the audio
    // side.
    if (dirty)
        updateTargets();
    // After a switch-on from silence, the smoothers and the time jump to their targets instead of
    // gliding from stale values.
    if (! primed)
    {
        snapSmoothers();
        currentDelay = targetDelay;
        primed = true;
    }
    // Each block restarts the rotors from the stored phases.
    wowRotor.start (wowPhase);
    flutterRotor.start (flutterPhase);
}

} // namespace mup::dsp
