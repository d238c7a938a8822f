/*
 * Lays out and draws one guitar chord shape in a four-fret window, as a vertical box on a 230 ×
 * 220 design or a horizontal tab view on 220 × 230, scaled uniformly to fit. layout() rebuilds the
 * geometry from the current size and orientation on every paint, move and press, so nothing cached
 * can go stale. paint draws from that Layout back to front, and pointHitTest maps a pointer
 * through the same Layout to a string and fret for the base class's hover and press handling.
 */
#include "ui/views/Fret5Widget.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

namespace mup
{

namespace
{

// Unscaled design lengths; the scale is the smaller ratio of component size to these, so the box
// keeps its aspect and fits inside.
constexpr float kBoxLong = 230.0f;  // across the strings in the box, along them in the tab view
constexpr float kBoxShort = 220.0f; // the other side

float halfInkHeight (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getHeight() / 2.0f;
}

} // namespace

// Unmirrored, string 0 takes the first position in the vertical view and the last (k = 5) in the
// horizontal one; mirroring swaps each. Example: horizontal, unmirrored, string 1 gives k = 4, so
// gridTop + 4 · stringSpacing.
float Fret5Widget::Layout::stringPosition (int string, bool mirrored) const
{
    const int k = vertical ? (mirrored ? 5 - string : string) : (mirrored ? string : 5 - string);
    return (vertical ? gridStart : gridTop) + (float) k * stringSpacing;
}

// Cell 0 belongs to fret 1 when the window starts at the nut and to startFret otherwise. Example:
// startFret 0 and fret 2, or startFret 5 and fret 6, both give cell 1, 1.5 fretSpacing past the
// first line.
float Fret5Widget::Layout::cellCentre (int fret) const
{
    const int cell = fret - std::max (startFret, 1);
    return (vertical ? gridTop : gridStart) + ((float) cell + 0.5f) * fretSpacing;
}

Fret5Widget::Fret5Widget()
    : FretViewBase ({ 1, 0 })
{
    setSize (230, 220);
}

void Fret5Widget::highlightNotes (const std::vector<int>& pitchClasses, juce::Colour colour)
{
    highlightPitchClasses (pitchClasses, colour, 3);
}

FretRange Fret5Widget::fretRange() const
{
    return { chordBoxStartFret (shape), 4 };
}

// Needs scale, boxWidth and boxHeight set first, as both layout functions do. With stringSpacing
// at 28 · s the dot radius is always 0.85 · 13 · s = 11.05 · s; at scale 1 the dot font is 9 and
// the header font 16.
void Fret5Widget::fillCommon (Layout& l) const
{
    const float s = l.scale;
    l.boxX = ((float) getWidth() - l.boxWidth) / 2.0f; // centred across, aligned to the top
    l.boxY = 0.0f;
    l.top = l.boxY;
    l.bottom = l.boxY + l.boxHeight;
    l.stringSpacing = 28.0f * s;
    l.startFret = chordBoxStartFret (shape);
    l.fretCount = 4;
    l.dotRadius = 0.85f * juce::jlimit (4.0f * s, 13.0f * s, std::min (41.975f * s, l.stringSpacing) / 2.0f);
    l.dotFontSize = juce::jlimit (7, 18, juce::roundToInt (0.85f * l.dotRadius));
    l.headerFontSize = juce::jlimit (9, 20, juce::roundToInt (16.0f * s));
}

Fret5Widget::Layout Fret5Widget::layoutVertical() const
{
    Layout l;
    l.vertical = true;
    l.scale = std::min ((float) getWidth() / kBoxLong, (float) getHeight() / kBoxShort);
    l.boxWidth = kBoxLong * l.scale;
    l.boxHeight = kBoxShort * l.scale;
    fillCommon (l);
    const float s = l.scale;
    const float h = std::max (l.dotRadius, halfInkHeight (getDefaultFont ((float) l.headerFontSize).boldened(), "E"));
    l.gridStart = l.boxX + (l.boxWidth - 5.0f * l.stringSpacing) / 2.0f;
    // The marker centre sits 4 · s + h down and the nut 8 · s + 2h, leaving 4 · s below a marker
    // of half height h. At scale 1 with h equal to the dot radius: markerRowY 15.05, gridTop 30.1,
    // gridBottom 210, fretSpacing 44.975.
    l.gridTop = l.boxY + 8.0f * s + 2.0f * h;
    l.markerRowY = l.boxY + 4.0f * s + h;
    l.gridEnd = l.gridStart + 5.0f * l.stringSpacing;
    l.gridBottom = l.bottom - 10.0f * s;
    l.fretSpacing = (l.gridBottom - l.gridTop) / 4.0f;
    return l;
}

Fret5Widget::Layout Fret5Widget::layoutHorizontal() const
{
    Layout l;
    l.vertical = false;
    l.scale = std::min ((float) getWidth() / kBoxShort, (float) getHeight() / kBoxLong);
    l.boxWidth = kBoxShort * l.scale;
    l.boxHeight = kBoxLong * l.scale;
    fillCommon (l);
    const float s = l.scale;
    const float h = std::max (l.dotRadius, halfInkHeight (getDefaultFont ((float) l.headerFontSize).boldened(), "E"));
    // The nut sits 42.1 · s in to leave room for the marker column; at scale 1 the four cells
    // share 167.9 px, 41.975 each, and the strings have 45 px above and below.
    l.gridStart = l.boxX + 42.1f * s;
    l.gridTop = l.boxY + (l.boxHeight - 5.0f * l.stringSpacing) / 2.0f;
    l.markerColumnX = l.boxX + 10.0f * s + h;
    l.gridEnd = l.boxX + l.boxWidth - 10.0f * s;
    l.gridBottom = l.gridTop + 5.0f * l.stringSpacing;
    l.fretSpacing = (l.gridEnd - l.gridStart) / 4.0f;
    return l;
}

Fret5Widget::Layout Fret5Widget::layout() const
{
    return viewOptions.orientation == 0 ? layoutHorizontal() : layoutVertical();
}

Fret5Widget::Hit Fret5Widget::pointHitTest (const Layout& l, juce::Point<float> p) const
{
    if (p.x < l.boxX || p.x > l.boxX + l.boxWidth || p.y < l.top || p.y > l.bottom)
        return {};

    Hit hit;
    const float across = l.vertical ? p.x : p.y;
    const float along = l.vertical ? p.y : p.x;
    const bool mirrored = viewOptions.mirrored != 0;

    float best = std::numeric_limits<float>::max();
    int nearest = 0;
    for (int string = 0; string < 6; ++string)
    {
        const float d = std::abs (across - l.stringPosition (string, mirrored));
        if (d < best)
        {
            best = d;
            nearest = string;
        }
    }
    // The tolerance at scale 1 is 12.6 + 9.8 = 22.4 px, more than half the 28 px spacing, so every
    // point between the outer strings picks a string; only points well beyond string 0 or 5 leave
    // it unset.
    if (best <= 0.45f * l.stringSpacing + juce::jlimit (4.0f, 12.0f, 0.35f * l.stringSpacing))
        hit.string = nearest;

    // The marker row or column counts as fret 0 whether or not a string was found.
    if (along < (l.vertical ? l.gridTop : l.gridStart))
    {
        hit.fret = 0; // the marker row or column
        return hit;
    }

    best = std::numeric_limits<float>::max();
    int nearestFret = 0;
    for (int fret = std::max (l.startFret, 1); fret <= l.startFret + 4; ++fret)
    {
        const float d = std::abs (along - l.cellCentre (fret));
        if (d < best)
        {
            best = d;
            nearestFret = fret;
        }
    }
    // Narrower than half a cell: with 44.975 px spacing it is 15.74 + 5.40 = 21.14 px against
    // 22.49, so a thin band around each fret line leaves the fret unset while the string may be
    // set.
    if (best <= 0.35f * l.fretSpacing + juce::jlimit (4.0f, 12.0f, 0.12f * l.fretSpacing))
        hit.fret = nearestFret;
    return hit;
}

juce::Rectangle<int> Fret5Widget::boundsForArea (juce::Rectangle<int> area, FretOrientation orientation)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return area;
    const bool vertical = orientation != FretOrientation::Horizontal;
    const double wide = vertical ? kBoxLong : kBoxShort;
    const double high = vertical ? kBoxShort : kBoxLong;
    // An area wider than aspect a is limited by its height, otherwise by its width: vertical 460 ×
    // 300 gives 314 × 300; 230 × 400 gives 230 × 220.
    const double a = wide / high;
    // width · high / wide rather than width / a: the same value without a rounding step below it.
    int height = (double) area.getWidth() / area.getHeight() > a ? area.getHeight() : (int) (area.getWidth() * high / wide);
    // The floors pair at the design aspect: vertical height 143 gives width round(149.55) = 150,
    // horizontal height 150 gives round(143.48) = 143. An area below them yields a rectangle
    // larger than the area.
    height = std::max (height, vertical ? 143 : 150);
    const int width = std::max (juce::roundToInt (height * a), vertical ? 150 : 143);
    return { area.getX(), area.getY(), width, height };
}

