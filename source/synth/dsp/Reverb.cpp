// Plate reverb: line layout, smoothing, the tank and the analysis helpers.
#include "synth/dsp/Reverb.h"

#include "synth/dsp/ForceInline.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
// Line lengths and tap positions are given in samples at this rate; roomScale multiplies them by
// sampleRate / kRefRate, so at 48000 Hz a size of 0 gives 0.25 × 1.613 ≈ 0.40.
constexpr float kRefRate = 29761.0f;
constexpr float kHalfLoop = 10794.5f; // half the sum of the eight tank line lengths
constexpr float kTwoPi = 6.2831855f;
constexpr float kMaxPreDelaySamples = 24002.0f;
// Caps each step of the room scale so the longest scaled tank read, 4453 × scale, slides by at
// most 0.08 samples per sample instead of jumping.
constexpr float kMaxScaleStep = 1.7965416e-5f; // 0.08 / 4453 per sample
constexpr float kMaxPreDelayStep = 0.08f;

// The buffer holds the pre-delay and every tank line back to back, and each tank line's allocated
// length fits within the pre-delay's.
static_assert (Reverb::kArraySize == 133812);
static_assert (std::all_of (reverb_layout::kRefLength.begin(), reverb_layout::kRefLength.end(), [] (int r) {
    return reverb_layout::allocatedLength (r) <= reverb_layout::kPreDelayLength;
}));

// One-pole step that covers the fraction `coeff` of the remaining distance.
void glide (float& value, float target, float coeff) noexcept { value += (target - value) * coeff; }

void glideLimited (float& value, float target, float coeff, float limit) noexcept
{
    // The same step, but never larger than `limit`, so a large change becomes a straight ramp of
    // `limit` per sample until it is close.
    value += std::clamp ((target - value) * coeff, -limit, limit);
}

void settle (float& value, float target) noexcept
{
    // Snaps the last millionth, so a glide ends exactly on its target and advanceSmoothing can
    // report that nothing changed.
    if (std::fabs (value - target) < 1e-6f)
        value = target;
}

// Output taps: sign, line, reference position.
struct Tap
{
    float sign;
    int line;
    float position;
};
// Positions are reference samples; planSteady multiplies them by the room scale. Negative signs
// subtract that tap.
constexpr std::array<Tap, 7> kLeftTaps { { { 1, 9, 266 }, { 1, 9, 2974 }, { -1, 10, 1913 }, { 1, 11, 1996 }, { -1, 5, 1990 }, { -1, 6, 187 }, { -1, 7, 1066 } } };
constexpr std::array<Tap, 7> kRightTaps { { { 1, 5, 353 }, { 1, 5, 3627 }, { -1, 6, 1228 }, { 1, 7, 2673 }, { -1, 9, 2111 }, { -1, 10, 335 }, { -1, 11, 121 } } };
} // namespace

void Reverb::prepare (float rate) noexcept
{
    // A non-positive rate falls back to 48000 Hz. The pre-delay sits at offset 0 and each tank
    // line follows the one before it in `samples`.
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    preDelay = { 0, reverb_layout::kPreDelayLength, 0 };
    std::int32_t offset = reverb_layout::kPreDelayLength;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto length = reverb_layout::allocatedLength (reverb_layout::kRefLength[i]);
        lines[i] = { offset, length, 0 };
        offset += length;
    }
    // Time constants of 5 ms and 120 ms; at 48000 Hz fastCoeff = 1 − e^(−1/240) ≈ 0.0042 per
    // sample.
    fastCoeff = 1.0f - std::exp (-1.0f / (0.005f * sampleRate));
    slowCoeff = 1.0f - std::exp (-1.0f / (0.12f * sampleRate));
    enable.prepare (sampleRate);
    modIncrement = 5.0265484f / sampleRate;
    dirty = true;
    reset();
}

void Reverb::reset() noexcept
{
    clearTank();
    updateTargets();
    // No glide after a reset: the current values jump to the targets, and the enable gain jumps to
    // its end value.
    current = targets;
    enable.gain = enabled ? 1.0f : 0.0f;
    primed = true;
    settled = true;
}

