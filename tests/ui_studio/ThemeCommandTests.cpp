// The studio's whole-theme commands on a user themes file in the test's own HOME: after each one
// the file still parses, holds what it should, and leaves the other themes alone.
#include "StudioFixture.h"
#include "persistence/RecordedFileReports.h"
#include "ui/studio/ThemeCommands.h"

#include <set>

using mup::test::sameTheme;
using mup::ui::PaletteVariant;
using mup::ui::ThemeCommands;
using mup::ui::ThemeDefinition;
using mup::ui::ThemeEditModel;

namespace
{

// Each test starts on the built-in "natural" theme with a fresh ThemeEditModel and a ThemeCommands
// bound to it. User themes are read back from userFile on disk.
class ThemeCommandTest : public mup::test::StudioTest
{
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        // commands holds model by reference, which is why model is declared before it and outlives
        // it.
        commands = std::make_unique<ThemeCommands> (model);
        // The first comboContents call makes the model adopt the registry's theme; without it,
        // currentThemeId would not be "natural".
        commands->comboContents(); // adopts the registry's theme, as the studio's first fill does
        ASSERT_EQ (model.currentThemeId(), "natural");
    }

    /** The user themes file as read back from disk; fails the test when it does not parse. */
    MupThemeJson::ThemeFile readUserFile() const
    {
        auto file = MupThemeJson::loadFromFile (userFile);
        EXPECT_TRUE (file.has_value()) << "the user themes file does not parse";
        // Returns an empty ThemeFile on a parse failure, so the test fails at the EXPECT rather
        // than on an empty optional.
        return file.value_or (MupThemeJson::ThemeFile {});
    }

    std::set<std::string> userIds() const
    {
        std::set<std::string> ids;
        for (const auto& [id, definition] : readUserFile().definitions)
            ids.insert (id);
        return ids;
    }

    static ThemeDefinition builtIn (const std::string& id)
    {
        const auto file = MupThemeJson::loadBundledThemes();
        // Reads the bundled themes afresh, so comparisons are against the shipped definition and
        // not the live registry. at throws for an unknown id.
        return file->definitions.at (id);
    }

    // Runs the model's full edit cycle: select the Base shade of a slot, set a pending colour,
    // then commit it as a saved edit (an undo step, not yet on disk).
    void commitSlotColour (int slot, juce::Colour colour)
    {
        ASSERT_TRUE (model.selectPaletteSwatch (slot, PaletteVariant::Base));
        ASSERT_TRUE (model.setPendingSwatchColour (colour));
        ASSERT_TRUE (model.savePendingEdit());
    }

    juce::Colour slotBase (int slot) const { return registry().palette().slots[(size_t) slot].base; }

    bool save (bool overwrite)
    {
        std::string error;
        const bool ok = commands->saveCurrent (overwrite, error);
        // Checks that success and an empty error message always go together.
        EXPECT_EQ (ok, error.empty()) << error;
        return ok;
    }

    ThemeEditModel model;
    std::unique_ptr<ThemeCommands> commands;
};

TEST_F (ThemeCommandTest, UniqueThemeIdAppendsTheFirstFreeNumber)
{
    auto& library = commands->library();
    // The display name is slugged to lowercase, with spaces turned into underscores.
    EXPECT_EQ (mup::ui::uniqueThemeId (library, "Ocean Drive"), "ocean_drive");

    ASSERT_TRUE (commands->createTheme ("natural", "ocean_drive", "Ocean Drive"));
    ASSERT_TRUE (save (false));
    // Once "ocean_drive" is saved, the first free suffix is _2. After that is saved too, the next
    // request, here with mixed case, extra spaces and punctuation, slugs to the same base and gets
    // _3.
    EXPECT_EQ (mup::ui::uniqueThemeId (library, "Ocean Drive"), "ocean_drive_2");

    ASSERT_TRUE (commands->createTheme ("natural", "ocean_drive_2", "Ocean Drive"));
    ASSERT_TRUE (save (false));
    EXPECT_EQ (mup::ui::uniqueThemeId (library, "ocean   DRIVE!"), "ocean_drive_3");

    // A built-in id counts as taken too.
    EXPECT_EQ (mup::ui::uniqueThemeId (library, "Natural"), "natural_2");
}

