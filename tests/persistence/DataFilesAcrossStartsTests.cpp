// The data files as the programs meet them start after start: a damaged file is kept aside and told
// of once, not at every start, since the copies beside it are the record of what was kept; and
// something that is no file in a data file's place (a named pipe) never holds a program up: it is
// refused, the defaults stand in, and the user is told why.
#include "DamagedDataFiles.h"
#include "NamedPipes.h"
#include "TestFiles.h"
#include "UnreadableFile.h"
#include "persistence/AtomicFile.h"
#include "persistence/DamagedFilesAtStart.h"
#include "persistence/DataFileGuard.h"
#include "persistence/FrameworkJson.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/ProgressionPresets.h"
#include "persistence/RecordedFileReports.h"
#include "persistence/SynthPresets.h"
#include "theme/MupThemeJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mup::test::readFile;
using mup::test::writeFile;

namespace
{
// The update settings are read as their reader reads them; they are not among the files told of
// at start.
constexpr std::size_t kUpdateSettingsLimit = 64 << 10;

// One kind of file the programs keep in the data folder: how a start reads it and how a save writes
// it. Each write puts in a new preset, key or setting.
struct KindOfFile
{
    std::string name;
    std::string damaged; // a damaged text of it
    std::function<void()> read;
    std::function<bool()> write;
};

std::vector<KindOfFile> everyKindOfFile()
{
    const auto damaged = mup::test::damagedDataFileOfEachKind();
    const auto textOf = [&damaged] (const char* name) { return damaged.at (name).toStdString(); };
    return {
        { "preferences.json", textOf ("preferences.json"), [] { mup::prefsLoad(); },
          [] {
              auto prefs = mup::prefsLoad();
              prefs["volume"] = 33;
              mup::prefsSave (prefs);
              mup::prefsFlush();
              return mup::prefsLoad().at ("volume") == mup::PrefValue (33);
          } },
        { "keybinds.json", textOf ("keybinds.json"),
          [] {
              mup::KeybindMap::instance().resetAll();
              mup::KeybindMap::instance().loadFromFile();
          },
          [] {
              mup::KeybindMap::instance().set ("play", juce::KeyPress ('J'));
              return mup::KeybindMap::instance().saveToFile();
          } },
        { "progressions.json", textOf ("progressions.json"), [] { mup::loadUserPresets(); },
          [] {
              mup::ProgressionPreset added;
              added.name = "New";
              return mup::saveUserPresets ({ added });
          } },
        { "synth_presets.json", textOf ("synth_presets.json"), [] { mup::loadSynthPresets(); },
          [] {
              auto added = mup::makeInitPreset();
              added.name = "New";
              return mup::saveSynthPresets ({ added });
          } },
        { "themes.json", textOf ("themes.json"), [] { MupThemeJson::loadFromFile (juce::File (mup::themesPath())); },
          [] { return MupThemeJson::saveToFile ({}, juce::File (mup::themesPath())); } },
        { "Updates.json", "{\"checks_enabled\": false, \"last_check_chords\": 17",
          [] {
              const auto path = mup::dataFilePath ("Updates.json");
              const auto file = mup::readDataFile (path, kUpdateSettingsLimit);
              if (file.status == mup::DataFileRead::Status::Read)
                  mup::noteDataFileContent (path, mup::parseJsonGuarded (file.bytes, mup::EscapedBytes::kept).getDynamicObject() != nullptr, file.bytes);
          },
          [] { return mup::writeDataFile (mup::dataFilePath ("Updates.json"), "{\"checks_enabled\": true}\n"); } },
    };
}

class DataFilesAcrossStarts : public mup::test::PrefsFixture
{
protected:
    void TearDown() override
    {
        mup::KeybindMap::instance().resetAll();
        PrefsFixture::TearDown();
    }

    fs::path pathOf (const KindOfFile& kind) const { return dataFolder() / kind.name; }

    std::vector<fs::path> copiesOf (const KindOfFile& kind) const
    {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator (dataFolder()))
            if (entry.path().filename().string().rfind (kind.name + ".damaged-", 0) == 0)
                copies.push_back (entry.path());
        std::sort (copies.begin(), copies.end());
        return copies;
    }

