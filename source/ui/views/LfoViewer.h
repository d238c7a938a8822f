// Two cycles of an LFO waveform scaled by its depth, with a marker at its phase and a dot at its
// current level.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class LfoViewer : public juce::Component
{
public:
    LfoViewer();

    void setWaveform (dsp::LfoWaveform newWaveform);
    void setPreviewEnabled (bool on);
    void setDepth (float value); // clamped to −1..1
    void setPhase (float value); // clamped to 0..0.9999
    void setLevel (float value); // changes under 0.00001 are ignored
    void setCurveColour (juce::Colour colour);

    dsp::LfoWaveform getWaveform() const { return waveform; }
    float getDepth() const { return depth; }
    float getPhase() const { return phase; }
    float getLevel() const { return level; }
    bool isPreviewEnabled() const { return previewEnabled; }

    /** One cycle of the waveform at x in 0..1; sample and hold holds four steps per cycle. */
    float waveformAt (float x) const;

    void paint (juce::Graphics& g) override;

private:
    dsp::LfoWaveform waveform = dsp::LfoWaveform::Sine;
    float depth = 1.0f;
    float phase = 0.0f;
    float level = 0.0f;
    juce::Colour curveColour { 0x00000000 }; // transparent: the accent colour
    bool previewEnabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoViewer)
};

} // namespace mup
