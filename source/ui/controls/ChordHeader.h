// The chord header: the coloured title band of the chord details with its interval figures, and
// the small painters other widgets share with it. For now it holds the shortcut-badge painter.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::ui::controls
{

/** Draws a keyboard-shortcut badge at the left of `area`, vertically centred: the text in the
    interface font at height 10 inside a 15-pixel-high outline at least 16 wide. The area's width
    is not used. Returns the badge width, or 0 (drawing nothing) for an empty text. */
float drawKeyHint (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour);

} // namespace mup::ui::controls