void Reverb::clearTank() noexcept
{
    samples.fill (0.0f);
    preDelay.writeIndex = 0;
    for (auto& line : lines)
        line.writeIndex = 0;
    lowCutPrevIn = lowCutOut = 0.0f;
    leftDamp = rightDamp = 0.0f;
    leftFeedback = rightFeedback = 0.0f;
    modAngle = 0.0f;
    modRotor.start (modAngle);
    memory.clear();
}

void Reverb::updateTargets() noexcept
{
    const float fs = sampleRate;
    // Modulated mix is clamped here, so an offset can push it only to fully dry or fully wet. The
    // 0.6 scales the tank's summed taps, as renderImpulse does.
    const float a = std::clamp (mix + modMixOffset, 0.0f, 1.0f);
    targets.dryGain = delay_line::dryTarget (a);
    targets.wetGain = 0.6f * delay_line::wetTarget (a);

    const float decayOffset = std::clamp (modDecayOffset, -2.0f, 2.0f);
    // The decay offset, held to ±2, multiplies the decay by 2^(2·offset): +0.5 doubles it, and ±2
    // gives 16 times or a sixteenth, before the decay limits apply.
    const float effectiveDecay = std::clamp (decay * std::exp2 (2.0f * decayOffset), kMinDecaySec, kMaxDecaySec);
    targets.roomScale = roomScale (size);
    targets.decayGain = loopGain (effectiveDecay, targets.roomScale);
    targets.preDelaySamples = std::min (fs * preDelayMs * 0.001f, kMaxPreDelaySamples);
    // Damping cutoff is capped at 0.45 fs. At 48000 Hz a 20000 Hz cutoff gives e^(−2π·20000/48000)
    // ≈ 0.073.
    targets.dampingCoeff = std::exp (-kTwoPi * std::min (0.45f * fs, dampingHz) / fs);
    targets.lowCutCoeff = std::exp (-kTwoPi * lowCutHz / fs);
    dirty = false;
    // Clearing settled sends the next block through the per-sample glide path.
    settled = false;
}

void Reverb::setMix (float value) noexcept
{
    // Only a stored change marks the targets for recomputation at the next startBlock.
    if (! storeClamped (mix, value, ranges::reverbMix.min, ranges::reverbMix.max))
        return;
    dirty = true;
}

void Reverb::setDecay (float seconds) noexcept
{
    if (! storeClamped (decay, seconds, kMinDecaySec, kMaxDecaySec))
        return;
    dirty = true;
}

void Reverb::setSize (float value) noexcept
{
    if (! storeClamped (size, value, ranges::reverbSize.min, ranges::reverbSize.max))
        return;
    dirty = true;
}

void Reverb::setPreDelayMs (float ms) noexcept
{
    if (! storeClamped (preDelayMs, ms, 0.0f, kMaxPreDelayMs))
        return;
    dirty = true;
}

void Reverb::setDamping (float hz) noexcept
{
    if (! storeClamped (dampingHz, hz, kMinDampingHz, kMaxDampingHz))
        return;
    dirty = true;
}

void Reverb::setLowCut (float hz) noexcept
{
    if (! storeClamped (lowCutHz, hz, kMinLowCutHz, kMaxLowCutHz))
        return;
    dirty = true;
}

void Reverb::setModulation (float mixOffset, float decayOffset) noexcept
{
    if (! std::isfinite (mixOffset))
        mixOffset = 0.0f;
    if (! std::isfinite (decayOffset))
        decayOffset = 0.0f;
    // Repeating the same offsets every block leaves dirty alone, so nothing is recomputed.
    if (mixOffset != modMixOffset || decayOffset != modDecayOffset)
    {
        modMixOffset = mixOffset;
        modDecayOffset = decayOffset;
        dirty = true;
    }
}

float Reverb::roomScale (float value) const noexcept
{
    return std::min ((0.25f + 1.25f * value) * sampleRate / kRefRate, reverb_layout::kMaxRoomScale);
}

float Reverb::halfLoopSec (float scale) const noexcept { return scale * kHalfLoop / sampleRate; }

float Reverb::loopGain (float decaySeconds, float scale) const noexcept
{
    // Each tank half multiplies by g twice, so g² per half loop gives 10^(−3t/T), which is −60 dB
    // after `decaySeconds`. At scale 1 and 29761 Hz a half loop is 0.363 s; with a 2 s decay, g ≈
    // 0.53.
    return std::min (std::pow (10.0f, -1.5f * scale * kHalfLoop / sampleRate / decaySeconds), 0.99f);
}

