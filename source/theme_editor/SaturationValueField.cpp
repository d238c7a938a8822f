// The saturation and brightness square.
#include "theme_editor/SaturationValueField.h"

#include "theme/MupDesign.h"

namespace mup::theme_editor
{
void SaturationValueField::setHue (float newHue)
{
    hue = newHue;
    // The image holds every saturation and brightness for this hue, so a new hue needs a new image
    // before the repaint.
    rebuildImage();
    repaint();
}

void SaturationValueField::setSaturationValue (float s, float v)
{
    // Clamped so the ring's centre always lies on the square.
    saturation = juce::jlimit (0.0f, 1.0f, s);
    value = juce::jlimit (0.0f, 1.0f, v);
    repaint();
}

void SaturationValueField::rebuildImage()
{
    // At least one pixel, so the image is valid even before the first layout.
    const int w = std::max (1, getWidth());
    const int h = std::max (1, getHeight());
    image = juce::Image (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        // The top row is full brightness and the bottom row zero: with h = 101, row 50 gets 0.5; a
        // single row is all full brightness.
        const float brightness = h > 1 ? 1.0f - (float) y / (float) (h - 1) : 1.0f;
        for (int x = 0; x < w; ++x)
        {
            // Saturation rises from 0 at the left column to 1 at the right.
            const float s = w > 1 ? (float) x / (float) (w - 1) : 0.0f;
            pixels.setPixelColour (x, y, juce::Colour::fromHSV (hue, s, brightness, 1.0f));
        }
    }
}

void SaturationValueField::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, getLocalBounds().toFloat());
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (getLocalBounds(), 1);

    const auto ring = juce::Rectangle<float> (12.0f, 12.0f)
                          .withCentre ({ saturation * (float) getWidth(), (1.0f - value) * (float) getHeight() });
    g.setColour (juce::Colours::white);
    g.drawEllipse (ring, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (ring, 1.0f);
}

void SaturationValueField::resized()
{
    rebuildImage();
}

void SaturationValueField::pick (juce::Point<float> position)
{
    // Dividing by size less one makes the last pixel give exactly 1, as rebuildImage's rows and
    // columns do; the floor of 1 keeps a one-pixel field from dividing by zero.
    const float w = (float) std::max (1, getWidth() - 1);
    const float h = (float) std::max (1, getHeight() - 1);
    saturation = juce::jlimit (0.0f, 1.0f, position.x / w);
    value = juce::jlimit (0.0f, 1.0f, 1.0f - position.y / h);
    repaint();
    // onChange fires on every press and drag step, even when the picked values did not change.
    if (onChange)
        onChange (saturation, value);
}

void SaturationValueField::mouseDown (const juce::MouseEvent& e)
{
    pick (e.position);
}

void SaturationValueField::mouseDrag (const juce::MouseEvent& e)
{
    pick (e.position);
}

} // namespace mup::theme_editor
