// The test harness itself: every test runs with its own HOME, the shared state as a process starts
// and a working message loop.
#include "JuceTestSupport.h"
#include "TestHome.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/UndoManager.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme/MupTokens.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>

TEST (Harness, HomeAndDataFolderAreTheTestsOwn)
{
    // The test home must be what JUCE reports as the user's home, and the application data folder
    // must lie inside it, so files written through either land in the test's own folder.
    const auto home = juce::String (mup::test::testHome().string());
    ASSERT_TRUE (home.isNotEmpty());
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(), home);
    EXPECT_TRUE (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                     .getFullPathName()
                     .startsWith (home));
    // XDG_CONFIG_HOME must be absent from the environment.
    EXPECT_EQ (std::getenv ("XDG_CONFIG_HOME"), nullptr);
}

TEST (Harness, MessageLoopDeliversPostedCalls)
{
    bool ran = false;
    // callAsync only queues the lambda; pumpMessagesUntil returns true once the flag is seen,
    // which needs the harness's message loop to run it.
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return ran; }));
}

// Each case finds everything clean and leaves everything changed, so in a whole run the one that
// comes second fails when the test main lets any of it through.
class HarnessFreshState : public ::testing::TestWithParam<int>
{
};

// The parameter is unused; its two values only make the same body run twice in one process.
TEST_P (HarnessFreshState, EachTestStartsCleanWhateverTheOneBeforeLeft)
{
    const auto home = mup::test::testHome();
    ASSERT_FALSE (home.empty());
    // The home starts empty, prefs load as DEFAULTS, every key binding sits at its default and no
    // undo step exists.
    EXPECT_TRUE (std::filesystem::is_empty (home)) << home;
    EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);
    for (const auto& entry : mup::KeybindMap::instance().entries())
        EXPECT_EQ (entry.currentKey, entry.defaultKey) << entry.id;
    EXPECT_FALSE (mup::getUndoManager().canUndo());

    // Theme state starts unset: no user themes file, no bundled themes, an empty theme list,
    // active theme "natural", the registry on "default", and the colour and font globals at their
    // defaults.
    EXPECT_EQ (MupThemeJson::userThemesFile(), juce::File());
    EXPECT_FALSE (MupThemeJson::loadBundledThemes().has_value());
    EXPECT_TRUE (MupDesign::allThemes().empty());
    EXPECT_EQ (MupDesign::activeThemeId(), "natural");
    EXPECT_EQ (mup::ui::ThemeRegistry::instance().theme().id, "default");
    EXPECT_EQ (MUPColors::COLOR_WINDOW, MupDesign::defaultThemeColors().window);
    EXPECT_EQ (MUPColors::FONT_NAME_UI, "Lucida Grande");

    // From here every store is changed: a file in the home, a saved pref, a key binding, an undo
    // step, bundled and user themes, the active theme and two globals.
    std::ofstream (home / "left-over.txt") << "from an earlier test";
    auto prefs = mup::prefsLoad();
    prefs["volume"] = 5;
    mup::prefsSave (prefs);
    mup::KeybindMap::instance().set ("legato", juce::KeyPress ('Q'));
    mup::getUndoManager().do_ ([] {}, [] {}, "a step");

    MupThemeJson::ThemeFile themes;
    themes.themes.push_back ({ "left_over", "Left Over", {}, {} });
    mup::ui::ThemeDefinition definition;
    definition.id = "left_over";
    definition.name = "Left Over";
    definition.palette = mup::ui::defaultThemePalette();
    themes.definitions.emplace ("left_over", definition);
    // The theme file is serialised and loaded back as bundled text, so the next run sees
    // loadBundledThemes report a value unless the state is reset between tests.
    const auto text = MupThemeJson::toVersion6Text (themes);
    ASSERT_TRUE (MupThemeJson::loadBundledThemes (text.data(), text.size()));
    MupThemeJson::setUserThemesFile (juce::File (juce::String ((home / "themes.json").string())));
    ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
    MupDesign::setActiveTheme ("left_over", nullptr);
    MUPColors::COLOR_WINDOW = juce::Colours::red;
    MUPColors::FONT_NAME_UI = "DejaVu Sans";
    // The registry following the newly active theme shows the change reached it.
    ASSERT_EQ (mup::ui::ThemeRegistry::instance().theme().id, "left_over");
}

// Two instances run back to back; the second fails if anything the first changed survives.
INSTANTIATE_TEST_SUITE_P (TwoInARow, HarnessFreshState, ::testing::Values (1, 2));
