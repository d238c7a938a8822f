// Glide start and length computations.
#include "synth/dsp/Portamento.h"
#include "synth/dsp/ParamRanges.h"

#include <algorithm>
#include <cmath>

namespace mup::dsp
{

void Portamento::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    recalcTotalSamples();
}

void Portamento::recalcTotalSamples() noexcept
{
    // Truncated to whole samples, so 100 ms at 48000 Hz gives 4800. startGlide replaces this with
    // glideLengthFor, which also weighs the interval.
    totalSamples = static_cast<std::int32_t> (sampleRate * glideTimeMs / 1000.0f);
}

void Portamento::setEnabled (bool shouldGlide) noexcept
{
    enabled = shouldGlide;
    if (! shouldGlide && gliding)
        snapToTarget();
}

void Portamento::setGlideTimeMs (float ms) noexcept
{
    // A NaN fails the comparison and becomes the 0 ms minimum, so startGlide then jumps straight
    // to the target.
    glideTimeMs = ms > ranges::glideTimeMs.min ? std::min (ms, ranges::glideTimeMs.max) : ranges::glideTimeMs.min;
    recalcTotalSamples();
}

void Portamento::snapToTarget() noexcept
{
    currentFrequency = targetFrequency;
    sampleCount = 0;
    gliding = false;
}

float Portamento::glideLengthFor (float from, float to) const noexcept
{
    float n = glideTimeMs / 1000.0f * sampleRate;
    // Scales the time by the octaves moved: 220 to 440 Hz keeps it, 220 to 880 Hz doubles it, and
    // a semitone takes about a twelfth. Non-positive frequencies keep the full time.
    if (glideMode == GlideMode::Proportional && from > 0.0f && to > 0.0f)
        n *= std::fabs (std::log2 (to / from));
    return n;
}

float Portamento::startGlide (float from, float to) noexcept
{
    targetFrequency = to;
    currentFrequency = from;
    // A step of 0.01 Hz or less gets no glide, and the caller gets the target at once.
    if (! enabled || glideTimeMs <= 0.0f || std::fabs (to - from) <= 0.01f)
    {
        currentFrequency = to;
        gliding = false;
        return to;
    }

    startFrequency = from;
    sampleCount = 0;
    totalSamples = static_cast<std::int32_t> (glideLengthFor (from, to));
    gliding = totalSamples > 0;
    if (totalSamples < 1)
    {
        currentFrequency = to;
        return to;
    }
    return from;
}

unsigned Portamento::glideSamplesFor (float from, float to) const noexcept
{
    return static_cast<unsigned> (static_cast<std::int32_t> (glideLengthFor (from, to)));
}

} // namespace mup::dsp
