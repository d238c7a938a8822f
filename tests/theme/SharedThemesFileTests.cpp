// The user themes file as both applications change it: each save, removal or export reads the file
// again under the lock both take and changes only its own theme in it, whatever was written since
// the library read the file; the themes it leaves alone stay byte for byte as they were.
#include "TextEncodings.h"
#include "ThemeSystemFixture.h"
#include "persistence/AtomicFile.h"
#include "persistence/RecordedFileReports.h"
#include "theme/MupThemeLibrary.h"
#include "theme/MupThemesFileLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using mup::test::readText;
using mup::test::writeText;
using mup::ui::ThemeDefinition;
using mup::ui::ThemeLibrary;
using mup::ui::ThemesFileLock;

class SharedThemesFile : public mup::test::ThemeSystemTest
{
protected:
    void SetUp() override
    {
        // The locks a wait gave up on are remembered process-wide: each test starts as a fresh
        // process does, so that one that ran late cannot let the next go ahead unlocked. It waits
        // the usual while, too, unless it asks for patience.
        ThemesFileLock::forgetGivenUpLocksForTesting();
        ThemesFileLock::setPatienceForTesting (std::nullopt);
        ThemeSystemTest::SetUp();
    }

    static ThemeDefinition plainTheme (const std::string& id, juce::uint32 window = 0xFF336699)
    {
        ThemeDefinition definition;
        definition.id = id;
        definition.name = "Name of " + id;
        definition.description = "Description of " + id;
        definition.inspiration = "Inspiration of " + id;
        definition.palette = mup::ui::defaultThemePalette();
        definition.palette.slots[0] = mup::ui::makePaletteSlot ("Ground", juce::Colour (window));
        definition.assignments["surface.window"] = { 0, mup::ui::PaletteVariant::Base, 1.0f };
        return definition;
    }

    static MupThemeJson::ThemeFile fileHolding (const std::vector<ThemeDefinition>& definitions)
    {
        MupThemeJson::ThemeFile file;
        for (const auto& d : definitions)
        {
            file.themes.push_back ({ d.id, d.name, d.description, d.inspiration });
            file.definitions.emplace (d.id, d);
        }
        return file;
    }

    std::vector<std::string> idsOnDisk() const
    {
        std::vector<std::string> ids;
        if (const auto file = MupThemeJson::loadFromFile (userFile))
            for (const auto& row : file->themes)
                ids.push_back (row.id);
        return ids;
    }

    juce::Colour windowOnDisk (const std::string& id) const
    {
        const auto file = MupThemeJson::loadFromFile (userFile);
        return file ? file->definitions.at (id).palette.slots[0].base : juce::Colour();
    }

    std::string error;
};

/** While it lives, a change waits for the lock as long as it takes. The holders that tests wait for
    keep the lock a while and write through an fsync, which on a slow disk may take longer than a
    change usually waits: that slows such a test, and must not fail it. */
class PatientChanges
{
public:
    PatientChanges() { ThemesFileLock::setPatienceForTesting (std::chrono::minutes (2)); }
    ~PatientChanges() { ThemesFileLock::setPatienceForTesting (std::nullopt); }

    PatientChanges (const PatientChanges&) = delete;
    PatientChanges& operator= (const PatientChanges&) = delete;
};

/** Who takes the themes lock: a program of this build, which names itself in the lock file; one of
    an older build, which takes a plain lock on the same file and writes nothing into it; a lock of
    this process; a program of this build in a pid namespace and /proc of its own, as a sandbox
    runs one; or one whose process this machine cannot look up (on another computer sharing the
    home folder), which names itself by a line it is given and clears it as it lets go. */
enum class LockTaker
{
    thisBuild,
    olderBuild,
    thisProcess,
    inAPidNamespace,
    inAPidNamespaceSeeingThisProc, // a sandbox that mounts no /proc of its own
    elsewhere,
};

