// The padlock and floppy-disk marks that say a chord's voicing is locked or saved. Drawn on keys,
// cells and buttons; the ink follows the contrast rule on the fill the mark sits on.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup
{

/** A padlock `size` wide, centred on centreX, starting at topY. Nothing below size 5. */
void drawLockIndicator (juce::Graphics& g, float centreX, float topY, float size, juce::Colour background);

/** A floppy disk in a size × size box centred on centreX from topY; its cut-outs show the
    background. Nothing below size 5. */
void drawSaveIndicator (juce::Graphics& g, float centreX, float topY, float size, juce::Colour background);

namespace detail
{

/** The disk of the save glyphs: a `side`-wide disk at (x0, y0) with its shutter, slot and label.
    `cutOut` fills the shutter and label, `shutter` the shutter face. */
void drawDiskGlyph (juce::Graphics& g, float x0, float y0, float side, float cornerRadius, juce::Colour ink,
                    juce::Colour shutter, juce::Colour cutOut);

} // namespace detail
} // namespace mup
