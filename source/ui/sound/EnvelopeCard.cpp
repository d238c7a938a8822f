/*
 * Edits one ADSR envelope by dragging three handles on a graph or by typing into a row of four
 * values. The curve is built in a fixed 240 × 110 design space, and toLocal and toDesign map it
 * onto graphArea. resized computes graphArea and valueRow, and painting, hit testing and the value
 * editor all read them, so positions mean nothing until layout has run. Drags, the inline editor
 * and setParams all store values through clamped and repaint; every path except setParams with
 * dontSendNotification then calls onChange. An optional second Params set, the modulated one, is
 * drawn as an extra outline over the edited one.
 */
#include "ui/sound/EnvelopeCard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/ValueEntry.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
using sound::kDimmedAlpha;

// Width and height of the design space; toLocal and toDesign scale x and y separately, so the
// aspect ratio follows graphArea.
constexpr float kEnvelopeDesignWidth = 240.0f;
constexpr float kEnvelopeDesignHeight = 110.0f;
// Design y grows downward, so the peak line at 10 sits above the base line at 100.
constexpr float kStartX = 10.0f;
constexpr float kPeakY = 10.0f;
constexpr float kBaseY = 100.0f;
constexpr float kSegment = 60.0f; // design units for 2000 ms
// The sustain stage gets a fixed width whatever its time, so the widest shape ends at 10 + 60 + 60
// + 40 + 60 = 230, inside the 240 width.
constexpr float kPlateau = 40.0f;
// Measured in design units, so the grab radius grows and shrinks with the graph.
constexpr float kGrabDistance = 30.0f;
using controls::kCardMargin;

// Both tables are indexed in Param order, and by envelope number minus one respectively.
const char* const kParamNames[] = { "Attack", "Decay", "Sustain", "Release" };
const char* const kColourTokens[] = { "mod.env.1", "mod.env.2", "mod.env.3", "mod.env.4" };

// Square-root time scale: 2000 ms gives the full 60 units, 500 ms gives sqrt(0.25) × 60 = 30, and
// 1 ms about 1.34. msForLength is its inverse.
float segmentLength (double ms)
{
    return kSegment * (float) std::sqrt (ms / EnvelopeCard::kMaxMs);
}

} // namespace

// The number is clamped to 1..4 so that colour() can index the four colour tokens with index - 1.
EnvelopeCard::EnvelopeCard (int envelopeNumber)
    : power (juce::String())
    , depth ("Depth")
    , index (std::clamp (envelopeNumber, 1, 4))
{
    // Only envelope 1 starts switched on.
    power.setToggleState (index == 1, juce::dontSendNotification);
    power.onClick = [this] { changed(); };
    // Opacity follows the toggle state through its own callback, while a click also reaches
    // changed() and onChange.
    power.onToggleStateChange = [this] { syncDepthOpacity(); };

    depth.setMini (true);
    depth.setRange (0.0, 100.0, 1.0, false);
    depth.setValue (100.0, juce::dontSendNotification);
    // Double-click default differs from the opening value of 100%.
    depth.defaultValue = 50.0;
    depth.setFormatter (sound::fmtPercent);
    // The knob's arc takes the envelope's colour, so it follows theme changes.
    depth.setArcColourSource ([this] { return colour(); });
    depth.onValueChange = [this] (double) { changed(); };

    addAndMakeVisible (power);
    addAndMakeVisible (depth);
    // Needed once by hand because the toggle state was set before the callback was assigned and
    // without notification.
    syncDepthOpacity();
    setSize (330, 178);
}

EnvelopeCard::~EnvelopeCard() = default;

// Keeps times in kMinMs..kMaxMs and sustain in 0..100; every path that stores params passes
// through here.
EnvelopeCard::Params EnvelopeCard::clamped (Params p)
{
    p.attackMs = std::clamp (p.attackMs, kMinMs, kMaxMs);
    p.decayMs = std::clamp (p.decayMs, kMinMs, kMaxMs);
    p.sustainPct = std::clamp (p.sustainPct, 0.0, 100.0);
    p.releaseMs = std::clamp (p.releaseMs, kMinMs, kMaxMs);
    return p;
}

