// Digital delay: targets, the time crossfade, tone filter, ping-pong feed and runaway guard.
#include "synth/dsp/DigitalDelay.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;
// Every read position is clamped to this window in `read` and `processRun`. The top sits a few
// samples inside kLineLength (192008), which leaves room for the cubic read's extra points.
constexpr float kMinReadDelay = 2.0f;
constexpr float kMaxReadDelay = 192005.0f;
} // namespace

void DigitalDelay::prepare (float rate) noexcept
{
    // A rate of zero or below falls back to 48 kHz, so toneCoef and crossfadeStep never divide by
    // zero.
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    // All five smoothers share one coefficient, taken from 0.008 s at this rate.
    const float coeff = onePoleCoeff (0.008f, sampleRate);
    for (auto& s : smoothers)
        s.coeff = coeff;
    enable.prepare (sampleRate);
    // The 30 ms crossfade as a progress step per sample: at 48 kHz this is 1/1440, so progress
    // climbs from 0 to 1 in 1440 samples.
    crossfadeStep = 1.0f / (0.03f * sampleRate);
    // No time reads further back than the longest delay (and the cubic read's last point), so the
    // lines are silent once that much silence has gone in, whatever time is set later.
    memory.length = std::min (kLineLength, static_cast<int> (sampleRate * ranges::digitalDelaySeconds.max) + 4);
    dirty = true;
    // reset recomputes the targets for the new rate and snaps them, so the rate change is not
    // heard as a glide or a time crossfade.
    reset();
}

void DigitalDelay::reset() noexcept
{
    clearLines();
    // updateTargets may start a crossfade (progress 0) when the time changed. The lines after it
    // cancel that crossfade, so after a reset the delay sits directly at the target time.
    updateTargets();
    fromDelay = toDelay;
    pendingDelay = -1.0f;
    progress = 1.0f;
    snapSmoothers();
    // The enable fade jumps to its end value, with no fade-in or fade-out.
    enable.gain = enabled ? 1.0f : 0.0f;
    // Marks the state as already snapped, so startBlock does not snap it again.
    primed = true;
    dirty = false;
}

void DigitalDelay::clearLines() noexcept
{
    lineL.fill (0.0f);
    lineR.fill (0.0f);
    writeIndex = 0;
    toneStateL = toneStateR = 0.0f;
    // Clears the record of written levels, which isQuiet and holdsOnlyZeros rely on.
    memory.clear();
}

void DigitalDelay::snapSmoothers() noexcept
{
    for (auto& s : smoothers)
        s.snap();
}

void DigitalDelay::setEnabled (bool shouldBeEnabled) noexcept
{
    // Switched on after a complete fade-out: start from silence, parameters jumping to their targets.
    if (shouldBeEnabled && ! enabled && enable.gain <= 0.0f)
    {
        clearLines();
        // The next startBlock then snaps the smoothers and the time, so the first block after
        // switching on has no glide from old settings.
        primed = false;
    }
    enabled = shouldBeEnabled;
}

void DigitalDelay::setTime (float seconds) noexcept
{
    // When storeClamped returns false, dirty is left as it is. The four value setters share this
    // pattern, and targets are only recomputed at the next startBlock.
    if (! storeClamped (time, seconds, ranges::digitalDelaySeconds.min, ranges::digitalDelaySeconds.max))
        return;
    dirty = true;
}

void DigitalDelay::setFeedback (float value) noexcept
{
    if (! storeClamped (feedback, value, ranges::digitalDelayFeedback.min, ranges::digitalDelayFeedback.max))
        return;
    dirty = true;
}

void DigitalDelay::setTone (float hz) noexcept
{
    if (! storeClamped (tone, hz, ranges::digitalDelayToneHz.min, ranges::digitalDelayToneHz.max))
        return;
    dirty = true;
}

void DigitalDelay::setMix (float value) noexcept
{
    if (! storeClamped (mix, value, ranges::digitalDelayMix.min, ranges::digitalDelayMix.max))
        return;
    dirty = true;
}

