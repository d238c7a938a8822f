// Palette cell painting: face, shadow, outlines by state, the name fitted to the width, numeral,
// grip, empty slots and the drag images.
#include "ui/controls/PaletteCell.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/detail/Ink.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace
{

// Layout constants for one cell size.
struct Metrics
{
    // How far the face stops short of the cell's right and bottom edges; also the shadow's offset.
    float inset;
    // Left padding of the name and numeral; the name's width budget loses it on both sides.
    float padX;
    float padY; // also the grip's distance from the face's right and bottom edges
    float grip;
    // The starting name height is this share of the face height, clamped to min and max: a normal
    // 60-high face gives 25.2, clamped to 20.
    float nameShare, nameMin, nameMax;
    float plusHeight;
};

constexpr Metrics kNormal { 4.0f, 7.0f, 5.0f, 12.0f, 0.42f, 13.0f, 20.0f, 18.0f };
constexpr Metrics kCompact { 3.0f, 5.0f, 4.0f, 9.0f, 0.3f, 10.0f, 14.0f, 14.0f };

const Metrics& metricsFor (bool compact)
{
    return compact ? kCompact : kNormal;
}

constexpr float kGhostMargin = 8.0f;
constexpr float kCellGhostTilt = -0.035f; // radians, about two degrees

// Strokes 4-unit dashes with 3-unit gaps along the outline and fills that path in the current
// colour.
void dashedRect (juce::Graphics& g, juce::Rectangle<float> r, float thickness)
{
    juce::Path outline;
    outline.addRectangle (r);
    juce::Path dashes;
    const float pattern[] = { 4.0f, 3.0f };
    juce::PathStrokeType (thickness).createDashedStroke (dashes, outline, pattern, 2);
    g.fillPath (dashes);
}

// At least one pixel per side, cleared to transparent.
juce::Image blankImage (float width, float height)
{
    return { juce::Image::ARGB, std::max (juce::roundToInt (width), 1), std::max (juce::roundToInt (height), 1), true };
}

} // namespace

// Trims only the right and bottom, keeping the top-left corner and leaving the inset strip for the
// shadow; never negative.
juce::Rectangle<float> PaletteCell::faceBounds (juce::Rectangle<float> r, bool compact)
{
    const float inset = metricsFor (compact).inset;
    return { r.getX(), r.getY(), std::max (r.getWidth() - inset, 0.0f), std::max (r.getHeight() - inset, 0.0f) };
}

// Placed padY in from the right and bottom of the rectangle given.
juce::Rectangle<float> PaletteCell::gripBounds (juce::Rectangle<float> r, bool compact)
{
    const auto& k = metricsFor (compact);
    return { r.getRight() - k.padY - k.grip, r.getBottom() - k.padY - k.grip, k.grip, k.grip };
}

// A 40-high face gives 13.2 normally and 10 compact.
float PaletteCell::numeralHeight (float faceHeight, bool compact)
{
    return compact ? std::clamp (faceHeight * 0.25f, 9.0f, 12.0f) : std::clamp (faceHeight * 0.33f, 11.0f, 16.0f);
}

// Steps the bold name down one unit at a time until it fits the padded face width or the height is
// no longer above 9; a start of 16.8 can end at 8.8.
float PaletteCell::nameHeight (const juce::String& name, juce::Rectangle<float> r, bool compact)
{
    const auto& k = metricsFor (compact);
    const auto face = faceBounds (r, compact);
    const float available = std::max (face.getWidth() - 2.0f * k.padX, 0.0f);
    float height = std::clamp (face.getHeight() * k.nameShare, k.nameMin, k.nameMax);
    while (height > 9.0f)
    {
        if (controls::stringWidth (getDefaultFont (height).boldened(), name) <= available)
            break;
        height -= 1.0f;
    }
    return height;
}

juce::Colour PaletteCell::inkOn (juce::Colour fill)
{
    return detail::readableInk (fill, MUPColors::COLOR_TEXT);
}

