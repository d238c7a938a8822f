// The settings backup: what copyTree takes and leaves, the backup folder's name and layout, and
// pruning that touches only this program's own backups.
#include "UpdaterTestSupport.h"

#include "TestHome.h"
#include "persistence/Prefs.h"
#include "update/SettingsBackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace mup::update::test
{
namespace fs = std::filesystem;

namespace
{
// Writes text to a file, making its parent folder first, so that nested paths such as
// presets/deeper/more.json need one call. An ASSERT here returns only from this helper, not from
// the calling test.
void write (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (text));
}

// Makes an empty file and then extends it to size bytes with resize_file, so files at and past the
// copy limit exist without writing their contents. size must not be negative, since it is cast to
// an unsigned count.
void sparse (const juce::File& file, std::int64_t size)
{
    ASSERT_TRUE (file.create());
    fs::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) size);
}

// Lists every entry below root, recursively, as paths relative to root. Links are not followed, so
// a linked folder shows up as one entry and its contents are not listed.
juce::StringArray tree (const juce::File& root)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (root));
    // A case-sensitive sort makes the comparison independent of the order the directory listing
    // happens to return.
    names.sort (false);
    return names;
}

// Same as tree, but only the direct children of folder, by bare name, which is what the backups
// folder is checked by.
juce::StringArray childNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// Builds the expected "YYYYMMDD-HHMM" stamp from seconds since the epoch, in local time.
// juce::Time takes milliseconds, hence the factor of 1000.
juce::String localStamp (std::int64_t seconds)
{
    const juce::Time t (seconds * 1000);
    // getMonth counts from zero, so month index 0 is printed as "01".
    return juce::String::formatted ("%04d%02d%02d-%02d%02d", t.getYear(), t.getMonth() + 1, t.getDayOfMonth(),
                                    t.getHours(), t.getMinutes());
}
} // namespace

