// The studio's whole-theme commands on a user themes file that MUP Theme Editor changed after the
// studio read it: each command changes only its own theme, everything the editor wrote meanwhile
// stays, and the studio's list shows the file as it is afterwards.
#include "StudioFixture.h"
#include "ui/studio/ThemeCommands.h"

#include <algorithm>
#include <functional>

using mup::test::sameTheme;
using mup::ui::PaletteVariant;
using mup::ui::ThemeCommands;
using mup::ui::ThemeDefinition;
using mup::ui::ThemeEditModel;

namespace
{

// Only the editor's save puts this colour into Natural's slot 7. Finding it later proves that the
// editor's write survived.
const juce::Colour kEditorsAccent { 0xFFB410A5 };

class StudioAfterEditorSaves : public mup::test::StudioTest
{
protected:
    /** A user themes file as MUP Chords finds it at start: two themes of the user's own and a
        built-in theme the user changed. */
    void startWithUserThemes()
    {
        // Granny reuses a built-in id, so it stands for a built-in theme the user changed. Keep
        // and Gone are the user's own themes. Each copy has the same slot 3 colour, so later
        // checks can tell a copy from its source.
        MupThemeJson::ThemeFile file;
        put (file, copyOf ("granny", "granny", "Granny", 0xFF010101));
        put (file, copyOf ("natural", "keep", "Keep", 0xFF010101));
        put (file, copyOf ("natural", "gone", "Gone", 0xFF010101));
        // The file is written and reloaded before the studio opens, so the studio's list reflects
        // this file.
        ASSERT_TRUE (MupThemeJson::saveToFile (file, userFile));
        ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
        openStudio();
    }

    void openStudio()
    {
        // The commands object is built on *model, so it is destroyed before the model it was given
        // is replaced.
        commands.reset();
        model = std::make_unique<ThemeEditModel>();
        commands = std::make_unique<ThemeCommands> (*model);
        commands->comboContents();
    }

    static ThemeDefinition copyOf (const std::string& sourceId, const std::string& id, const std::string& name, juce::uint32 slot3)
    {
        // .at throws if the source id is not a bundled theme.
        auto definition = MupThemeJson::loadBundledThemes()->definitions.at (sourceId);
        definition.id = id;
        definition.name = name;
        definition.palette.slots[3].base = juce::Colour (slot3);
        return definition;
    }

    static void put (MupThemeJson::ThemeFile& file, const ThemeDefinition& definition)
    {
        // Any row with the same id is removed before appending. As a result the file never lists
        // an id twice, and a replaced theme moves to the end.
        std::erase_if (file.themes, [&] (const MupDesign::ThemeInfo& row) { return row.id == definition.id; });
        file.themes.push_back ({ definition.id, definition.name, definition.description, definition.inspiration });
        file.definitions.insert_or_assign (definition.id, definition);
    }

    static void drop (MupThemeJson::ThemeFile& file, const std::string& id)
    {
        // Both the list row and the definition are removed, so the file stays consistent.
        std::erase_if (file.themes, [&] (const MupDesign::ThemeInfo& row) { return row.id == id; });
        file.definitions.erase (id);
    }

    /** MUP Theme Editor's save in its own process: into the file as it is, nothing in this one. */
    void editorWrites (const std::function<void (MupThemeJson::ThemeFile&)>& change)
    {
        // The file is read fresh from disk, or treated as an empty file if it is missing or fails
        // to parse. The change then goes through neither the model nor the commands, just as a
        // write from another process would.
        auto file = MupThemeJson::loadFromFile (userFile).value_or (MupThemeJson::ThemeFile {});
        change (file);
        ASSERT_TRUE (MupThemeJson::saveToFile (file, userFile));
    }

    /** What the user did in the editor: Natural's accent, a new theme, a theme removed. */
    void editorSavesItsChanges()
    {
        // The editor makes three changes: an accent for Natural in slot 7, a new theme made from
        // sk8, and the removal of Gone.
        editorWrites ([] (MupThemeJson::ThemeFile& file) {
            auto natural = MupThemeJson::loadBundledThemes()->definitions.at ("natural");
            natural.palette.slots[7].base = kEditorsAccent;
            put (file, natural);
            put (file, copyOf ("sk8", "editor_made", "Editor Made", 0xFF020202));
            drop (file, "gone");
        });
    }