TEST_F (ThemeCommandTest, UniqueThemeIdAlwaysGivesAnIdTheLibraryAccepts)
{
    struct Case
    {
        const char* name;
        const char* id;
    };
    // A name with no usable characters falls back to "theme". A name starting with a digit gets a
    // "theme_" prefix, since an id such as "9lives" is refused.
    const Case cases[] = {
        { "   ", "theme" },
        { "!!! ???", "theme" },
        { "80s Neon", "theme_80s_neon" },
        { "Dusk", "dusk" },
    };
    for (const auto& c : cases)
    {
        const auto id = mup::ui::uniqueThemeId (commands->library(), c.name);
        EXPECT_EQ (id, c.id) << c.name;
        EXPECT_TRUE (mup::ui::ThemeLibrary::isValidThemeId (id)) << c.name;
    }

    // A name that fills the 40 characters of an id still takes its number when that id is taken.
    const juce::String longName ("An Extremely Long Theme Name For Testing Purposes");
    const auto first = mup::ui::uniqueThemeId (commands->library(), longName);
    // The long name is cut so the id is exactly 40 characters.
    ASSERT_EQ (first.size(), 40u);
    ASSERT_TRUE (commands->createTheme ("natural", first, longName.toStdString()));
    ASSERT_TRUE (save (false));
    // Even at full length the second id still ends in _2 and passes isValidThemeId, so the base
    // must be shortened to make room for the suffix.
    const auto second = mup::ui::uniqueThemeId (commands->library(), longName);
    EXPECT_TRUE (mup::ui::ThemeLibrary::isValidThemeId (second)) << second;
    EXPECT_TRUE (juce::String (second).endsWith ("_2")) << second;
}

TEST_F (ThemeCommandTest, CreateAndSaveANewThemeKeepsTheOthersUntouched)
{
    ASSERT_TRUE (commands->createTheme ("natural", "dusk", "Dusk"));
    EXPECT_EQ (model.statusLine(), "Editing new theme: Dusk (unsaved)");
    // A new theme has no id in the model until it is saved; until then it is an unsaved working
    // copy.
    EXPECT_TRUE (model.currentThemeId().empty());
    EXPECT_TRUE (model.isDirty());
    // Selection -1 means the combo shows the working copy rather than any library entry.
    EXPECT_EQ (commands->comboContents().selected, -1); // "Working Copy"

    commitSlotColour (3, juce::Colour (0xFF123456));
    ASSERT_TRUE (save (false));
    EXPECT_EQ (model.statusLine(), "Saved theme: Dusk");
    EXPECT_EQ (model.currentThemeId(), "dusk");
    EXPECT_FALSE (model.isDirty());
    // A successful save also makes the new theme the active design theme.
    EXPECT_EQ (MupDesign::activeThemeId(), "dusk");

    const auto file = readUserFile();
    EXPECT_EQ (userIds(), (std::set<std::string> { "dusk" }));
    EXPECT_EQ (file.definitions.at ("dusk").palette.slots[3].base, juce::Colour (0xFF123456));
    // The source theme "natural" is untouched by editing and saving its copy.
    EXPECT_TRUE (sameTheme (*commands->library().definitionFor ("natural"), builtIn ("natural")));

    const auto combo = commands->comboContents();
    ASSERT_GE (combo.selected, 0);
    EXPECT_EQ (combo.texts[combo.selected], "Dusk (User)");
}

