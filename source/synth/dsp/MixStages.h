// The voice bank's mix-bus stages: a filter and a distortion per channel that run once on the sum
// of all voices when the stage order places them after the voice-sum point.
//
// Why it works this way: a stage moving onto the bus starts from reset processors with snapped
// parameters and fades in over 5 ms while the voices fade it out through their own deferred switch,
// so moving a stage across the sum point is click-free. Modulation arrives as the levels the bank
// publishes once per block (the LFO routes plus the newest voice's envelopes) and is interpolated
// across the block; when it is steady and the smoothers have settled, parameters are pushed to the
// processors once per block instead of per sample.
#pragma once

#include "synth/dsp/Distortion.h"
#include "synth/dsp/DspTypes.h"
#include "synth/dsp/Filter.h"
#include "synth/dsp/Smoothing.h"

#include <array>

namespace mup::dsp
{

class MixStages
{
public:
    /** The published modulation levels the bus follows (targets 4, 9, 5, 6, 7 and 8). */
    struct Modulation
    {
        float cutoff = 0.0f;
        float resonance = 0.0f;
        float filterMix = 0.0f;
        float drive = 0.0f;
        float distortionMix = 0.0f;
        float distortionStyle = 0.0f;

        bool operator== (const Modulation&) const = default;
    };

    MixStages();

    void prepare (float sampleRate) noexcept;
    /** Resets the processors, sets the ramps straight to their targets and snaps the smoothers. */
    void reset() noexcept;

    /** Where the stages run, from the bank's stage order. */
    void setPlacement (bool filterAfterSum, bool distortionAfterSum, bool filterFirst) noexcept;

    void setFilterType (FilterType t) noexcept;
    void setFilterStyle (FilterStyle s) noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float q) noexcept;
    void setFilterMix (float mix) noexcept;
    void setFilterEnabled (bool enabled) noexcept { filterEnabled = enabled; }
    void setDistortionStyle (DistortionStyle s) noexcept { baseStyle = s; }
    void setDrive (float drive) noexcept;
    void setDistortionMix (float mix) noexcept;
    void setDistortionLevel (float level) noexcept;
    void setDistortionEnabled (bool enabled) noexcept { distortionEnabled = enabled; }

    /** Runs the bus stages in place; a null right buffer is mono. */
    void process (float* left, float* right, int count, const Modulation& modulation) noexcept;
    /** Neither stage runs on the bus nor fades out there: `process` leaves the samples alone. */
    bool isIdle() const noexcept
    {
        return filterRamp <= 0.0f && distortionRamp <= 0.0f && ! (filterAfterSum && filterEnabled)
               && ! (distortionAfterSum && distortionEnabled);
    }

    bool isFilterAfterSum() const noexcept { return filterAfterSum; }
    bool isDistortionAfterSum() const noexcept { return distortionAfterSum; }
    bool isFilterFirst() const noexcept { return filterFirst; }
    bool isFilterEnabled() const noexcept { return filterEnabled; }
    bool isDistortionEnabled() const noexcept { return distortionEnabled; }
    bool wasActiveLastBlock() const noexcept { return activeLastBlock; }
    float getFilterRamp() const noexcept { return filterRamp; }
    float getDistortionRamp() const noexcept { return distortionRamp; }
    DistortionStyle getBaseStyle() const noexcept { return baseStyle; }
    float getCutoffTarget() const noexcept { return smoothers[kLogCutoff].target; }
    float getResonanceTarget() const noexcept { return smoothers[kResonance].target; }
    float getFilterMixTarget() const noexcept { return smoothers[kFilterMix].target; }
    float getDriveTarget() const noexcept { return smoothers[kDrive].target; }
    float getDistortionMixTarget() const noexcept { return smoothers[kDistMix].target; }
    float getDistortionLevelTarget() const noexcept { return smoothers[kDistLevel].target; }
    const Filter& getFilter (int channel) const noexcept { return filters[static_cast<size_t> (channel & 1)]; }
    const Distortion& getDistortion (int channel) const noexcept { return distortions[static_cast<size_t> (channel & 1)]; }

private:
    enum SmootherIndex
    {
        kLogCutoff,
        kResonance,
        kFilterMix,
        kDrive,
        kDistMix,
        kDistLevel,
        kNumSmoothers
    };

    void parameterStep (float t, int channels) noexcept;

    std::array<Filter, 2> filters {};
    std::array<Distortion, 2> distortions {};
    bool filterAfterSum = false;
    bool distortionAfterSum = false;
    bool filterFirst = false;
    bool filterEnabled = true;
    bool distortionEnabled = true;
    std::array<TwoStageSmoother, kNumSmoothers> smoothers {};
    DistortionStyle baseStyle = DistortionStyle::SoftClip;
    float filterRamp = 0.0f;
    float distortionRamp = 0.0f;
    float rampStep = 1.0f / 240.0f;
    bool stereoLastBlock = false;
    bool activeLastBlock = false;
    Modulation previous {};
    Modulation current {};
    float wet = 1.0f;
};

} // namespace mup::dsp