// Returns a reference so callers can read or write one value by Param; Release and any other value
// fall through to releaseMs, so a reference is always returned.
double& EnvelopeCard::field (Params& p, Param which)
{
    switch (which)
    {
        case Param::Attack: return p.attackMs;
        case Param::Decay: return p.decayMs;
        case Param::Sustain: return p.sustainPct;
        case Param::Release: break;
    }
    return p.releaseMs;
}

// Stores the clamped copy, so getParams may differ from p; onChange is skipped only for
// dontSendNotification.
void EnvelopeCard::setParams (const Params& p, juce::NotificationType notification)
{
    params = clamped (p);
    repaint();
    if (notification != juce::dontSendNotification && onChange)
        onChange();
}

// Layout runs again because the title width decides whether the Depth label still fits beside it.
void EnvelopeCard::setTitle (const juce::String& text)
{
    customTitle = text;
    resized();
    repaint();
}

// Falls back to "ADSR 1" … "ADSR 4" while no custom title is set.
juce::String EnvelopeCard::title() const
{
    return customTitle.isNotEmpty() ? customTitle : "ADSR " + juce::String (index);
}

void EnvelopeCard::setFramed (bool shouldBeFramed)
{
    framed = shouldBeFramed;
    repaint();
}

// Does nothing when the visibility is unchanged, avoiding a relayout and repaint.
void EnvelopeCard::setDepthVisible (bool shouldBeVisible)
{
    if (depth.isVisible() == shouldBeVisible)
        return;
    depth.setVisible (shouldBeVisible);
    resized();
    repaint();
}

juce::Colour EnvelopeCard::colour() const
{
    return ThemeRegistry::instance().resolve (kColourTokens[index - 1]);
}

// The Depth knob is dimmed while the envelope is switched off.
void EnvelopeCard::syncDepthOpacity()
{
    depth.setAlpha (power.getToggleState() ? 1.0f : kDimmedAlpha);
}

// Shared by the power switch click and Depth knob changes.
void EnvelopeCard::changed()
{
    syncDepthOpacity();
    repaint();
    if (onChange)
        onChange();
}

// Changes under 0.5 ms on any time and 0.2 percentage points on sustain are ignored, so a stream
// of nearly equal updates causes no repaints; only the graph plus 2 px for the stroke is
// repainted.
void EnvelopeCard::setModulatedParams (const Params& p)
{
    if (modulatedPresent && std::abs (p.attackMs - modulatedParams.attackMs) <= 0.5
        && std::abs (p.decayMs - modulatedParams.decayMs) <= 0.5 && std::abs (p.releaseMs - modulatedParams.releaseMs) <= 0.5
        && std::abs (p.sustainPct - modulatedParams.sustainPct) <= 0.2)
        return;
    modulatedParams = p;
    modulatedPresent = true;
    repaint (graphArea.expanded (2));
}

void EnvelopeCard::clearModulatedParams()
{
    modulatedPresent = false;
    repaint (graphArea.expanded (2));
}

// Only the value row is repainted, where a set source draws a bar under its value; paint also uses
// the sources to colour the modulated outline.
void EnvelopeCard::setModulationSource (Param p, std::function<juce::Colour()> source)
{
    modulationSources[(size_t) p] = std::move (source);
    repaint (valueRow);
}

// A parameter counts as modulated exactly when a non-empty colour source is set for it.
bool EnvelopeCard::isModulated (Param p) const
{
    return (bool) modulationSources[(size_t) p];
}

// Each segment starts where the previous one ends. With the defaults (5, 30, 100%, 200) attackX =
// 10 + 3 = 13, decayX ≈ 20.35, sustainEndX ≈ 60.35, releaseX ≈ 79.3, and sustainY = 10 because
// 100% sustain sits at the peak; 50% would give 55.
EnvelopeCard::Shape EnvelopeCard::shapeOf (const Params& p)
{
    Shape shape;
    shape.attackX = kStartX + segmentLength (p.attackMs);
    shape.decayX = shape.attackX + segmentLength (p.decayMs);
    shape.sustainEndX = shape.decayX + kPlateau;
    shape.releaseX = shape.sustainEndX + segmentLength (p.releaseMs);
    shape.sustainY = kPeakY + (kBaseY - kPeakY) * (1.0f - (float) std::clamp (p.sustainPct, 0.0, 100.0) / 100.0f);
    return shape;
}

