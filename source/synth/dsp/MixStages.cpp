// Mix-bus filter and distortion: placement, ramps, modulation and the per-sample bus loop.
#include "synth/dsp/MixStages.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{

// The constructor sets default targets and snaps each smoother, so the first block starts at these
// values instead of gliding toward them. The cutoff smoother holds log2 of the frequency: 2000 Hz
// is stored as about 10.97.
MixStages::MixStages()
{
    smoothers[kLogCutoff].target = std::log2 (2000.0f);
    smoothers[kResonance].target = 5.0f;
    smoothers[kFilterMix].target = 1.0f;
    smoothers[kDrive].target = 2.0f;
    smoothers[kDistMix].target = 1.0f;
    smoothers[kDistLevel].target = 1.0f;
    for (auto& s : smoothers)
        s.snap();
}

void MixStages::prepare (float sampleRate) noexcept
{
    for (auto& f : filters)
        f.prepare (sampleRate);
    for (auto& d : distortions)
        d.prepare (sampleRate);
    // The ramp step is one over 5 ms in samples. At 48000 Hz that is 240 samples, a step of 1/240,
    // which matches the member's default. A sample rate of zero or less gives a step of 1, so the
    // ramps jump in a single sample.
    rampStep = sampleRate > 0.0f ? 1.0f / (sampleRate * 0.005f) : 1.0f;
    // All six smoothers share one coefficient, derived from an 8 ms time at this sample rate.
    const float coeff = onePoleCoeff (0.008f, sampleRate);
    for (auto& s : smoothers)
        s.coeff = coeff;
}

void MixStages::reset() noexcept
{
    for (auto& f : filters)
        f.reset();
    for (auto& d : distortions)
        d.reset();
    // The ramps go straight to where the placement and the enable flags want them, so a stage that
    // is already on the bus does not fade in again after a reset.
    filterRamp = filterAfterSum && filterEnabled ? 1.0f : 0.0f;
    distortionRamp = distortionAfterSum && distortionEnabled ? 1.0f : 0.0f;
    // Clearing this makes the next `process` copy the incoming modulation into `previous`, so
    // interpolation does not start from levels that were held before the reset.
    activeLastBlock = false;
    for (auto& s : smoothers)
        s.snap();
}

void MixStages::setPlacement (bool filterAfter, bool distortionAfter, bool filterBeforeDistortion) noexcept
{
    // Only the flags change here. The ramps follow them inside `process`, one `rampStep` per
    // sample.
    filterAfterSum = filterAfter;
    distortionAfterSum = distortionAfter;
    filterFirst = filterBeforeDistortion;
}

void MixStages::setFilterType (FilterType t) noexcept
{
    for (auto& f : filters)
        f.type = t;
}

void MixStages::setFilterStyle (FilterStyle s) noexcept
{
    for (auto& f : filters)
        f.style = s;
}

// The floor of 1 Hz keeps zero or negative values away from log2, which would otherwise yield -inf
// or NaN in the smoother.
void MixStages::setCutoff (float hz) noexcept { smoothers[kLogCutoff].target = std::log2 (std::max (hz, 1.0f)); }
void MixStages::setResonance (float q) noexcept { smoothers[kResonance].target = q; }
void MixStages::setFilterMix (float mix) noexcept { smoothers[kFilterMix].target = mix; }
void MixStages::setDrive (float drive) noexcept { smoothers[kDrive].target = drive; }
void MixStages::setDistortionMix (float mix) noexcept { smoothers[kDistMix].target = mix; }
void MixStages::setDistortionLevel (float level) noexcept { smoothers[kDistLevel].target = level; }

void MixStages::parameterStep (float t, int channels) noexcept
{
    // `t` runs from 0 at the block start to 1 at its end. `lerp` blends the previous block's
    // modulation into the current one.
    const auto lerp = [t] (float from, float to) { return from + (to - from) * t; };
    const Modulation& p = previous;
    const Modulation& m = current;

    const float logCutoff = smoothers[kLogCutoff].next();
    // One unit of cutoff modulation adds 3 octaves in the log domain. For example, 2000 Hz (log2
    // 10.97) with modulation 0.5 becomes 2^12.47, about 5660 Hz, before the per-channel clamp.
    const float cutoff = std::exp2 (logCutoff + 3.0f * lerp (p.cutoff, m.cutoff));
    const float q = std::clamp (smoothers[kResonance].next() + 10.0f * lerp (p.resonance, m.resonance), ranges::modulatedResonance.min, ranges::modulatedResonance.max);
    // `wet` is kept in a member because the per-sample filter step scales the filtered difference
    // by it.
    wet = std::clamp (smoothers[kFilterMix].next() + lerp (p.filterMix, m.filterMix), 0.0f, 1.0f);
    const float drive = std::clamp (smoothers[kDrive].next() + 5.0f * lerp (p.drive, m.drive), 0.0f, 5.0f);
    const float mix = std::clamp (smoothers[kDistMix].next() + lerp (p.distortionMix, m.distortionMix), 0.0f, 1.0f);
    // Level has no modulation input; it follows only its smoother.
    const float level = smoothers[kDistLevel].next();
    // The style modulation moves across the enum in steps of 4 per unit and is then truncated and
    // clamped to 0..4. For example, a base of 1 with modulation 0.6 gives 3.4, which selects style
    // 3.
    const float steps = lerp (p.distortionStyle, m.distortionStyle) * 4.0f + static_cast<float> (baseStyle);
    const auto style = static_cast<DistortionStyle> (std::clamp (static_cast<int> (steps), 0, 4));

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& f = filters[static_cast<size_t> (ch)];
        auto& d = distortions[static_cast<size_t> (ch)];
        f.setCutoff (std::clamp (cutoff, ranges::modulatedCutoffHz.min, ranges::modulatedCutoffHz.max));
        f.setResonance (q);
        d.setDrive (drive);
        d.setMix (mix);
        d.setLevel (level);
        d.style = style;
    }
}