void DigitalDelay::setPingPong (bool on) noexcept
{
    // Unlike the value setters, this always marks dirty, even when the value is unchanged.
    pingPong = on;
    dirty = true;
}

// The index is clamped to the eight entries. For example, 5 gives 1 beat and any index above 7
// gives 2 beats.
float DigitalDelay::divisionBeats (int index) noexcept { return kDivBeats[static_cast<size_t> (std::clamp (index, 0, 7))]; }

float DigitalDelay::divisionSeconds (int index, float bpm) noexcept
{
    const float tempo = bpm > 1.0f ? bpm : 120.0f;
    // Example: index 5 (1 beat) at 120 bpm gives 0.5 s. Index 7 (2 beats) at 40 bpm gives 3 s,
    // which the clamp cuts to 2 s.
    return std::clamp (divisionBeats (index) * 60.0f / tempo, 0.02f, 2.0f);
}

float DigitalDelay::toneCoef (float hz) const noexcept
{
    // One-pole coefficient 1 - exp(-2π·fc/fs), with the cutoff capped at 0.45·fs. Example: 5000 Hz
    // at 48 kHz gives 1 - exp(-0.6545), about 0.48.
    return 1.0f - std::exp (-kTwoPi * std::min (0.45f * sampleRate, hz) / sampleRate);
}

void DigitalDelay::updateTargets() noexcept
{
    smoothers[kFeedback].target = feedback;
    smoothers[kTone].target = toneCoef (tone);
    smoothers[kDry].target = delay_line::dryTarget (mix);
    smoothers[kWet].target = delay_line::wetTarget (mix);
    smoothers[kPingPong].target = pingPong ? 1.0f : 0.0f;

    // Delay in samples. For example, 0.375 s at 48 kHz is 18000 samples.
    const float newDelay = std::min (sampleRate * time, kMaxDelaySamples);
    if (newDelay != toDelay)
    {
        // A new crossfade starts only when none is running, and it starts from the current target.
        // Otherwise the newest time waits in pendingDelay and overwrites any older pending time.
        if (progress >= 1.0f)
        {
            fromDelay = toDelay;
            toDelay = newDelay;
            progress = 0.0f;
            pendingDelay = -1.0f;
        }
        else
        {
            pendingDelay = newDelay;
        }
    }
    dirty = false;
}

float DigitalDelay::read (const std::array<float, kLineLength>& line, float delay) const noexcept
{
    // The clamp keeps even a zero or very short time at least 2 samples back.
    return delay_line::readCubic (line.data(), kLineLength, writeIndex, std::clamp (delay, kMinReadDelay, kMaxReadDelay));
}

void DigitalDelay::process (float* left, float* right, int count) noexcept
{
    // The buffers are left untouched when the left pointer is null, the count is empty, or the
    // delay is off and fully faded out.
    if (left == nullptr || count < 1 || (! enabled && enable.gain <= 0.0f))
        return;
    startBlock();

    // The predicate chooses between processRun over stretches of up to kRun samples and
    // processSample one sample at a time. The reference path forces the per-sample route.
    delay_line::processInRuns (
        left, right, count, kRun, [this] { return ! referencePath && canRun(); },
        [this] (float* l, float* r, int n) { processRun (l, r, n); }, [this] (float* l, float* r, int i) { processSample (l, r, i); });

    // Runaway or non-finite repeats clear the lines.
    if (! std::isfinite (toneStateL + toneStateR) || std::fabs (toneStateL) > 8.0f || std::fabs (toneStateR) > 8.0f)
        clearLines();
    // The levels of the count samples just written, taken after any clear above, feed the line
    // memory that isQuiet checks.
    const auto writtenL = delay_line::newestLevel (lineL.data(), kLineLength, writeIndex, count);
    const auto writtenR = delay_line::newestLevel (lineR.data(), kLineLength, writeIndex, count);
    endBlock (count, { writtenL.nonZero || writtenR.nonZero, writtenL.loud || writtenR.loud });
}

