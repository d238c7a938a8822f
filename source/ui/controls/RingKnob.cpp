/*
 * A rotary control that maps a value in the owner's unit to a position 0..1 along a 270° ring,
 * optionally on a logarithmic scale. Every value is snapped to the step grid and clamped to the
 * range before it is stored. Drags, arrow keys, double-clicks and the inline editor all store
 * through `storeAndReport`, which calls `onValueChange` only when the value changes. A live
 * modulated position is kept apart as a proportion, with −1 meaning none. It is drawn in one
 * process-wide style, and its updates repaint just the ring, so `paint` skips the text outside the
 * clip.
 */
#include "ui/controls/RingKnob.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/ValueEntry.h"

#include <atomic>
#include <cmath>

namespace mup::ui
{
namespace
{

// Angles follow JUCE arcs, clockwise from 12 o'clock: the ring starts at −135° and sweeps 270° to
// +135°, leaving the gap at the bottom.
constexpr float kStartAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float kTravel = 1.5f * juce::MathConstants<float>::pi;
constexpr double kModulationDeadBand = 5e-4;

// One style for every knob; the atomic keeps stores and loads from different threads from racing.
std::atomic<int> sharedModRingStyle { RingKnob::Outer };

// Example: p = 0 gives −135°, p = 0.5 gives 0 (straight up), p = 1 gives +135°.
float angleOf (double p)
{
    return kStartAngle + (float) p * kTravel;
}

void strokeArc (juce::Graphics& g, juce::Path& path, juce::Point<float> centre, float radius, float thickness,
                float fromAngle, float toAngle)
{
    // The caller's path is cleared and refilled, so paint reuses one Path instead of building new
    // ones.
    path.clear();
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void strokeRadial (juce::Graphics& g, juce::Point<float> centre, float angle, float inner, float outer, float thickness)
{
    // Same convention as the arcs: angle 0 points up, and positive angles turn clockwise.
    const auto along = juce::Point<float> (std::sin (angle), -std::cos (angle));
    g.drawLine ({ centre + along * inner, centre + along * outer }, thickness);
}

juce::Colour dimmed (juce::Colour c, bool enabled)
{
    // A disabled colour keeps its hue but keeps only a fifth of its saturation.
    return enabled ? c : c.withMultipliedSaturation (0.2f);
}

} // namespace

RingKnob::RingKnob()
    : RingKnob (juce::String())
{
}

RingKnob::RingKnob (const juce::String& labelText)
    : label (labelText)
{
    setWantsKeyboardFocus (true);
    // Focus comes from a left press only: a right-click opens a menu and leaves focus alone.
    setMouseClickGrabsKeyboardFocus (false);
    // Repaints on enter and exit so hover changes are seen.
    setRepaintsOnMouseActivity (true);
}

RingKnob::~RingKnob() = default;

void RingKnob::setLabel (const juce::String& text)
{
    label = text;
    repaint();
}

void RingKnob::setRange (double newMin, double newMax, double newStep, bool newLogarithmic)
{
    min = newMin;
    // Example: setRange (1, 1, …) gives max = 1 + 1e-9, so `max - min` is never zero in the
    // proportion maths.
    max = newMin + 1e-9 >= newMax ? newMin + 1e-9 : newMax;
    step = newStep > 0.0 ? newStep : 0.0;
    // The logarithmic mapping divides by min and takes `log (max / min)`, so it needs min > 0.
    logarithmic = newLogarithmic && newMin > 0.0;
    value = snap (value);
    // The default is clamped into the new range but not snapped; the double-click handler snaps
    // it.
    defaultValue = juce::jlimit (min, max, defaultValue);
    repaint();
}

double RingKnob::snap (double v) const
{
    // Example: min 0, step 0.25, v 0.6: 0.6 / 0.25 = 2.4, which rounds to 2, giving 0.5.
    if (step > 0.0)
        v = min + std::round ((v - min) / step) * step;
    return juce::jlimit (min, max, v);
}

void RingKnob::setValue (double v, juce::NotificationType notification)
{
    const double snapped = snap (v);
    // Comparing after snapping means a set that lands on the same grid value causes no repaint and
    // no callback.
    if (snapped == value)
        return;
    value = snapped;
    repaint();
    if (notification != juce::dontSendNotification && onValueChange)
        onValueChange (value);
}

void RingKnob::setProportion (double p, juce::NotificationType notification)
{
    setValue (fromProportion (p), notification);
}

double RingKnob::proportion() const
{
    if (logarithmic)
        return std::log (value / min) / std::log (max / min);
    return (value - min) / (max - min);
}

double RingKnob::proportionOf (double v) const
{
    // Unlike `proportion`, any outside value is first clamped, so the result stays within 0..1.
    v = juce::jlimit (min, max, v);
    if (logarithmic)
        return std::log (v / min) / std::log (max / min);
    return (v - min) / (max - min);
}

double RingKnob::fromProportion (double p) const
{
    p = juce::jlimit (0.0, 1.0, p);
    // Example: p = 0.5 on 20..20000 gives 20 · √1000 ≈ 632.5, the inverse of the example above.
    if (logarithmic)
        return min * std::pow (max / min, p);
    return min + p * (max - min);
}

void RingKnob::setFormatter (std::function<juce::String (double)> newFormatter)
{
    formatter = std::move (newFormatter);
    repaint();
}

juce::String RingKnob::valueText() const
{
    return textFor (value);
}

juce::String RingKnob::textFor (double v) const
{
    if (formatter)
        return formatter (v);
    // A step of 1 or more shows whole numbers; finer or continuous ranges show two decimals.
    if (step >= 1.0)
        return juce::String ((long long) std::nearbyint (v)); // halves to even
    return juce::String (v, 2);
}

void RingKnob::setArcColour (juce::Colour colour)
{
    // Transparent means "not set": `arcColour` then falls back to the accent colour.
    fixedArcColour = colour;
    repaint();
}

void RingKnob::setArcColourSource (std::function<juce::Colour()> source)
{
    arcColourSource = std::move (source);
    repaint();
}

void RingKnob::setModulationSource (std::function<juce::Colour()> source)
{
    modulationSource = std::move (source);
    repaint();
}

void RingKnob::setMini (bool shouldBeMini)
{
    mini = shouldBeMini;
    repaint();
}

void RingKnob::setHubLit (bool lit)
{
    if (lit == hubLit)
        return;
    hubLit = lit;
    repaint();
}

int RingKnob::naturalWidth() const
{
    if (! mini)
        return 72;
    const float valueWidth = controls::stringWidth (getDrawFont (13.0f).boldened(), valueText());
    const float labelWidth = controls::stringWidth (getDefaultFont (11.0f).boldened(), label);
    // A mini knob is as wide as its longer text line plus 44 pixels of room for the ring and gaps;
    // the normal layout is fixed at 72.
    return (int) std::ceil (std::max (valueWidth, labelWidth)) + 44;
}

RingKnob::Geometry RingKnob::geometry() const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Mini: a square ring at the left, at most 34 tall, centred vertically.
    if (mini)
    {
        const float s = std::min (h, 34.0f);
        return { 0.0f, (h - s) * 0.5f, s };
    }
    // Normal: the ring is at most min (h − 34, w, 58), centred horizontally, leaving 34 px below
    // for value and label. Example: 72×100 gives d = 58 and ringX = 7.
    const float d = w < 58.0f ? std::min (h - 34.0f, w) : std::min (h - 34.0f, 58.0f);
    return { (w - d) * 0.5f, 0.0f, std::max (d, 0.0f) };
}

juce::Rectangle<float> RingKnob::ringBounds() const
{
    const auto geo = geometry();
    return { geo.ringX, geo.ringY, geo.ringSize, geo.ringSize };
}

juce::Rectangle<float> RingKnob::valueBounds() const
{
    const auto s = geometry().ringSize;
    const float w = (float) getWidth();
    if (mini)
        return { s + 6.0f, (float) getHeight() * 0.5f - 16.0f, std::max (w - s - 6.0f, 0.0f), 16.0f };
    return { 0.0f, s + 2.0f, w, 16.0f };
}

void RingKnob::setModRingStyle (ModRingStyle style)
{
    // Knobs already on screen show the new style only at their next repaint.
    sharedModRingStyle.store (style);
}

RingKnob::ModRingStyle RingKnob::modRingStyle()
{
    return (ModRingStyle) sharedModRingStyle.load();
}

void RingKnob::setModulatedValue (double v)
{
    // Stored as a clamped proportion. Example: 0.5000 then 0.5003 is ignored (0.0003 < 5e-4); the
    // first call always passes, since `modulated` is −1.
    const double p = juce::jlimit (0.0, 1.0, proportionOf (v));
    if (modulated >= 0.0 && std::abs (p - modulated) < kModulationDeadBand)
        return;
    modulated = p;
    // Only the ring plus a 4-pixel margin is repainted, enough for the outer modulation ring and
    // dot.
    repaint (ringBounds().expanded (4.0f).getSmallestIntegerContainer());
    if (onModulationChange)
        onModulationChange();
}

void RingKnob::clearModulatedValue()
{
    if (modulated < 0.0)
        return;
    // −1 is the "no modulated position" mark. The whole knob repaints, since the live ring can be
    // in any style.
    modulated = -1.0;
    repaint();
    if (onModulationChange)
        onModulationChange();
}

double RingKnob::modulatedProportion() const
{
    // With no modulated position, this falls back to the value's own clamped position.
    return modulated >= 0.0 ? modulated : juce::jlimit (0.0, 1.0, proportion());
}

double RingKnob::liveValue() const
{
    return modulated >= 0.0 ? fromProportion (std::min (modulated, 1.0)) : value;
}

juce::Colour RingKnob::arcColour() const
{
    // Order of precedence: the source, then a non-transparent fixed colour, then the theme accent.
    if (arcColourSource)
        return arcColourSource();
    if (! fixedArcColour.isTransparent())
        return fixedArcColour;
    return MUPColors::COLOR_ACCENT;
}

void RingKnob::storeAndReport (double v)
{
    // Callers snap first; unlike `setValue`, this always notifies on a change.
    if (v == value)
        return;
    value = v;
    repaint();
    if (onValueChange)
        onValueChange (value);
}

//==============================================================================
void RingKnob::paintLiveModulation (juce::Graphics& g, juce::Point<float> centre, float k, float r, float t,
                                    float p, juce::Colour c) const
{
    const float m = (float) modulated;
    // The span between value and modulation is drawn from the lower to the higher position, so the
    // arc runs clockwise whichever is larger.
    const float lowP = std::min (p, m);
    const float highP = std::max (p, m);

    switch (modRingStyle())
    {
        case Outer:
        {
            // Outer: a thin arc just outside the main ring, plus a dot at the modulated position.
            const float outer = r + t * 0.5f + 2.6f * k;
            g.setColour (c);
            strokeArc (g, scratch, centre, outer, 3.4f * k, angleOf (lowP), angleOf (highP));
            const float a = angleOf (m);
            const auto dot = centre + juce::Point<float> (std::sin (a), -std::cos (a)) * outer;
            const float dotRadius = 3.0f * k;
            g.fillEllipse (dot.x - dotRadius, dot.y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
            break;
        }
        case Overlay:
            // Overlay: a translucent arc over the main ring, plus a tick that reaches past both
            // ring edges.
            g.setColour (c.withMultipliedAlpha (0.45f));
            strokeArc (g, scratch, centre, r, t, angleOf (lowP), angleOf (highP));
            g.setColour (c);
            strokeRadial (g, centre, angleOf (m), r - t * 0.5f - 1.5f * k, r + t * 0.5f + 3.5f * k, 2.6f * k);
            break;
        case Extend:
            // Extend: above the value, the arc is extended in full colour.
            if (p < m)
            {
                g.setColour (c);
                strokeArc (g, scratch, centre, r, t, angleOf (p), angleOf (m));
            }
            else if (p > m)
            {
                // Below the value, the cut part is first covered with the surface colour, then
                // given a faint tint. A text-coloured tick marks the modulated position in both
                // cases.
                g.setColour (MUPColors::COLOR_SURFACE);
                strokeArc (g, scratch, centre, r, t, angleOf (m), angleOf (p));
                g.setColour (c.withMultipliedAlpha (0.3f));
                strokeArc (g, scratch, centre, r, t, angleOf (m), angleOf (p));
            }
            g.setColour (MUPColors::COLOR_TEXT);
            strokeRadial (g, centre, angleOf (m), r - t * 0.5f, r + t * 0.5f, 1.5f * k);
            break;
        // Any stored integer outside the enum draws no live position.
        default:
            break;
    }
}

void RingKnob::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("RingKnob::paint");

    const bool enabled = isEnabled();
    const auto ink = enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM;
    const auto geo = geometry();
    const float s = geo.ringSize;
    const float p = (float) juce::jlimit (0.0, 1.0, proportion());

    if (s > 4.0f)
    {
        // Sizes are designed for a 58 px ring and scaled by k. Example: a 34 px mini ring gives k
        // ≈ 0.59, r ≈ 12.9 and t ≈ 4.1.
        const float k = s / 58.0f;
        const juce::Point<float> centre (geo.ringX + s * 0.5f, geo.ringY + s * 0.5f);
        const float r = 22.0f * k;
        const float t = 7.0f * k;
        const auto arc = enabled ? arcColour() : arcColour().withMultipliedSaturation (0.2f).withMultipliedAlpha (0.6f);

        g.setColour (MUPColors::COLOR_TEXT_DIM.withAlpha (0.2f));
        // The full-travel track is drawn first; the value arc is laid over it.
        strokeArc (g, scratch, centre, r, t, kStartAngle, kStartAngle + kTravel);

        // Near zero the value arc is skipped rather than drawn as a near-empty sliver.
        if (p > 0.001f)
        {
            g.setColour (arc);
            strokeArc (g, scratch, centre, r, t, kStartAngle, angleOf (p));
        }

        if (modulationSource)
        {
            g.setColour (dimmed (modulationSource(), enabled));
            // A source alone draws a thin full-travel ring just outside the track, even with no
            // live position.
            strokeArc (g, scratch, centre, r + t * 0.5f + 2.0f * k, 1.75f * k, kStartAngle, kStartAngle + kTravel);
        }

        if (modulated >= 0.0 && enabled)
            paintLiveModulation (g, centre, k, r, t, p, modulationSource ? modulationSource() : MUPColors::COLOR_ACCENT);

        const float hub = 14.0f * k;
        const juce::Rectangle<float> hubBox (centre.x - hub, centre.y - hub, 2.0f * hub, 2.0f * hub);
        g.setColour (MUPColors::COLOR_SURFACE);
        g.fillEllipse (hubBox);
        if (hubLit)
        {
            g.setColour (dimmed (arcColour(), enabled).withMultipliedAlpha (0.55f));
            g.fillEllipse (hubBox);
        }
        // The hub outline turns accent when the knob has focus itself, not merely a child.
        g.setColour (hasKeyboardFocus (false) ? MUPColors::COLOR_ACCENT : ink);
        g.drawEllipse (hubBox, 2.5f * k);

        g.setColour (ink);
        // The pointer runs from 5k to 13k, inside the hub radius of 14k.
        strokeRadial (g, centre, angleOf (p), 5.0f * k, 13.0f * k, 3.0f * k);
    }

    // A moving modulated position repaints only the ring: skip laying out text outside the clip.
    const int textTop = mini ? 0 : (int) s;
    const int textLeft = mini ? (int) s + 6 : 0;
    if (! g.clipRegionIntersects ({ textLeft, textTop, getWidth() - textLeft, getHeight() - textTop }))
        return;

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    if (mini)
    {
        g.setColour (ink);
        g.setFont (getDrawFont (13.0f).boldened());
        g.drawText (valueText(), valueBounds(), juce::Justification::bottomLeft, false);
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.setFont (getDefaultFont (11.0f).boldened());
        g.drawText (label, juce::Rectangle<float> (s + 6.0f, h * 0.5f, w - s - 6.0f, 13.0f), juce::Justification::topLeft,
                    false);
    }
    else
    {
        g.setColour (ink);
        g.setFont (getDrawFont (12.0f).boldened());
        g.drawText (valueText(), valueBounds(), juce::Justification::centred, false);
        g.setFont (getDefaultFont (12.0f).boldened());
        // The label may wrap to two lines, and may be squeezed to 80% width, starting 18 px below
        // the ring's top edge.
        g.drawFittedText (label, juce::Rectangle<int> (0, juce::roundToInt (s + 18.0f), getWidth(), 16),
                          juce::Justification::centredTop, 2, 0.8f);
    }
}

//==============================================================================
void RingKnob::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("RingKnob::mouseDown");

