/*
 * Builds one oscillator panel and draws its live waveform. Each knob, the picker and the
 * oscillator 2 switch funnel into changed(), which sets the dimming alpha on the controls,
 * repaints and fires onChange. resized() stacks a fixed 24-px title row, the plot, the picker and
 * the knob row, and paint() rebuilds the reusable trace path from the current knob values each
 * time. For oscillator 2 an owner supplies the other oscillator through setReference, drawn
 * faintly behind the own trace.
 */
#include "ui/sound/OscillatorPanel.h"

#include "persistence/SynthPresetRanges.h"
#include "synth/SynthRanges.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{

// Alpha for the picker, knobs and trace while oscillator 2 is off; the switch itself keeps full
// alpha.
constexpr float kOscOffAlpha = 0.45f;
// Below this contrast ratio against the plot background the trace colour is replaced.
constexpr float kMinPlotContrast = 1.8f;
/** Octave knob 0 is the footage index 2 (unity); the knob spans the footage range around it. */
constexpr int kUnityFoot = 2;

// Only positive values get a plus sign: a negative text already carries its minus and zero stays
// unsigned, so 1 shows "+1", -1 shows "-1" and 0 shows "0".
juce::String signedText (double value, const juce::String& text)
{
    return (value > 0.0 ? "+" : "") + text;
}

} // namespace

// The fourth knob's label and range depend on the role, so the role must be fixed before any
// control is set up.
OscillatorPanel::OscillatorPanel (Role panelRole)
    : level ("Level")
    , shape ("Shape")
    , octave ("Octave")
    , slopOrDetune (panelRole == Role::Osc1 ? "Slop" : "Detune")
    , oscOn ("Osc 2")
    , role (panelRole)
{
    const auto& foot = kSynthPresetRanges.osc.foot;
    // Oscillator 1 starts at 100 % and oscillator 2 at 60 %, and each knob's default equals its
    // starting value.
    const double initialLevel = role == Role::Osc1 ? 100.0 : 60.0;
    // The synth's level range is a fraction, so the knob shows it scaled to percent; the owner
    // divides by 100 again.
    level.setRange (synth_ranges::oscLevel.min * 100.0, synth_ranges::oscLevel.max * 100.0, 1.0, false);
    level.setValue (initialLevel, juce::dontSendNotification);
    level.defaultValue = initialLevel;
    level.setFormatter (sound::fmtPercent);

    shape.setRange (synth_ranges::oscShape.min, synth_ranges::oscShape.max, 0.01, false);
    shape.setValue (0.5, juce::dontSendNotification);
    shape.defaultValue = 0.5;
    shape.setFormatter ([] (double v) { return sound::withDecimals (v, 2); });

    // The knob range is the footage index range shifted so index 2 reads as 0; a footage range of
    // 0 to 4 gives -2 to +2.
    octave.setRange (foot.min - kUnityFoot, foot.max - kUnityFoot, 1.0, false);
    octave.setValue (0.0, juce::dontSendNotification);
    octave.defaultValue = 0.0;
    octave.setFormatter ([] (double v) {
        // Values are rounded before printing, so the label never shows a fractional octave.
        return signedText (v, juce::String ((juce::int64) std::nearbyint (v))) + " oct";
    });

    // Slop steps by 0.5 cents and prints without a sign; Detune steps by 0.1 cents and prints
    // signed, since it shifts pitch either way.
    if (role == Role::Osc1)
    {
        slopOrDetune.setRange (synth_ranges::slopCents.min, synth_ranges::slopCents.max, 0.5, false);
        slopOrDetune.setFormatter ([] (double v) { return sound::withDecimals (v, 1) + " ct"; });
    }
    else
    {
        slopOrDetune.setRange (synth_ranges::osc2DetuneCents.min, synth_ranges::osc2DetuneCents.max, 0.1, false);
        slopOrDetune.setFormatter ([] (double v) { return signedText (v, sound::withDecimals (v, 1)) + " ct"; });
    }
    slopOrDetune.setValue (0.0, juce::dontSendNotification);
    slopOrDetune.defaultValue = 0.0;

    picker.onChange = [this] (Waveform) { changed(); };
    addAndMakeVisible (picker);
    for (auto* knob : { &level, &shape, &octave, &slopOrDetune })
    {
        // The arc colour is asked for at paint time, so a later setWaveColour or theme change
        // reaches the knobs without reassigning them.
        knob->setArcColourSource ([this] { return waveColour(); });
        knob->onValueChange = [this] (double) { changed(); };
        addAndMakeVisible (*knob);
    }

    // Only oscillator 2 adds its switch as a child; oscillator 1's switch stays unused and hidden,
    // so paint draws its title instead.
    if (role == Role::Osc2)
    {
        oscOn.setToggleState (true, juce::dontSendNotification);
        oscOn.onClick = [this] { changed(); };
        addAndMakeVisible (oscOn);
    }
    setSize (300, 280);
}