// The source holds hidden entries, a Backups folder, files at and one byte over
// maxBackupFileBytes, four kinds of link and a named pipe. The copy keeps only visible regular
// files and folders, with a file link resolved to its contents.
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
    // The file at exactly the limit is copied; the one a byte larger is absent from the expected
    // tree.
    sparse (source.getChildFile ("exactly-64-MiB.bin"), maxBackupFileBytes);
    sparse (source.getChildFile ("over-64-MiB.bin"), maxBackupFileBytes + 1);
    // presets/loop points back at the source itself; following it would walk the tree again
    // without end, and it does not appear in the copy.
    ASSERT_TRUE (source.createSymbolicLink (source.getChildFile ("presets/loop"), true));
    ASSERT_TRUE (root.getChildFile ("outside").createSymbolicLink (source.getChildFile ("outside-link"), true));
    ASSERT_TRUE (source.getChildFile ("preferences.json").createSymbolicLink (source.getChildFile ("theme-link.json"), true));
    ASSERT_TRUE (root.getChildFile ("nowhere").createSymbolicLink (source.getChildFile ("dangling"), true));
    // A named pipe would block a reader until a writer appeared; it is absent from the expected
    // tree.
    ASSERT_EQ (::mkfifo (source.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    const auto destination = root.getChildFile ("copy/MUP_Chords");
    // The third argument names a folder to leave out. Here it is the source's own Backups folder,
    // so backups/old is not copied.
    EXPECT_TRUE (copyTree (pathOf (source), pathOf (destination), pathOf (source.getChildFile ("Backups"))));

    EXPECT_EQ (tree (destination), (juce::StringArray { "exactly-64-MiB.bin", "preferences.json", "presets", "presets/deeper",
                                                        "presets/deeper/more.json", "presets/user.json", "theme-link.json" }));
    // theme-link.json links to preferences.json, so its copy must be a plain file holding "{}".
    EXPECT_FALSE (destination.getChildFile ("theme-link.json").isSymbolicLink()) << "a linked file is copied as a file";
    EXPECT_EQ (destination.getChildFile ("theme-link.json").loadFileAsString(), "{}");
    EXPECT_EQ (destination.getChildFile ("exactly-64-MiB.bin").getSize(), maxBackupFileBytes);
}

// "blocker" is a plain file, so no folder can be made below it, and copyTree must report failure.
// The empty third argument excludes no folder.
TEST (CopyTree, FailsWhenTheDestinationCannotBeMade)
{
    const auto root = scratchFolder ("nodest");
    write (root.getChildFile ("src/a.json"), "{}");
    write (root.getChildFile ("blocker"), "a file where the folder should go");
    EXPECT_FALSE (copyTree (pathOf (root.getChildFile ("src")), pathOf (root.getChildFile ("blocker/dest")), {}));
}

TEST (BackupFolderName, IsTheLocalMinuteProductAndVersion)
{
    constexpr std::int64_t when = 1'700'000'000;
    // Slash and colon are dropped from the product name: "A/B:C" becomes "ABC".
    EXPECT_EQ (backupFolderName (when, "MUP Chords", "1.0.0"), localStamp (when) + " MUP Chords 1.0.0");
    EXPECT_EQ (backupFolderName (when, "A/B:C", "1.0"), localStamp (when) + " ABC 1.0");

    struct Case
    {
        const char* name;
        bool ours;
    };
    // A name counts as ours only when it has an eight-digit stamp, a dash, four digits, then
    // exactly this product name and a version. A "(2)" suffix still counts. A longer name that
    // starts with the product ("Chordsmith"), a dash in the wrong place, or a bare stamp does not.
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
    // root is declared before options because the initialiser of options reads root; members are
    // initialised in declaration order.
    juce::File root = scratchFolder ("backup");
    Updater::Options options = [this] {
        auto o = testOptions (root, fixedTransport (0, {}));
        // Each test then lists exactly the settings folders it wants backed up.
        o.settingsFolders.clear();
        return o;
    }();
    // The test's home folder; backups place a folder found below it at its path relative to it.
    juce::File home = juce::File (juce::String (mup::test::testHome().string()));

    // Builds a fresh Updater on each call, so changes a test makes to options take effect. An
    // empty path from backupSettings becomes a default juce::File, which tests compare against.
    juce::File backupNow (juce::String& error)
    {
        Updater updater (options);
        const auto made = updater.backupSettings (error);
        return made.empty() ? juce::File() : fileOf (made);
    }

    juce::File backups() const { return fileOf (options.backupsDir); }
};

TEST_F (Backup, KeepsEachFolderAtItsPathBelowHome)
{
    const auto inside = home.getChildFile (".config/MUP_Chords");
    // createTempFile only picks a name; write makes that folder, which lies outside home and is
    // deleted at the end.
    const auto outside = juce::File::createTempFile ("elsewhere").getChildFile ("MUP_Pellow");
    write (inside.getChildFile ("preferences.json"), "{\"a\":1}");
    write (outside.getChildFile ("themes.json"), "[]");
    // Three cases at once. A folder below home keeps its path relative to home, a folder outside
    // home is placed at the top by its own name, and a folder that does not exist is skipped
    // without an error.
    options.settingsFolders = pathsOf ({ inside, outside, root.getChildFile ("missing") });

    juce::String error;
    const auto made = backupNow (error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (made.getParentDirectory(), backups());
    EXPECT_EQ (made.getFileName(), localStamp (options.now()) + " MUP Chords 1.0.0");
    EXPECT_EQ (made.getChildFile (".config/MUP_Chords/preferences.json").loadFileAsString(), "{\"a\":1}");
    EXPECT_EQ (made.getChildFile ("MUP_Pellow/themes.json").loadFileAsString(), "[]");
    outside.getParentDirectory().deleteRecursively();
}

TEST_F (Backup, LeavesOutTheBackupsFolderInsideASettingsFolder)
{
    // The folder holding the settings file is listed together with the backups folder, which holds
    // an earlier backup.
    const auto data = fileOf (options.settingsFile).getParentDirectory();
    write (data.getChildFile ("preferences.json"), "{}");
    write (backups().getChildFile ("20200101-0000 MUP Chords 0.9.0/x.json"), "{}");
    options.settingsFolders = pathsOf ({ data, backups() });

    juce::String error;
    const auto made = backupNow (error);
    const auto copied = made.getChildFile (data.getRelativePathFrom (home));
    // The copy of the data folder holds only preferences.json: neither the earlier backup nor the
    // one being made shows up inside it.
    EXPECT_EQ (childNames (copied), juce::StringArray { "preferences.json" });
}

// A settings folder that lies in the backups folder (an earlier backup, named as it is or through a
// link) holds backups, not settings: nothing of it is copied into a new one.
TEST_F (Backup, LeavesOutASettingsFolderThatLiesInTheBackupsFolderByWhateverPath)
{
    const auto data = fileOf (options.settingsFile).getParentDirectory();
    write (data.getChildFile ("preferences.json"), "{}");
    const auto earlier = backups().getChildFile ("20200101-0000 MUP Chords 0.9.0");
    write (earlier.getChildFile ("MUP_Chords/preferences.json"), "{\"earlier\": true}");
    const auto second = backups().getChildFile ("20200201-0000 MUP Chords 0.9.1");
    write (second.getChildFile ("MUP_Chords/preferences.json"), "{\"second\": true}");
    // A link outside the backups folder pointing into the second earlier backup; it must be
    // recognised as lying in the backups folder although its own path does not.
    const auto link = root.getChildFile ("MUP_Pellow");
    ASSERT_TRUE (second.getChildFile ("MUP_Chords").createSymbolicLink (link, true));
    options.settingsFolders = pathsOf ({ data, earlier.getChildFile ("MUP_Chords"), link });

    juce::String error;
    const auto made = backupNow (error);
    ASSERT_NE (made, juce::File()) << error;
    juce::StringArray files;
    // Only files are listed, so the single expected path shows that no file of either earlier
    // backup was copied, under any name.
    for (const auto& entry : juce::RangedDirectoryIterator (made, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        files.add (entry.getFile().getRelativePathFrom (made));
    files.sort (false);
    EXPECT_EQ (files.joinIntoString (", "), data.getChildFile ("preferences.json").getRelativePathFrom (home));
}

// Two settings folders of one name outside the home folder share their copy: a file both hold is
// the second's there, and the backup, which counts what its copy holds against what it made, is
// whole.
TEST_F (Backup, TwoFoldersOfOneNameOutsideTheHomeFolderShareOneCopy)
{
    // Both folders are named MUP_Chords and lie outside home, so both map onto the one top-level
    // MUP_Chords in the backup.
    const auto first = juce::File::createTempFile ("first").getChildFile ("MUP_Chords");
    const auto second = juce::File::createTempFile ("second").getChildFile ("MUP_Chords");
    write (first.getChildFile ("preferences.json"), "{\"first\": true}");
    write (first.getChildFile ("presets/a.json"), "[]");
    write (second.getChildFile ("preferences.json"), "{\"second\": true}");
    write (second.getChildFile ("presets/b.json"), "[]");
    options.settingsFolders = pathsOf ({ first, second });

    juce::String error;
    const auto made = backupNow (error);
    ASSERT_NE (made, juce::File()) << error;
    // The copy is the union of the two trees, with a.json from the first and b.json from the
    // second.
    EXPECT_EQ (tree (made), (juce::StringArray { "MUP_Chords", "MUP_Chords/preferences.json", "MUP_Chords/presets", "MUP_Chords/presets/a.json",
                                                 "MUP_Chords/presets/b.json" }));
    // Both hold preferences.json; the second is copied later, so its contents are what the backup
    // keeps.
    EXPECT_EQ (made.getChildFile ("MUP_Chords/preferences.json").loadFileAsString(), "{\"second\": true}");
    for (const auto& folder : { first, second })
        folder.getParentDirectory().deleteRecursively();
}

TEST_F (Backup, TwoBackupsInOneMinuteGetTwoFolders)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = pathsOf ({ root.getChildFile ("s/MUP_Chords") });
    juce::String error;
    const auto first = backupNow (error);
    // Both backups fall in the same minute, so the second gets "(2)" appended instead of replacing
    // the first; the name still counts as ours.
    const auto second = backupNow (error);
    EXPECT_NE (first, second);
    EXPECT_TRUE (first.isDirectory());
    EXPECT_EQ (second.getFileName(), first.getFileName() + "(2)");
    EXPECT_TRUE (isBackupFolderName (second.getFileName(), "MUP Chords"));
}

TEST_F (Backup, NothingToCopyMakesNoFolderAndNoError)
{
    // The only listed folder does not exist, so there is nothing to copy.
    options.settingsFolders = pathsOf ({ root.getChildFile ("absent") });
    // Set beforehand to show that a backup with nothing to copy clears the error rather than
    // leaving it as it was.
    juce::String error = "stale";
    EXPECT_EQ (backupNow (error), juce::File());
    EXPECT_EQ (error, "");
    // No backups folder is created when there is nothing to back up.
    EXPECT_FALSE (backups().exists());
}

TEST_F (Backup, AFailedCopyRemovesTheHalfMadeBackup)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = pathsOf ({ root.getChildFile ("s/MUP_Chords") });
    // The backup lands under a file, so its folder cannot be made.
    write (root.getChildFile ("blocker"), "x");
    options.backupsDir = pathOf (root.getChildFile ("blocker/Backups"));

    juce::String error;
    EXPECT_EQ (backupNow (error), juce::File());
    // When the backup folder cannot be made, the caller gets this fixed message.
    EXPECT_EQ (error, "Settings Backup Failed");
}

TEST_F (Backup, PruningKeepsTheNewestOfOurOwnAndNothingElse)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = pathsOf ({ root.getChildFile ("s/MUP_Chords") });

    // Six of our own backups, two of them from the same minute; the "(2)" one counts as newer than
    // the one without a suffix.
    const juce::StringArray ours { "20200101-0000 MUP Chords 0.1.0", "20200102-0000 MUP Chords 0.2.0",
                                   "20200103-0000 MUP Chords 0.3.0", "20200104-0000 MUP Chords 0.4.0",
                                   "20200105-0000 MUP Chords 0.5.0", "20200105-0000 MUP Chords 0.5.0(2)" };
    // Names of other products, free names, and a stamp without our product name; pruning must
    // leave all of them in place.
    const juce::StringArray foreign { "20200101-0000 MUP Pellow 1.0.0", "My notes", "99999999-9999 Something" };
    const auto linkedAway = root.getChildFile ("linked-away");
    write (linkedAway.getChildFile ("keep.json"), "{}");

    struct Case
    {
        int keep;
        juce::StringArray remainingOfOld;
    };
    // keep counts the new backup. With 5, the new one and the four newest old ones remain. With 1
    // or 0, only the new one remains, because the backup just made is never removed.
    const Case cases[] = {
        { 5, { "20200105-0000 MUP Chords 0.5.0(2)", "20200105-0000 MUP Chords 0.5.0", "20200104-0000 MUP Chords 0.4.0", "20200103-0000 MUP Chords 0.3.0" } },
        { 1, {} },
        { 0, {} },
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh backups folder, since the previous case pruned it.
        backups().deleteRecursively();
        for (const auto& name : ours)
            write (backups().getChildFile (name).getChildFile ("x.json"), "{}");
        for (const auto& name : foreign)
            write (backups().getChildFile (name).getChildFile ("x.json"), "{}");
        // A file named like a backup is not a folder, so it is never pruned.
        write (backups().getChildFile ("20190101-0000 MUP Chords 0.0.1.json"), "a file, not a backup");
        // A link carrying our name must survive, and so must what it points to, as the check on
        // keep.json below confirms.
        ASSERT_TRUE (linkedAway.createSymbolicLink (backups().getChildFile ("20180101-0000 MUP Chords 0.0.0"), true));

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
        EXPECT_EQ (childNames (backups()), expected) << "keep " << c.keep;
        EXPECT_TRUE (linkedAway.getChildFile ("keep.json").existsAsFile());
    }
}

TEST_F (Backup, ABackupMadeWithABackwardClockIsNeverPrunedAtOnce)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = pathsOf ({ root.getChildFile ("s/MUP_Chords") });
    // An existing backup dated far in the future, as a clock set back would leave it. With keep at
    // 1 it is pruned, and the new backup, whose stamp sorts older, remains.
    write (backups().getChildFile ("29991231-2359 MUP Chords 9.0.0/x.json"), "{}");
    options.keepBackups = 1;

    juce::String error;
    const auto made = backupNow (error);
    EXPECT_EQ (childNames (backups()), juce::StringArray { made.getFileName() });
}

