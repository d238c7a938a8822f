/*
 * Paints a stepper button as a filled square with a border and a chevron. The chevron is rebuilt
 * from the current bounds and the direction fixed at construction, so it scales with the button.
 */
#include "ui/browser/StepButton.h"

#include "theme/MupDesign.h"

#include <algorithm>

namespace mup::ui
{

StepButton::StepButton (int stepDirection)
    : direction (stepDirection)
{
}

juce::Path StepButton::chevron() const
{
    const auto bounds = getLocalBounds().toFloat();
    // The chevron's half-height is 18% of the shorter side: a 30 by 30 button gives s = 5.4 and an
    // arm offset of 3.24.
    const float s = 0.18f * std::min (bounds.getWidth(), bounds.getHeight());
    // For previous, the arms sit right of the tip and the chevron points left; for next, the
    // offset's sign flips it.
    const float d = direction == previous ? 0.6f * s : -0.6f * s;
    const auto c = bounds.getCentre();
    juce::Path path;
    path.startNewSubPath (c.x + d, c.y - s);
    path.lineTo (c.x - d, c.y);
    path.lineTo (c.x + d, c.y + s);
    return path;
}

void StepButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto bounds = getLocalBounds();
    const bool enabled = isEnabled();
    // The fill picks one of three states: disabled, hovered or pressed, and at rest. Being
    // disabled takes precedence over hover.
    if (! enabled)
        g.setColour (MUPColors::COLOR_CHORD_BG);
    else if (isHighlighted || isDown)
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    else
        g.setColour (MUPColors::COLOR_CONTROL_INACTIVE);
    g.fillRect (bounds);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (bounds, 2);

    g.setColour (enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
    // Mitered joins and square caps keep the tip and the ends sharp.
    g.strokePath (chevron(), juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}

} // namespace mup::ui