TEST_F (ThemeCommandTest, CreateRefusesBadIdsTakenIdsAndMissingSources)
{
    // Snapshots the shown theme so the test can prove a refused create changes nothing on screen.
    const auto before = registry().theme();
    struct Case
    {
        const char* source;
        const char* id;
        const char* status;
    };
    // Each refusal has its own status text: a malformed id, an id already taken (built-ins
    // included), and an unknown source.
    const Case cases[] = {
        { "natural", "9lives", "Invalid theme id; use lowercase letters, digits, '-' and '_'." },
        { "natural", "natural", "Theme id already exists: natural" },
        { "nope", "fresh", "Source theme not found: nope" },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (commands->createTheme (c.source, c.id, "Name")) << c.id;
        EXPECT_EQ (model.statusLine(), c.status) << c.id;
    }
    EXPECT_TRUE (sameTheme (registry().theme(), before));
    EXPECT_EQ (model.currentThemeId(), "natural");
    EXPECT_FALSE (model.isDirty());
}

TEST_F (ThemeCommandTest, SaveOverABuiltInAndResetBringsTheBuiltInBack)
{
    ASSERT_TRUE (commands->createTheme ("natural", "mine", "Mine"));
    ASSERT_TRUE (save (false));
    ASSERT_TRUE (commands->selectTheme ("natural"));
    // An unchanged built-in shows "Reset", disabled because there is no user copy to remove.
    EXPECT_EQ (commands->removeButton().text, "Reset");
    EXPECT_FALSE (commands->removeButton().enabled);

    commitSlotColour (1, juce::Colours::hotpink);
    ASSERT_TRUE (commands->canOverwriteCurrent());
    // Saving with overwrite on a built-in writes a user copy under the same id, which enables
    // "Reset".
    ASSERT_TRUE (save (true));
    EXPECT_EQ (userIds(), (std::set<std::string> { "mine", "natural" }));
    EXPECT_EQ (commands->removeButton().text, "Reset");
    EXPECT_TRUE (commands->removeButton().enabled);
    const auto mine = readUserFile().definitions.at ("mine");

    std::string error;
    // deleteTheme on a built-in with a user copy removes only that copy. It stays on "natural",
    // brings back the bundled definition and leaves "mine" byte-for-byte as before.
    ASSERT_TRUE (commands->deleteTheme ("natural", error)) << error;
    EXPECT_EQ (model.statusLine(), "Reset theme: natural");
    EXPECT_EQ (model.currentThemeId(), "natural");
    EXPECT_TRUE (sameTheme (registry().theme(), builtIn ("natural")));
    EXPECT_EQ (userIds(), (std::set<std::string> { "mine" }));
    EXPECT_TRUE (sameTheme (readUserFile().definitions.at ("mine"), mine));
    // The removed edit cannot come back through the history either.
    EXPECT_FALSE (model.canUndo());
}

TEST_F (ThemeCommandTest, DeletingAUserOnlyThemeSelectsTheFirstListedTheme)
{
    ASSERT_TRUE (commands->createTheme ("natural", "keep", "Keep"));
    ASSERT_TRUE (save (false));
    ASSERT_TRUE (commands->createTheme ("natural", "gone", "Gone"));
    ASSERT_TRUE (save (false));
    EXPECT_EQ (commands->removeButton().text, "Delete");
    EXPECT_TRUE (commands->removeButton().enabled);
    const auto keep = readUserFile().definitions.at ("keep");

    std::string error;
    ASSERT_TRUE (commands->deleteTheme ("gone", error)) << error;
    EXPECT_EQ (model.statusLine(), "Deleted theme: gone");
    // After the current theme is deleted, the model and the registry both move to the first
    // library entry.
    const auto first = commands->library().entries().front().id;
    EXPECT_EQ (model.currentThemeId(), first);
    EXPECT_EQ (registry().theme().id, first);
    EXPECT_FALSE (commands->library().contains ("gone"));
    EXPECT_EQ (userIds(), (std::set<std::string> { "keep" }));
    EXPECT_TRUE (sameTheme (readUserFile().definitions.at ("keep"), keep));

    // Deleting the last user theme removes the file; a built-in cannot be deleted at all.
    ASSERT_TRUE (commands->deleteTheme ("keep", error)) << error;
    // Removing the last user theme deletes the file instead of leaving an empty one.
    EXPECT_FALSE (userFile.existsAsFile());
    EXPECT_FALSE (commands->deleteTheme ("natural", error));
    // For a built-in with no user copy, the delete is refused with this message.
    EXPECT_EQ (model.statusLine(), "Theme 'natural' is bundled-only; nothing to remove.");
}

