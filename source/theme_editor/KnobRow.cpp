// The knob row: set-up, value text, typed values, the note readout and the modulation overlay.
#include "theme_editor/KnobRow.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/ValueEntry.h"

#include <cmath>

namespace mup::theme_editor
{
namespace
{
// The knob sweeps 1.6π (288°), from 1.2π to 2.8π, measured clockwise from the top, which leaves a
// 72° gap centred at the bottom.
constexpr float kRotaryStart = juce::MathConstants<float>::pi * 1.2f;
constexpr float kRotaryEnd = juce::MathConstants<float>::pi * 2.8f;
} // namespace

KnobRow::KnobRow (const Params& p)
{
    init (p);
}

KnobRow::~KnobRow()
{
    // Detaches the listener that init attached to the knob.
    knob.removeMouseListener (&knobMouseListener);
}

void KnobRow::init (const Params& p)
{
    // A copy of the parameters; later setters such as setKnobColour and setNoteParser change this
    // copy.
    params = p;

    nameLabel.setText (params.name, juce::dontSendNotification);
    nameLabel.setFont (getDefaultFont (12.0f));
    nameLabel.setJustificationType (juce::Justification::centred);
    // The name label lets clicks pass through to what lies beneath it.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // True makes the knob stop at each end instead of wrapping around.
    knob.setRotaryParameters (kRotaryStart, kRotaryEnd, true);
    // The range is set before applyScaling because skewAround checks the midpoint against the
    // range, and setSkewFactorFromMidPoint works from the slider's current range.
    knob.setRange (params.minimum, params.maximum, params.interval);
    applyScaling();
    // Set after the range and skew, and without notification, so building the row does not run
    // knobMoved or onValueChange.
    knob.setValue (params.defaultValue, juce::dontSendNotification);
    knob.resetValue = params.defaultValue;
    knob.setTooltip (params.tooltip);
    knob.setWantsKeyboardFocus (false);
    knob.addMouseListener (&knobMouseListener, false);
    // All value changes made with notification go through knobMoved, which snaps the value and
    // reports it.
    knob.onValueChange = [this] { knobMoved(); };
    addAndMakeVisible (knob);

    valueLabel.setText (valueText (params.defaultValue), juce::dontSendNotification);
    valueLabel.setFont (getDefaultFont (12.0f));
    valueLabel.setJustificationType (juce::Justification::centred);
    // A double-click opens the editor, and losing focus keeps the typed text instead of discarding
    // it.
    valueLabel.setEditable (false, true, false);
    valueLabel.onTextChange = [this] { valueTyped(); };
    addAndMakeVisible (valueLabel);

    noteLabel.setFont (getDefaultFont (11.0f));
    noteLabel.setJustificationType (juce::Justification::centred);
    noteLabel.setEditable (false, true, false);
    noteLabel.onTextChange = [this] { noteTyped(); };
    // Added hidden; setNoteDisplayEnabled shows it.
    addChildComponent (noteLabel);

    applyThemeColours();
}

void KnobRow::applyScaling()
{
    const double lo = params.minimum;
    const double hi = params.maximum;
    const auto skewAround = [this, lo, hi] (double mid) {
        // A mid-point outside the range has no skew that puts it in the middle.
        if (mid > lo && mid < hi)
            knob.setSkewFactorFromMidPoint (mid);
        else
            knob.setSkewFactor (1.0);
    };

    switch (params.skewMode)
    {
        // Mode 1 falls back to a midpoint of 1000 when none is given. Example: a range of 20 to
        // 20000 puts 1000 at half of the knob's travel.
        case 1: skewAround (params.skewMidPoint > 0.0 ? params.skewMidPoint : 1000.0); break;
        case 2: skewAround ((lo + hi) * 0.5); break;
        // Mode 3 without a midpoint leaves the skew as it was instead of resetting it.
        case 3:
            if (params.skewMidPoint > 0.0)
                skewAround (params.skewMidPoint);
            break;
        default: knob.setSkewFactor (1.0); break;
    }
}

float KnobRow::snapped (double value) const
{
    // Rounds to the nearest multiple of the interval. Example: interval 0.5 turns 3.26 into round
    // (6.52) × 0.5 = 3.5; an interval of 0 or below leaves the value as it is.
    if (params.interval > 0.0)
        value = std::round (value / params.interval) * params.interval;
    return (float) value;
}

juce::String KnobRow::valueText (double value) const
{
    if (params.valueFormatter)
        return params.valueFormatter (value);

    const double shown = value * params.displayMultiplier;
    // With no decimals the shown value is rounded to a whole number. Example: 0.5 with multiplier
    // 100 and suffix "%" reads "50 %".
    auto text = params.decimals > 0 ? juce::String (shown, params.decimals) : juce::String (juce::roundToInt (shown));
    if (params.suffix.isNotEmpty())
        text << " " << params.suffix;
    return text;
}

void KnobRow::setValueSilent (float value)
{
    const auto v = snapped (value);
    knob.setValue (v, juce::dontSendNotification);
    // The text comes from the knob's value after setValue, which the slider's range may have
    // clamped, not from the value requested.
    valueLabel.setText (valueText (knob.getValue()), juce::dontSendNotification);
    updateNoteDisplay();
    repaint();
}

void KnobRow::knobMoved()
{
    // The label and the callback both get the snapped value.
    const auto v = snapped (knob.getValue());
    valueLabel.setText (valueText (v), juce::dontSendNotification);
    if (onValueChange)
        onValueChange (v);
    updateNoteDisplay();
    repaint();
}

void KnobRow::valueTyped()
{
    const auto text = valueLabel.getText().trim();
    // A multiplier of zero is treated as 1 so that dividing by m cannot divide by zero.
    const double m = params.displayMultiplier != 0.0 ? params.displayMultiplier : 1.0;

    // The field's limits, step and current value are in display units, matching what the user
    // typed.
    mup::ui::ValueEntry::Field entry;
    entry.min = params.minimum * m;
    entry.max = params.maximum * m;
    entry.step = params.interval * m;
    entry.current = knob.getValue() * m;
    entry.formatter = [this, m] (double shown) { return valueText (shown / m); };

    double value = 0.0;
    if (const auto parsed = mup::ui::ValueEntry::parse (text, entry))
    {
        // Converts the parsed display value back to the knob's own units.
        value = *parsed / m;
    }
    else
    {
        // Not understood as a whole: a number with the unit after it, else nothing (0).
        auto number = text;
        // Strips the unit case-insensitively before reading the number. Example: with suffix "ms",
        // "250ms" becomes "250".
        if (params.suffix.isNotEmpty() && number.endsWithIgnoreCase (params.suffix))
            number = number.dropLastCharacters (params.suffix.length()).trim();
        value = juce::jlimit (params.minimum, params.maximum, number.getDoubleValue());
    }

    // Set without notification, so knobMoved does not run; the label, callback and note are
    // updated once below.
    knob.setValue (value, juce::dontSendNotification);
    const auto v = snapped (knob.getValue());
    valueLabel.setText (valueText (v), juce::dontSendNotification);
    if (onValueChange)
        onValueChange (v);
    updateNoteDisplay();
    repaint();
}

void KnobRow::setNoteDisplayEnabled (bool on, std::function<juce::String (float)> formatter,
                                     std::function<juce::Colour (float)> colourFor)
{
    // A formatter given here takes priority over params.noteFormatter in updateNoteDisplay.
    noteDisplay = on;
    noteDisplayFormatter = std::move (formatter);
    noteColourFor = std::move (colourFor);
    noteLabel.setVisible (on);
    updateNoteDisplay();
    // Lays out again because the value row is split only while the note display is on.
    resized();
}

void KnobRow::setNoteParser (std::function<float (const juce::String&, int)> parser)
{
    // Used by noteTyped together with noteOctave.
    params.noteParser = std::move (parser);
}

void KnobRow::setNoteOctave (int octave)
{
    params.noteOctave = octave;
}

void KnobRow::updateNoteDisplay()
{
    if (! noteDisplay)
        return;

    const auto v = (float) knob.getValue();
    juce::String text;
    // Priority: the formatter set by setNoteDisplayEnabled, then params.noteFormatter, else the
    // value in hertz with one decimal. Example: 440 gives "440.0 Hz".
    if (noteDisplayFormatter)
        text = noteDisplayFormatter (v);
    else if (params.noteFormatter)
        text = params.noteFormatter (v);
    else
        text = juce::String (v, 1) + " Hz";
    noteLabel.setText (text, juce::dontSendNotification);
    if (noteColourFor)
        noteLabel.setColour (juce::Label::textColourId, noteColourFor (v));
}

void KnobRow::noteTyped()
{
    const auto text = noteLabel.getText().trim();
    if (text.isNotEmpty() && params.noteParser)
    {
        const auto value = params.noteParser (text, params.noteOctave);
        // Only a positive result inside the range is taken; anything else leaves the knob
        // unchanged.
        if (value > 0.0f && value >= params.minimum && value <= params.maximum)
            knob.setValue (value, juce::sendNotificationSync);
    }
    // Always rewrites the label, so rejected text is replaced by the current value's note.
    updateNoteDisplay();
}

float KnobRow::proportionOf (double value)
{
    // Clamping first keeps the proportion in 0 to 1 under the knob's skew, so drawn angles stay on
    // the sweep.
    return (float) knob.valueToProportionOfLength (juce::jlimit (params.minimum, params.maximum, value));
}

void KnobRow::setModulationValue (float value, juce::Colour colour)
{
    // The marker is stored as a proportion of the travel; a negative value means no marker.
    modulationMarker = proportionOf (value);
    modulationColour = colour;
    repaint();
}

void KnobRow::setModulationDepth (float value, juce::Colour colour)
{
    // The span is the difference in proportion from the knob's value at the time of the call.
    // Example: a knob at 0.3 and a target at 0.7 give a span of 0.4; later knob moves do not
    // change it.
    modulationSpan = proportionOf (value) - proportionOf (knob.getValue());
    modulationColour = colour;
    repaint();
}

void KnobRow::setModulationSpan (float span, juce::Colour colour)
{
    modulationSpan = span;
    modulationColour = colour;
    repaint();
}

void KnobRow::clearModulation()
{
    // −1 marks both the marker and the base as unset; paintOverChildren treats any negative value
    // that way.
    modulationMarker = -1.0f;
    modulationSpan = 0.0f;
    effectiveBase = -1.0f;
    repaint();
}

void KnobRow::setEffectiveBase (float value)
{
    // In the knob's value units, converted by proportionOf when painting; a negative value means
    // the knob's own value is used.
    effectiveBase = value;
    repaint();
}

juce::Colour KnobRow::knobColour() const
{
    // A transparent knobColour in the parameters stands for the theme's knob colour.
    return params.knobColour.isTransparent() ? MUPColors::COLOR_KNOB : params.knobColour;
}

void KnobRow::setKnobColour (juce::Colour colour)
{
    params.knobColour = colour;
    applyThemeColours();
}

void KnobRow::applyThemeColours()
{
    MUP_TRACE_SCOPE ("KnobRow::applyThemeColours");
    const auto colour = knobColour();
    knob.setColour (juce::Slider::rotarySliderFillColourId, colour);
    knob.setColour (juce::Slider::thumbColourId, colour);
    // The track colour always comes from the theme, even when the knob has its own colour.
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, MUPColors::COLOR_KNOB_TRACK);
    repaint();
}

