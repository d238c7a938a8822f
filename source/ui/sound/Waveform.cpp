/*
 * Converts between the interface's waveform enum and the synthesizer's waveform type or number,
 * and samples the oscillator's shape function into a polyline trace. buildWavePath writes the
 * samples into a path the caller supplies. wavePath wraps it to return a fresh path, while the
 * picker reuses one path per paint.
 */
#include "ui/sound/Waveform.h"

#include "synth/dsp/Oscillator.h"

#include <algorithm>

namespace mup::ui
{
namespace
{
constexpr int kSegments = 240;
constexpr float kPhaseNudge = 0.0001f; // keeps a square's edges off the sample points
} // namespace

dsp::WaveformType toSynthWaveform (Waveform wave)
{
    switch (wave)
    {
        case Waveform::Triangle: return dsp::WaveformType::Triangle;
        case Waveform::Sine: return dsp::WaveformType::Sine;
        case Waveform::Saw: return dsp::WaveformType::Sawtooth;
        case Waveform::Square: return dsp::WaveformType::Square;
    }
    // Reached only for an enum value outside the four cases, which therefore draws as Sine.
    return dsp::WaveformType::Sine;
}

Waveform fromSynthWaveform (int synthWave)
{
    // Out-of-range numbers map to the ends: -2 gives Sine, 7 gives Square.
    switch (std::clamp (synthWave, 0, 3))
    {
        case 0: return Waveform::Sine;
        case 1: return Waveform::Triangle;
        case 2: return Waveform::Saw;
        default: return Waveform::Square;
    }
}

namespace sound
{
void buildWavePath (juce::Path& path, Waveform wave, float shape, juce::Rectangle<float> area, float cycles,
                    float amplitude, float phase)
{
    path.clear();
    // Sized for all kSegments + 1 points, so the loop's lineTo calls do not grow the storage.
    path.preallocateSpace (3 * (kSegments + 1));
    const auto type = toSynthWaveform (wave);
    const float halfHeight = area.getHeight() / 2.0f;
    for (int i = 0; i <= kSegments; ++i)
    {
        // along runs from 0 to 1 inclusive, so the last point lands on the area's right edge. With
        // cycles = 2 and phase 0, i = 120 samples the shape at 1 plus the nudge.
        const float along = (float) i / (float) kSegments;
        const float level = dsp::Oscillator::shapeAt (type, cycles * along + phase + kPhaseNudge, shape);
        // The level is subtracted because screen y grows downwards: a positive level draws above
        // the centre line, and a level of 1 at amplitude 1 reaches the area's top edge.
        const juce::Point<float> point (area.getX() + area.getWidth() * along, area.getCentreY() - amplitude * halfHeight * level);
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
}

juce::Path wavePath (Waveform wave, float shape, juce::Rectangle<float> area, float cycles, float amplitude, float phase)
{
    juce::Path path;
    buildWavePath (path, wave, shape, area, cycles, amplitude, phase);
    return path;
}
} // namespace sound

} // namespace mup::ui