    /** What a new start of a program does with the file: nothing noted yet, the file read, the
        files found damaged told of (the update settings are only read). */
    static void start (const KindOfFile& kind)
    {
        mup::forgetDataFileNotes();
        kind.read();
        if (kind.name == "Updates.json")
            mup::reportDamagedDataFiles ({ mup::dataFilePath ("Updates.json") });
        else
            mup::reportDamagedFilesFoundAtStart();
    }

    static int countTitled (const std::vector<mup::FileReport>& reports, const std::string& title)
    {
        return (int) std::count_if (reports.begin(), reports.end(), [&title] (const auto& r) { return r.title == title; });
    }
};
} // namespace

TEST_F (DataFilesAcrossStarts, ADamagedFileIsKeptAndToldOfAtTheFirstStartOnlyAndOnceMoreWhenDamagedAnew)
{
    for (const auto& kind : everyKindOfFile())
    {
        SCOPED_TRACE (kind.name);
        fs::remove_all (dataFolder());
        writeFile (pathOf (kind), kind.damaged);
        mup::RecordedFileReports recorded;

        for (int run = 1; run <= 3; ++run)
        {
            SCOPED_TRACE ("start " + std::to_string (run));
            start (kind);
            ASSERT_EQ (copiesOf (kind).size(), 1u);
            EXPECT_EQ (readFile (copiesOf (kind)[0]), kind.damaged);
            EXPECT_EQ (recorded.reports().size(), 1u);
            EXPECT_EQ (readFile (pathOf (kind)), kind.damaged) << "nothing is written before a save";
        }

        // Damaged anew, by hand or by another program: those bytes are kept, and told of, once.
        const auto damagedAgain = kind.damaged + "\n, \"edited\": [";
        writeFile (pathOf (kind), damagedAgain);
        for (int run = 1; run <= 3; ++run)
        {
            SCOPED_TRACE ("start " + std::to_string (run) + " after new damage");
            start (kind);
            const auto copies = copiesOf (kind);
            ASSERT_EQ (copies.size(), 2u);
            EXPECT_TRUE (readFile (copies[0]) == damagedAgain || readFile (copies[1]) == damagedAgain);
            EXPECT_EQ (recorded.reports().size(), 2u);
        }

        // The first save of a later start has its copy already.
        start (kind);
        ASSERT_TRUE (kind.write());
        EXPECT_NE (readFile (pathOf (kind)), damagedAgain);
        EXPECT_EQ (copiesOf (kind).size(), 2u);
        EXPECT_EQ (recorded.reports().size(), 2u);
        EXPECT_EQ (countTitled (recorded.reports(), "Damaged File Kept"), 2);
    }
}

TEST_F (DataFilesAcrossStarts, ASaveAfterARestartKeepsNoSecondCopyOfBytesKeptBefore)
{
    // No start report in between: the copy made by a save of an earlier run is the record.
    for (const auto& kind : everyKindOfFile())
    {
        SCOPED_TRACE (kind.name);
        fs::remove_all (dataFolder());
        writeFile (pathOf (kind), kind.damaged);
        mup::RecordedFileReports recorded;

        mup::forgetDataFileNotes();
        kind.read();
        ASSERT_TRUE (kind.write());
        ASSERT_EQ (copiesOf (kind).size(), 1u);

        // The user puts the kept copy back, and the program starts again.
        writeFile (pathOf (kind), kind.damaged);
        mup::forgetDataFileNotes();
        kind.read();
        EXPECT_TRUE (mup::isDataFileMarkedDamaged (pathOf (kind).string()));
        ASSERT_TRUE (kind.write());
        EXPECT_EQ (copiesOf (kind).size(), 1u);
        EXPECT_EQ (recorded.reports().size(), 1u);
        EXPECT_NE (readFile (pathOf (kind)), kind.damaged);

        // Should the copy be gone by then, the bytes are kept again before they are replaced.
        fs::remove (copiesOf (kind)[0]);
        writeFile (pathOf (kind), kind.damaged);
        mup::forgetDataFileNotes();
        kind.read();
        ASSERT_TRUE (kind.write());
        ASSERT_EQ (copiesOf (kind).size(), 1u);
        EXPECT_EQ (readFile (copiesOf (kind)[0]), kind.damaged);
        EXPECT_EQ (recorded.reports().size(), 2u);
    }
}

