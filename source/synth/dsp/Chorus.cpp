// Chorus: voice targets, smoothing and the per-sample multi-tap read.
#include "synth/dsp/Chorus.h"
#include "synth/dsp/ForceInline.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterPi = 0.78539816f;
constexpr float kSqrt2 = 1.41421356f;
constexpr float kMinReadDelay = 2.0f;
constexpr float kMaxReadDelay = 3221.0f;
constexpr std::array<float, Chorus::kMaxVoices> kBaseDelaySeconds { 0.011f, 0.0155f, 0.020f, 0.0245f };
} // namespace

void Chorus::prepare (float newRate) noexcept
{
    // A rate of zero or below falls back to 48 kHz, so the coefficients and the sample counts
    // derived below never divide by zero.
    sampleRate = newRate > 0.0f ? newRate : 48000.0f;
    const float fast = onePoleCoeff (0.008f, sampleRate);
    // An 8 ms glide is shared by the LFO increment, the dry and wet gains and every voice's pan
    // gains. Depth takes 50 ms, voice gains 40 ms and phase offsets 300 ms.
    increment.coeff = dry.coeff = wet.coeff = fast;
    depthSamples.coeff = onePoleCoeff (0.05f, sampleRate);
    for (auto& v : voiceState)
    {
        v.gain.coeff = onePoleCoeff (0.04f, sampleRate);
        v.phase.coeff = onePoleCoeff (0.3f, sampleRate);
        v.left.coeff = v.right.coeff = fast;
    }
    for (size_t k = 0; k < baseDelay.size(); ++k)
        baseDelay[k] = kBaseDelaySeconds[k] * sampleRate;
    enable.prepare (sampleRate);
    dirty = true;
    reset();
}

void Chorus::reset() noexcept
{
    clearLine();
    lfoPhase = 0.0f;
    updateTargets();
    // Snapping makes the first block start at the targets instead of gliding from defaults.
    // Setting `primed` then stops `startBlock` from snapping a second time.
    snapAll();
    enable.gain = enabled ? 1.0f : 0.0f;
    primed = true;
    dirty = false;
}

void Chorus::snapAll() noexcept
{
    for (auto* s : { &increment, &depthSamples, &dry, &wet })
        s->snap();
    for (auto& v : voiceState)
        for (auto* s : { &v.gain, &v.phase, &v.left, &v.right })
            s->snap();
}

void Chorus::setEnabled (bool shouldBeEnabled) noexcept
{
    // Switching on only after a fade-out has fully finished clears the line and unprimes, so the
    // next `startBlock` snaps every smoother to its current target. Switching on during a fade-out
    // keeps the line and the glides as they are.
    if (shouldBeEnabled && ! enabled && enable.gain <= 0.0f)
    {
        clearLine();
        primed = false;
    }
    enabled = shouldBeEnabled;
}

void Chorus::setRate (float hz) noexcept
{
    if (! storeClamped (rate, hz, ranges::chorusRateHz.min, ranges::chorusRateHz.max))
        return;
    dirty = true;
}

void Chorus::setDepth (float seconds) noexcept
{
    if (! storeClamped (depth, seconds, ranges::chorusDepthSeconds.min, ranges::chorusDepthSeconds.max))
        return;
    dirty = true;
}

void Chorus::setVoices (int count) noexcept
{
    // The count is clamped to chorusMinVoices..4. It always marks the targets dirty, even when the
    // count has not changed.
    voices = std::clamp (count, ranges::chorusMinVoices, kMaxVoices);
    dirty = true;
}

void Chorus::setWidth (float value) noexcept
{
    if (! storeClamped (width, value, ranges::chorusWidth.min, ranges::chorusWidth.max))
        return;
    dirty = true;
}

void Chorus::setMix (float value) noexcept
{
    if (! storeClamped (mix, value, ranges::chorusMix.min, ranges::chorusMix.max))
        return;
    dirty = true;
}

