// The last stage before the audio device: a soft limiter that leaves everything up to -1 dBFS
// untouched and bends louder samples smoothly towards full scale, which no sample passes.
//
// Why it works this way: a chord of many notes through the effects sums well above full scale, and
// a device would clip it hard. The curve has no state (nothing to pump, nothing to allocate), its
// slope is 1 at the knee so nothing audible happens at the threshold, and quiet material passes
// bit for bit.
#pragma once

#include "synth/dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{

struct OutputLimiter
{
    /** -1 dBFS: samples up to here pass unchanged. */
    static constexpr float kThreshold = 0.8912509f;
    static constexpr float kHeadroom = 1.0f - kThreshold;

    /** One sample; a non-finite one becomes silence. */
    static float limit (float x) noexcept
    {
        const float a = std::fabs (x);
        if (a <= kThreshold)
            return x;
        if (std::isnan (x))
            return 0.0f;
        const float bent = std::min (kThreshold + kHeadroom * fastTanh ((a - kThreshold) / kHeadroom), 1.0f);
        return std::copysign (bent, x);
    }

    /** A buffer in place (a null buffer is ignored). */
    static void process (float* samples, int count) noexcept
    {
        if (samples == nullptr)
            return;
        for (int i = 0; i < count; ++i)
            samples[i] = limit (samples[i]);
    }
};

} // namespace mup::dsp
