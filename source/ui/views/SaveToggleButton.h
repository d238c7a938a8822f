// The square floppy-disk toggle of the chord details panel: on saves the chord's voicing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class SaveToggleButton : public juce::ToggleButton
{
public:
    SaveToggleButton();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveToggleButton)
};

} // namespace mup