juce::Point<float> EnvelopeCard::toLocal (juce::Point<float> design) const
{
    const auto area = graphArea.toFloat();
    return { area.getX() + design.x * area.getWidth() / kEnvelopeDesignWidth, area.getY() + design.y * area.getHeight() / kEnvelopeDesignHeight };
}

// An empty graph maps every point to the origin instead of dividing by zero.
juce::Point<float> EnvelopeCard::toDesign (juce::Point<float> local) const
{
    const auto area = graphArea.toFloat();
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};
    return { (local.x - area.getX()) * kEnvelopeDesignWidth / area.getWidth(),
             (local.y - area.getY()) * kEnvelopeDesignHeight / area.getHeight() };
}

// Open path from the start on the base line over the peak, the decay corner and the sustain end
// down to the release point; paint closes it for the fill.
juce::Path EnvelopeCard::outline (const Shape& shape) const
{
    juce::Path line;
    line.startNewSubPath (toLocal ({ kStartX, kBaseY }));
    line.lineTo (toLocal ({ shape.attackX, kPeakY }));
    line.lineTo (toLocal ({ shape.decayX, shape.sustainY }));
    line.lineTo (toLocal ({ shape.sustainEndX, shape.sustainY }));
    line.lineTo (toLocal ({ shape.releaseX, kBaseY }));
    return line;
}

// Uses the stored params, not the modulated ones; Handle::None yields the point (0, 0).
juce::Point<float> EnvelopeCard::handlePosition (Handle h) const
{
    const auto shape = shapeOf (params);
    switch (h)
    {
        case Handle::Attack: return toLocal ({ shape.attackX, kPeakY });
        case Handle::DecaySustain: return toLocal ({ shape.decayX, shape.sustainY });
        case Handle::Release: return toLocal ({ shape.releaseX, kBaseY });
        case Handle::None: break;
    }
    return {};
}

// The row is split into four equal columns, placed by the Param's numeric value.
juce::Rectangle<float> EnvelopeCard::valueBounds (Param p) const
{
    const auto row = valueRow.toFloat();
    const float column = row.getWidth() / 4.0f;
    return { row.getX() + column * (float) p, row.getY(), column, row.getHeight() };
}

// Returns -1 when the point lies in none of the columns.
int EnvelopeCard::columnAt (juce::Point<float> local) const
{
    for (int column = 0; column < 4; ++column)
        if (valueBounds (static_cast<Param> (column)).contains (local))
            return column;
    return -1;
}

// Points more than 6 px outside the graph never grab a handle.
EnvelopeCard::Handle EnvelopeCard::handleAt (juce::Point<float> local) const
{
    if (! graphArea.toFloat().expanded (6.0f).contains (local))
        return Handle::None;
    const auto point = toDesign (local);
    Handle best = Handle::None;
    float bestDistance = kGrabDistance;
    // The comparison is strict, so on equal distances the earlier handle in this list wins.
    for (const auto h : { Handle::Attack, Handle::DecaySustain, Handle::Release })
    {
        const float distance = point.getDistanceFrom (toDesign (handlePosition (h)));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = h;
        }
    }
    return best;
}

// Inverse of segmentLength: the length is clamped to 0..60, the share is squared, then rounded to
// whole milliseconds. 30 units gives 0.25 × 2000 = 500 ms; a length of 0 or less gives 0, which
// the final clamp raises to 1 ms.
double EnvelopeCard::msForLength (float d)
{
    const double share = std::clamp ((double) d, 0.0, (double) kSegment) / kSegment;
    return std::clamp ((double) std::lround (kMaxMs * share * share), kMinMs, kMaxMs);
}

juce::String EnvelopeCard::valueText (Param p, double value)
{
    return p == Param::Sustain ? sound::fmtPercent (value) : sound::fmtMs (value);
}