void Reverb::tick (float input, float& left, float& right) noexcept
{
    const float s = current.roomScale;

    // One-pole high-pass: y = c·(x + y₋₁ − x₋₁).
    const float y = flushTiny (current.lowCutCoeff * (input + lowCutOut - lowCutPrevIn));
    lowCutOut = y;
    lowCutPrevIn = input;

    write (preDelay, y);
    // Written before it is read, so a pre-delay of 0 returns this very sample.
    float d = read (preDelay, std::clamp (current.preDelaySamples, 0.0f, 24001.0f));

    d = allpass (lines[InputDiffuser1], d, s * 142.0f, 0.75f);
    d = allpass (lines[InputDiffuser2], d, s * 107.0f, 0.75f);
    d = allpass (lines[InputDiffuser3], d, s * 379.0f, 0.625f);
    d = allpass (lines[InputDiffuser4], d, s * 277.0f, 0.625f);

    float modSine = 0.0f;
    float modCosine = 0.0f;
    nextModulation (modSine, modCosine);

    const float g = current.decayGain;
    // Tank allpass diffusion follows the loop gain and stays within 0.25–0.5.
    const float diffusion = std::clamp (g + 0.15f, 0.25f, 0.5f);
    const float damp = current.dampingCoeff;
    const float previousLeft = leftFeedback;

    // The wobble swings the read length between 672 and 704 reference samples.
    float v = allpass (lines[LeftModAllpass], d + rightFeedback, s * (672.0f + 16.0f * (1.0f + modSine)), -0.7f);
    write (lines[LeftDelay1], flushTiny (v));
    leftDamp = flushTiny ((1.0f - damp) * tap (LeftDelay1, 4453.0f) + damp * leftDamp);
    v = allpass (lines[LeftAllpass], g * leftDamp, s * 1800.0f, diffusion);
    write (lines[LeftDelay2], flushTiny (v));
    leftFeedback = flushTiny (g * tap (LeftDelay2, 3720.0f));

    // Uses the left feedback from before this sample, so each half hears the other one sample late
    // whatever order they run in. processSteady depends on this.
    v = allpass (lines[RightModAllpass], d + previousLeft, s * (908.0f + 16.0f * (1.0f + modCosine)), -0.7f);
    write (lines[RightDelay1], flushTiny (v));
    rightDamp = flushTiny ((1.0f - damp) * tap (RightDelay1, 4217.0f) + damp * rightDamp);
    v = allpass (lines[RightAllpass], g * rightDamp, s * 2656.0f, diffusion);
    write (lines[RightDelay2], flushTiny (v));
    rightFeedback = flushTiny (g * tap (RightDelay2, 3163.0f));

    float l = 0.0f;
    float r = 0.0f;
    for (const auto& t : kLeftTaps)
        l += t.sign * tap (static_cast<Line> (t.line), t.position);
    for (const auto& t : kRightTaps)
        r += t.sign * tap (static_cast<Line> (t.line), t.position);
    left = l;
    right = r;
}

/** One sample of the glides and the enable fade; false when it changed nothing, and then no later
    one will until a target or the enabled flag changes (a glide may stop short of its target where a
    step no longer moves it, as the pre-delay of some hundred samples does). */
bool Reverb::advanceSmoothing() noexcept
{
    const Derived before = current;
    const float gainBefore = enable.gain;

    glide (current.lowCutCoeff, targets.lowCutCoeff, fastCoeff);
    glide (current.dryGain, targets.dryGain, fastCoeff);
    glide (current.wetGain, targets.wetGain, fastCoeff);
    glide (current.decayGain, targets.decayGain, fastCoeff);
    glide (current.dampingCoeff, targets.dampingCoeff, fastCoeff);
    glideLimited (current.roomScale, targets.roomScale, slowCoeff, kMaxScaleStep);
    glideLimited (current.preDelaySamples, targets.preDelaySamples, slowCoeff, kMaxPreDelayStep);

    settle (current.dryGain, targets.dryGain);
    settle (current.wetGain, targets.wetGain);
    settle (current.decayGain, targets.decayGain);
    settle (current.roomScale, targets.roomScale);
    settle (current.preDelaySamples, targets.preDelaySamples);
    settle (current.dampingCoeff, targets.dampingCoeff);
    settle (current.lowCutCoeff, targets.lowCutCoeff);

    enable.advance (enabled);

    // Only the fields compared here count as change; the enable fade is included, so a fade keeps
    // the per-sample path.
    return before.dryGain != current.dryGain || before.wetGain != current.wetGain || before.decayGain != current.decayGain
           || before.roomScale != current.roomScale || before.preDelaySamples != current.preDelaySamples
           || before.dampingCoeff != current.dampingCoeff || before.lowCutCoeff != current.lowCutCoeff
           || gainBefore != enable.gain;
}

