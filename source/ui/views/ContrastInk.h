// The one rule that keeps text and glyphs readable on a coloured fill, shared by every view.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup
{

/** The theme's text colour when it reads well on the background (WCAG ratio at least 4.5);
    otherwise the more contrasting of the background's near-black and near-white partners. */
juce::Colour contrastInk (juce::Colour background);

} // namespace mup
