// A reset slider that can show a modulation: a band from its value to a target value and a live
// marker inside that band for the amount currently applied.
#pragma once

#include "theme_editor/ResetSlider.h"

#include <limits>

namespace mup::theme_editor
{
class ModSlider : public ResetSlider<juce::Slider>
{
public:
    using ResetSlider<juce::Slider>::ResetSlider;

    /** The band ends at this value; not-a-number draws no band. */
    void setModulationTarget (float value);
    void clearModulationTarget();
    void setModulationColour (juce::Colour colour);
    /** 0..1 along the band; negative hides the marker. */
    void setLiveAmount (float amount);

    float getModulationTarget() const { return modulationTarget; }
    juce::Colour getModulationColour() const { return modulationColour; }
    float getLiveAmount() const { return liveAmount; }

    /** Where a value lies on the track, in the slider's own coordinates. */
    virtual float trackXForValue (double value);

    void paint (juce::Graphics& g) override;

private:
    float modulationTarget = std::numeric_limits<float>::quiet_NaN();
    juce::Colour modulationColour;
    float liveAmount = -1.0f;
};

} // namespace mup::theme_editor
