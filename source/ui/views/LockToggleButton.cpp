/*
 * A padlock toggle that paints its own square face and keeps right-button gestures away from
 * JUCE's toggle handling. mouseDown records whether a gesture began with the right button and
 * calls onRightClick instead of the base class. mouseDrag and mouseUp then skip the base class for
 * that gesture, so only left clicks flip the lock.
 */
#include "ui/views/LockToggleButton.h"

#include "ui/views/detail/GlyphButtonFace.h"

#include <utility>

namespace mup
{

LockToggleButton::LockToggleButton()
{
    setButtonText ({});
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true);
    setTooltip ("Lock this chord's voicing (disable auto-inversion)");
}

void LockToggleButton::mouseDown (const juce::MouseEvent& e)
{
    rightGesture = e.mods.isRightButtonDown();
    if (rightGesture)
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void LockToggleButton::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightGesture)
        juce::ToggleButton::mouseDrag (e);
}

void LockToggleButton::mouseUp (const juce::MouseEvent& e)
{
    // Clearing the flag while testing it means the next gesture starts fresh.
    if (std::exchange (rightGesture, false))
        return;
    juce::ToggleButton::mouseUp (e);
}

void LockToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto square = detail::glyphButtonSquare (getLocalBounds());
    const auto ink = detail::paintGlyphButtonFace (g, square, getToggleState());

    const float side = square.getWidth();
    const float q = side * 0.5f;
    const float shackleTop = square.getY() + 0.16f * side;
    g.setColour (ink);
    g.drawEllipse (square.getX() + q - 0.31f * q, shackleTop, 0.62f * q, 0.62f * q, 1.5f);
    g.fillRoundedRectangle (square.getCentreX() - q / 2.0f, shackleTop + 0.55f * 0.62f * q, q, 0.85f * q, 0.12f * q);
}

} // namespace mup
