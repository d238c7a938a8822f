// The one look of every chord tile: a coloured face with a hard shadow, the chord name, its roman
// numeral and a drag grip; also empty slots and the tilted ghost that follows the mouse in a drag.
// A small value with painting functions; it keeps nothing between calls and reads the theme's
// colours and font at every call.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

struct PaletteCell
{
    juce::String name;    // big bold text: a chord symbol
    juce::String numeral; // smaller second line: a roman numeral
    juce::Colour colour;  // face fill: the harmonic-function colour

    struct Look
    {
        bool compact = false;    // small variant (tiles on black piano keys)
        bool selected = false;   // hard shadow and a 3-pixel outline
        bool dropTarget = false; // dashed outline
        bool lifted = false;     // carried away: a translucent placeholder
        bool hovered = false;    // 4-pixel outline
    };

    struct Ghost
    {
        juce::ScaledImage image;
        juce::Point<int> offset; // from the mouse to the image's top-left corner
    };

    /** The face: the cell less its shadow inset on the right and at the bottom. */
    static juce::Rectangle<float> faceBounds (juce::Rectangle<float> r, bool compact);
    /** The grip square inside r; pass the face to get the grip that `paint` draws. */
    static juce::Rectangle<float> gripBounds (juce::Rectangle<float> r, bool compact);
    static float numeralHeight (float faceHeight, bool compact);
    /** The name's font height in a cell: the face's share, stepped down until the name fits, never
        below 9. */
    static float nameHeight (const juce::String& name, juce::Rectangle<float> r, bool compact);
    /** The text colour on a face colour: the theme's text colour when it reads well. */
    static juce::Colour inkOn (juce::Colour fill);

    static void drawNumeral (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, float height, juce::Colour colour);
    static void paintGrip (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour);

    void paint (juce::Graphics& g, juce::Rectangle<float> r, const Look& look) const;
    static void paintEmpty (juce::Graphics& g, juce::Rectangle<float> r, const Look& look);

    /** The cell with its shadow, untilted, in an image of the cell's size. */
    juce::Image dragImage (juce::Rectangle<float> r, bool compact) const;
    void paintCarried (juce::Graphics& g, juce::Rectangle<float> r, bool compact) const;

    /** The tilted cell with its shadow for a drag at a display scale (0.25 to 8); the offset keeps
        the grabbed point (relative to the cell's top-left corner) under the mouse. */
    Ghost dragGhost (juce::Rectangle<float> r, bool compact, juce::Point<float> grab, float scale) const;
};

} // namespace mup::ui