void Reverb::startBlock() noexcept
{
    // Targets are recomputed once per block, never per sample, however often setters run.
    if (dirty)
        updateTargets();
    // When not primed, the first block starts at the targets instead of gliding from stale values.
    if (! primed)
    {
        current = targets;
        primed = true;
    }
    // The rotor is restarted from the float angle at every block, so its rounding error never
    // outlives a block.
    modRotor.start (modAngle);
}

/** The tank's wobble for the next sample: the angle moves on, and its sine and cosine follow. */
MUP_DSP_INLINE void Reverb::nextModulation (float& sine, float& cosine) noexcept
{
    const float from = modAngle;
    modAngle = delay_line::advancePhase (modAngle, modIncrement, kTwoPi);
    if (referenceModulation)
    {
        sine = std::sin (modAngle);
        cosine = std::cos (modAngle);
        return;
    }
    modRotor.advance (from, modAngle);
    sine = static_cast<float> (modRotor.sine());
    cosine = static_cast<float> (modRotor.cosine());
}

void Reverb::process (float* left, float* right, int count) noexcept
{
    // Nothing runs once disabled and faded out; the tank was cleared when the fade ended.
    if (left == nullptr || (! enabled && enable.gain <= 0.0f))
        return;
    startBlock();

    int done = 0;
    if (! settled)
        processGliding (left, right, count, done);
    if (done < count)
        processSteady (left + done, right != nullptr ? right + done : nullptr, count - done);

    // A non-finite state would poison every later sample, so the tank starts again from silence.
    if (! std::isfinite (leftFeedback + rightFeedback + leftDamp + rightDamp + lowCutOut))
        clearTank();
    memory.note (newestWritten (count), count);
    // When a fade-out reaches zero the tank is cleared, so a later enable starts from silence
    // rather than an old tail.
    if (! enabled && enable.gain <= 0.0f)
        clearTank();
}

/** Sample by sample while anything glides or fades; stops where it has all come to rest. */
void Reverb::processGliding (float* left, float* right, int count, int& done) noexcept
{
    while (done < count && ! settled)
    {
        // The smoothing steps before the sample, so each sample uses values one step on.
        settled = ! advanceSmoothing();
        processSample (left, right, done++);
    }
}

/** One sample of the plate at the current values, mixed into the block. */
void Reverb::processSample (float* left, float* right, int i) noexcept
{
    const float inLeft = left[i];
    // With no right channel the input is mono: (L + L)/2 = L.
    const float inRight = right != nullptr ? right[i] : inLeft;
    float tl = 0.0f;
    float tr = 0.0f;
    tick ((inLeft + inRight) * 0.5f * enable.gain, tl, tr);
    delay_line::mixOutput (left, right, i, inLeft, inRight, tl, tr, current.dryGain, current.wetGain, enable.gain);
}

Reverb::FixedRead Reverb::fixedRead (const Delay& d, float position) const noexcept
{
    // Keeps whole at most length − 3, so readRun's pair, whole + 2 and whole + 1 samples behind
    // the write index, stays inside the line. Position 56.2 gives whole 56 and fraction 0.2.
    position = std::clamp (position, 0.0f, static_cast<float> (d.length - 3));
    const auto i = static_cast<std::int32_t> (position);
    return { i, position - static_cast<float> (i) };
}

/** What `readAt` gives at a fixed position for `count` samples in a row, the write index being
    `firstWriteIndex` for the first and one more for each next: out[n] = a + (b - a) f with a the
    sample `whole` writes before the newest and b the one before it. */
