// The start-up seam: the theme system gets the embedded fonts and themes, the user themes file in
// the data folder, and reads and writes its two preferences in the preference store.
#include "ThemeSystemFixture.h"
#include "persistence/Prefs.h"
#include "persistence/seams/MupUiSeams.h"

namespace
{

/** A registry that holds no theme yet. */
class UiSeamsTest : public ::testing::Test
{
protected:
    // Clearing the registry's theme makes each test start with no theme, so a theme chosen by an
    // earlier test cannot change the defaults or the start-up result checked here.
    void SetUp() override
    {
        mup::ui::ThemeRegistry::instance().setTheme ({});
    }

    // Both helpers use the same path as the preference store, so the tests read and write the very
    // file the seams use.
    juce::File prefsFile() const { return juce::File (mup::prefsPath()); }

    // This parses what is on disk, so a test must call prefsFlush after a write through the seam
    // before it checks the result here.
    juce::var savedPrefs() const { return juce::JSON::parse (prefsFile().loadFileAsString()); }
};

} // namespace

TEST_F (UiSeamsTest, ReadsGiveTextValuesOnly)
{
    // With no stored value, the two known keys read back their defaults, while a key the seam does
    // not know gives nullopt.
    EXPECT_EQ (mup::seams::readThemePreference ("color_theme"), "natural");
    EXPECT_EQ (mup::seams::readThemePreference ("app_font"), "Lucida Grande");
    EXPECT_EQ (mup::seams::readThemePreference ("no_such_preference"), std::nullopt);

    // Only text counts: a number or a boolean under a known key reads as nullopt rather than as
    // its default, and any key that holds text is returned as it is.
    mup::test::writeText (prefsFile(), "{ \"color_theme\": 7, \"app_font\": true, \"other\": \"x\" }");
    EXPECT_EQ (mup::seams::readThemePreference ("color_theme"), std::nullopt);
    EXPECT_EQ (mup::seams::readThemePreference ("app_font"), std::nullopt);
    EXPECT_EQ (mup::seams::readThemePreference ("other"), "x");
}

TEST_F (UiSeamsTest, WriteStoresTextAndKeepsEveryOtherKey)
{
    // The write swaps color_theme's number for text and keeps the number under volume and the text
    // under keep_me as they were.
    mup::test::writeText (prefsFile(), "{ \"color_theme\": 3, \"volume\": 0.25, \"keep_me\": \"yes\" }");
    mup::seams::writeThemePreference ("color_theme", "juicy");
    mup::prefsFlush();

    const auto saved = savedPrefs();
    EXPECT_EQ (saved["color_theme"].toString(), "juicy");
    EXPECT_DOUBLE_EQ ((double) saved["volume"], 0.25);
    EXPECT_EQ (saved["keep_me"].toString(), "yes");
    EXPECT_EQ (mup::seams::readThemePreference ("color_theme"), "juicy");
}

TEST_F (UiSeamsTest, InstalledSeamBindsThemesFontsAndPreferences)
{
    // "thrasher" is stored, and start-up below reports it as "sk8".
    mup::test::writeText (prefsFile(), "{ \"color_theme\": \"thrasher\", \"app_font\": \"DejaVu Sans\" }");
    mup::installMupUiSeams();

    for (const auto face : { mup::ui::BundledTypefaces::monoRegular, mup::ui::BundledTypefaces::sansRegular,
                             mup::ui::BundledTypefaces::monoBold, mup::ui::BundledTypefaces::sansBold })
        EXPECT_TRUE (mup::ui::BundledTypefaces::instance().isRegistered (face)) << face;

    EXPECT_EQ (MupThemeJson::userThemesFile().getFullPathName().toStdString(), mup::themesPath());
    ASSERT_TRUE (MupThemeJson::loadBundledThemes());
    // Two calls both succeed, so loading the bundled themes can be repeated.
    EXPECT_EQ (MupThemeJson::loadBundledThemes()->themes.size(), 8u);

    // The saved theme (an old alias) and font come back at start-up; nothing is written.
    MupLookAndFeel lookAndFeel;
    MupDesign::initFromPrefs (&lookAndFeel);
    EXPECT_EQ (MupDesign::activeThemeId(), "sk8");
    EXPECT_EQ (MupDesign::appFont(), "DejaVu Sans");
    // initFromPrefs also pushes the chosen theme's colours into the look-and-feel, shown here by
    // the window background.
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), MupDesign::colorsFor ("sk8").window);

    // Cycling and the font setting reach the preference file.
    MupDesign::cycleActiveTheme (1, &lookAndFeel);
    MupDesign::setAppFont ("JetBrains Mono");
    mup::prefsFlush();
    const auto saved = savedPrefs();
    // One step forward from sk8 gives taco_hell, and the stored id matches the active one.
    EXPECT_EQ (saved["color_theme"].toString().toStdString(), std::string (MupDesign::activeThemeId()));
    EXPECT_EQ (saved["color_theme"].toString(), "taco_hell");
    EXPECT_EQ (saved["app_font"].toString(), "JetBrains Mono");
}

TEST_F (UiSeamsTest, UserThemesComeFromTheDataFolder)
{
    mup::installMupUiSeams();
    // The export goes through the seam, so the user themes file is created at themesPath in the
    // data folder.
    ASSERT_TRUE (MupDesign::exportThemeToJson ("mine", MupDesign::colorsFor ("granny")));
    EXPECT_TRUE (juce::File (mup::themesPath()).existsAsFile());

    ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
    // After the reload the user theme comes after the bundled ones, so the exported one is last in
    // the list.
    EXPECT_EQ (MupDesign::allThemes().back().id, "mine");
}
