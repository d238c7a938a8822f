/*
 * An integer stepper control that draws a decrement button, the value text and an increment button
 * in one row, with an optional modulation track along the bottom. `min`, `max` and `value` are the
 * shared state: `setRange` and `setValue` clamp into the range, `step` moves by a delta (wrapping
 * when `wrap` is set), and `store` writes a value that callers have already clamped. Pressing a
 * button zone steps at once, while a click on the value text opens either the inline `ValueEntry`
 * editor or a popup menu. Both report back through `SafePointer` callbacks, which do nothing once
 * the stepper has been deleted. Changes reach `onChange` unless the caller asks for no
 * notification.
 */
#include "ui/controls/ValueStepper.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/ValueEntry.h"

#include <cmath>

namespace mup::ui
{

namespace controls
{
// The arm half-height `a` is 18% of the shorter side, and `s` flips the tip's direction. For a
// 30×26 area, a = 4.68, so the tip sits 2.34 px from the centre toward the pointing side.
void drawChevron (juce::Graphics& g, juce::Rectangle<float> area, bool right, juce::Colour colour)
{
    const float a = 0.18f * std::min (area.getWidth(), area.getHeight());
    const float s = right ? a : -a;
    const auto c = area.getCentre();
    juce::Path chevron;
    chevron.startNewSubPath (c.x - s * 0.5f, c.y - a);
    chevron.lineTo (c.x + s * 0.5f, c.y);
    chevron.lineTo (c.x - s * 0.5f, c.y + a);
    g.setColour (colour);
    g.strokePath (chevron, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}
} // namespace controls

namespace
{
// 34 = a 2 px inset, a 30 px button and a 2 px divider. This matches `decrementBounds` (x 2..32)
// plus the divider drawn at 32..34, and the same layout mirrored on the right.
constexpr float kButtonZone = 34.0f;
} // namespace

ValueStepper::ValueStepper (Glyphs buttonGlyphs)
    : glyphs (buttonGlyphs)
{
    setWantsKeyboardFocus (true);
}

ValueStepper::~ValueStepper() = default;

// The arguments may come in either order. The current value is clamped into the new range without
// calling `onChange`.
void ValueStepper::setRange (int a, int b)
{
    min = std::min (a, b);
    max = std::max (a, b);
    value = juce::jlimit (min, max, value);
    repaint();
}

// Does not clamp and always notifies, so callers must pass a value already inside the range.
void ValueStepper::store (int v)
{
    value = v;
    repaint();
    if (onChange)
        onChange (value);
}

// An unchanged value (after clamping) returns early, with no repaint and no notification.
void ValueStepper::setValue (int v, juce::NotificationType notification)
{
    v = juce::jlimit (min, max, v);
    if (v == value)
        return;
    value = v;
    repaint();
    if (notification != juce::dontSendNotification && onChange)
        onChange (value);
}

// A wrapping range of more than one value can always step. Otherwise there must be room in the
// given direction.
bool ValueStepper::canStep (int direction) const
{
    if (wrap && max > min)
        return true;
    return direction < 0 ? value > min : value < max;
}

// The wrap uses a double modulo because C++ `%` keeps the sign of a negative operand. For example,
// with min 1, max 4 (n = 4), value 1 and delta −1: ((−1 % 4) + 4) % 4 = 3, so next = 4. Without
// wrap, a step at a bound does nothing, and a large delta clamps.
void ValueStepper::step (int delta, juce::NotificationType notification)
{
    if (delta == 0)
        return;
    int next;
    if (wrap && max > min)
    {
        const int n = max - min + 1;
        next = min + (((value + delta - min) % n) + n) % n;
    }
    else
    {
        if ((delta < 0 && value <= min) || (delta > 0 && value >= max))
            return;
        next = juce::jlimit (min, max, value + delta);
    }
    setValue (next, notification);
}

void ValueStepper::setFormatter (std::function<juce::String (int)> newFormatter)
{
    formatter = std::move (newFormatter);
    repaint();
}

juce::String ValueStepper::valueText() const
{
    return formatter ? formatter (value) : juce::String (value);
}

void ValueStepper::setValueWidth (int width)
{
    valueWidth = std::max (width, 24);
    repaint();
}

// 68 = the two 34 px button zones.
int ValueStepper::naturalWidth() const
{
    return valueWidth + 68;
}

juce::Rectangle<float> ValueStepper::decrementBounds() const
{
    return { 2.0f, 2.0f, 30.0f, (float) getHeight() - 4.0f };
}

juce::Rectangle<float> ValueStepper::incrementBounds() const
{
    return { (float) getWidth() - 32.0f, 2.0f, 30.0f, (float) getHeight() - 4.0f };
}

juce::Rectangle<float> ValueStepper::valueBounds() const
{
    return { kButtonZone, 0.0f, (float) getWidth() - 2.0f * kButtonZone, (float) getHeight() };
}

// The track is inset 40 px on each side, 3 px tall and 7 px above the bottom edge. Its width never
// goes below 0 on narrow controls.
juce::Rectangle<float> ValueStepper::modTrackBounds() const
{
    return { 40.0f, (float) getHeight() - 7.0f, std::max ((float) getWidth() - 80.0f, 0.0f), 3.0f };
}

// Only the 34 px zones at either edge count as buttons, and the value area returns None. When the
// control is narrower than 68 px the zones overlap and Decrement wins.
ValueStepper::Part ValueStepper::partAt (juce::Point<float> point) const
{
    const float w = (float) getWidth();
    if (point.y < 0.0f || point.y >= (float) getHeight())
        return None;
    if (point.x >= 0.0f && point.x < kButtonZone)
        return Decrement;
    if (point.x >= w - kButtonZone && point.x < w)
        return Increment;
    return None;
}

// A single-value range maps everything to 0.
double ValueStepper::proportionOf (double v) const
{
    if (min >= max)
        return 0.0;
    return juce::jlimit (0.0, 1.0, (v - min) / (double) (max - min));
}

void ValueStepper::setModulationSource (std::function<juce::Colour()> source)
{
    modulationSource = std::move (source);
    repaint();
}

// `modulated` holds a proportion of the range, with −1 meaning none. Only the strip around the
// track is repainted; it starts at y = h − 9 so the 7 px marker drawn in `paint` is covered. For
// example, on a 100 px track a change of 0.004 moves 0.4 px and is skipped.
void ValueStepper::setModulatedValue (double v)
{
    const double p = proportionOf (v);
    const float trackWidth = modTrackBounds().getWidth();
    // Less than half a pixel on the track shows no change.
    if (modulated >= 0.0 && std::abs (p - modulated) * std::max (trackWidth, 1.0f) < 0.5)
        return;
    modulated = p;
    repaint (juce::Rectangle<float> (38.0f, (float) getHeight() - 9.0f, trackWidth + 4.0f, 7.0f).getSmallestIntegerContainer());
}

void ValueStepper::clearModulatedValue()
{
    if (modulated < 0.0)
        return;
    modulated = -1.0;
    repaint();
}

// Maps the modulated proportion back onto the range, so the result may fall between integers.
double ValueStepper::liveValue() const
{
    return modulated >= 0.0 ? min + modulated * (max - min) : (double) value;
}

void ValueStepper::setValueMenu (bool useMenu)
{
    if (valueMenu == useMenu)
        return;
    valueMenu = useMenu;
    repaint();
}

//==============================================================================
void ValueStepper::paintButton (juce::Graphics& g, juce::Rectangle<float> area, int direction, bool enabled)
{
    // A button that cannot step is drawn dim and gets no hover fill, even under the mouse.
    const Part part = direction < 0 ? Decrement : Increment;
    juce::Colour ink;
    if (! enabled || ! canStep (direction))
    {
        ink = MUPColors::COLOR_TEXT_DIM;
    }
    else if (hoverPart == part)
    {
        g.setColour (MUPColors::COLOR_CONTROL_ACTIVE);
        g.fillRect (area);
        ink = ThemeRegistry::instance().resolve ("text.onActive");
    }
    else
    {
        ink = MUPColors::COLOR_TEXT;
    }

    if (glyphs == Chevrons)
    {
        controls::drawChevron (g, area, direction > 0, ink);
        return;
    }

    // Plus and minus glyphs: both buttons draw the horizontal bar, and only the increment button
    // adds the vertical one.
    const float a = 0.2f * std::min (area.getWidth(), area.getHeight());
    const auto c = area.getCentre();
    g.setColour (ink);
    g.fillRect (c.x - a, c.y - 1.25f, 2.0f * a, 2.5f);
    if (direction > 0)
        g.fillRect (c.x - 1.25f, c.y - a, 2.5f, 2.0f * a);
}

void ValueStepper::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ValueStepper::paint");