void KnobRow::lookAndFeelChanged()
{
    MUP_TRACE_SCOPE ("KnobRow::lookAndFeelChanged");
    // Label colours are read from the theme again on each look-and-feel change.
    nameLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT_DIM);
    valueLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    applyThemeColours();
}

void KnobRow::resized()
{
    MUP_TRACE_SCOPE ("KnobRow::resized");
    auto area = getLocalBounds();
    // Takes 14 px for the name and 16 px for the value row; each min keeps a short row from
    // removing more than it has. The knob gets the rest, less 2 px on each side.
    nameLabel.setBounds (area.removeFromTop (std::min (14, area.getHeight())));
    auto valueRow = area.removeFromBottom (std::min (16, area.getHeight()));
    knob.setBounds (area.reduced (2, 0));

    if (noteDisplay)
    {
        // The note label takes the right-most 46 px, and the value label the rest less a 3 px gap.
        noteLabel.setBounds (valueRow.removeFromRight (std::min (46, valueRow.getWidth())));
        valueLabel.setBounds (valueRow.withTrimmedRight (std::min (3, valueRow.getWidth())));
    }
    else
    {
        valueLabel.setBounds (valueRow);
    }
}

void KnobRow::paintOverChildren (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("KnobRow::paintOverChildren");
    // Draws nothing unless the span exceeds 0.0001 either way or a marker is set.
    if (std::abs (modulationSpan) <= 0.0001f && modulationMarker < 0.0f)
        return;

    const auto bounds = knob.getBounds().toFloat();
    // The arc and the tick sit 1 px inside the knob's smaller side.
    const float radius = std::min (bounds.getWidth(), bounds.getHeight()) * 0.5f - 1.0f;
    if (radius <= 0.0f)
        return;
    const auto centre = bounds.getCentre();
    // Maps a proportion to the knob's angle. Example: 0.5 gives 1.2π + 0.8π = 2π, the top.
    const auto angleOf = [] (float proportion) { return kRotaryStart + proportion * (kRotaryEnd - kRotaryStart); };

    if (std::abs (modulationSpan) > 0.0001f)
    {
        // A negative span draws the arc anticlockwise from the base; base plus span is not
        // clamped, so the arc can run past the sweep.
        const float base = effectiveBase >= 0.0f ? proportionOf (effectiveBase) : proportionOf (knob.getValue());
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, angleOf (base), angleOf (base + modulationSpan), true);
        g.setColour (modulationColour);
        g.strokePath (arc, juce::PathStrokeType (2.0f));
    }

    if (modulationMarker >= 0.0f)
    {
        juce::Path bar;
        // A 2.5 × 5.5 px tick just inside the rim at angle 0 (straight up from the centre), which
        // the transform below rotates to the marker's angle and moves to the knob's centre.
        bar.addRectangle (-1.25f, 0.5f - radius, 2.5f, 5.5f);
        g.setColour (modulationColour);
        g.fillPath (bar, juce::AffineTransform::rotation (angleOf (modulationMarker)).translated (centre));
    }
}

void KnobRow::ValueLabel::editorShown (juce::TextEditor* editor)
{
    juce::Label::editorShown (editor);
    if (editor == nullptr)
        return;
    // The editor is as wide as its text plus 16 px, never wider than the label, and centred in it.
    const int width = std::min (getWidth(), editor->getFont().getStringWidth (editor->getText()) + 16);
    editor->setBounds ((getWidth() - width) / 2, 0, width, getHeight());
}

void KnobRow::KnobMouseListener::mouseEnter (const juce::MouseEvent&)
{
    // Attached only to the knob itself, not to its children, so hover starts when the pointer
    // enters the knob.
    if (row.onHoverStart)
        row.onHoverStart (row);
}

void KnobRow::KnobMouseListener::mouseExit (const juce::MouseEvent&)
{
    // Reports the end of a hover to the row's owner, if it set a handler.
    if (row.onHoverEnd)
        row.onHoverEnd (row);
}

} // namespace mup::theme_editor
