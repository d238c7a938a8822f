// A clean theme system for tests of the catalogue, the library and the look-and-feel: the embedded
// built-in themes, a user themes file in a scratch folder, no preferences, and an empty registry.
#pragma once

#include "TestHome.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"
#include "theme/MupTokens.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace mup::test
{

inline void loadEmbeddedThemes()
{
    ASSERT_TRUE (MupThemeJson::loadBundledThemes (BinaryData::themes_json, (std::size_t) BinaryData::themes_jsonSize));
}

inline void loadEmbeddedFonts()
{
    mup::ui::BundledAssets assets;
    assets.jetBrainsMonoRegular = { BinaryData::JetBrainsMonoRegular_ttf, (std::size_t) BinaryData::JetBrainsMonoRegular_ttfSize };
    assets.dejaVuSans = { BinaryData::DejaVuSans_ttf, (std::size_t) BinaryData::DejaVuSans_ttfSize };
    assets.jetBrainsMonoBold = { BinaryData::JetBrainsMonoBold_ttf, (std::size_t) BinaryData::JetBrainsMonoBold_ttfSize };
    assets.dejaVuSansBold = { BinaryData::DejaVuSansBold_ttf, (std::size_t) BinaryData::DejaVuSansBold_ttfSize };
    loadBundledFonts (assets);
}

inline std::string readText (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

inline void writeText (const juce::File& file, const std::string& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
}

/** Runs a check in a fresh process of this test binary, for state that lives once per process
    (the built-in themes cache, the trace's site table). */
#define MUP_EXPECT_IN_FRESH_PROCESS(...)                        \
    do                                                          \
    {                                                           \
        ::testing::FLAGS_gtest_death_test_style = "threadsafe"; \
        EXPECT_EXIT ({ __VA_ARGS__; std::exit (::testing::Test::HasFailure() ? 1 : 0); },                                       \
                     ::testing::ExitedWithCode (0), "");        \
    } while (false)

class ThemeSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadEmbeddedThemes();
        folder = juce::File (makeScratchDir ("themes").string());
        userFile = folder.getChildFile ("themes.json");
        MupThemeJson::setUserThemesFile (userFile);
        MupDesign::setPersistence ({});
        MUPColors::FONT_NAME_UI = "Lucida Grande";

        // A registry holding no catalogue theme: no working copy carries over from another test.
        mup::ui::ThemeRegistry::instance().setTheme ({});
        ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
        MupDesign::setActiveTheme ("natural", nullptr);
    }

    juce::File folder;
    juce::File userFile;
};

} // namespace mup::test
