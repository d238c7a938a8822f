/*
 * A one-of-n selector that turns a list of option texts into one rectangle per option, paints
 * them, and maps mouse points and left or right arrow keys to an option index. When the component
 * is narrower than the options need, a hidden child drop-down with the same items is shown in
 * their place. The two stay in step through `syncDropDown` and the drop-down's change handler.
 * Drop-down item ids are always the option index plus one, so id 0 can stay "nothing selected". A
 * user change goes through `select`, which always notifies. `setSelectedIndex` notifies only when
 * asked, and `setOptions` never notifies.
 */
#include "ui/controls/SegmentedControl.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"

#include <cmath>

namespace mup::ui
{

using controls::kRule;

SegmentedControl::SegmentedControl()
{
    // Arrow keys reach `keyPressed` only with focus, so the control accepts focus, but a mouse
    // click does not move focus onto it.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    // Added hidden; `resized` decides when it becomes visible.
    addChildComponent (dropDown);
    // Item ids are index + 1, so id 0 (nothing picked) is ignored, and an id past the options maps
    // to -1. For example, id 3 with two options gives -1.
    dropDown.onChange = [this] {
        const int id = dropDown.getSelectedId();
        if (id < 1)
            return;
        const int index = id - 1 < options.size() ? id - 1 : -1;
        // `syncDropDown` sets the id without notification, so this handler fires only on a pick
        // made in the drop-down itself.
        if (index != selected)
            select (index);
    };
}

SegmentedControl::SegmentedControl (const juce::StringArray& initialOptions, int selectedIndex)
    : SegmentedControl()
{
    // `setOptions` moves a missing selection to 0, so an out-of-range `selectedIndex` here sets it
    // back to -1 (none) rather than leaving the first segment chosen.
    setOptions (initialOptions);
    setSelectedIndex (juce::isPositiveAndBelow (selectedIndex, initialOptions.size()) ? selectedIndex : -1,
                      juce::dontSendNotification);
}

SegmentedControl::~SegmentedControl() = default;

juce::Font SegmentedControl::font() const
{
    // Bold default font whose height follows the compact flag, so text size, natural width and
    // layout all change together.
    return getDefaultFont (fontHeight()).boldened();
}

void SegmentedControl::setOptions (const juce::StringArray& newOptions)
{
    options = newOptions;
    // A missing selection becomes the first option. The `min` then pulls an index past the end
    // onto the last option. For example, 5 with three options becomes 2, and any selection with no
    // options becomes -1.
    if (selected < 0)
        selected = 0;
    selected = std::min (selected, options.size() - 1);
    // Old hover indices may point past the new list.
    hovered = -1;

    dropDown.clear (juce::dontSendNotification);
    // Ids start at 1 because id 0 means no selection.
    for (int i = 0; i < options.size(); ++i)
        dropDown.addItem (options[i], i + 1);

    // Segments are recomputed before the repaint so painting never reads rectangles for the old
    // options.
    layoutSegments();
    syncDropDown();
    repaint();
}

void SegmentedControl::setSelectedIndex (int index, juce::NotificationType notification)
{
    // Any out-of-range index, including negatives, is stored as -1, which shows no selected
    // segment.
    if (! juce::isPositiveAndBelow (index, options.size()))
        index = -1;
    // Setting the current value does nothing and never notifies.
    if (index == selected)
        return;
    selected = index;
    syncDropDown();
    repaint();
    if (notification != juce::dontSendNotification && onChange)
        onChange (selected);
}

// Used by mouse, keyboard and drop-down picks. Callers check that `index` differs from `selected`
// first, so each call is a real change and always notifies.
void SegmentedControl::select (int index)
{
    selected = index;
    syncDropDown();
    repaint();
    if (onChange)
        onChange (selected);
}

void SegmentedControl::setCompact (bool shouldBeCompact)
{
    if (compact == shouldBeCompact)
        return;
    compact = shouldBeCompact;
    // Font height and padding depend on `compact`, so segment widths and the collapse test must be
    // redone.
    resized();
    repaint();
}

int SegmentedControl::naturalWidth() const
{
    const auto f = font();
    // Two pixels for the outer rule, then each option's text, padding on both sides and the rule
    // after it. For example, texts 30 and 40 wide with padding 14 give 2 + 60 + 70 = 132.
    float width = 2.0f;
    for (const auto& option : options)
        width += controls::stringWidth (f, option) + 2.0f * padding() + 2.0f;
    return (int) std::ceil (width);
}

bool SegmentedControl::isCollapsed() const
{
    // Visibility is set only in `resized`, so this reflects the last layout.
    return dropDown.isVisible();
}

void SegmentedControl::syncDropDown()
{
    // A selection of -1 gives id 0, which the combo box shows as nothing selected. No notification
    // is sent, so the drop-down's handler does not call back into `select`.
    dropDown.setSelectedId (selected + 1, juce::dontSendNotification);
}

juce::Rectangle<float> SegmentedControl::segmentBounds (int index) const
{
    // Out-of-range indices give an empty rectangle rather than reading past `segments`.
    return juce::isPositiveAndBelow (index, (int) segments.size()) ? segments[(size_t) index] : juce::Rectangle<float>();
}

int SegmentedControl::indexAt (juce::Point<float> point) const
{
    // Each segment's hit range is widened by one rule on both sides. Because the first match wins,
    // the rule between two segments resolves to the left one.
    if (point.y < 0.0f || point.y >= (float) getHeight())
        return -1;
    for (size_t i = 0; i < segments.size(); ++i)
        if (point.x >= segments[i].getX() - kRule && point.x < segments[i].getRight() + kRule)
            return (int) i;
    return -1;
}

void SegmentedControl::layoutSegments()
{
    MUP_TRACE_SCOPE ("SegmentedControl::layoutSegments");

    // Cleared before the empty check, so no options leave no segments to paint or hit.
    segments.clear();
    const int n = options.size();
    if (n == 0)
        return;

    const auto f = font();
    std::vector<float> widths ((size_t) n);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += widths[(size_t) i] = controls::stringWidth (f, options[i]) + 2.0f * padding();

    // The spare width (negative when narrower than natural) is shared equally; the last segment
    // takes up the rounding.
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Spare width per segment after the n + 1 rules and the natural widths. For example, with
    // width 200, 2-pixel rules and natural widths summing to 130, (200 - 6 - 130) / 2 = 32 is
    // added to each segment.
    const float extra = (w - kRule * (float) (n + 1) - sum) / (float) n;
    float x = kRule;
    for (int i = 0; i < n; ++i)
    {
        // The last segment is sized from what remains, so its right edge always sits one rule
        // inside the component whatever the float rounding.
        const float width = i == n - 1 ? w - kRule - x : extra + widths[(size_t) i];
        // Widths and heights are floored at zero when the control is far narrower or shorter than
        // the rules need.
        segments.emplace_back (x, kRule, std::max (width, 0.0f), std::max (h - 2.0f * kRule, 0.0f));
        x += width + kRule;
    }
}

void SegmentedControl::resized()
{
    MUP_TRACE_SCOPE ("SegmentedControl::resized");

    layoutSegments();
    const int w = getWidth();
    // Collapses only with a known width below the natural width and at least two options. A zero
    // width, such as before the first layout, keeps the segments.
    dropDown.setVisible (w > 0 && w < naturalWidth() && options.size() >= 2);
    // The drop-down covers the whole control so it fully replaces the segments.
    dropDown.setBounds (getLocalBounds());
    syncDropDown();
}

void SegmentedControl::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("SegmentedControl::paint");

