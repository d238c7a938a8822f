/*
 * Stores the waveform, depth, phase, level, colour and preview switch, and repaints when one
 * changes. paint frames the view and draws two cycles of waveformAt, scaled by depth, around a
 * centre line. It then adds a vertical marker at the phase and a dot at the level. When preview is
 * off, the curve, marker and dot all use the dim text colour.
 */
#include "ui/views/LfoViewer.h"

#include "theme/MupDesign.h"

#include <cmath>

namespace mup
{

LfoViewer::LfoViewer() = default;

void LfoViewer::setWaveform (dsp::LfoWaveform newWaveform)
{
    // The waveform, preview and level setters skip unchanged values. Depth, phase and colour
    // always repaint.
    if (newWaveform == waveform)
        return;
    waveform = newWaveform;
    repaint();
}

void LfoViewer::setPreviewEnabled (bool on)
{
    if (on == previewEnabled)
        return;
    previewEnabled = on;
    repaint();
}

void LfoViewer::setDepth (float value)
{
    depth = juce::jlimit (-1.0f, 1.0f, value);
    repaint();
}

void LfoViewer::setPhase (float value)
{
    phase = juce::jlimit (0.0f, 0.9999f, value);
    repaint();
}

void LfoViewer::setLevel (float value)
{
    if (std::abs (value - level) < 0.00001f)
        return;
    level = value;
    repaint();
}

void LfoViewer::setCurveColour (juce::Colour colour)
{
    curveColour = colour;
    repaint();
}

float LfoViewer::waveformAt (float x) const
{
    switch (waveform)
    {
        case dsp::LfoWaveform::Sine: return std::sin (juce::MathConstants<float>::twoPi * x);
        // The triangle is 1 at x = 0 and x = 1, and −1 at x = 0.5.
        case dsp::LfoWaveform::Triangle: return 2.0f * std::abs (2.0f * x - 1.0f) - 1.0f;
        case dsp::LfoWaveform::Saw: return 2.0f * x - 1.0f;
        case dsp::LfoWaveform::Square: return x < 0.5f ? 1.0f : -1.0f;
        case dsp::LfoWaveform::SampleAndHold:
        {
            // floor(4x) picks one of four steps, and the fractional part of 0.37·step gives a
            // fixed level for each. Steps 0..3 give −1, −0.26, 0.48 and −0.78, so the curve is the
            // same on every paint.
            const float step = 0.37f * std::floor (4.0f * x);
            return 2.0f * (step - std::floor (step)) - 1.0f;
        }
        default: return 0.0f;
    }
}

void LfoViewer::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    // The half-pixel inset puts the 1-px border on pixel centres, and the sizes never go negative.
    const juce::Rectangle<float> outer (b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f),
                                        juce::jmax (b.getHeight() - 1.0f, 0.0f));
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRoundedRectangle (outer, 4.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRoundedRectangle (outer, 4.0f, 1.0f);

    const juce::Rectangle<float> inner (outer.getX() + 6.0f, outer.getY() + 6.0f, juce::jmax (outer.getWidth() - 12.0f, 0.0f),
                                        juce::jmax (outer.getHeight() - 12.0f, 0.0f));
    // Too small a plot area leaves only the frame.
    if (inner.getWidth() <= 1.0f || inner.getHeight() <= 1.0f)
        return;

    const float centre = inner.getCentreY();
    const float half = inner.getHeight() / 2.0f;
    g.setColour (MUPColors::COLOR_TEXT_DIM.withAlpha (0.25f));
    g.drawHorizontalLine (juce::roundToInt (centre), inner.getX(), inner.getRight());

    const auto colour = previewEnabled ? (curveColour.isTransparent() ? MUPColors::COLOR_ACCENT : curveColour) : MUPColors::COLOR_TEXT_DIM;

    juce::Path curve;
    curve.startNewSubPath (inner.getX(), centre - half * depth * waveformAt (0.0f));
    for (int i = 1; i <= 128; ++i)
    {
        // x runs from 0 to 2 over 128 segments, and the floor wraps it into one cycle, so the
        // width shows exactly two cycles. Positive values are drawn upwards.
        const float x = (float) (2 * i) / 128.0f;
        curve.lineTo (inner.getX() + ((float) i / 128.0f) * inner.getWidth(), centre - half * depth * waveformAt (x - std::floor (x)));
    }
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (1.6f));

    // The phase marker is placed within the first cycle only, which is half the width.
    const float markerX = inner.getX() + 0.5f * inner.getWidth() * phase;
    g.setColour (colour.withAlpha (0.55f));
    g.drawVerticalLine (juce::roundToInt (markerX), inner.getY(), inner.getBottom());

    g.setColour (colour);
    // The level dot is not scaled by depth: a level of 1 sits at the plot's top edge.
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ markerX, centre - level * half }));
}

} // namespace mup
