// The settings backup: what copyTree takes and leaves, the backup folder's name and layout, and
// pruning that touches only this program's own backups.
#include "UpdaterTestSupport.h"

#include "TestHome.h"
#include "persistence/Prefs.h"
#include "update/SettingsBackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace mup::update::test
{
namespace fs = std::filesystem;

namespace
{
void write (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

void sparse (const juce::File& file, std::int64_t size)
{
    ASSERT_TRUE (file.create());
    fs::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) size);
}

juce::StringArray tree (const juce::File& root)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (root));
    names.sort (false);
    return names;
}

juce::StringArray childNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

juce::String localStamp (std::int64_t seconds)
{
    const juce::Time t (seconds * 1000);
    return juce::String::formatted ("%04d%02d%02d-%02d%02d", t.getYear(), t.getMonth() + 1, t.getDayOfMonth(),
                                    t.getHours(), t.getMinutes());
}
} // namespace

TEST (CopyTree, CopiesVisibleFilesAndFoldersAndNothingElse)
{
    const auto root = scratchFolder ("tree");
    const auto source = root.getChildFile ("MUP_Chords");
    write (source.getChildFile ("preferences.json"), "{}");
    write (source.getChildFile ("presets/user.json"), "[]");
    write (source.getChildFile ("presets/deeper/more.json"), "[]");
    write (source.getChildFile (".hidden"), "x");
    write (source.getChildFile (".cache/blob"), "x");
    write (source.getChildFile ("Backups/old/preferences.json"), "{}");
    write (root.getChildFile ("outside/secret.txt"), "not a setting");
    sparse (source.getChildFile ("exactly-64-MiB.bin"), maxBackupFileBytes);
    sparse (source.getChildFile ("over-64-MiB.bin"), maxBackupFileBytes + 1);
    ASSERT_TRUE (source.createSymbolicLink (source.getChildFile ("presets/loop"), true));
    ASSERT_TRUE (root.getChildFile ("outside").createSymbolicLink (source.getChildFile ("outside-link"), true));
    ASSERT_TRUE (source.getChildFile ("preferences.json").createSymbolicLink (source.getChildFile ("theme-link.json"), true));
    ASSERT_TRUE (root.getChildFile ("nowhere").createSymbolicLink (source.getChildFile ("dangling"), true));
    ASSERT_EQ (::mkfifo (source.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    const auto destination = root.getChildFile ("copy/MUP_Chords");
    EXPECT_TRUE (copyTree (source, destination, source.getChildFile ("Backups")));

    EXPECT_EQ (tree (destination), (juce::StringArray { "exactly-64-MiB.bin", "preferences.json", "presets", "presets/deeper",
                                                        "presets/deeper/more.json", "presets/user.json", "theme-link.json" }));
    EXPECT_FALSE (destination.getChildFile ("theme-link.json").isSymbolicLink()) << "a linked file is copied as a file";
    EXPECT_EQ (destination.getChildFile ("theme-link.json").loadFileAsString(), "{}");
    EXPECT_EQ (destination.getChildFile ("exactly-64-MiB.bin").getSize(), maxBackupFileBytes);
}

TEST (CopyTree, FailsWhenTheDestinationCannotBeMade)
{
    const auto root = scratchFolder ("nodest");
    write (root.getChildFile ("src/a.json"), "{}");
    write (root.getChildFile ("blocker"), "a file where the folder should go");
    EXPECT_FALSE (copyTree (root.getChildFile ("src"), root.getChildFile ("blocker/dest"), {}));
}

TEST (BackupFolderName, IsTheLocalMinuteProductAndVersion)
{
    constexpr std::int64_t when = 1'700'000'000;
    EXPECT_EQ (backupFolderName (when, "MUP Chords", "1.0.0"), localStamp (when) + " MUP Chords 1.0.0");
    EXPECT_EQ (backupFolderName (when, "A/B:C", "1.0"), localStamp (when) + " ABC 1.0");

    struct Case
    {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        { "20240101-1200 MUP Chords 1.0.0", true },
        { "20240101-1200 MUP Chords 1.0.0(2)", true },
        { "20240101-1200 MUP Pellow 1.0.0", false },
        { "20240101-1200 MUP Chordsmith 1.0.0", false },
        { "2024010-11200 MUP Chords 1.0.0", false },
        { "My Backups", false },
        { "20240101-1200", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isBackupFolderName (c.name, "MUP Chords"), c.ours) << c.name;
}

//==============================================================================
class Backup : public ::testing::Test
{
protected:
    juce::File root = scratchFolder ("backup");
    Updater::Options options = [this] {
        auto o = testOptions (root, fixedTransport (0, {}));
        o.settingsFolders.clear();
        return o;
    }();
    juce::File home = juce::File (juce::String (mup::test::testHome().string()));

    juce::File backupNow (juce::String& error)
    {
        Updater updater (options);
        return updater.backupSettings (error);
    }
};

TEST_F (Backup, KeepsEachFolderAtItsPathBelowHome)
{
    const auto inside = home.getChildFile (".config/MUP_Chords");
    const auto outside = juce::File::createTempFile ("elsewhere").getChildFile ("MUP_Pellow");
    write (inside.getChildFile ("preferences.json"), "{\"a\":1}");
    write (outside.getChildFile ("themes.json"), "[]");
    options.settingsFolders = { inside, outside, root.getChildFile ("missing") };

    juce::String error;
    const auto made = backupNow (error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (made.getParentDirectory(), options.backupsDir);
    EXPECT_EQ (made.getFileName(), localStamp (options.now()) + " MUP Chords 1.0.0");
    EXPECT_EQ (made.getChildFile (".config/MUP_Chords/preferences.json").loadFileAsString(), "{\"a\":1}");
    EXPECT_EQ (made.getChildFile ("MUP_Pellow/themes.json").loadFileAsString(), "[]");
    outside.getParentDirectory().deleteRecursively();
}

TEST_F (Backup, LeavesOutTheBackupsFolderInsideASettingsFolder)
{
    const auto data = options.settingsFile.getParentDirectory();
    write (data.getChildFile ("preferences.json"), "{}");
    write (options.backupsDir.getChildFile ("20200101-0000 MUP Chords 0.9.0/x.json"), "{}");
    options.settingsFolders = { data, options.backupsDir };

    juce::String error;
    const auto made = backupNow (error);
    const auto copied = made.getChildFile (data.getRelativePathFrom (home));
    EXPECT_EQ (childNames (copied), juce::StringArray { "preferences.json" });
}

TEST_F (Backup, TwoBackupsInOneMinuteGetTwoFolders)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = { root.getChildFile ("s/MUP_Chords") };
    juce::String error;
    const auto first = backupNow (error);
    const auto second = backupNow (error);
    EXPECT_NE (first, second);
    EXPECT_TRUE (first.isDirectory());
    EXPECT_EQ (second.getFileName(), first.getFileName() + "(2)");
    EXPECT_TRUE (isBackupFolderName (second.getFileName(), "MUP Chords"));
}

TEST_F (Backup, NothingToCopyMakesNoFolderAndNoError)
{
    options.settingsFolders = { root.getChildFile ("absent") };
    juce::String error = "stale";
    EXPECT_EQ (backupNow (error), juce::File());
    EXPECT_EQ (error, "");
    EXPECT_FALSE (options.backupsDir.exists());
}

TEST_F (Backup, AFailedCopyRemovesTheHalfMadeBackup)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = { root.getChildFile ("s/MUP_Chords") };
    // The backup lands under a file, so its folder cannot be made.
    write (root.getChildFile ("blocker"), "x");
    options.backupsDir = root.getChildFile ("blocker/Backups");

    juce::String error;
    EXPECT_EQ (backupNow (error), juce::File());
    EXPECT_EQ (error, "Settings Backup Failed");
}

TEST_F (Backup, PruningKeepsTheNewestOfOurOwnAndNothingElse)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = { root.getChildFile ("s/MUP_Chords") };

    const juce::StringArray ours { "20200101-0000 MUP Chords 0.1.0", "20200102-0000 MUP Chords 0.2.0",
                                   "20200103-0000 MUP Chords 0.3.0", "20200104-0000 MUP Chords 0.4.0",
                                   "20200105-0000 MUP Chords 0.5.0", "20200105-0000 MUP Chords 0.5.0(2)" };
    const juce::StringArray foreign { "20200101-0000 MUP Pellow 1.0.0", "My notes", "99999999-9999 Something" };
    const auto linkedAway = root.getChildFile ("linked-away");
    write (linkedAway.getChildFile ("keep.json"), "{}");

    struct Case
    {
        int keep;
        juce::StringArray remainingOfOld;
    };
    const Case cases[] = {
        { 5, { "20200105-0000 MUP Chords 0.5.0(2)", "20200105-0000 MUP Chords 0.5.0", "20200104-0000 MUP Chords 0.4.0", "20200103-0000 MUP Chords 0.3.0" } },
        { 1, {} },
        { 0, {} },
    };
    for (const auto& c : cases)
    {
        options.backupsDir.deleteRecursively();
        for (const auto& name : ours)
            write (options.backupsDir.getChildFile (name).getChildFile ("x.json"), "{}");
        for (const auto& name : foreign)
            write (options.backupsDir.getChildFile (name).getChildFile ("x.json"), "{}");
        write (options.backupsDir.getChildFile ("20190101-0000 MUP Chords 0.0.1.json"), "a file, not a backup");
        ASSERT_TRUE (linkedAway.createSymbolicLink (options.backupsDir.getChildFile ("20180101-0000 MUP Chords 0.0.0"), true));

        options.keepBackups = c.keep;
        juce::String error;
        const auto made = backupNow (error);
        ASSERT_TRUE (made.isDirectory()) << c.keep;

        juce::StringArray expected = c.remainingOfOld;
        expected.add (made.getFileName());
        expected.addArray (foreign);
        expected.add ("20190101-0000 MUP Chords 0.0.1.json");
        expected.add ("20180101-0000 MUP Chords 0.0.0");
        expected.sort (false);
        EXPECT_EQ (childNames (options.backupsDir), expected) << "keep " << c.keep;
        EXPECT_TRUE (linkedAway.getChildFile ("keep.json").existsAsFile());
    }
}

TEST_F (Backup, ABackupMadeWithABackwardClockIsNeverPrunedAtOnce)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = { root.getChildFile ("s/MUP_Chords") };
    write (options.backupsDir.getChildFile ("29991231-2359 MUP Chords 9.0.0/x.json"), "{}");
    options.keepBackups = 1;

    juce::String error;
    const auto made = backupNow (error);
    EXPECT_EQ (childNames (options.backupsDir), juce::StringArray { made.getFileName() });
}

TEST_F (Backup, DefaultFoldersAreThoseOfTheThreeProductsThatExist)
{
    const auto dataFolder = juce::File (juce::String (mup::prefsDir())); // HOME/.config/MUP_Chords
    const auto drovik = dataFolder.getSiblingFile ("MUP_Drovik");
    const auto library = home.getChildFile ("Library/Application Support");
    ASSERT_TRUE (drovik.createDirectory());
    ASSERT_TRUE (library.getChildFile ("MUP_Chords").createDirectory());
    write (library.getChildFile ("MUP_Pellow"), "a file, not a folder");

    Updater updater (options);
    EXPECT_EQ (updater.defaultSettingsFolders(),
               (juce::Array<juce::File> { dataFolder, drovik, library.getChildFile ("MUP_Chords") }));
}

} // namespace mup::update::test