TEST_F (ThemeCommandTest, DeletingAnotherThemeKeepsTheUnsavedEditsOnScreen)
{
    ASSERT_TRUE (commands->createTheme ("natural", "other", "Other"));
    ASSERT_TRUE (save (false));
    ASSERT_TRUE (commands->selectTheme ("natural"));
    commitSlotColour (4, juce::Colours::gold);

    std::string error;
    ASSERT_TRUE (commands->deleteTheme ("other", error)) << error;
    EXPECT_EQ (model.currentThemeId(), "natural");
    // Deleting a theme other than the current one keeps the current theme's unsaved edit, its
    // colour and its undo history.
    EXPECT_TRUE (model.isDirty());
    EXPECT_EQ (slotBase (4), juce::Colours::gold);
    EXPECT_TRUE (model.canUndo());
}

TEST_F (ThemeCommandTest, RemoveButtonFollowsWhereTheThemeComesFrom)
{
    // A built-in never saved over.
    EXPECT_EQ (commands->removeButton().text, "Reset");
    // The button's text reflects whether the theme is built-in, and its enabled state reflects
    // whether there is a user copy to remove.
    EXPECT_FALSE (commands->removeButton().enabled);

    // A new theme not saved yet.
    ASSERT_TRUE (commands->createTheme ("natural", "fresh", "Fresh"));
    EXPECT_EQ (commands->removeButton().text, "Delete");
    // An unsaved new theme shows "Delete" but is disabled, since nothing is on disk yet.
    EXPECT_FALSE (commands->removeButton().enabled);

    // A theme only the user file has.
    ASSERT_TRUE (save (false));
    EXPECT_EQ (commands->removeButton().text, "Delete");
    EXPECT_TRUE (commands->removeButton().enabled);
}

TEST_F (ThemeCommandTest, RestoreTheLastBackupBringsBackTheThemesBeforeTheLastSave)
{
    commitSlotColour (2, juce::Colours::red);
    ASSERT_TRUE (save (true));
    commitSlotColour (2, juce::Colours::blue);
    ASSERT_TRUE (save (true));
    // The second save backs up the file as it was after the first, which holds red in slot 2.
    ASSERT_TRUE (commands->library().backupFile().existsAsFile());

    // An unsaved edit on top, then the restore.
    commitSlotColour (2, juce::Colours::green);
    std::string error;
    // false selects the last backup; true, used in a later test, selects the original snapshot.
    ASSERT_TRUE (commands->restoreLibrary (false, error)) << error;
    EXPECT_EQ (model.statusLine(), "Restored last backup.");
    EXPECT_EQ (readUserFile().definitions.at ("natural").palette.slots[2].base, juce::Colours::red);
    // The restore also reloads the shown theme and drops the green edit.
    EXPECT_EQ (slotBase (2), juce::Colours::red);
    EXPECT_EQ (model.currentThemeId(), "natural");
    EXPECT_FALSE (model.isDirty());

    // The stale working copy is gone for good: no undo brings it back, and a save writes what
    // the restore put there.
    EXPECT_FALSE (model.canUndo());
    // The restore clears the history, so undo reports failure and cannot bring back the green
    // edit.
    EXPECT_FALSE (model.undo());
    ASSERT_TRUE (save (true));
    EXPECT_EQ (readUserFile().definitions.at ("natural").palette.slots[2].base, juce::Colours::red);
}