TEST_F (DataFilesAcrossStarts, OnlyACopyOfItsOwnUnderTheNameAKeptCopyGetsCountsAsKept)
{
    const auto kind = everyKindOfFile()[0];
    const auto name = kind.name;
    const auto path = pathOf (kind);
    struct Case
    {
        const char* what;
        std::function<void()> lay; // puts something beside the damaged file
        bool counts;
    };
    const auto beside = [this] (const std::string& copyName, const std::string& bytes) {
        writeFile (dataFolder() / copyName, bytes);
    };
    const auto same = kind.damaged;
    const Case cases[] = {
        { "a copy of today", [&] { beside (name + ".damaged-2026-12-16", same); }, true },
        { "a later copy of an earlier day", [&] { beside (name + ".damaged-1999-01-02-7", same); }, true },
        { "a copy of other bytes of the same size",
          [&] {
              auto other = same;
              other.back() = other.back() == 'x' ? 'y' : 'x';
              beside (name + ".damaged-2026-12-16", other);
          },
          false },
        { "a copy of the bytes and more", [&] { beside (name + ".damaged-2026-12-16", same + " "); }, false },
        { "a copy of all but the last byte", [&] { beside (name + ".damaged-2026-12-16", same.substr (0, same.size() - 1)); }, false },
        { "an editor's backup of a copy", [&] { beside (name + ".damaged-2026-12-16~", same); }, false },
        { "a copy under a name of the user's", [&] { beside (name + ".damaged-old", same); }, false },
        { "a copy with more after its date", [&] { beside (name + ".damaged-2026-12-16.bak", same); }, false },
        { "another file's copy", [&] { beside ("x" + name + ".damaged-2026-12-16", same); }, false },
        { "a link to a file of the same bytes",
          [&] {
              beside ("elsewhere", same);
              fs::create_symlink (dataFolder() / "elsewhere", dataFolder() / (name + ".damaged-2026-12-16"));
          },
          false },
        // One file under two names: editing the data file in place would change the "copy" too.
        { "a second name of the file itself", [&] { fs::create_hard_link (path, dataFolder() / (name + ".damaged-2026-12-16")); }, false },
        { "a named pipe under a copy's name", [&] { ASSERT_TRUE (mup::test::makeNamedPipe (dataFolder() / (name + ".damaged-2026-12-16"))); }, false },
        { "a folder under a copy's name", [&] { fs::create_directories (dataFolder() / (name + ".damaged-2026-12-16")); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fs::remove_all (dataFolder());
        writeFile (path, kind.damaged);
        c.lay();
        mup::RecordedFileReports recorded;

        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (dataFolder() / (name + ".damaged-2026-12-16"), [&] { start (kind); }));
        EXPECT_EQ (recorded.reports().size(), c.counts ? 0u : 1u);
        const auto copies = copiesOf (kind);
        const auto holdingTheBytes = std::count_if (copies.begin(), copies.end(), [&] (const fs::path& copy) {
            return fs::is_regular_file (fs::symlink_status (copy)) && readFile (copy) == kind.damaged;
        });
        EXPECT_GE (holdingTheBytes, 1) << "the bytes are kept beside the file";
        EXPECT_EQ (readFile (path), kind.damaged);
    }
}

TEST_F (DataFilesAcrossStarts, EveryNameACopyIsKeptUnderCountsAtTheNextStart)
{
    // Every name a day's copies take, as keepAside gives them, each holding other bytes: whichever
    // of them holds what the file holds now is its copy, and the start keeps no other.
    const auto kind = everyKindOfFile()[2];
    const auto damagedAs = [&kind] (int n) { return kind.damaged + std::string ((std::size_t) n, ' ') + "x"; };
    // The name of the day's first copy, from the program itself.
    writeFile (pathOf (kind), kind.damaged);
    start (kind);
    ASSERT_EQ (copiesOf (kind).size(), 1u);
    const auto base = copiesOf (kind)[0].string();
    writeFile (base, damagedAs (1));
    for (int n = 2; n <= 1000; ++n)
        writeFile (base + "-" + std::to_string (n), damagedAs (n));

    mup::RecordedFileReports recorded;
    for (int n = 1; n <= 1000; ++n)
    {
        writeFile (pathOf (kind), damagedAs (n));
        start (kind);
        ASSERT_TRUE (recorded.reports().empty()) << "name " << n << " was kept again";
    }
    EXPECT_EQ (copiesOf (kind).size(), 1000u);
}

TEST_F (DataFilesAcrossStarts, ACopyThatCannotBeReadIsNotTrusted)
{
    const auto kind = everyKindOfFile()[0];
    writeFile (pathOf (kind), kind.damaged);
    const auto unreadableCopy = dataFolder() / (kind.name + ".damaged-2026-12-16");
    writeFile (unreadableCopy, kind.damaged);
    mup::RecordedFileReports recorded;
    {
        const mup::test::ScopedUnreadableFile unreadable (unreadableCopy);
        if (! unreadable.refusesReading())
            GTEST_SKIP() << "this process reads files whatever their permissions";
        start (kind);
    }
    EXPECT_EQ (copiesOf (kind).size(), 2u);
    EXPECT_EQ (recorded.reports().size(), 1u);
}

//==============================================================================
TEST_F (DataFilesAcrossStarts, SomethingThatIsNoFileIsRefusedAtOnceWithItsReasonAndReplacedOnlyAfterTheUserIsTold)
{
    for (const auto& kind : everyKindOfFile())
    {
        SCOPED_TRACE (kind.name);
        fs::remove_all (dataFolder());
        const auto path = pathOf (kind);
        ASSERT_TRUE (mup::test::makeNamedPipe (path));
        mup::RecordedFileReports recorded;

        // Read as a start reads it: at once, with nothing read.
        mup::DataFileRead status;
        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (path, [&] {
            mup::forgetDataFileNotes();
            status = mup::readDataFile (path.string(), 1 << 20);
            kind.read();
        })) << "the reader waited on the pipe";
        EXPECT_EQ (status.status, mup::DataFileRead::Status::NotAFile);
        EXPECT_TRUE (status.bytes.empty());
        EXPECT_TRUE (mup::isDataFileMarkedDamaged (path.string()));

        // Told why at start, and left where it is: no copy, which would wait on it too.
        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (path, [&] {
            if (kind.name == "Updates.json")
                mup::reportDamagedDataFiles ({ path.string() });
            else
                mup::reportDamagedFilesFoundAtStart();
        }));
        ASSERT_EQ (recorded.reports().size(), 1u);
        const auto told = recorded.reports()[0];
        EXPECT_EQ (told.title, "Not A File");
        EXPECT_EQ (told.path, path.string());
        EXPECT_NE (told.message.find ("could not be read"), std::string::npos) << told.message;
        EXPECT_NE (told.message.find ("a named pipe"), std::string::npos) << told.message;
        EXPECT_NE (told.message.find ("\n" + path.string() + "\n"), std::string::npos) << told.message;
        EXPECT_TRUE (mup::test::isNamedPipe (path));
        EXPECT_TRUE (copiesOf (kind).empty());

        // Told once: a second look says nothing, and the save that follows replaces it by a file.
        bool written = false;
        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (path, [&] {
            mup::reportDamagedFilesFoundAtStart();
            kind.read();
            written = kind.write();
        }));
        EXPECT_TRUE (written);
        EXPECT_TRUE (fs::is_regular_file (fs::symlink_status (path)));
        EXPECT_TRUE (copiesOf (kind).empty());
        EXPECT_EQ (recorded.reports().size(), 1u);
    }
}

