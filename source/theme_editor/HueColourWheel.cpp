// Hue ring painting and picking.
#include "theme_editor/HueColourWheel.h"

#include "theme/MupDesign.h"

#include <cmath>

namespace mup::theme_editor
{
namespace
{
// The ring's inner radius as a fraction of its outer radius, shared by painting and picking.
constexpr float kInnerRatio = 0.52f;
}

void HueColourWheel::setHue (float newHue)
{
    // Wraps the hue into [0, 1). Example: 1.25 becomes 0.25, and −0.1 becomes 0.9.
    hue = newHue - std::floor (newHue);
    repaint();
}

void HueColourWheel::resized()
{
    rebuildRing();
}

void HueColourWheel::rebuildRing()
{
    // Clamped to at least 1 px, so the image is never zero-sized.
    const int w = std::max (1, getWidth());
    const int h = std::max (1, getHeight());
    // Made cleared (transparent), so the pixels skipped below stay transparent.
    ring = juce::Image (juce::Image::ARGB, w, h, true);

    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const auto centre = area.getCentre();
    const float outer = std::min (area.getWidth(), area.getHeight()) * 0.5f;
    const float inner = outer * kInnerRatio;
    // This return comes after the image is allocated, so paint's size check still finds a valid
    // image and does not rebuild it every frame.
    if (outer <= 0.0f)
        return;

    juce::Image::BitmapData pixels (ring, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Distances are measured from the pixel's centre rather than its corner.
            const float dx = (float) x + 0.5f - centre.x;
            const float dy = (float) y + 0.5f - centre.y;
            const float distance = std::hypot (dx, dy);
            // One pixel of soft edge at each circle.
            const float coverage = juce::jlimit (0.0f, 1.0f, outer - distance + 0.5f) * juce::jlimit (0.0f, 1.0f, distance - inner + 0.5f);
            if (coverage <= 0.0f)
                continue;

            // Degrees clockwise from the top; wedge i covers i - 0.5 to i + 0.5.
            float degrees = juce::radiansToDegrees (std::atan2 (dx, -dy));
            // atan2 (dx, −dy) gives 0 at the top and 90 at the right; points to the left come out
            // negative and are moved into 0 to 360.
            if (degrees < 0.0f)
                degrees += 360.0f;
            // Rounding then % 360 folds 359.6° to wedge 0, so wedge 0 spans 359.5° to 0.5°.
            const int wedge = juce::roundToInt (degrees) % 360;
            // The edge coverage becomes the pixel's alpha, which softens both circles.
            pixels.setPixelColour (x, y, juce::Colour::fromHSV ((float) wedge / 360.0f, 1.0f, 1.0f, coverage));
        }
}

void HueColourWheel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const auto centre = area.getCentre();
    const float outer = std::min (area.getWidth(), area.getHeight()) * 0.5f;
    if (outer <= 0.0f)
        return;
    const float inner = outer * kInnerRatio;

    // Rebuilds when the size changed without a resized call, or before the first build.
    if (! ring.isValid() || ring.getWidth() != getWidth() || ring.getHeight() != getHeight())
        rebuildRing();
    g.drawImageAt (ring, 0, 0);

    g.setColour (MUPColors::COLOR_BORDER);
    g.drawEllipse (centre.x - outer, centre.y - outer, outer * 2.0f, outer * 2.0f, 1.5f);
    g.drawEllipse (centre.x - inner, centre.y - inner, inner * 2.0f, inner * 2.0f, 1.0f);

    // The marker sits halfway across the ring's width.
    const float middle = (outer + inner) * 0.5f;
    const float angle = hue * juce::MathConstants<float>::twoPi;
    // Zero at the top, turning clockwise as on the ring, with sin for x and −cos for y because
    // screen y grows downward. Example: hue 0.25 puts the marker to the right of the centre.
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
    // The radius comes from the full bounds, without the 2 px inset used when painting.
    const float r = std::min ((float) getWidth(), (float) getHeight()) * 0.5f;
    const float dx = e.position.x - centre.x;
    const float dy = e.position.y - centre.y;
    const float distance = std::hypot (dx, dy);
    // Presses from 85 % of the inner radius out to 105 % of the outer radius count. Example: a 200
    // px wheel gives r = 100 and accepts distances from 44.2 to 105.
    if (distance < kInnerRatio * 0.85f * r || distance > 1.05f * r)
        return;

    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // atan2 (dy, dx) is zero to the right; adding a quarter turn moves zero to the top, turning
    // clockwise on screen. Example: a point straight above gives −π/2 + π/2 = 0, so hue 0.
    float angle = std::atan2 (dy, dx) + juce::MathConstants<float>::halfPi;
    // Wraps the angle into [0, 2π).
    angle = angle - twoPi * std::floor (angle / twoPi);
    hue = angle / twoPi;
    // Float rounding can produce exactly 1, which is the same hue as 0.
    if (hue >= 1.0f)
        hue = 0.0f;
    repaint();
    // The callback fires only for hues picked with the mouse; setHue never calls it.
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

} // namespace mup::theme_editor
