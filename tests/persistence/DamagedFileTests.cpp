// Files the program both reads and rewrites: one it could not read (damaged, the wrong shape, too
// large) is kept aside once before the next write replaces it and the user is told where; a write
// that fails is reported with the file and the reason, once, and the settings stay in effect.
#include "JuceTestSupport.h"
#include "TestFiles.h"
#include "TextEncodings.h"
#include "UnreadableFile.h"
#include "persistence/AtomicFile.h"
#include "persistence/DamagedFilesAtStart.h"
#include "persistence/DataFileGuard.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/ProgressionPresets.h"
#include "persistence/RecordedFileReports.h"
#include "persistence/SynthPresets.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using mup::test::readFile;
using mup::test::writeFile;

namespace
{
// Tests the guard around the four data files the program reads and rewrites: progression presets,
// sound presets, key bindings and preferences. DataFile gives each one a text that reads whole,
// the read done at start-up, a next write, and a check of what that write left on disk; dataFiles
// lists the four so each scenario runs over all of them. A read that fails marks the file, and the
// next write, or reportDamagedFilesFoundAtStart, first keeps it under the name plus .damaged- and
// the date, while RecordedFileReports collects what the user is told. The fixture resets the
// process-wide key bindings before and after each test, and copiesOf lists the copies kept in the
// data folder.
struct DataFile
{
    const char* name;
    std::string goodText;              // a file of this kind that reads whole
    std::function<void()> read;        // what the program does with it at start-up
    std::function<bool()> write;       // the next write of the file (a save, a settings change)
    std::function<bool()> holdsTheNew; // the file on disk holds what that write wrote
};

std::vector<DataFile> dataFiles()
{
    mup::ProgressionPreset progression;
    progression.name = "Mine";
    auto sound = mup::makeInitPreset();
    sound.name = "Mine";

    // The good texts of the preset libraries come from their own serializers, so they read whole.
    return {
        { "progressions.json", mup::serializeLibrary ({ progression }), [] { mup::loadUserPresets(); },
          [] {
              mup::ProgressionPreset added;
              added.name = "New";
              return mup::saveUserPresets ({ added });
          },
          [] {
              const auto presets = mup::loadUserPresets();
              return presets.size() == 1 && presets[0].name == "New";
          } },
        { "synth_presets.json", mup::serializeSynthLibrary ({ sound }), [] { mup::loadSynthPresets(); },
          [] {
              auto added = mup::makeInitPreset();
              added.name = "New";
              return mup::saveSynthPresets ({ added });
          },
          [] {
              const auto presets = mup::loadSynthPresets();
              return presets.size() == 1 && presets[0].name == "New";
          } },
        { "keybinds.json", "{\n  \"play\": \"P\",\n  \"mute\": \"escape\"\n}\n",
          [] {
              // resetAll before loadFromFile, so the bindings come from the file alone.
              mup::KeybindMap::instance().resetAll();
              mup::KeybindMap::instance().loadFromFile();
          },
          [] {
              mup::KeybindMap::instance().set ("play", juce::KeyPress ('J'));
              return mup::KeybindMap::instance().saveToFile();
          },
          [] {
              // Reset first, so the check sees the J read back from disk rather than the one the
              // write set in memory.
              mup::KeybindMap::instance().resetAll();
              mup::KeybindMap::instance().loadFromFile();
              return mup::KeybindMap::instance().get ("play") == juce::KeyPress ('J');
          } },
        { "preferences.json", "{\n  \"volume\": 12,\n  \"legato\": false\n}\n", [] { mup::prefsLoad(); },
          [] {
              auto prefs = mup::prefsLoad();
              prefs["volume"] = 33;
              mup::prefsSave (prefs);
              // prefsSave leaves the write waiting; the flush makes it reach the disk before the
              // check. The function returns true because prefsSave reports no result.
              mup::prefsFlush();
              return true;
          },
          [] { return mup::prefsLoad().at ("volume") == mup::PrefValue (33); } },
    };
}

// A fixed seed gives the same 4096 bytes on each run; each byte is the low 8 bits of one output.
std::string randomBytes (std::size_t count)
{
    std::mt19937 generator (38);
    std::string bytes (count, '\0');
    for (auto& b : bytes)
        b = (char) (generator() & 0xff);
    return bytes;
}

std::string withoutTrailingSpace (std::string text)
{
    // For a text of white space only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    text.erase (text.find_last_not_of (" \t\r\n") + 1);
    return text;
}

std::string withoutFirst (std::string text, char c)
{
    // Only the first such character is removed; a text without it comes back unchanged.
    if (const auto at = text.find (c); at != std::string::npos)
        text.erase (at, 1);
    return text;
}

// The local date in the YYYY-MM-DD form that the kept copies end with.
std::string today()
{
    const auto now = std::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);
    char text[16] {};
    std::strftime (text, sizeof (text), "%Y-%m-%d", &local);
    return text;
}

