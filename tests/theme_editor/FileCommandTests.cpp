// Save, Export and New Theme against the test's own HOME: what the files hold afterwards and
// whether MUP Chords' theme library reads them.
#include "EditorTestSupport.h"

#include "TestHome.h"
#include "UnreadableFile.h"
#include "persistence/RecordedFileReports.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme/MupThemeLibrary.h"
#include "theme/MupTokens.h"
#include "theme_editor/ThemeFileCommands.h"

#include <filesystem>
#include <optional>

namespace mup::test
{
namespace te = mup::theme_editor;

namespace
{

// Fixture for the file commands. Each test starts with no user themes file, and the file's
// location lies under the test's own HOME.
class FileCommands : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Every write in these tests must land under the test home, so no real user themes file is
        // read or replaced.
        ASSERT_TRUE (MupThemeJson::userThemesFile().getFullPathName().startsWith (juce::String (testHome().string())));
        // Each test creates the user file itself. A leftover file would change what Save merges
        // into and what the library reads.
        ASSERT_FALSE (MupThemeJson::userThemesFile().exists());
    }

    /** Slots whose tokens no other slot shares, so any colour of theirs can be kept apart. */
    static std::vector<const MupDesign::ThemeColorSlot*> independentSlots()
    {
        // Counts how many mapping rows name each token. A count above 1 means several slots share
        // one colour in the file.
        std::map<std::string, int> uses;
        for (const auto& row : MupThemeJson::legacyTokenMappings())
            ++uses[row.token];

        const auto& record = MupDesign::editableColors();
        std::vector<const MupDesign::ThemeColorSlot*> slots;
        // Finds each slot's mapping row by comparing field addresses within the same record, and
        // keeps the slot only if its token is unshared. Slots with no mapping row are left out,
        // and the break stops at the first matching row.
        for (const auto& slot : MupDesign::allColorSlots())
            for (const auto& row : MupThemeJson::legacyTokenMappings())
                if (&slot.cref (record) == &(record.*row.field))
                {
                    if (uses[row.token] == 1)
                        slots.push_back (&slot);
                    break;
                }
        return slots;
    }

    /** Edits a handful of colours, each to a colour no theme uses. */
    static std::vector<std::pair<const MupDesign::ThemeColorSlot*, juce::Colour>> editColours (MupDesign::ThemeColors& colours)
    {
        const auto slots = independentSlots();
        std::vector<std::pair<const MupDesign::ThemeColorSlot*, juce::Colour>> edits;
        // Six distinct colours, so at most six slots are edited. With fewer independent slots,
        // only that many are edited.
        const juce::uint32 picks[] = { 0xFF123456, 0xFF8A2BE2, 0xFF00CED1, 0xFFFF1493, 0xFF7FFF00, 0xFFB8860B };
        for (size_t i = 0; i < std::size (picks) && i < slots.size(); ++i)
        {
            // Writes through the slot into the caller's copy and records the same value, so later
            // checks can compare slot by slot.
            slots[i]->ref (colours) = juce::Colour (picks[i]);
            edits.emplace_back (slots[i], juce::Colour (picks[i]));
        }
        return edits;
    }

    static void expectFileHolds (const juce::File& file, const std::string& id,
                                 const std::vector<std::pair<const MupDesign::ThemeColorSlot*, juce::Colour>>& edits)
    {
        // Checks the raw JSON first, so the version field is tested on the text as written, not
        // only through the loader.
        const auto parsed = juce::JSON::parse (file.loadFileAsString());
        ASSERT_TRUE (parsed.isObject()) << file.getFullPathName();
        EXPECT_EQ ((int) parsed["version"], 6);

        // Then reads the file back with the loader and compares only the edited slots of the theme
        // with this id.
        const auto record = MupThemeJson::loadFromFile (file);
        ASSERT_TRUE (record.has_value());
        const auto it = record->colors.find (id);
        ASSERT_NE (it, record->colors.end());
        for (const auto& [slot, colour] : edits)
            EXPECT_EQ (slot->cref (it->second), colour) << slot->id;
    }
};

} // namespace

