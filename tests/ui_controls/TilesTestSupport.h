// A theme system for the chord-tile tests: the embedded themes and fonts, the look-and-feel that
// serves the embedded typefaces, and a chosen built-in theme.
#pragma once

#include "TestHome.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"
#include "theme/MupTokens.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace mup::test
{

/** A light and a dark built-in theme, far apart in every colour the widgets use. */
inline constexpr const char* kLightTheme = "natural";
inline constexpr const char* kDarkTheme = "modern_lab";

class TilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (MupThemeJson::loadBundledThemes (BinaryData::themes_json, (std::size_t) BinaryData::themes_jsonSize));
        mup::ui::BundledAssets assets;
        assets.jetBrainsMonoRegular = { BinaryData::JetBrainsMonoRegular_ttf, (std::size_t) BinaryData::JetBrainsMonoRegular_ttfSize };
        assets.dejaVuSans = { BinaryData::DejaVuSans_ttf, (std::size_t) BinaryData::DejaVuSans_ttfSize };
        assets.jetBrainsMonoBold = { BinaryData::JetBrainsMonoBold_ttf, (std::size_t) BinaryData::JetBrainsMonoBold_ttfSize };
        assets.dejaVuSansBold = { BinaryData::DejaVuSansBold_ttf, (std::size_t) BinaryData::DejaVuSansBold_ttfSize };
        loadBundledFonts (assets);

        MupThemeJson::setUserThemesFile (juce::File (makeScratchDir ("themes").string()).getChildFile ("themes.json"));
        MupDesign::setPersistence ({});
        ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        useTheme (kLightTheme);
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        MupThemeJson::setUserThemesFile ({});
    }

    void useTheme (const char* id)
    {
        MupDesign::setActiveTheme (id, &lookAndFeel);
        ASSERT_EQ (MupDesign::activeThemeId(), id);
    }

    MupLookAndFeel lookAndFeel;
};

} // namespace mup::test
