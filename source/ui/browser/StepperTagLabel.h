// The tag in front of a chord details stepper: its name, and the keys that step it in a small
// outlined badge after the name.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class StepperTagLabel : public juce::Label
{
public:
    StepperTagLabel();

    /** The label's text becomes the name followed by the hint with room around it, so that
        measuring the text measures what is drawn. */
    void setNameAndHint (const juce::String& name, const juce::String& hint);
    const juce::String& tagName() const { return name; }
    const juce::String& hint() const { return hintText; }

    /** The hint badge in local coordinates; empty without a hint. */
    juce::Rectangle<float> hintBounds() const;

    void paint (juce::Graphics& g) override;

private:
    juce::Font hintFont() const;
    float nameAreaWidth() const;

    juce::String name;
    juce::String hintText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepperTagLabel)
};

} // namespace mup::ui
