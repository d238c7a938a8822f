// Small drawing helpers shared by the studio's widgets and tree rows.
#include "ui/studio/detail/StudioDrawing.h"

#include <cmath>

namespace mup::ui::studio
{

juce::String variantTitle (PaletteVariant variant)
{
    // Only the first character is upper-cased; the rest stays as paletteVariantName gives it.
    const auto name = juce::String (std::string (paletteVariantName (variant)));
    return name.substring (0, 1).toUpperCase() + name.substring (1);
}

void drawChecker (juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float kSquare = 6.0f;
    g.setColour (juce::Colours::white);
    g.fillRect (area);

    // The clip is narrowed to the area's enclosing integer rectangle and restored afterwards, so
    // the caller's clip is left as it was.
    g.saveState();
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.setColour (juce::Colour (0xFFC8C8C8));
    // The counts round up so that a partial last square is still drawn: an area 20 px wide gets 4
    // columns, and the last is cut to 2 px by the intersection.
    const int columns = (int) std::ceil (area.getWidth() / kSquare);
    const int rows = (int) std::ceil (area.getHeight() / kSquare);
    for (int row = 0; row < rows; ++row)
        for (int column = row % 2; column < columns; column += 2)
        {
            const juce::Rectangle<float> square (area.getX() + (float) column * kSquare, area.getY() + (float) row * kSquare,
                                                 kSquare, kSquare);
            g.fillRect (square.getIntersection (area));
        }
    g.restoreState();
}

juce::Colour shade (const PaletteSlot& slot, PaletteVariant variant)
{
    switch (variant)
    {
        case PaletteVariant::Dark: return slot.dark;
        case PaletteVariant::Base: return slot.base;
        case PaletteVariant::Light: return slot.light;
    }
    return {};
}

} // namespace mup::ui::studio