OscillatorPanel::~OscillatorPanel() = default;

bool OscillatorPanel::isOscOn() const
{
    // Oscillator 1 counts as always on, whatever its unused switch holds.
    return role == Role::Osc1 || oscOn.getToggleState();
}

float OscillatorPanel::dimAlpha() const
{
    return isOscOn() ? 1.0f : kOscOffAlpha;
}

void OscillatorPanel::setReference (Waveform wave, float newShape, float newLevel, int newOctave)
{
    refWave = wave;
    refShape = newShape;
    refLevel = newLevel;
    refOctave = newOctave;
    // Only the plot repaints, since the reference changes nothing else in the panel.
    repaint (plotArea);
}

void OscillatorPanel::setWaveColour (juce::Colour colour)
{
    explicitColour = colour;
    repaint();
}

// Returns the colour unchanged when it already stands out at least 1.8:1; otherwise it builds a
// strongly and a barely contrasting variant and keeps whichever stands out more from the plot.
juce::Colour OscillatorPanel::legibleOnPlot (juce::Colour colour)
{
    const auto plot = MUPColors::COLOR_SURFACE_HIGHER;
    if (MUPColors::contrastRatio (colour, plot) >= kMinPlotContrast)
        return colour;
    const auto strong = colour.contrasting (0.95f);
    const auto weak = colour.contrasting (0.05f);
    return MUPColors::contrastRatio (weak, plot) > MUPColors::contrastRatio (strong, plot) ? weak : strong;
}

juce::Colour OscillatorPanel::waveColour() const
{
    // A transparent explicit colour means none was set, and the theme token for the role is used.
    if (! explicitColour.isTransparent())
        return legibleOnPlot (explicitColour);
    const auto& tokens = ThemeRegistry::instance();
    return legibleOnPlot (tokens.resolve (role == Role::Osc1 ? "envelope.1" : "harmony.outside"));
}

float OscillatorPanel::traceCycles() const
{
    // The octave is rounded before the power: -1 shows 1 cycle, 0 shows 2 and +2 shows 8.
    return 2.0f * std::exp2 ((float) std::nearbyint (octave.getValue()));
}

float OscillatorPanel::tracePhase() const
{
    // Oscillator 1 always gets 0; for oscillator 2, -6 cents gives -0.125 of a cycle and +12 cents
    // gives a quarter.
    return role == Role::Osc2 ? (float) slopOrDetune.getValue() / 12.0f * 0.25f : 0.0f;
}

// The controls are dimmed but stay enabled, so they can still be edited while oscillator 2 is off.
void OscillatorPanel::changed()
{
    const float alpha = dimAlpha();
    picker.setAlpha (alpha);
    for (auto* knob : { &level, &shape, &octave, &slopOrDetune })
        knob->setAlpha (alpha);
    repaint();
    if (onChange)
        onChange();
}