class DamagedFiles : public mup::test::PrefsFixture
{
protected:
    // KeybindMap is one instance for the whole process; resetting it here and in TearDown keeps
    // one test's bindings out of the next.
    void SetUp() override
    {
        PrefsFixture::SetUp();
        mup::KeybindMap::instance().resetAll();
    }

    void TearDown() override
    {
        mup::KeybindMap::instance().resetAll();
        PrefsFixture::TearDown();
    }

    std::vector<fs::path> copiesOf (const std::string& name) const
    {
        std::vector<fs::path> copies;
        // rfind from position 0 works as a starts-with test on the file name.
        for (const auto& entry : fs::directory_iterator (dataFolder()))
            if (entry.path().filename().string().rfind (name + ".damaged-", 0) == 0)
                copies.push_back (entry.path());
        return copies;
    }
};
} // namespace

TEST_F (DamagedFiles, AFileThatCouldNotBeReadIsKeptAsideOnceBeforeItIsWrittenOver)
{
    struct Damage
    {
        const char* name;
        std::function<std::string (const std::string& good)> bytes;
        bool inKeyBindings = true;    // damage in keybinds.json too, whose own form has no escapes
        const char* onlyIn = nullptr; // the one file whose reader counts it as damage
    };
    // Replaces the first 12 in the good text. preferences.json's good text holds volume 12, and
    // every damage made with this helper is limited to that file through onlyIn.
    const auto withVolume = [] (const char* number) {
        return [number] (const std::string& good) {
            auto text = good;
            return text.replace (text.find ("12"), 2, number);
        };
    };
    // Each damage turns the good text into bytes the reader must refuse; too large pads a string
    // with 9 << 20, that is 9437184, bytes.
    const Damage damages[] = {
        { "truncated", [] (const std::string& good) { return good.substr (0, good.size() / 2); } },
        { "random bytes", [] (const std::string&) { return randomBytes (4096); } },
        { "the wrong shape", [] (const std::string&) { return std::string (R"(["presets", {"volume": 1}])"); } },
        { "too large", [] (const std::string&) { return "{\"presets\": [], \"x\": \"" + std::string (9 << 20, 'a') + "\"}"; } },
        // Texts a reader could take for something else: the next write would change them.
        { "a missing comma", [] (const std::string& good) { return withoutFirst (good, ','); } },
        { "a missing colon", [] (const std::string& good) { return withoutFirst (good, ':'); } },
        { "text after the object", [] (const std::string& good) { return withoutTrailingSpace (good) + ", \"x\": 1}\n"; } },
        { "a NUL byte after the object", [] (const std::string& good) { return good + std::string (1, '\0'); } },
        { "a byte that is not UTF-8",
          [] (const std::string& good) {
              auto text = good;
              return text.insert (text.find ('"') + 1, "\xe9");
          } },
        { "UTF-16", [] (const std::string& good) { return mup::test::utf16WithByteOrderMark (mup::test::widen (good)); } },
        // "Caf\u00e9" with its last digit typed as the character: read past, half of the character
        // would stay and be written back as a byte that is no UTF-8.
        { "a broken character escape",
          [] (const std::string& good) {
              auto text = good;
              return text.insert (text.find ('"') + 1, "Caf\\u00e\xc3\xa9");
          },
          false },
        // A NUL, which no text of the programs can hold: read, it would cut the text short.
        { "a NUL written as an escape",
          [] (const std::string& good) {
              auto text = good;
              return text.insert (text.find ('"') + 1, "Bass\\u0000");
          },
          false },
        // A number read as anything else would be written back changed. The preset files' own form
        // reads numbers leniently, and the key bindings have none.
        { "a number that is no number", withVolume ("1.2.3e1234567890"), true, "preferences.json" },
        { "an exponent alone", withVolume ("e1234567890"), true, "preferences.json" },
        { "a plus sign before 19 digits", withVolume ("+1234567890123456789"), true, "preferences.json" },
        { "a number too long to keep", withVolume ("12345678901234567890"), true, "preferences.json" },
        { "a number beyond what a double holds", withVolume ("1e999"), true, "preferences.json" },
        { "zero with an exponent the framework reads as infinite", withVolume ("0e400"), true, "preferences.json" },
    };

    for (const auto& file : dataFiles())
        for (const auto& damage : damages)
        {
            // Damages marked false skip keybinds.json, and those with onlyIn run on that one file.
            if (! damage.inKeyBindings && std::string_view (file.name) == "keybinds.json")
                continue;
            if (damage.onlyIn != nullptr && std::string_view (file.name) != damage.onlyIn)
                continue;
            SCOPED_TRACE (std::string (file.name) + ", " + damage.name);
            // A fresh folder for each pair, so copies and reports are counted from zero.
            fs::remove_all (dataFolder());
            const auto path = dataFolder() / file.name;
            const auto damaged = damage.bytes (file.goodText);
            writeFile (path, damaged);
            mup::RecordedFileReports recorded;

            // The read alone neither rewrites the file nor keeps a copy; the copy waits for a
            // write.
            file.read();
            EXPECT_EQ (readFile (path), damaged) << "reading changes nothing";
            EXPECT_TRUE (copiesOf (file.name).empty());

            ASSERT_TRUE (file.write());
            const auto copies = copiesOf (file.name);
            ASSERT_EQ (copies.size(), 1u);
            EXPECT_EQ (copies[0].filename().string(), std::string (file.name) + ".damaged-" + today());
            EXPECT_TRUE (readFile (copies[0]) == damaged) << "the copy holds the file as it was";
            EXPECT_TRUE (file.holdsTheNew());

            // One report, for this file's path, naming the copy so the user can find it.
            const auto reports = recorded.reports();
            ASSERT_EQ (reports.size(), 1u);
            EXPECT_EQ (reports[0].path, path.string());
            EXPECT_NE (reports[0].message.find (copies[0].string()), std::string::npos) << reports[0].message;

            // The file now reads: later writes keep no further copy and say nothing.
            file.read();
            ASSERT_TRUE (file.write());
            EXPECT_EQ (copiesOf (file.name).size(), 1u);
            EXPECT_EQ (recorded.reports().size(), 1u);
        }
}

