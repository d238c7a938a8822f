// The user theme library on a scratch folder: the merged list, save, duplicate, remove and restore
// with their snapshots, and what happens when the user themes file is damaged.
#include "ThemeSystemFixture.h"
#include "persistence/RecordedFileReports.h"
#include "theme/MupThemeLibrary.h"

namespace
{

using mup::test::readText;
using mup::test::writeText;
using mup::ui::ThemeLibrary;

// A themes text cut off inside a string, so it cannot be parsed. The damage tests write it over
// the user file and then compare both the user file and the kept-aside copy against it byte for
// byte.
const std::string kDamaged = "{ \"version\": 6, \"themes\": [ { \"id\": \"half-writ";

class ThemeLibraryTest : public mup::test::ThemeSystemTest
{
protected:
    // These names match the pattern shown in SnapshotNamesFollowTheUserFile: the user file's stem,
    // then "-backup" or "-original", then its extension. They hold only while the library uses the
    // fixture's themes.json.
    juce::File backup() const { return folder.getChildFile ("themes-backup.json"); }
    juce::File original() const { return folder.getChildFile ("themes-original.json"); }

    // Builds a minimal user theme on the default palette. Slot 0 is replaced by a slot named
    // "Ground" built from `window`, and surface.window is mapped to slot 0, base shade, factor
    // 1.0. With the default 0xFF336699, MupDesign::colorsFor(id).window reads back exactly that
    // colour.
    mup::ui::ThemeDefinition theme (const std::string& id, const std::string& name, juce::uint32 window = 0xFF336699) const
    {
        mup::ui::ThemeDefinition definition;
        definition.id = id;
        definition.name = name;
        definition.description = name + " description";
        definition.palette = mup::ui::defaultThemePalette();
        definition.palette.slots[0] = mup::ui::makePaletteSlot ("Ground", juce::Colour (window));
        definition.assignments["surface.window"] = { 0, mup::ui::PaletteVariant::Base, 1.0f };
        return definition;
    }

    // Reads the file from disk, not through a library, so it shows what was actually written. A
    // missing file and an unreadable file both give an empty list.
    std::vector<std::string> userIdsOnDisk() const
    {
        std::vector<std::string> ids;
        if (const auto file = MupThemeJson::loadFromFile (userFile))
            for (const auto& row : file->themes)
                ids.push_back (row.id);
        return ids;
    }

    // Returns nullptr when no listed entry has the id. Callers that dereference the result
    // directly depend on the id being listed.
    const mup::ui::ThemeEntry* entry (const ThemeLibrary& library, const std::string& id) const
    {
        for (const auto& e : library.entries())
            if (e.id == id)
                return &e;
        return nullptr;
    }

    // Out-parameter shared by every save, remove and restore call in a test. The test never clears
    // it, so each failure check reads the message from the call just before it.
    std::string error;
};

} // namespace

// Taken together, these cases require a lowercase ASCII letter first, then only lowercase letters,
// digits, '-' and '_', with a length of 1 to 40. A leading digit or '_', capitals, spaces, dots,
// non-ASCII bytes and 41 characters are all refused.
TEST (ThemeLibraryIds, ValidIds)
{
    const struct
    {
        std::string id;
        bool valid;
    } cases[] = {
        { "a", true },
        { "dark_2", true },
        { "my-theme", true },
        { std::string (40, 'x'), true },
        { "", false },
        { "2dark", false },
        { "Dark", false },
        { "my theme", false },
        { std::string (41, 'x'), false },
        { "_dark", false },
        { "dark.json", false },
        { "caf\xC3\xA9", false },
    };
    // Streaming the id into the failure message shows which case failed.
    for (const auto& c : cases)
        EXPECT_EQ (ThemeLibrary::isValidThemeId (c.id), c.valid) << c.id;
}