MUP_DSP_INLINE void Reverb::readRun (const Delay& d, FixedRead at, std::int32_t firstWriteIndex, float* out, int count) const noexcept
{
    const float* line = samples.data() + d.offset;
    // C++ `%` keeps the sign, so a negative index is moved back into the line. firstWriteIndex may
    // be one past the end, and the modulo covers that too.
    std::int32_t older = (firstWriteIndex - 2 - at.whole) % d.length;
    if (older < 0)
        older += d.length;
    const float f = at.fraction;
    // Strict, so the newest sample used, older + count, is still inside the line and the pointers
    // need no wrap.
    if (older + count < d.length)
    {
        const float* b = line + older;
        const float* a = b + 1;
        for (int n = 0; n < count; ++n)
            out[n] = a[n] + (b[n] - a[n]) * f;
        return;
    }
    // Otherwise the count + 1 samples are gathered across the wrap first.
    std::array<float, kRun + 1> run;
    for (int k = 0, index = older; k <= count; ++k)
    {
        run[static_cast<size_t> (k)] = line[index];
        if (++index >= d.length)
            index = 0;
    }
    for (int n = 0; n < count; ++n)
        out[n] = run[static_cast<size_t> (n + 1)] + (run[static_cast<size_t> (n)] - run[static_cast<size_t> (n + 1)]) * f;
}

MUP_DSP_INLINE void Reverb::writeRun (Delay& d, const float* values, int count) noexcept
{
    float* line = samples.data() + d.offset;
    // The run is split at the end of the line and continues from its start. This relies on count
    // never exceeding the line length.
    const int first = std::min (count, d.length - d.writeIndex);
    std::copy_n (values, first, line + d.writeIndex);
    std::copy_n (values + first, count - first, line);
    d.writeIndex += count;
    if (d.writeIndex >= d.length)
        d.writeIndex -= d.length;
}

/** `allpass` over a run: every read comes from before the run, as the plan makes sure. */
MUP_DSP_INLINE void Reverb::allpassRun (Delay& d, FixedRead at, float g, float* x, int count) noexcept
{
    std::array<float, kRun> z, w;
    // Every read of the run is taken before any write; planSteady limits the run to whole + 1 so
    // those reads still hold what per-sample order would see.
    readRun (d, at, d.writeIndex, z.data(), count);
    for (int n = 0; n < count; ++n)
        w[static_cast<size_t> (n)] = flushTiny (x[n] + g * z[static_cast<size_t> (n)]);
    writeRun (d, w.data(), count);
    for (int n = 0; n < count; ++n)
        x[n] = z[static_cast<size_t> (n)] - g * w[static_cast<size_t> (n)];
}

/** The fixed reads at the settled values, and the longest run for which every read of a run taken
    before the run's writes still sees what one sample at a time would (it reaches back past the
    run's start), and every read taken after them still finds its samples (the run's writes have
    not wrapped round onto them). */