void OscillatorPanel::resized()
{
    MUP_TRACE_SCOPE ("OscillatorPanel::resized");
    const auto bounds = getLocalBounds();
    // Negative sizes clamp to 0, so the rows below never get negative extents.
    const int width = std::max (bounds.getWidth(), 0);
    int rest = std::max (bounds.getHeight(), 0);
    int y = bounds.getY();

    const int titleHeight = std::min (rest, 24);
    if (role == Role::Osc2)
        oscOn.setBounds (bounds.getX(), y, std::min (oscOn.naturalWidth(), width), titleHeight);
    y += titleHeight;
    rest -= titleHeight;

    // Each take hands out the next row and shrinks what is left; once the height runs out it
    // returns zero-height rows.
    const auto take = [&] (int amount) {
        const int taken = std::min (amount, rest);
        const int top = y;
        y += taken;
        rest -= taken;
        return juce::Rectangle<int> (bounds.getX(), top, width, taken);
    };

    take (8);
    // The plot takes what is left after the 152 px of fixed rows below it (8 + 42 + 10 + 92), kept
    // between 40 and 96. With a 280-px panel, 248 px remain after the title and gap: clamp gives
    // 248, so the plot is 96. With 150 px remaining the clamp gives 192, so the plot is 40.
    plotArea = take (std::min (rest, std::clamp (rest, 192, 248) - 152));
    take (8);
    picker.setBounds (take (42));
    take (10);
    sound::layoutKnobsEven ({ &level, &shape, &octave, &slopOrDetune }, take (92));
}

void OscillatorPanel::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("OscillatorPanel::paint");
    const auto bounds = getLocalBounds();
    // While the switch is visible it carries the "Osc 2" label itself, so the painted title would
    // double it.
    if (role == Role::Osc1 || ! oscOn.isVisible())
    {
        const auto font = getDefaultFont (15.0f).boldened();
        const juce::String title = role == Role::Osc1 ? "Osc 1" : "Osc 2";
        g.setColour (MUPColors::COLOR_TEXT);
        g.setFont (font);
        g.drawText (title,
                    juce::Rectangle<float> ((float) bounds.getX(), (float) bounds.getY(), controls::stringWidth (font, title) + 2.0f,
                                            (float) std::min (bounds.getHeight(), 24)),
                    juce::Justification::centredLeft, false);
    }

    const auto plot = plotArea.toFloat();
    sound::drawPlotPanel (g, plotArea);
    g.setColour (MUPColors::COLOR_TEXT_DIM.withMultipliedAlpha (0.5f));
    sound::drawDashedHorizontal (g, plot.getX() + 2.0f, plot.getRight() - 2.0f, plot.getCentreY(), 1.0f, 3.0f, 4.0f);

    const float alpha = dimAlpha();
    // The wave is inset 10 px from the plot edges; tiny plots clamp to an empty area.
    const auto inner = juce::Rectangle<float> (plot.getX() + 10.0f, plot.getY() + 10.0f, std::max (plot.getWidth() - 20.0f, 0.0f),
                                               std::max (plot.getHeight() - 20.0f, 0.0f));
    // The reference uses oscillator 1's theme colour, its own octave-based cycle count and no
    // phase offset, at 30 % of the dimming alpha.
    if (refLevel > 0.0f)
    {
        const auto colour = legibleOnPlot (ThemeRegistry::instance().resolve ("envelope.1"));
        sound::buildWavePath (trace, refWave, refShape, inner, 2.0f * std::exp2 ((float) refOctave), refLevel, 0.0f);
        g.setColour (colour.withMultipliedAlpha (0.3f * alpha));
        g.strokePath (trace, juce::PathStrokeType (2.0f));
    }

    // Level is converted from percent to a 0..1 amplitude here, as the owner does.
    sound::buildWavePath (trace, picker.getSelected(), (float) shape.getValue(), inner, traceCycles(),
                          (float) level.getValue() / 100.0f, tracePhase());
    g.setColour (waveColour().withMultipliedAlpha (alpha));
    g.strokePath (trace, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    // The tag shows the detune text at the plot's top-right corner; oscillator 1 gets no tag.
    if (role == Role::Osc2)
        sound::drawTag (g, slopOrDetune.valueText(), { plot.getRight() - 4.0f, plot.getY() + 4.0f });
}

} // namespace mup::ui
