/*
 * Draws and reports the drag grip and order badge in a card header: two columns of dots on the
 * left and the numbered badge in the rightmost 22 px. Hover and press share one accent outline
 * around the badge, and each change of either repaints a margin of the parent so the outline drawn
 * outside the handle is cleared too. Mouse down, drag and up go straight to the three callbacks,
 * and hiding or showing the handle makes the parent lay itself out again.
 */
#include "ui/sound/OrderHandle.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"

namespace mup::ui
{
namespace
{
constexpr float kBadgeWidth = 22.0f;
constexpr int kOutlineReach = 4; // 2 px grown plus half of the 2-px stroke, rounded up
} // namespace

// The handle never takes keyboard focus, so starting a drag leaves focus where it was.
OrderHandle::OrderHandle()
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // The hover outline is drawn around the badge, a little outside the handle's own bounds.
    setPaintingIsUnclipped (true);
}

// An unchanged number returns early, so an owner can set the order on every layout without
// repainting.
void OrderHandle::setOrder (int newOrder)
{
    if (newOrder == order)
        return;
    order = newOrder;
    repaint();
}

juce::Rectangle<float> OrderHandle::badgeBounds() const
{
    const auto bounds = getLocalBounds().toFloat();
    return bounds.withLeft (bounds.getRight() - kBadgeWidth);
}

// The parent repaints the handle's bounds grown by kOutlineReach on each side, covering the
// unclipped outline; with no parent only the handle itself repaints.
void OrderHandle::repaintWithOutline()
{
    if (auto* parent = getParentComponent())
        parent->repaint (getBounds().expanded (kOutlineReach));
    else
        repaint();
}

void OrderHandle::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaintWithOutline();
}

void OrderHandle::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaintWithOutline();
}

// Pressed is set before the callback, so a repaint the owner triggers in onDragStart already draws
// the outline.
void OrderHandle::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("OrderHandle::mouseDown");
    pressed = true;
    repaintWithOutline();
    if (onDragStart)
        onDragStart (e);
}

void OrderHandle::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("OrderHandle::mouseDrag");
    if (onDrag)
        onDrag (e);
}

void OrderHandle::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("OrderHandle::mouseUp");
    pressed = false;
    repaintWithOutline();
    if (onDragEnd)
        onDragEnd (e);
}

// Both the layout and a full repaint of the parent are needed, because the title widens into the
// freed slot.
void OrderHandle::visibilityChanged()
{
    // The card leaves the handle's slot to its title when the handle is hidden.
    if (auto* parent = getParentComponent())
    {
        parent->resized();
        parent->repaint();
    }
}

// The grip and the outline share one active state, so hovering or pressing lights both at once.
void OrderHandle::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("OrderHandle::paint");
    const bool active = hover || pressed;
    const auto bounds = getLocalBounds().toFloat();

    // The grip: two columns of three dots.
    g.setColour (active ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
    constexpr float dot = 2.5f;
    const float middle = bounds.getCentreY();
    // Dots sit 1 and 5.5 px from the left edge and 5 px above, on and below the centre line, each
    // 2.5 px wide.
    for (const float dotX : { bounds.getX() + 1.0f, bounds.getX() + 5.5f })
        for (const float dotY : { middle - 5.0f, middle, middle + 5.0f })
            g.fillEllipse (dotX - dot / 2.0f, dotY - dot / 2.0f, dot, dot);

    const auto badge = badgeBounds();
    sound::drawOrderBadge (g, badge, order);
    if (active)
    {
        g.setColour (MUPColors::COLOR_ACCENT);
        // The rectangle grows 2 px past the badge on every side before the 2-px stroke.
        g.drawRect (badge.expanded (2.0f), 2.0f);
    }
}

namespace sound
{
// The number is drawn as given, so 0 or negative orders show as they are; the text is not shrunk
// to fit the area.
void drawOrderBadge (juce::Graphics& g, juce::Rectangle<float> area, int order)
{
    g.setColour (MUPColors::COLOR_TEXT);
    g.fillRect (area);
    g.setColour (MUPColors::COLOR_SURFACE);
    g.setFont (getDefaultFont (12.0f).boldened());
    g.drawText (juce::String (order), area, juce::Justification::centred, false);
}
} // namespace sound

} // namespace mup::ui