    MupThemeJson::ThemeFile fileNow() const
    {
        auto file = MupThemeJson::loadFromFile (userFile);
        // A parse failure is a non-fatal failure. An empty file is returned so the content checks
        // still run and report what is missing.
        EXPECT_TRUE (file.has_value()) << "the user themes file does not parse";
        return file.value_or (MupThemeJson::ThemeFile {});
    }

    // Each ASSERT in this void helper returns only from the helper, so a failed step does not stop
    // the calling test.
    void commitSlotColour (int slot, juce::Colour colour)
    {
        ASSERT_TRUE (model->selectPaletteSwatch (slot, PaletteVariant::Base));
        ASSERT_TRUE (model->setPendingSwatchColour (colour));
        ASSERT_TRUE (model->savePendingEdit());
    }

    std::unique_ptr<ThemeEditModel> model;
    std::unique_ptr<ThemeCommands> commands;
};

} // namespace

TEST_F (StudioAfterEditorSaves, EveryCommandKeepsWhatTheEditorSavedMeanwhile)
{
    struct Case
    {
        const char* what;
        std::function<bool (ThemeCommands&, std::string&)> command;
        std::function<void (const MupThemeJson::ThemeFile&)> ownChange;
    };
    // The cases cover Overwrite of a built-in, Save As New, deletion of a user theme, and deletion
    // of Granny, which for a built-in id is a reset. They also cover deletion of Gone, which the
    // editor already removed, and this last case must leave Keep alone.
    const Case cases[] = {
        { "Save, Overwrite of another theme",
          [this] (ThemeCommands& c, std::string& e) {
              c.selectTheme ("sk8");
              commitSlotColour (2, juce::Colours::red);
              // sk8 is not in the user file at the start, so overwriting it adds it.
              return c.saveCurrent (true, e);
          },
          [] (const MupThemeJson::ThemeFile& f) { EXPECT_EQ (f.definitions.at ("sk8").palette.slots[2].base, juce::Colours::red); } },
        { "Save As New",
          [this] (ThemeCommands& c, std::string&) {
              c.selectTheme ("keep");
              commitSlotColour (2, juce::Colours::red);
              return c.renameAndSaveNew ("Fresh", "fresh");
          },
          [] (const MupThemeJson::ThemeFile& f) { EXPECT_EQ (f.definitions.at ("fresh").palette.slots[2].base, juce::Colours::red); } },
        { "Delete", [] (ThemeCommands& c, std::string& e) { return c.deleteTheme ("keep", e); },
          [] (const MupThemeJson::ThemeFile& f) { EXPECT_EQ (f.definitions.count ("keep"), 0u); } },
        { "Reset", [] (ThemeCommands& c, std::string& e) { return c.deleteTheme ("granny", e); },
          [] (const MupThemeJson::ThemeFile& f) { EXPECT_EQ (f.definitions.count ("granny"), 0u); } },
        { "Delete of the theme the editor removed", [] (ThemeCommands& c, std::string& e) { return c.deleteTheme ("gone", e); },
          [] (const MupThemeJson::ThemeFile& f) { EXPECT_EQ (f.definitions.count ("keep"), 1u); } },
    };
    for (const auto& c : cases)
    {
        // SCOPED_TRACE labels every failure with the case's name.
        SCOPED_TRACE (c.what);
        // Each case restarts from the same file and a fresh studio, then applies the editor's save
        // on top. The command therefore always works against a file the studio has not seen.
        startWithUserThemes();
        editorSavesItsChanges();

        std::string error;
        // On failure the error text and the studio's status line are both printed.
        ASSERT_TRUE (c.command (*commands, error)) << error << " / " << model->statusLine();
        const auto file = fileNow();
        c.ownChange (file);

        // What the editor saved is all still there.
        ASSERT_EQ (file.definitions.count ("natural"), 1u);
        // Natural must keep the editor's accent rather than the studio's older copy.
        EXPECT_EQ (file.definitions.at ("natural").palette.slots[7].base, kEditorsAccent);
        EXPECT_EQ (file.definitions.count ("editor_made"), 1u);
        EXPECT_EQ (file.definitions.count ("gone"), 0u);

        // The studio's list is the file's now: no stale copy of Natural to save back later.
        const auto& library = commands->library();
        // The library is re-read from the file, so a later whole-file save cannot write back an
        // old Natural.
        EXPECT_EQ (library.definitionFor ("natural")->palette.slots[7].base, kEditorsAccent);
        EXPECT_TRUE (library.contains ("editor_made"));
        EXPECT_FALSE (library.contains ("gone"));
        // The combo marks user themes with " (User)".
        EXPECT_TRUE (commands->comboContents().texts.contains ("Editor Made (User)"));
    }
}