TEST_F (FileCommands, SaveWritesTheEditedColoursWhereMupChordsFindsThem)
{
    const std::string id (MupDesign::activeThemeId());
    auto colours = MupDesign::editableColors();
    const auto edits = editColours (colours);
    // With fewer than four independent slots the round trip would check little, so the test stops
    // here.
    ASSERT_GE (edits.size(), 4u);

    const auto result = te::saveTheme (id, colours);
    ASSERT_TRUE (result.written) << result.error;
    EXPECT_TRUE (result.holdsEverything());
    EXPECT_EQ (result.file, MupThemeJson::userThemesFile());
    expectFileHolds (result.file, id, edits);

    // MUP Chords' theme library sees the theme as the user's, with the edited colours.
    const mup::ui::ThemeLibrary library;
    // The library is built after the save, so what it reports comes from reading the file that the
    // save wrote.
    EXPECT_TRUE (library.isUserDefined (id));
    const auto definition = library.definitionFor (id);
    ASSERT_TRUE (definition.has_value());
    const auto seen = MupThemeJson::legacyColorsFromDefinition (*definition);
    for (const auto& [slot, colour] : edits)
        EXPECT_EQ (slot->cref (seen), colour) << slot->id;

    // The theme catalogue in memory was re-read: the colours of the theme are the saved ones.
    for (const auto& [slot, colour] : edits)
        EXPECT_EQ (slot->cref (MupDesign::colorsFor (id)), colour) << slot->id;

    // A snapshot of the state before the save is kept beside the file.
    EXPECT_TRUE (library.backupFile().existsAsFile());
}

TEST_F (FileCommands, SaveReportsColoursThatShareOneColourInTheFile)
{
    const std::string id (MupDesign::activeThemeId());
    auto colours = MupDesign::editableColors();
    // The border, the knob track and the cell outline are one token in a version-6 theme.
    colours.border = juce::Colour (0xFF111111);
    // The two slots share one token but get different colours. The file can keep only one, so at
    // least one edit must come back as changed.
    colours.chordCellOutline = juce::Colour (0xFF222222);

    const auto result = te::saveTheme (id, colours);
    ASSERT_TRUE (result.written);
    EXPECT_FALSE (result.holdsEverything());
    ASSERT_FALSE (result.changed.empty());
    bool outlineNamed = false;
    for (const auto& change : result.changed)
    {
        // A reported change always has a saved value that differs from the edited one.
        EXPECT_NE (change.edited, change.saved);
        // The outline being named shows that its edit was the one not kept.
        outlineNamed = outlineNamed || juce::String (change.slot->id) == "chordCell.outline";
    }
    EXPECT_TRUE (outlineNamed);
}

