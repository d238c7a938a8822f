// The settings backup as it meets folders in use: names the framework's text cannot hold, a save
// during the copy, one folder under two paths, a copy cut short or stopped, and a tree deeper than a
// path can name.
#include "UpdaterTestSupport.h"

#include "FileCallHooks.h"
#include "JuceTestSupport.h"
#include "TestHome.h"
#include "TimeLimits.h"
#include "persistence/AtomicFile.h"
#include "persistence/Prefs.h"
#include "update/ApplicationOptions.h"
#include "update/SettingsBackup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace mup::update::test
{
namespace fs = std::filesystem;

namespace
{
void writeBytes (const fs::path& file, const std::string& bytes)
{
    fs::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << bytes;
}

std::string readBytes (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Every file below `root` by its path relative to `root` (exact bytes), with its content.
std::map<std::string, std::string> filesBelow (const fs::path& root)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
        if (it->is_regular_file (error))
            files[it->path().lexically_relative (root).native()] = readBytes (it->path());
    return files;
}

// How many files lie below `root`, working folders included.
size_t countFilesBelow (const fs::path& root)
{
    size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it (root, error), end; ! error && it != end; it.increment (error))
        count += it->is_regular_file (error) ? 1 : 0;
    return count;
}

// Removes `name` in the open `folder` with all it holds, folder by folder, however deep.
void removeAt (int folder, const char* name)
{
    const int inner = ::openat (folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (inner < 0)
    {
        ::unlinkat (folder, name, 0);
        return;
    }
    std::vector<std::string> names;
    if (DIR* listing = ::fdopendir (::dup (inner)))
    {
        while (const auto* entry = ::readdir (listing))
            if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                names.emplace_back (entry->d_name);
        ::closedir (listing);
    }
    for (const auto& each : names)
        removeAt (inner, each.c_str());
    ::close (inner);
    ::unlinkat (folder, name, AT_REMOVEDIR);
}

std::vector<std::string> namesIn (const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it (folder, error), end; ! error && it != end; it.increment (error))
        names.push_back (it->path().filename().native());
    std::sort (names.begin(), names.end());
    return names;
}

// The dated backups in `backups`, by name: a name that is not UTF-8 is none.
std::vector<std::string> backupNames (const fs::path& backups)
{
    auto names = namesIn (backups);
    names.erase (std::remove_if (names.begin(), names.end(),
                                 [] (const std::string& name) {
                                     const int size = (int) name.size();
                                     return ! juce::CharPointer_UTF8::isValidString (name.data(), size)
                                            || ! isBackupFolderName (juce::String::fromUTF8 (name.data(), size), "MUP Chords");
                                 }),
                 names.end());
    return names;
}

class BackupInUse : public ::testing::Test
{
protected:
    fs::path home = mup::test::testHome();
    fs::path root = pathOf (scratchFolder ("in-use"));
    fs::path settings = root / "settings" / "MUP_Chords";
    Updater::Options options = [this] {
        auto o = testOptions (fileOf (root), fixedTransport (0, {}));
        o.settingsFolders = { settings };
        return o;
    }();

    fs::path backUp (juce::String& why)
    {
        juce::String error;
        return Updater::backupSettings (options, error, &why);
    }

    // Where the copy of the settings folder lies in the backup `made`.
    fs::path copyIn (const fs::path& made) const { return made / settings.lexically_relative (home); }
};

void makeManyFiles (const fs::path& folder, int count)
{
    for (int i = 0; i < count; ++i)
        writeBytes (folder / ("sub" + std::to_string (i % 10)) / ("preset-" + std::to_string (i) + ".json"),
                    "{\"preset\": " + std::to_string (i) + "}");
}

// The folders in `backups` that backups of MUP Chords are being made in.
std::vector<fs::path> workingFolders (const fs::path& backups)
{
    std::vector<fs::path> found;
    for (const auto& name : namesIn (backups))
        if (name.rfind (".unfinished MUP Chords ", 0) == 0)
            found.push_back (backups / name);
    return found;
}
} // namespace

// A name beginning with '~' is a path of its own to the framework's text, and a name that is not
// UTF-8 reads as other characters there: the copy takes every name by its bytes, into the backup and
// nowhere else. Before, a folder named "~" had its files copied over the home folder's.
TEST_F (BackupInUse, EveryNameIsCopiedByItsBytesIntoTheBackupAndNowhereElse)
{
    const std::map<std::string, std::string> names {
        { "~/preferences.json", "{\"in\": \"a folder named ~\"}" },
        { "~/sub/~", "a file named ~ in it" },
        { "~x.json", "{\"tilde\": true}" },
        { "caf\xe9.json", "{\"latin1\": true}" },
        { "r\xe9glages/caf\xe9 \xff.json", "{\"deeper\": true}" },
        { "\xe2\x99\xad flat.json", "{\"utf8\": true}" },
        { "back\\slash*?.json", "{\"odd\": true}" },
    };
    for (const auto& [name, content] : names)
        writeBytes (settings / name, content);
    ::chmod ((settings / "~").c_str(), 0555);
    // The home folder holds a file of the same name as the "~" folder does.
    writeBytes (home / "preferences.json", "the home folder's own");
    const auto homeMode = modeOf (fileOf (home));

    EXPECT_EQ (Updater::backupProblem (options), "");
    EXPECT_EQ (readBytes (home / "preferences.json"), "the home folder's own") << "the trial wrote into the home folder";
    EXPECT_EQ (modeOf (fileOf (home)), homeMode) << "the trial gave the home folder another mode";
    EXPECT_EQ (backupNames (options.backupsDir), std::vector<std::string>()) << "the trial leaves nothing";

    juce::String why;
    const auto made = backUp (why);
    ASSERT_FALSE (made.empty()) << why;
    EXPECT_EQ (filesBelow (copyIn (made)), names);
    EXPECT_EQ (modeOf (fileOf (copyIn (made) / "~")), 0555u);
    EXPECT_EQ (readBytes (home / "preferences.json"), "the home folder's own");
    EXPECT_EQ (modeOf (fileOf (home)), homeMode);
    for (const auto& folder : { settings / "~", copyIn (made) / "~" })
        ::chmod (folder.c_str(), 0755);
}

