/*
 * Paints a pedal indicator whose fill and label colour follow on. The owner sets on and repaints,
 * and clicks pass through.
 */
#include "midi/pages/detail/MidiPianoDot.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"

namespace mup
{

MidiPianoDot::MidiPianoDot (const juce::String& labelText)
    : label (labelText)
{
    setInterceptsMouseClicks (false, false);
}

void MidiPianoDot::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiPianoDot::paint");

    // Inset by one pixel and clamped at zero, so tiny sizes draw nothing instead of a negative
    // box.
    const juce::Rectangle<float> box (1.0f, 1.0f, std::max ((float) getWidth() - 2.0f, 0.0f),
                                      std::max ((float) getHeight() - 2.0f, 0.0f));
    g.setColour (on ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (box);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (box, 2.0f);

    // When lit, the label takes a colour contrasting with the accent, so it stays readable on the
    // fill.
    g.setColour (on ? MUPColors::COLOR_ACCENT.contrasting (1.0f) : MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (12.0f).boldened());
    g.drawText (label, getLocalBounds(), juce::Justification::centred, false);
}

} // namespace mup
