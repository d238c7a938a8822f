// Plate reverb: line layout, smoothing, the tank and the analysis helpers.
#include "synth/dsp/Reverb.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{
namespace
{
constexpr float kRefRate = 29761.0f;
constexpr float kHalfLoop = 10794.5f; // half the sum of the eight tank line lengths
constexpr float kTwoPi = 6.2831855f;
constexpr float kMaxPreDelaySamples = 24002.0f;
constexpr float kMaxScaleStep = 1.7965416e-5f; // 0.08 / 4453 per sample
constexpr float kMaxPreDelayStep = 0.08f;

static_assert (Reverb::kArraySize == 133812);
static_assert (std::all_of (reverb_layout::kRefLength.begin(), reverb_layout::kRefLength.end(), [] (int r) {
    return reverb_layout::allocatedLength (r) <= reverb_layout::kPreDelayLength;
}));

void glide (float& value, float target, float coeff) noexcept { value += (target - value) * coeff; }

void glideLimited (float& value, float target, float coeff, float limit) noexcept
{
    value += std::clamp ((target - value) * coeff, -limit, limit);
}

void settle (float& value, float target) noexcept
{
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
constexpr std::array<Tap, 7> kLeftTaps { { { 1, 9, 266 }, { 1, 9, 2974 }, { -1, 10, 1913 }, { 1, 11, 1996 }, { -1, 5, 1990 }, { -1, 6, 187 }, { -1, 7, 1066 } } };
constexpr std::array<Tap, 7> kRightTaps { { { 1, 5, 353 }, { 1, 5, 3627 }, { -1, 6, 1228 }, { 1, 7, 2673 }, { -1, 9, 2111 }, { -1, 10, 335 }, { -1, 11, 121 } } };
} // namespace

void Reverb::prepare (float rate) noexcept
{
    sampleRate = rate > 0.0f ? rate : 48000.0f;
    preDelay = { 0, reverb_layout::kPreDelayLength, 0 };
    std::int32_t offset = reverb_layout::kPreDelayLength;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto length = reverb_layout::allocatedLength (reverb_layout::kRefLength[i]);
        lines[i] = { offset, length, 0 };
        offset += length;
    }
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
    current = targets;
    enable.gain = enabled ? 1.0f : 0.0f;
    primed = true;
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
    memory.clear();
}

void Reverb::updateTargets() noexcept
{
    const float fs = sampleRate;
    const float a = std::clamp (mix + modMixOffset, 0.0f, 1.0f);
    targets.dryGain = delay_line::dryTarget (a);
    targets.wetGain = 0.6f * delay_line::wetTarget (a);

    const float decayOffset = std::clamp (modDecayOffset, -2.0f, 2.0f);
    const float effectiveDecay = std::clamp (decay * std::exp2 (2.0f * decayOffset), kMinDecaySec, kMaxDecaySec);
    targets.roomScale = roomScale (size);
    targets.decayGain = loopGain (effectiveDecay, targets.roomScale);
    targets.preDelaySamples = std::min (fs * preDelayMs * 0.001f, kMaxPreDelaySamples);
    targets.dampingCoeff = std::exp (-kTwoPi * std::min (0.45f * fs, dampingHz) / fs);
    targets.lowCutCoeff = std::exp (-kTwoPi * lowCutHz / fs);
    dirty = false;
}

void Reverb::setMix (float value) noexcept
{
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
    return std::min (std::pow (10.0f, -1.5f * scale * kHalfLoop / sampleRate / decaySeconds), 0.99f);
}

void Reverb::write (Delay& d, float value) noexcept
{
    samples[static_cast<size_t> (d.offset + d.writeIndex)] = value;
    if (++d.writeIndex >= d.length)
        d.writeIndex = 0;
}

float Reverb::read (const Delay& d, float position) const noexcept
{
    position = std::clamp (position, 0.0f, static_cast<float> (d.length - 3));
    const auto i = static_cast<std::int32_t> (position);
    const float f = position - static_cast<float> (i);
    // s(n) is the sample written n writes before the most recent one.
    std::int32_t newest = d.writeIndex - 1 - i;
    if (newest < 0)
        newest += d.length;
    std::int32_t older = newest - 1;
    if (older < 0)
        older += d.length;
    const float a = samples[static_cast<size_t> (d.offset + newest)];
    const float b = samples[static_cast<size_t> (d.offset + older)];
    return a + (b - a) * f;
}

float Reverb::allpass (Delay& d, float x, float delay, float g) noexcept
{
    const float z = read (d, delay - 1.0f);
    const float w = flushTiny (x + g * z);
    write (d, w);
    return z - g * w;
}

