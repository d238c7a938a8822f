// Four buttons with a waveform icon and name each: Triangle, Sine, Saw, Square. Arrow keys step
// through them, wrapping around.
#pragma once

#include "ui/sound/Waveform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class WaveformPicker : public juce::Component
{
public:
    WaveformPicker();

    /** With the new waveform, after a user change or a notifying setter; only on change. */
    std::function<void (Waveform)> onChange;

    void setSelected (Waveform wave, juce::NotificationType notification);
    Waveform getSelected() const { return selected; }
    int getHovered() const { return hovered; }

    static juce::String nameOf (Waveform wave);

    juce::Rectangle<float> buttonBounds (int index) const;
    /** The button under a point (half-open rectangles), −1 for the frame around them. */
    int indexAt (juce::Point<float> point) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void select (int index);

    Waveform selected = Waveform::Triangle;
    int hovered = -1;
    juce::Path icon; // reused by every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformPicker)
};

} // namespace mup::ui