TEST_F (ThemeCommandTest, RestoreTheOriginalRemovesThemesAddedSince)
{
    ASSERT_TRUE (commands->createTheme ("natural", "first", "First"));
    // The original snapshot is the user file as it was before the first save. Restoring it
    // therefore removes every theme added since, both "first" and "second".
    ASSERT_TRUE (save (false)); // the original snapshot is the state before this: no user file
    ASSERT_TRUE (commands->createTheme ("natural", "second", "Second"));
    ASSERT_TRUE (save (false));

    std::string error;
    ASSERT_TRUE (commands->restoreLibrary (true, error)) << error;
    EXPECT_EQ (model.statusLine(), "Restored original user themes.");
    EXPECT_FALSE (commands->library().contains ("first"));
    EXPECT_FALSE (commands->library().contains ("second"));
    // "second" was current and is gone: the first listed theme takes its place.
    EXPECT_EQ (model.currentThemeId(), commands->library().entries().front().id);
    EXPECT_EQ (registry().theme().id, model.currentThemeId());
}

TEST_F (ThemeCommandTest, RestoreWithoutSnapshotSaysSoAndChangesNothing)
{
    commitSlotColour (2, juce::Colours::red);
    std::string error;
    // With no backup, the restore fails and the pending red edit, dirty flag and undo history stay
    // as they were.
    EXPECT_FALSE (commands->restoreLibrary (false, error));
    EXPECT_EQ (model.statusLine(), "No backup available.");
    EXPECT_TRUE (model.isDirty());
    EXPECT_EQ (slotBase (2), juce::Colours::red);
    EXPECT_TRUE (model.canUndo());
}

TEST_F (ThemeCommandTest, ExportWritesTheLiveWorkingCopyWithItsPreview)
{
    ASSERT_TRUE (model.selectPaletteSwatch (8, PaletteVariant::Light));
    // The colour is only pending, not committed, but the export still includes it.
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colour (0xFF0A0B0C)));

    const auto target = juce::File (mup::test::makeScratchDir ("export").string()).getChildFile ("mup-theme.json");
    ASSERT_TRUE (commands->exportTo (target));
    EXPECT_EQ (model.statusLine(), "Exported mup-theme.json");

    const auto exported = MupThemeJson::loadFromFile (target);
    ASSERT_TRUE (exported.has_value());
    // The export holds exactly one definition, the current theme, and names it as the default.
    EXPECT_EQ (exported->defaultTheme, "natural");
    ASSERT_EQ (exported->definitions.size(), 1u);
    EXPECT_EQ (exported->definitions.at ("natural").palette.slots[8].light, juce::Colour (0xFF0A0B0C));

    // Neither the library nor the unsaved state moved; the preview is still open.
    EXPECT_FALSE (userFile.exists());
    EXPECT_FALSE (model.isDirty());
    // The export writes nothing to the library, marks nothing dirty, and keeps the pending preview
    // open.
    EXPECT_TRUE (model.hasPendingEdit());
}

TEST_F (ThemeCommandTest, AFailedExportSaysWhy)
{
    const auto folder = juce::File (mup::test::makeScratchDir ("export").string());
    ASSERT_TRUE (folder.getChildFile ("a-file").replaceWithText ("x"));
    // A plain file is used as a parent folder, and a folder occupies the target name; each case
    // has its own message.
    ASSERT_TRUE (folder.getChildFile ("taken.json").createDirectory().wasOk());
    const struct
    {
        juce::File target;
        const char* status;
    } cases[] = {
        { folder.getChildFile ("a-file").getChildFile ("under-a-file.json"),
          "Export failed: under-a-file.json (its folder does not exist)" },
        { folder.getChildFile ("taken.json"), "Export failed: taken.json (a folder is in the file's place)" },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (commands->exportTo (c.target));
        EXPECT_EQ (model.statusLine(), c.status);
    }
}

