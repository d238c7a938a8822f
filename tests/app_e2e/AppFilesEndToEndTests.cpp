// MUP Chords against the files a user's disk may hold: a damaged preference file is kept aside at
// the first change and the user is told, a damaged update settings file is left alone, a write
// that fails is reported, and files far too large for their readers do not hold up the window.
#include "AppProcess.h"
#include "E2eSupport.h"
#include "TimeLimits.h"

#include <gtest/gtest.h>

#include <csignal>

namespace mup::app::e2e
{

namespace
{
// A correctness bound against readers that stall for tens of seconds on a huge file, with room for
// a loaded machine; the normal start takes a fraction of it.
constexpr int kWindowBoundMs = 10000;

juce::File dataFolder()
{
    return prefsFile().getParentDirectory();
}

juce::Array<juce::File> copiesOf (const juce::String& name)
{
    return dataFolder().findChildFiles (juce::File::findFiles, false, name + ".damaged-*");
}

bool boxAppears (const juce::String& title)
{
    return waitFor ([&title] {
        juce::String out;
        AppProcess::run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }, 5000, &out);
        return out.trim().isNotEmpty();
    },
                    8000);
}

void writeBig (const juce::File& file, const juce::String& head, int bytes, const juce::String& tail)
{
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    out.setPosition (0);
    out.truncate();
    out << head;
    const juce::String block = juce::String::repeatedString ("a", 65536);
    for (int written = 0; written < bytes; written += 65536)
        out << block;
    out << tail;
}

class AppFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dataFolder().deleteRecursively();
        ASSERT_TRUE (dataFolder().createDirectory());
    }

    void TearDown() override
    {
        dataFolder().deleteRecursively();
        scratch.deleteRecursively();
    }

    void quit (AppProcess& run)
    {
        run.sendSignal (SIGINT);
        EXPECT_EQ (run.waitForExit (10000), std::optional<int> (0)) << run.errors();
    }

    juce::File scratch = juce::File::createTempFile ("mup-e2e-files");
};
} // namespace

TEST_F (AppFiles, QuittingWithTheChordSheetDialogOpenEndsCleanly)
{
    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();
    ASSERT_TRUE (sendKeys (window, { "ctrl+p" }));
    ASSERT_TRUE (boxAppears ("Save Chord Sheet")) << run.errors();
    quit (run);
}

TEST_F (AppFiles, ADamagedPreferenceFileIsKeptAsideAtTheFirstChangeAndTheUserIsTold)
{
    seedPrefs ("{\n  \"color_theme\": \"modern_lab\",\n  \"volume\": 4");
    const auto damaged = prefsFile().loadFileAsString();

    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();
    EXPECT_EQ (prefsFile().loadFileAsString(), damaged) << "nothing is written before a change";

    // R cycles the theme: the first change writes the preferences.
    ASSERT_TRUE (sendKeys (window, { "r" }));
    ASSERT_TRUE (waitFor ([] { return copiesOf ("preferences.json").size() == 1 && readPrefs().isObject(); }, 5000))
        << prefsFile().loadFileAsString();
    const auto copy = copiesOf ("preferences.json")[0];
    EXPECT_EQ (copy.loadFileAsString(), damaged);

    EXPECT_TRUE (boxAppears ("Damaged File Kept"));
    EXPECT_TRUE (run.errors().contains (copy.getFullPathName())) << run.errors();
    quit (run);
    EXPECT_EQ (copiesOf ("preferences.json").size(), 1);
}

TEST_F (AppFiles, ADamagedUpdateSettingsFileIsLeftAsItIsAndTurnsNoCheckOn)
{
    const auto settings = dataFolder().getChildFile ("Updates.json");
    const juce::String damaged = "{\"checks_enabled\": false, \"last_check_chords\": 17";
    ASSERT_TRUE (settings.replaceWithText (damaged));

    AppProcess run (app ({}), scratch);
    ASSERT_FALSE (windowId().isEmpty()) << run.errors();
    juce::Thread::sleep (1500);
    EXPECT_EQ (settings.loadFileAsString(), damaged);
    EXPECT_TRUE (copiesOf ("Updates.json").isEmpty());
    quit (run);
    EXPECT_EQ (settings.loadFileAsString(), damaged);
}

TEST_F (AppFiles, APreferenceWriteThatFailsIsReportedAndTheProgramGoesOn)
{
    // A folder in the file's place: no write can replace it.
    ASSERT_TRUE (prefsFile().getChildFile ("blocker").createDirectory());

    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();
    ASSERT_TRUE (sendKeys (window, { "r" }));
    EXPECT_TRUE (boxAppears ("File Not Saved"));
    EXPECT_TRUE (run.errors().contains (prefsFile().getFullPathName())) << run.errors();
    EXPECT_TRUE (run.errors().contains ("a folder is in the file's place")) << run.errors();
    EXPECT_TRUE (run.running());
    quit (run);
}

TEST_F (AppFiles, FilesFarTooLargeForTheirReadersDoNotHoldUpTheWindow)
{
    constexpr int kMegabyte = 1 << 20;
    writeBig (prefsFile(), "{\"volume\": 5, \"x\": \"", 50 * kMegabyte, "\"}");
    writeBig (dataFolder().getChildFile ("keybinds.json"), "{\n  \"play\": \"", 50 * kMegabyte, "\"\n}\n");
    writeBig (dataFolder().getChildFile ("progressions.json"), "{\"version\":1,\"presets\":[],\"x\":\"", 20 * kMegabyte, "\"}");
    writeBig (dataFolder().getChildFile ("synth_presets.json"), "{\"version\":1,\"presets\":[],\"x\":\"", 20 * kMegabyte, "\"}");
    writeBig (dataFolder().getChildFile ("themes.json"), "{\"version\":6,\"themes\":[],\"x\":\"", 20 * kMegabyte, "\"}");
    const auto prefsSize = prefsFile().getSize();

    const auto started = juce::Time::getMillisecondCounter();
    AppProcess run (app ({}), scratch);
    auto window = windowId();
    const auto tookMs = juce::Time::getMillisecondCounter() - started;
    ASSERT_FALSE (window.isEmpty()) << run.errors();
    EXPECT_LT (tookMs, (juce::uint32) mup::test::scaledMs (kWindowBoundMs));

    // The oversized preferences are kept aside whole when the first change replaces them.
    ASSERT_TRUE (sendKeys (window, { "r" }));
    ASSERT_TRUE (waitFor ([] { return copiesOf ("preferences.json").size() == 1 && readPrefs().isObject(); }, 5000));
    EXPECT_EQ (copiesOf ("preferences.json")[0].getSize(), prefsSize);
    quit (run);
}

} // namespace mup::app::e2e
