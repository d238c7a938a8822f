/*
 * A toggle button that paints itself as a fixed-size track centred vertically at the left. A
 * square knob sits at the left of the track when off and at the right when on. The button's text
 * follows from x 42, and an optional key-hint badge comes after it. `naturalWidth` adds up the
 * same pieces so a layout can size the button. Colours are chosen on each paint from the enabled,
 * on, hover and focus states. The knob colour then passes through `knobColourOn` so it contrasts
 * with the track.
 */
#include "ui/controls/SwitchToggle.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/Metrics.h"

#include <cmath>

namespace mup::ui
{
namespace
{

constexpr float kTrackWidth = 34.0f;
constexpr float kTrackHeight = 20.0f;
constexpr float kLabelX = 42.0f;

juce::Font labelFont()
{
    return getDefaultFont (14.0f).boldened();
}

} // namespace

SwitchToggle::SwitchToggle (const juce::String& label)
    : juce::ToggleButton (label)
{
}

void SwitchToggle::setKeyHint (const juce::String& hint)
{
    if (hint == keyHint)
        return;
    keyHint = hint;
    repaint();
}

int SwitchToggle::naturalWidth() const
{
    float width = kTrackWidth;
    if (getButtonText().isNotEmpty())
        width += controls::stringWidth (labelFont(), getButtonText()) + 8.0f;
    if (keyHint.isNotEmpty())
        width += std::max (controls::stringWidth (getDefaultFont (10.0f), keyHint) + 8.0f, 16.0f) + 6.0f;
    return (int) std::ceil (width) + 2;
}

juce::Rectangle<float> SwitchToggle::trackBounds() const
{
    // The full 34 by 20 track; the painted box is inset 1 pixel inside it.
    return { 0.0f, ((float) getHeight() - kTrackHeight) * 0.5f, kTrackWidth, kTrackHeight };
}

juce::Colour SwitchToggle::knobColourOn (juce::Colour track, juce::Colour preferred)
{
    if (MUPColors::contrastRatio (preferred, track) >= 3.0f)
        return preferred;
    // Two strongly contrasting candidates derived from the track; the one with the higher ratio
    // wins.
    const auto light = track.contrasting (0.95f);
    const auto dark = track.contrasting (0.05f);
    return MUPColors::contrastRatio (light, track) >= MUPColors::contrastRatio (dark, track) ? light : dark;
}

void SwitchToggle::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    MUP_TRACE_SCOPE ("SwitchToggle::paintButton");

    const bool on = getToggleState();
    const bool enabled = isEnabled();
    const float h = (float) getHeight();

    juce::Colour track, border, knob;
    if (enabled)
    {
        track = on ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_CONTROL_INACTIVE;
        border = MUPColors::COLOR_CONTROL_BORDER;
        // While on, the track is the active colour itself (ratio 1), so the hover or focus border
        // stays the normal border colour.
        if ((isHighlighted || hasKeyboardFocus (false))
            && MUPColors::contrastRatio (MUPColors::COLOR_CONTROL_ACTIVE, track) >= 2.0f)
            border = MUPColors::COLOR_CONTROL_ACTIVE;
        knob = MUPColors::COLOR_CHECKBOX_MARK;
    }
    else
    {
        track = on ? MUPColors::COLOR_CONTROL_ACTIVE.withMultipliedAlpha (0.35f) : MUPColors::COLOR_CHORD_BG;
        border = MUPColors::COLOR_CHORD_BORDER;
        knob = MUPColors::COLOR_CHORD_BORDER;
    }
    // Applied in both enabled and disabled states, so even the faint disabled track gets a visible
    // knob.
    knob = knobColourOn (track, knob);

    const float y0 = (h - kTrackHeight) * 0.5f + 1.0f;
    const juce::Rectangle<float> trackBox (1.0f, y0, 32.0f, 18.0f);
    g.setColour (track);
    g.fillRect (trackBox);
    g.setColour (border);
    g.drawRect (trackBox, 2.0f);

    g.setColour (knob);
    // The knob keeps 4 pixels of margin inside the 32-wide box starting at x 1: from 5, or from 19
    // so it ends at 29.
    g.fillRect (on ? 19.0f : 5.0f, y0 + 4.0f, 10.0f, 10.0f);

    float x = kLabelX;
    if (const auto& text = getButtonText(); text.isNotEmpty())
    {
        const auto font = labelFont();
        const float width = controls::stringWidth (font, text);
        g.setColour (enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (kLabelX, 0.0f, width + 2.0f, h), juce::Justification::centredLeft, false);
        // The hint starts 4 pixels after the label's drawn area.
        x = kLabelX + width + 2.0f + 4.0f;
    }

    if (keyHint.isNotEmpty())
        controls::drawKeyHint (g, { x, 0.0f, 40.0f, h }, keyHint, MUPColors::COLOR_TEXT_DIM);
}

} // namespace mup::ui