// Does nothing while the card is disabled. Sustain edits in whole percent within 0..100 and times
// within 1..2000 ms.
void EnvelopeCard::showValueEditor (Param p)
{
    if (! isEnabled())
        return;
    ValueEntry::Field entry;
    entry.min = p == Param::Sustain ? 0.0 : kMinMs;
    entry.max = p == Param::Sustain ? 100.0 : kMaxMs;
    entry.step = 1.0;
    entry.current = field (params, p);
    entry.formatter = [p] (double v) { return valueText (p, v); };

    // The editor covers the lower half of the value's column, 2 px taller on each side, rounded to
    // whole pixels.
    const auto row = valueRow.toFloat();
    const float column = row.getWidth() / 4.0f;
    const float x = row.getX() + column * (float) p;
    const float y = row.getY() + row.getHeight() / 2.0f - 2.0f;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (std::round (x), std::round (y), std::round (x + column),
                                                                  std::round (y + row.getHeight() / 2.0f + 2.0f))
                          .toNearestInt();
    // The callback rounds sustain to a whole percent but keeps typed times as entered, clamps
    // everything again and always fires onChange.
    ValueEntry::openFor (*this, area, entry, [this, p] (double value) {
        field (params, p) = p == Param::Sustain ? std::round (value) : value;
        params = clamped (params);
        repaint();
        if (onChange)
            onChange();
    });
}

void EnvelopeCard::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("EnvelopeCard::mouseDown");
    // A right-click cancels any handle grab. A value column takes precedence over a handle, and
    // the decay/sustain handle offers the Decay parameter.
    if (e.mods.isPopupMenu())
    {
        dragHandle = Handle::None;
        int target = columnAt (e.position);
        if (target < 0)
        {
            switch (handleAt (e.position))
            {
                case Handle::Attack: target = (int) Param::Attack; break;
                case Handle::DecaySustain: target = (int) Param::Decay; break;
                case Handle::Release: target = (int) Param::Release; break;
                case Handle::None: break;
            }
        }
        if (target < 0 || ! onContextMenu)
            return;
        juce::PopupMenu menu;
        onContextMenu (static_cast<Param> (target), menu);
        // The menu is shown only when onContextMenu added items.
        if (menu.getNumItems() > 0)
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
        return;
    }
    // A left press grabs the nearest handle or none; the repaint shows or clears its highlight.
    dragHandle = handleAt (e.position);
    repaint();
}

void EnvelopeCard::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("EnvelopeCard::mouseDrag");
    if (e.mods.isPopupMenu() || dragHandle == Handle::None)
        return;
    // The shape comes from the params before this drag step, so each segment is measured from
    // where the previous handle currently sits; dragging one handle changes only its own values.
    const auto point = toDesign (e.position);
    const auto shape = shapeOf (params);
    switch (dragHandle)
    {
        case Handle::Attack: params.attackMs = msForLength (point.x - kStartX); break;
        case Handle::DecaySustain:
        {
            params.decayMs = msForLength (point.x - shape.attackX);
            // Vertical position maps to sustain: design y 10 gives 100%, y 100 gives 0%, y 55
            // gives 50%; the result is rounded and clamped.
            const float relative = point.y - kPeakY;
            params.sustainPct = std::clamp ((double) std::lround ((1.0f - relative / (kBaseY - kPeakY)) * 100.0f), 0.0, 100.0);
            break;
        }
        case Handle::Release: params.releaseMs = msForLength (point.x - shape.sustainEndX); break;
        case Handle::None: break;
    }
    params = clamped (params);
    repaint();
    if (onChange)
        onChange();
}

void EnvelopeCard::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("EnvelopeCard::mouseUp");
    // Opens the editor only on a plain left click that grabbed no handle, never moved, and landed
    // on a value column.
    if (dragHandle == Handle::None && ! e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown())
        if (const int column = columnAt (e.position); column >= 0)
            showValueEditor (static_cast<Param> (column));
    dragHandle = Handle::None;
    repaint();
}

// The header is up to 34 px tall, with the 34 px wide power switch at its left and the title after
// it.
void EnvelopeCard::resized()
{
    MUP_TRACE_SCOPE ("EnvelopeCard::resized");
    const int x = kCardMargin;
    const int y = kCardMargin;
    const int w = std::max (getWidth() - 2 * kCardMargin, 0);
    const int h = std::max (getHeight() - 2 * kCardMargin, 0);
    const int right = x + w;

    const int header = std::min (h, 34);
    power.setBounds (x, y + (header - controls::kSwitchHeight) / 2, 34, controls::kSwitchHeight);
    const float titleWidth = controls::stringWidth (card::titleFont(), title());
    const int titleEnd = power.getRight() + (int) std::ceil (titleWidth) + 18;

    // The label is restored on every layout, then dropped when the knob at natural width would
    // reach within 6 px of the title's end.
    depth.setLabel ("Depth");
    if (right - depth.naturalWidth() - 6 < titleEnd)
        depth.setLabel ({});
    // At least 34 px wide even when that overlaps the title, and at most the natural width plus 6.
    const int depthWidth = std::min (std::max (right - titleEnd, 34), depth.naturalWidth() + 6);
    depth.setBounds (right - depthWidth, y + (header - 34) / 2, depthWidth, 34);

    // Below the header come a gap of up to 10 px, the graph, up to 8 px of space, and a value row
    // of up to 36 px at the bottom. For an inner height of 150: rest 106, value row 36, graph 62
    // px tall.
    int rest = h - header;
    const int gap = std::min (10, rest);
    rest -= gap;
    const int graphTop = y + header + gap;
    const int valueHeight = std::min (rest, 36);
    valueRow = { x, graphTop + rest - valueHeight, w, valueHeight };
    const int aboveValues = rest - valueHeight;
    graphArea = { x, graphTop, w, aboveValues - std::min (aboveValues, 8) };
}

void EnvelopeCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("EnvelopeCard::paint");
    if (framed)
        sound::drawCardBackground (g, getLocalBounds());

    const float header = (float) std::min (std::max (getHeight() - 2 * kCardMargin, 0), 34);
    // The title starts 44 px in, right of the 34 px switch plus a 10 px gap, matching the layout
    // in resized.
    card::drawTitle (g, title(), { (float) kCardMargin + 44.0f, (float) kCardMargin, controls::stringWidth (card::titleFont(), title()) + 2.0f, header });

    sound::drawPlotPanel (g, graphArea);
    // The curve and handles are skipped while the graph is 20 px tall or less.
    if (graphArea.getHeight() > 20)
    {
        const float intensity = power.getToggleState() ? 1.0f : kDimmedAlpha;
        const auto shape = shapeOf (params);
        // The member path is rebuilt on each paint.
        path = outline (shape);
        juce::Path fill (path);
        // The fill closes back to the start on the base line.
        fill.lineTo (toLocal ({ kStartX, kBaseY }));
        fill.closeSubPath();
        g.setColour (colour().withAlpha (0.3f * intensity));
        g.fillPath (fill);
        g.setColour (MUPColors::COLOR_TEXT.withMultipliedAlpha (intensity));
        g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        if (modulatedPresent)
        {
            // The outline uses the last set modulation source in Param order, or the accent colour
            // when none is set.
            auto modColour = MUPColors::COLOR_ACCENT;
            for (const auto& source : modulationSources)
                if (source)
                    modColour = source();
            g.setColour (modColour.withMultipliedAlpha (intensity));
            g.strokePath (outline (shapeOf (modulatedParams)),
                          juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }

        for (const auto h : { Handle::Attack, Handle::DecaySustain, Handle::Release })
        {
            const auto square = juce::Rectangle<float> (10.0f, 10.0f).withCentre (handlePosition (h));
            g.setColour (MUPColors::COLOR_SURFACE);
            g.fillRect (square);
            // The grabbed handle is outlined in the accent colour.
            g.setColour (h == dragHandle ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_TEXT.withMultipliedAlpha (intensity));
            g.drawRect (square, 2.0f);
        }
    }

    const auto labelFont = getDrawFont (12.0f);
    const auto valueFont = getDrawFont (13.0f).boldened();
    for (int index = 0; index < 4; ++index)
    {
        const auto p = static_cast<Param> (index);
        const auto column = valueBounds (p);
        // Each column shows the parameter name in its upper half and the value in its lower half.
        const auto upper = column.withHeight (column.getHeight() / 2.0f);
        const auto lower = upper.withY (upper.getBottom());
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.setFont (labelFont);
        g.drawText (kParamNames[index], upper, juce::Justification::centredBottom, false);
        g.setColour (MUPColors::COLOR_TEXT);
        g.setFont (valueFont);
        g.drawText (valueText (p, field (params, p)), lower, juce::Justification::centredTop, false);
        // A 2.5 px bar, 60% of the column wide, under each modulated value in that source's
        // colour.
        if (const auto& source = modulationSources[(size_t) index])
        {
            g.setColour (source());
            const float barWidth = 0.6f * column.getWidth();
            g.fillRect (column.getCentreX() - barWidth / 2.0f, column.getBottom() - 2.5f, barWidth, 2.5f);
        }
    }
}

} // namespace mup::ui
