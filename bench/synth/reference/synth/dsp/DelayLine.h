// Shared pieces of the rack's effects: the four-point cubic read of a circular line,
// the 30 ms enable fade and the dry/wet output mix.
#pragma once

#include "synth/dsp/Smoothing.h"

namespace mup::dsp::delay_line
{

/** Four-point Catmull-Rom read at a fractional delay (delay 1 is the last sample written). The
    caller clamps the delay to at least 2 and to at most the line length minus 3. */
inline float readCubic (const float* line, int length, int writeIndex, float delay) noexcept
{
    const int i = static_cast<int> (delay);
    const float f = delay - static_cast<float> (i);
    const auto at = [=] (int k) {
        int index = writeIndex - k;
        if (index < 0)
            index += length;
        return line[index];
    };
    const float a = at (i - 1);
    const float b = at (i);
    const float c = at (i + 1);
    const float e = at (i + 2);
    return b + f * ((c - a) * 0.5f + f * ((a - 2.5f * b + 2.0f * c - 0.5f * e) + f * (1.5f * (b - c) + (e - a) * 0.5f)));
}

/** A linear 30 ms fade towards 1 while enabled and towards 0 while disabled. */
struct EnableFade
{
    float gain = 0.0f;
    float step = 1.0f / (0.03f * 48000.0f);

    void prepare (float rate) noexcept { step = 1.0f / (0.03f * rate); }
    float advance (bool enabled) noexcept
    {
        gain = approach (gain, enabled ? 1.0f : 0.0f, step);
        return gain;
    }
};

/** Dry and wet targets of a mix: both full at 0.5, each alone at its end. */
inline float dryTarget (float mix) noexcept { return std::min (2.0f * (1.0f - mix), 1.0f); }
inline float wetTarget (float mix) noexcept { return std::min (2.0f * mix, 1.0f); }

/** Writes one output sample pair: the dry input fades back to unity as the effect fades out. */
inline void mixOutput (float* left, float* right, int i, float inL, float inR, float wetL, float wetR, float dry, float wet,
                       float enableGain) noexcept
{
    const float dryFactor = 1.0f + (dry - 1.0f) * enableGain;
    const float wetFactor = wet * enableGain;
    if (right != nullptr)
    {
        left[i] = inL * dryFactor + wetL * wetFactor;
        right[i] = inR * dryFactor + wetR * wetFactor;
    }
    else
    {
        left[i] = inL * dryFactor + 0.5f * (wetL + wetR) * wetFactor;
    }
}

} // namespace mup::dsp::delay_line