// A name the copy cannot make says which name, and why, readable whatever its bytes.
TEST_F (BackupInUse, ANameThatCannotBeCopiedIsNamedInTheReason)
{
    writeBytes (settings / "caf\xe9.json", "{}");
    ::chmod ((settings / "caf\xe9.json").c_str(), 0);
    {
        const ScopedHeldToPermissions held;
        EXPECT_EQ (Updater::backupProblem (options), "This User Can't Read " + juce::String::fromUTF8 ((settings.native() + "/caf\xef\xbf\xbd.json").c_str())
                                                         + ", So The Settings Can't Be Backed Up");
    }
    ::chmod ((settings / "caf\xe9.json").c_str(), 0644);
}

// A name with control characters in it is named in the reason with them shown, so that the one line
// the reason takes says which file it means.
TEST_F (BackupInUse, ANameWithControlCharactersIsNamedInTheReasonWithThemShown)
{
    const std::string name = "bad\nname\t\x1b[2J\x7f\xc2\x85.json";
    writeBytes (settings / name, "{}");
    ::chmod ((settings / name).c_str(), 0);
    {
        const ScopedHeldToPermissions held;
        EXPECT_EQ (Updater::backupProblem (options), "This User Can't Read " + juce::String (settings.c_str())
                                                         + "/bad\\nname\\t\\x1B[2J\\x7F\\u0085.json, So The Settings Can't Be Backed Up");
    }
    ::chmod ((settings / name).c_str(), 0644);
}

// The user keeps folders and files of their own in the backups folder, named in another encoding: a
// byte that starts a UTF-8 character, then a space where the rest of the character should be. The
// install's backup is made and pruned beside them, and they stay as they were. Before, the
// framework's text made of such a name was written past its end, and every backup aborted.
TEST_F (BackupInUse, NamesThatAreNotUtf8InTheBackupsFolderStayAndPruningGoesOn)
{
    writeBytes (settings / "preferences.json", "{}");
    options.keepBackups = 3;
    const auto& backups = options.backupsDir;
    const std::vector<std::string> older { "20200101-0000 MUP Chords 0.1.0", "20200102-0000 MUP Chords 0.2.0",
                                           "20200103-0000 MUP Chords 0.3.0", "20200104-0000 MUP Chords 0.4.0",
                                           "20200105-0000 MUP Chords 0.5.0" };
    const std::string tail = " old backups from the laptop, kept by hand (Latin-1 archive), "
                             "with the presets of the band's 2019 tour and the themes made for it";
    for (const char lead : { '\x80', '\xc0', '\xe0', '\xf0' })
    {
        SCOPED_TRACE ("lead byte " + std::to_string ((unsigned char) lead));
        fs::remove_all (backups);
        for (const auto& name : older)
            writeBytes (backups / name / "settings" / "MUP_Chords" / "preferences.json", "{}");
        const auto folder = backups / ("voil" + std::string (1, lead) + tail);
        const auto file = backups / (std::string (1, lead) + tail + ".txt");
        writeBytes (folder / "20200101-0000 MUP Chords 0.0.1" / "preferences.json", "{\"by hand\": true}");
        writeBytes (file, "kept by hand");

        juce::String why;
        const auto made = backUp (why);
        ASSERT_FALSE (made.empty()) << why;
        EXPECT_EQ (backupNames (backups), (std::vector<std::string> { older[3], older[4], made.filename().native() }));
        EXPECT_EQ (filesBelow (folder), (std::map<std::string, std::string> { { "20200101-0000 MUP Chords 0.0.1/preferences.json", "{\"by hand\": true}" } }));
        EXPECT_EQ (readBytes (file), "kept by hand");
        EXPECT_EQ (namesIn (backups).size(), 5u) << "only the kept backups and the user's own entries are there";
    }
}

// A save renames its temporary file over the settings file while the copy walks the folder: the
// backup neither fails nor takes half of a file, and an entry gone by the time the copy reaches it is
// left out.
TEST_F (BackupInUse, ASaveDuringTheCopyNeitherFailsItNorTearsAFile)
{
    const std::string first (200000, 'a'), second (300000, 'b');
    writeBytes (settings / "preferences.json", first);
    makeManyFiles (settings / "presets", 200);
    options.keepBackups = 1;

    std::atomic<bool> stop { false };
    std::thread saver ([&] {
        for (int i = 0; ! stop.load(); ++i)
            mup::writeFileAtomically ((settings / "preferences.json").native(), i % 2 == 0 ? second : first);
    });
    // Files that come and go, as a program's own scratch files do.
    std::thread churn ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto scratch = settings / ("scratch-" + std::to_string (i % 8) + ".json");
            writeBytes (scratch, "{}");
            fs::remove (scratch);
        }
    });

    int failures = 0, torn = 0, temporary = 0;
    juce::String firstWhy;
    for (int round = 0; round < 60; ++round)
    {
        if (const auto problem = Updater::backupProblem (options); problem.isNotEmpty())
        {
            ++failures;
            firstWhy = problem;
        }
        juce::String why;
        const auto made = backUp (why);
        if (made.empty())
        {
            ++failures;
            firstWhy = why;
            continue;
        }
        const auto copied = readBytes (copyIn (made) / "preferences.json");
        torn += copied != first && copied != second ? 1 : 0;
        for (const auto& name : namesIn (copyIn (made)))
            temporary += name.find (".tmp") != std::string::npos ? 1 : 0;
    }
    stop = true;
    saver.join();
    churn.join();

    EXPECT_EQ (failures, 0) << firstWhy;
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (temporary, 0) << "a save's temporary file is no setting, and may hold half of one";
}

