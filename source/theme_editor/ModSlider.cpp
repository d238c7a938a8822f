// The modulation band and live marker under a framework slider.
#include "theme_editor/ModSlider.h"

#include <cmath>

namespace mup::theme_editor
{
// paint reads this on its next call; NaN, the value clearModulationTarget stores, draws neither
// the band nor the marker.
void ModSlider::setModulationTarget (float value)
{
    modulationTarget = value;
    repaint();
}

void ModSlider::clearModulationTarget()
{
    setModulationTarget (std::numeric_limits<float>::quiet_NaN());
}

void ModSlider::setModulationColour (juce::Colour colour)
{
    modulationColour = colour;
    repaint();
}

void ModSlider::setLiveAmount (float amount)
{
    liveAmount = amount;
    repaint();
}

// Virtual, so a subclass can place values differently; paint uses it for both ends of the band.
float ModSlider::trackXForValue (double value)
{
    return (float) getPositionOfValue (value);
}

void ModSlider::paint (juce::Graphics& g)
{
    if (! std::isnan (modulationTarget))
    {
        const auto height = (float) getHeight();
        const float x1 = trackXForValue (getValue());
        const float x2 = trackXForValue (modulationTarget);
        g.setColour (modulationColour.withMultipliedAlpha (0.45f));
        g.fillRoundedRectangle (juce::Rectangle<float>::leftTopRightBottom (std::min (x1, x2), 0.0f, std::max (x1, x2), height), 2.0f);

        if (liveAmount >= 0.0f)
        {
            // The marker moves from the slider's own value toward the target: with x1 = 40, x2 =
            // 140 and liveAmount 0.25 it is centred at 65.
            const float x = x1 + (x2 - x1) * liveAmount;
            g.setColour (modulationColour);
            g.fillRoundedRectangle (x - 2.0f, 0.0f, 4.0f, height, 2.0f);
        }
    }
    // The base slider is painted last, so its track and thumb lie over the band.
    juce::Slider::paint (g);
}

} // namespace mup::theme_editor
