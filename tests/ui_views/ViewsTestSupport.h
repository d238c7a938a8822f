// Shared by the view tests, on top of the interface test kit: the kit's themed fixture, counting
// the pixels of a colour in an area, and mouse events handed straight to a handler for the logic
// tests that need no window (gestures through a window use the kit's input functions).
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

class ViewsTest : public ui::UiTest
{
};

/** True when two colours differ by at most `tolerance` in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return ui::colourDistance (a, b) <= tolerance;
}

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

/** A mouse event for calling a handler directly, as the framework would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                                 juce::Point<float> downPosition = { -1.0f, -1.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    if (downPosition.x < 0.0f)
        downPosition = position;
    return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             now, downPosition, now, 1, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

} // namespace mup::test