//==============================================================================
void Fret5Widget::mouseMove (const juce::MouseEvent& e)
{
    hoverMoved (pointHitTest (layout(), e.position));
}

void Fret5Widget::mouseEnter (const juce::MouseEvent&) {}

void Fret5Widget::mouseExit (const juce::MouseEvent&)
{
    clearHover();
    sendHoverNote();
}

// A new size moves every cell, so the hover found against the old layout is dropped as on
// mouseExit.
void Fret5Widget::resized()
{
    clearHover();
    sendHoverNote();
}

void Fret5Widget::mouseDown (const juce::MouseEvent& e)
{
    if (clickEnabled)
        pressed (e, pointHitTest (layout(), e.position), true);
}

//==============================================================================
void Fret5Widget::paint (juce::Graphics& g)
{
    // Back to front: wood, fret lines, start number, strings, markers, shading, dots, hover rings,
    // so dots cover shading and rings sit on top.
    g.fillAll (MUPColors::COLOR_FRETBOARD_WOOD);
    const auto l = layout();
    const bool v = l.vertical;
    const bool mirrored = viewOptions.mirrored != 0;
    const float s = l.scale;

    // Fret lines across the strings; line 0 is the nut when the window starts at the nut.
    for (int n = 0; n <= 4; ++n)
    {
        // At scale 1 the nut is 0.18 · 28 = 5.04 thick, clamped to 5.
        const bool nut = n == 0 && l.startFret == 0;
        g.setColour (nut ? MUPColors::COLOR_FRETBOARD_NUT : MUPColors::COLOR_FRETBOARD_FRET);
        const float thickness = nut ? juce::jlimit (2.0f, 5.0f, 0.18f * l.stringSpacing) : 1.0f;
        if (v)
        {
            const float y = l.gridTop + (float) n * l.fretSpacing;
            g.drawLine (l.gridStart, y, l.gridEnd, y, thickness);
        }
        else
        {
            const float x = l.gridStart + (float) n * l.fretSpacing;
            g.drawLine (x, l.gridTop - 0.5f, x, l.gridBottom + 0.5f, thickness);
        }
    }

    if (l.startFret > 0)
    {
        const auto font = getDefaultFont (juce::jlimit (12.0f, 24.0f, 18.0f * s)).boldened();
        const juce::String number (l.startFret);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, number, 0.0f, 0.0f);
        const float textWidth = glyphs.getBoundingBox (0, -1, true).getWidth();
        const float boxHeight = 1.15f * font.getHeight();
        g.setColour (MUPColors::COLOR_FRETBOARD_LABEL_DIM);
        g.setFont (font);
        if (v)
        {
            // Left of the nut line, clear of the marker row above it.
            const float right = l.gridStart - 18.0f * s;
            const float left = std::max (l.boxX + s, right - textWidth - 4.0f * s);
            g.drawText (number, juce::Rectangle<float> (left, l.gridTop - boxHeight / 2.0f, std::max (right - left, 1.0f), boxHeight),
                        juce::Justification::centredLeft, false);
        }
        else
        {
            // The marker column holds the top string's marker at the height of the top string, so
            // the number goes above the first fret's cell instead.
            const float width = textWidth + 8.0f * s;
            // The number's bottom edge stays dotRadius + 2 · s above gridTop, clear of a dot on
            // the string drawn there.
            g.drawText (number, juce::Rectangle<float> (l.cellCentre (l.startFret) - width / 2.0f, l.gridTop - l.dotRadius - 2.0f * s - boxHeight, width, boxHeight),
                        juce::Justification::centred, false);
        }
    }

    g.setColour (MUPColors::COLOR_FRETBOARD_STRING);
    for (int string = 0; string < 6; ++string)
    {
        const float p = l.stringPosition (string, mirrored);
        if (v)
            g.drawLine (p, l.gridTop, p, l.gridTop + 4.0f * l.fretSpacing, 1.0f);
        else
            g.drawLine (l.gridStart, p, l.gridEnd, p, 1.0f);
    }

    const auto markerFont = getDefaultFont ((float) l.headerFontSize).boldened();
    const auto markerAt = [&] (int string) {
        const float p = l.stringPosition (string, mirrored);
        return v ? juce::Point<float> (p, l.markerRowY) : juce::Point<float> (l.markerColumnX, p);
    };
    const auto cellAt = [&] (int string, int fret) {
        const float p = l.stringPosition (string, mirrored);
        const float c = l.cellCentre (fret);
        return v ? juce::Point<float> (p, c) : juce::Point<float> (c, p);
    };
    // Frets 1..3 when the window starts at the nut, otherwise startFret..startFret + 3 (5..8 for
    // startFret 5).
    const auto inWindow = [&] (int fret) { return fret >= std::max (l.startFret, 1) && fret <= l.startFret + 3; };

    for (int string = 0; string < 6; ++string)
        paintMarker (g, string, markerAt (string), l.dotRadius, markerFont);

    // Fret-0 highlights are not drawn here; shading at 0.72 of the dot radius is hidden by a dot
    // on the same cell.
    for (const auto& [position, colour] : highlights)
    {
        const auto [string, fret] = position;
        if (string >= 0 && string <= 5 && fret >= 1 && inWindow (fret))
            paintShading (g, cellAt (string, fret), 0.72f * l.dotRadius, string, fret);
    }

    for (const auto& [string, fret] : shape)
        if (fret.has_value() && *fret >= 1 && inWindow (*fret))
            paintDot (g, string, *fret, cellAt (string, *fret), l.dotRadius, l.dotFontSize);

    // Rings go on each string's marker whose open pitch class matches the hovered one and on each
    // matching fret 1..12 inside the window; at scale 1 they are 3.36 px thick at the dot's
    // diameter.
    if (showsHoverRings())
    {
        const int hovered = pcAt (*hoverString, *hoverFret);
        const float thickness = juce::jlimit (1.5f, 4.0f, 0.12f * l.stringSpacing);
        const auto ring = [&] (juce::Point<float> centre) {
            g.drawEllipse (juce::Rectangle<float> (2.0f * l.dotRadius, 2.0f * l.dotRadius).withCentre (centre), thickness);
        };
        g.setColour (MUPColors::COLOR_FRETBOARD_CHORD);
        for (int string = 0; string < 6; ++string)
        {
            if (pcAt (string, 0) == hovered)
                ring (markerAt (string));
            for (int fret = 1; fret <= 12; ++fret)
                if (inWindow (fret) && pcAt (string, fret) == hovered)
                    ring (cellAt (string, fret));
        }
    }
}

} // namespace mup
