// A private stand-in for the chord header's harmonic-function colour (the control kit's
// ChordHeader::functionColour) until the kit provides it: the theme's colour of a function.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::detail
{

/** "harmony.predominant" for 1, "harmony.dominant" for 2, "harmony.outside" for 3, and
    "harmony.tonic" for 0 and any other value. */
juce::Colour functionColour (int function);

} // namespace mup::detail
