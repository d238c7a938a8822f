// Glide of a voice's note frequency: linear in Hz over a fixed time, or over a time per octave.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <cstdint>

namespace mup::dsp
{

class Portamento
{
public:
    void setSampleRate (float rate) noexcept;
    void recalcTotalSamples() noexcept;
    void setEnabled (bool shouldGlide) noexcept;
    void setGlideTimeMs (float ms) noexcept;
    void setGlideMode (GlideMode mode) noexcept { glideMode = mode; }
    void snapToTarget() noexcept;

    /** Starts a glide between two frequencies and returns the frequency to use now. */
    float startGlide (float from, float to) noexcept;

    /** The length in samples a glide between the two frequencies would have. */
    unsigned glideSamplesFor (float from, float to) const noexcept;

    /** One sample: the current frequency while gliding, else the target. */
    float tick() noexcept
    {
        if (! gliding)
            return targetFrequency;
        ++sampleCount;
        if (sampleCount < totalSamples)
        {
            currentFrequency = startFrequency
                               + (targetFrequency - startFrequency) * static_cast<float> (sampleCount)
                                     / static_cast<float> (totalSamples);
            return currentFrequency;
        }
        currentFrequency = targetFrequency;
        gliding = false;
        return targetFrequency;
    }

    bool isEnabled() const noexcept { return enabled; }
    bool isGliding() const noexcept { return gliding; }
    float getGlideTimeMs() const noexcept { return glideTimeMs; }
    GlideMode getGlideMode() const noexcept { return glideMode; }
    float getTargetFrequency() const noexcept { return targetFrequency; }
    float getCurrentFrequency() const noexcept { return currentFrequency; }
    std::int32_t getTotalSamples() const noexcept { return totalSamples; }

private:
    float glideLengthFor (float from, float to) const noexcept;

    float sampleRate = 48000.0f;
    float glideTimeMs = 150.0f;
    GlideMode glideMode = GlideMode::ConstantTime;
    bool enabled = false;
    bool gliding = false;
    float startFrequency = 440.0f;
    float targetFrequency = 440.0f;
    float currentFrequency = 440.0f;
    std::int32_t sampleCount = 0;
    std::int32_t totalSamples = 0;
};

} // namespace mup::dsp
