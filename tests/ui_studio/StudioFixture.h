// A clean theme system for the studio's tests: the embedded built-in themes, the user themes file
// in the test's own HOME, no preferences, and "natural" active in the registry.
#pragma once

#include "TestHome.h"
#include "persistence/Prefs.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme/MupTokens.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace mup::test
{

inline juce::File studioUserThemesFile()
{
    return juce::File (mup::themesPath());
}

/** Compares what a theme shows and stores; warnings are left out. */
inline bool sameTheme (const mup::ui::ThemeDefinition& a, const mup::ui::ThemeDefinition& b)
{
    return a.id == b.id && a.name == b.name && a.palette == b.palette && a.assignments == b.assignments;
}

class StudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (MupThemeJson::loadBundledThemes (BinaryData::themes_json, (std::size_t) BinaryData::themes_jsonSize));
        userFile = studioUserThemesFile();
        ASSERT_NE (userFile, juce::File());
        MupThemeJson::setUserThemesFile (userFile);
        MupDesign::setPersistence ({});
        mup::ui::ThemeRegistry::instance().setTheme ({});
        ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
        MupDesign::setActiveTheme ("natural", nullptr);
    }

    void TearDown() override
    {
        MupDesign::setPersistence ({});
        MupThemeJson::setUserThemesFile ({});
    }

    static mup::ui::ThemeRegistry& registry() { return mup::ui::ThemeRegistry::instance(); }

    juce::File userFile;
};

} // namespace mup::test
