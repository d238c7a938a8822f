// The square face shared by the glyph buttons: the largest square centred in the bounds.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::detail
{

inline juce::Rectangle<float> glyphButtonSquare (juce::Rectangle<int> bounds)
{
    const auto b = bounds.toFloat();
    const float side = juce::jmin (b.getWidth(), b.getHeight());
    return { b.getX() + (b.getWidth() - side) / 2.0f, b.getY() + (b.getHeight() - side) / 2.0f, side, side };
}

/** Fills and outlines the face; returns the glyph ink ("text.onActive" when on). */
juce::Colour paintGlyphButtonFace (juce::Graphics& g, juce::Rectangle<float> square, bool on);

} // namespace mup::detail