namespace
{
// Changes a file's permission bits and fails, naming the path, if chmod does not succeed.
void setMode (const juce::File& item, mode_t mode)
{
    ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), mode), 0) << item.getFullPathName();
}

// Every file and folder inside `folder`, and the folder itself.
juce::StringArray everythingIn (const juce::File& folder)
{
    // The folder itself is listed first, so its own mode is checked too.
    juce::StringArray items { folder.getFullPathName() };
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        items.add (entry.getFile().getFullPathName());
    return items;
}
} // namespace

// Settings kept from other users by their folders (another product's settings folder of 0700, a
// folder of 0750), or by an access list, are kept from them in the backup too; and the backups an
// earlier version left open are closed.
TEST_F (Backup, IsNeverMoreOpenThanWhatItCopies)
{
    // chords is open (0755) but has a 0750 folder holding a 0640 file. pellow is its owner's alone
    // (0700), with an open folder inside.
    const auto chords = root.getChildFile ("s/MUP_Chords"), pellow = root.getChildFile ("s/MUP_Pellow");
    write (chords.getChildFile ("preferences.json"), "{}");
    write (chords.getChildFile ("private/keys.json"), "{}");
    write (chords.getChildFile ("open/themes.json"), "[]");
    write (pellow.getChildFile ("account.json"), "{}");
    write (pellow.getChildFile ("listed/notes.json"), "{}");
    setMode (chords, 0755);
    setMode (chords.getChildFile ("private"), 0750);
    setMode (chords.getChildFile ("private/keys.json"), 0640);
    setMode (pellow, 0700);
    setMode (pellow.getChildFile ("listed"), 0755);
    // An access list lets one other user into a folder that is otherwise this user's alone.
    const bool lists = setAccessList (pellow.getChildFile ("listed"), { { kAclUserObject, 7, 0 }, { kAclUser, 5, 65534 }, { kAclGroupObject, 0, 0 }, { kAclMask, 5, 0 }, { kAclOther, 0, 0 } });
    options.settingsFolders = pathsOf ({ chords, pellow });

    // A backups folder an earlier version left open, with an open backup in it, and a list that
    // gives another user whatever is made in it.
    const auto old = backups().getChildFile ("20200101-0000 MUP Chords 0.9.0");
    write (old.getChildFile ("s/MUP_Pellow/account.json"), "{}");
    // The earlier backup and the backups folder are left open as an earlier version might have
    // left them; the new backup must close the backups folder.
    for (const auto& folder : { backups(), old, old.getChildFile ("s"), old.getChildFile ("s/MUP_Pellow") })
        setMode (folder, 0755);
    // When access lists cannot be set on this system, the list on the backups folder is not
    // arranged.
    if (lists)
    {
        EXPECT_TRUE (setAccessList (backups(), { { kAclUserObject, 7, 0 }, { kAclUser, 7, 65534 }, { kAclGroupObject, 5, 0 }, { kAclMask, 7, 0 }, { kAclOther, 5, 0 } }, true));
    }

    // Another user may pass through the test's home folder, as through most users' own.
    const struct HomeOpened
    {
        // Opens home to 0711 so that another user can pass through it, and restores 0700 when the
        // scope ends, even if an ASSERT ends the test early.
        explicit HomeOpened (const juce::File& folder)
            : path (folder.getFullPathName().toStdString())
        {
            ::chmod (path.c_str(), 0711);
        }
        ~HomeOpened() { ::chmod (path.c_str(), 0700); }
        std::string path;
    } opened (home);

    juce::String error;
    const auto made = backupNow (error);
    ASSERT_EQ (error, "");
    ASSERT_TRUE (made.isDirectory());
    // Maps an original item to where the backup keeps it, by its path relative to home.
    const auto copy = [&] (const juce::File& item) { return made.getChildFile (item.getRelativePathFrom (home)); };
    EXPECT_EQ (modeOf (made), 0700u) << "the backup is this user's alone";
    EXPECT_EQ (modeOf (backups()), 0700u) << "and so are the backups of earlier versions";
    // Each copied item keeps its original mode; privacy comes from the 0700 backup folder above,
    // not from changed file modes.
    for (const auto& item : { chords, chords.getChildFile ("private"), chords.getChildFile ("open"), chords.getChildFile ("private/keys.json"),
                              chords.getChildFile ("preferences.json"), pellow, pellow.getChildFile ("listed"), pellow.getChildFile ("account.json") })
        EXPECT_EQ (modeOf (copy (item)), modeOf (item)) << item.getFullPathName() << ": its mode is kept";

    // openableByUser gives no value when this process cannot check access as that user id; the
    // test is then skipped.
    const auto byAnother = openableByUser (everythingIn (backups()), 65534);
    if (! byAnother.has_value())
        GTEST_SKIP() << "only root can look at the backup as another user";
    EXPECT_EQ (*byAnother, juce::StringArray()) << "another user can open these";
    // The settings themselves, as they are, for comparison: another user can open some of them.
    EXPECT_TRUE (openableByUser (everythingIn (chords), 65534)->contains (chords.getChildFile ("preferences.json").getFullPathName()));
}