TEST_F (FileCommands, SaveKeepsAnUnreadableThemesFileAsideOnceAndGoesThrough)
{
    const auto file = MupThemeJson::userThemesFile();
    const auto folder = file.getParentDirectory();
    const std::string id (MupDesign::activeThemeId());
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // A first save creates a readable file and its backup. Their text is the baseline that each
    // damaged case is compared with.
    ASSERT_TRUE (te::saveTheme (id, MupDesign::editableColors()).written);
    const auto good = file.loadFileAsString().toStdString();
    const auto goodBackup = folder.getChildFile ("themes-backup.json").loadFileAsString();

    struct Case
    {
        const char* what;
        std::string text;
        bool unreadable = false; // its read permission taken away
    };
    auto withStrayByte = good;
    // 9 is the length of the text "name": " (quotes included), so the stray byte lands right after
    // the opening quote of the first name value.
    withStrayByte.insert (withStrayByte.find ("\"name\": \"") + 9, "caf\xe9 ");
    const Case cases[] = {
        { "not JSON", "{ this is not json" },
        { "text after the object", good + ", \"defaultTheme\": \"x\"}" },
        { "a byte that is not UTF-8", withStrayByte },
        { "a file that cannot be opened for reading", good, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears copies left by the previous case, so the single copy counted below belongs to
        // this case alone.
        for (const auto& copy : folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*"))
            ASSERT_TRUE (copy.deleteFile());
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        // Records file reports for this case only, so the count of one below is this save's.
        mup::RecordedFileReports recorded;

        std::optional<ScopedUnreadableFile> unreadable;
        if (c.unreadable)
        {
            unreadable.emplace (file.getFullPathName().toStdString());
            // If the process can still read the file, the case cannot be exercised, so the test is
            // skipped.
            if (! unreadable->refusesReading())
                GTEST_SKIP() << "this process reads files whatever their permissions";
        }
        const auto result = te::saveTheme (id, MupDesign::editableColors());
        // Restores the read permission before the checks, so the loader below can open the file.
        unreadable.reset();
        ASSERT_TRUE (result.written) << result.error;
        EXPECT_TRUE (MupThemeJson::loadFromFile (file));
        EXPECT_EQ (folder.getChildFile ("themes-backup.json").loadFileAsString(), goodBackup)
            << "the backup keeps the last state that could be read";

        const auto copies = folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*");
        // Exactly one copy means the damaged file is set aside once per save.
        ASSERT_EQ (copies.size(), 1);
        // The copy of the unreadable file may lack read permission too, so it is added before the
        // copy is read.
        std::filesystem::permissions (copies[0].getFullPathName().toStdString(), std::filesystem::perms::owner_read,
                                      std::filesystem::perm_options::add); // as a user would, to look at it
        juce::MemoryBlock kept;
        ASSERT_TRUE (copies[0].loadFileAsData (kept));
        EXPECT_TRUE (kept.matches (c.text.data(), c.text.size())) << "the copy holds the file as it was";
        ASSERT_EQ (recorded.reports().size(), 1u);
        // The report holds the copy's full path, so a user can find what was set aside.
        EXPECT_NE (recorded.reports()[0].message.find (copies[0].getFullPathName().toStdString()), std::string::npos);

        // Once: the file now reads, and the next save keeps nothing more aside.
        ASSERT_TRUE (te::saveTheme (id, MupDesign::editableColors()).written);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*").size(), 1);
        EXPECT_EQ (recorded.reports().size(), 1u);
        // The second save replaced the backup with the repaired file. Putting the first backup
        // back lets the next case compare against it again.
        ASSERT_TRUE (folder.getChildFile ("themes-backup.json").replaceWithText (goodBackup));
    }
}

TEST_F (FileCommands, ExportWritesTheWholeThemeAsAVersionSixFile)
{
    const std::string id (MupDesign::activeThemeId());
    auto colours = MupDesign::editableColors();
    const auto edits = editColours (colours);
    // The export target is a fixed file name inside the test home.
    const auto target = te::exportTarget();
    EXPECT_EQ (target.getFileName(), "mup-theme-export.json");
    EXPECT_TRUE (target.isAChildOf (juce::File (juce::String (testHome().string()))));

    const auto result = te::exportTheme (id, colours, target);
    ASSERT_TRUE (result.written) << result.error;
    EXPECT_TRUE (result.holdsEverything());
    EXPECT_EQ (result.version, 6);
    expectFileHolds (target, id, edits);

    // The export is a themes file MUP Chords can read as its user file.
    mup::ui::ThemeLibrary library;
    // Pointing the library at the export and reloading shows that the export has the form of a
    // user themes file.
    library.setUserFile (target);
    library.reload();
    ASSERT_TRUE (library.isUserDefined (id));
    EXPECT_EQ (library.definitionFor (id)->name, std::string (MupDesign::themeDisplayName (id)));

    // Nothing else was written.
    EXPECT_FALSE (MupThemeJson::userThemesFile().exists());
}

TEST_F (FileCommands, AnExportThatFailsSaysWhy)
{
    const auto home = juce::File (juce::String (testHome().string()));
    const auto plainFile = home.getChildFile ("not-a-folder");
    // A plain file standing where a folder should be, so no path beneath it can be created.
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    // A folder occupying the path the export would write to.
    ASSERT_TRUE (home.getChildFile ("taken.json").createDirectory().wasOk());
    const struct
    {
        juce::File target;
        const char* reason;
    } cases[] = {
        { plainFile.getChildFile ("theme.json"), "its folder does not exist" },
        { home.getChildFile ("taken.json"), "a folder is in the file's place" },
    };
    for (const auto& c : cases)
    {
        const auto result = te::exportTheme (std::string (MupDesign::activeThemeId()), MupDesign::editableColors(), c.target);
        EXPECT_FALSE (result.written);
        // The message has a fixed form: the target's full path, then the reason, then a full stop.
        EXPECT_EQ (result.error, "Could not write " + c.target.getFullPathName() + ": " + c.reason + ".");
    }
}

TEST_F (FileCommands, NewThemeIsInTheCatalogueWithItsNameAndAValidId)
{
    auto colours = MupDesign::editableColors();
    const auto edits = editColours (colours);
    // Spaces at the ends of the name are dropped, and the id is derived from the trimmed name.
    const auto result = te::createTheme ("  Late Night Blues  ", std::string (MupDesign::activeThemeId()), colours);
    ASSERT_TRUE (result.write.written) << result.write.error;
    EXPECT_EQ (result.id, "late_night_blues");
    EXPECT_EQ (result.name, "Late Night Blues");
    EXPECT_TRUE (mup::ui::ThemeLibrary::isValidThemeId (result.id));
    expectFileHolds (result.write.file, result.id, edits);

    // In memory before anything activates it.
    EXPECT_EQ (std::string (MupDesign::themeDisplayName (result.id)), "Late Night Blues");
    const auto& themes = MupDesign::allThemes();
    EXPECT_TRUE (std::any_of (themes.begin(), themes.end(), [&] (const auto& t) { return t.id == result.id; }));

    // Activating it shows the new theme, not a fallback.
    MupDesign::setActiveTheme (result.id, nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), result.id);
    for (const auto& [slot, colour] : edits)
        EXPECT_EQ (slot->cref (MupDesign::editableColors()), colour) << slot->id;

    // A second theme of the same name gets the next free id.
    const auto again = te::createTheme ("Late Night Blues", result.id, colours);
    ASSERT_TRUE (again.write.written);
    EXPECT_EQ (again.id, "late_night_blues_2");
}

TEST_F (FileCommands, ThemeIdsFromNames)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> taken;
        const char* id;
    };
    // Runs of characters other than letters and digits become one underscore, with none at the
    // ends ("Rock & Roll!" becomes rock_roll). A name with nothing left becomes untitled, a
    // leading digit gets theme_ in front, and taken ids push the suffix up from _2.
    const Case cases[] = {
        { "Two Words", {}, "two_words" },
        { "Rock & Roll!", {}, "rock_roll" },
        { "$$$", {}, "untitled" },
        { "Untitled", {}, "untitled" },
        { "80s Neon", {}, "theme_80s_neon" },
        { "Natural", { "natural" }, "natural_2" },
        { "Natural", { "natural", "natural_2" }, "natural_3" },
        { "A very long theme name that goes on and on", {}, "a_very_long_theme_name_that_goes_on_and" },
        { "A very long theme name that goes on and on", { "a_very_long_theme_name_that_goes_on_and" }, "a_very_long_theme_name_that_goes_on_an_2" },
    };
    for (const auto& c : cases)
    {
        // For the long name, the slug would be 42 characters. The expected ids fit in 40: cut at
        // 40 it ends in an underscore, which is dropped (39), and with _2 the base is cut to 38 so
        // the whole is 40.
        const auto id = te::uniqueThemeId (c.name, c.taken);
        EXPECT_EQ (id, c.id) << c.name;
        // Every derived id, whether suffixed or cut, must pass the library's own id check.
        EXPECT_TRUE (mup::ui::ThemeLibrary::isValidThemeId (id)) << id;
    }

    EXPECT_EQ (te::themeNameFrom ("   "), "Untitled");
    // Only the ends are trimmed and the double space inside is kept. A name of spaces alone
    // becomes Untitled.
    EXPECT_EQ (te::themeNameFrom ("  My  Theme "), "My  Theme");
}

} // namespace mup::test
