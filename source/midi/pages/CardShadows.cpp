/*
 * Paints the flat card shadows under a parent's children: each eligible child gets its bounds,
 * shifted 5 pixels right and down, filled in one colour set once before the loop.
 */
#include "midi/pages/CardShadows.h"

#include "theme/MupDesign.h"

namespace mup::chords::cards
{

void drawChildShadows (juce::Graphics& g, const juce::Component& parent)
{
    g.setColour (MUPColors::COLOR_BORDER);
    for (const auto* child : parent.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;
        // A child without the property gives a void var, which converts to false, so it keeps its
        // shadow.
        if (static_cast<bool> (child->getProperties()[kNoShadowProperty]))
            continue;
        g.fillRect (child->getBounds().translated (5, 5));
    }
}

} // namespace mup::chords::cards