    const bool enabled = isEnabled();
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const auto border = enabled ? MUPColors::COLOR_CONTROL_BORDER : MUPColors::COLOR_CHORD_BORDER;

    g.setColour (enabled ? MUPColors::COLOR_CONTROL_INACTIVE : MUPColors::COLOR_CHORD_BG);
    g.fillRect (getLocalBounds().toFloat());

    // The buttons are drawn before the dividers and the text, and the focus border is drawn last
    // so it sits on top of everything.
    paintButton (g, decrementBounds(), -1, enabled);
    paintButton (g, incrementBounds(), 1, enabled);

    g.setColour (border);
    g.fillRect (32.0f, 0.0f, 2.0f, h);
    g.fillRect (w - kButtonZone, 0.0f, 2.0f, h);

    const auto ink = enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM;
    // `u` is the width between the button zones. The text starts 4 px past the left zone and loses
    // 8 px overall.
    float u = w - 2.0f * kButtonZone;
    int textX = 38;
    int textWidth = juce::roundToInt (u) - 8;
    // A value menu reserves up to 14 px at the right for the triangle and shifts the text by up to
    // 6 px. For example, at w = 140: u = 72, the triangle sits at tx = 95.5, the text starts at x
    // = 44, and it is 44 px wide.
    if (valueMenu)
    {
        const float gap = std::min (u, 14.0f);
        juce::Path triangle;
        const float tx = kButtonZone + u - gap + (gap - 7.0f) * 0.5f;
        const float ty = (h - 5.0f) * 0.5f;
        triangle.addTriangle (tx, ty, tx + 7.0f, ty, tx + 3.5f, ty + 5.0f);
        g.setColour (ink);
        g.fillPath (triangle);

        const float d = std::min (u - gap, 6.0f);
        textX = juce::roundToInt (kButtonZone + d) + 4;
        u = u - gap - d;
        textWidth = juce::roundToInt (u) - 8;
    }
    g.setColour (ink);
    g.setFont (getDefaultFont (13.0f).boldened());
    g.drawFittedText (valueText(), juce::Rectangle<int> (textX, 0, std::max (textWidth, 0), std::max (getHeight(), 0)),
                      juce::Justification::centred, 1, 0.8f);

