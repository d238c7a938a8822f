// The depth slider: a horizontal modulation slider with a zero line.
#include "theme_editor/DepthSlider.h"

#include "theme/MupDesign.h"

namespace mup::theme_editor
{
DepthSlider::DepthSlider()
    : ModSlider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight)
{
    // A value box 35 px wide and 20 px high, with an editable text field.
    setTextBoxStyle (juce::Slider::TextBoxRight, false, 35, 20);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setWantsKeyboardFocus (false);
    // Resets to 100, not to the zero line that paint draws.
    resetValue = 100.0;
}

float DepthSlider::trackXForValue (double value)
{
    // Example: at width 239, a value halfway along the range maps to 0.5 × 200 + 2 = 102 px.
    return (float) valueToProportionOfLength (value) * (float) (getWidth() - 39) + 2.0f;
}

void DepthSlider::paint (juce::Graphics& g)
{
    ModSlider::paint (g);
    // Drawn over the base slider's painting, at the x of value 0, with a 5 px inset at the top and
    // bottom.
    const float x = trackXForValue (0.0);
    g.setColour (MUPColors::COLOR_TEXT_DIM.withAlpha (0.4f));
    g.drawLine (x, 5.0f, x, (float) getHeight() - 5.0f);
}

void DepthSlider::resized()
{
    ModSlider::resized();
    // Runs after ModSlider::resized, so every child it holds, including the value box, stays out
    // of keyboard focus.
    for (auto* child : getChildren())
        child->setWantsKeyboardFocus (false);
}

} // namespace mup::theme_editor