TEST_F (DamagedFiles, FilesThatReadOrHoldNothingAreWrittenOverWithoutACopy)
{
    // Three texts: the good one, the good one with extra trailing white space and line ends, and
    // white space alone. None counts as damaged, so the write replaces each without a copy or a
    // report.
    for (const auto& file : dataFiles())
        for (const std::string& text : { file.goodText, withoutTrailingSpace (file.goodText) + "\r\n \t\n", std::string (" \n\t") })
        {
            SCOPED_TRACE (file.name);
            fs::remove_all (dataFolder());
            writeFile (dataFolder() / file.name, text);
            mup::RecordedFileReports recorded;

            file.read();
            ASSERT_TRUE (file.write());
            EXPECT_TRUE (file.holdsTheNew());
            EXPECT_TRUE (copiesOf (file.name).empty());
            EXPECT_TRUE (recorded.reports().empty());
        }
}

TEST_F (DamagedFiles, AKeptCopyIsAFileOfItsOwnThatLaterEditsOfTheDataFileLeaveAlone)
{
    for (const auto& file : dataFiles())
        for (const bool writeFails : { true, false })
        {
            const std::string damaged = writeFails ? "{ cut off" : "{ cut off too";
            SCOPED_TRACE (std::string (file.name) + (writeFails ? ", the write fails" : ", the write succeeds"));
            fs::remove_all (dataFolder());
            const auto path = dataFolder() / file.name;
            const auto temporary = fs::path (mup::temporaryPathFor (path.string()));
            writeFile (path, damaged);
            // The temporary file cannot be created in place of this folder, so the write fails;
            // the copy is kept either way.
            if (writeFails)
                fs::create_directories (temporary / "x"); // a folder where the temporary file goes
            mup::RecordedFileReports recorded;

            file.read();
            file.write();
            const auto copies = copiesOf (file.name);
            ASSERT_EQ (copies.size(), 1u);
            // The data file keeps its damaged bytes only when the write failed.
            EXPECT_EQ (readFile (path) == damaged, writeFails);

            struct stat copyInfo
            {
            }, fileInfo {};
            ASSERT_EQ (::stat (copies[0].c_str(), &copyInfo), 0);
            ASSERT_EQ (::stat (path.c_str(), &fileInfo), 0);
            // One link and a different inode show the copy is a separate file, not a second name
            // for the data file, so the append below reaches only the data file.
            EXPECT_EQ (copyInfo.st_nlink, 1u) << "no other name shares the copy";
            EXPECT_NE (copyInfo.st_ino, fileInfo.st_ino);

            // An editor that saves in place, or a shell redirect, writes into the data file itself.
            std::ofstream (path, std::ios::app) << "\"edited\": 1}";
            EXPECT_EQ (readFile (copies[0]), damaged);

            // Removing the blocking folder before the flush lets the next file start from a clear
            // folder.
            fs::remove_all (temporary);
            mup::prefsFlush(); // a preference write that failed is still waiting
        }
}