// These cases show that names are lowercased, that each run of other characters becomes one '_'
// with none at either end, and that non-ASCII bytes are dropped without leaving a separator. A
// long result is cut back to the last whole word within 40 characters. For example,
// "a_very_long_theme_name_that_goes_on_and" is 39 characters, and adding "_on" would make 42.
TEST (ThemeLibraryIds, IdsFromNames)
{
    const struct
    {
        const char* name;
        std::string id;
    } cases[] = {
        { "My Theme!", "my_theme" },
        { "  --Hello  World--", "hello_world" },
        { "\xC3\x89lan", "lan" },
        { "3 Blind Mice", "3_blind_mice" },
        { "?!.,", "" },
        { "snake_case-and-dash", "snake_case_and_dash" },
        { "A Very Long Theme Name That Goes On And On Forever", "a_very_long_theme_name_that_goes_on_and" },
        { "abcdefghijklmnopqrstuvwxyz0123456789abc d", "abcdefghijklmnopqrstuvwxyz0123456789abc" }, // cut at a separator
    };
    for (const auto& c : cases)
    {
        const auto id = ThemeLibrary::idFromName (c.name);
        EXPECT_EQ (id, c.id) << c.name;
        EXPECT_LE (id.size(), 40u);
    }
    // idFromName can produce an id that isValidThemeId refuses ("3_blind_mice" starts with a
    // digit), so a caller must validate the generated id before saving.
    EXPECT_FALSE (ThemeLibrary::isValidThemeId (ThemeLibrary::idFromName ("3 Blind Mice")));
}

// The user file redefines one built-in id (sk8) and adds a new one (zulu). The list holds the 8
// built-in entries first, then the user-only ones, and a redefined id keeps its single built-in
// row.
TEST_F (ThemeLibraryTest, ListsBuiltInThemesThenUserThemes)
{
    // A redefined built-in theme and a new one.
    MupThemeJson::ThemeFile file;
    for (const auto& t : { theme ("sk8", "My Sk8"), theme ("zulu", "Zulu") })
    {
        // Each row repeats the id, name and description that are also stored in definitions, keyed
        // by the same id.
        file.themes.push_back ({ t.id, t.name, t.description, "" });
        file.definitions.emplace (t.id, t);
    }
    writeText (userFile, MupThemeJson::toVersion6Text (file));

    // The library is constructed after the file is written, so it sees these themes from its first
    // entries() call.
    ThemeLibrary library;
    ASSERT_EQ (library.entries().size(), 9u);
    EXPECT_EQ (library.entries()[0].id, "natural");
    EXPECT_EQ (library.entries()[8].id, "zulu");

    const auto* sk8 = entry (library, "sk8");
    ASSERT_NE (sk8, nullptr);
    // The list row keeps the built-in name and carries both flags, while definitionFor returns the
    // user's redefinition.
    EXPECT_EQ (sk8->name, "Sk8") << "the built-in name is listed";
    EXPECT_TRUE (sk8->builtIn);
    EXPECT_TRUE (sk8->userDefined);
    EXPECT_EQ (library.definitionFor ("sk8")->name, "My Sk8");
    EXPECT_EQ (std::count_if (library.entries().begin(), library.entries().end(), [] (const auto& e) { return e.id == "sk8"; }), 1);

    const auto* zulu = entry (library, "zulu");
    EXPECT_TRUE (zulu->userDefined);
    EXPECT_FALSE (zulu->builtIn);
    EXPECT_FALSE (entry (library, "granny")->userDefined);
    EXPECT_FALSE (library.definitionFor ("nowhere"));
    EXPECT_TRUE (library.contains ("granny"));
    EXPECT_FALSE (library.contains ("nowhere"));
}

// duplicate returns an edited copy under the new id and name, with no warnings. It stores nothing
// until save is called, and it returns an empty result for an unknown source id.
TEST_F (ThemeLibraryTest, DuplicateCopiesUnderANewIdWithoutWarnings)
{
    ThemeLibrary library;
    const auto source = library.definitionFor ("granny");
    ASSERT_TRUE (source);

    auto copy = library.duplicate ("granny", "granny_2", "Granny Two");
    ASSERT_TRUE (copy);
    EXPECT_EQ (copy->id, "granny_2");
    EXPECT_EQ (copy->name, "Granny Two");
    EXPECT_EQ (copy->description, source->description);
    EXPECT_EQ (copy->palette, source->palette);
    EXPECT_EQ (copy->assignments, source->assignments);
    EXPECT_TRUE (copy->warnings.empty());
    EXPECT_FALSE (library.contains ("granny_2")) << "nothing is stored";
    EXPECT_FALSE (library.duplicate ("nowhere", "x", "X"));
}

