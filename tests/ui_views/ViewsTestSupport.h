// Shared by the view tests: the embedded fonts and themes once per process, a theme chosen per
// test, pictures painted into images, colours read back, and synthetic mouse events.
#pragma once

#include "persistence/seams/MupUiSeams.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace mup::test
{

class ViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool installed = [] {
            mup::installMupUiSeams();
            return MupDesign::reloadThemesFromDisk();
        }();
        ASSERT_TRUE (installed);
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        useTheme ("natural");
    }

    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    void useTheme (const char* id) { MupDesign::setActiveTheme (id, &lookAndFeel); }

    MupLookAndFeel lookAndFeel;
};

/** The component painted as it would be on screen, over a transparent background. */
inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** The same over the window colour, for pictures to look at. */
inline juce::Image paintOnWindow (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (MUPColors::COLOR_WINDOW);
    c.paintEntireComponent (g, false);
    return image;
}

/** Writes a picture when MUP_VIEW_PICTURES names a folder; the tests never need it. */
inline void keepPicture (const juce::Image& image, const juce::String& name)
{
    const char* folder = std::getenv ("MUP_VIEW_PICTURES");
    if (folder == nullptr || *folder == 0)
        return;
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

/** True when two colours differ by at most `tolerance` in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult colourIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** How many pixels of a rectangle are near a colour. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

/** A mouse event at a point of the component, as the framework would deliver it. */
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
