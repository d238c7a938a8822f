/*
 * Lays out and draws a guitar neck, and maps pointer positions back to a string and a fret.
 * geometryFor turns the component size, the orientation and the optional fret window into a
 * Geometry. paint, hitTest and the public layout queries all read positions through that struct's
 * fretLine, cellCentre and stringPosition, so drawing and hit testing always agree. Without a
 * window the twelve frets follow the equal-tempered spacing; with one, fretRange picks the start
 * fret from the shape and the cells are uniform. The shape, highlights, root, hover state and view
 * options are inherited members, and the mouse handlers pass their hits to inherited hover and
 * press methods.
 */
#include "ui/views/FretboardWidget.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <cmath>
#include <limits>

namespace mup
{

float FretboardWidget::Geometry::fretLine (int n) const
{
    // Fret 0 and any negative fret fall on the nut.
    if (n <= 0)
        return nut;
    // In a window, the lines are evenly spaced and counted from the nut, whatever the window's
    // start fret.
    if (windowed)
        return nut + (float) n * fretWidth;
    // The scale length is taken as 2·playable, so fret 12 lands exactly at nut + playable (2L·(1 −
    // ½) = L). Fret 1 lands at about nut + 0.112·L, and each later cell is narrower than the one
    // before.
    return nut + 2.0f * playable * (1.0f - std::pow (2.0f, -(float) n / 12.0f));
}

float FretboardWidget::Geometry::cellCentre (int fret) const
{
    // The first cell of a window is fret max(windowStart, 1), because a start of 0 means the nut
    // is shown and fret 1 follows it. Example: windowStart 5 puts fret 6 at nut + 1.5·fretWidth.
    if (windowed)
        return nut + ((float) (fret - std::max (windowStart, 1)) + 0.5f) * fretWidth;
    // Fret 0 has no cell, so its centre is taken as the nut.
    if (fret <= 0)
        return nut;
    // On the full neck a cell's centre is the midpoint of its two fret lines, because the cells
    // differ in width.
    return (fretLine (fret - 1) + fretLine (fret)) / 2.0f;
}

bool FretboardWidget::Geometry::showsFret (int fret) const
{
    if (fret < 1)
        return false;
    if (! windowed)
        return fret <= 12;
    // Only frets with a drawn cell: a dot one past the last cell would fall off the neck.
    const int first = std::max (windowStart, 1);
    // Example: windowStart 5 with 5 cells shows frets 5 to 9.
    return fret >= first && fret - first < cells;
}

float FretboardWidget::Geometry::stringPosition (int string, bool mirrored) const
{
    // Mirroring draws string i where string 5 − i would be, which moves low E to the other edge.
    // String numbers themselves never change.
    return stringX (mirrored ? 5 - string : string, stringSpacing);
}

FretboardWidget::FretboardWidget()
    : FretViewBase ({ 0, 0 })
{}

void FretboardWidget::highlightNotes (const std::vector<int>& pitchClasses, juce::Colour colour)
{
    // The 12 matches the frets 0..12 the header promises.
    highlightPitchClasses (pitchClasses, colour, 12);
}

void FretboardWidget::clearAll()
{
    highlights.clear();
    rootPc.reset();
    repaint();
}

void FretboardWidget::setMaxFrets (std::optional<int> frets)
{
    maxFrets = frets;
    repaint();
}

FretRange FretboardWidget::fretRange() const
{
    bool hasOpen = false;
    int minFret = 0;
    int maxFret = 0;
    // minFret stays 0 until the first fretted string is seen. Muted strings and negative frets are
    // skipped.
    for (const auto& [string, fret] : shape)
    {
        if (! fret.has_value() || *fret < 0)
            continue;
        if (*fret == 0)
            hasOpen = true;
        else
        {
            minFret = minFret == 0 ? *fret : std::min (minFret, *fret);
            maxFret = std::max (maxFret, *fret);
        }
    }
    // A shape with no fretted string (all open, muted or empty) gets the default window at the
    // nut.
    if (maxFret < 1)
        return { 0, 5 };

    int start = 0;
    // With an open string, the window keeps the nut unless the highest fret is 5 or more. In that
    // case it shows the five frets ending at the highest one; for example, frets {0, 7} give start
    // 3.
    if (hasOpen)
        start = maxFret < 5 ? 0 : maxFret - 4;
    else
    {
        const int lo = std::max (minFret, 1);
        // Without open strings, the window starts at the lowest fret when the span is under 5.
        // Otherwise it ends at the highest fret, and the lower frets fall outside. Example: frets
        // 5, 7, 8 give start 5.
        start = maxFret - lo < 5 ? lo : maxFret - 4;
    }
    // The count is 4 when the highest fret lies within four frets of the start, and 5 otherwise.
    // Example: start 5 with highest fret 8 gives 4 cells (frets 5..8); an open shape up to fret 4
    // gives 5 cells.
    return { start, maxFret - start < 4 ? 4 : 5 };
}

FretboardWidget::Geometry FretboardWidget::geometryFor (bool vertical) const
{
    Geometry n;
    n.vertical = vertical;
    n.along = (float) (vertical ? getHeight() : getWidth());
    n.across = (float) (vertical ? getWidth() : getHeight());
    // A 14-px margin on each side, and six spacings across. stringX puts the outer strings half a
    // spacing inside those margins.
    n.stringSpacing = (n.across - 28.0f) / 6.0f;
    // The nut sits at least 60 px in, so the open and muted markers at markerLine have room in
    // front of it.
    n.nut = std::max (0.95f * n.stringSpacing, 60.0f);
    n.markerLine = 0.45f * n.nut;
    // This leaves 20 px past fret 12. On a small component it can be zero or negative, and paint
    // and layout treat that as having no room.
    n.playable = n.along - n.nut - 20.0f;
    n.windowed = maxFrets.has_value();
    if (n.windowed)
    {
        const auto range = fretRange();
        n.windowStart = range.start;
        // The cell count is limited by the window size and by the shape's range, but the width
        // always divides by maxFrets. Example: playable 500 with maxFrets 7 gives 5 cells of about
        // 71 px, which leaves the rest of the neck empty.
        n.cells = std::min (*maxFrets, range.count);
        n.fretWidth = n.playable / (float) std::max (*maxFrets, 1);
    }
    else
    {
        // On the full neck this is only the average cell width. It scales the marker sizes, line
        // thicknesses and hit tolerances; the cells themselves come from fretLine.
        n.fretWidth = n.playable / 12.0f;
    }
    return n;
}

FretboardWidget::Geometry FretboardWidget::geometry() const
{
    // Orientation 1 is vertical, the same value as FretOrientation::Vertical.
    return geometryFor (viewOptions.orientation == 1);
}

float FretboardWidget::stringX (int string, float spacing)
{
    // Example: with spacing 20, string 0 sits at 124 and string 5 at 24. Low E is therefore the
    // string farthest from the component's origin.
    return 14.0f + 5.5f * spacing - (float) string * spacing;
}

float FretboardWidget::stringXDisplay (int string, float spacing) const
{
    return stringX (viewOptions.mirrored != 0 ? 5 - string : string, spacing);
}

std::vector<std::pair<int, float>> FretboardWidget::fretCenters() const
{
    auto neck = geometryFor (false);
    // Switching off the window makes these the full-neck centres for frets 1..12, even when the
    // widget shows a window.
    neck.windowed = false;
    neck.fretWidth = neck.playable / 12.0f;
    std::vector<std::pair<int, float>> centres;
    for (int fret = 1; fret <= 12; ++fret)
        centres.emplace_back (fret, neck.cellCentre (fret));
    return centres;
}

std::vector<std::pair<int, float>> FretboardWidget::fretCentersVertical() const
{
    auto neck = geometryFor (true);
    neck.windowed = false;
    std::vector<std::pair<int, float>> centres;
    for (int fret = 1; fret <= 12; ++fret)
        centres.emplace_back (fret, neck.cellCentre (fret));
    return centres;
}

FretboardWidget::NeckLayout FretboardWidget::layout() const
{
    const auto neck = geometryFor (false);
    // A window narrows fretWidth too, because geometryFor applies maxFrets here.
    return neck.fretWidth > 0.0f ? NeckLayout { neck.stringSpacing, neck.fretWidth } : NeckLayout {};
}

FretboardWidget::NeckLayout FretboardWidget::layoutVertical() const
{
    const auto neck = geometryFor (true);
    return neck.fretWidth > 0.0f ? NeckLayout { neck.stringSpacing, neck.fretWidth } : NeckLayout {};
}

juce::Rectangle<int> FretboardWidget::boundsForArea (juce::Rectangle<int> area, FretOrientation orientation)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return area;
    const bool vertical = orientation == FretOrientation::Vertical;
    // The design size is 480 × 140 for a horizontal neck and 140 × 480 for a vertical one.
    const double wide = vertical ? 140.0 : 480.0;
    const double high = vertical ? 480.0 : 140.0;
    const double a = wide / high;
    // When the area is wider than the design aspect, its height decides the size; otherwise the
    // height follows from its width. Example: a horizontal area of 960 × 200 gives height 200 and
    // width 686.
    int height = (double) area.getWidth() / area.getHeight() > a ? area.getHeight() : (int) (area.getWidth() * high / wide);
    // The result never goes below the design size, so it can be larger than the area. Example: a
    // 300 × 300 area gives 480 × 140. It stays at the area's origin and is not centred.
    height = std::max (height, vertical ? 480 : 140);
    const int width = std::max (juce::roundToInt (height * a), vertical ? 140 : 480);
    return { area.getX(), area.getY(), width, height };
}