// No user file exists before this save, so both snapshots are created as empty files. A later
// restore(true) relies on this to bring back "no user themes".
TEST_F (ThemeLibraryTest, FirstSaveCreatesEmptySnapshotsAndTheFile)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("mine", "Mine"), error)) << error;
    EXPECT_TRUE (error.empty());

    EXPECT_TRUE (backup().existsAsFile());
    EXPECT_EQ (backup().getSize(), 0);
    EXPECT_TRUE (original().existsAsFile());
    EXPECT_EQ (original().getSize(), 0);

    const auto file = MupThemeJson::loadFromFile (userFile);
    ASSERT_TRUE (file);
    EXPECT_EQ (file->version, 6);
    EXPECT_EQ (file->defaultTheme, "natural");
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "mine" });

    // The library and the catalogue both see it at once.
    EXPECT_TRUE (library.isUserDefined ("mine"));
    // The save reaches the global catalogue at once, appended after every other theme, and the
    // theme's window colour resolves to the helper's default.
    EXPECT_EQ (MupDesign::allThemes().back().id, "mine");
    EXPECT_EQ (MupDesign::colorsFor ("mine").window, juce::Colour (0xFF336699));
}

// Before each write, the current file is copied to the backup, while the original snapshot is made
// only once. After the third save, the backup therefore equals the file as it stood after the
// second save, and the original is still empty.
TEST_F (ThemeLibraryTest, LaterSavesRefreshTheBackupButNeverTheOriginal)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("one", "One"), error)) << error;
    const auto afterOne = readText (userFile);
    ASSERT_TRUE (library.save (theme ("two", "Two"), error)) << error;
    const auto afterTwo = readText (userFile);
    ASSERT_TRUE (library.save (theme ("one", "One Renamed", 0xFF000000), error)) << error;

    EXPECT_EQ (readText (backup()), afterTwo);
    EXPECT_EQ (original().getSize(), 0);
    EXPECT_NE (readText (backup()), afterOne);
    // Saving an id that already exists replaces the row in place rather than appending a new one.
    EXPECT_EQ (userIdsOnDisk(), (std::vector<std::string> { "one", "two" })) << "a replaced theme keeps its place";
    EXPECT_EQ (library.definitionFor ("one")->name, "One Renamed");
}

// An empty name and description are filled from the known built-in theme ("Granny" and the bundled
// description), while the edited palette slot is kept. The built-in id becomes user-defined.
TEST_F (ThemeLibraryTest, SaveFillsEmptyTextsFromTheKnownTheme)
{
    ThemeLibrary library;
    auto edited = *library.definitionFor ("granny");
    edited.name.clear();
    edited.description.clear();
    edited.palette.slots[3].base = juce::Colour (0xFF010203);
    ASSERT_TRUE (library.save (edited, error)) << error;

    const auto saved = library.definitionFor ("granny");
    EXPECT_EQ (saved->name, "Granny");
    EXPECT_EQ (saved->description, MupThemeJson::loadBundledThemes()->definitions.at ("granny").description);
    EXPECT_EQ (saved->palette.slots[3].base, juce::Colour (0xFF010203));
    EXPECT_TRUE (entry (library, "granny")->userDefined);
}

// The id check happens before any snapshot or file write, so neither the user file nor the backup
// is created.
TEST_F (ThemeLibraryTest, InvalidIdIsRefusedWithoutTouchingAnything)
{
    ThemeLibrary library;
    EXPECT_FALSE (library.save (theme ("Bad Id", "Bad"), error));
    EXPECT_EQ (error, "Invalid theme id; use lowercase letters, digits, '-' and '_'.");
    EXPECT_FALSE (userFile.exists());
    EXPECT_FALSE (backup().exists());
}

