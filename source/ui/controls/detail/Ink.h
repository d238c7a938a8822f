// The text colour of a coloured fill, shared by the chord header and the palette cells.
#pragma once

#include "theme/MupDesign.h"
#include "theme/MupPalette.h"

namespace mup::ui::detail
{

/** `preferred` when it reads well on the fill (WCAG 4.5:1), else the fill's more contrasting
    framework contrast colour (amounts 0.95 and 0.05; the first on a tie). */
inline juce::Colour readableInk (juce::Colour fill, juce::Colour preferred)
{
    if (MUPColors::contrastRatio (preferred, fill) >= 4.5f)
        return preferred;
    return contrastOn (fill, fill.contrasting (0.95f), fill.contrasting (0.05f));
}

} // namespace mup::ui::detail
