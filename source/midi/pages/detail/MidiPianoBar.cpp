/*
 * Draws the bar from value and maximum alone: the owner sets those fields and repaints. Mouse
 * clicks pass through to whatever lies beneath.
 */
#include "midi/pages/detail/MidiPianoBar.h"

#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"

#include <cmath>

namespace mup
{

MidiPianoBar::MidiPianoBar (int initialValue, int initialMaximum)
    : value (initialValue)
    , maximum (initialMaximum)
{
    setInterceptsMouseClicks (false, false);
}

void MidiPianoBar::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiPianoBar::paint");

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (bounds);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (bounds, 2.0f);

    // The inner area starts 3 pixels in, clear of the 2-pixel border. Sizes under 6 pixels give an
    // empty area rather than a negative one.
    const float innerX = 3.0f;
    const float innerY = 3.0f;
    const float innerW = std::max ((float) getWidth() - 6.0f, 0.0f);
    const float innerH = std::max ((float) getHeight() - 6.0f, 0.0f);
    // A maximum of 0 draws no fill instead of dividing by zero.
    const float fill = maximum != 0 ? innerH * (float) value / (float) maximum : 0.0f;
    const float bottom = innerY + innerH;

    g.setColour (MUPColors::COLOR_ACCENT);
    if (maximum >= 128)
    {
        // The fill runs between the centre line and the level. With innerH 100 and value at three
        // quarters of maximum, fill is 75, level is 28 and the centre is 53, so the bar covers 28
        // to 53 above the line.
        const float centre = innerY + innerH / 2.0f;
        const float level = bottom - fill;
        g.fillRect (innerX, std::min (level, centre), innerW, std::abs (centre - level));
        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (innerX, centre - 1.0f, innerW, 2.0f);
    }
    else
    {
        // A negative value gives zero height instead of a rectangle reaching downward.
        g.fillRect (innerX, bottom - fill, innerW, std::max (fill, 0.0f));
    }
}

} // namespace mup