/** Nothing glides, fades or crossfades, and the time reaches back past a run (at all but the lowest rates). */
bool DigitalDelay::canRun() const noexcept
{
    // A time of more than 68 samples (kRun + 4) keeps every read of a run behind the samples that
    // run writes. The enable gain must also sit at its end value.
    return progress >= 1.0f && toDelay > static_cast<float> (kRun + 4) && enable.gain == (enabled ? 1.0f : 0.0f)
           && std::none_of (smoothers.begin(), smoothers.end(), [] (const TwoStageSmoother& s) { return s.isMoving(); });
}

/** One sample, with everything that glides stepped. */
void DigitalDelay::processSample (float* left, float* right, int i) noexcept
{
    // The fade gain moves one sample toward on or off. It scales only the input fed into the
    // lines, not the feedback.
    const float g = enable.advance (enabled);
    const float fb = smoothers[kFeedback].next();
    const float toneCoeff = smoothers[kTone].next();
    const float dry = smoothers[kDry].next();
    const float wet = smoothers[kWet].next();
    const float pp = smoothers[kPingPong].next();

    float delayedL = 0.0f;
    float delayedR = 0.0f;
    // Steps the crossfade once per sample. During a crossfade both taps are read and blended by
    // the raised-cosine weight.
    const CrossfadeStep x = stepCrossfade();
    if (x.running)
    {
        delayedL = (1.0f - x.weight) * read (lineL, x.from) + x.weight * read (lineL, x.to);
        delayedR = (1.0f - x.weight) * read (lineR, x.from) + x.weight * read (lineR, x.to);
    }
    else
    {
        delayedL = read (lineL, x.to);
        delayedR = read (lineR, x.to);
    }

    // One-pole low-pass on each repeat, so every trip round the feedback loop is darker.
    toneStateL = flushTiny (toneStateL + (delayedL - toneStateL) * toneCoeff);
    toneStateR = flushTiny (toneStateR + (delayedR - toneStateR) * toneCoeff);
    const float tL = toneStateL;
    const float tR = toneStateR;

    const float inL = left[i];
    // With no right buffer, the left input stands in for the right.
    const float inR = right != nullptr ? right[i] : inL;
    const float mid = 0.5f * (inL + inR);
    const auto w = static_cast<size_t> (writeIndex);
    // At pp = 1 the left line takes the right tone output and the mono mid, and the right line
    // takes the left output and no input, so echoes alternate sides. At pp = 0 each line feeds
    // back into itself.
    lineL[w] = fb * (pp * tR + (1.0f - pp) * tL) + g * (pp * mid + (1.0f - pp) * inL);
    lineR[w] = fb * (pp * tL + (1.0f - pp) * tR) + g * (1.0f - pp) * inR;
    // The write head wraps at kLineLength.
    if (++writeIndex >= kLineLength)
        writeIndex = 0;

    delay_line::mixOutput (left, right, i, inL, inR, tL, tR, dry, wet, g);
}

/** A run of samples once everything has settled: the same arithmetic as `processSample`, a stage
    at a time, every read at the one settled time. */
void DigitalDelay::processRun (float* left, float* right, int count) noexcept
{
    // canRun has already checked that nothing moves, so the settled values (the smoothers'
    // `second`, the fade gain) equal what per-sample stepping would return.
    const float g = enable.gain;
    const float fb = smoothers[kFeedback].second;
    const float toneCoeff = smoothers[kTone].second;
    const float dry = smoothers[kDry].second;
    const float wet = smoothers[kWet].second;
    const float pp = smoothers[kPingPong].second;

    std::array<float, kRun> delays, tL, tR;
    std::fill_n (delays.begin(), count, std::clamp (toDelay, kMinReadDelay, kMaxReadDelay));
    delay_line::CubicRun<kRun> reads;
    // All reads of the run happen before any write. This matches the per-sample order only because
    // toDelay reaches back further than the run.
    reads.gather (lineL.data(), kLineLength, writeIndex, delays.data(), count);
    reads.interpolate (tL.data(), count);
    reads.gather (lineR.data(), kLineLength, writeIndex, delays.data(), count);
    reads.interpolate (tR.data(), count);

    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        toneStateL = flushTiny (toneStateL + (tL[k] - toneStateL) * toneCoeff);
        toneStateR = flushTiny (toneStateR + (tR[k] - toneStateR) * toneCoeff);
        tL[k] = toneStateL;
        tR[k] = toneStateR;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const float inL = left[i];
        const float inR = right != nullptr ? right[i] : inL;
        const float mid = 0.5f * (inL + inR);
        const auto w = static_cast<size_t> (writeIndex);
        lineL[w] = fb * (pp * tR[k] + (1.0f - pp) * tL[k]) + g * (pp * mid + (1.0f - pp) * inL);
        lineR[w] = fb * (pp * tL[k] + (1.0f - pp) * tR[k]) + g * (1.0f - pp) * inR;
        if (++writeIndex >= kLineLength)
            writeIndex = 0;
        delay_line::mixOutput (left, right, i, inL, inR, tL[k], tR[k], dry, wet, g);
    }
}