// Here both sides change Keep. The studio's save wins for Keep and leaves the editor's other
// change (removing Gone) in place.
TEST_F (StudioAfterEditorSaves, ForAThemeBothChangedTheLaterSaveWins)
{
    // The studio is editing Keep while the editor saves its own Keep and removes Gone.
    startWithUserThemes();
    ASSERT_TRUE (commands->selectTheme ("keep"));
    commitSlotColour (2, juce::Colours::red);
    // The editor's Keep has a different slot 3 colour, so the check on slot 3 shows whose copy was
    // written.
    editorWrites ([] (MupThemeJson::ThemeFile& file) {
        put (file, copyOf ("natural", "keep", "Keep", 0xFF0E0E0E));
        drop (file, "gone");
    });

    std::string error;
    ASSERT_TRUE (commands->saveCurrent (true, error)) << error;
    const auto keep = fileNow().definitions.at ("keep");
    EXPECT_EQ (keep.palette.slots[2].base, juce::Colours::red);
    // Slot 3 still holds the studio's colour, so the theme is written whole, not merged slot by
    // slot with the editor's copy.
    EXPECT_EQ (keep.palette.slots[3].base, juce::Colour (0xFF010101)) << "the studio's copy, not the editor's";
    // After the save, the library's Keep matches the file's.
    EXPECT_TRUE (sameTheme (keep, *commands->library().definitionFor ("keep")));
    EXPECT_EQ (fileNow().definitions.count ("gone"), 0u) << "this save does not write Gone";

    // The theme the editor removed comes back with a save of that very theme.
    startWithUserThemes();
    ASSERT_TRUE (commands->selectTheme ("gone"));
    commitSlotColour (2, juce::Colours::red);
    // The editor removes Gone after the studio has selected and edited it.
    editorWrites ([] (MupThemeJson::ThemeFile& file) { drop (file, "gone"); });
    ASSERT_TRUE (commands->saveCurrent (true, error)) << error;
    // Saving Gone writes it back even though the file no longer held it.
    EXPECT_EQ (fileNow().definitions.at ("gone").palette.slots[2].base, juce::Colours::red);
}

TEST_F (StudioAfterEditorSaves, DeletingAThemeTheEditorRemovedWithAllOthersSaysItIsDeleted)
{
    startWithUserThemes();
    // Removing the whole file stands for the editor resetting the last user theme.
    ASSERT_TRUE (userFile.deleteFile()); // the editor's reset of the last user theme

    std::string error;
    // Deleting Keep still succeeds and reports the usual status, even though the theme is already
    // gone from disk.
    ASSERT_TRUE (commands->deleteTheme ("keep", error)) << error;
    EXPECT_EQ (model->statusLine(), "Deleted theme: keep");
    // The delete does not recreate the file.
    EXPECT_FALSE (userFile.exists());
    EXPECT_FALSE (commands->library().contains ("keep"));
    // With no file left, Granny is no longer a user-defined theme.
    EXPECT_FALSE (commands->library().isUserDefined ("granny"));
}

TEST_F (StudioAfterEditorSaves, RestoreStillPutsBackTheWholeSnapshot)
{
    startWithUserThemes();
    ASSERT_TRUE (commands->selectTheme ("keep"));
    commitSlotColour (2, juce::Colours::red);
    std::string error;
    // This save creates the backup snapshot that is restored below.
    ASSERT_TRUE (commands->saveCurrent (true, error)) << error;
    const auto backup = commands->library().backupFile().loadFileAsString();

    // The editor's changes land after the backup was taken.
    editorSavesItsChanges();
    // false chooses the last backup; the component tests open "Restore Last Backup" with the same
    // argument.
    ASSERT_TRUE (commands->restoreLibrary (false, error)) << error;
    // Unlike the other commands, restore puts back the snapshot byte for byte and discards the
    // editor's later writes.
    EXPECT_EQ (userFile.loadFileAsString(), backup);
    EXPECT_FALSE (commands->library().contains ("editor_made"));
}