TEST_F (ThemeCommandTest, SwitchingThemesEndsTheHistorySoUndoNeverChangesTheThemeLeft)
{
    commitSlotColour (2, juce::Colours::red);
    ASSERT_TRUE (model.canUndo());

    // Discarded, as the "Save Changes First?" dialog's Discard does.
    ASSERT_TRUE (commands->selectTheme ("modern_lab"));
    // Switching themes discards the committed edit and clears both undo and redo. A later undo
    // therefore cannot change the theme now shown.
    const auto shown = registry().theme();
    EXPECT_FALSE (model.canUndo());
    EXPECT_FALSE (model.canRedo());
    EXPECT_FALSE (model.undo());
    EXPECT_TRUE (sameTheme (registry().theme(), shown));

    // Natural is as it was on disk, with neither the edit nor anything undone into it.
    ASSERT_TRUE (commands->selectTheme ("natural"));
    // Going back to "natural" shows the bundled definition, so the discarded edit never reached
    // disk.
    EXPECT_TRUE (sameTheme (registry().theme(), builtIn ("natural")));
}

TEST_F (ThemeCommandTest, SelectingATakesBackAnOpenPreviewFirst)
{
    ASSERT_TRUE (model.selectPaletteSwatch (2, PaletteVariant::Base));
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::red));
    // Selecting another theme first withdraws the open preview.
    ASSERT_TRUE (commands->selectTheme ("modern_lab"));
    EXPECT_FALSE (model.hasPendingEdit());
    ASSERT_TRUE (commands->selectTheme ("natural"));
    EXPECT_TRUE (sameTheme (registry().theme(), builtIn ("natural")));
    // An unknown id is refused and the current theme stays "natural".
    EXPECT_FALSE (commands->selectTheme ("no_such_theme"));
    EXPECT_EQ (model.currentThemeId(), "natural");
}

TEST_F (ThemeCommandTest, SaveWritesAnOpenPreviewAndMakesItAnUndoStep)
{
    ASSERT_TRUE (model.selectPaletteSwatch (2, PaletteVariant::Base));
    const auto original = slotBase (2);
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::teal));
    // Saving commits the pending preview first, writes it, and records it as an undo step.
    ASSERT_TRUE (save (true));
    EXPECT_FALSE (model.hasPendingEdit());
    EXPECT_EQ (readUserFile().definitions.at ("natural").palette.slots[2].base, juce::Colours::teal);

    // Undoing that step restores the old colour and marks the model dirty again, since it now
    // differs from disk.
    ASSERT_TRUE (model.undo());
    EXPECT_EQ (slotBase (2), original);
    EXPECT_TRUE (model.isDirty());
}

TEST_F (ThemeCommandTest, SaveRefusesWhatItCannotOverwriteOrCreate)
{
    std::string error;
    ASSERT_TRUE (commands->createTheme ("natural", "fresh", "Fresh"));
    // A new theme with no saved id cannot be overwritten, and the error text is also copied to the
    // status line.
    EXPECT_FALSE (commands->saveCurrent (true, error));
    EXPECT_EQ (error, "No saved theme to overwrite; use Save as New.");
    EXPECT_EQ (model.statusLine(), juce::String (error));

    ASSERT_TRUE (commands->selectTheme ("natural"));
    // Saving a built-in as new under its own id is refused before anything is written, so no user
    // file appears.
    EXPECT_FALSE (commands->saveCurrent (false, error));
    EXPECT_EQ (error, "Theme id already exists; choose a new id.");
    EXPECT_FALSE (userFile.exists());
}

TEST_F (ThemeCommandTest, ASaveOverAnUnreadableThemesFileKeepsItAsideFirstAndTellsWhere)
{
    // A truncated, unparseable JSON text stands in for a damaged file.
    const std::string damaged = "{ \"version\": 6, \"themes\": [ broken";
    ASSERT_TRUE (userFile.replaceWithText (damaged));

    mup::RecordedFileReports recorded;
    commitSlotColour (2, juce::Colours::red);
    ASSERT_TRUE (save (true));
    EXPECT_EQ (readUserFile().definitions.at ("natural").palette.slots[2].base, juce::Colours::red);

    // The damaged file is kept beside the new one under the name "themes.json.damaged-" plus a
    // suffix; exactly one copy, with the original text, is expected.
    const auto copies = userFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString().toStdString(), damaged);
    ASSERT_EQ (recorded.reports().size(), 1u);
    // One report is recorded, and it names the full path of the kept copy.
    EXPECT_NE (recorded.reports()[0].message.find (copies[0].getFullPathName().toStdString()), std::string::npos);
}