/** The themes lock as a program of this build or of an older one holds it. */
class ProgramsLock
{
public:
    ProgramsLock (LockTaker taker, const juce::File& themesFile, const std::string& line)
    {
        if (taker != LockTaker::olderBuild && taker != LockTaker::elsewhere)
        {
            current.emplace (themesFile);
            return;
        }
        older = ::open (ThemesFileLock::lockFileFor (themesFile).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (older >= 0 && ::flock (older, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (older);
            older = -1;
        }
        if (older >= 0 && taker == LockTaker::elsewhere)
        {
            named = ::pwrite (older, line.data(), line.size(), 0) == (ssize_t) line.size();
            if (! named)
            {
                ::close (older);
                older = -1;
            }
        }
    }

    ~ProgramsLock()
    {
        if (older < 0)
            return;
        if (named)
            (void) ::ftruncate (older, 0);
        ::close (older);
    }

    ProgramsLock (const ProgramsLock&) = delete;
    ProgramsLock& operator= (const ProgramsLock&) = delete;

    bool isHeld() const { return current ? current->isHeld() : older >= 0; }

private:
    std::optional<ThemesFileLock> current;
    int older = -1;
    bool named = false;
};

/** Forks this process into a pid namespace of its own with a /proc of its own, as a sandbox starts
    a program: the ids there, its own 1 among them, are not this machine's. 0 in the new process,
    and its id here in this one; -1 where no such namespace can be made (it takes the superuser). */
pid_t forkIntoAPidNamespace (bool withItsOwnProc = true)
{
    const int own = ::open ("/proc/self/ns/pid", O_RDONLY | O_CLOEXEC);
    if (own < 0)
        return -1;
    pid_t pid = -1;
    if (::unshare (CLONE_NEWPID) == 0)
    {
        pid = ::fork();
        if (pid == 0)
        {
            const bool ownProc = ! withItsOwnProc
                                 || (::unshare (CLONE_NEWNS) == 0 && ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                                     && ::mount ("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0);
            if (! ownProc)
                ::_exit (3);
            ::close (own);
            return 0;
        }
        // This process's later children start beside it again.
        if (::setns (own, CLONE_NEWPID) != 0)
            ADD_FAILURE() << "back to this process's own pid namespace: " << std::strerror (errno);
    }
    ::close (own);
    return pid;
}

bool pidNamespacesCanBeMadeHere()
{
    const pid_t probe = forkIntoAPidNamespace();
    if (probe == 0)
        ::_exit (0);
    int status = 0;
    return probe > 0 && ::waitpid (probe, &status, 0) == probe && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

/** Another program, forked from this one as it starts: it takes the themes lock as `taker` does
    (naming itself `line` where it is elsewhere), says that it holds it, runs `whileHolding` and
    ends, letting go of the lock; unless it is killed first. */
class OtherProgram
{
public:
    OtherProgram (LockTaker taker, const juce::File& themesFile, const std::function<bool()>& whileHolding, const std::string& line = {})
    {
        int channel[2] = { -1, -1 };
        if (::pipe (channel) != 0)
            return;
        pid = taker == LockTaker::inAPidNamespace                 ? forkIntoAPidNamespace()
              : taker == LockTaker::inAPidNamespaceSeeingThisProc ? forkIntoAPidNamespace (false)
                                                                  : ::fork();
        if (pid == 0)
        {
            ::close (channel[0]);
            ThemesFileLock::forgetGivenUpLocksForTesting();
            bool wentWell = false;
            {
                const ProgramsLock lock (taker, themesFile, line);
                const char said = 'y';
                wentWell = lock.isHeld() && ::write (channel[1], &said, 1) == 1 && whileHolding();
            }
            ::_exit (wentWell ? 0 : 1);
        }
        ::close (channel[1]);
        char said = 0;
        holds = pid > 0 && ::read (channel[0], &said, 1) == 1;
        ::close (channel[0]);
    }

    ~OtherProgram() { kill(); }

    OtherProgram (const OtherProgram&) = delete;
    OtherProgram& operator= (const OtherProgram&) = delete;

    /** Killed, as a stopped program is ended: nothing of its own runs on the way out. */
    void kill()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        ::waitpid (pid, nullptr, 0);
        pid = -1;
    }

    /** Waits for it to end by itself: whether all it did went well. */
    bool finish()
    {
        int status = 0;
        const bool ended = pid > 0 && ::waitpid (pid, &status, 0) == pid;
        pid = -1;
        return ended && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }

    /** Its process id here. */
    pid_t id() const noexcept { return pid; }

    bool holds = false;

private:
    pid_t pid = -1;
};

/** What a stopped program does while it holds the lock. */
bool holdForever()
{
    for (;;)
        ::pause();
}

/** A theme's block of version-6 text per id, in file order. */
std::vector<std::pair<std::string, std::string>> themeBlocks (const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> blocks;
    const std::string start = "\r\n    {\r\n", end = "\r\n    }";
    for (auto at = text.find (start); at != std::string::npos; at = text.find (start, at + 1))
    {
        const auto stop = text.find (end, at + start.size());
        const auto block = text.substr (at + start.size(), stop - at - start.size());
        const auto idAt = block.find ("\"id\": \"") + 7;
        blocks.emplace_back (block.substr (idAt, block.find ('"', idAt) - idAt), block);
    }
    return blocks;
}

/** A lock file that is not the lock's alone is only locked: a program of this build takes the
    lock on it, keeps it a while and writes the themes file last; a change waits for it and then
    takes the lock itself. `bytesOf` reads what the file holds: the same bytes all the while. */
void expectOnlyLocked (const juce::File& themesFile, const std::function<std::string()>& bytesOf)
{
    const auto before = bytesOf();
    const PatientChanges patient;
    const std::string lastWrite = "written just before letting go";
    OtherProgram holder (LockTaker::thisBuild, themesFile, [themesFile, lastWrite] {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return themesFile.replaceWithText (lastWrite);
    });
    ASSERT_TRUE (holder.holds);
    EXPECT_EQ (bytesOf(), before) << "its holder wrote into it";
    {
        const ThemesFileLock change (themesFile);
        EXPECT_TRUE (change.isHeld()) << "went ahead without the lock";
        EXPECT_FALSE (change.gaveUpWaiting());
        EXPECT_EQ (readText (themesFile), lastWrite) << "held while the other holder still had it";
        EXPECT_EQ (bytesOf(), before) << "its holder wrote into it";
    }
    EXPECT_TRUE (holder.finish());
    EXPECT_EQ (bytesOf(), before) << "emptied or written when let go";
}

/** Gives up waiting on a program that `taker` starts (naming itself `stuckLine` where it is
    elsewhere) and that keeps the lock: later changes go ahead at once while it holds it. Then it is
    ended as a stopped program is, its line left as it was, and the next such program (`nextLine`)
    takes the lock, keeps it a while and writes the themes file last: a change waits for that one. */
void expectToldApart (const juce::File& themesFile, LockTaker taker, const std::string& stuckLine, const std::string& nextLine)
{
    writeText (themesFile, "as it was");
    OtherProgram stuck (taker, themesFile, holdForever, stuckLine);
    ASSERT_TRUE (stuck.holds);
    {
        const ThemesFileLock gaveUp (themesFile);
        ASSERT_TRUE (gaveUp.gaveUpWaiting());
    }
    for (int later = 0; later < 2; ++later)
    {
        const ThemesFileLock change (themesFile);
        EXPECT_FALSE (change.isHeld());
        EXPECT_FALSE (change.gaveUpWaiting()) << "change " << later << " waited again on the holder given up on";
    }
    stuck.kill();

    const PatientChanges patient;
    const std::string lastWrite = "written just before letting go";
    const auto keepAWhileThenWrite = [themesFile, lastWrite] {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        return themesFile.replaceWithText (lastWrite);
    };
    OtherProgram next (taker, themesFile, keepAWhileThenWrite, nextLine);
    ASSERT_TRUE (next.holds);
    {
        const ThemesFileLock change (themesFile);
        EXPECT_TRUE (change.isHeld()) << "went ahead without the lock";
        EXPECT_FALSE (change.gaveUpWaiting());
        EXPECT_EQ (readText (themesFile), lastWrite) << "held while the other holder still had it";
    }
    EXPECT_TRUE (next.finish());
}

} // namespace

TEST_F (SharedThemesFile, ASaveOverAFileDamagedSinceItWasReadKeepsTheThemesItRead)
{
    writeText (userFile, MupThemeJson::toVersion6Text (fileHolding ({ plainTheme ("one"), plainTheme ("two") })));
    ThemeLibrary library;
    const std::string damaged = "{ \"version\": 6, \"themes\": [ { \"id\": \"half-writ";
    writeText (userFile, damaged);

    mup::RecordedFileReports recorded;
    ASSERT_TRUE (library.save (plainTheme ("three"), error)) << error;
    EXPECT_EQ (idsOnDisk(), (std::vector<std::string> { "one", "two", "three" }));
    EXPECT_TRUE (library.isUserDefined ("one"));

    // The damaged file itself is kept aside first, as every write over one keeps it.
    const auto copies = folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (readText (copies[0]), damaged);
    EXPECT_EQ (recorded.reports().size(), 1u);
}

TEST_F (SharedThemesFile, TextsASaveLeavesEmptyStayAsTheFileHoldsThemNow)
{
    ThemeLibrary library;
    // The other application renames a built-in theme after this library was read.
    auto renamed = *library.definitionFor ("granny");
    renamed.name = "Granny Smith";
    renamed.description = "Apple green";
    renamed.inspiration = "An orchard";
    writeText (userFile, MupThemeJson::toVersion6Text (fileHolding ({ renamed })));

    auto edit = *library.definitionFor ("granny");
    edit.name.clear();
    edit.description.clear();
    edit.inspiration.clear();
    edit.palette.slots[2].base = juce::Colour (0xFF0A0B0C);
    ASSERT_TRUE (library.save (edit, error)) << error;

    const auto saved = MupThemeJson::loadFromFile (userFile)->definitions.at ("granny");
    EXPECT_EQ (saved.name, "Granny Smith");
    EXPECT_EQ (saved.description, "Apple green");
    EXPECT_EQ (saved.inspiration, "An orchard");
    EXPECT_EQ (saved.palette.slots[2].base, juce::Colour (0xFF0A0B0C));
}

TEST_F (SharedThemesFile, RemovingAThemeTheOtherApplicationRemovedAlreadySucceeds)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> otherApplication;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        { "it removed that theme", [] (const juce::File& f) { writeText (f, MupThemeJson::toVersion6Text (fileHolding ({ plainTheme ("keep") }))); }, { "keep" } },
        { "it removed every user theme", [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); }, {} },
        { "it restored a first state without user themes", [] (const juce::File& f) { writeText (f, ""); }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeText (userFile, MupThemeJson::toVersion6Text (fileHolding ({ plainTheme ("gone"), plainTheme ("keep") })));
        ThemeLibrary library;
        ASSERT_TRUE (library.isUserDefined ("gone"));
        c.otherApplication (userFile);
        const auto before = userFile.existsAsFile() ? readText (userFile) : std::string ("(none)");

        ASSERT_TRUE (library.remove ("gone", error)) << error;
        EXPECT_TRUE (error.empty());
        EXPECT_FALSE (library.contains ("gone"));
        EXPECT_EQ (idsOnDisk(), c.left);
        if (c.left.empty())
        {
            EXPECT_EQ (userFile.existsAsFile() ? readText (userFile) : std::string ("(none)"), before) << "nothing to write";
        }
        EXPECT_EQ (MupDesign::themeDisplayName ("gone"), "gone") << "the catalogue no longer lists it";
    }
}

TEST_F (SharedThemesFile, AChangeWaitsForTheOtherApplicationsWriteAndKeepsIt)
{
    // The other application read the file before this change and writes its own theme into what it
    // read; it holds the lock from its reading to its writing, and looks a while for a write of
    // this process in between, which would be lost under its own.
    struct Case
    {
        const char* what;
        std::function<bool (ThemeLibrary&, std::string&)> change;
        std::vector<std::string> expected;
    };
    const PatientChanges patient;
    const Case cases[] = {
        { "a save", [] (ThemeLibrary& l, std::string& e) { return l.save (plainTheme ("mine"), e); }, { "a", "b", "theirs", "mine" } },
        { "a removal", [] (ThemeLibrary& l, std::string& e) { return l.remove ("a", e); }, { "b", "theirs" } },
        { "the catalogue's export", [] (ThemeLibrary&, std::string&) { return MupDesign::exportThemeToJson ("mine", MupDesign::colorsFor ("natural")); }, { "a", "b", "theirs", "mine" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto start = MupThemeJson::toVersion6Text (fileHolding ({ plainTheme ("a"), plainTheme ("b") }));
        writeText (userFile, start);
        ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
        ThemeLibrary library;
        const auto theirs = MupThemeJson::toVersion6Text (fileHolding ({ plainTheme ("a"), plainTheme ("b"), plainTheme ("theirs") }));

        std::atomic<bool> started { false }, locked { false };
        std::thread otherApplication ([&] {
            const mup::ui::ThemesFileLock lock (userFile);
            locked = lock.isHeld();
            started = true;
            const auto lookUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
            std::string now;
            while (std::chrono::steady_clock::now() < lookUntil && mup::readWholeFile (userFile.getFullPathName().toStdString(), now) && now == start)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            mup::writeFileAtomically (userFile.getFullPathName().toStdString(), theirs);
        });
        while (! started)
            std::this_thread::yield();
        EXPECT_TRUE (locked);

        const bool changed = c.change (library, error);
        otherApplication.join();
        ASSERT_TRUE (changed) << error;
        EXPECT_EQ (idsOnDisk(), c.expected);
    }
}

TEST_F (SharedThemesFile, ALockThatIsNeverLetGoDelaysAChangeOnlyBriefly)
{
    ThemeLibrary library;
    const mup::ui::ThemesFileLock stuck (userFile);
    ASSERT_TRUE (stuck.isHeld());
    EXPECT_EQ (mup::ui::ThemesFileLock::lockFileFor (userFile).getFileName(), ".themes.json.lock") << "hidden from settings backups";

    ASSERT_TRUE (library.save (plainTheme ("mine"), error)) << error;
    EXPECT_EQ (idsOnDisk(), std::vector<std::string> { "mine" });
}

// Whatever stands at the lock file's path (a file edited or filled by hand, bytes that are no text,
// a named pipe, a folder), a change neither waits on it nor fails for it; a file there is taken as the
// lock file, and anything else is left as it is.
TEST_F (SharedThemesFile, WhateverStandsAtTheLockFilesPathAChangeGoesOnAtOnce)
{
    const auto lockPath = ThemesFileLock::lockFileFor (userFile).getFullPathName().toStdString();
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        bool isFile;
    };
    const auto file = [&lockPath] (std::string bytes) {
        return [&lockPath, bytes] {
            mup::test::writeText (juce::File (lockPath), bytes);
            return true;
        };
    };
    const Case cases[] = {
        { "a holder's line cut short", file ("mup-themes-lock 12"), true },
        { "a holder's line with a missing space", file ("mup-themes-lock 1 2\n"), true },
        { "text after a holder's line", file ("mup-themes-lock 1 2 3\n{}"), true },
        { "a stray byte that is no text", file ("mup-themes-lock \xe0 1 2 3\n"), true },
        { "a megabyte", file (std::string (1 << 20, 'x')), true },
        { "a named pipe", [&lockPath] { return ::mkfifo (lockPath.c_str(), 0644) == 0; }, false },
        { "a folder", [&lockPath] { return ::mkdir (lockPath.c_str(), 0755) == 0; }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::filesystem::remove_all (lockPath);
        userFile.deleteFile();
        ASSERT_TRUE (c.make());
        {
            const ThemesFileLock lock (userFile);
            EXPECT_FALSE (lock.gaveUpWaiting());
            EXPECT_TRUE (lock.isHeld() || ! c.isFile);
        }
        ThemeLibrary library;
        ASSERT_TRUE (library.save (plainTheme ("mine"), error)) << error;
        EXPECT_EQ (idsOnDisk(), std::vector<std::string> { "mine" });
        struct stat info
        {
        };
        ASSERT_EQ (::lstat (lockPath.c_str(), &info), 0);
        EXPECT_EQ (S_ISREG (info.st_mode), c.isFile) << "anything else is left as it is";
    }
    std::filesystem::remove_all (lockPath);
}

// The lock file as another name of a file of the user's (a hard link made by hand, or by a tool
// that links what it copies): taking the lock on it and letting go leave that file as it was.
TEST_F (SharedThemesFile, ALockFileThatIsAnotherNameOfAUsersFileIsOnlyLocked)
{
    const auto notes = folder.getChildFile ("notes.txt");
    writeText (notes, "the user's own notes, which a lock must not empty\n");
    const auto lockFile = ThemesFileLock::lockFileFor (userFile);
    ASSERT_EQ (::link (notes.getFullPathName().toRawUTF8(), lockFile.getFullPathName().toRawUTF8()), 0);
    expectOnlyLocked (userFile, [notes] { return readText (notes); });
}

// A name given to the lock file while the lock is held (a backup that links what it copies) keeps
// what the file held then when the lock is let go.
TEST_F (SharedThemesFile, ANameGivenToTheLockFileWhileItIsHeldKeepsWhatItHolds)
{
    const auto copy = folder.getChildFile ("backup of the lock file");
    std::string held;
    {
        const ThemesFileLock lock (userFile);
        ASSERT_TRUE (lock.isHeld());
        const auto lockFile = ThemesFileLock::lockFileFor (userFile);
        ASSERT_EQ (::link (lockFile.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()), 0);
        held = readText (copy);
        ASSERT_FALSE (held.empty()) << "its holder names itself";
    }
    EXPECT_EQ (readText (copy), held);
}

// A lock file of another user's (left by a program run as someone else) is locked and left as it is.
TEST_F (SharedThemesFile, ALockFileOfAnotherUserIsOnlyLocked)
{
    const auto lockFile = ThemesFileLock::lockFileFor (userFile);
    writeText (lockFile, "mup-themes-lock 1 2 3\n");
    const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    const uid_t someoneElse = ::geteuid() == 65534 ? 65533 : 65534;
    const bool given = ::fchown (fd, someoneElse, (gid_t) -1) == 0;
    ::close (fd);
    if (! given)
        GTEST_SKIP() << "only the superuser can give a file to another user";
    expectOnlyLocked (userFile, [lockFile] { return readText (lockFile); });
}

// A program that holds the lock and never lets go (stopped, or stuck) holds up one change, not each:
// later changes go ahead at once while it still holds it, and wait again only once the lock was free
// and another holder took it.
TEST_F (SharedThemesFile, AStuckHolderOfTheLockHoldsUpOnlyTheFirstChange)
{
    ThemeLibrary library;
    auto stuck = std::make_unique<mup::ui::ThemesFileLock> (userFile);
    ASSERT_TRUE (stuck->isHeld());
    {
        const mup::ui::ThemesFileLock first (userFile);
        EXPECT_FALSE (first.isHeld());
        EXPECT_TRUE (first.gaveUpWaiting());
    }
    for (int save = 0; save < 3; ++save)
    {
        const mup::ui::ThemesFileLock later (userFile);
        EXPECT_FALSE (later.isHeld());
        EXPECT_FALSE (later.gaveUpWaiting()) << "change " << save << " waited on the same holder again";
    }
    ASSERT_TRUE (library.save (plainTheme ("mine"), error)) << error;
    EXPECT_EQ (idsOnDisk(), std::vector<std::string> { "mine" });

    stuck.reset();
    {
        const mup::ui::ThemesFileLock free (userFile);
        EXPECT_TRUE (free.isHeld());
    }
    stuck = std::make_unique<mup::ui::ThemesFileLock> (userFile);
    ASSERT_TRUE (stuck->isHeld());
    const mup::ui::ThemesFileLock afterANewHolder (userFile);
    EXPECT_FALSE (afterANewHolder.isHeld());
    EXPECT_TRUE (afterANewHolder.gaveUpWaiting()) << "a lock found free since is waited for again";
}

// Once a wait gave up on a holder, changes go ahead at once only while that holder still holds the
// lock. Once it is gone, whoever takes the lock next is waited for, a program of this build or one of
// an older build that names no holder, and the change then takes the lock.
TEST_F (SharedThemesFile, OnceTheHolderGivenUpOnIsGoneTheNextHolderIsWaitedFor)
{
    struct Case
    {
        const char* what;
        LockTaker stuck, next;
    };
    const Case cases[] = {
        { "a program of this build, killed; then another of this build", LockTaker::thisBuild, LockTaker::thisBuild },
        { "a program of this build, killed; then one of an older build", LockTaker::thisBuild, LockTaker::olderBuild },
        { "a program of an older build, killed; then one of this build", LockTaker::olderBuild, LockTaker::thisBuild },
        { "a lock of this process, let go; then a program of an older build", LockTaker::thisProcess, LockTaker::olderBuild },
    };
    int row = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("case-" + juce::String (row++)).getChildFile ("themes.json");
        writeText (file, "as it was");

        std::optional<OtherProgram> stuckProgram;
        std::optional<ThemesFileLock> stuckHere;
        if (c.stuck == LockTaker::thisProcess)
        {
            ASSERT_TRUE (stuckHere.emplace (file).isHeld());
        }
        else
        {
            ASSERT_TRUE (stuckProgram.emplace (c.stuck, file, holdForever).holds);
        }
        {
            const ThemesFileLock gaveUp (file);
            ASSERT_TRUE (gaveUp.gaveUpWaiting());
        }
        stuckProgram.reset();
        stuckHere.reset();

        // The next holder keeps the lock a while and writes the file as the last thing it does
        // before it lets go.
        const PatientChanges patient;
        const std::string lastWrite = "written just before letting go";
        OtherProgram next (c.next, file, [file, lastWrite] {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            return file.replaceWithText (lastWrite);
        });
        ASSERT_TRUE (next.holds);
        {
            const ThemesFileLock change (file);
            EXPECT_TRUE (change.isHeld()) << "went ahead without the lock";
            EXPECT_FALSE (change.gaveUpWaiting());
            EXPECT_EQ (readText (file), lastWrite) << "held while the other holder still had it";
        }
        EXPECT_TRUE (next.finish());
    }
}

// Changes go ahead at once only while the lock file names the holder given up on, in full: what is
// in it otherwise is read as bytes, only so far, and taken for another holder, which is waited for.
TEST_F (SharedThemesFile, OnlyTheHolderGivenUpOnNamedInFullIsNotWaitedFor)
{
    struct Case
    {
        const char* what;
        std::function<std::string (std::string named)> lockFileHolds;
    };
    const Case cases[] = {
        { "the same process, another taking of the lock", [] (std::string named) {
             if (const auto at = named.find_last_of ("0123456789"); at != std::string::npos)
                 named[at] = named[at] == '1' ? '2' : '1';
             return named;
         } },
        { "its name, then more than any holder writes, in bytes that are not text", [] (std::string named) { return named + std::string (1 << 20, '\xff'); } },
        { "numbers past their range, among bytes that are not text", [] (const std::string&) { return std::string ("mup-themes-lock 99999999999999999999999 \xc3\x28 18446744073709551616\n"); } },
    };
    int row = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("case-" + juce::String (row++)).getChildFile ("themes.json");
        writeText (file, "as it was");
        const auto lockFile = ThemesFileLock::lockFileFor (file).getFullPathName().toStdString();

        std::optional<ThemesFileLock> stuck;
        ASSERT_TRUE (stuck.emplace (file).isHeld());
        std::string named;
        ASSERT_TRUE (mup::readWholeFile (lockFile, named));
        {
            const ThemesFileLock gaveUp (file);
            ASSERT_TRUE (gaveUp.gaveUpWaiting());
        }
        stuck.reset();
        {
            // In place: a file renamed over the lock file would be another lock.
            std::ofstream bytes (lockFile, std::ios::binary | std::ios::trunc);
            bytes << c.lockFileHolds (named);
            ASSERT_TRUE (bytes.good());
        }

        const PatientChanges patient;
        const std::string lastWrite = "written just before letting go";
        OtherProgram next (LockTaker::olderBuild, file, [file, lastWrite] {
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            return file.replaceWithText (lastWrite);
        });
        ASSERT_TRUE (next.holds);
        {
            const ThemesFileLock change (file);
            EXPECT_TRUE (change.isHeld()) << "went ahead without the lock";
            EXPECT_EQ (readText (file), lastWrite) << "held while the other holder still had it";
        }
        EXPECT_TRUE (next.finish());
    }
}

// A holder whose process this machine cannot look up (on another computer sharing the home folder,
// or in a pid namespace of its own, as a sandbox runs a program) is told by its line as it stands:
// once a wait gave up on one, changes go ahead at once while it holds the lock, and another such
// holder is waited for, though neither process can be found here.
TEST_F (SharedThemesFile, HoldersWhoseProcessesCannotBeLookedUpHereAreToldApartByTheirLines)
{
    // No process here has an id past the largest this machine gives; this machine's first
    // process has had its id since before any holder elsewhere started.
    long long largestId = 0;
    ASSERT_TRUE (std::ifstream ("/proc/sys/kernel/pid_max") >> largestId);
    const auto unseen = std::to_string (largestId + 1), otherUnseen = std::to_string (largestId + 2);
    const auto afterAll = std::to_string (std::numeric_limits<unsigned long long>::max());
    const auto line = [] (const std::string& process, const std::string& started, const std::string& take) {
        return "mup-themes-lock " + process + " " + started + " " + take + "\n";
    };
    struct Case
    {
        const char* what;
        std::string stuck, next;
    };
    const Case cases[] = {
        { "another process", line (unseen, "5000", "7"), line (otherUnseen, "5000", "7") },
        { "a process given the same id later", line (unseen, "5000", "7"), line (unseen, "5001", "7") },
        { "another taking of the lock by the same process", line (unseen, "5000", "7"), line (unseen, "5000", "8") },
        { "an id that a process here has had since before either started", line ("1", afterAll, "7"), line ("1", afterAll, "8") },
    };
    int row = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectToldApart (folder.getChildFile ("case-" + juce::String (row++)).getChildFile ("themes.json"), LockTaker::elsewhere, c.stuck, c.next);
    }
}

