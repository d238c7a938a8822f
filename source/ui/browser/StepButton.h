// The previous and next buttons of a chord details stepper: a flat ruled square with a chevron
// pointing the way it steps.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class StepButton : public juce::TextButton
{
public:
    enum Direction : int
    {
        previous = 0,
        next = 1
    };

    explicit StepButton (int direction);

    int getDirection() const { return direction; }

    /** The chevron's three points in local coordinates: tip in the middle, pointing left for
        previous and right for next. */
    juce::Path chevron() const;

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    int direction = next;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepButton)
};

} // namespace mup::ui
