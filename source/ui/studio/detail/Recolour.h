// The re-colour that follows each edit in the theme studio: a change of colours alone, made many
// times a second while a colour is dragged.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui::studio
{

/** What refreshThemedControls does after a theme change (the standard controls' own colours
    dropped, every component told that its look changed, and repainted), for a change of colours
    alone: the text boxes of sliders and combo boxes are not made again but take the colours and
    font that a new box would have. A new box is laid out, and each layout inside a showing window
    asks the display server whether that window is minimised: hundreds of round trips a step. */
void recolourThemedControls (juce::Component& root);

} // namespace mup::ui::studio