float Chorus::voicePan (int voice, int count, float w) noexcept
{
    if (count < 2)
        return 0.0f;
    // At width 0.8 with three voices, the pans come out as -0.8, 0 and 0.8. A single voice stays
    // centred.
    return (2.0f * static_cast<float> (voice) / static_cast<float> (count - 1) - 1.0f) * std::clamp (w, 0.0f, 1.0f);
}

void Chorus::updateTargets() noexcept
{
    // The LFO increment is in cycles per sample. For example, 0.8 Hz at 48 kHz gives about
    // 1.67e-5.
    increment.target = rate / sampleRate;
    // The depth becomes a sweep in samples. For example, 2.5 ms at 48 kHz gives 120 samples.
    depthSamples.target = sampleRate * depth;
    dry.target = delay_line::dryTarget (mix);
    wet.target = delay_line::wetTarget (mix);
    const int n = voices;
    for (int k = 0; k < kMaxVoices; ++k)
    {
        auto& v = voiceState[static_cast<size_t> (k)];
        if (k >= n)
        {
            v.gain.target = 0.0f; // the other targets stay where they were, so a returning voice does not jump
            continue;
        }
        // Equal-power voice gains keep the summed level steady as voices change. With 4 voices
        // each gain is 0.5.
        v.gain.target = 1.0f / std::sqrt (static_cast<float> (n));
        // Phase offsets are spread evenly over one LFO cycle. With 4 voices they are 0, 0.25, 0.5
        // and 0.75.
        v.phase.target = static_cast<float> (k) / static_cast<float> (n);
        // Pan maps to an angle between 0 and pi/2. A pan of 0 gives pi/4, where the left and right
        // gains are both exactly 1. A pan of -1 gives sqrt2 on the left and 0 on the right.
        const float angle = (1.0f + voicePan (k, n, width)) * kQuarterPi;
        v.left.target = kSqrt2 * std::cos (angle);
        v.right.target = kSqrt2 * std::sin (angle);
    }
    dirty = false;
}

void Chorus::process (float* left, float* right, int count) noexcept
{
    // When the chorus is off and fully faded, the buffers are left untouched. A null right buffer
    // means mono.
    if (left == nullptr || count < 1 || (! enabled && enable.gain <= 0.0f))
        return;
    startBlock();

    // The reference path forces every sample through `processSample`.
    delay_line::processInRuns (
        left, right, count, kRun, [this] { return ! referencePath && canRun(); },
        [this] (float* l, float* r, int n) { processRun (l, r, n); }, [this] (float* l, float* r, int i) { processSample (l, r, i); });

    // Only the samples written during this block are measured. `memory` ages everything older.
    endBlock (count, delay_line::newestLevel (line.data(), kLineLength, writeIndex, count));
}

/** Nothing glides or fades, and the shortest delay reaches back past a run (at all but the lowest rates). */
bool Chorus::canRun() const noexcept
{
    // `processRun` gathers every read of a run before any of its writes. For that to work, every
    // point read must already lie in the line, and the 68-sample margin covers the 64-sample run
    // plus the cubic's extra points. The depth term never shortens a delay, because 0.5 + 0.5·sin
    // is never below zero.
    if (enable.gain != (enabled ? 1.0f : 0.0f) || baseDelay[0] <= static_cast<float> (kRun + 4))
        return false;
    for (const auto* s : { &increment, &depthSamples, &dry, &wet })
        if (s->isMoving())
            return false;
    for (const auto& v : voiceState)
        for (const auto* s : { &v.gain, &v.phase, &v.left, &v.right })
            if (s->isMoving())
                return false;
    return true;
}

MUP_DSP_INLINE void Chorus::advanceLfo (float inc) noexcept
{
    const float from = lfoPhase;
    lfoPhase = delay_line::advancePhase (lfoPhase, inc, 1.0f);
    // The rotor is told the old and the new phase, wrap included, so its cosine and sine keep
    // following `lfoPhase`.
    lfoRotor.advance (from, lfoPhase);
}