// After the damage, the old library cannot remove "good" and leaves the damaged text untouched. A
// new library's save then moves the damaged text to a themes.json.damaged-* copy and writes a
// fresh file holding only "mine". The backup keeps the state from before the second save, which
// holds only "good".
TEST_F (ThemeLibraryTest, AnUnreadableUserFileIsKeptAsideAndNeverReplacesTheBackup)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("good", "Good"), error)) << error;
    ASSERT_TRUE (library.save (theme ("better", "Better"), error)) << error;
    const auto goodBackup = readText (backup());

    writeText (userFile, kDamaged);
    // A library that listed the themes before the damage cannot remove one: it is no longer there.
    EXPECT_FALSE (library.remove ("good", error));
    EXPECT_EQ (error, "The user themes file could not be read.");
    EXPECT_EQ (readText (userFile), kDamaged);

    // The recorder is created before the reopened library, so the single report about the damaged
    // file is captured, and its message names the full path of the copy.
    mup::RecordedFileReports recorded;
    ThemeLibrary reopened;
    ASSERT_TRUE (reopened.save (theme ("mine", "Mine"), error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "mine" });
    EXPECT_EQ (readText (backup()), goodBackup) << "the backup of the last good state survives";

    const auto copies = folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (readText (copies[0]), kDamaged);
    ASSERT_EQ (recorded.reports().size(), 1u);
    EXPECT_NE (recorded.reports()[0].message.find (copies[0].getFullPathName().toStdString()), std::string::npos);

    // Restoring the backup brings back the last state that could be read before the damage.
    ASSERT_TRUE (reopened.restore (false, error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "good" });
    EXPECT_EQ (recorded.reports().size(), 1u);
}

// The file is padded to over 5 MiB (5 << 20 = 5,242,880 characters), inserted just after the
// opening brace. The reopened library does not read it, and by the time save returns it has been
// kept aside whole, with its exact byte size, and reported once.
TEST_F (ThemeLibraryTest, AnOversizedUserFileIsRefusedAndKeptAside)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("good", "Good"), error)) << error;
    auto text = readText (userFile);
    text.insert (1, "\"padding\": \"" + std::string (5 << 20, 'x') + "\",");
    writeText (userFile, text);

    mup::RecordedFileReports recorded;
    ThemeLibrary reopened;
    EXPECT_FALSE (reopened.isUserDefined ("good")) << "a file this large is not read";
    ASSERT_TRUE (reopened.save (theme ("mine", "Mine"), error)) << error;
    const auto copies = folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].getSize(), (juce::int64) text.size());
    EXPECT_EQ (recorded.reports().size(), 1u);
}

// Restoring, like saving, keeps a damaged user file aside before replacing it. The backup that was
// taken before the second save brings back only "good".
TEST_F (ThemeLibraryTest, RestoringOverAnUnreadableUserFileKeepsItAside)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("good", "Good"), error)) << error;
    ASSERT_TRUE (library.save (theme ("better", "Better"), error)) << error;
    writeText (userFile, kDamaged);

    mup::RecordedFileReports recorded;
    ThemeLibrary reopened;
    ASSERT_TRUE (reopened.restore (false, error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "good" });
    const auto copies = folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (readText (copies[0]), kDamaged);
    EXPECT_EQ (recorded.reports().size(), 1u);
}

// An empty user file is treated as no themes rather than as damage, so save succeeds and the
// backup of it is empty.
TEST_F (ThemeLibraryTest, EmptyUserFileCountsAsNone)
{
    writeText (userFile, "");
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("mine", "Mine"), error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "mine" });
    EXPECT_EQ (backup().getSize(), 0);
}

// Removing the last user theme deletes the file, leaving only the 8 built-in entries.
// restore(true) then writes back the empty original snapshot as an empty file, and the next save
// accepts that file.
TEST_F (ThemeLibraryTest, RemovingTheLastUserThemeDeletesTheFileAndRestoreBringsBackTheFirstState)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("one", "One"), error)) << error;
    ASSERT_TRUE (library.save (theme ("two", "Two"), error)) << error;

    ASSERT_TRUE (library.remove ("one", error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "two" });
    EXPECT_FALSE (library.contains ("one"));

    ASSERT_TRUE (library.remove ("two", error)) << error;
    EXPECT_FALSE (userFile.exists());
    EXPECT_EQ (library.entries().size(), 8u);

    ASSERT_TRUE (library.restore (true, error)) << error;
    EXPECT_TRUE (userFile.existsAsFile());
    EXPECT_EQ (userFile.getSize(), 0) << "there was no user file at first";
    EXPECT_EQ (library.entries().size(), 8u);

    // The empty file is no obstacle to the next save.
    ASSERT_TRUE (library.save (theme ("three", "Three"), error)) << error;
}

