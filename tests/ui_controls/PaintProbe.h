// Painting on a transparent image and counting colours exactly, beside the interface test kit's
// pictures (which paint over the theme's window colour and measure shares).
#pragma once

#include "ui/UiTestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace mup::test
{

using ui::near;

/** A cleared ARGB image of the size with `draw` painted into it. */
inline juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** How many pixels of the area have the colour. */
inline int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

/** The colour an opaque `over` at `alpha` gives on an opaque `under`. */
inline juce::Colour blend (juce::Colour under, juce::Colour over, float alpha)
{
    return under.overlaidWith (over.withAlpha (alpha));
}

/** Prints colours as AARRGGBB in failure messages. */
inline std::string hex (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}

} // namespace mup::test
