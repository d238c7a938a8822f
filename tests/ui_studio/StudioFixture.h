// A clean theme system for the studio's tests, as the application starts it: the embedded fonts
// and built-in themes, the user themes file and the preferences in the test's own HOME, the
// application look-and-feel, and "natural" active in the registry.
#pragma once

#include "TestHome.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

namespace mup::test
{

/** Compares what a theme shows and stores; warnings are left out. */
inline bool sameTheme (const mup::ui::ThemeDefinition& a, const mup::ui::ThemeDefinition& b)
{
    return a.id == b.id && a.name == b.name && a.palette == b.palette && a.assignments == b.assignments;
}

class StudioTest : public mup::test::ui::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        userFile = MupThemeJson::userThemesFile();
        ASSERT_NE (userFile, juce::File());
        ASSERT_TRUE (userFile.isAChildOf (juce::File (mup::test::testHome().string())));
        ASSERT_EQ (registry().theme().id, "natural");
    }

    static mup::ui::ThemeRegistry& registry() { return mup::ui::ThemeRegistry::instance(); }

    juce::File userFile;
};

} // namespace mup::test