// Empty text draws nothing; text too wide gets no ellipsis.
void PaletteCell::drawNumeral (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, float height, juce::Colour colour)
{
    if (text.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (getDefaultFont (height));
    g.drawText (text, r, juce::Justification::centredLeft, false);
}

// Six cells of a 3×3 lattice forming the lower-right triangle; a 12-wide grip gives pitch 4, dots
// 2.2 wide and an offset of 0.9 to centre them.
void PaletteCell::paintGrip (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    const float pitch = r.getWidth() / 3.0f;
    const float dot = std::max (pitch * 0.55f, 1.5f);
    const float offset = (pitch - dot) / 2.0f;
    static constexpr int cells[][2] = { { 2, 0 }, { 1, 1 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };
    g.setColour (colour);
    for (const auto& cell : cells)
        g.fillRect (r.getX() + (float) cell[0] * pitch + offset, r.getY() + (float) cell[1] * pitch + offset, dot, dot);
}

void PaletteCell::paint (juce::Graphics& g, juce::Rectangle<float> r, const Look& look) const
{
    MUP_TRACE_SCOPE ("PaletteCell::paint");
    using namespace MUPColors;
    const auto& k = metricsFor (look.compact);
    const auto face = faceBounds (r, look.compact);
    const float fw = face.getWidth();
    const float fh = face.getHeight();

    // A lifted cell shows only a faded fill and a dashed outline, then stops.
    if (look.lifted)
    {
        g.setColour (colour.withAlpha (0.3f));
        g.fillRect (face);
        g.setColour ((look.compact ? COLOR_PIANO_WHITE_KEY : COLOR_BORDER).withAlpha (0.45f));
        dashedRect (g, { r.getX() + 1.0f, r.getY() + 1.0f, std::max (fw - 2.0f, 0.0f), std::max (fh - 2.0f, 0.0f) }, 1.5f);
        return;
    }

    // Filled before the face, so only the inset strip on the right and bottom stays visible.
    if (look.selected)
    {
        g.setColour (COLOR_BORDER);
        g.fillRect (face.translated (k.inset, k.inset));
    }

    g.setColour (colour);
    g.fillRect (face);

    g.setColour (COLOR_BORDER);
    // Drop targets get a dashed outline; otherwise the thickness goes hovered 4, selected 3, else
    // 2.
    if (look.dropTarget)
        dashedRect (g, { r.getX() + 1.25f, r.getY() + 1.25f, std::max (fw - 2.5f, 0.0f), std::max (fh - 2.5f, 0.0f) }, 2.5f);
    else
        g.drawRect (face, look.hovered ? 4.0f : look.selected ? 3.0f
                                                              : 2.0f);

    const auto ink = inkOn (colour);
    const float tx = r.getX() + k.padX;
    const float ty = r.getY() + k.padY;
    const float available = std::max (fw - 2.0f * k.padX, 0.0f);
    // Needed even for an empty name, because the numeral sits below a band of this height.
    const float size = nameHeight (name, r, look.compact);

    if (name.isNotEmpty())
    {
        g.setColour (ink);
        g.setFont (getDefaultFont (size).boldened());
        g.drawText (name, juce::Rectangle<float> (tx, ty, available, size + 4.0f), juce::Justification::centredLeft, false);
    }

    // Placed from the face's right and bottom edges, which lie inset short of r's.
    const float gx = r.getX() + fw - k.padY - k.grip;
    const float gy = r.getY() + fh - k.padY - k.grip;
    // The numeral stops 2 units short of the grip and is skipped when no width remains.
    const float numeralWidth = gx - tx - 2.0f;
    if (numeralWidth > 0.0f)
    {
        const float n = numeralHeight (fh, look.compact);
        drawNumeral (g, numeral, { tx, ty + size + 4.0f + 1.0f, numeralWidth, n + 4.0f }, n, ink);
    }

    paintGrip (g, { gx, gy, k.grip, k.grip }, ink.withAlpha (0.55f));
}

// A dashed slot with a centred plus; a drop target adds a faint fill and thicker dashes and hides
// the selection outline.
void PaletteCell::paintEmpty (juce::Graphics& g, juce::Rectangle<float> r, const Look& look)
{
    using namespace MUPColors;
    const auto face = faceBounds (r, look.compact);
    const auto base = look.compact ? COLOR_PIANO_WHITE_KEY : COLOR_BORDER;
    const float m = look.compact ? 2.0f : 1.0f;
    const juce::Rectangle<float> slot { r.getX() + m, r.getY() + m, std::max (face.getWidth() - 2.0f * m, 0.0f),
                                        std::max (face.getHeight() - 2.0f * m, 0.0f) };

    const auto ink = look.dropTarget ? base : base.withAlpha (0.35f);
    if (look.dropTarget)
    {
        g.setColour (base.withAlpha (0.14f));
        g.fillRect (slot);
    }
    g.setColour (ink);
    dashedRect (g, slot, look.dropTarget ? 2.5f : 1.5f);

    g.setFont (getDefaultFont (metricsFor (look.compact).plusHeight).boldened());
    g.drawText ("+", slot, juce::Justification::centred, false);

    if (look.selected && ! look.dropTarget)
    {
        g.setColour (base);
        g.drawRect (slot, 3.0f);
    }
}

// An unscaled image of r's size holding the carried cell.
juce::Image PaletteCell::dragImage (juce::Rectangle<float> r, bool compact) const
{
    const float w = r.getWidth();
    const float h = r.getHeight();
    auto image = blankImage (w, h);
    juce::Graphics g (image);
    paintCarried (g, { 0.0f, 0.0f, w, h }, compact);
    return image;
}

// Always draws the shadow, then the cell with a Look that has only compact set.
void PaletteCell::paintCarried (juce::Graphics& g, juce::Rectangle<float> r, bool compact) const
{
    const float inset = metricsFor (compact).inset;
    g.setColour (MUPColors::COLOR_BORDER);
    g.fillRect (faceBounds (r, compact).translated (inset, inset));
    Look look;
    look.compact = compact;
    paint (g, r, look);
}

// Scale is clamped to 0.25–8; the image adds a margin on every side and is painted through the
// tilt then the scale, so a 100×40 cell at scale 2 gives a 232×112 image.
PaletteCell::Ghost PaletteCell::dragGhost (juce::Rectangle<float> r, bool compact, juce::Point<float> grab, float scale) const
{
    MUP_TRACE_SCOPE ("PaletteCell::dragGhost");
    const float s = std::clamp (scale, 0.25f, 8.0f);
    const float w = r.getWidth();
    const float h = r.getHeight();
    const auto tilt = juce::AffineTransform::rotation (kCellGhostTilt, w / 2.0f + kGhostMargin, h / 2.0f + kGhostMargin);

    // The margin leaves room for the tilted corners and the shadow.
    auto image = blankImage ((w + 2.0f * kGhostMargin) * s, (h + 2.0f * kGhostMargin) * s);
    {
        juce::Graphics g (image);
        g.addTransform (tilt.scaled (s));
        paintCarried (g, { kGhostMargin, kGhostMargin, w, h }, compact);
    }

    // The grab point moves into image space and is tilted like the cell, then negated so the
    // offset puts it under the pointer.
    auto grabbed = grab + juce::Point<float> (kGhostMargin, kGhostMargin);
    grabbed.applyTransform (tilt);
    return { juce::ScaledImage (image, s), { -juce::roundToInt (grabbed.x), -juce::roundToInt (grabbed.y) } };
}

} // namespace mup::ui
