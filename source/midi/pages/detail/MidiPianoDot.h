// A labelled on/off indicator of the keyboard monitor (the sustain and soft pedals).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class MidiPianoDot : public juce::Component
{
public:
    explicit MidiPianoDot (const juce::String& labelText);

    bool on = false;
    juce::String label;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPianoDot)
};

} // namespace mup