Reverb::SteadyReads Reverb::planSteady() const noexcept
{
    SteadyReads p;
    const float s = current.roomScale;
    int run = kRun;
    // readBefore applies to reads made before the run's writes. readAfter applies to reads made
    // after them, so the run must not overwrite samples they still need.
    const auto readBefore = [&run] (FixedRead r) { run = std::min (run, static_cast<int> (r.whole) + 1); };
    const auto readAfter = [&run] (const Delay& d, FixedRead r) { run = std::min (run, static_cast<int> (d.length - 1 - r.whole)); };

    p.preDelay = fixedRead (preDelay, std::clamp (current.preDelaySamples, 0.0f, 24001.0f));
    readAfter (preDelay, p.preDelay);

    constexpr std::array<float, 4> kDiffuserRef { 142.0f, 107.0f, 379.0f, 277.0f };
    for (size_t k = 0; k < 4; ++k)
    {
        p.diffusers[k] = fixedRead (lines[k], s * kDiffuserRef[k] - 1.0f);
        readBefore (p.diffusers[k]);
    }

    // The wobbling allpasses read at least this far back, wherever the wobble stands.
    readBefore (fixedRead (lines[LeftModAllpass], s * 672.0f - 2.0f));
    readBefore (fixedRead (lines[RightModAllpass], s * 908.0f - 2.0f));

    p.leftDelay1 = fixedRead (lines[LeftDelay1], s * 4453.0f);
    readAfter (lines[LeftDelay1], p.leftDelay1);
    p.leftAllpass = fixedRead (lines[LeftAllpass], s * 1800.0f - 1.0f);
    readBefore (p.leftAllpass);
    p.rightDelay1 = fixedRead (lines[RightDelay1], s * 4217.0f);
    readAfter (lines[RightDelay1], p.rightDelay1);
    p.rightAllpass = fixedRead (lines[RightAllpass], s * 2656.0f - 1.0f);
    readBefore (p.rightAllpass);

    // Each half's feedback for the whole run is read before the run: it must reach back past it.
    p.leftDelay2 = fixedRead (lines[LeftDelay2], s * 3720.0f);
    // These reads start at writeIndex + 1, one further than readBefore assumes, so the bound is
    // whole instead of whole + 1.
    run = std::min (run, static_cast<int> (p.leftDelay2.whole));
    p.rightDelay2 = fixedRead (lines[RightDelay2], s * 3163.0f);
    run = std::min (run, static_cast<int> (p.rightDelay2.whole));

    for (size_t k = 0; k < 7; ++k)
    {
        const auto& l = kLeftTaps[k];
        p.leftTaps[k] = fixedRead (lines[static_cast<size_t> (l.line)], s * l.position);
        readAfter (lines[static_cast<size_t> (l.line)], p.leftTaps[k]);
        const auto& r = kRightTaps[k];
        p.rightTaps[k] = fixedRead (lines[static_cast<size_t> (r.line)], s * r.position);
        readAfter (lines[static_cast<size_t> (r.line)], p.rightTaps[k]);
    }

    // Short runs gain nothing over one sample at a time (small rooms at low rates).
    p.run = run >= 16 ? run : 0;
    return p;
}

