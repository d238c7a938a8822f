/*
 * Paints chord tiles in two sizes from the per-size numbers in Metrics. A filled tile shows a bold
 * name, an optional numeral and a grip of dots. An empty slot is a dashed outline with a plus
 * sign. The Look flags choose the shadow, outline and dash variants. dragGhost renders a plain
 * tile, tilted and scaled, into an image, together with the offset that keeps the grabbed point
 * under the pointer.
 */
#include "ui/views/detail/PaletteTile.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/views/ContrastInk.h"

namespace mup::detail
{

namespace
{

// Pixel sizes per tile size. The inset is both the shadow's offset and how much the face shrinks.
// Also held are the text padding, the grip's side, the name height as a fraction of face height
// with its bounds, and the plus-sign size.
struct Metrics
{
    float inset, padX, padY, grip, nameFraction, nameMin, nameMax, plus;
};

Metrics metricsFor (bool compact)
{
    return compact ? Metrics { 3.0f, 5.0f, 4.0f, 9.0f, 0.3f, 10.0f, 14.0f, 14.0f }
                   : Metrics { 4.0f, 7.0f, 5.0f, 12.0f, 0.42f, 13.0f, 20.0f, 18.0f };
}

// Turns the rectangle's outline into 4-pixel dashes with 3-pixel gaps, then fills that stroke path
// in the current colour.
void dashedRect (juce::Graphics& g, juce::Rectangle<float> r, float thickness)
{
    juce::Path outline;
    outline.addRectangle (r);
    juce::Path dashed;
    const float dashes[] { 4.0f, 3.0f };
    juce::PathStrokeType (thickness).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}

} // namespace

// Only the right and bottom edges shrink by the inset, which leaves room for the selection shadow
// drawn offset by the same amount; sizes never go below zero.
juce::Rectangle<float> PaletteTile::faceBounds (juce::Rectangle<float> r, bool compact)
{
    const float inset = metricsFor (compact).inset;
    return { r.getX(), r.getY(), juce::jmax (r.getWidth() - inset, 0.0f), juce::jmax (r.getHeight() - inset, 0.0f) };
}

float PaletteTile::numeralHeight (float faceHeight, bool compact)
{
    // For example, a normal tile with a face 60 pixels high gives 19.8, which is limited to 16; a
    // compact face 30 high gives 7.5, which is raised to 9.
    return compact ? juce::jlimit (9.0f, 12.0f, faceHeight * 0.25f) : juce::jlimit (11.0f, 16.0f, faceHeight * 0.33f);
}

void PaletteTile::drawNumeral (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, float height,
                               juce::Colour colour)
{
    if (text.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (getDefaultFont (height));
    g.drawText (text, r, juce::Justification::centredLeft, false);
}

void PaletteTile::paintGrip (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    // The square is split into a 3-by-3 grid of cells p wide, each dot being d wide and centred by
    // o. The six listed cells form a triangle in the lower right: one dot on the top row, two in
    // the middle, three at the bottom. A 12-pixel grip gives p 4, d 2.2 and o 0.9.
    const float p = r.getWidth() / 3.0f;
    const float d = juce::jmax (p * 0.55f, 1.5f);
    const float o = (p - d) / 2.0f;
    g.setColour (colour);
    for (const auto& [c, k] : { std::pair { 2, 0 }, { 1, 1 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } })
        g.fillRect (r.getX() + (float) c * p + o, r.getY() + (float) k * p + o, d, d);
}

void PaletteTile::paint (juce::Graphics& g, juce::Rectangle<float> r, const Look& look) const
{
    const auto m = metricsFor (look.compact);
    const auto face = faceBounds (r, look.compact);
    const float fw = face.getWidth();
    const float fh = face.getHeight();

    // A lifted tile, the one being dragged, leaves only a translucent fill and a dashed outline in
    // its place, with no text.
    if (look.lifted)
    {
        g.setColour (colour.withAlpha (0.3f));
        g.fillRect (face);
        g.setColour ((look.compact ? MUPColors::COLOR_PIANO_WHITE_KEY : MUPColors::COLOR_BORDER).withAlpha (0.45f));
        dashedRect (g, { r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (fw - 2.0f, 0.0f), juce::jmax (fh - 2.0f, 0.0f) }, 1.5f);
        return;
    }

    // Selection draws a border-coloured block offset down and right by the inset, behind the face.
    if (look.selected)
    {
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (face.translated (m.inset, m.inset));
    }
    g.setColour (colour);
    g.fillRect (face);

    g.setColour (MUPColors::COLOR_BORDER);
    // A drop target takes a thick dashed outline; otherwise the outline is 4 pixels when hovered,
    // 3 when selected and 2 otherwise.
    if (look.dropTarget)
        dashedRect (g, { r.getX() + 1.25f, r.getY() + 1.25f, juce::jmax (fw - 2.5f, 0.0f), juce::jmax (fh - 2.5f, 0.0f) }, 2.5f);
    else
        g.drawRect (face, look.hovered ? 4.0f : look.selected ? 3.0f
                                                              : 2.0f);

    const auto ink = contrastInk (colour);
    const float tx = r.getX() + m.padX;
    const float ty = r.getY() + m.padY;
    const float aw = juce::jmax (fw - 2.0f * m.padX, 0.0f);

    // The name starts at a fraction of the face height within the size's bounds, then shrinks a
    // point at a time until it fits the padded width. At 9 points it is drawn even if it still
    // overflows.
    float size = juce::jlimit (m.nameMin, m.nameMax, fh * m.nameFraction);
    while (size > 9.0f)
    {
        if (getDefaultFont (size).boldened().getStringWidthFloat (name) <= aw)
            break;
        size -= 1.0f;
    }

    g.setColour (ink);
    if (name.isNotEmpty())
    {
        g.setFont (getDefaultFont (size).boldened());
        g.drawText (name, juce::Rectangle<float> (tx, ty, aw, size + 4.0f), juce::Justification::centredLeft, false);
    }

    // The grip sits in the bottom-right corner, inside the vertical padding, and the numeral's
    // width stops 2 pixels short of it.
    const float gx = r.getX() + fw - m.padY - m.grip;
    const float gy = r.getY() + fh - m.padY - m.grip;
    if (numeral.isNotEmpty())
    {
        const float n = numeralHeight (fh, look.compact);
        drawNumeral (g, numeral, { tx, ty + size + 5.0f, gx - tx - 2.0f, n + 4.0f }, n, ink);
    }
    paintGrip (g, { gx, gy, m.grip, m.grip }, ink.withAlpha (0.55f));
}

void PaletteTile::paintEmpty (juce::Graphics& g, juce::Rectangle<float> r, const Look& look)
{
    const auto m = metricsFor (look.compact);
    const auto base = look.compact ? MUPColors::COLOR_PIANO_WHITE_KEY : MUPColors::COLOR_BORDER;
    const float margin = look.compact ? 2.0f : 1.0f;
    const auto face = faceBounds (r, look.compact);
    const juce::Rectangle<float> slot (r.getX() + margin, r.getY() + margin, juce::jmax (face.getWidth() - 2.0f * margin, 0.0f),
                                       juce::jmax (face.getHeight() - 2.0f * margin, 0.0f));

    // An ordinary empty slot gets a faint thin dash. A drop target gets a tinted fill with a thick
    // dash, and its plus sign is drawn at full strength.
    auto ink = base.withAlpha (0.35f);
    if (look.dropTarget)
    {
        g.setColour (base.withAlpha (0.14f));
        g.fillRect (slot);
        ink = base;
        g.setColour (ink);
        dashedRect (g, slot, 2.5f);
    }
    else
    {
        g.setColour (ink);
        dashedRect (g, slot, 1.5f);
    }

    g.setFont (getDefaultFont (m.plus).boldened());
    g.drawText ("+", slot, juce::Justification::centred, false);

    // The selection outline is left out on a drop target, whose heavier dash already marks the
    // slot.
    if (look.selected && ! look.dropTarget)
    {
        g.setColour (base);
        g.drawRect (slot, 3.0f);
    }
}

PaletteTile::Ghost PaletteTile::dragGhost (juce::Rectangle<float> r, bool compact, juce::Point<float> grab, float scale) const
{
    // The scale is held between 0.25 and 8 so the image stays a sensible size.
    const float s = juce::jlimit (0.25f, 8.0f, scale);
    const float w = r.getWidth();
    const float h = r.getHeight();
    // The slight tilt turns about the tile's centre, shifted by the 8-pixel margin that the image
    // adds on every side to hold the rotated corners and the shadow.
    const auto tilt = juce::AffineTransform::rotation (-0.035f, w / 2.0f + 8.0f, h / 2.0f + 8.0f);

    // Pixel size is the tile plus both margins, times the scale, and at least one pixel each way;
    // the image starts cleared.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((w + 16.0f) * s)),
                       juce::jmax (1, juce::roundToInt ((h + 16.0f) * s)), true);
    {
        juce::Graphics g (image);
        g.addTransform (tilt.scaled (s));
        const float inset = metricsFor (compact).inset;
        g.setColour (MUPColors::COLOR_BORDER);
        // The border-coloured shadow is painted first, offset by the inset; the default Look then
        // paints a plain, unselected tile over it.
        g.fillRect (8.0f + inset, 8.0f + inset, juce::jmax (w - inset, 0.0f), juce::jmax (h - inset, 0.0f));
        Look look;
        look.compact = compact;
        paint (g, { 8.0f, 8.0f, w, h }, look);
    }

    // The grab point goes through the same margin and tilt as the painting, without the scale,
    // which the ScaledImage carries. Negated, it becomes the image's offset from the pointer.
    auto grabbed = grab + juce::Point<float> (8.0f, 8.0f);
    grabbed.applyTransform (tilt);
    return { juce::ScaledImage (image, s), { -juce::roundToInt (grabbed.x), -juce::roundToInt (grabbed.y) } };
}

} // namespace mup::detail