    // A drag is measured from the position at the press, so a knob that changed between drags does
    // not jump.
    dragStartProportion = proportion();
    dragMoved = false;

    // Ctrl-click counts as a right-click. `onRightClick` runs only when enabled, but a context
    // menu is still offered on a disabled knob.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        pressedOnValue = false;
        if (onRightClick)
        {
            if (isEnabled())
                onRightClick();
        }
        else if (onContextMenu)
        {
            juce::PopupMenu menu;
            onContextMenu (menu);
            // The menu watches the knob: once it is gone, a choice runs no item action.
            if (menu.getNumItems() > 0)
                menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withDeletionCheck (*this));
        }
        return;
    }

    pressedOnValue = valueBounds().contains (e.position);
    // Focus is taken by hand here, because the constructor turned off the automatic grab on click.
    grabKeyboardFocus();
}

void RingKnob::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("RingKnob::mouseDrag");

    if (! isEnabled() || e.mods.isRightButtonDown() || e.mods.isCtrlDown())
        return;
    // A press on the value text may still become a click that opens the editor.
    if (pressedOnValue && ! dragMoved && e.getDistanceFromDragStart() < 3)
        return;

    dragMoved = true;
    // 160 px of vertical travel spans the whole ring. Example: from 0.25, dragging up 40 px gives
    // 0.25 + 40/160 = 0.5.
    const double p = juce::jlimit (0.0, 1.0, dragStartProportion + (double) e.getDistanceFromDragStartY() / -160.0);
    // Snapping after the mapping puts the grid in value units, so a log knob still lands on whole
    // steps.
    storeAndReport (snap (fromProportion (p)));
}

