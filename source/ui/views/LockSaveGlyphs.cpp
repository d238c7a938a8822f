/*
 * Draws small lock and save marks whose ink comes from contrastInk for the background they sit on.
 * The save mark reuses drawDiskGlyph and passes the background as both the shutter and the label
 * colour, so those parts read as holes in the disk.
 */
#include "ui/views/LockSaveGlyphs.h"

#include "ui/views/ContrastInk.h"

namespace mup
{

namespace
{
constexpr float kSmallestMark = 5.0f;
} // namespace

void drawLockIndicator (juce::Graphics& g, float centreX, float topY, float size, juce::Colour background)
{
    // Marks under 5 px are not drawn at all.
    if (size < kSmallestMark)
        return;

    const float s = size;
    g.setColour (contrastInk (background));
    g.drawEllipse (centreX - 0.26f * s, topY, 0.52f * s, 0.62f * s, 1.5f);
    // The body starts a little past the middle of the shackle and hides its lower half.
    g.fillRoundedRectangle (centreX - 0.5f * s, topY + 0.55f * 0.62f * s, s, 0.82f * s, 0.12f * s);
}

void drawSaveIndicator (juce::Graphics& g, float centreX, float topY, float size, juce::Colour background)
{
    if (size < kSmallestMark)
        return;

    const float d = 0.66f * size;
    // The disk is 0.66 of the size and centred inside the size × size square that starts at topY.
    detail::drawDiskGlyph (g, centreX - d / 2.0f, topY + (size - d) / 2.0f, d, 0.06f * size, contrastInk (background),
                           background, background);
}

namespace detail
{

void drawDiskGlyph (juce::Graphics& g, float x0, float y0, float d, float cornerRadius, juce::Colour ink,
                    juce::Colour shutter, juce::Colour cutOut)
{
    g.setColour (ink);
    g.fillRoundedRectangle (x0, y0, d, d, cornerRadius);

    // The shutter is 62% of the disk wide and 22% high, near the top. An ink slot, 64% of its
    // width and 22% of its height, is then drawn centred inside it.
    const float w1 = 0.62f * d;
    const float h1 = 0.22f * d;
    const float sx = x0 + (d - w1) / 2.0f;
    const float sy = y0 + 0.08f * d;
    g.setColour (shutter);
    g.fillRect (sx, sy, w1, h1);

    g.setColour (ink);
    g.fillRect (sx + 0.18f * w1, sy + (h1 - 0.22f * h1) / 2.0f, 0.64f * w1, 0.22f * h1);

    // The label area is 60% wide and 26% high, and ends 8% above the disk's bottom edge.
    const float lw = 0.6f * d;
    const float lh = 0.26f * d;
    g.setColour (cutOut);
    g.fillRect (x0 + (d - lw) / 2.0f, y0 + d - 0.08f * d - lh, lw, lh);
}

} // namespace detail
} // namespace mup