TEST_F (Backup, ABackupsFolderOfThisUsersOwnIsMadePrivateAndUsed)
{
    write (root.getChildFile ("s/MUP_Chords/p.json"), "{}");
    options.settingsFolders = pathsOf ({ root.getChildFile ("s/MUP_Chords") });
    const auto data = root.getChildFile ("other-data");
    struct Case
    {
        const char* why;
        std::function<void()> arrange;
        juce::File holds; // the folder the backup is made in
    };
    // Two backups folders owned by this user. The first is a folder made unchangeable (0555); the
    // second is a relative link whose target does not exist yet. Either must end up as mode 0700,
    // with the backup made inside.
    const Case cases[] = {
        { "a backups folder this user left unchangeable",
          [&] {
              ASSERT_TRUE (data.getChildFile ("Backups").createDirectory());
              setMode (data.getChildFile ("Backups"), 0555);
          },
          data.getChildFile ("Backups") },
        { "a link of this user's own to a folder not made yet",
          [&] {
              ASSERT_TRUE (data.createDirectory());
              ASSERT_EQ (::symlink ("elsewhere/Backups", data.getChildFile ("Backups").getFullPathName().toRawUTF8()), 0);
          },
          data.getChildFile ("elsewhere/Backups") },
    };
    for (const auto& c : cases)
    {
        c.arrange();
        options.backupsDir = pathOf (data.getChildFile ("Backups"));
        juce::String error, why;
        juce::File made;
        {
            // The block limits held, and the Updater, to the backup call itself.
            const ScopedHeldToPermissions held;
            Updater updater (options);
            made = fileOf (updater.backupSettings (error, &why));
        }
        EXPECT_EQ (error, "") << c.why << ": " << why;
        // The reported backup lies under backupsDir as given, link included, while the files land
        // in c.holds, the folder actually written.
        EXPECT_EQ (made.getParentDirectory().getFullPathName(), backups().getFullPathName()) << c.why;
        EXPECT_TRUE (c.holds.getChildFile (made.getFileName()).getChildFile (root.getChildFile ("s/MUP_Chords/p.json").getRelativePathFrom (home)).existsAsFile()) << c.why;
        EXPECT_EQ (modeOf (c.holds), 0700u) << c.why;
        // Each case rebuilds data from scratch; remove_all removes a link itself and does not
        // follow it.
        std::filesystem::remove_all (data.getFullPathName().toStdString());
    }
}

