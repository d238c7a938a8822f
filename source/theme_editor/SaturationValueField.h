// The picker's saturation and brightness square for one hue, picked by pressing or dragging.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
class SaturationValueField : public juce::Component
{
public:
    std::function<void (float saturation, float value)> onChange;

    /** Sets the hue and redraws the square's image. */
    void setHue (float newHue);
    void setSaturationValue (float saturation, float value);
    float getHue() const { return hue; }
    float getSaturation() const { return saturation; }
    float getValue() const { return value; }

    void rebuildImage();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;

private:
    void pick (juce::Point<float> position);

    float hue = 0.0f;
    float saturation = 1.0f;
    float value = 1.0f;
    juce::Image image;
};

} // namespace mup::theme_editor
