// MUP Chords started with arguments of any bytes, as a shell hands them over: bytes that are not
// UTF-8, quotes, spaces and line ends neither end it by a crash nor take its pictures anywhere but
// into exactly the folder named.
#include "AppProcess.h"
#include "E2eSupport.h"

#include "NamesNotUtf8.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mup::app::e2e
{

namespace
{
const std::set<std::string> kPictureFiles { "scale.png", "palette.png", "sound.png", "fx.png",
                                            "humanize.png", "midi.png", "settings.png", "about.png" };

/** The names in a folder, bytes as they stand; empty when it cannot be read. */
std::set<std::string> namesIn (const std::filesystem::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (folder, error))
        names.insert (entry.path().filename().string());
    return names;
}

struct OddFolder
{
    const char* what;
    std::string name;
    /** Given as it stands, against the working folder; otherwise as a full path. */
    bool relative;
};

std::vector<OddFolder> oddFolders()
{
    return {
        { "a stray byte once read as a line feed", "\x8aibenik", false },
        { "a stray byte once read as a '/'", "shots.\xafnew", true },
        { "a quote, then a stray byte once read as a space", "'x\xa0y", true },
        { "every stray byte", mup::test::everyStrayByte(), false },
        { "an overlong '/'", "\xc0\xaf", true },
        { "a character cut short", "caf\xc3", false },
        { "a Latin-1 letter before a space", "voil\xe0 anciens", false },
        { "quotes among spaces", "it's \"mine\" now", false },
        { "in quotes", "\"pictures\"", true },
        { "a quote and a space first", "' pictures", true },
        { "a tab and a line feed", "tab\there\nand", false },
        { "a tilde first", "~pictures", true },
    };
}

class AppArguments : public ::testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories (scratch); }
    void TearDown() override { std::filesystem::remove_all (scratch); }

    juce::File logs (const juce::String& name) const { return juce::File (scratch.string()).getChildFile (name); }

    const std::filesystem::path scratch = juce::File::createTempFile ("mup-e2e-args").getFullPathName().toStdString();
};
} // namespace

// Each hostile argument gets its own run: the application must still be running once it has either
// ended or shown a window, and SIGINT must then end it with status 0.
TEST_F (AppArguments, ArgumentsOfAnyBytesNeitherCrashItNorKeepItFromQuittingCleanly)
{
    // Numbers each launch so that every run gets its own log name (run1, run2, …).
    int run = 0;
    for (const auto& argument : mup::test::hostileArguments())
    {
        SCOPED_TRACE (argument.what);
        AppProcess app (std::vector<std::string> { MUP_CHORDS_EXE, argument.bytes }, logs ("run" + juce::String (++run)));
        // The wait ends on whichever comes first, an ended process or a visible window, so the
        // running check below can tell a crash from a start.
        EXPECT_TRUE (waitFor ([&app] { return ! app.running() || visibleWindowId().isNotEmpty(); }));
        EXPECT_TRUE (app.running()) << app.errors();
        app.sendSignal (SIGINT);
        // A nullopt here means no exit status was collected.
        EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << "(nullopt: still running, or ended by a signal)\n"
                                                              << app.errors();
    }
}

// Each odd folder name is passed to a snapshot run, and the pictures must land in exactly that
// folder under exactly those bytes.
TEST_F (AppArguments, SnapshotsGoIntoExactlyTheFolderNamedWhateverItsBytes)
{
    int run = 0;
    for (const auto& folder : oddFolders())
    {
        SCOPED_TRACE (folder.what);
        // A fresh work folder per case keeps folders made by earlier cases out of the comparison
        // of names made further down.
        const auto work = scratch / ("work" + std::to_string (++run));
        std::filesystem::create_directories (work);
        // A relative name is passed as it stands and resolves against the working folder that env
        // -C sets; any other name is joined onto the work folder as a full path, so both kinds
        // should end up directly inside it.
        const auto named = folder.relative ? folder.name : (work / folder.name).string();
        // env -C switches to the work folder before starting the application, which makes the
        // relative names resolve inside it.
        AppProcess app (std::vector<std::string> { "env", "-C", work.string(), MUP_CHORDS_EXE, "--snapshots", named,
                                                   "--snapshot-size", "800x600" },
                        logs ("logs" + juce::String (run)));
        EXPECT_EQ (app.waitForExit(), std::optional<int> (0)) << "(nullopt: still running, or ended by a signal)\n"
                                                              << app.errors();
        // The work folder must hold exactly one entry, the named folder byte for byte, so no name
        // was split or altered on the way.
        EXPECT_EQ (namesIn (work), std::set<std::string> { folder.name });
        // The named folder must hold exactly the eight pictures, no more and no fewer.
        EXPECT_EQ (namesIn (work / folder.name), kPictureFiles);
    }
}

} // namespace mup::app::e2e