TEST_F (SharedThemesFile, HoldersInPidNamespacesOfTheirOwnAreToldApart)
{
    if (! pidNamespacesCanBeMadeHere())
        GTEST_SKIP() << "no pid namespace can be made here";
    // Both are process 1 where they run, and this machine's process 1 is neither.
    expectToldApart (userFile, LockTaker::inAPidNamespace, {}, {});
}

TEST_F (SharedThemesFile, AHolderInAPidNamespaceThatSeesThisMachinesProcNamesItsOwnStartTime)
{
    if (! pidNamespacesCanBeMadeHere())
        GTEST_SKIP() << "no pid namespace can be made here";
    // Process 1 where it runs; this machine's /proc names this machine's process 1 by that id.
    OtherProgram holder (LockTaker::inAPidNamespaceSeeingThisProc, userFile, holdForever);
    ASSERT_TRUE (holder.holds);
    std::ifstream stat ("/proc/" + std::to_string (holder.id()) + "/stat");
    const std::string statLine ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    auto fields = juce::StringArray::fromTokens (juce::String (statLine).fromLastOccurrenceOf (")", false, false), " ", {});
    fields.removeEmptyStrings();
    ASSERT_GT (fields.size(), 19);
    const auto started = fields[19]; // the 22nd field of the whole line
    const auto line = juce::String (readText (ThemesFileLock::lockFileFor (userFile)));
    EXPECT_EQ (line.upToFirstOccurrenceOf (" ", false, false), "mup-themes-lock");
    EXPECT_EQ (line.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false), "1");
    EXPECT_EQ (juce::StringArray::fromTokens (line.trim(), " ", {})[2], started) << line;
}