void Reverb::tick (float input, float& left, float& right) noexcept
{
    const float s = current.roomScale;

    const float y = flushTiny (current.lowCutCoeff * (input + lowCutOut - lowCutPrevIn));
    lowCutOut = y;
    lowCutPrevIn = input;

    write (preDelay, y);
    float d = read (preDelay, std::clamp (current.preDelaySamples, 0.0f, 24001.0f));

    d = allpass (lines[InputDiffuser1], d, s * 142.0f, 0.75f);
    d = allpass (lines[InputDiffuser2], d, s * 107.0f, 0.75f);
    d = allpass (lines[InputDiffuser3], d, s * 379.0f, 0.625f);
    d = allpass (lines[InputDiffuser4], d, s * 277.0f, 0.625f);

    modAngle = delay_line::advancePhase (modAngle, modIncrement, kTwoPi);

    const float g = current.decayGain;
    const float diffusion = std::clamp (g + 0.15f, 0.25f, 0.5f);
    const float damp = current.dampingCoeff;
    const float previousLeft = leftFeedback;

    float v = allpass (lines[LeftModAllpass], d + rightFeedback, s * (672.0f + 16.0f * (1.0f + std::sin (modAngle))), -0.7f);
    write (lines[LeftDelay1], flushTiny (v));
    leftDamp = flushTiny ((1.0f - damp) * tap (LeftDelay1, 4453.0f) + damp * leftDamp);
    v = allpass (lines[LeftAllpass], g * leftDamp, s * 1800.0f, diffusion);
    write (lines[LeftDelay2], flushTiny (v));
    leftFeedback = flushTiny (g * tap (LeftDelay2, 3720.0f));

    v = allpass (lines[RightModAllpass], d + previousLeft, s * (908.0f + 16.0f * (1.0f + std::cos (modAngle))), -0.7f);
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

void Reverb::advanceSmoothing() noexcept
{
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
}

void Reverb::startBlock() noexcept
{
    if (dirty)
        updateTargets();
    if (! primed)
    {
        current = targets;
        primed = true;
    }
}

void Reverb::process (float* left, float* right, int count) noexcept
{
    if (left == nullptr || (! enabled && enable.gain <= 0.0f))
        return;
    startBlock();

    for (int i = 0; i < count; ++i)
    {
        advanceSmoothing();
        const float inLeft = left[i];
        const float inRight = right != nullptr ? right[i] : inLeft;
        float tl = 0.0f;
        float tr = 0.0f;
        tick ((inLeft + inRight) * 0.5f * enable.gain, tl, tr);
        delay_line::mixOutput (left, right, i, inLeft, inRight, tl, tr, current.dryGain, current.wetGain, enable.gain);
    }

    if (! std::isfinite (leftFeedback + rightFeedback + leftDamp + rightDamp + lowCutOut))
        clearTank();
    memory.note (newestWritten (count), count);
    if (! enabled && enable.gain <= 0.0f)
        clearTank();
}

delay_line::SpanLevel Reverb::newestWritten (int count) const noexcept
{
    auto level = delay_line::newestLevel (samples.data() + preDelay.offset, preDelay.length, preDelay.writeIndex, count);
    for (const auto& d : lines)
    {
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
    return memory.silent() && silent (lowCutPrevIn) && silent (lowCutOut) && silent (leftDamp) && silent (rightDamp)
           && silent (leftFeedback) && silent (rightFeedback);
}

void Reverb::skipSilence (int count) noexcept
{
    if (count < 1 || ! isAudible())
        return;
    startBlock();

    const auto same = [] (const Derived& a, const Derived& b) {
        return a.dryGain == b.dryGain && a.wetGain == b.wetGain && a.decayGain == b.decayGain && a.roomScale == b.roomScale
               && a.preDelaySamples == b.preDelaySamples && a.dampingCoeff == b.dampingCoeff && a.lowCutCoeff == b.lowCutCoeff;
    };
    // A glide may stop short of its target where a step no longer changes the value (the pre-delay
    // of some hundred samples does), so the glides run until a step changes nothing: every later
    // step would change nothing either.
    int i = 0;
    bool settled = enable.gain == (enabled ? 1.0f : 0.0f) && same (current, targets);
    while (! settled && i < count)
    {
        const Derived before = current;
        const float gainBefore = enable.gain;
        advanceSmoothing();
        modAngle = delay_line::advancePhase (modAngle, modIncrement, kTwoPi);
        ++i;
        settled = same (before, current) && gainBefore == enable.gain;
    }
    modAngle = delay_line::advancePhase (modAngle, modIncrement, kTwoPi, count - i);

    memory.noteSkipped (count);
    if (! enabled && enable.gain <= 0.0f)
        clearTank();
}

bool Reverb::holdsOnlyZeros() const noexcept
{
    if (! isAudible())
        return true;
    return memory.onlyZeros() && lowCutPrevIn == 0.0f && lowCutOut == 0.0f && leftDamp == 0.0f && rightDamp == 0.0f
           && leftFeedback == 0.0f && rightFeedback == 0.0f;
}

float Reverb::decayTimeAt (float hz) const noexcept
{
    const float fs = sampleRate;
    const float scale = roomScale (size);
    const float t = scale * kHalfLoop / fs;
    const float g = std::min (std::pow (10.0f, -1.5f * t / decay), 0.99f);
    const float d = std::exp (-kTwoPi * std::min (0.45f * fs, dampingHz) / fs);
    const float w = kTwoPi * (hz < 1.0f ? 1.0f : std::min (hz, 0.49f * fs)) / fs;
    const float h = (1.0f - d) / std::sqrt (std::max (1.0f - 2.0f * d * std::cos (w) + d * d, 1e-12f));
    return -3.0f * t / std::log10 (std::max (g * g * h, 1e-6f));
}

void Reverb::renderImpulse (float* left, float* right, int count) noexcept
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    const bool wasEnabled = enabled;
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
    reset();
}

} // namespace mup::dsp