TEST_F (ThemeCommandTest, AFailedSaveSaysWhyAndKeepsTheEditPending)
{
    // A folder in the file's place: nothing can be written there.
    userFile.deleteFile();
    // A directory at the file's path makes every write fail.
    ASSERT_TRUE (userFile.createDirectory());

    commitSlotColour (2, juce::Colours::red);
    // A second, pending colour is set on top of the committed one, so the test can check that a
    // failed save keeps both.
    ASSERT_TRUE (model.setPendingSwatchColour (juce::Colours::blue));
    const auto shown = registry().theme();

    std::string error;
    EXPECT_FALSE (commands->saveCurrent (true, error));
    EXPECT_FALSE (error.empty());
    EXPECT_EQ (model.statusLine(), juce::String (error));
    EXPECT_TRUE (model.hasPendingEdit());
    EXPECT_TRUE (model.isDirty());
    EXPECT_TRUE (sameTheme (registry().theme(), shown));
    EXPECT_TRUE (userFile.isDirectory());

    // Save As New fails the same way and leaves the working copy under its own id.
    EXPECT_FALSE (commands->renameAndSaveNew ("Blue Natural", "blue_natural"));
    // Save As New hits the same write failure, reports the same error, and does not rename the
    // working copy.
    EXPECT_EQ (model.statusLine(), juce::String (error));
    EXPECT_EQ (registry().theme().id, "natural");
    EXPECT_TRUE (sameTheme (registry().theme(), shown));
    EXPECT_TRUE (model.hasPendingEdit());
    EXPECT_EQ (model.currentThemeId(), "natural");
}

TEST_F (ThemeCommandTest, SaveAsNewTakesTheHistoryAlongUnderTheNewId)
{
    commitSlotColour (2, juce::Colours::red);
    // A blank name is refused before the id is checked, and a taken id is refused next.
    EXPECT_FALSE (commands->renameAndSaveNew ("  ", "x"));
    EXPECT_EQ (model.statusLine(), "Theme name is required.");
    EXPECT_FALSE (commands->renameAndSaveNew ("Natural", "natural"));
    EXPECT_EQ (model.statusLine(), "Theme id already exists: natural");

    // On success the working copy becomes the saved theme "red_natural", and only that id appears
    // in the user file.
    ASSERT_TRUE (commands->renameAndSaveNew ("Red Natural", "red_natural"));
    EXPECT_EQ (model.currentThemeId(), "red_natural");
    EXPECT_EQ (userIds(), (std::set<std::string> { "red_natural" }));

    // Undo now changes the theme on screen, never the built-in it was copied from.
    ASSERT_TRUE (model.undo());
    // The history moved with the copy, so undo changes "red_natural" (its id and name stay) back
    // to natural's original colour.
    EXPECT_EQ (registry().theme().id, "red_natural");
    EXPECT_EQ (registry().theme().name, "Red Natural");
    EXPECT_EQ (slotBase (2), builtIn ("natural").palette.slots[2].base);
}

TEST_F (ThemeCommandTest, NewCopiesTheCurrentThemeOrTheFirstListed)
{
    // libraryThemeName returns the display name for a known id and the id itself for an unknown
    // one.
    EXPECT_EQ (commands->newThemeSource(), std::optional<std::string> ("natural"));
    EXPECT_EQ (commands->libraryThemeName ("natural"), "Natural");
    EXPECT_EQ (commands->libraryThemeName ("unknown_id"), "unknown_id");

    // The working copy after createTheme has no id in the library, so the first listed theme
    // becomes the source.
    ASSERT_TRUE (commands->createTheme ("modern_lab", "fresh", "Fresh"));
    // The working copy is not in the library: the first listed theme is copied.
    EXPECT_EQ (commands->newThemeSource(), commands->library().entries().front().id);
}

} // namespace