    // While collapsed, the child drop-down draws everything.
    if (isCollapsed())
        return;

    const bool enabled = isEnabled();
    const auto bounds = getLocalBounds().toFloat();
    // Disabled state swaps to the chord palette for border and background.
    const auto border = enabled ? MUPColors::COLOR_CONTROL_BORDER : MUPColors::COLOR_CHORD_BORDER;
    g.setColour (enabled ? MUPColors::COLOR_CONTROL_INACTIVE : MUPColors::COLOR_CHORD_BG);
    g.fillRect (bounds);
    g.setFont (font());

    // Resolved once per paint from the theme registry.
    const auto onActive = ThemeRegistry::instance().resolve ("text.onActive");
    for (int i = 0; i < (int) segments.size(); ++i)
    {
        const auto& segment = segments[(size_t) i];
        juce::Colour ink;
        // The selected segment's look wins over hover, and hover is shown only when enabled.
        if (i == selected)
        {
            g.setColour (enabled ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_CHORD_BG);
            g.fillRect (segment);
            ink = enabled ? onActive : MUPColors::COLOR_TEXT_DIM;
        }
        else if (i == hovered && enabled)
        {
            g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
            g.fillRect (segment);
            ink = MUPColors::COLOR_TEXT;
        }
        else
        {
            ink = enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM;
        }
        g.setColour (ink);
        g.drawText (options[i], segment, juce::Justification::centred, false);

        // Each rule sits in the gap left of a segment from the second one on, and spans the full
        // height.
        if (i > 0)
        {
            g.setColour (border);
            g.fillRect (segment.getX() - kRule, 0.0f, kRule, bounds.getHeight());
        }
    }

    // The accent ring shows only when this component itself holds focus.
    g.setColour (hasKeyboardFocus (false) ? MUPColors::COLOR_ACCENT : border);
    g.drawRect (bounds, 2.0f);
}

void SegmentedControl::mouseMove (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("SegmentedControl::mouseMove");

    // Repaints only when the hovered index changes, including moves onto rules or off the segments
    // (-1).
    const int index = indexAt (e.position);
    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
}

void SegmentedControl::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void SegmentedControl::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("SegmentedControl::mouseDown");

    if (! isEnabled())
        return;
    const int index = indexAt (e.position);
    // Right-click and Ctrl-click are reported to `onRightClick` and return before any selection
    // change.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (index >= 0 && onRightClick)
            onRightClick (index);
        return;
    }
    // Clicking the selected segment does nothing, so it does not re-notify.
    if (e.mods.isLeftButtonDown() && index >= 0 && index != selected)
        select (index);
}

bool SegmentedControl::keyPressed (const juce::KeyPress& key)
{
    const int n = options.size();
    // Returning false lets a parent handle the key.
    if (n == 0 || ! isEnabled())
        return false;

    int index;
    // Moves wrap around. With no selection, right picks the first option and left picks the last.
    // For example, with three options and index 0, left gives (0 - 1 + 3) % 3 = 2.
    if (key.isKeyCode (juce::KeyPress::rightKey))
        index = selected < 0 ? 0 : (selected + 1) % n;
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        index = selected < 0 ? n - 1 : (selected - 1 + n) % n;
    else
        return false;

    // With one option the index does not change, but the arrow key is still consumed.
    if (index != selected)
        select (index);
    return true;
}

} // namespace mup::ui
