// The colour that stands for a note's velocity on the MIDI pages.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup
{

/** Opaque, blended in a straight line from #3C8CFF at velocity 0 to #FF2828 at 127. */
juce::Colour velocityColor (juce::uint8 velocity);

} // namespace mup