/** The settled plate, a stage at a time over runs of samples (see the header). */
MUP_DSP_WIDE void Reverb::processSteady (float* left, float* right, int count) noexcept
{
    // The read positions cannot change within this call, because the values are settled.
    const SteadyReads p = planSteady();
    if (p.run == 0)
    {
        for (int i = 0; i < count; ++i)
            processSample (left, right, i);
        return;
    }

    const float s = current.roomScale;
    const float g = current.decayGain;
    const float diffusion = std::clamp (g + 0.15f, 0.25f, 0.5f);
    const float damp = current.dampingCoeff;
    const float lowCut = current.lowCutCoeff;
    constexpr std::array<float, 4> kDiffusion { 0.75f, 0.75f, 0.625f, 0.625f };

    std::array<float, kRun> x, d, leftBack, rightBack, z, w, v, wetL, wetR, sines, cosines;
    for (int pos = 0; pos < count; pos += p.run)
    {
        const int n = std::min (p.run, count - pos);
        float* l = left + pos;
        float* r = right != nullptr ? right + pos : nullptr;

        for (int i = 0; i < n; ++i)
        {
            const float inLeft = l[i];
            const float inRight = r != nullptr ? r[i] : inLeft;
            // Mono input scaled by the enable gain, as in processSample.
            x[static_cast<size_t> (i)] = (inLeft + inRight) * 0.5f * enable.gain;
        }
        for (int i = 0; i < n; ++i)
        {
            const float y = flushTiny (lowCut * (x[static_cast<size_t> (i)] + lowCutOut - lowCutPrevIn));
            lowCutOut = y;
            lowCutPrevIn = x[static_cast<size_t> (i)];
            x[static_cast<size_t> (i)] = y;
        }
        writeRun (preDelay, x.data(), n);
        // The read starts at the write index the run's first sample had, so each output matches
        // one written-then-read tick.
        readRun (preDelay, p.preDelay, preDelay.writeIndex - n + 1, d.data(), n);
        for (size_t k = 0; k < 4; ++k)
            allpassRun (lines[k], p.diffusers[k], kDiffusion[k], d.data(), n);

        // The whole run's wobble is worked out first, because the left half uses the sines and the
        // right half the cosines.
        for (int i = 0; i < n; ++i)
            nextModulation (sines[static_cast<size_t> (i)], cosines[static_cast<size_t> (i)]);

        // The feedback each half passes the other, one sample late: before the run, the last one
        // of the previous run, then this run's own, read from before the run.
        const auto feedbackBack = [&] (Line delay2, FixedRead at, float& feedback, std::array<float, kRun>& back) MUP_DSP_LAMBDA_INLINE {
            readRun (lines[delay2], at, lines[delay2].writeIndex + 1, v.data(), n);
            back[0] = feedback;
            for (int i = 1; i < n; ++i)
                back[static_cast<size_t> (i)] = flushTiny (g * v[static_cast<size_t> (i - 1)]);
            feedback = flushTiny (g * v[static_cast<size_t> (n - 1)]);
        };
        // Both feedback arrays are read before either half writes, so the right half does not see
        // this run's left writes. This matches tick's previousLeft.
        feedbackBack (LeftDelay2, p.leftDelay2, leftFeedback, leftBack);
        feedbackBack (RightDelay2, p.rightDelay2, rightFeedback, rightBack);

        const auto half = [&] (Line modLine, float modRef, const std::array<float, kRun>& wobble, const std::array<float, kRun>& back,
                               Line delay1, FixedRead delay1Read, float& dampState, Line allpassLine, FixedRead allpassRead, Line delay2) MUP_DSP_LAMBDA_INLINE {
            Delay& m = lines[modLine];
            for (int i = 0; i < n; ++i)
            {
                std::int32_t at = m.writeIndex + i;
                if (at >= m.length)
                    at -= m.length;
                // The wobbling read moves every sample, so it is read one at a time at its own
                // write index; the z values all come from before the run's writes.
                z[static_cast<size_t> (i)] = readAt (m, at, s * (modRef + 16.0f * (1.0f + wobble[static_cast<size_t> (i)])) - 1.0f);
            }
            for (int i = 0; i < n; ++i)
                w[static_cast<size_t> (i)] = flushTiny (d[static_cast<size_t> (i)] + back[static_cast<size_t> (i)] + -0.7f * z[static_cast<size_t> (i)]);
            writeRun (m, w.data(), n);
            for (int i = 0; i < n; ++i)
                v[static_cast<size_t> (i)] = flushTiny (z[static_cast<size_t> (i)] - -0.7f * w[static_cast<size_t> (i)]);
            writeRun (lines[delay1], v.data(), n);
            // Delay1 is written before it is read, which planSteady allows through readAfter.
            readRun (lines[delay1], delay1Read, lines[delay1].writeIndex - n + 1, v.data(), n);
            for (int i = 0; i < n; ++i)
            {
                // The damping filter is recursive, so it runs serially sample by sample.
                dampState = flushTiny ((1.0f - damp) * v[static_cast<size_t> (i)] + damp * dampState);
                v[static_cast<size_t> (i)] = g * dampState;
            }
            allpassRun (lines[allpassLine], allpassRead, diffusion, v.data(), n);
            for (int i = 0; i < n; ++i)
                v[static_cast<size_t> (i)] = flushTiny (v[static_cast<size_t> (i)]);
            writeRun (lines[delay2], v.data(), n);
        };
        half (LeftModAllpass, 672.0f, sines, rightBack, LeftDelay1, p.leftDelay1, leftDamp, LeftAllpass, p.leftAllpass, LeftDelay2);
        half (RightModAllpass, 908.0f, cosines, leftBack, RightDelay1, p.rightDelay1, rightDamp, RightAllpass, p.rightAllpass, RightDelay2);

        const auto sumTaps = [&] (const std::array<Tap, 7>& taps, const std::array<FixedRead, 7>& reads, std::array<float, kRun>& out) MUP_DSP_LAMBDA_INLINE {
            std::fill_n (out.begin(), n, 0.0f);
            for (size_t k = 0; k < taps.size(); ++k)
            {
                const Delay& line = lines[static_cast<size_t> (taps[k].line)];
                // Taps are read after all of the run's writes, each at the write index its sample
                // had.
                readRun (line, reads[k], line.writeIndex - n + 1, v.data(), n);
                const float sign = taps[k].sign;
                for (int i = 0; i < n; ++i)
                    out[static_cast<size_t> (i)] += sign * v[static_cast<size_t> (i)];
            }
        };
        sumTaps (kLeftTaps, p.leftTaps, wetL);
        sumTaps (kRightTaps, p.rightTaps, wetR);

        for (int i = 0; i < n; ++i)
        {
            const float inLeft = l[i];
            const float inRight = r != nullptr ? r[i] : inLeft;
            delay_line::mixOutput (l, r, i, inLeft, inRight, wetL[static_cast<size_t> (i)], wetR[static_cast<size_t> (i)], current.dryGain,
                                   current.wetGain, enable.gain);
        }
    }
}