    // The whole track is tinted at 35% alpha. When a modulated value is shown and the control is
    // enabled, a bar joins the set value to the modulated position and a 2.5 px marker stands at
    // the modulated end.
    if (modulationSource)
    {
        auto colour = modulationSource();
        if (! enabled)
            colour = colour.withMultipliedSaturation (0.2f);
        const auto trackArea = modTrackBounds();
        g.setColour (colour.withMultipliedAlpha (0.35f));
        g.fillRect (trackArea);
        if (modulated >= 0.0 && enabled)
        {
            const float t = trackArea.getWidth();
            const float q = (float) proportionOf (value);
            const float from = 40.0f + t * q;
            const float to = 40.0f + t * (float) modulated;
            g.setColour (colour);
            g.fillRect (std::min (from, to), trackArea.getY(), std::abs (to - from), 3.0f);
            g.fillRect (to - 1.25f, h - 9.0f, 2.5f, 7.0f);
        }
    }

    g.setColour (hasKeyboardFocus (false) ? MUPColors::COLOR_ACCENT : border);
    g.drawRect (getLocalBounds().toFloat(), 2.0f);
}

//==============================================================================
void ValueStepper::mouseMove (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ValueStepper::mouseMove");

    const auto part = partAt (e.position);
    if (part != hoverPart)
    {
        hoverPart = part;
        repaint();
    }
}

void ValueStepper::mouseExit (const juce::MouseEvent&)
{
    if (hoverPart != None)
    {
        hoverPart = None;
        repaint();
    }
}

void ValueStepper::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ValueStepper::mouseDown");