//==============================================================================
FretboardWidget::Hit FretboardWidget::hitTest (const Geometry& neck, juce::Point<float> p) const
{
    // a is the position along the strings and c the position across them, whichever way the neck
    // is drawn.
    const float a = neck.vertical ? p.y : p.x;
    const float c = neck.vertical ? p.x : p.y;

    std::vector<int> candidates;
    if (neck.windowed)
        for (int i = 0; i < neck.cells; ++i)
            candidates.push_back (std::max (neck.windowStart, 1) + i);
    else
        for (int fret = 1; fret <= 12; ++fret)
            candidates.push_back (fret);

    Hit hit;
    // The tolerance starts as the average or window cell width. On the full neck it is refined
    // below for frets 1 to 11.
    float tolerance = neck.fretWidth; // e: the width the tolerances scale with
    if (! candidates.empty())
    {
        float best = std::numeric_limits<float>::max();
        int nearest = candidates.front();
        for (const int fret : candidates)
        {
            const float d = std::abs (a - neck.cellCentre (fret));
            if (d < best)
            {
                best = d;
                nearest = fret;
            }
        }
        // On the full neck, fret k's tolerance is the mean width of cells k and k+1, so narrow
        // high frets get tighter targets. Fret 12 keeps the average width.
        if (! neck.windowed && nearest >= 2 && nearest <= 11)
            tolerance = (neck.fretLine (nearest + 1) - neck.fretLine (nearest - 1)) / 2.0f;
        else if (! neck.windowed && nearest == 1)
            tolerance = (neck.fretLine (2) - neck.nut) / 2.0f;

        // A fret is accepted within 0.35·tol plus a slack of 4 to 12 px. Example: tol 40 accepts
        // up to 18.8 px from a centre whose half-cell is 20, so a thin strip at each fret line
        // gives no fret. A point before the nut that misses every cell counts as open (fret 0).
        if (best <= 0.35f * tolerance + juce::jlimit (4.0f, 12.0f, 0.12f * tolerance))
            hit.fret = nearest;
        else if (a < neck.nut)
            hit.fret = 0;
    }

    if (neck.stringSpacing > 0.0f)
    {
        const bool mirrored = viewOptions.mirrored != 0;
        float best = std::numeric_limits<float>::max();
        int nearest = 0;
        for (int string = 0; string < 6; ++string)
        {
            const float d = std::abs (c - neck.stringPosition (string, mirrored));
            if (d < best)
            {
                best = d;
                nearest = string;
            }
        }
        // Strings accept up to 0.45 spacing plus the same slack. The slack is sized from the fret
        // tolerance, even when there were no candidate frets.
        if (best <= 0.45f * neck.stringSpacing + juce::jlimit (4.0f, 12.0f, 0.12f * tolerance))
            hit.string = nearest;
    }
    return hit;
}

