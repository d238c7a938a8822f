/*
 * Draws four equal buttons across the component, each with a waveform icon and its name, and keeps
 * the selected and hovered indices as state. Clicks and the left and right arrow keys go through
 * select, which casts the index to Waveform and calls setSelected with notification. setSelected
 * repaints and calls onChange only when the value changes. Hit testing and painting share
 * buttonBounds, so both agree on where each button lies, and button i always shows Waveform i.
 */
#include "ui/sound/WaveformPicker.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"

#include <algorithm>

namespace mup::ui
{
namespace
{
constexpr int kButtons = 4;
} // namespace

WaveformPicker::WaveformPicker()
{
    setWantsKeyboardFocus (true);
    setSize (240, 42);
}

juce::String WaveformPicker::nameOf (Waveform wave)
{
    switch (wave)
    {
        case Waveform::Triangle: return "Triangle";
        case Waveform::Sine: return "Sine";
        case Waveform::Saw: return "Saw";
        case Waveform::Square: return "Square";
    }
    // Only for values outside the enum, giving an empty label.
    return {};
}

void WaveformPicker::setSelected (Waveform wave, juce::NotificationType notification)
{
    // Setting the current waveform again neither repaints nor notifies.
    if (wave == selected)
        return;
    selected = wave;
    repaint();
    // Any type other than dontSendNotification calls onChange synchronously here, including an
    // asynchronous one.
    if (notification != juce::dontSendNotification && onChange)
        onChange (wave);
}

void WaveformPicker::select (int index)
{
    setSelected (static_cast<Waveform> (index), juce::sendNotificationSync);
}

juce::Rectangle<float> WaveformPicker::buttonBounds (int index) const
{
    const auto bounds = getLocalBounds();
    // A 2-pixel margin on every side, with the width split in whole pixels. At the default 240×42,
    // each button is 59×38 and starts at x = 2, 61, 120 or 179.
    const int buttonWidth = std::max (bounds.getWidth() - 4, 0) / kButtons;
    return juce::Rectangle<int> (bounds.getX() + 2 + index * buttonWidth, bounds.getY() + 2, buttonWidth,
                                 std::max (bounds.getHeight() - 4, 0))
        .toFloat();
}

int WaveformPicker::indexAt (juce::Point<float> point) const
{
    for (int i = 0; i < kButtons; ++i)
        if (buttonBounds (i).contains (point))
            return i;
    // Points in the margin, or in a leftover pixel past the last button, give -1.
    return -1;
}

void WaveformPicker::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("WaveformPicker::mouseDown");
    // A disabled picker ignores clicks, but mouseMove still tracks hover.
    if (! isEnabled())
        return;
    const int i = indexAt (e.position);
    if (i >= 0)
        select (i);
}

void WaveformPicker::mouseMove (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("WaveformPicker::mouseMove");
    const int i = indexAt (e.position);
    if (i != hovered)
    {
        hovered = i;
        repaint();
    }
}

void WaveformPicker::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

bool WaveformPicker::keyPressed (const juce::KeyPress& key)
{
    const bool left = key == juce::KeyPress::leftKey;
    // Only the two arrow keys are consumed; any other key returns false so it passes on.
    if (! isEnabled() || (! left && key != juce::KeyPress::rightKey))
        return false;
    const int current = static_cast<int> (selected);
    // Adding kButtons - 1 steps back without going negative. Left from Triangle (0) gives 3,
    // Square, and right from Square wraps to 0.
    select ((current + (left ? kButtons - 1 : 1)) % kButtons);
    return true;
}

void WaveformPicker::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("WaveformPicker::paint");
    const bool enabled = isEnabled();
    const auto bounds = getLocalBounds().toFloat();
    const auto border = enabled ? MUPColors::COLOR_CONTROL_BORDER : MUPColors::COLOR_CHORD_BORDER;

    g.setColour (enabled ? MUPColors::COLOR_CONTROL_INACTIVE : MUPColors::COLOR_CHORD_BG);
    g.fillRect (bounds);

    const auto labelFont = getDefaultFont (12.0f).boldened();
    for (int i = 0; i < kButtons; ++i)
    {
        const auto button = buttonBounds (i);
        const bool isSelected = i == static_cast<int> (selected);
        juce::Colour ink;
        if (isSelected)
        {
            g.setColour (enabled ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_CHORD_BG);
            g.fillRect (button);
            // When enabled, the selected button's ink comes from the theme registry rather than
            // the fixed colours.
            ink = enabled ? ThemeRegistry::instance().resolve ("text.onActive") : MUPColors::COLOR_TEXT_DIM;
        }
        else if (! enabled)
        {
            ink = MUPColors::COLOR_TEXT_DIM;
        }
        else
        {
            if (i == hovered)
            {
                g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
                g.fillRect (button);
            }
            ink = MUPColors::COLOR_TEXT;
        }

        const float top = button.getY();
        // The icon is 40% of the button's height, capped at 16, less 4. At 38 pixels high that is
        // min(15.2, 16) - 4 = 11.2; it never goes below 0.
        const float iconHeight = std::max (std::min (0.4f * button.getHeight(), 16.0f) - 4.0f, 0.0f);
        // Every icon uses shape 0.5, one cycle, full amplitude and phase 0. The icon member is
        // rebuilt in place for each button.
        sound::buildWavePath (icon, static_cast<Waveform> (i), 0.5f,
                              { button.getCentreX() - 17.0f, top + 7.0f, 34.0f, iconHeight }, 1.0f, 1.0f, 0.0f);
        g.setColour (ink);
        g.strokePath (icon, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        g.setFont (labelFont);
        // The label starts 2 pixels below the icon and fills the rest of the button, less 4.
        const float labelTop = top + 7.0f + iconHeight + 2.0f;
        g.drawText (nameOf (static_cast<Waveform> (i)),
                    juce::Rectangle<float> (button.getX(), labelTop, button.getWidth(),
                                            std::max (button.getBottom() - (top + 7.0f + iconHeight) - 4.0f, 0.0f)),
                    juce::Justification::centred, false);

        // Dividers are 2 pixels wide, centred on each button's left edge. They are drawn after
        // both neighbours' fills, so they stay on top.
        if (i > 0)
        {
            g.setColour (border);
            g.fillRect (button.getX() - 1.0f, button.getY(), 2.0f, button.getHeight());
        }
    }

    // The outer frame turns accent-coloured while the picker has keyboard focus; focus changes
    // repaint.
    g.setColour (hasKeyboardFocus (false) ? MUPColors::COLOR_ACCENT : border);
    g.drawRect (bounds, 2.0f);
}

} // namespace mup::ui