    // Cleared on every press so a stale flag can never open the editor on a later mouseUp.
    pressedOnValue = false;
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    const auto part = partAt (e.position);
    if (part != None)
    {
        // Stepping happens on the press itself, not on release. Shift uses `shiftStep` instead of
        // 1.
        const int amount = e.mods.isShiftDown() ? shiftStep : 1;
        step (part == Decrement ? -amount : amount, juce::sendNotificationSync);
        return;
    }
    const float w = (float) getWidth();
    pressedOnValue = e.position.x >= kButtonZone && e.position.x < w - kButtonZone && e.position.y >= 0.0f
                     && e.position.y < (float) getHeight();
}

void ValueStepper::mouseUp (const juce::MouseEvent& e)
{
    // `mouseWasClicked` is false after a drag, so dragging off the value text opens nothing.
    if (pressedOnValue && e.mouseWasClicked())
    {
        if (valueMenu)
            showValueMenu();
        else
            showValueEditor();
    }
    pressedOnValue = false;
}

// Return opens the editor, and the arrow keys step, by `shiftStep` with Shift held. Other keys
// return false so they pass on to other handlers.
bool ValueStepper::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    if (key == juce::KeyPress::returnKey)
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
    if (direction == 0)
        return false;

    step (direction * (key.getModifiers().isShiftDown() ? shiftStep : 1), juce::sendNotificationSync);
    return true;
}

void ValueStepper::showValueEditor()
{
    if (! isEnabled())
        return;

    ValueEntry::Field entry;
    entry.min = min;
    entry.max = max;
    // A step of 1 lets the parser match typed labels against every integer of the range. The
    // formatter rounds, then goes through the `SafePointer`, falling back to the plain integer
    // once the stepper is gone.
    entry.step = 1.0;
    entry.current = value;
    entry.formatter = [safe = juce::Component::SafePointer<ValueStepper> (this)] (double v) {
        const int i = (int) std::lround (v);
        if (auto* stepper = safe.getComponent(); stepper != nullptr && stepper->formatter)
            return stepper->formatter (i);
        return juce::String (i);
    };

    // Inset 35 px from each side, so the editor covers the value text and leaves both button zones
    // visible.
    const juce::Rectangle<int> area (35, 1, std::max (getWidth() - 70, 0), std::max (getHeight() - 2, 0));
    ValueEntry::openFor (*this, area, entry, [safe = juce::Component::SafePointer<ValueStepper> (this)] (double v) {
        if (auto* stepper = safe.getComponent())
        {
            // The parsed double is rounded and clamped against the range as it stands when the
            // commit arrives.
            const int next = juce::jlimit (stepper->min, stepper->max, (int) std::lround (v));
            if (next != stepper->value)
                stepper->store (next);
        }
    });
}

void ValueStepper::showValueMenu()
{
    if (! isEnabled())
        return;

    juce::PopupMenu menu;
    // Item ids are offsets from `min` plus one, because a popup menu reports 0 when it is
    // dismissed without a choice.
    for (int i = min; i <= max; ++i)
        menu.addItem (i - min + 1, formatter ? formatter (i) : juce::String (i), true, i == value);

    const auto area = localAreaToGlobal (valueBounds().getSmallestIntegerContainer());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area).withMinimumWidth (area.getWidth()),
                        [safe = juce::Component::SafePointer<ValueStepper> (this)] (int result) {
                            auto* stepper = safe.getComponent();
                            if (stepper == nullptr || result < 1)
                                return;
                            // The result is capped at `max`, in case the range has shrunk while
                            // the menu was open.
                            const int next = std::min (stepper->min + result - 1, stepper->max);
                            if (next != stepper->value)
                                stepper->store (next);
                        });
}

} // namespace mup::ui