// As it was met: a save gave up on a stopped program, the program was ended, and the other
// application took the lock for its own save. A save then waits for that one and keeps its theme.
TEST_F (SharedThemesFile, ASaveAfterAStoppedProgramIsEndedWaitsForTheOtherApplicationsSave)
{
    writeText (userFile, MupThemeJson::toVersion6Text (fileHolding ({ plainTheme ("a"), plainTheme ("b") })));
    ThemeLibrary library;
    {
        const OtherProgram stopped (LockTaker::thisBuild, userFile, holdForever);
        ASSERT_TRUE (stopped.holds);
        ASSERT_TRUE (library.save (plainTheme ("first"), error)) << error;
    }
    const PatientChanges patient;

    // The other application reads the file under the lock, looks a while for a write of this
    // process in between, which its own would lose, and writes its theme into what it read.
    const auto file = userFile;
    OtherProgram otherApplication (LockTaker::thisBuild, file, [file] {
        const auto read = readText (file);
        auto record = MupThemeJson::loadFromFile (file);
        if (! record)
            return false;
        const auto theirs = plainTheme ("theirs");
        record->themes.push_back ({ theirs.id, theirs.name, theirs.description, theirs.inspiration });
        record->definitions.emplace (theirs.id, theirs);
        const auto lookUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
        while (std::chrono::steady_clock::now() < lookUntil && readText (file) == read)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return mup::writeFileAtomically (file.getFullPathName().toStdString(), MupThemeJson::toVersion6Text (*record));
    });
    ASSERT_TRUE (otherApplication.holds);

    ASSERT_TRUE (library.save (plainTheme ("mine"), error)) << error;
    EXPECT_TRUE (otherApplication.finish());
    EXPECT_EQ (idsOnDisk(), (std::vector<std::string> { "a", "b", "first", "theirs", "mine" }));
}

