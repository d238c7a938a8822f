/*
 * Draws two cycles of the selected waveform as a stroked path on a rounded panel. Setting the type
 * or shape rebuilds the path from valueAt and repaints, and resized rebuilds it for the new size.
 * The path is built in a box 16 px smaller than the component in each direction and drawn shifted
 * by 8 px, which leaves an 8 px border.
 */
#include "ui/views/WaveformViewer.h"

#include "theme/MupDesign.h"

#include <cmath>

namespace mup
{

namespace
{

// Gives the fractional part in [0, 1), also for negative x, so each formula repeats per cycle.
float frac (float x)
{
    return x - std::floor (x);
}

} // namespace

WaveformViewer::WaveformViewer()
{
    setOpaque (false);
    rebuildPath();
}

void WaveformViewer::setWaveformType (dsp::WaveformType type)
{
    if (type == waveformType)
        return;
    waveformType = type;
    rebuildPath();
    repaint();
}

void WaveformViewer::setShape (float value)
{
    value = juce::jlimit (0.0f, 1.0f, value);
    if (value == shape)
        return;
    shape = value;
    rebuildPath();
    repaint();
}

// t spans two cycles, so each formula works on 2t. The square returns early because shape is its
// duty cycle: high for 10 % to 90 % of each cycle, 50 % at shape 0.5. Above 0.5, other waves are
// bent by tanh with a gain of 1 to 9, normalised so ±1 stays ±1. Below 0.5, they are raised to a
// power of 1 to 4 with the sign kept.
float WaveformViewer::valueAt (dsp::WaveformType type, float shape, float t)
{
    float v = 0.0f;
    switch (type)
    {
        case dsp::WaveformType::Sine: v = std::sin (juce::MathConstants<float>::twoPi * 2.0f * t); break;
        case dsp::WaveformType::Triangle: v = 2.0f * std::abs (2.0f * frac (2.0f * t) - 1.0f) - 1.0f; break;
        case dsp::WaveformType::Sawtooth: v = 2.0f * frac (2.0f * t + 0.5f) - 1.0f; break;
        case dsp::WaveformType::Square: return frac (2.0f * t) < 0.1f + 0.8f * shape ? 1.0f : -1.0f;
        default: return 0.0f;
    }

    if (std::abs (shape - 0.5f) < 0.0001f)
        return v;
    if (shape > 0.5f)
    {
        // Soft clipping towards a square.
        const float e = 16.0f * (shape - 0.5f) + 1.0f;
        return std::tanh (e * v) / std::tanh (e);
    }
    // Narrower peaks.
    const float p = 1.0f + 6.0f * (0.5f - shape);
    return (v < 0.0f ? -1.0f : v > 0.0f ? 1.0f
                                        : 0.0f)
           * std::pow (std::abs (v), p);
}

void WaveformViewer::rebuildPath()
{
    // jmax with 17 keeps the drawing box at least 1 px, even before the component has a size.
    const float w = (float) (juce::jmax (getWidth(), 17) - 16);
    const float h = (float) (juce::jmax (getHeight(), 17) - 16);
    const float middle = 0.5f * h;
    // An amplitude of 0.35 of the box height leaves 15 % of headroom above and below the peaks.
    const float amplitude = 0.35f * h;

    path.clear();
    path.startNewSubPath (0.0f, middle);
    for (int i = 1; i <= 200; ++i)
    {
        const float t = (float) i / 200.0f;
        path.lineTo (t * w, middle - amplitude * valueAt (waveformType, shape, t));
    }
}

void WaveformViewer::resized()
{
    rebuildPath();
}

void WaveformViewer::paint (juce::Graphics& g)
{
    // Nothing is drawn for an empty component.
    if (getWidth() < 1 || getHeight() < 1)
        return;
    const auto b = getLocalBounds().toFloat();
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRoundedRectangle (b.reduced (0.5f), 6.0f, 1.0f);

    g.setColour (MUPColors::COLOR_ACCENT_PRIMARY);
    g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (8.0f, 8.0f));
}

} // namespace mup
