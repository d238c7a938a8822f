// The envelope card: wiring between curve, knobs and depth slider, enablement, colours and layout.
#include "theme_editor/ADSREnvelopePanel.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <cmath>

namespace mup::theme_editor
{
// Every knob starts at 0 and steps by 1 in display units (ms or %); only the maximum, default,
// suffix and tooltip differ.
KnobRow::Params ADSREnvelopePanel::knobParams (const char* name, double maximum, double defaultValue, const char* suffix,
                                               const char* tooltip)
{
    KnobRow::Params p;
    p.name = name;
    p.minimum = 0.0;
    p.maximum = maximum;
    p.interval = 1.0;
    p.defaultValue = defaultValue;
    p.suffix = suffix;
    p.tooltip = tooltip;
    return p;
}

// Knob ranges are in display units (2000 ms, 2000 ms, 100 %, 3000 ms), while the fields hold
// seconds and 0..1; knobsChanged and setKnobsSilently convert between the two.
ADSREnvelopePanel::ADSREnvelopePanel (const juce::String& title)
    : attackKnob (knobParams ("Attack", 2000.0, 0.0, "ms", "Attack time (ms)"))
    , decayKnob (knobParams ("Decay", 2000.0, 0.0, "ms", "Decay time (ms)"))
    , sustainKnob (knobParams ("Sustain", 100.0, 100.0, "%", "Sustain level (%)"))
    , releaseKnob (knobParams ("Release", 3000.0, 0.0, "ms", "Release time (ms)"))
{
    enableToggle.setToggleState (true, juce::dontSendNotification);
    enableToggle.setTooltip ("Enable this envelope");
    enableToggle.setWantsKeyboardFocus (false);
    enableToggle.onClick = [this] {
        applyEnvEnablement();
        if (onEnabledChanged)
            onEnabledChanged (enableToggle.getToggleState());
        // The click gave the toggle's window the focus; hand it back to whoever handles the keys.
        juce::Component::SafePointer<juce::Component> top (getTopLevelComponent());
        // The SafePointer turns null if the top-level component is deleted before the queued call
        // runs, and the call then does nothing.
        juce::MessageManager::callAsync ([top] {
            if (top != nullptr)
                top->grabKeyboardFocus();
        });
    };
    addAndMakeVisible (enableToggle);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (getDefaultFont (14.0f).boldened());
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // A curve drag delivers seconds and 0..1. The knobs are updated silently so knobsChanged does
    // not fire and report the same change a second time.
    curve.onChange = [this] (float a, float d, float s, float r) {
        attack = a;
        decay = d;
        sustain = s;
        release = r;
        setKnobsSilently();
        if (onEnvelopeChanged)
            onEnvelopeChanged (attack, decay, sustain, release);
    };
    addAndMakeVisible (curve);

    depthLabel.setText ("Depth", juce::dontSendNotification);
    depthLabel.setFont (getDefaultFont (12.0f));
    depthLabel.setJustificationType (juce::Justification::centredLeft);
    depthLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (depthLabel);

    // The slider works in percent; onValueChange divides by 100 and clamps, so a value of 50
    // reaches the curve as 0.5.
    depthSlider.setRange (-100.0, 100.0, 1.0);
    depthSlider.setValue (100.0, juce::dontSendNotification);
    depthSlider.resetValue = 100.0;
    depthSlider.setTooltip (juce::String::fromUTF8 ("Modulation depth (\xC2\xB1"
                                                    "100%)"));
    depthSlider.setTextValueSuffix ("%");
    depthSlider.setWantsKeyboardFocus (false);
    depthSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::white.withAlpha (0.0f));
    depthSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::white.withAlpha (0.0f));
    depthSlider.onValueChange = [this] {
        const auto depth = juce::jlimit (-1.0f, 1.0f, (float) depthSlider.getValue() / 100.0f);
        curve.depth = depth;
        curve.repaint();
        if (onDepthChanged)
            onDepthChanged (depth);
    };
    addAndMakeVisible (depthSlider);

    // Matches the row by address; any row that is not the attack, decay or sustain knob counts as
    // Release.
    const auto stageOf = [this] (KnobRow& row) {
        if (&row == &attackKnob)
            return mup::ADSRWidget::Stage::Attack;
        if (&row == &decayKnob)
            return mup::ADSRWidget::Stage::Decay;
        if (&row == &sustainKnob)
            return mup::ADSRWidget::Stage::Sustain;
        return mup::ADSRWidget::Stage::Release;
    };
    // Hovering a knob highlights its stage on the curve, and leaving it returns the curve to Idle.
    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
    {
        knob->onValueChange = [this] (float) { knobsChanged(); };
        knob->onHoverStart = [this, stageOf] (KnobRow& row) { curve.setExternalHighlight (stageOf (row)); };
        knob->onHoverEnd = [this] (KnobRow&) { curve.setExternalHighlight (mup::ADSRWidget::Stage::Idle); };
        addAndMakeVisible (*knob);
    }

    // The field defaults (8 ms, 0, full sustain, 250 ms) go to the curve and knobs without
    // notifying; enablement and colours are applied after that.
    curve.setEnvelope (attack, decay, sustain, release);
    setKnobsSilently();
    applyEnvEnablement();
    applyThemeColours();
}