void DigitalDelay::startBlock() noexcept
{
    // Setter changes since the last block take effect here, once per block.
    if (dirty)
        updateTargets();
    if (! primed)
    {
        snapSmoothers();
        fromDelay = toDelay;
        pendingDelay = -1.0f;
        progress = 1.0f;
        primed = true;
    }
}

DigitalDelay::CrossfadeStep DigitalDelay::stepCrossfade() noexcept
{
    // When no crossfade runs, the tap sits at toDelay with weight 1.
    if (progress >= 1.0f)
        return { toDelay, toDelay, 1.0f, false };
    progress = std::min (progress + crossfadeStep, 1.0f);
    // The weight is 0.5 - 0.5·cos(π·progress): 0 at the start, 0.5 halfway, 1 at the end. The step
    // is captured before the handoff below, so the final sample still blends to the old target.
    const CrossfadeStep step { fromDelay, toDelay, 0.5f - 0.5f * std::cos (kPi * progress), true };
    // A pending time starts its own crossfade from the target just reached, on the next sample.
    if (progress >= 1.0f && pendingDelay >= 0.0f)
    {
        fromDelay = toDelay;
        toDelay = pendingDelay;
        pendingDelay = -1.0f;
        progress = 0.0f;
    }
    return step;
}

/** The end of a fade-out drops the tail, so a delay switched on again starts from silence. */
void DigitalDelay::endBlock (int count, delay_line::SpanLevel written) noexcept
{
    memory.note (written, count);
    // A finished fade-out drops the tail, so switching on again starts from silence.
    if (! enabled && enable.gain <= 0.0f)
        clearLines();
}

bool DigitalDelay::isQuiet() const noexcept
{
    if (! isActive())
        return true;
    return memory.silent() && std::fabs (toneStateL) < delay_line::kSilenceLevel
           && std::fabs (toneStateR) < delay_line::kSilenceLevel;
}

void DigitalDelay::skipSilence (int count) noexcept
{
    if (count < 1 || ! isActive())
        return;
    startBlock();
    // Checks the same conditions as canRun: a fade, a crossfade or a smoother still moving.
    const bool moving = enable.gain != (enabled ? 1.0f : 0.0f) || progress < 1.0f
                        || std::any_of (smoothers.begin(), smoothers.end(), [] (const auto& s) { return s.isMoving(); });
    if (moving)
    {
        // Steps fades, glides and the crossfade sample by sample, exactly as processSample would,
        // without touching the lines.
        for (int i = 0; i < count; ++i)
        {
            enable.advance (enabled);
            for (auto& s : smoothers)
                s.next();
            stepCrossfade();
        }
    }
    memory.noteSkipped (count);
    if (! enabled && enable.gain <= 0.0f)
        clearLines();
}

bool DigitalDelay::holdsOnlyZeros() const noexcept
{
    // Compares exactly against zero, unlike isQuiet's threshold, so a tiny residue still counts as
    // content.
    return ! isActive() || (memory.onlyZeros() && toneStateL == 0.0f && toneStateR == 0.0f);
}

} // namespace mup::dsp
