// One stepper of the chord details: a tag naming it, a previous button, the value and a next button.
#pragma once

#include "ui/browser/ChordDetailsLayout.h"
#include "ui/browser/StepButton.h"
#include "ui/browser/StepperTagLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

struct ChordDetailsStepper
{
    StepperTagLabel tag;
    StepButton previous { StepButton::previous };
    juce::Label value;
    StepButton next { StepButton::next };

    void setBounds (const ChordDetailsLayout::StepperBounds& bounds)
    {
        tag.setBounds (bounds.tag);
        previous.setBounds (bounds.previous);
        value.setBounds (bounds.value);
        next.setBounds (bounds.next);
    }
};

} // namespace mup::ui