// Any index other than 0, 1 or 2, negatives included, returns the release knob.
KnobRow& ADSREnvelopePanel::getKnob (int index)
{
    switch (index)
    {
        case 0: return attackKnob;
        case 1: return decayKnob;
        case 2: return sustainKnob;
        default: return releaseKnob;
    }
}

// Example: an attack knob at 250 ms becomes 0.25 s, and a sustain knob at 60 % becomes 0.6.
void ADSREnvelopePanel::knobsChanged()
{
    attack = attackKnob.getValue() / 1000.0f;
    decay = decayKnob.getValue() / 1000.0f;
    sustain = sustainKnob.getValue() / 100.0f;
    release = releaseKnob.getValue() / 1000.0f;
    curve.setEnvelope (attack, decay, sustain, release);
    if (onEnvelopeChanged)
        onEnvelopeChanged (attack, decay, sustain, release);
}

// setValueSilent keeps these updates from re-entering knobsChanged through onValueChange.
void ADSREnvelopePanel::setKnobsSilently()
{
    attackKnob.setValueSilent (attack * 1000.0f);
    decayKnob.setValueSilent (decay * 1000.0f);
    sustainKnob.setValueSilent (sustain * 100.0f);
    releaseKnob.setValueSilent (release * 1000.0f);
}

// Sends no notification; pushChanged reports the stored values when needed.
void ADSREnvelopePanel::setEnvelope (float a, float d, float s, float r)
{
    attack = a;
    decay = d;
    sustain = s;
    release = r;
    curve.setEnvelope (a, d, s, r);
    setKnobsSilently();
}

void ADSREnvelopePanel::setDestination (mup::dsp::ModTarget target)
{
    destination = target;
}

void ADSREnvelopePanel::setCurveColour (juce::Colour colour)
{
    customCurveColour = colour;
    applyThemeColours();
}

// The custom colour must be cleared, because applyThemeColours prefers it over any role.
void ADSREnvelopePanel::setCurveColourRole (int role)
{
    customCurveColour.reset();
    curveColourRole = role;
    applyThemeColours();
}

juce::Colour ADSREnvelopePanel::getCurveColour() const
{
    return customCurveColour.value_or (MUPColors::COLOR_ACCENT);
}

// Sends no onEnabledChanged, but applyEnvEnablement still reports the effective depth.
void ADSREnvelopePanel::setEnabled (bool enabled)
{
    enableToggle.setToggleState (enabled, juce::dontSendNotification);
    applyEnvEnablement();
}

// The value is clamped before use, so 1.5 puts the slider at 100. onDepthChanged is not called.
void ADSREnvelopePanel::setDepth (float depth)
{
    depth = juce::jlimit (-1.0f, 1.0f, depth);
    depthSlider.setValue (depth * 100.0f, juce::dontSendNotification);
    curve.depth = depth;
    curve.repaint();
}

void ADSREnvelopePanel::syncControlsFromState()
{
    setKnobsSilently();
}

void ADSREnvelopePanel::pushChanged()
{
    if (onEnvelopeChanged)
        onEnvelopeChanged (attack, decay, sustain, release);
}

