// Chord sheets for the tests: the embedded fonts served by the application's look-and-feel (the
// sheet's text is drawn with them, as in the application), sample sheets, and reading colours of
// a rendered page at a point given in page points.
#pragma once

#include "TestHome.h"
#include "platform/Clock.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/palette/ChordSheet.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace mup::test
{

inline void loadSheetFonts()
{
    mup::ui::BundledAssets assets;
    assets.jetBrainsMonoRegular = { BinaryData::JetBrainsMonoRegular_ttf, (std::size_t) BinaryData::JetBrainsMonoRegular_ttfSize };
    assets.dejaVuSans = { BinaryData::DejaVuSans_ttf, (std::size_t) BinaryData::DejaVuSans_ttfSize };
    assets.jetBrainsMonoBold = { BinaryData::JetBrainsMonoBold_ttf, (std::size_t) BinaryData::JetBrainsMonoBold_ttfSize };
    assets.dejaVuSansBold = { BinaryData::DejaVuSansBold_ttf, (std::size_t) BinaryData::DejaVuSansBold_ttfSize };
    loadBundledFonts (assets);
}

/** The application's fonts and look-and-feel, as the sheet finds them when MUP Chords prints. */
class SheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadSheetFonts();
        MUPColors::FONT_NAME_UI = "Lucida Grande";
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        juce::Typeface::clearTypefaceCache();
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    MupLookAndFeel lookAndFeel;
};

/** A sheet of `count` real chords (roots round the circle of fifths, alternating qualities). */
inline mup::chords::ChordSheet sampleSheet (int count, bool legend = false)
{
    static const char* roots[] = { "C", "G", "D", "A", "E", "B", "F#", "Db", "Ab", "Eb", "Bb", "F" };
    static const char* qualities[] = { "M", "m", "7", "maj7", "m7", "dim", "sus4" };
    static const char* functions[] = { "Home", "Lift", "Tension", "Outside" };
    static const juce::uint32 colours[] = { 0xFF3A7BD5, 0xFF2EAD6B, 0xFFE0533D, 0xFFB9A6F0 };

    mup::chords::ChordSheet sheet;
    sheet.title = "Test Progression";
    sheet.subtitle = "Bb Major";
    for (int i = 0; i < count; ++i)
    {
        const std::string root = roots[i % 12];
        const std::string quality = qualities[(i / 12 + i) % 7];
        const std::string symbol = root + (quality == "M" ? "" : quality);
        sheet.entries.push_back (mup::chords::makeChordSheetEntry (root, quality, i % 3, symbol, "ii", functions[i % 4],
                                                                   juce::Colour (colours[i % 4]), "flat"));
    }
    if (legend)
    {
        sheet.keys.resize (17);
        for (std::size_t k = 0; k < sheet.keys.size(); k += 2)
            sheet.keys[k] = { "C", "I", juce::Colour (colours[k % 4]), true };
    }
    return sheet;
}

/** Colour of a rendered page at a point given in page points. */
inline juce::Colour colourAt (const juce::Image& page, float xPoints, float yPoints, int dpi)
{
    const float factor = (float) dpi / 72.0f;
    return page.getPixelAt (juce::roundToInt (xPoints * factor), juce::roundToInt (yPoints * factor));
}

/** Pixels of an area (in page points) darker than light grey: how much was drawn there. */
inline int inkIn (const juce::Image& page, juce::Rectangle<float> areaPoints, int dpi, float brightnessBelow = 0.8f)
{
    const float factor = (float) dpi / 72.0f;
    const auto area = (areaPoints * factor).getSmallestIntegerContainer().getIntersection (page.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += page.getPixelAt (x, y).getBrightness() < brightnessBelow ? 1 : 0;
    return count;
}

} // namespace mup::test