FretboardWidget::Hit FretboardWidget::pointHitTest (juce::Point<float> point) const
{
    return hitTest (geometryFor (false), point);
}

FretboardWidget::Hit FretboardWidget::pointHitTestVertical (juce::Point<float> point) const
{
    return hitTest (geometryFor (true), point);
}

void FretboardWidget::mouseMove (const juce::MouseEvent& e)
{
    hoverMoved (hitTest (geometry(), e.position));
}

void FretboardWidget::mouseEnter (const juce::MouseEvent&) {}

void FretboardWidget::mouseExit (const juce::MouseEvent&)
{
    // Clears the hover and then calls sendHoverNote. resized does the same, because a new size
    // moves every cell under a pointer at rest.
    clearHover();
    sendHoverNote();
}

void FretboardWidget::resized()
{
    clearHover();
    sendHoverNote();
}

void FretboardWidget::mouseDown (const juce::MouseEvent& e)
{
    // Clicks reach the inherited press handling only while clickEnabled is set.
    if (clickEnabled)
        pressed (e, hitTest (geometry(), e.position), false);
}

//==============================================================================
void FretboardWidget::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_FRETBOARD_WOOD);
    const auto neck = geometry();
    // With no room for frets, only the wood is drawn.
    if (neck.fretWidth <= 0.0f)
        return;

    const bool v = neck.vertical;
    const bool mirrored = viewOptions.mirrored != 0;
    const float sp = neck.stringSpacing;
    const float fw = neck.fretWidth;
    // at turns (along, across) into a screen point, swapping the axes on a vertical neck; every
    // later position goes through it.
    const auto at = [v] (float along, float across) { return v ? juce::Point<float> (across, along) : juce::Point<float> (along, across); };
    const auto bar = [&] (float along, float acrossFrom, float acrossTo, float thickness) {
        // A line across the neck at `along`.
        if (v)
            g.fillRect (acrossFrom, along - thickness / 2.0f, acrossTo - acrossFrom, thickness);
        else
            g.fillRect (along - thickness / 2.0f, acrossFrom, thickness, acrossTo - acrossFrom);
    };

    const float stringThickness = juce::jlimit (0.5f, 3.0f, 0.02f * fw);
    const float t = juce::jlimit (0.6f, 3.0f, 0.025f * fw);
    // The fret bars span from the outer edge of string 5 to the outer edge of string 0. Mirroring
    // only swaps strings, so the span does not change.
    const float outerA = stringX (5, sp) - stringThickness / 2.0f;
    const float outerB = stringX (0, sp) + stringThickness / 2.0f;
    const int lines = neck.windowed ? neck.cells : 12;
    const float lastLine = neck.fretLine (lines);

    // A window that starts up the neck draws its first line in the fret colour, but at the nut's
    // thickness.
    g.setColour (neck.windowed && neck.windowStart > 0 ? MUPColors::COLOR_FRETBOARD_FRET : MUPColors::COLOR_FRETBOARD_NUT);
    bar (neck.nut, outerA, outerB, std::max (3.0f * t, 3.0f));
    g.setColour (MUPColors::COLOR_FRETBOARD_FRET);
    for (int n = 1; n <= lines; ++n)
        bar (neck.fretLine (n), outerA, outerB, t);

    g.setColour (MUPColors::COLOR_FRETBOARD_STRING);
    for (int string = 0; string < 6; ++string)
    {
        const float c = neck.stringPosition (string, mirrored);
        if (v)
            g.fillRect (c - stringThickness / 2.0f, neck.nut, stringThickness, lastLine - neck.nut);
        else
            g.fillRect (neck.nut, c - stringThickness / 2.0f, lastLine - neck.nut, stringThickness);
    }

    // One radius, 0.4 of the smaller of cell width and string spacing and clamped to 4..40, sizes
    // the markers, shading, dots and hover rings alike.
    const float r = juce::jlimit (4.0f, 40.0f, 0.4f * std::min (fw, sp));
    const auto markerFont = getDefaultFont ((float) juce::jlimit (11, 30, juce::roundToInt (0.52f * sp))).boldened();
    for (int string = 0; string < 6; ++string)
        paintMarker (g, string, at (neck.markerLine, neck.stringPosition (string, mirrored)), r, markerFont);

    // This is midway between strings 2 and 3 (14 + 3.5·sp and 14 + 2.5·sp), so it is the neck's
    // centre line with or without mirroring.
    const float centreLine = 14.0f + 3.0f * sp;
    if (neck.windowed)
    {
        // A window that starts past the nut names its start fret in the nut area. Adding 0.3·size
        // to the baseline roughly centres the text on the centre line.
        if (neck.windowStart > 0)
        {
            const float size = (float) juce::jlimit (10, 16, juce::roundToInt (0.18f * fw));
            g.setColour (MUPColors::COLOR_FRETBOARD_LABEL_DIM);
            g.setFont (getDefaultFont (size));
            const int along = juce::roundToInt (0.55f * neck.nut);
            const int across = juce::roundToInt (centreLine + 0.3f * size);
            if (v)
                g.drawSingleLineText (juce::String (neck.windowStart), across, along);
            else
                g.drawSingleLineText (juce::String (neck.windowStart), along, across);
        }
    }
    else
    {
        const auto disc = [&] (juce::Point<float> centre, float radius) {
            g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
        };
        g.setColour (MUPColors::COLOR_FRET_MARKER);
        // The inlays appear only on the full neck: single dots at frets 3, 5, 7 and 9, and a pair
        // at fret 12, half a spacing either side of the centre.
        for (const int fret : { 3, 5, 7, 9 })
            disc (at (neck.cellCentre (fret), centreLine), r / 2.0f);
        g.setColour (MUPColors::COLOR_FRET_MARKER_DOUBLE);
        disc (at (neck.cellCentre (12), centreLine - 0.5f * sp), r / 2.0f);
        disc (at (neck.cellCentre (12), centreLine + 0.5f * sp), r / 2.0f);
    }

    // Shading is painted before the dots so that dots cover it. Positions whose string is outside
    // 0..5, or whose fret has no cell, are skipped.
    for (const auto& [position, colour] : highlights)
    {
        const auto [string, fret] = position;
        if (string >= 0 && string <= 5 && neck.showsFret (fret))
            paintShading (g, at (neck.cellCentre (fret), neck.stringPosition (string, mirrored)), r, string, fret);
    }

    const int dotFont = juce::jlimit (7, 22, juce::roundToInt (0.4f * std::min (fw, sp)));
    // Open and muted strings fail showsFret and are left to the markers. Fretted strings outside
    // the window are not drawn at all.
    for (const auto& [string, fret] : shape)
        if (fret.has_value() && neck.showsFret (*fret))
            paintDot (g, string, *fret, at (neck.cellCentre (*fret), neck.stringPosition (string, mirrored)), r, dotFont);

    if (showsHoverRings())
    {
        // Every position whose pitch class equals the hovered one gets a ring. That includes open
        // strings at the marker line, and only shown frets among 1..12.
        const int hovered = pcAt (*hoverString, *hoverFret);
        const float thickness = juce::jlimit (1.5f, 4.0f, 0.03f * fw);
        const auto ring = [&] (juce::Point<float> centre) {
            g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), thickness);
        };
        g.setColour (MUPColors::COLOR_FRETBOARD_CHORD);
        for (int string = 0; string < 6; ++string)
        {
            const float c = neck.stringPosition (string, mirrored);
            if (pcAt (string, 0) == hovered)
                ring (at (neck.markerLine, c));
            for (int fret = 1; fret <= 12; ++fret)
                if (neck.showsFret (fret) && pcAt (string, fret) == hovered)
                    ring (at (neck.cellCentre (fret), c));
        }
    }
}

} // namespace mup