TEST_F (SharedThemesFile, ChangesKeepEveryOtherThemeAsTheWriterWroteItByteForByte)
{
    // Themes of every kind the writer writes: awkward texts, every slot and variant, alpha values
    // around the threshold and down to the smallest, a theme listed twice.
    std::mt19937 random (20240611u);
    const auto pick = [&random] (const auto& pool) { return pool[std::uniform_int_distribution<size_t> (0, std::size (pool) - 1) (random)]; };
    const std::string texts[] = { "", "Plain", mup::test::awkwardText(), "caf\xc3\xa9 \xe2\x99\xad \xf0\x9f\x8e\xb9", "\"quoted\" \\ back", std::string (300, 'w') };
    const float alphas[] = { 1.0f, 0.999f, 0.9989f, 0.5f, 0.0f, 1.0e-7f, 3.0e-6f, 56.0f / 255.0f, 140.0f / 255.0f, 1.0f / 255.0f };

    std::vector<ThemeDefinition> written;
    for (int t = 0; t < 24; ++t)
    {
        ThemeDefinition d;
        d.id = "t" + std::to_string (t) + (t % 3 == 0 ? "-x" : "_y");
        d.name = pick (texts);
        d.description = pick (texts);
        d.inspiration = pick (texts);
        d.palette = mup::ui::defaultThemePalette();
        for (auto& slot : d.palette.slots)
        {
            slot.name = pick (texts);
            for (auto* colour : { &slot.dark, &slot.base, &slot.light })
                *colour = juce::Colour (0xFF000000u | (juce::uint32) (random() & 0xFFFFFFu));
        }
        for (const auto& token : mup::ui::tokenCatalogue())
            if (random() % 4 != 0)
            {
                const float alpha = random() % 3 == 0 ? std::uniform_real_distribution<float> (0.0f, 1.0f) (random) : pick (alphas);
                d.assignments[std::string (token.id)] = { (std::int32_t) (random() % 16), (mup::ui::PaletteVariant) (random() % 3), alpha };
            }
        written.push_back (std::move (d));
    }
    auto file = fileHolding (written);
    file.themes.push_back (file.themes[3]); // listed twice

    const auto text = MupThemeJson::toVersion6Text (file);
    writeText (userFile, text);
    ASSERT_EQ (themeBlocks (text).size(), 25u);

    // Read exactly as written: texts and colours, every alpha the writer writes, nothing to warn of.
    const auto read = MupThemeJson::loadFromFile (userFile);
    ASSERT_TRUE (read.has_value());
    for (const auto& d : written)
    {
        auto expected = d;
        for (auto& [token, assignment] : expected.assignments)
            if (assignment.alpha >= 0.999f)
                assignment.alpha = 1.0f; // the threshold above which no "alpha" is written
        const auto& back = read->definitions.at (d.id);
        EXPECT_EQ (back.name, expected.name) << d.id;
        EXPECT_EQ (back.description, expected.description) << d.id;
        EXPECT_EQ (back.inspiration, expected.inspiration) << d.id;
        EXPECT_EQ (back.palette, expected.palette) << d.id;
        EXPECT_EQ (back.assignments, expected.assignments) << d.id;
        EXPECT_TRUE (back.warnings.empty()) << d.id;
    }
    EXPECT_EQ (MupThemeJson::toVersion6Text (*read), text);

    // A library that read the file changes three themes: every other one stays as it was written,
    // in its place.
    ThemeLibrary library;
    auto changed = written[5];
    changed.palette.slots[9].base = juce::Colour (0xFF0A0B0C);
    ASSERT_TRUE (library.save (changed, error)) << error;
    ASSERT_TRUE (library.save (plainTheme ("added"), error)) << error;
    ASSERT_TRUE (library.remove (written[7].id, error)) << error;

    auto expected = themeBlocks (text);
    const auto blockOf = [] (const std::string& t, const std::string& id) {
        for (const auto& [blockId, block] : themeBlocks (t))
            if (blockId == id)
                return block;
        return std::string();
    };
    const auto now = readText (userFile);
    for (auto& [id, block] : expected)
        if (id == changed.id)
            block = blockOf (now, id);
    std::erase_if (expected, [&] (const auto& entry) { return entry.first == written[7].id; });
    expected.emplace_back ("added", blockOf (now, "added"));
    EXPECT_NE (blockOf (now, changed.id), blockOf (text, changed.id));
    EXPECT_TRUE (themeBlocks (now) == expected);
}