delay_line::SpanLevel Reverb::newestWritten (int count) const noexcept
{
    // Whatever sounds goes through the pre-delay first, so while anything does, one line tells.
    auto level = delay_line::newestLevel (samples.data() + preDelay.offset, preDelay.length, preDelay.writeIndex, count);
    // The search stops once both flags are set, since nothing more can change the result.
    for (size_t k = 0; k < lines.size() && ! (level.nonZero && level.loud); ++k)
    {
        const auto& d = lines[k];
        const auto l = delay_line::newestLevel (samples.data() + d.offset, d.length, d.writeIndex, count);
        level = { level.nonZero || l.nonZero, level.loud || l.loud };
    }
    return level;
}

bool Reverb::isQuiet() const noexcept
{
    if (! isAudible())
        return true;
    const auto silent = [] (float x) { return std::fabs (x) < delay_line::kSilenceLevel; };
    // The lines' recorded levels and the filter and feedback states must all lie below the silence
    // level.
    return memory.silent() && silent (lowCutPrevIn) && silent (lowCutOut) && silent (leftDamp) && silent (rightDamp)
           && silent (leftFeedback) && silent (rightFeedback);
}

void Reverb::skipSilence (int count) noexcept
{
    if (count < 1 || ! isAudible())
        return;
    startBlock();

    int i = 0;
    // The glides and fades still run during silence, so values end where processing would have
    // left them; the angle moves with them.
    for (; i < count && ! settled; ++i)
    {
        settled = ! advanceSmoothing();
        modAngle = delay_line::advancePhase (modAngle, modIncrement, kTwoPi);
    }
    // After the glides settle, the rest of the angle's advance is done in one call.
    modAngle = delay_line::advancePhase (modAngle, modIncrement, kTwoPi, count - i);

    memory.noteSkipped (count);
    if (! enabled && enable.gain <= 0.0f)
        clearTank();
}

bool Reverb::holdsOnlyZeros() const noexcept
{
    if (! isAudible())
        return true;
    // Stricter than isQuiet: every state and every recorded sample must be exactly zero.
    return memory.onlyZeros() && lowCutPrevIn == 0.0f && lowCutOut == 0.0f && leftDamp == 0.0f && rightDamp == 0.0f
           && leftFeedback == 0.0f && rightFeedback == 0.0f;
}

float Reverb::decayTimeAt (float hz) const noexcept
{
    const float fs = sampleRate;
    const float scale = roomScale (size);
    const float t = scale * kHalfLoop / fs;
    // Uses the stored size and decay, without modulation or the current glides.
    const float g = std::min (std::pow (10.0f, -1.5f * t / decay), 0.99f);
    const float d = std::exp (-kTwoPi * std::min (0.45f * fs, dampingHz) / fs);
    const float w = kTwoPi * (hz < 1.0f ? 1.0f : std::min (hz, 0.49f * fs)) / fs;
    // Magnitude of the one-pole damping filter at `hz`; it is 1 at low frequencies.
    const float h = (1.0f - d) / std::sqrt (std::max (1.0f - 2.0f * d * std::cos (w) + d * d, 1e-12f));
    // Loss per half loop is g²·h, and −60 dB takes −3t / log10(g²h). With h = 1 and g below its
    // 0.99 cap this gives back the decay setting.
    return -3.0f * t / std::log10 (std::max (g * g * h, 1e-6f));
}

void Reverb::renderImpulse (float* left, float* right, int count) noexcept
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    const bool wasEnabled = enabled;
    // The impulse is rendered with the effect forced on and from a cleared tank.
    enabled = true;
    reset();
    for (int i = 0; i < count; ++i)
    {
        float tl = 0.0f;
        float tr = 0.0f;
        tick (i == 0 ? 1.0f : 0.0f, tl, tr);
        left[i] = 0.6f * tl;
        right[i] = 0.6f * tr;
    }
    enabled = wasEnabled;
    // The second reset clears the tank again, so the impulse leaves no tail; whatever the tank
    // held before is lost.
    reset();
}

} // namespace mup::dsp
