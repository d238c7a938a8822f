// Small painters of the song-section lane that other song widgets can share: the lane's
// monospaced font, a filled text tag and the grid-resolution stepper.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui::song
{

/** "JetBrains Mono" at the height. */
juce::Font monoFont (float height, bool bold);

/** A 16-pixel-high tag standing on `p` (its bottom edge at p.y), starting at p.x or ending there
    when `alignRight`: the colour as fill, the text centred in the fill's ink. Returns the tag. */
juce::Rectangle<float> drawTag (juce::Graphics& g, const juce::String& text, juce::Point<float> p, juce::Colour colour,
                                bool alignRight);

/** A minus button, a box with the label and a menu arrow, and a plus button side by side; a
    button that cannot step is drawn faint. `hover`: 0 none, 1 minus, 2 box, 3 plus. */
void drawGridStepper (juce::Graphics& g, juce::Rectangle<float> minus, juce::Rectangle<float> box, juce::Rectangle<float> plus,
                      const juce::String& label, bool canDecrement, bool canIncrement, int hover);

} // namespace mup::ui::song