TEST_F (DataFilesAcrossStarts, ASaveTellsOfWhatIsNoFileBeforeItReplacesIt)
{
    // Put there after the start had looked: the save that reads it first is what finds it.
    const auto kind = everyKindOfFile()[0];
    mup::forgetDataFileNotes();
    kind.read();
    ASSERT_TRUE (mup::test::makeNamedPipe (pathOf (kind)));
    mup::RecordedFileReports recorded;

    bool written = false;
    ASSERT_TRUE (mup::test::endsDespiteNamedPipe (pathOf (kind), [&] { written = kind.write(); }));
    EXPECT_TRUE (written);
    ASSERT_EQ (recorded.reports().size(), 1u);
    EXPECT_EQ (recorded.reports()[0].title, "Not A File");
    EXPECT_TRUE (fs::is_regular_file (fs::symlink_status (pathOf (kind))));
}

TEST_F (DataFilesAcrossStarts, WhatIsNoFileIsToldByWhatItIs)
{
    const auto path = dataFolder() / "synth_presets.json";
    struct Case
    {
        const char* what;
        std::function<bool()> lay;
        const char* told;
        fs::path pipe; // where a pipe a reader could wait on is
    };
    const Case cases[] = {
        { "a named pipe", [&] { return mup::test::makeNamedPipe (path); }, "a named pipe", path },
        { "a link to a named pipe",
          [&] {
              fs::create_directories (dataFolder());
              fs::create_symlink (dataFolder() / "pipe", path);
              return mup::test::makeNamedPipe (dataFolder() / "pipe");
          },
          "a named pipe", dataFolder() / "pipe" },
        // A socket cannot even be opened.
        { "a socket",
          [&] {
              fs::create_directories (dataFolder());
              const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
              sockaddr_un address {};
              address.sun_family = AF_UNIX;
              if (path.string().size() >= sizeof (address.sun_path))
                  return false;
              std::copy_n (path.c_str(), path.string().size(), address.sun_path);
              const bool bound = ::bind (s, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
              ::close (s);
              return bound;
          },
          "a socket", path },
        // Read as a file it holds nothing; a device that never ends would never be done with.
        { "a link to a device",
          [&] {
              fs::create_directories (dataFolder());
              fs::create_symlink ("/dev/null", path);
              return true;
          },
          "a device", path },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fs::remove_all (dataFolder());
        if (! c.lay())
        {
            ADD_FAILURE() << "could not lay it";
            continue;
        }
        mup::RecordedFileReports recorded;
        mup::forgetDataFileNotes();
        std::vector<mup::SynthPreset> presets { mup::makeInitPreset() };
        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (c.pipe, [&] {
            presets = mup::loadSynthPresets();
            mup::reportDamagedFilesFoundAtStart();
        }));
        EXPECT_TRUE (presets.empty());
        ASSERT_EQ (recorded.reports().size(), 1u);
        EXPECT_NE (recorded.reports()[0].message.find (std::string ("In the file's place is ") + c.told), std::string::npos)
            << recorded.reports()[0].message;
    }
}