void MixStages::process (float* left, float* right, int count, const Modulation& modulation) noexcept
{
    // A null left buffer or an empty block returns before any state changes, so ramps and the
    // previous modulation stay as they were.
    if (left == nullptr || count < 1)
        return;

    if (isIdle())
    {
        // Marking the block inactive makes the next active block restart interpolation from its
        // own modulation.
        activeLastBlock = false;
        return;
    }
    const float filterTarget = filterAfterSum && filterEnabled ? 1.0f : 0.0f;
    const float distortionTarget = distortionAfterSum && distortionEnabled ? 1.0f : 0.0f;

    // A stage coming in starts from reset processors and snapped parameters.
    if (filterRamp <= 0.0f && filterTarget > 0.0f)
    {
        for (auto& f : filters)
            f.reset();
        // Only the incoming stage's smoothers are snapped; the other stage keeps gliding.
        for (auto i : { kLogCutoff, kResonance, kFilterMix })
            smoothers[static_cast<size_t> (i)].snap();
    }
    if (distortionRamp <= 0.0f && distortionTarget > 0.0f)
    {
        for (auto& d : distortions)
            d.reset();
        for (auto i : { kDrive, kDistMix, kDistLevel })
            smoothers[static_cast<size_t> (i)].snap();
    }

    // A channel that starts now continues the sound of the left one.
    if (right != nullptr && ! stereoLastBlock)
    {
        filters[1] = filters[0];
        distortions[1] = distortions[0];
    }
    // The copy above happens only on a switch from mono to stereo. A block that goes back to mono
    // and then returns to stereo copies again.
    stereoLastBlock = right != nullptr;
    const int channels = right != nullptr ? 2 : 1;

    current = modulation;
    // On the first active block, previous equals current, so interpolation is flat rather than
    // sweeping from stale levels.
    if (! activeLastBlock)
        previous = current;

    const bool changed = ! (current == previous);
    const bool moving = std::any_of (smoothers.begin(), smoothers.end(), [] (const TwoStageSmoother& s) { return s.isMoving(); });
    // With steady modulation and settled smoothers, one step at t = 1 sets every parameter once
    // for the whole block, and the loop skips per-sample updates.
    if (! changed && ! moving)
        parameterStep (1.0f, channels);

    // Sample i uses t = (i + 1) / count, so the last sample lands exactly on the current levels.
    // With count 4, t is 0.25, 0.5, 0.75 and 1.
    const float perSample = 1.0f / static_cast<float> (std::max (count, 1));
    for (int i = 0; i < count; ++i)
    {
        if (changed || moving)
            parameterStep (static_cast<float> (i + 1) * perSample, channels);
        // Both ramps move toward their targets at `rampStep` per sample. A placement change
        // therefore fades over about 5 ms in either direction.
        filterRamp = approach (filterRamp, filterTarget, rampStep);
        distortionRamp = approach (distortionRamp, distortionTarget, rampStep);

        for (int ch = 0; ch < channels; ++ch)
        {
            float* buffer = ch == 0 ? left : right;
            auto& f = filters[static_cast<size_t> (ch)];
            auto& d = distortions[static_cast<size_t> (ch)];
            float x = buffer[i];
            const auto filterStep = [&] {
                // The filtered difference is scaled by ramp times wet: at ramp 0.5 and wet 0.8,
                // 40% of the filtered signal replaces the dry one. At ramp 0 the filter is not run
                // at all, which is why its state is reset when it comes back in.
                if (filterRamp > 0.0f)
                    x += (f.process (x) - x) * filterRamp * wet;
            };
            const auto distortionStep = [&] {
                if (distortionRamp > 0.0f)
                    x += (d.process (x) - x) * distortionRamp;
            };
            // `filterFirst` from `setPlacement` picks which stage feeds the other.
            if (filterFirst)
            {
                filterStep();
                distortionStep();
            }
            else
            {
                distortionStep();
                filterStep();
            }
            buffer[i] = x;
        }
    }

    // The levels reached at the end of this block become the starting point for interpolation in
    // the next one.
    previous = current;
    activeLastBlock = true;
}

} // namespace mup::dsp
