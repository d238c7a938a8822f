// One oscillator of a voice on the Sound page: a live trace of its waveform, the waveform picker,
// Level, Shape and Octave knobs and a fourth knob (Slop for oscillator 1, Detune for oscillator 2).
// Oscillator 2's panel draws oscillator 1 faintly behind its own trace, so detune shows as a phase
// offset, and carries the "Osc 2" switch that dims (but never disables) its controls.
#pragma once

#include "ui/controls/RingKnob.h"
#include "ui/controls/SwitchToggle.h"
#include "ui/sound/Waveform.h"
#include "ui/sound/WaveformPicker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class OscillatorPanel : public juce::Component
{
public:
    enum class Role
    {
        Osc1 = 0,
        Osc2 = 1
    };

    explicit OscillatorPanel (Role role);
    ~OscillatorPanel() override;

    /** After any edit of the panel. */
    std::function<void()> onChange;

    WaveformPicker picker;
    RingKnob level;        // percent
    RingKnob shape;        // 0..1, 0.5 plain
    RingKnob octave;       // −2..+2
    RingKnob slopOrDetune; // cents
    SwitchToggle oscOn;    // oscillator 2 only

    Role getRole() const { return role; }
    bool isOscOn() const;

    /** The other oscillator as drawn behind the trace; a level of 0 draws none. */
    void setReference (Waveform wave, float shape, float level, int octave);
    Waveform getRefWave() const { return refWave; }
    float getRefShape() const { return refShape; }
    float getRefLevel() const { return refLevel; }
    int getRefOctave() const { return refOctave; }

    /** Transparent returns to the theme's colour. */
    void setWaveColour (juce::Colour colour);
    /** The trace colour, made legible against the plot. */
    juce::Colour waveColour() const;

    juce::Rectangle<int> getPlotArea() const { return plotArea; }
    /** Cycles the own trace shows: two at octave 0, doubling per octave up. */
    float traceCycles() const;
    /** Phase offset of the own trace: a quarter cycle at +12 cents of detune (oscillator 2). */
    float tracePhase() const;

    /** A colour, or the higher contrast of its two extreme contrasting colours when it stands out
        less than 1.8:1 from the plot. */
    static juce::Colour legibleOnPlot (juce::Colour colour);

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void changed();
    float dimAlpha() const;

    Role role;
    juce::Colour explicitColour { juce::Colours::transparentBlack };
    Waveform refWave = Waveform::Triangle;
    float refShape = 0.5f;
    float refLevel = 0.0f;
    int refOctave = 0;
    juce::Rectangle<int> plotArea;
    juce::Path trace; // reused by every paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscillatorPanel)
};

} // namespace mup::ui
