// Small drawing helpers shared by the studio's widgets and tree rows.
#pragma once

#include "theme/MupPalette.h"

#include <juce_graphics/juce_graphics.h>

namespace mup::ui::studio
{

/** "Dark", "Base" or "Light". */
juce::String variantTitle (PaletteVariant variant);

/** A white field with 6-px grey squares, so that a colour that is not opaque shows as such. */
void drawChecker (juce::Graphics& g, juce::Rectangle<float> area);

/** One shade of a palette slot; transparent black for a variant outside the three. */
juce::Colour shade (const PaletteSlot& slot, PaletteVariant variant);

} // namespace mup::ui::studio