/** One sample with everything that glides stepped; the voices take the library's sine, as their
    phase offsets may be moving. */
void Chorus::processSample (float* left, float* right, int i) noexcept
{
    const float g = enable.advance (enabled);
    const float inc = increment.next();
    const float d = depthSamples.next();
    const float dryGain = dry.next();
    const float wetGain = wet.next();
    advanceLfo (inc);

    float wetL = 0.0f;
    float wetR = 0.0f;
    for (size_t k = 0; k < voiceState.size(); ++k)
    {
        auto& v = voiceState[k];
        const float gain = v.gain.next();
        const float offset = v.phase.next();
        const float leftGain = v.left.next();
        const float rightGain = v.right.next();
        // A silent voice still steps its smoothers above, so its offset and pan keep gliding. Only
        // the read is skipped.
        if (gain <= 0.0f)
            continue;
        // The delay sweeps from the base delay up to base plus depth. For voice 0 at 48 kHz with a
        // depth of 120 samples, that is 528 to 648 samples.
        const float delay = baseDelay[k] + d * (0.5f + 0.5f * std::sin (kTwoPi * (lfoPhase + offset)));
        // The clamp holds the delay to readCubic's contract of 2..length-3.
        const float tap = gain * delay_line::readCubic (line.data(), kLineLength, writeIndex, std::clamp (delay, kMinReadDelay, kMaxReadDelay));
        wetL += tap * leftGain;
        wetR += tap * rightGain;
    }

    const float inL = left[i];
    const float inR = right != nullptr ? right[i] : inL;
    // The write comes after the reads, so a delay of 1 is the previous sample. The line stores the
    // faded mono sum, which lets a fade-out drain it.
    line[static_cast<size_t> (writeIndex)] = g * 0.5f * (inL + inR);
    if (++writeIndex >= kLineLength)
        writeIndex = 0;

    delay_line::mixOutput (left, right, i, inL, inR, wetL, wetR, dryGain, wetGain, g);
}

/** A run of samples once everything has settled: the same arithmetic as `processSample`, a voice
    at a time, each voice's sine the LFO's rotor turned by the voice's offset. */
void Chorus::processRun (float* left, float* right, int count) noexcept
{
    // `canRun` has ensured nothing is moving, so each smoother's second stage is read once instead
    // of being stepped.
    const float g = enable.gain;
    const float inc = increment.second;
    const float d = depthSamples.second;

    // The LFO's cosine and sine are computed once per run and shared by all voices.
    std::array<double, kRun> lfoCos, lfoSin;
    for (int i = 0; i < count; ++i)
    {
        advanceLfo (inc);
        lfoCos[static_cast<size_t> (i)] = lfoRotor.cosine();
        lfoSin[static_cast<size_t> (i)] = lfoRotor.sine();
    }

    std::array<float, kRun> wetL {}, wetR {}, sines, delays, values;
    delay_line::CubicRun<kRun> reads;
    for (size_t k = 0; k < voiceState.size(); ++k)
    {
        const auto& v = voiceState[k];
        const float gain = v.gain.second;
        if (gain <= 0.0f)
            continue;
        auto& turn = voiceTurn[k];
        // The turn is recomputed only when the settled offset changes. Its initial -1 never equals
        // an offset target, which lies in 0..1, so the first use always computes it.
        if (turn.offset != v.phase.second)
        {
            turn.offset = v.phase.second;
            turn.c = std::cos (6.283185307179586 * static_cast<double> (turn.offset));
            turn.s = std::sin (6.283185307179586 * static_cast<double> (turn.offset));
        }
        for (int i = 0; i < count; ++i)
            sines[static_cast<size_t> (i)] = static_cast<float> (lfoSin[static_cast<size_t> (i)] * turn.c + lfoCos[static_cast<size_t> (i)] * turn.s);
        for (int i = 0; i < count; ++i)
            delays[static_cast<size_t> (i)] = std::clamp (baseDelay[k] + d * (0.5f + 0.5f * sines[static_cast<size_t> (i)]), kMinReadDelay, kMaxReadDelay);
        // `gather` advances the write index by n for sample n, just as the per-sample path would.
        reads.gather (line.data(), kLineLength, writeIndex, delays.data(), count);
        reads.interpolate (values.data(), count);
        const float leftGain = v.left.second;
        const float rightGain = v.right.second;
        for (int i = 0; i < count; ++i)
        {
            const auto j = static_cast<size_t> (i);
            const float tap = gain * values[j];
            wetL[j] += tap * leftGain;
            wetR[j] += tap * rightGain;
        }
    }

    // The writes follow all the reads, keeping the same order per sample as `processSample`.
    for (int i = 0; i < count; ++i)
    {
        const float inL = left[i];
        const float inR = right != nullptr ? right[i] : inL;
        line[static_cast<size_t> (writeIndex)] = g * 0.5f * (inL + inR);
        if (++writeIndex >= kLineLength)
            writeIndex = 0;
        delay_line::mixOutput (left, right, i, inL, inR, wetL[static_cast<size_t> (i)], wetR[static_cast<size_t> (i)], dry.second, wet.second, g);
    }
}

