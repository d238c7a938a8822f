// The kit's on/off switch: a framework toggle button drawn as a square-knob track with a label and
// an optional keyboard-shortcut badge. The knob always stands out from its track.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class SwitchToggle : public juce::ToggleButton
{
public:
    explicit SwitchToggle (const juce::String& label);

    void setKeyHint (const juce::String& hint);
    const juce::String& getKeyHint() const { return keyHint; }

    int naturalWidth() const;
    juce::Rectangle<float> trackBounds() const;

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    /** The knob colour on a track: `preferred` unless it contrasts less than 3:1 with the track,
        then black or white, whichever contrasts more. */
    static juce::Colour knobColourOn (juce::Colour track, juce::Colour preferred);

private:
    juce::String keyHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchToggle)
};

} // namespace mup::ui