void RingKnob::mouseUp (const juce::MouseEvent& e)
{
    // A press on the value text that never became a drag opens the editor. The flag is cleared on
    // every release.
    if (pressedOnValue && ! dragMoved && e.mouseWasClicked())
        showValueEditor();
    pressedOnValue = false;
}

void RingKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isEnabled())
        storeAndReport (snap (defaultValue));
}

bool RingKnob::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey && isEnabled())
    {
        showValueEditor();
        return true;
    }

    const int code = key.getKeyCode();
    int direction = 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1;
    if (direction == 0 || ! isEnabled())
        return false;

    // Keys move by position, 2% or 10% of the travel with Shift, so on a log scale each press
    // changes the value by a ratio.
    const double increment = key.getModifiers().isShiftDown() ? 0.1 : 0.02;
    double candidate = fromProportion (proportion() + direction * increment);
    if (step > 0.0)
    {
        // An increment smaller than one step would snap back: move by a whole step instead.
        if (snap (candidate) == value)
            candidate = value + direction * step;
        candidate = snap (candidate);
    }
    storeAndReport (juce::jlimit (min, max, candidate));
    // The key is consumed even at an end of the range, where the value cannot move.
    return true;
}

void RingKnob::showValueEditor()
{
    if (! isEnabled())
        return;

    ValueEntry::Field entry;
    entry.min = min;
    entry.max = max;
    entry.step = step;
    entry.current = value;
    // The editor may outlive the knob: it formats with the knob's formatter while the knob exists,
    // else with the default text.
    entry.formatter = [safe = juce::Component::SafePointer<RingKnob> (this)] (double v) {
        return safe != nullptr ? safe->textFor (v) : ValueEntry::defaultText (v);
    };

    juce::Rectangle<int> area;
    if (mini)
    {
        // Mini: the editor covers the value text. Normal: a box at most 64 wide and 20 tall,
        // centred just below the ring.
        area = valueBounds().toNearestInt();
    }
    else
    {
        const int width = std::min (getWidth(), 64);
        area = { (getWidth() - width) / 2, juce::roundToInt (geometry().ringSize), width, 20 };
    }

    ValueEntry::openFor (*this, area, entry, [safe = juce::Component::SafePointer<RingKnob> (this)] (double v) {
        // The result is snapped and reported only if the knob still exists.
        if (auto* knob = safe.getComponent())
            knob->storeAndReport (knob->snap (v));
    });
}

} // namespace mup::ui