void Chorus::startBlock() noexcept
{
    // Setter changes are applied once, at the start of a block.
    if (dirty)
        updateTargets();
    if (! primed)
    {
        snapAll();
        primed = true;
    }
    // The rotor restarts from `lfoPhase` every block. This picks up the phase moved by
    // `skipSilence` and drops any drift the rotor has accumulated.
    lfoRotor.start (lfoPhase);
}

/** The end of a fade-out drops what the line holds, so a chorus switched on again starts silent. */
void Chorus::endBlock (int count, delay_line::SpanLevel written) noexcept
{
    memory.note (written, count);
    // Once the chorus is off and faded to zero, the line is emptied, so a later re-enable starts
    // from silence.
    if (! enabled && enable.gain <= 0.0f)
        clearLine();
}

void Chorus::clearLine() noexcept
{
    line.fill (0.0f);
    writeIndex = 0;
    memory.clear();
}

void Chorus::skipSilence (int count) noexcept
{
    if (count < 1 || ! isActive())
        return;
    startBlock();

    // These are the same conditions as in `canRun`, apart from the delay test, because no reads
    // happen here.
    bool moving = enable.gain != (enabled ? 1.0f : 0.0f);
    for (const auto* s : { &increment, &depthSamples, &dry, &wet })
        moving = moving || s->isMoving();
    for (const auto& v : voiceState)
        for (const auto* s : { &v.gain, &v.phase, &v.left, &v.right })
            moving = moving || s->isMoving();

    if (moving)
    {
        // Each smoother and the enable fade are stepped exactly as `processSample` steps them, but
        // without touching the line.
        for (int i = 0; i < count; ++i)
        {
            enable.advance (enabled);
            const float inc = increment.next();
            depthSamples.next();
            dry.next();
            wet.next();
            lfoPhase = delay_line::advancePhase (lfoPhase, inc, 1.0f);
            for (auto& v : voiceState)
                for (auto* s : { &v.gain, &v.phase, &v.left, &v.right })
                    s->next();
        }
    }
    else
    {
        // Settled: the LFO alone moves, to where `process` would move it sample by sample, so it wakes in step.
        lfoPhase = delay_line::advancePhase (lfoPhase, increment.second, 1.0f, count);
    }
    // Only the quiet count advances here. The exact-zero count stays as it was, because the line
    // itself is unchanged.
    memory.noteSkipped (count);
    if (! enabled && enable.gain <= 0.0f)
        clearLine();
}

} // namespace mup::dsp
