// The square padlock toggle of the chord details panel: on locks the chord's voicing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class LockToggleButton : public juce::ToggleButton
{
public:
    LockToggleButton();

    /** Called for a right-button press, which never toggles the lock. */
    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    // A right-button gesture is kept away from the button as a whole: a drag and release after a
    // right press would otherwise toggle it.
    bool rightGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockToggleButton)
};

} // namespace mup
