// MUP Chords in a home folder named in Latin-1: a theme saved from the theme studio goes into the
// data folder beside the preferences, with its copies and its lock, and nothing at all is written
// outside the home, least of all over a user's file where an old reading of the name led.
#include "AppProcess.h"
#include "E2eSupport.h"

#include "NamesNotUtf8.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mup::app::e2e
{

namespace
{
const std::string kUsersOwnFile = "A user's own notes, kept here long before MUP Chords.\n";

/** The id of the visible window with exactly this title at this moment; empty when there is none. */
juce::String shownWindowTitled (const juce::String& title)
{
    juce::String out;
    AppProcess::run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }, 5000, &out);
    return out.trim().upToFirstOccurrenceOf ("\n", false, false);
}

/** The same, waiting for it; empty when none came. */
juce::String windowTitled (const juce::String& title)
{
    juce::String id;
    waitFor ([&] { return (id = shownWindowTitled (title)).isNotEmpty(); });
    return id;
}

/** Presses Return in the box with this title, as a user does, until it has gone; whether it went. A
    key sent the moment a box shows can come before the box takes the keyboard, so the press is made
    again while the box is there. */
bool pressReturnIn (const juce::String& title)
{
    return waitFor ([&title] {
        auto box = shownWindowTitled (title);
        if (box.isEmpty())
            return true;
        if (focusWindow (box))
            AppProcess::run ({ "xdotool", "key", "Return" });
        return waitFor ([&title] { return shownWindowTitled (title).isEmpty(); }, 2000);
    });
}

class AppLatinHome : public ::testing::Test
{
protected:
    void TearDown() override { std::filesystem::remove_all (scratch); }

    const std::filesystem::path scratch = juce::File::createTempFile ("mup-e2e-home").getFullPathName().toStdString();
};
} // namespace

TEST_F (AppLatinHome, ASavedThemeGoesBesideThePreferencesAndNothingIsWrittenOutsideTheHome)
{
    int run = 0;
    for (const auto& shape : mup::test::homesNamedInLatin1())
    {
        SCOPED_TRACE (shape.what);
        const auto root = scratch / ("root" + std::to_string (++run));
        const auto home = root / shape.above / "home";
        const auto data = home / ".config" / "MUP_Chords";
        ASSERT_TRUE (mup::test::writeFileBytes (data / "preferences.json", "{\"color_theme\": \"natural\"}"));
        ASSERT_TRUE (mup::test::writeFileBytes (root / shape.oldPlace, kUsersOwnFile));
        const auto before = mup::test::everythingBelowBut (root, home);

        AppProcess app (std::vector<std::string> { "env", "HOME=" + home.string(), MUP_CHORDS_EXE },
                        juce::File (scratch.string()).getChildFile ("logs" + juce::String (run)));
        auto window = windowId();
        ASSERT_FALSE (window.isEmpty()) << app.errors();

        // Settings, then Edit Theme: the Theme card's title buttons are laid out from the page's
        // right edge, Edit Theme left of Next Theme. The key's tab switch is done before the click
        // that follows it is read.
        ASSERT_TRUE (sendKeys (window, { "ctrl+6" }));
        const auto size = windowSize (window);
        ASSERT_TRUE (clickAt (window, { size.getWidth() - 195, 176 }));
        auto studio = windowTitled ("Theme Studio");
        ASSERT_FALSE (studio.isEmpty()) << app.errors();

        // The studio's top row is laid out from its left edge: the theme list, then New and Save. New
        // asks for a name (Create takes the one offered); a theme not saved yet is saved at once.
        ASSERT_TRUE (clickAt (studio, { 290, 30 }));
        ASSERT_FALSE (windowTitled ("New Theme").isEmpty()) << app.errors();
        ASSERT_TRUE (pressReturnIn ("New Theme"));
        ASSERT_TRUE (clickAt (studio, { 353, 30 }));
        EXPECT_TRUE (waitFor ([&data] { return mup::test::bytesOfFile (data / "themes.json").find ("Natural Copy") != std::string::npos; }))
            << app.errors();

        app.sendSignal (SIGINT);
        EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << app.errors();
        for (const auto* name : { "preferences.json", "themes.json", "themes-backup.json", "themes-original.json", ".themes.json.lock" })
            EXPECT_TRUE (std::filesystem::is_regular_file (data / name)) << name;
        EXPECT_EQ (mup::test::bytesOfFile (root / shape.oldPlace), kUsersOwnFile);
        EXPECT_EQ (mup::test::everythingBelowBut (root, home), before);
    }
}

} // namespace mup::app::e2e
