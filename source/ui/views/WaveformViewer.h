// Two cycles of an oscillator waveform with its shape control applied: the shape bends sine,
// triangle and saw (soft clipping above the middle, narrower peaks below) and sets the square's
// pulse width.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class WaveformViewer : public juce::Component
{
public:
    WaveformViewer();

    void setWaveformType (dsp::WaveformType type);
    /** 0..1; 0.5 draws the plain waveform. */
    void setShape (float value);

    dsp::WaveformType getWaveformType() const { return waveformType; }
    float getShape() const { return shape; }
    const juce::Path& getPath() const { return path; }

    /** The drawn value (−1..1) of a waveform at t across the two cycles (0..1). */
    static float valueAt (dsp::WaveformType type, float shape, float t);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void rebuildPath();

    dsp::WaveformType waveformType = dsp::WaveformType::Triangle;
    float shape = 0.5f;
    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformViewer)
};

} // namespace mup
