// Shared by the view tests, on top of the interface test kit: the kit's themed fixture, checking
// the colour of a pixel and counting the pixels of a colour in an area.
#pragma once

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::test
{

using ui::kContrastingThemes;
using ui::kDarkTheme;
using ui::kLightTheme;
using ui::leftButton;
using ui::mouseAt;
using ui::near;
using ui::rightButton;

class ViewsTest : public ui::UiTest
{
};

inline ::testing::AssertionResult colourIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto actual = ui::colourAt (image, x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** How many pixels of an area are near a colour. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    area = area.getIntersection (image.getBounds());
    return juce::roundToInt (ui::fractionNear (image, colour, tolerance, area) * (float) (area.getWidth() * area.getHeight()));
}

} // namespace mup::test