// Removing a redefined built-in id drops only the user version. The bundled palette and the
// built-in flag state come back, and the other user theme stays in the file.
TEST_F (ThemeLibraryTest, RemovingARedefinedBuiltInThemeBringsItsOwnBack)
{
    ThemeLibrary library;
    auto mine = *library.definitionFor ("sk8");
    mine.palette.slots[0].base = juce::Colour (0xFF0A0B0C);
    ASSERT_TRUE (library.save (mine, error)) << error;
    ASSERT_TRUE (library.save (theme ("other", "Other"), error)) << error;
    EXPECT_EQ (library.definitionFor ("sk8")->palette.slots[0].base, juce::Colour (0xFF0A0B0C));

    ASSERT_TRUE (library.remove ("sk8", error)) << error;
    EXPECT_EQ (library.definitionFor ("sk8")->palette, MupThemeJson::loadBundledThemes()->definitions.at ("sk8").palette);
    EXPECT_FALSE (entry (library, "sk8")->userDefined);
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "other" });
}

// A theme that exists only as a built-in cannot be removed. The call fails before any snapshot is
// taken.
TEST_F (ThemeLibraryTest, RemovingABundledOnlyThemeFailsAndTakesNoSnapshot)
{
    ThemeLibrary library;
    EXPECT_FALSE (library.remove ("granny", error));
    EXPECT_EQ (error, "Theme 'granny' is bundled-only; nothing to remove.");
    EXPECT_FALSE (backup().exists());
    EXPECT_FALSE (original().exists());
}

// Restore first copies the current file to beforeRestoreFile, then writes the backup over the user
// file. It does not refresh the backup, so a second restore gives the same file.
TEST_F (ThemeLibraryTest, RestoreKeepsTheStateItReplaces)
{
    ThemeLibrary library;
    ASSERT_TRUE (library.save (theme ("one", "One"), error)) << error;
    ASSERT_TRUE (library.save (theme ("two", "Two"), error)) << error;
    const auto beforeRestore = readText (userFile);

    ASSERT_TRUE (library.restore (false, error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "one" });
    EXPECT_EQ (readText (library.beforeRestoreFile()), beforeRestore);
    EXPECT_EQ (library.beforeRestoreFile().getFileName(), "themes-before-restore.json");

    // Restoring the backup again gives the same result.
    ASSERT_TRUE (library.restore (false, error)) << error;
    EXPECT_EQ (userIdsOnDisk(), std::vector<std::string> { "one" });
    EXPECT_FALSE (library.contains ("two"));
}

// With no snapshots, the two restore modes fail with different messages. The library's user file
// and the global user file are both cleared before preserveCurrentState is checked.
TEST_F (ThemeLibraryTest, RestoreWithoutSnapshotsFails)
{
    ThemeLibrary library;
    EXPECT_FALSE (library.restore (false, error));
    EXPECT_EQ (error, "No backup available.");
    EXPECT_FALSE (library.restore (true, error));
    EXPECT_EQ (error, "No original snapshot available.");

    library.setUserFile ({});
    MupThemeJson::setUserThemesFile ({});
    EXPECT_FALSE (library.preserveCurrentState (error));
    EXPECT_EQ (error, "No user themes file is configured.");
    EXPECT_EQ (library.backupFile(), juce::File());
}

// The snapshot names are built from the set file's stem and extension, and save then writes to
// that file instead of the fixture's themes.json.
TEST_F (ThemeLibraryTest, SnapshotNamesFollowTheUserFile)
{
    ThemeLibrary library;
    library.setUserFile (folder.getChildFile ("studio.themes"));
    EXPECT_EQ (library.backupFile().getFileName(), "studio-backup.themes");
    EXPECT_EQ (library.originalFile().getFileName(), "studio-original.themes");

    ASSERT_TRUE (library.save (theme ("mine", "Mine"), error)) << error;
    EXPECT_TRUE (folder.getChildFile ("studio.themes").existsAsFile());
    EXPECT_FALSE (userFile.exists());
}

// A directory in place of the file makes the write fail. The error names the file, and the
// directory is left as it was.
TEST_F (ThemeLibraryTest, FailedWritesReportTheFileByName)
{
    // A folder standing where the user themes file should be cannot be replaced.
    ASSERT_TRUE (userFile.createDirectory().wasOk());
    ThemeLibrary library;
    EXPECT_FALSE (library.save (theme ("mine", "Mine"), error));
    EXPECT_FALSE (error.empty());
    EXPECT_NE (error.find ("themes"), std::string::npos) << error;
    EXPECT_TRUE (userFile.isDirectory());
}
