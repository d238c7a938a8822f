/*
 * Draws a vertical six-string chord diagram that keeps a 115 by 90 design aspect and is scaled
 * into whatever bounds it gets. Most setters store their value and repaint only when something
 * changed. geometry() turns the current size, the shape's fret window and the layout flags into
 * one Geometry, and paint() reads every position from it. stringX and dotY map a string and a fret
 * onto that geometry.
 */
#include "ui/views/MiniFretboardWidget.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <utility>

namespace mup
{

namespace
{
constexpr float kDesignWidth = 115.0f;
constexpr float kDesignHeight = 90.0f;
} // namespace

MiniFretboardWidget::MiniFretboardWidget()
{
    setSize ((int) kDesignWidth, (int) kDesignHeight);
}

void MiniFretboardWidget::setChordShape (const FretShape& newShape, std::optional<int> newRootPc)
{
    // The shape is passed through keepGuitarStrings before it is stored, and the widget repaints
    // even for an identical shape.
    shape = keepGuitarStrings (newShape);
    rootPc = newRootPc;
    repaint();
}

void MiniFretboardWidget::clearDots()
{
    shape.clear();
    rootPc.reset();
    repaint();
}

void MiniFretboardWidget::setMode (const juce::String& newMode)
{
    if (newMode != "fret" && newMode != "note")
        return;
    if (std::exchange (mode, newMode) != newMode)
        repaint();
}

void MiniFretboardWidget::setViewOptions (FretViewOptions options)
{
    // Only the mirrored flag is compared and kept, and the first field is forced to 1. A call that
    // changes only the first field returns here.
    if (options.mirrored == viewOptions.mirrored)
        return;
    viewOptions = { 1, options.mirrored };
    repaint();
}

void MiniFretboardWidget::setDiagramInsetScales (float top, float bottom)
{
    // Both scales are clamped to 0..1 before comparing, so an out-of-range value that clamps to
    // the current one triggers no repaint.
    top = juce::jlimit (0.0f, 1.0f, top);
    bottom = juce::jlimit (0.0f, 1.0f, bottom);
    if (top == topInsetScale && bottom == bottomInsetScale)
        return;
    topInsetScale = top;
    bottomInsetScale = bottom;
    repaint();
}

void MiniFretboardWidget::setDiagramInsetScale (float scale)
{
    setDiagramInsetScales (scale, scale);
}

void MiniFretboardWidget::setAlignDiagramToBottom (bool on)
{
    if (std::exchange (alignDiagramToBottom, on) != on)
        repaint();
}

void MiniFretboardWidget::setFillDiagramWidth (bool on)
{
    fillDiagramWidth = on;
}

void MiniFretboardWidget::setInk (std::optional<juce::Colour> colour)
{
    if (std::exchange (ink, colour) != colour)
        repaint();
}

void MiniFretboardWidget::setTightLayout (bool on)
{
    if (std::exchange (tightLayout, on) != on)
        repaint();
}

FretRange MiniFretboardWidget::fretRange() const
{
    return computeFretRange (shape, 5);
}

float MiniFretboardWidget::Geometry::stringX (int string, bool mirrored) const
{
    // Mirroring reverses the string index. With L = 20 and S = 12, mirrored string 0 lands at 80,
    // where string 5 would be.
    return firstStringX + (float) (mirrored ? 5 - string : string) * stringSpacing;
}

float MiniFretboardWidget::Geometry::dotY (int fret) const
{
    // A dot sits midway down its fret's row below the nut, and a start fret of 0 counts as 1. With
    // startFret 3 and F = 12, fret 4 is at nutY + 18.
    return nutY + ((float) (fret - std::max (startFret, 1)) + 0.5f) * fretSpacing;
}

MiniFretboardWidget::Geometry MiniFretboardWidget::geometry() const
{
    Geometry d;
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // A component narrower than 115:90 uses its full width and a proportional height. A wider one
    // uses its full height and is centred across. A zero height takes the first branch, so nothing
    // divides by it.
    if (h <= 0.0f || w / h <= kDesignWidth / kDesignHeight)
    {
        d.drawnWidth = w;
        d.drawnHeight = kDesignHeight * w / kDesignWidth;
    }
    else
    {
        d.drawnWidth = kDesignWidth * h / kDesignHeight;
        d.drawnHeight = h;
        d.x0 = (w - d.drawnWidth) / 2.0f;
    }
    d.y0 = alignDiagramToBottom ? h - d.drawnHeight : (h - d.drawnHeight) / 2.0f;
    const float u = d.drawnWidth / kDesignWidth;

    const auto range = fretRange();
    d.startFret = range.start;
    d.fretCount = range.count;
    // A window of fewer than three frets still divides the height by three, which keeps rows from
    // growing taller.
    const float rows = (float) std::max (range.count, 3);

    if (tightLayout)
    {
        // The tight layout works in plain pixels of the whole component. It ignores x0, y0 and the
        // inset scales.
        d.firstStringX = 14.0f;
        d.stringSpacing = (w - 18.0f) / 5.0f;
        d.nutY = 12.0f;
        d.markerBaseline = 9.0f;
        d.fretSpacing = (h - 15.0f) / rows;
        d.unit = std::max (d.fretSpacing / 15.0f, 1.0f);
        d.dotRadius = 0.42f * std::min (d.fretSpacing, d.stringSpacing);
        return d;
    }

    // Five 12-unit gaps span 60 units, centred in the drawn width. At the design size (u = 1) with
    // full insets and five rows, nutY = y0 + 22 and F = (90 − 22 − 6) / 5 = 12.4. The dot radius
    // is then R = max(3, min(0.45 × 12, 7)) = 5.4.
    d.stringSpacing = 12.0f * u;
    d.firstStringX = d.x0 + (d.drawnWidth - 60.0f * u) / 2.0f;
    d.nutY = d.y0 + std::max (10.0f * u, 22.0f * u * topInsetScale);
    d.markerBaseline = std::max (d.y0 + u, d.nutY - 6.0f * u);
    d.fretSpacing = (d.drawnHeight - (d.nutY - d.y0) - 6.0f * u * bottomInsetScale) / rows;
    d.dotRadius = std::max (3.0f * u, std::min (0.45f * std::min (d.fretSpacing, 12.0f * u), 7.0f * u));
    d.unit = u;
    return d;
}

void MiniFretboardWidget::layoutRowInArea (juce::Rectangle<int> area, int count,
                                           const std::function<void (int, juce::Rectangle<int>)>& fn)
{
    if (count < 1 || area.isEmpty() || ! fn)
        return;
    // Each slot is at least 86 high and 110 wide, keeping 115:90 in between. The gap is 16 per 90
    // of height. For a 90-high area the slots are 115 wide and start 131 px apart, and the row may
    // run past the area's right edge.
    const int h = std::max (area.getHeight(), 86);
    const int w = std::max (juce::roundToInt (kDesignWidth * (float) h / kDesignHeight), 110);
    const int gap = juce::roundToInt (16.0f * (float) h / kDesignHeight);
    for (int i = 0; i < count; ++i)
        fn (i, { area.getX() + i * (w + gap), area.getY(), w, h });
}

void MiniFretboardWidget::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void MiniFretboardWidget::paint (juce::Graphics& g)
{
    // With an ink set, the background is left as it is and every colour below is replaced by the
    // ink.
    if (! ink.has_value())
        g.fillAll (MUPColors::COLOR_FRETBOARD_WOOD);

    const auto d = geometry();
    const auto colour = [this] (juce::Colour c) { return ink.value_or (c); };
    const float t = std::max (d.unit, 0.5f);
    const float nut = std::max (3.0f * d.unit, 3.0f * t);
    const float left = d.firstStringX - t / 2.0f;
    const float span = 5.0f * d.stringSpacing + t;
    const auto line = [&] (float y, float thickness) { g.fillRect (left, y - thickness / 2.0f, span, thickness); };

    // Start fret 0 draws the thick nut. Any other window draws a thin top line and writes its
    // start fret left of the strings.
    if (d.startFret == 0)
    {
        g.setColour (colour (MUPColors::COLOR_FRETBOARD_NUT));
        line (d.nutY, nut);
    }
    else
    {
        g.setColour (colour (MUPColors::COLOR_FRETBOARD_FRET));
        line (d.nutY, t);
        g.setColour (colour (MUPColors::COLOR_FRETBOARD_LABEL_DIM));
        g.setFont (getDefaultFont (10.0f * d.unit));
        g.drawSingleLineText (juce::String (d.startFret), juce::roundToInt (d.firstStringX - 15.0f * d.unit),
                              juce::roundToInt (std::max (d.y0 + d.unit, d.nutY - 2.0f * d.unit)));
    }
    g.setColour (colour (MUPColors::COLOR_FRETBOARD_FRET));
    for (int i = 1; i <= d.fretCount; ++i)
        line (d.nutY + (float) i * d.fretSpacing, t);

    g.setColour (colour (MUPColors::COLOR_FRETBOARD_STRING));
    const float stringTop = d.nutY - t / 2.0f;
    const float stringLength = (float) d.fretCount * d.fretSpacing + t;
    for (int k = 0; k < 6; ++k)
        g.fillRect (d.firstStringX + (float) k * d.stringSpacing - t / 2.0f, stringTop, t, stringLength);

    const bool mirrored = viewOptions.mirrored != 0;
    g.setFont (getDefaultFont (8.0f * d.unit));
    for (const auto& [string, fret] : shape)
    {
        const float x = d.stringX (string, mirrored);
        // An unset fret is a muted string (X) and fret 0 an open one (O). Both are written on the
        // marker baseline instead of a dot, and frets outside the window get nothing.
        if (! fret.has_value() || *fret == 0)
        {
            g.setColour (colour (fret.has_value() ? MUPColors::COLOR_OPEN : MUPColors::COLOR_MUTED));
            g.drawSingleLineText (fret.has_value() ? "O" : "X", juce::roundToInt (x - 3.0f * d.unit), juce::roundToInt (d.markerBaseline));
            continue;
        }
        if (*fret < d.startFret || *fret >= d.startFret + d.fretCount)
            continue;

        auto dot = MUPColors::COLOR_FRETBOARD_FRET;
        // rootPc is normalised into 0..11 first, so −1 matches pitch class 11. Root dots take the
        // root colour in note mode and the chord colour in fret mode, and other dots use the fret
        // colour.
        if (rootPc.has_value() && fretPitchClass (string, *fret) == ((*rootPc % 12) + 12) % 12)
            dot = mode == "note" ? MUPColors::COLOR_FRETBOARD_ROOT : MUPColors::COLOR_FRETBOARD_CHORD;
        g.setColour (colour (dot));
        g.fillEllipse (juce::Rectangle<float> (2.0f * d.dotRadius, 2.0f * d.dotRadius).withCentre ({ x, d.dotY (*fret) }));
    }
}

} // namespace mup
