// The interface's waveform order (Triangle, Sine, Saw, Square), its conversion to and from the
// synthesizer's order (Sine first), and the waveform trace the oscillator cards draw.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <juce_graphics/juce_graphics.h>

namespace mup::ui
{

enum class Waveform
{
    Triangle = 0,
    Sine = 1,
    Saw = 2,
    Square = 3
};

/** Triangle and Sine swap places between the two orders; Saw and Square stay. Values outside the
    interface's four draw as Sine. */
dsp::WaveformType toSynthWaveform (Waveform wave);

/** A synthesizer waveform number (clamped to 0..3) in the interface's order. */
Waveform fromSynthWaveform (int synthWave);

namespace sound
{
/** 241 points of a waveform across the area: `cycles` cycles from `phase`, scaled vertically by
    `amplitude` around the area's centre. */
juce::Path wavePath (Waveform wave, float shape, juce::Rectangle<float> area, float cycles, float amplitude, float phase);

/** The same trace written into a path the caller reuses (cleared first). */
void buildWavePath (juce::Path& path, Waveform wave, float shape, juce::Rectangle<float> area, float cycles,
                    float amplitude, float phase);
} // namespace sound

} // namespace mup::ui