// Another program writes to a settings file while the copy reads it: the copy takes no more than the
// file held when the copy looked at it, the size the room for the backup was looked for with, and
// what is left of it when it was cut short meanwhile. Before, a file appended to between the copy's
// reads was copied for as long as it grew.
TEST_F (BackupInUse, AFileThatChangesSizeWhileItIsCopiedIsTakenAsLargeAsItWasWhenLookedAt)
{
    std::string original;
    for (int i = 0; original.size() < 200000; ++i)
        original += "line " + std::to_string (i) + " of the log\n";
    const auto log = settings / "session.log";
    constexpr int kGrowths = 8;
    struct Case
    {
        const char* what;
        std::function<void()> change; // after each of the copy's first kGrowths reads of the file
        std::string copied;
    };
    const Case cases[] = {
        { "appended to", [&log] { std::ofstream (log, std::ios::binary | std::ios::app) << std::string (65536, 'x'); }, original },
        { "cut short", [&log] { fs::resize_file (log, 100000); }, original.substr (0, 100000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeBytes (log, original);
        struct stat looked
        {
        };
        ASSERT_EQ (::stat (log.c_str(), &looked), 0);
        int reads = 0;
        fs::path made;
        juce::String why;
        {
            FileCallHooks hooks;
            hooks.afterReading = [&] (int file, ssize_t got) {
                struct stat info
                {
                };
                if (got > 0 && ::fstat (file, &info) == 0 && info.st_dev == looked.st_dev && info.st_ino == looked.st_ino && ++reads <= kGrowths)
                    c.change();
            };
            made = backUp (why);
        }
        ASSERT_FALSE (made.empty()) << why;
        EXPECT_GE (reads, 2) << "the file was read in fewer steps than the test changes it between";
        const auto copy = readBytes (copyIn (made) / "session.log");
        EXPECT_EQ (copy.size(), c.copied.size());
        EXPECT_TRUE (copy == c.copied) << "the copy holds other bytes than the file had";
    }
}

// With ~/Library/Application Support a link to ~/.config, the two default settings folders are one:
// it is copied once, and the backups folder inside it never, so the copy cannot walk into itself.
TEST_F (BackupInUse, AFolderReachedByTwoPathsIsCopiedOnceAndTheBackupsFolderNever)
{
    const auto data = fs::path (mup::prefsDir()); // HOME/.config/MUP_Chords
    writeBytes (data / "preferences.json", "{}");
    writeBytes (data / "presets" / "user.json", "[]");
    fs::create_directories (home / "Library");
    fs::create_directory_symlink (home / ".config", home / "Library" / "Application Support");
    options.settingsFolders.clear();
    options.backupsDir = data / "Backups";
    const auto defaults = Updater::defaultSettingsFolders();
    ASSERT_EQ (defaults.size(), 2u);

    EXPECT_EQ (Updater::backupProblem (options), "");
    juce::String why;
    const auto made = backUp (why);
    ASSERT_FALSE (made.empty()) << why;
    EXPECT_EQ (filesBelow (made), (std::map<std::string, std::string> { { ".config/MUP_Chords/preferences.json", "{}" },
                                                                        { ".config/MUP_Chords/presets/user.json", "[]" } }));

    // Named three times: through the link, with a trailing slash and plainly.
    options.settingsFolders = { home / "Library" / "Application Support" / "MUP_Chords", data.native() + "/", data };
    const auto again = backUp (why);
    ASSERT_FALSE (again.empty()) << why;
    EXPECT_EQ (filesBelow (again), (std::map<std::string, std::string> { { "Library/Application Support/MUP_Chords/preferences.json", "{}" },
                                                                         { "Library/Application Support/MUP_Chords/presets/user.json", "[]" } }));
}

// A backup that is not whole never carries a backup's name: watched while it is made, a folder of a
// backup's name holds every file from the moment it appears.
TEST_F (BackupInUse, NoFolderCarriesABackupsNameBeforeItIsWhole)
{
    constexpr int kFiles = 1500;
    makeManyFiles (settings, kFiles);

    std::atomic<bool> done { false };
    std::set<size_t> seen;
    std::thread watcher ([&] {
        while (! done.load())
            for (const auto& name : backupNames (options.backupsDir))
                seen.insert (countFilesBelow (options.backupsDir / name));
    });
    juce::String why;
    const auto made = backUp (why);
    done = true;
    watcher.join();

    ASSERT_FALSE (made.empty()) << why;
    EXPECT_EQ (filesBelow (made).size(), (size_t) kFiles);
    for (const auto count : seen)
        EXPECT_EQ (count, (size_t) kFiles) << "a backup's name held a part of the copy";
}

// Two programs share one data folder without sharing the instance lock (a home folder on a network
// disk, used from two computers), and each checks and backs up while the other does: neither removes
// the copy the other is making, so every backup either makes holds every file, and none fails.
TEST_F (BackupInUse, ProcessesThatShareTheBackupsFolderNeverRemoveEachOthersCopy)
{
    constexpr size_t kFiles = 1501;
    makeManyFiles (settings, (int) kFiles);
    options.keepBackups = 100;
    // Twelve checks and three installs, each check's trial and each install's backup in turn.
    const auto checkAndInstall = [this] {
        int failed = 0, incomplete = 0;
        juce::String firstWhy;
        for (int round = 0; round < 3; ++round)
        {
            for (int check = 0; check < 4; ++check)
                if (const auto problem = Updater::backupProblem (options); problem.isNotEmpty())
                {
                    ++failed;
                    firstWhy = problem;
                }
            juce::String why;
            const auto made = backUp (why);
            if (made.empty())
            {
                ++failed;
                firstWhy = why;
            }
            else if (countFilesBelow (made) != kFiles)
            {
                ++incomplete;
            }
        }
        return "failed " + std::to_string (failed) + ", incomplete " + std::to_string (incomplete) + " " + firstWhy.toStdString();
    };

    ProcessCopy other (checkAndInstall);
    EXPECT_EQ (checkAndInstall(), "failed 0, incomplete 0 ");
    EXPECT_EQ (other.answer(), juce::String ("failed 0, incomplete 0 "));
    EXPECT_EQ (workingFolders (options.backupsDir), std::vector<fs::path>());
}

// Another program's copy, stopped part-way (as a busy computer may stop it), is not left behind
// by a program that ended: this one's check leaves it alone, and it is whole once it goes on.
TEST_F (BackupInUse, ACopyThatAnotherProcessIsMakingIsNeverRemoved)
{
    constexpr size_t kFiles = 3000;
    makeManyFiles (settings, (int) kFiles);
    options.keepBackups = 100;
    // The other process waits before its twentieth file until this one has looked, however quick
    // it is.
    const auto waiting = root / "waiting";
    const auto goOn = root / "go-on";
    ProcessCopy other ([this, waiting, goOn] {
        FileCallHooks hooks;
        int copies = 0;
        hooks.beforeRemoving = [&] (int, const char* name, int) {
            if (std::string (name) != ".copying" || ++copies != 20)
                return;
            writeBytes (waiting, "");
            mup::test::waitUntil ([&goOn] { return fs::exists (goOn); }, std::chrono::seconds (60));
        };
        juce::String why;
        const auto made = backUp (why);
        return made.empty() ? "failed: " + why.toStdString() : std::to_string (countFilesBelow (made)) + " files";
    });

    mup::test::waitUntil ([&waiting] { return fs::exists (waiting); });
    fs::path filling;
    for (const auto& folder : workingFolders (options.backupsDir))
        if (countFilesBelow (folder) >= 10)
            filling = folder;
    ASSERT_FALSE (filling.empty()) << "the other process's copy was never seen";

    EXPECT_EQ (Updater::backupProblem (options), "");
    EXPECT_TRUE (fs::exists (filling)) << "this process removed the copy the other is making";
    writeBytes (goOn, "");
    EXPECT_EQ (other.answer(), juce::String (std::to_string (kFiles) + " files"));
}

// Where no lock can be taken (a file system that cannot lock; here a folder stands where the lock
// file goes), nobody can tell whether another process still fills a working folder: it is left alone.
TEST_F (BackupInUse, AWorkingFolderWhoseLockCannotBeTakenIsLeftAlone)
{
    writeBytes (settings / "preferences.json", "{}");
    const auto other = options.backupsDir / ".unfinished MUP Chords 4242-1";
    writeBytes (other / "settings" / "MUP_Chords" / "preferences.json", "{}");
    fs::create_directories (options.backupsDir / ".unfinished MUP Chords 4242-1.lock");
    ::chmod (options.backupsDir.c_str(), 0700);

    EXPECT_EQ (Updater::backupProblem (options), "");
    EXPECT_TRUE (fs::exists (other / "settings" / "MUP_Chords" / "preferences.json"));
}

// Something that knows nothing of the copy (an earlier version's cleanup, or the user) removes a file
// of it while it is made: the copy fails instead of taking a backup's name without that file.
TEST_F (BackupInUse, ACopyThatLostAFileWhileItWasMadeFailsAndLeavesNothing)
{
    makeManyFiles (settings, 3000);
    // Before the copy's hundredth file, one it copied already is removed by its path.
    FileCallHooks hooks;
    int copies = 0, removed = 0;
    hooks.beforeRemoving = [&] (int, const char* name, int) {
        if (std::string (name) != ".copying" || ++copies != 100)
            return;
        for (const auto& folder : workingFolders (options.backupsDir))
        {
            std::error_code error;
            for (fs::recursive_directory_iterator it (folder, error), end; ! error && it != end && removed == 0; it.increment (error))
                if (it->path().filename().native().rfind ("preset-", 0) == 0 && fs::remove (it->path(), error))
                    ++removed;
        }
    };
    juce::String why;
    const auto made = backUp (why);

    ASSERT_EQ (removed, 1) << "no copied file was found to remove";
    EXPECT_EQ (made, fs::path()) << countFilesBelow (made) << " files";
    EXPECT_EQ (why, "Files Were Removed From The Settings Backup In " + juce::String (options.backupsDir.c_str()) + " While It Was Made");
    EXPECT_EQ (namesIn (options.backupsDir), std::vector<std::string>());
}

// Another program swaps entries of the settings for others of another kind while checks look at
// them: a file and a folder, a folder and a link to one, a file and a socket, a link to a file and a
// socket, a file and a link that leads back to itself. Each is taken as it is when the copy opens it,
// or left out as gone (a link to a folder is never followed), and no check fails for it.
TEST_F (BackupInUse, AnEntryThatChangesKindWhileItIsCopiedIsTakenAsItIsThenOrLeftOut)
{
    writeBytes (settings / "preferences.json", "{}");
    writeBytes (root / "elsewhere" / "outside.json", "not a setting");
    writeBytes (settings / "target.json", "target");
    // Each pair swaps its visible entry with a hidden one, which the copy never takes.
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto socketAt = [] (const fs::path& at) {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT (at.native().size(), sizeof (address.sun_path));
        std::memcpy (address.sun_path, at.c_str(), at.native().size());
        ASSERT_EQ (::bind (fd, (const sockaddr*) &address, sizeof (address)), 0) << at;
        ::close (fd);
    };
    for (int i = 0; i < 4; ++i)
    {
        const auto n = std::to_string (i);
        writeBytes (settings / ("file-folder" + n), "a file");
        writeBytes (settings / (".folder" + n) / "inner.json", "in the folder");
        pairs.emplace_back ("file-folder" + n, ".folder" + n);

        writeBytes (settings / ("folder-link" + n) / "inner.json", "in the folder");
        fs::create_directory_symlink (root / "elsewhere", settings / (".link" + n));
        pairs.emplace_back ("folder-link" + n, ".link" + n);

        writeBytes (settings / ("file-socket" + n), "a file");
        socketAt (settings / (".socket" + n));
        pairs.emplace_back ("file-socket" + n, ".socket" + n);

        fs::create_symlink ("target.json", settings / ("link-socket" + n));
        socketAt (settings / (".other-socket" + n));
        pairs.emplace_back ("link-socket" + n, ".other-socket" + n);

        writeBytes (settings / ("file-loop" + n), "a file");
        // Swapped in, it leads to its own name.
        fs::create_symlink ("file-loop" + n, settings / (".loop" + n));
        pairs.emplace_back ("file-loop" + n, ".loop" + n);
    }

    std::atomic<bool> stop { false };
    std::thread swapper ([&] {
        const int folder = ::open (settings.c_str(), O_RDONLY | O_DIRECTORY);
        while (! stop.load())
            for (const auto& [shown, hidden] : pairs)
                ::renameat2 (folder, shown.c_str(), folder, hidden.c_str(), RENAME_EXCHANGE);
        ::close (folder);
    });

    int failures = 0;
    juce::String firstWhy;
    for (int check = 0; check < 120; ++check)
        if (const auto problem = Updater::backupProblem (options); problem.isNotEmpty())
        {
            ++failures;
            firstWhy = problem;
        }
    // What the backups hold: every entry as one of its two kinds, or none.
    options.keepBackups = 100;
    std::set<std::string> unexpected;
    for (int backup = 0; backup < 10; ++backup)
    {
        juce::String why;
        const auto made = backUp (why);
        if (made.empty())
        {
            ++failures;
            firstWhy = why;
            continue;
        }
        for (const auto& [name, content] : filesBelow (copyIn (made)))
        {
            const auto shown = name.substr (0, name.find ('/'));
            const bool expected = name == "preferences.json" || name == "target.json"
                                  || (shown.rfind ("file-", 0) == 0 && name == shown && content == "a file")
                                  || (shown.rfind ("file-folder", 0) == 0 && name == shown + "/inner.json" && content == "in the folder")
                                  || (shown.rfind ("folder-link", 0) == 0 && name == shown + "/inner.json" && content == "in the folder")
                                  || (shown.rfind ("link-socket", 0) == 0 && name == shown && content == "target");
            if (! expected)
                unexpected.insert (name + ": " + content);
        }
    }
    stop = true;
    swapper.join();

    EXPECT_EQ (failures, 0) << firstWhy;
    EXPECT_EQ (unexpected, std::set<std::string>());
}

// Another process's cleanup may find a working folder the moment it is made, before its lock file is
// there, and remove it before this process opens it: the backup, or the check's trial, goes on
// under the next working name. Before, it failed with "No such file or directory".
TEST_F (BackupInUse, AWorkingFolderRemovedAsSoonAsItIsMadeIsMadeAgainUnderAnotherName)
{
    writeBytes (settings / "preferences.json", "{}");
    for (const bool trial : { true, false })
    {
        SCOPED_TRACE (trial ? "the check's trial" : "a backup");
        FileCallHooks hooks;
        int removed = 0;
        hooks.afterMakingFolder = [&removed] (int folder, const char* name) {
            if (removed == 0 && std::string (name).rfind (".unfinished MUP Chords ", 0) == 0)
                removed += ::unlinkat (folder, name, AT_REMOVEDIR) == 0 ? 1 : 0;
        };
        juce::String why;
        if (trial)
        {
            EXPECT_EQ (Updater::backupProblem (options), "");
        }
        else
        {
            const auto made = backUp (why);
            ASSERT_FALSE (made.empty()) << why;
            EXPECT_EQ (filesBelow (copyIn (made)), (std::map<std::string, std::string> { { "preferences.json", "{}" } }));
        }
        EXPECT_EQ (removed, 1);
        EXPECT_EQ (workingFolders (options.backupsDir), std::vector<fs::path>());
    }
}

// The copy is counted again before it takes its name, and the count opens up the folders that keep a
// closed settings folder's mode. Where that fails (a disk that turned read-only, an input error),
// the backup fails with what the system said, not as if something had removed files, and leaves
// nothing.
TEST_F (BackupInUse, ACopyThatCannotBeCountedAgainFailsWithItsOwnReason)
{
    writeBytes (settings / "closed" / "preset.json", "{}");
    ASSERT_EQ (::chmod ((settings / "closed").c_str(), 0500), 0);
    const auto folder = juce::String (options.backupsDir.c_str());
    struct Case
    {
        int error;
        juce::String why;
    };
    const Case cases[] = {
        { EIO, "The Settings Backup Can't Be Made In " + folder + ": Input/output error" },
        { EMFILE, "The Settings Backup Can't Be Made In " + folder + ": Too many open files" },
        { EROFS, "The Settings Can't Be Backed Up In " + folder + ", On A Read-Only File System" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        FileCallHooks hooks;
        // Only the count changes a folder's mode by its name.
        hooks.failChangingMode = [&c] (int, const char* name) { return std::string (name) == "closed" ? c.error : 0; };
        juce::String why;
        EXPECT_EQ (backUp (why), fs::path());
        EXPECT_EQ (why, c.why);
        EXPECT_EQ (namesIn (options.backupsDir), std::vector<std::string>());
    }
    juce::String why;
    const auto made = backUp (why);
    ASSERT_FALSE (made.empty()) << why;
    EXPECT_EQ (filesBelow (copyIn (made)), (std::map<std::string, std::string> { { "closed/preset.json", "{}" } }));
    ::chmod ((settings / "closed").c_str(), 0700);
}

// Something removes an entry of the copy while it is counted again (the folder that keeps a closed
// settings folder's mode, as the count opens it up, or a file after it): the backup fails as one
// that lost files, not with the system's "No such file or directory", and leaves nothing.
TEST_F (BackupInUse, AnEntryThatGoesWhileTheCopyIsCountedAgainCountsAsRemoved)
{
    writeBytes (settings / "closed" / "preset.json", "{}");
    writeBytes (settings / "later.json", "{}");
    ASSERT_EQ (::chmod ((settings / "closed").c_str(), 0500), 0);
    struct Case
    {
        const char* what;
        std::function<void (int folder)> remove; // in the copy's folder that holds both
    };
    const Case cases[] = {
        { "the closed folder", [] (int folder) { ASSERT_EQ (::renameat (folder, "closed", folder, ".gone"), 0); } },
        { "a file after it", [] (int folder) { ASSERT_EQ (::unlinkat (folder, "later.json", 0), 0); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FileCallHooks hooks;
        bool removed = false;
        // Only the count changes a folder's mode by its name: it opens the closed folder up.
        hooks.failChangingMode = [&] (int folder, const char* name) {
            if (std::string (name) == "closed" && ! removed)
            {
                removed = true;
                c.remove (folder);
            }
            return 0;
        };
        juce::String why;
        EXPECT_EQ (backUp (why), fs::path());
        EXPECT_TRUE (removed) << "the count never opened the closed folder up";
        EXPECT_EQ (why, "Files Were Removed From The Settings Backup In " + juce::String (options.backupsDir.c_str()) + " While It Was Made");
        EXPECT_EQ (namesIn (options.backupsDir), std::vector<std::string>());
    }
    ::chmod ((settings / "closed").c_str(), 0700);
}

// A program killed while it prunes an old backup, at whatever removal: every backup's name still
// holds a whole backup, and what the kill left under a working name goes with the next check's
// cleanup. Before, the old backup was removed file by file under its own name.
TEST_F (BackupInUse, AProgramKilledWhilePruningLeavesWholeBackupsOnly)
{
    constexpr size_t kFiles = 201;
    makeManyFiles (settings, (int) kFiles);
    options.keepBackups = 100;
    // Two whole backups, then the older pruned in a process of its own, killed at its `killAt`-th
    // removal (never, when it makes fewer); it tells how many it made.
    const auto pruneKilledAt = [this] (int killAt) {
        fs::remove_all (options.backupsDir);
        juce::String why;
        const auto older = backUp (why);
        const auto newest = backUp (why);
        if (older.empty() || newest.empty() || older == newest)
            return juce::String ("no backups to prune: " + why);
        ProcessCopy pruning ([this, killAt, newest] {
            FileCallHooks hooks;
            int removals = 0;
            hooks.beforeRemoving = [&removals, killAt] (int, const char*, int) {
                if (++removals == killAt)
                    ::raise (SIGKILL);
            };
            pruneBackups (options.backupsDir, newest, "MUP Chords", 1);
            return std::to_string (removals);
        });
        return pruning.answer();
    };

    const auto removals = pruneKilledAt (INT_MAX).getIntValue();
    ASSERT_GT (removals, (int) kFiles) << "pruning removed no whole backup";
    EXPECT_EQ (backupNames (options.backupsDir).size(), 1u);
    for (const int killAt : { 1, 2, removals / 2, removals - 1, removals })
    {
        SCOPED_TRACE ("killed at removal " + std::to_string (killAt) + " of " + std::to_string (removals));
        pruneKilledAt (killAt);
        const auto names = backupNames (options.backupsDir);
        EXPECT_FALSE (names.empty());
        for (const auto& name : names)
            EXPECT_EQ (countFilesBelow (options.backupsDir / name), kFiles) << name << " holds a part of a backup";
        EXPECT_EQ (Updater::backupProblem (options), "");
        EXPECT_EQ (workingFolders (options.backupsDir), std::vector<fs::path>()) << "left behind after the next check";
    }
}

// On a file system without locks no working folder can be told from one another process's copy is
// filling, but a retired backup can: no copy is ever made in it. A program killed while it prunes
// leaves it under its working name, and the next check's cleanup removes it, lock or none. Before,
// it stayed there hidden for good, one more at every kill.
TEST_F (BackupInUse, WithoutLocksWhatAProgramKilledWhilePruningLeftGoesWithTheNextCheck)
{
    makeManyFiles (settings, 21);
    options.keepBackups = 100;
    // Every lock fails, as on a file system that has none.
    const auto withoutLocks = [] (FileCallHooks& hooks) { hooks.failLocking = [] (int) { return ENOLCK; }; };
    for (const int killAt : { 1, 12 })
    {
        SCOPED_TRACE ("killed at removal " + std::to_string (killAt));
        fs::remove_all (options.backupsDir);
        juce::String why;
        fs::path older, newest;
        {
            FileCallHooks hooks;
            withoutLocks (hooks);
            older = backUp (why);
            newest = backUp (why);
        }
        ASSERT_FALSE (older.empty() || newest.empty() || older == newest) << why;
        ProcessCopy pruning ([this, killAt, newest, &withoutLocks] {
            FileCallHooks hooks;
            withoutLocks (hooks);
            int removals = 0;
            hooks.beforeRemoving = [&removals, killAt] (int, const char*, int) {
                if (++removals == killAt)
                    ::raise (SIGKILL);
            };
            pruneBackups (options.backupsDir, newest, "MUP Chords", 1);
            return std::string ("never killed");
        });
        EXPECT_NE (pruning.answer(), juce::String ("never killed"));
        const auto left = workingFolders (options.backupsDir);
        ASSERT_EQ (std::count_if (left.begin(), left.end(), [] (const fs::path& folder) { return fs::is_directory (folder); }), 1)
            << "the kill left no retired backup";

        {
            FileCallHooks hooks;
            withoutLocks (hooks);
            EXPECT_EQ (Updater::backupProblem (options), "");
        }
        EXPECT_EQ (namesIn (options.backupsDir), std::vector<std::string> { newest.filename().native() }) << "left behind after the next check";
    }
}

// A dated folder that an earlier version's copy left cut short (it still holds the file that copy
// was writing) is retired as an old backup is: a program killed just after that file went leaves
// no folder of a backup's name that passes for a whole backup, and the next check removes what is
// left. Before, it was removed under its own name, and the kill left the rest of it as a backup.
TEST_F (BackupInUse, AProgramKilledWhileRemovingACopyAnEarlierVersionCutShortLeavesNoBackupOfIt)
{
    writeBytes (settings / "preferences.json", "{}");
    const auto& backups = options.backupsDir;
    juce::String why;
    const auto newest = backUp (why);
    ASSERT_FALSE (newest.empty()) << why;
    const auto remnant = backups / "20240301-1200 MUP Chords 0.9.2" / "settings" / "MUP_Chords";
    writeBytes (remnant / ".copying", "{\"ha");
    writeBytes (remnant / "a.json", "{}");
    writeBytes (remnant / "b.json", "{}");

    ProcessCopy pruning ([&backups, newest] {
        FileCallHooks hooks;
        bool markerWent = false;
        hooks.beforeRemoving = [&markerWent] (int, const char* name, int) {
            if (markerWent)
                ::raise (SIGKILL);
            markerWent = std::string (name) == ".copying";
        };
        pruneBackups (backups, newest, "MUP Chords", 100);
        return std::string ("never killed");
    });
    EXPECT_NE (pruning.answer(), juce::String ("never killed"));
    EXPECT_EQ (backupNames (backups), std::vector<std::string> { newest.filename().native() }) << "a part of a copy passes for a backup";

    EXPECT_EQ (Updater::backupProblem (options), "");
    EXPECT_EQ (namesIn (backups), std::vector<std::string> { newest.filename().native() });
}

// What a run killed or quit part-way left (a working folder, or a dated folder an earlier version
// was filling) is no backup: the next check or backup removes it, and pruning never counts it.
TEST_F (BackupInUse, WhatACopyCutShortLeftIsRemovedAndNeverCounted)
{
    writeBytes (settings / "preferences.json", "{}");
    const auto& backups = options.backupsDir;
    const auto left = backups / ".unfinished MUP Chords 4242-1";
    writeBytes (left / "settings" / "MUP_Chords" / "presets" / "half.json", "{");
    ::chmod ((left / "settings" / "MUP_Chords" / "presets").c_str(), 0555);
    const auto others = backups / ".unfinished MUP Pellow 4242-1";
    writeBytes (others / "p.json", "{}");
    // An earlier version filled the dated folder itself: one file was being written when it stopped.
    const auto remnant = backups / "20240301-1200 MUP Chords 0.9.2";
    writeBytes (remnant / "settings" / "MUP_Chords" / "a.json", "{}");
    writeBytes (remnant / "settings" / "MUP_Chords" / ".copying", "{\"ha");
    for (const char* whole : { "20240101-1200 MUP Chords 0.9.0", "20240201-1200 MUP Chords 0.9.1" })
        writeBytes (backups / whole / "settings" / "MUP_Chords" / "preferences.json", "{}");
    ::chmod (backups.c_str(), 0700);

    EXPECT_EQ (Updater::backupProblem (options), "");
    EXPECT_FALSE (fs::exists (left)) << "the check removes a working folder left behind";
    EXPECT_TRUE (fs::exists (others)) << "another product's is not this one's to remove";

    options.keepBackups = 2;
    juce::String why;
    const auto made = backUp (why);
    ASSERT_FALSE (made.empty()) << why;
    // The clock says 2023: the new backup's name sorts before the others'.
    EXPECT_EQ (backupNames (backups), (std::vector<std::string> { made.filename().native(), "20240201-1200 MUP Chords 0.9.1" }));
    EXPECT_EQ (namesIn (backups),
               (std::vector<std::string> { ".unfinished MUP Pellow 4242-1", made.filename().native(), "20240201-1200 MUP Chords 0.9.1" }));
}

// A copy stopped part-way (the program quits) leaves nothing behind, whether a backup or the check's
// trial.
TEST_F (BackupInUse, ACopyStoppedPartWayLeavesNothing)
{
    makeManyFiles (settings, 3000);
    for (const bool trial : { true, false })
    {
        Cancellation cancellation;
        BackupFailure failure;
        fs::path made = "not yet";
        // Stopped as the copy comes to its tenth file.
        FileCallHooks hooks;
        std::atomic<int> copies { 0 };
        hooks.beforeRemoving = [&] (int, const char* name, int) {
            if (std::string (name) == ".copying" && ++copies == 10)
                cancellation.cancel();
        };
        std::thread copier ([&] {
            made = makeBackup (options.settingsFolders, options.backupsDir, home, options.productName,
                               backupFolderName (options.now(), options.productName, options.version), trial, failure, &cancellation);
        });
        copier.join();

        EXPECT_EQ (made, fs::path()) << trial;
        EXPECT_EQ (failure.step, BackupFailure::Step::cancelled) << trial << ": the copy ended on its own";
        EXPECT_EQ (namesIn (options.backupsDir), std::vector<std::string>()) << trial;
    }
}

// The updater quits while its check's trial copies the settings: nothing of the trial is left once
// it has gone.
TEST_F (BackupInUse, AnUpdaterThatGoesWhileItsCheckCopiesLeavesNothing)
{
    makeManyFiles (settings, 3000);
    FakeService service ("installer bytes");
    // The trial is held at its tenth file until the updater begins to go (it is then waited for) or
    // until it has gone (it is then left to end on its own).
    for (const bool heldUntilGone : { false, true })
    {
        SCOPED_TRACE (heldUntilGone ? "held until the updater has gone" : "let go as the updater goes");
        struct Hold
        {
            std::mutex lock;
            std::condition_variable changed;
            bool holding = false, letGo = false;
            std::atomic<bool> workerDone { false };

            void release()
            {
                const std::lock_guard<std::mutex> guard (lock);
                letGo = true;
                changed.notify_all();
            }
        };
        const auto hold = std::make_shared<Hold>();
        // The worker's copy of the options, and so this, goes when the worker ends.
        struct Sentinel
        {
            std::shared_ptr<Hold> hold;
            ~Sentinel() { hold->workerDone = true; }
        };
        auto sentinel = std::make_shared<Sentinel>();
        sentinel->hold = hold;
        options.transport = [transport = service.transport(), sentinel] (const juce::String& method, const juce::String& path,
                                                                         const juce::var& body, Cancellation& cancellation) {
            return transport (method, path, body, cancellation);
        };
        sentinel.reset();

        FileCallHooks hooks;
        int copies = 0;
        hooks.beforeRemoving = [hold, &copies] (int, const char* name, int) {
            if (std::string (name) != ".copying" || ++copies != 10)
                return;
            std::unique_lock<std::mutex> guard (hold->lock);
            hold->holding = true;
            hold->changed.notify_all();
            hold->changed.wait (guard, [&hold] { return hold->letGo; });
        };
        {
            auto updater = std::make_unique<Updater> (options);
            options.transport = {};
            updater->checkNow();
            bool held = false;
            {
                std::unique_lock<std::mutex> guard (hold->lock);
                held = hold->changed.wait_for (guard, mup::test::scaled (std::chrono::seconds (30)), [&hold] { return hold->holding; });
            }
            EXPECT_TRUE (held) << "the check's trial never began";
            if (! heldUntilGone)
                hold->release();
            updater.reset();
            hold->release();
        }
        EXPECT_TRUE (mup::test::pumpMessagesUntil ([&hold] { return hold->workerDone.load(); })) << "the check never ended";
        EXPECT_EQ (namesIn (options.backupsDir), std::vector<std::string>());
        EXPECT_EQ (service.downloads.load(), 0);
    }
}

// Settings nested so deep that their copy's path, longer by the backup's folders, is more than the
// system takes in one call while their own path is not: the copy goes through open folders, so it is
// made whole.
TEST_F (BackupInUse, ASettingsTreeDeeperThanThePathOfItsCopyCanNameIsBackedUpWhole)
{
    writeBytes (settings / "preferences.json", "{}");
    const std::string level (30, 'd');
    auto deepest = settings;
    size_t depth = 0;
    // As deep as the settings' own path allows, its deepest file included.
    for (; deepest.native().size() + 1 + level.size() + std::strlen ("/deepest.json") < PATH_MAX; ++depth)
        deepest /= level;
    writeBytes (deepest / "deepest.json", "{\"deep\": true}");

    EXPECT_EQ (Updater::backupProblem (options), "");
    juce::String why;
    const auto made = backUp (why);
    ASSERT_FALSE (made.empty()) << why;
    ASSERT_GT ((copyIn (made) / deepest.lexically_relative (settings)).native().size(), (size_t) PATH_MAX);
    int copy = ::open (copyIn (made).c_str(), O_RDONLY | O_DIRECTORY);
    for (size_t i = 0; i < depth && copy >= 0; ++i)
    {
        const int inner = ::openat (copy, level.c_str(), O_RDONLY | O_DIRECTORY);
        ::close (copy);
        copy = inner;
    }
    ASSERT_GE (copy, 0);
    char content[32] {};
    const int file = ::openat (copy, "deepest.json", O_RDONLY);
    EXPECT_EQ (::read (file, content, sizeof (content)), 14);
    EXPECT_STREQ (content, "{\"deep\": true}");
    ::close (file);
    ::close (copy);

    // Removed folder by folder: the test's home is removed by paths, which the copy's are too long for.
    const int backups = ::open (made.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    removeAt (backups, made.filename().c_str());
    ::close (backups);
}

// With a home folder whose path is not UTF-8, the updater's own files go where the system's path
// leads, and the settings there are backed up.
TEST_F (BackupInUse, WithAHomeFolderNamedInAnotherEncodingTheUpdatersFilesGoWhereItsPathLeads)
{
    const auto other = home / "jos\xe9";
    fs::create_directories (other);
    const auto beside = namesIn (home);
    const ScopedEnvironment atOther ("HOME", other.native());
    const ScopedEnvironment noCacheVariable ("XDG_CACHE_HOME", std::nullopt);
    const auto data = other / ".config" / "MUP_Chords";
    writeBytes (data / "caf\xe9.json", "{\"latin1\": true}");

    auto app = applicationOptions ("1.0.0");
    app.transport = fixedTransport (0, {});
    app.now = options.now;
    {
        Updater updater (app);
        updater.setChecksEnabled (false);
        EXPECT_EQ (updater.options().settingsFile, data / "Updates.json");
        EXPECT_EQ (updater.options().backupsDir, data / "Backups");
        EXPECT_EQ (Updater::defaultSettingsFolders(), std::vector<fs::path> { data });
        EXPECT_EQ (pathOf (updater.options().downloadDir), other / ".cache" / "MUP_Chords" / "MUP Updates");
    }
    EXPECT_TRUE (readBytes (data / "Updates.json").find ("\"checks_enabled\": false") != std::string::npos);
    EXPECT_EQ (namesIn (home), beside) << "nothing is made beside the home folder";

    juce::String error, why;
    const auto made = Updater::backupSettings (app, error, &why);
    ASSERT_FALSE (made.empty()) << why;
    EXPECT_EQ (made.parent_path(), data / "Backups");
    EXPECT_EQ (readBytes (made / ".config" / "MUP_Chords" / "caf\xe9.json"), "{\"latin1\": true}");
}
} // namespace mup::update::test
