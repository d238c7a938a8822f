// A vertical level bar of the keyboard monitor: bipolar around its centre when the maximum is
// 128 or more (pitch bend), filled from the bottom otherwise (mod wheel).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class MidiPianoBar : public juce::Component
{
public:
    MidiPianoBar (int initialValue, int initialMaximum);

    int value = 0;
    int maximum = 127;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPianoBar)
};

} // namespace mup