void ADSREnvelopePanel::pollLiveState (float level, int stage, bool trigger)
{
    if (isEnvelopeEnabled())
    {
        liveCleared = false;
        // Stage values 2 to 5 become ADSRWidget stages 1 to 4 by subtracting one; any other value
        // shows Idle.
        const auto shown = stage >= 2 && stage <= 5 ? (mup::ADSRWidget::Stage) (stage - 1) : mup::ADSRWidget::Stage::Idle;
        curve.setLiveState (level, shown);
        // The slider and panel repaint only when the live level actually changes.
        if (level != depthSlider.getLiveAmount())
        {
            depthSlider.setLiveAmount (level);
            depthSlider.setModulationColour (getCurveColour());
            repaint();
        }
        if (trigger)
            curve.flashTrigger();
    }
    else if (! liveCleared)
    {
        // liveCleared makes the clearing run once per disable instead of on every poll; −1 marks
        // "no live value".
        liveCleared = true;
        curve.setLiveState (-1.0f, mup::ADSRWidget::Stage::Idle);
        depthSlider.setLiveAmount (-1.0f);
        depthSlider.setModulationColour (juce::Colours::transparentBlack);
    }
}

void ADSREnvelopePanel::applyEnvEnablement()
{
    const bool on = enableToggle.getToggleState();
    // The enable toggle itself is never dimmed or disabled, so the user can always switch the
    // envelope back on.
    const float alpha = on ? 1.0f : 0.4f;
    const auto apply = [on, alpha] (juce::Component& c) {
        c.setEnabled (on);
        c.setAlpha (alpha);
    };
    apply (curve);
    apply (titleLabel);
    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
    {
        apply (knob->getKnob());
        apply (knob->getNameLabel());
        apply (knob->getValueLabel());
    }
    apply (depthSlider);
    apply (depthLabel);

    // Reports 0 while the envelope is off; otherwise the slider value over 100, which stays within
    // −1..1 because of the slider's range.
    if (onEffectiveDepth)
        onEffectiveDepth (on ? (float) depthSlider.getValue() / 100.0f : 0.0f);
}

void ADSREnvelopePanel::applyThemeColours()
{
    titleLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
    depthLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT_DIM);

    // A custom colour wins; otherwise role 1 picks the scale highlight and any other role the
    // accent. The same colour goes to the curve, all four knobs and the slider.
    const auto colour = customCurveColour ? *customCurveColour
                                          : (curveColourRole == 1 ? MUPColors::COLOR_PIANO_HIGHLIGHT_SCALE : MUPColors::COLOR_ACCENT);
    curve.setCurveColour (colour);
    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
        knob->setKnobColour (colour);
    depthSlider.setColour (juce::Slider::trackColourId, colour);
    depthSlider.setColour (juce::Slider::thumbColourId, colour);
    repaint();
}

void ADSREnvelopePanel::lookAndFeelChanged()
{
    // Re-reads the MUPColors values so a theme change reaches every control.
    applyThemeColours();
}

void ADSREnvelopePanel::resized()
{
    auto area = getLocalBounds().reduced (10, 8);
    // take clamps to the height left, so a short panel gives later rows zero height rather than a
    // negative one.
    const auto take = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };

    auto header = take (24);
    enableToggle.setBounds (header.removeFromLeft (std::min (24, header.getWidth())).withHeight (std::min (24, header.getHeight())));
    header.removeFromLeft (std::min (4, header.getWidth()));
    titleLabel.setBounds (header.withTrimmedRight (std::min (6, header.getWidth())));
    take (6);

    curve.setBounds (take (100));
    take (6);

    auto knobs = take (70);
    // Integer quarters, with the release knob taking the remainder: a width of 301 gives 75, 75,
    // 75 and 76.
    const int quarter = knobs.getWidth() / 4;
    attackKnob.setBounds (knobs.removeFromLeft (quarter));
    decayKnob.setBounds (knobs.removeFromLeft (quarter));
    sustainKnob.setBounds (knobs.removeFromLeft (quarter));
    releaseKnob.setBounds (knobs);
    take (6);

    auto depthRow = take (22);
    depthLabel.setBounds (depthRow.removeFromLeft (std::min (40, depthRow.getWidth())));
    depthSlider.setBounds (depthRow.withTrimmedRight (std::min (8, depthRow.getWidth())));
}

void ADSREnvelopePanel::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

} // namespace mup::theme_editor
