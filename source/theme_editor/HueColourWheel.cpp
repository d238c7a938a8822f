// Hue ring painting and picking.
#include "theme_editor/HueColourWheel.h"

#include "theme/MupDesign.h"

#include <cmath>

namespace
{
constexpr float kInnerRatio = 0.52f;
}

void HueColourWheel::setHue (float newHue)
{
    hue = newHue - std::floor (newHue);
    repaint();
}

void HueColourWheel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const auto centre = area.getCentre();
    const float outer = std::min (area.getWidth(), area.getHeight()) * 0.5f;
    if (outer <= 0.0f)
        return;
    const float inner = outer * kInnerRatio;

    for (int i = 0; i < 360; ++i)
    {
        juce::Path wedge;
        const float from = juce::degreesToRadians ((float) i - 0.5f);
        const float to = juce::degreesToRadians ((float) i + 0.5f);
        wedge.addPieSegment (centre.x - outer, centre.y - outer, outer * 2.0f, outer * 2.0f, from, to, kInnerRatio);
        g.setColour (juce::Colour::fromHSV ((float) i / 360.0f, 1.0f, 1.0f, 1.0f));
        g.fillPath (wedge);
    }

    g.setColour (MUPColors::COLOR_BORDER);
    g.drawEllipse (centre.x - outer, centre.y - outer, outer * 2.0f, outer * 2.0f, 1.5f);
    g.drawEllipse (centre.x - inner, centre.y - inner, inner * 2.0f, inner * 2.0f, 1.0f);

    const float middle = (outer + inner) * 0.5f;
    const float angle = hue * juce::MathConstants<float>::twoPi;
    const juce::Point<float> marker (centre.x + middle * std::sin (angle), centre.y - middle * std::cos (angle));
    const auto dot = juce::Rectangle<float> (10.0f, 10.0f).withCentre (marker);
    g.setColour (juce::Colours::white);
    g.fillEllipse (dot);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (dot, 1.2f);
}

void HueColourWheel::pickHue (const juce::MouseEvent& e)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float r = std::min ((float) getWidth(), (float) getHeight()) * 0.5f;
    const float dx = e.position.x - centre.x;
    const float dy = e.position.y - centre.y;
    const float distance = std::hypot (dx, dy);
    if (distance < kInnerRatio * 0.85f * r || distance > 1.05f * r)
        return;

    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    float angle = std::atan2 (dy, dx) + juce::MathConstants<float>::halfPi;
    angle = angle - twoPi * std::floor (angle / twoPi);
    hue = angle / twoPi;
    if (hue >= 1.0f)
        hue = 0.0f;
    repaint();
    if (onHueChange)
        onHueChange (hue);
}

void HueColourWheel::mouseDown (const juce::MouseEvent& e)
{
    pickHue (e);
}

void HueColourWheel::mouseDrag (const juce::MouseEvent& e)
{
    pickHue (e);
}
