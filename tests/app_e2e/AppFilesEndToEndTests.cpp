// MUP Chords against the files a user's disk may hold: damaged files are kept aside and the user is
// told as soon as the window is up, before anything replaces them, and only once over many starts;
// a damaged update settings file is left alone, a write that fails is reported, and neither files
// far too large for their readers nor named pipes in the files' places hold up the window.
#include "AppProcess.h"
#include "DamagedDataFiles.h"
#include "E2eSupport.h"
#include "TimeLimits.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/stat.h>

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
    });
}

juce::String visibleBox (const juce::String& title)
{
    juce::String out;
    AppProcess::run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }, 5000, &out);
    return out.trim().upToFirstOccurrenceOf ("\n", false, false);
}

// Closes the boxes with this title as a user does, with Return, one after the other as each next
// one opens; how many were closed.
int closeBoxes (const juce::String& title, int expected)
{
    int closed = 0;
    while (closed < expected)
    {
        juce::String box;
        if (! waitFor ([&] { return (box = visibleBox (title)).isNotEmpty(); }))
            break;
        if (! focusWindow (box) || AppProcess::run ({ "xdotool", "key", "Return" }) != 0)
            break;
        if (! waitFor ([&] { return visibleBox (title) != box; }))
            break;
        ++closed;
    }
    return closed;
}

int countOf (const juce::String& text, const juce::String& part)
{
    int n = 0;
    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + part.length(), part))
        ++n;
    return n;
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
        EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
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

TEST_F (AppFiles, ADamagedPreferenceFileIsKeptAsideAtStartAndReplacedAtTheFirstChange)
{
    seedPrefs ("{\n  \"color_theme\": \"modern_lab\",\n  \"volume\": 4");
    const auto damaged = prefsFile().loadFileAsString();

    AppProcess run (app ({}), scratch);
    auto window = windowId();
    ASSERT_FALSE (window.isEmpty()) << run.errors();

    // Told before doing anything, with the copy already there.
    EXPECT_TRUE (boxAppears ("Damaged File Kept"));
    ASSERT_EQ (copiesOf ("preferences.json").size(), 1);
    const auto copy = copiesOf ("preferences.json")[0];
    EXPECT_EQ (copy.loadFileAsString(), damaged);
    EXPECT_TRUE (run.errors().contains (copy.getFullPathName())) << run.errors();
    EXPECT_EQ (prefsFile().loadFileAsString(), damaged) << "nothing is written before a change";
    ASSERT_EQ (closeBoxes ("Damaged File Kept", 1), 1);

    // R cycles the theme: the first change writes the preferences, with no second copy.
    ASSERT_TRUE (sendKeys (window, { "r" }));
    ASSERT_TRUE (waitFor ([] { return readPrefs().isObject(); })) << prefsFile().loadFileAsString();
    quit (run);
    EXPECT_EQ (copiesOf ("preferences.json").size(), 1);
    EXPECT_EQ (countOf (run.errors(), "Damaged File Kept:"), 1) << run.errors();
}

TEST_F (AppFiles, EveryDamagedFileIsToldOfOnceAtStartBeforeAnythingIsWritten)
{
    const auto damaged = mup::test::damagedDataFileOfEachKind();
    for (const auto& [name, text] : damaged)
        ASSERT_TRUE (dataFolder().getChildFile (name).replaceWithText (text, false, false, "\n"));

    AppProcess run (app ({}), scratch);
    ASSERT_FALSE (windowId().isEmpty()) << run.errors();
    EXPECT_TRUE (boxAppears ("Damaged File Kept"));
    ASSERT_TRUE (waitFor ([&] { return countOf (run.errors(), "Damaged File Kept:") == (int) damaged.size(); }))
        << run.errors();
    for (const auto& [name, text] : damaged)
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (copiesOf (name).size(), 1);
        EXPECT_EQ (copiesOf (name)[0].loadFileAsString(), text);
        EXPECT_TRUE (run.errors().contains (copiesOf (name)[0].getFullPathName()));
        EXPECT_EQ (dataFolder().getChildFile (name).loadFileAsString(), text) << "nothing is written before the user acts";
    }
    EXPECT_TRUE (run.errors().contains ("Toggle Legato (B)")) << "the key bindings now at their defaults are named";

    // One box after another, each once.
    EXPECT_EQ (closeBoxes ("Damaged File Kept", (int) damaged.size()), (int) damaged.size());
    juce::Thread::sleep (1000);
    EXPECT_TRUE (visibleBox ("Damaged File Kept").isEmpty());
    for (const auto& [name, text] : damaged)
        EXPECT_EQ (dataFolder().getChildFile (name).loadFileAsString(), text) << name;
    quit (run);
    for (const auto& [name, text] : damaged)
        EXPECT_EQ (copiesOf (name).size(), 1) << name;
    EXPECT_EQ (countOf (run.errors(), "Damaged File Kept:"), (int) damaged.size()) << run.errors();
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

    // The oversized files are kept aside whole at start, and the first change replaces the
    // preferences.
    EXPECT_EQ (closeBoxes ("Damaged File Kept", 5), 5);
    ASSERT_EQ (copiesOf ("preferences.json").size(), 1);
    EXPECT_EQ (copiesOf ("preferences.json")[0].getSize(), prefsSize);
    ASSERT_TRUE (sendKeys (window, { "r" }));
    ASSERT_TRUE (waitFor ([] { return readPrefs().isObject(); }));
    EXPECT_EQ (copiesOf ("preferences.json").size(), 1);
    quit (run);
}

