// Small smoothing helpers shared by the voices, the mix-bus stages and the rack's delays and chorus: the
// two-stage one-pole smoother, its coefficient, a linear approach used by ramps and fades, and the
// flushes of tiny and of non-finite values.
#pragma once

#include <algorithm>
#include <cmath>

namespace mup::dsp
{

/** Coefficient of a one-pole with time constant tau seconds: 1 (no smoothing) when tau spans at most one sample. */
inline float onePoleCoeff (float tauSeconds, float sampleRate) noexcept
{
    const float samples = tauSeconds * sampleRate;
    return samples > 1.0f ? 1.0f - std::exp (-1.0f / samples) : 1.0f;
}

/** Moves value towards target by at most step, landing exactly on it. */
inline float approach (float value, float target, float step) noexcept
{
    if (value < target)
        return std::min (value + step, target);
    if (value > target)
        return std::max (value - step, target);
    return value;
}

/** Values this small are flushed to zero so decaying feedback never turns denormal. */
inline float flushTiny (float v) noexcept { return std::fabs (v) < 1e-20f ? 0.0f : v; }

/** Modulation values that are not finite count as 0. */
inline float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

/** Stores `value` clamped to [lo, hi] in `field`; a non-finite value is ignored. True when stored. */
inline bool storeClamped (float& field, float value, float lo, float hi) noexcept
{
    if (! std::isfinite (value))
        return false;
    field = std::clamp (value, lo, hi);
    return true;
}

/** Two one-poles in series: a glide without the corner a single pole has at its start. */
struct TwoStageSmoother
{
    float target = 0.0f;
    float first = 0.0f;
    float second = 0.0f;
    float coeff = 1.0f;

    void snap() noexcept { first = second = target; }
    bool isMoving() const noexcept { return first != target || second != target; }

    /** One sample; returns the smoothed value. */
    float next() noexcept
    {
        if (isMoving())
        {
            first += (target - first) * coeff;
            second += (first - second) * coeff;
            const float tolerance = (std::abs (target) + 1.0f) * 1e-6f;
            if (std::abs (first - target) <= tolerance && std::abs (second - target) <= tolerance)
                snap();
        }
        return second;
    }
};

} // namespace mup::dsp