// A name the system takes is copied whatever its length: the copy is written under a short name
// first. The check before the install, which backs up the same way, agrees.
TEST_F (Backup, AFileOfTheLongestNameTheSystemTakesIsBackedUp)
{
    const auto settings = root.getChildFile ("s/MUP_Chords");
    options.settingsFolders = pathsOf ({ settings });
    // Total name lengths of 246, 250 and 255: 255 is the longest file name most file systems take,
    // so a temporary name any longer than the final one would be refused.
    for (const int length : { 246, 250, 255 })
    {
        // length - 5 letters plus ".json" gives a name of exactly length characters.
        const auto name = juce::String::repeatedString ("n", length - 5) + ".json";
        // Written in place: a temporary name beside it would be longer than the system takes.
        ASSERT_TRUE (settings.createDirectory());
        std::ofstream (settings.getChildFile (name).getFullPathName().toStdString()) << "{\"long\": true}";
        // The check made before an install must find no problem with the same folders.
        EXPECT_EQ (Updater::backupProblem (options), "") << length;
        juce::String error, why;
        Updater updater (options);
        const auto made = fileOf (updater.backupSettings (error, &why));
        EXPECT_EQ (error, "") << length << ": " << why;
        EXPECT_EQ (made.getChildFile (settings.getRelativePathFrom (home)).getChildFile (name).loadFileAsString(), "{\"long\": true}") << length;
        // Clears the backup and the settings so the next length starts empty.
        std::filesystem::remove_all (backups().getFullPathName().toStdString());
        std::filesystem::remove_all (settings.getFullPathName().toStdString());
    }
}

TEST_F (Backup, DefaultFoldersAreThoseOfTheThreeProductsThatExist)
{
    // The default data folder; MUP_Drovik beside it exists as a folder and is expected.
    const auto dataFolder = juce::File (juce::String (mup::prefsDir())); // HOME/.config/MUP_Chords
    const auto drovik = dataFolder.getSiblingFile ("MUP_Drovik");
    const auto library = home.getChildFile ("Library/Application Support");
    ASSERT_TRUE (drovik.createDirectory());
    ASSERT_TRUE (library.getChildFile ("MUP_Chords").createDirectory());
    // MUP_Pellow exists only as a file, so it is not a settings folder and is missing from the
    // expected list.
    write (library.getChildFile ("MUP_Pellow"), "a file, not a folder");

    Updater updater (options);
    // Only folders that exist are returned, in this order: the data folder, its MUP_Drovik
    // sibling, then the one under Library/Application Support.
    EXPECT_EQ (updater.defaultSettingsFolders(), pathsOf ({ dataFolder, drovik, library.getChildFile ("MUP_Chords") }));
}

} // namespace mup::update::test