TEST_F (DataFilesAcrossStarts, FilesOpenedForReadingAreRegularFilesOnly)
{
    const auto folder = mup::test::makeScratchDir();
    writeFile (folder / "file", "bytes");
    fs::create_symlink (folder / "file", folder / "link");
    fs::create_directories (folder / "folder");
    ASSERT_TRUE (mup::test::makeNamedPipe (folder / "pipe"));
    struct Case
    {
        const char* name;
        mup::ReadFailure failure;
    };
    const Case cases[] = {
        { "file", mup::ReadFailure::None },
        { "link", mup::ReadFailure::None },
        { "missing", mup::ReadFailure::Missing },
        { "file/below", mup::ReadFailure::Missing },
        { "folder", mup::ReadFailure::Folder },
        { "pipe", mup::ReadFailure::NotAFile },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::string out = "unchanged";
        auto failure = mup::ReadFailure::Unreadable;
        bool read = false;
        ASSERT_TRUE (mup::test::endsDespiteNamedPipe (folder / "pipe", [&] {
            read = mup::readWholeFile ((folder / c.name).string(), out, 1 << 20, &failure);
        }));
        EXPECT_EQ (read, c.failure == mup::ReadFailure::None);
        EXPECT_EQ (failure, c.failure);
        EXPECT_EQ (out, read ? "bytes" : "unchanged");
    }

    std::string out;
    auto failure = mup::ReadFailure::None;
    EXPECT_FALSE (mup::readWholeFile ((folder / "file").string(), out, 4, &failure));
    EXPECT_EQ (failure, mup::ReadFailure::TooLarge);
}

TEST_F (DataFilesAcrossStarts, APresetFileTheUserPicksThatIsNoFileIsRefusedAtOnce)
{
    const auto pipe = mup::test::makeScratchDir() / "picked.mupc";
    ASSERT_TRUE (mup::test::makeNamedPipe (pipe));
    mup::ProgressionPreset preset;
    bool imported = true;
    ASSERT_TRUE (mup::test::endsDespiteNamedPipe (pipe, [&] { imported = mup::importPresetFile (pipe.string(), preset); }));
    EXPECT_FALSE (imported);
}
