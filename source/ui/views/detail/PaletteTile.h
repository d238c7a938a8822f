// A private stand-in for the control kit's palette cell painter (the chord tile look), used by the
// piano's tile mode and the chord cell's numeral until the kit's own painter is in the tree. Same
// fields, flags and painting functions, so the swap is a change of one alias.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::detail
{

struct PaletteTile
{
    juce::String name;
    juce::String numeral;
    juce::Colour colour;

    struct Look
    {
        bool compact = false;
        bool selected = false;
        bool dropTarget = false;
        bool lifted = false;
        bool hovered = false;
    };

    struct Ghost
    {
        juce::ScaledImage image;
        juce::Point<int> offset;
    };

    static juce::Rectangle<float> faceBounds (juce::Rectangle<float> r, bool compact);
    static float numeralHeight (float faceHeight, bool compact);
    static void drawNumeral (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, float height,
                             juce::Colour colour);
    static void paintGrip (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour);

    void paint (juce::Graphics& g, juce::Rectangle<float> r, const Look& look) const;
    static void paintEmpty (juce::Graphics& g, juce::Rectangle<float> r, const Look& look);
    Ghost dragGhost (juce::Rectangle<float> r, bool compact, juce::Point<float> grab, float scale) const;
};

} // namespace mup::detail