TEST_F (DamagedFiles, AFileThatCannotBeOpenedForReadingIsMovedAsideAndTheWriteGoesThrough)
{
    const std::string original = "{ whatever the file holds";
    for (const auto& file : dataFiles())
    {
        SCOPED_TRACE (file.name);
        fs::remove_all (dataFolder());
        const auto path = dataFolder() / file.name;
        writeFile (path, original);
        mup::RecordedFileReports recorded;
        {
            // The file is unreadable only inside this block; if this process can read it anyway,
            // the test is skipped.
            const mup::test::ScopedUnreadableFile unreadable (path);
            if (! unreadable.refusesReading())
                GTEST_SKIP() << "this process reads files whatever their permissions";
            file.read();
            // A file that cannot be opened is marked damaged, like one that cannot be parsed.
            EXPECT_TRUE (mup::isDataFileMarkedDamaged (path.string()));
            ASSERT_TRUE (file.write());
        }
        EXPECT_TRUE (file.holdsTheNew());

        const auto copies = copiesOf (file.name);
        ASSERT_EQ (copies.size(), 1u);
        // The moved copy keeps the permissions that made it unreadable, so read permission is
        // added back before its bytes are checked.
        fs::permissions (copies[0], fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ (readFile (copies[0]), original);
        ASSERT_EQ (recorded.reports().size(), 1u);
        EXPECT_NE (recorded.reports()[0].message.find (copies[0].string()), std::string::npos);
    }
}

TEST_F (DamagedFiles, APreferenceFileIsReadExactlyOrKeptAsIs)
{
    // A name in another script beside one stray Latin-1 byte: read as another encoding, the name
    // would be written back as other characters.
    const std::string name = "Noto Sans \xe6\x97\xa5\xe6\x9c\xac";
    struct Case
    {
        const char* what;
        std::string text;
        bool read;
    };
    // read says whether the reader accepts the text. If it does, volume is 12 and no copy is kept;
    // if not, the defaults are in use and the save keeps the text in a copy.
    const Case cases[] = {
        { "text after the first object", R"({"volume":12}, "legato":false})", false },
        { "a second object", R"({"volume":12} {"legato":false})", false },
        { "white space after the object", "{\"volume\":12}\r\n\t \n", true },
        { "a stray byte that is not UTF-8", "{\"app_font\": \"" + name + "\", \"wave\": \"caf\xe9\", \"volume\":12}", false },
        { "the name alone", "{\"app_font\": \"" + name + "\", \"volume\":12}", true },
        // Escapes JSON does not have and raw control characters would be read as something else.
        { "an unknown escape", R"({"app_font": "Noto\qSans", "volume":12})", false },
        { "a raw control character", "{\"wave\": \"saw\x04tooth\", \"volume\":12}", false },
        { "half of a surrogate pair", R"({"app_font": "\ud83c", "volume":12})", false },
        // The updater's escape of a byte that is no UTF-8: this file's writer would write U+FFFD.
        { "an escaped byte that is no UTF-8", R"({"app_font": "caf\udce9", "volume":12})", false },
        // Read exactly: nothing is lost.
        { "a trailing comma", R"({"volume":12,})", true },
        { "single quotes", R"({"app_font": 'Noto Sans', "volume":12})", true },
        { "a leading zero", R"({"volume":012})", true },
        { "a surrogate pair", R"({"app_font": "\ud83c\udfb9", "volume":12})", true },
        { "the bell escape of the framework's writer", R"({"midi_output_port": "bell \a", "volume":12})", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fs::remove_all (dataFolder());
        writeFile (prefsFile(), c.text);
        mup::RecordedFileReports recorded;

        auto prefs = mup::prefsLoad();
        EXPECT_EQ (prefs.at ("volume"), c.read ? mup::PrefValue (12) : mup::DEFAULTS.at ("volume"));
        // A change, so that a save, and with it a copy of any refused text, takes place.
        prefs["sound_enabled"] = false;
        mup::prefsSave (prefs);
        mup::prefsFlush();

        const auto copies = copiesOf ("preferences.json");
        // A refused text gets a copy and one report; an accepted text gets neither.
        ASSERT_EQ (copies.size(), c.read ? 0u : 1u);
        EXPECT_EQ (recorded.reports().size(), copies.size());
        if (! c.read)
        {
            EXPECT_EQ (readFile (copies[0]), c.text);
            continue;
        }
        const auto saved = readFile (prefsFile());
        // The saved file holds the name's bytes exactly when the input held them.
        EXPECT_EQ (saved.find (name) != std::string::npos, c.text.find (name) != std::string::npos) << saved;
        EXPECT_EQ (mup::prefsLoad().at ("volume"), mup::PrefValue (12));
    }
}

TEST_F (DamagedFiles, ALibraryWithAnEntryThatIsNoPresetIsKeptAside)
{
    // Only the object would be written back: the other entry would be gone.
    const std::string text = R"({"version":1,"presets":[7,{"name":"A"}]})";
    // The loader reads the object and skips the 7, so one preset comes back.
    writeFile (mup::progressionsPath(), text);
    ASSERT_EQ (mup::loadUserPresets().size(), 1u);

    mup::RecordedFileReports recorded;
    // Saving what was loaded would drop the 7, so the file is kept aside first.
    ASSERT_TRUE (mup::saveUserPresets (mup::loadUserPresets()));
    ASSERT_EQ (copiesOf ("progressions.json").size(), 1u);
    EXPECT_EQ (readFile (copiesOf ("progressions.json")[0]), text);
    EXPECT_EQ (recorded.reports().size(), 1u);
}

TEST_F (DamagedFiles, AnEarlierCopyIsNeverReplaced)
{
    // A copy under today's name is already there.
    const auto earlier = dataFolder() / ("synth_presets.json.damaged-" + today());
    writeFile (earlier, "an earlier damaged library");
    writeFile (mup::synthPresetsPath(), "{ cut off");

    mup::RecordedFileReports recorded;
    mup::loadSynthPresets();
    ASSERT_TRUE (mup::saveSynthPresets ({ mup::makeInitPreset() }));

    EXPECT_EQ (readFile (earlier), "an earlier damaged library");
    // The new copy takes the same name with -2 appended.
    const auto second = fs::path (earlier.string() + "-2");
    ASSERT_TRUE (fs::exists (second));
    EXPECT_EQ (readFile (second), "{ cut off");
    ASSERT_EQ (recorded.reports().size(), 1u);
    EXPECT_NE (recorded.reports()[0].message.find (second.string()), std::string::npos);
}

TEST_F (DamagedFiles, ADamagedPreferenceFileGivesTheDefaultsUntilTheFirstChangeKeepsItAside)
{
    const std::string damaged = "{\n  \"volume\": 12,\n  \"color_theme\": \"mid";
    writeFile (prefsFile(), damaged);
    mup::RecordedFileReports recorded;

    // A damaged file loads as the defaults.
    EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);
    mup::prefsFlush();
    EXPECT_EQ (readFile (prefsFile()), damaged) << "nothing is written before a change";

    auto prefs = mup::prefsLoad();
    prefs["legato"] = false;
    mup::prefsSave (prefs);
    // The change is not flushed here: messages are pumped until the copy appears, which shows the
    // save goes through on its own.
    ASSERT_TRUE (mup::test::pumpMessagesUntil ([this] { return ! copiesOf ("preferences.json").empty(); }));
    EXPECT_EQ (readFile (copiesOf ("preferences.json")[0]), damaged);
    // The change reads back once the file has been replaced.
    EXPECT_EQ (mup::prefsLoad().at ("legato"), mup::PrefValue (false));
    EXPECT_EQ (recorded.reports().size(), 1u);
}

TEST_F (DamagedFiles, DamagedPreferencesPutBackAfterASaveAreNeverReplacedWithoutACopy)
{
    // The user restores the kept copy by hand while the program runs: the bytes are those it
    // parsed before the save, and they are as damaged as they were then. The copy still beside
    // the file holds them; once it is gone, they are kept again before the next save.
    const std::string damaged = R"({"volume": 12, "app_font": "Noto\qSans"})";
    writeFile (prefsFile(), damaged);
    mup::RecordedFileReports recorded;

    auto prefs = mup::prefsLoad();
    prefs["legato"] = false;
    mup::prefsSave (prefs);
    mup::prefsFlush();
    ASSERT_EQ (copiesOf ("preferences.json").size(), 1u);

    // Each pass writes the damaged bytes back and saves again. With the copy still there, no
    // second copy or second report is made; with it removed, the same bytes are kept and reported
    // again.
    for (const bool copyRemoved : { false, true })
    {
        SCOPED_TRACE (copyRemoved ? "the copy removed" : "the copy still there");
        if (copyRemoved)
            fs::remove (copiesOf ("preferences.json")[0]);
        writeFile (prefsFile(), damaged);
        prefs = mup::prefsLoad();
        // The restored bytes read as the defaults once more.
        EXPECT_EQ (prefs.at ("volume"), mup::DEFAULTS.at ("volume"));
        prefs["legato"] = copyRemoved;
        mup::prefsSave (prefs);
        mup::prefsFlush();

        const auto copies = copiesOf ("preferences.json");
        ASSERT_EQ (copies.size(), 1u);
        EXPECT_EQ (readFile (copies[0]), damaged);
        EXPECT_EQ (recorded.reports().size(), copyRemoved ? 2u : 1u);
        EXPECT_EQ (mup::prefsLoad().at ("legato"), mup::PrefValue (copyRemoved));
    }
}

TEST_F (DamagedFiles, ALoadSeesTheFileAsItIsNowEvenWhenItWasParsedBefore)
{
    writeFile (prefsFile(), "{\"volume\": 12}");
    EXPECT_EQ (mup::prefsLoad().at ("volume"), mup::PrefValue (12));
    EXPECT_EQ (mup::prefsLoad().at ("volume"), mup::PrefValue (12));
    // Parsing the same text twice gives the same result, and a changed file is read anew rather
    // than served from what was parsed before.
    writeFile (prefsFile(), "{\"volume\": 13}");
    EXPECT_EQ (mup::prefsLoad().at ("volume"), mup::PrefValue (13));
    // With the file gone, the load gives the defaults.
    fs::remove (prefsFile());
    EXPECT_EQ (mup::prefsLoad(), mup::DEFAULTS);
}

//==============================================================================
TEST_F (DamagedFiles, AFailedPreferenceWriteIsReportedOnceAndTheSettingsStayInEffect)
{
    struct Failure
    {
        const char* name;
        std::function<void (const fs::path& data)> block;
        std::function<void (const fs::path& data)> unblock;
        const char* reason;
    };
    // Two ways to block the write: a folder in the file's place, or a file in the data folder's
    // place. reason is the wording each report must contain.
    const Failure failures[] = {
        { "a folder in the file's place",
          [] (const fs::path& data) {
              fs::remove_all (data / "preferences.json");
              fs::create_directories (data / "preferences.json" / "x");
          },
          [] (const fs::path& data) { fs::remove_all (data / "preferences.json"); }, "a folder is in the file's place" },
        { "a file in the folder's place",
          [] (const fs::path& data) {
              fs::remove_all (data);
              writeFile (data, "not a folder");
          },
          [] (const fs::path& data) { fs::remove (data); }, "its folder does not exist" },
    };

    for (const auto& failure : failures)
    {
        SCOPED_TRACE (failure.name);
        fs::remove_all (dataFolder());
        // A load of the empty folder gives the defaults before the failure is set up.
        mup::prefsLoad();
        mup::RecordedFileReports recorded;
        failure.block (dataFolder());

        auto prefs = mup::DEFAULTS;
        prefs["volume"] = 21;
        mup::prefsSave (prefs);
        mup::prefsFlush();
        // prefsLoad returns the saved values even though the disk write failed.
        EXPECT_EQ (mup::prefsLoad().at ("volume"), mup::PrefValue (21)) << "the change stays in effect";

        prefs["volume"] = 22;
        mup::prefsSave (prefs);
        mup::prefsFlush();
        EXPECT_EQ (mup::prefsLoad().at ("volume"), mup::PrefValue (22));

        auto reports = recorded.reports();
        ASSERT_EQ (reports.size(), 1u) << "told once, not at every write";
        EXPECT_EQ (reports[0].path, prefsFile().string());
        EXPECT_NE (reports[0].message.find (prefsFile().string()), std::string::npos) << reports[0].message;
        EXPECT_NE (reports[0].message.find (failure.reason), std::string::npos) << reports[0].message;

        // Once the way is clear the waiting settings reach the disk at the next flush, and a
        // later failure is news again.
        failure.unblock (dataFolder());
        mup::prefsFlush();
        ASSERT_TRUE (fs::is_regular_file (prefsFile()));
        // The flush after unblocking wrote the last value, 22.
        EXPECT_NE (readFile (prefsFile()).find ("\"volume\": 22"), std::string::npos);

        failure.block (dataFolder());
        prefs["volume"] = 23;
        mup::prefsSave (prefs);
        mup::prefsFlush();
        // After a write has gone through, the next failure is reported again, making two reports
        // in all.
        EXPECT_EQ (recorded.reports().size(), 2u);
        failure.unblock (dataFolder());
        mup::prefsFlush();
        EXPECT_NE (readFile (prefsFile()).find ("\"volume\": 23"), std::string::npos);
    }
}

TEST_F (DamagedFiles, SavesTheUserAskedForHandTheReasonToTheirCaller)
{
    const std::vector<std::pair<const char*, std::function<bool (std::string*)>>> saves = {
        { "progressions.json", [] (std::string* failure) { return mup::saveUserPresets ({}, failure); } },
        { "synth_presets.json", [] (std::string* failure) { return mup::saveSynthPresets ({}, failure); } },
        { "keybinds.json", [] (std::string* failure) { return mup::KeybindMap::instance().saveToFile (failure); } },
    };
    mup::RecordedFileReports recorded;
    for (const auto& [name, save] : saves)
    {
        SCOPED_TRACE (name);
        // A folder with a child where each file should be makes each save fail.
        fs::create_directories (dataFolder() / name / "x");
        std::string failure;
        EXPECT_FALSE (save (&failure));
        // The reason goes to the caller through the pointer.
        EXPECT_EQ (failure, "a folder is in the file's place");
    }
    EXPECT_TRUE (recorded.reports().empty()) << "the page that saved tells the user";
}

//==============================================================================
TEST_F (DamagedFiles, AFileFoundDamagedAtStartIsKeptAsideAndToldOfOnceBeforeAnyWrite)
{
    for (const auto& file : dataFiles())
    {
        SCOPED_TRACE (file.name);
        fs::remove_all (dataFolder());
        const auto path = dataFolder() / file.name;
        // Removing the first closing brace leaves a text the reader cannot take.
        const auto damaged = withoutFirst (file.goodText, '}');
        writeFile (path, damaged);
        mup::RecordedFileReports recorded;

        file.read();
        // At start the copy is kept and reported before any write, while the data file stays as it
        // was.
        mup::reportDamagedFilesFoundAtStart();
        auto reports = recorded.reports();
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_EQ (reports[0].title, "Damaged File Kept");
        EXPECT_EQ (reports[0].path, path.string());
        const auto copies = copiesOf (file.name);
        ASSERT_EQ (copies.size(), 1u);
        EXPECT_EQ (readFile (copies[0]), damaged);
        // The copy's path stands on a line of its own in the message.
        EXPECT_NE (reports[0].message.find ("\n" + copies[0].string() + "\n"), std::string::npos) << reports[0].message;
        EXPECT_EQ (readFile (path), damaged) << "the file itself stays until the user changes something";

        // Read again and told again (a second window, a later look at the file): nothing new.
        file.read();
        mup::reportDamagedFilesFoundAtStart();
        EXPECT_EQ (recorded.reports().size(), 1u);

        // The first write has its copy already.
        ASSERT_TRUE (file.write());
        EXPECT_TRUE (file.holdsTheNew());
        EXPECT_EQ (copiesOf (file.name).size(), 1u);
        EXPECT_EQ (recorded.reports().size(), 1u);
    }
}

TEST_F (DamagedFiles, AFileEditedAfterItsCopyWasKeptIsKeptAgainBeforeItIsWrittenOver)
{
    for (const auto& file : dataFiles())
    {
        SCOPED_TRACE (file.name);
        fs::remove_all (dataFolder());
        const auto path = dataFolder() / file.name;
        writeFile (path, "{ cut off");
        mup::RecordedFileReports recorded;
        file.read();
        mup::reportDamagedFilesFoundAtStart();
        ASSERT_EQ (copiesOf (file.name).size(), 1u);

        // Edited in place while the program runs, and read again: still damaged, but other bytes.
        std::ofstream (path, std::ios::app) << ", \"edited\": [";
        file.read();
        ASSERT_TRUE (file.write());
        const auto copies = copiesOf (file.name);
        // The edited bytes are new damage, giving a second copy and a second report. Directory
        // order is not fixed, so either copy may hold the edited text.
        ASSERT_EQ (copies.size(), 2u);
        EXPECT_TRUE (readFile (copies[0]) == "{ cut off, \"edited\": [" || readFile (copies[1]) == "{ cut off, \"edited\": [");
        EXPECT_EQ (recorded.reports().size(), 2u);
        EXPECT_TRUE (file.holdsTheNew());
    }
}

TEST_F (DamagedFiles, OnlyFilesFoundDamagedAreToldOfAtStart)
{
    // Read whole, blank, missing, or damaged but not read at all: nothing to tell, nothing written.
    writeFile (prefsFile(), "{\"volume\": 12}");
    // A blank file counts as holding nothing, and the sound presets are damaged but never loaded,
    // so neither is reported.
    writeFile (mup::progressionsPath(), " \n");
    writeFile (mup::synthPresetsPath(), "{ cut off, but never read");
    mup::RecordedFileReports recorded;
    mup::prefsLoad();
    mup::loadUserPresets();
    mup::reportDamagedFilesFoundAtStart();
    EXPECT_TRUE (recorded.reports().empty());
    // No copy of any kind was made.
    for (const auto& entry : fs::directory_iterator (dataFolder()))
        EXPECT_EQ (entry.path().string().find (".damaged-"), std::string::npos) << entry.path();
}

TEST_F (DamagedFiles, AFileThatCannotBeOpenedAtStartIsMovedAsideAndToldOf)
{
    const std::string original = "{ whatever the file holds";
    writeFile (mup::synthPresetsPath(), original);
    mup::RecordedFileReports recorded;
    {
        // The file is unreadable only in this block, and the test is skipped when this process can
        // still read it.
        const mup::test::ScopedUnreadableFile unreadable (mup::synthPresetsPath());
        if (! unreadable.refusesReading())
            GTEST_SKIP() << "this process reads files whatever their permissions";
        mup::loadSynthPresets();
        mup::reportDamagedFilesFoundAtStart();
    }
    const auto copies = copiesOf ("synth_presets.json");
    ASSERT_EQ (copies.size(), 1u);
    // Read permission is added back to the moved copy before its bytes are checked.
    fs::permissions (copies[0], fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ (readFile (copies[0]), original);
    ASSERT_EQ (recorded.reports().size(), 1u);
    EXPECT_NE (recorded.reports()[0].message.find (copies[0].string()), std::string::npos);
}

TEST_F (DamagedFiles, ADamagedFileThatCannotBeKeptAtStartIsToldOfAndNotReplaced)
{
    // Every name a copy could take is taken.
    const std::string damaged = "{ cut off";
    writeFile (mup::progressionsPath(), damaged);
    const auto base = mup::progressionsPath() + ".damaged-" + today();
    // The dated name and all its forms from -2 to -1000 exist.
    writeFile (base, "");
    for (int n = 2; n <= 1000; ++n)
        writeFile (base + "-" + std::to_string (n), "");
    mup::RecordedFileReports recorded;

    mup::loadUserPresets();
    mup::reportDamagedFilesFoundAtStart();
    ASSERT_EQ (recorded.reports().size(), 1u);
    const auto told = recorded.reports()[0];
    // The title drops Kept, and the message names the data file itself on its own line and says
    // that the copy could not be kept.
    EXPECT_EQ (told.title, "Damaged File");
    EXPECT_NE (told.message.find ("palette presets that could not be read from it are missing"), std::string::npos) << told.message;
    EXPECT_NE (told.message.find ("\n" + mup::progressionsPath() + "\n"), std::string::npos) << told.message;
    EXPECT_NE (told.message.find ("could not be kept"), std::string::npos) << told.message;

    std::string failure;
    // The save refuses with a reason and leaves the damaged file as it was.
    EXPECT_FALSE (mup::saveUserPresets ({}, &failure));
    EXPECT_NE (failure.find ("a copy of it could not be kept"), std::string::npos) << failure;
    EXPECT_EQ (readFile (mup::progressionsPath()), damaged);
}