//==============================================================================
namespace
{
// Starts MUP Chords on the data folder as it is, waits for its window, closes the "Damaged File
// Kept" boxes it opens (as many as `boxes`) and quits it; what it wrote to its error stream.
juce::String startAndQuit (const juce::File& logs, int boxes, const juce::String& boxTitle = "Damaged File Kept")
{
    AppProcess run (app ({}), logs);
    if (windowId().isEmpty())
    {
        ADD_FAILURE() << "no window\n"
                      << run.errors();
        return run.errors();
    }
    EXPECT_EQ (closeBoxes (boxTitle, boxes), boxes) << run.errors();
    // A box that should not come has had the time to.
    juce::Thread::sleep (boxes == 0 ? 1000 : 300);
    EXPECT_TRUE (visibleBox (boxTitle).isEmpty()) << run.errors();
    run.sendSignal (SIGINT);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
    return run.errors();
}
} // namespace

TEST_F (AppFiles, DamagedFilesAreKeptAndToldOfAtTheFirstOfThreeStartsOnlyAndOnceMoreWhenDamagedAnew)
{
    const auto damaged = mup::test::damagedDataFileOfEachKind();
    for (const auto& [name, text] : damaged)
        ASSERT_TRUE (dataFolder().getChildFile (name).replaceWithText (text, false, false, "\n"));

    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start));
        const int expected = start == 1 ? (int) damaged.size() : 0;
        const auto errors = startAndQuit (scratch.getChildFile ("start" + juce::String (start)), expected);
        EXPECT_EQ (countOf (errors, "Damaged File Kept:"), expected) << errors;
        for (const auto& [name, text] : damaged)
        {
            SCOPED_TRACE (name);
            ASSERT_EQ (copiesOf (name).size(), 1);
            EXPECT_EQ (copiesOf (name)[0].loadFileAsString(), text);
            EXPECT_EQ (dataFolder().getChildFile (name).loadFileAsString(), text) << "nothing replaced it";
        }
    }

    // The preferences damaged anew: those bytes are kept and told of once more, at the next start.
    const auto damagedAgain = damaged.at ("preferences.json") + ",\n  \"legato\": tru";
    ASSERT_TRUE (prefsFile().replaceWithText (damagedAgain, false, false, "\n"));
    for (int start = 1; start <= 3; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start) + " after new damage");
        const int expected = start == 1 ? 1 : 0;
        const auto errors = startAndQuit (scratch.getChildFile ("again" + juce::String (start)), expected);
        EXPECT_EQ (countOf (errors, "Damaged File Kept:"), expected) << errors;
        ASSERT_EQ (copiesOf ("preferences.json").size(), 2);
        EXPECT_TRUE (copiesOf ("preferences.json")[0].loadFileAsString() == damagedAgain
                     || copiesOf ("preferences.json")[1].loadFileAsString() == damagedAgain);
        for (const auto& [name, text] : damaged)
            EXPECT_EQ (copiesOf (name).size(), name == "preferences.json" ? 2 : 1) << name;
    }
}

TEST_F (AppFiles, DataFilesThatAreNoFilesDoNotHoldUpTheWindowAndSigtermStillEndsTheProgram)
{
    // Named pipes, which a reader that opens them as files waits on for ever.
    const juce::StringArray names { "preferences.json", "keybinds.json", "themes.json", "synth_presets.json", "progressions.json",
                                    "Updates.json" };
    for (const auto& name : names)
        ASSERT_EQ (::mkfifo (dataFolder().getChildFile (name).getFullPathName().toRawUTF8(), 0644), 0) << name;

    AppProcess run (app ({}), scratch);
    ASSERT_FALSE (windowId().isEmpty()) << "the window never showed\n"
                                        << run.errors();

    // Each told of at start, with why, but the update settings, which are not among the files told of
    // at start.
    EXPECT_TRUE (waitFor ([&] { return countOf (run.errors(), "Not A File:") == names.size() - 1; })) << run.errors();
    EXPECT_TRUE (run.errors().contains ("a named pipe")) << run.errors();
    EXPECT_TRUE (boxAppears ("Not A File"));

    run.sendSignal (SIGTERM);
    EXPECT_EQ (run.waitForExit(), std::optional<int> (0)) << run.errors();
}

} // namespace mup::app::e2e
