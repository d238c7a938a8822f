// The theme catalogue and the active theme: activation and its fallbacks, aliases, cycling, the
// merge of user themes, the two preferences, and the one-theme export into the user themes file.
#include "ThemeSystemFixture.h"
#include "persistence/RecordedFileReports.h"
#include "theme/MupThemeLegacy.h"

#include <map>
#include <optional>

namespace
{

using mup::test::ThemeSystemTest;
using mup::test::writeText;

/** A preference store in memory, installed as the theme system's persistence. */
struct FakePrefs
{
    // Saved preferences by key; the getter reads from here, so a test seeds the start-up state by
    // filling this map before installing the persistence.
    std::map<std::string, std::string> values;
    // Every setter call in order, so tests can check that start-up writes nothing and count
    // exactly how many saves a sequence of calls made.
    std::vector<std::pair<std::string, std::string>> writes;

    // Both lambdas capture this, so the FakePrefs must stay alive for as long as the returned
    // persistence is installed; the start-up test installs a new one in each loop pass and ends by
    // installing an empty persistence.
    MupDesign::Persistence persistence()
    {
        return { [this] (const std::string& key) -> std::optional<std::string> {
                    const auto it = values.find (key);
                    // A missing key yields nullopt, which is distinct from a saved empty string;
                    // the start-up cases exercise both and expect the same fallback from each.
                    return it != values.end() ? std::optional (it->second) : std::nullopt;
                },
                 [this] (const std::string& key, const std::string& value) {
                     values[key] = value;
                     writes.emplace_back (key, value);
                 } };
    }
};

/** A version-6 themes file text with the given themes, each on the default palette with its
    window on slot 0 (whose base colour is `window`). */
std::string userThemesText (const std::vector<std::tuple<std::string, std::string, juce::uint32>>& themes)
{
    // One themes row and one definition per input tuple, both keyed by the same id.
    MupThemeJson::ThemeFile file;
    for (const auto& [id, name, window] : themes)
    {
        mup::ui::ThemeDefinition definition;
        definition.id = id;
        definition.name = name;
        definition.palette = mup::ui::defaultThemePalette();
        // Replacing slot 0 gives each theme its own window colour, so after a reload the test can
        // tell which file entry supplied a theme's colours.
        definition.palette.slots[0] = mup::ui::makePaletteSlot ("Ground", juce::Colour (window));
        // Points the window surface at slot 0's base shade, which is how colorsFor(id).window
        // comes back as the `window` value passed in.
        definition.assignments["surface.window"] = { 0, mup::ui::PaletteVariant::Base, 1.0f };
        file.themes.push_back ({ id, name, "", "" });
        file.definitions.emplace (id, definition);
    }
    return MupThemeJson::toVersion6Text (file);
}

std::vector<std::string> catalogueIds()
{
    std::vector<std::string> ids;
    // Ids in catalogue order; the tests compare whole sequences, so both order and count matter.
    for (const auto& row : MupDesign::allThemes())
        ids.push_back (row.id);
    return ids;
}

} // namespace

TEST_F (ThemeSystemTest, ActivationRunsTheWholeThemeChange)
{
    MupLookAndFeel lookAndFeel;
    int notified = 0;
    // The listener counts registry notifications, so one activation is expected to notify exactly
    // once.
    const int listener = mup::ui::ThemeRegistry::instance().addListener ([&notified] { ++notified; });

    MupDesign::setActiveTheme ("sk8", &lookAndFeel);
    // Removed before the local `notified` goes out of scope, so the registry holds no callback
    // referring to it.
    mup::ui::ThemeRegistry::instance().removeListener (listener);

    // Derived from the definition the registry now holds; every later check compares against this,
    // which ties the legacy globals, the look-and-feel and editableColors to the same source.
    const auto expected = MupThemeJson::legacyColorsFromDefinition (mup::ui::ThemeRegistry::instance().theme());
    EXPECT_EQ (MupDesign::activeThemeId(), "sk8");
    EXPECT_EQ (mup::ui::ThemeRegistry::instance().theme().id, "sk8");
    EXPECT_EQ (notified, 1);
    EXPECT_EQ (MupDesign::editableColors(), expected);
    EXPECT_EQ (MupDesign::colorsFor ("sk8"), expected);
    EXPECT_EQ (MUPColors::COLOR_WINDOW, expected.window);
    EXPECT_EQ (MUPColors::COLOR_ACCENT, expected.accent);
    EXPECT_EQ (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), expected.window);
    // Guards against a vacuous pass: if sk8 and natural shared a window colour, the checks above
    // could pass without any change happening.
    EXPECT_NE (expected.window, MupDesign::colorsFor ("natural").window) << "the two themes must differ for this test";
}

TEST_F (ThemeSystemTest, IdsFromOutsideAreResolvedThroughTheAliasTable)
{
    const struct
    {
        const char* given;
        const char* active;
    } cases[] = {
        { "thrasher", "sk8" },
        { "fun_lab", "juicy" },
        { "taco_bell", "taco_hell" },
        { "vintage_computer", "granny" },
        { "subway", "subway_map" },
        { "Thrasher", "natural" }, // only exact matches are aliases
        { "no_such_theme", "natural" },
        { "", "natural" },
    };

    // The cases run in sequence against shared state; each activation fully replaces the previous
    // one, so the order does not matter.
    for (const auto& c : cases)
    {
        MupDesign::setActiveTheme (c.given, nullptr);
        EXPECT_EQ (MupDesign::activeThemeId(), c.active) << c.given;
    }

    EXPECT_EQ (MupDesign::themeDisplayName ("subway"), "Subway Map");
    EXPECT_EQ (MupDesign::themeDisplayName ("sk8"), "Sk8");
    // An unknown id is its own display name, while its colours fall back to natural's, as the last
    // check shows.
    EXPECT_EQ (MupDesign::themeDisplayName ("unknown_id"), "unknown_id");
    EXPECT_EQ (MupDesign::colorsFor ("thrasher"), MupDesign::colorsFor ("sk8"));
    EXPECT_EQ (MupDesign::colorsFor ("unknown_id"), MupDesign::colorsFor ("natural"));
}

TEST_F (ThemeSystemTest, SavedAliasActivatesAndSavesTheCurrentId)
{
    FakePrefs prefs;
    prefs.values["color_theme"] = "thrasher";
    MupDesign::setPersistence (prefs.persistence());

    // The saved alias resolves at start-up, but nothing is written back until an explicit save.
    MupDesign::initFromPrefs (nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), "sk8");
    EXPECT_TRUE (prefs.writes.empty()) << "start-up saves nothing";

    MupDesign::saveActiveThemeToPrefs();
    // The save writes the resolved id, not the alias that was read, so later start-ups no longer
    // need the alias table.
    EXPECT_EQ (prefs.values["color_theme"], "sk8");
}

TEST_F (ThemeSystemTest, StartUpFallsBackToNaturalAndKeepsTheFontUnlessOneIsSaved)
{
    const struct
    {
        std::optional<std::string> theme;
        std::optional<std::string> font;
        const char* activeTheme;
        const char* activeFont;
    } cases[] = {
        { std::nullopt, std::nullopt, "natural", "Lucida Grande" },
        { "", "", "natural", "Lucida Grande" },
        { "granny", "DejaVu Sans", "granny", "DejaVu Sans" },
    };

    for (const auto& c : cases)
    {
        // Each pass first moves away from the defaults (sk8 and a known font), so the checks show
        // what start-up itself changed.
        MupDesign::setActiveTheme ("sk8", nullptr);
        MUPColors::FONT_NAME_UI = "Lucida Grande";
        FakePrefs prefs;
        if (c.theme)
            prefs.values["color_theme"] = *c.theme;
        if (c.font)
            prefs.values["app_font"] = *c.font;
        MupDesign::setPersistence (prefs.persistence());

        MupDesign::initFromPrefs (nullptr);
        EXPECT_EQ (MupDesign::activeThemeId(), c.activeTheme);
        EXPECT_EQ (MupDesign::appFont(), c.activeFont);
        EXPECT_TRUE (prefs.writes.empty());
    }

    // Without persistence nothing is read or written and the defaults apply.
    MupDesign::setPersistence ({});
    MupDesign::initFromPrefs (nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), "natural");
    // Without persistence, setAppFont still applies the family in memory, and the save is a no-op
    // rather than a failure.
    MupDesign::setAppFont ("JetBrains Mono");
    MupDesign::saveActiveThemeToPrefs();
    EXPECT_EQ (MupDesign::appFont(), "JetBrains Mono");
}

TEST_F (ThemeSystemTest, SetAppFontStoresTheFamilyAtOnce)
{
    FakePrefs prefs;
    MupDesign::setPersistence (prefs.persistence());
    MupDesign::setAppFont ("DejaVu Sans");
    EXPECT_EQ (MUPColors::FONT_NAME_UI, "DejaVu Sans");
    // One change, one write: setting the font saves it at once without waiting for
    // saveActiveThemeToPrefs.
    ASSERT_EQ (prefs.writes.size(), 1u);
    EXPECT_EQ (prefs.writes[0], (std::pair<std::string, std::string> ("app_font", "DejaVu Sans")));
    // The default font is built from FONT_NAME_UI, so it follows the change immediately.
    EXPECT_EQ (getDefaultFont (12.0f).getTypefaceName(), "DejaVu Sans");
}

TEST_F (ThemeSystemTest, CyclingWrapsBothWaysAndSavesTheThemeActivated)
{
    FakePrefs prefs;
    MupDesign::setPersistence (prefs.persistence());
    const auto ids = catalogueIds();
    // The wrap arithmetic below assumes eight rows: 0 - 1 wraps to 7, then 7 + 1 wraps to 0, 0 +
    // 26 gives 26 mod 8 = 2, and 2 - 11 = -9, which wraps to 7.
    ASSERT_EQ (ids.size(), 8u);

    MupDesign::setActiveTheme (ids.front(), nullptr);
    MupDesign::cycleActiveTheme (-1, nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), ids.back());
    EXPECT_EQ (prefs.values["color_theme"], ids.back());

    MupDesign::cycleActiveTheme (1, nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), ids.front());

    MupDesign::cycleActiveTheme (8 * 3 + 2, nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), ids[2]);

    MupDesign::cycleActiveTheme (-11, nullptr);
    EXPECT_EQ (MupDesign::activeThemeId(), ids[7]);
    // Four cycles made four writes; the setActiveTheme call at the start added none, so only
    // cycling saves.
    EXPECT_EQ (prefs.writes.size(), 4u);
}

TEST_F (ThemeSystemTest, ActivatingTheHeldThemeKeepsStudioEditsAcrossSwitches)
{
    MupDesign::setActiveTheme ("granny", nullptr);
    const auto edited = juce::Colour (0xFF123456);
    auto palette = mup::ui::ThemeRegistry::instance().palette();
    palette.slots[0].base = edited;
    // Edits the held theme's palette in the registry directly, the way the theme studio does.
    mup::ui::ThemeRegistry::instance().setPalette (palette);

    // Activating the id already held must not reload it from the catalogue and discard the edit.
    MupDesign::setActiveTheme ("granny", nullptr);
    EXPECT_EQ (mup::ui::ThemeRegistry::instance().palette().slots[0].base, edited);

    MupDesign::setActiveTheme ("juicy", nullptr);
    EXPECT_NE (mup::ui::ThemeRegistry::instance().palette().slots[0].base, edited);
    MupDesign::setActiveTheme ("granny", nullptr);
    // The edit also survives a switch to another theme and back, so the registry keeps edited
    // palettes per theme.
    EXPECT_EQ (mup::ui::ThemeRegistry::instance().palette().slots[0].base, edited);
    // The legacy colours follow the edited definition rather than the catalogue's original.
    EXPECT_EQ (MupDesign::editableColors(),
               MupThemeJson::legacyColorsFromDefinition (mup::ui::ThemeRegistry::instance().theme()));
}

TEST_F (ThemeSystemTest, UserThemesOverrideBuiltInColoursAndAppendNewRows)
{
    const auto builtInIds = catalogueIds();
    writeText (userFile, userThemesText ({ { "sk8", "My Sk8", 0xFF0000AA },
                                           { "zeta", "Zeta", 0xFF00AA00 },
                                           { "alpha", "Alpha", 0xFFAA0000 } }));
    // The same new id listed twice adds one row, from the first of the two.
    auto text = juce::String (mup::test::readText (userFile));
    // Turns the third entry into a second "zeta". This depends on toVersion6Text's exact line
    // breaks and indentation; if the text is not matched, "alpha" stays and the id check below
    // fails.
    text = text.replace ("\"id\": \"alpha\",\r\n      \"name\": \"Alpha\"", "\"id\": \"zeta\",\r\n      \"name\": \"Second Zeta\"");
    writeText (userFile, text.toStdString());

    ASSERT_TRUE (MupDesign::reloadThemesFromDisk());
    auto expectedIds = builtInIds;
    expectedIds.push_back ("zeta");
    EXPECT_EQ (catalogueIds(), expectedIds);
    // An override of a built-in id takes the file's colours but keeps the built-in name and
    // position; only new ids are appended.
    EXPECT_EQ (MupDesign::themeDisplayName ("sk8"), "Sk8") << "a built-in row keeps its name";
    EXPECT_EQ (MupDesign::themeDisplayName ("zeta"), "Zeta");

    EXPECT_EQ (MupDesign::colorsFor ("sk8").window, juce::Colour (0xFF0000AA));
    EXPECT_EQ (MupDesign::colorsFor ("zeta").window, juce::Colour (0xFF00AA00));
    MupDesign::setActiveTheme ("sk8", nullptr);
    EXPECT_EQ (MUPColors::COLOR_WINDOW, juce::Colour (0xFF0000AA));
}

TEST_F (ThemeSystemTest, UnreadableUserFileIsIgnoredOnReload)
{
    // Truncated JSON: the reload still reports success because the built-in themes loaded, and the
    // catalogue keeps its eight built-in rows.
    writeText (userFile, "{ \"version\": 6, \"themes\": [ { \"id\": \"broken\" ");
    EXPECT_TRUE (MupDesign::reloadThemesFromDisk());
    EXPECT_EQ (catalogueIds().size(), 8u);
}

// Both the bundled text and the bundled file are unreadable, so reload returns false and the
// catalogue falls back to two rows defined in code, whose colours are naturalThemeColors and
// defaultThemeColors.
TEST (ThemeCatalogue, UnreadableBuiltInThemesGiveTheTwoThemeFallback)
{
    // The built-in themes are cached once per process, so this runs where nothing cached them.
    MUP_EXPECT_IN_FRESH_PROCESS ({
        EXPECT_FALSE (MupThemeJson::loadBundledThemes ("{ \"version\": 9 }", 16));
        MupThemeJson::setBundledThemesFile (juce::File ("/nonexistent/themes.json"));

        EXPECT_FALSE (MupDesign::reloadThemesFromDisk());
        const auto& rows = MupDesign::allThemes();
        ASSERT_EQ (rows.size(), 2u);
        EXPECT_EQ (rows[0], (MupDesign::ThemeInfo { "natural", "Natural", "Default theme", "MUP website" }));
        EXPECT_EQ (rows[1], (MupDesign::ThemeInfo { "modern_lab", "Modern Lab", "Default theme", "Lab gear" }));
        EXPECT_EQ (MupDesign::colorsFor ("natural"), MupDesign::naturalThemeColors());
        EXPECT_EQ (MupDesign::colorsFor ("modern_lab"), MupDesign::defaultThemeColors());

        MupDesign::setActiveTheme ("natural", nullptr);
        const auto& held = mup::ui::ThemeRegistry::instance().theme();
        EXPECT_EQ (held.id, "natural");
        EXPECT_EQ (held.palette, mup::ui::defaultThemePalette());
        EXPECT_TRUE (held.assignments.empty());

        // With no definitions at all, an unknown id becomes a fresh theme of its own; it is no
        // catalogue row, so cycling from it starts at the first row.
        MupDesign::setActiveTheme ("elsewhere", nullptr);
        EXPECT_EQ (MupDesign::activeThemeId(), "elsewhere");
        MupDesign::cycleActiveTheme (1, nullptr);
        EXPECT_EQ (MupDesign::activeThemeId(), "modern_lab");
    });
}

//==============================================================================
class ThemeExportTest : public ThemeSystemTest
{
protected:
    // Reads the user file back from disk and returns nullopt both when the file does not parse and
    // when it has no entry for the id, so one ASSERT covers both failures.
    std::optional<mup::ui::ThemeDefinition> writtenDefinition (const std::string& id) const
    {
        const auto file = MupThemeJson::loadFromFile (userFile);
        if (! file)
            return std::nullopt;
        const auto it = file->definitions.find (id);
        if (it == file->definitions.end())
            return std::nullopt;
        return it->second;
    }
};

TEST_F (ThemeExportTest, UnchangedColoursWriteTheThemesOwnDefinition)
{
    MupDesign::setActiveTheme ("granny", nullptr);
    // The colours passed in equal the theme's own colours, so the export writes the held
    // definition unchanged instead of rebuilding it from the legacy colours.
    ASSERT_TRUE (MupDesign::exportThemeToJson ("granny", MupDesign::colorsFor ("granny")));

    const auto written = writtenDefinition ("granny");
    ASSERT_TRUE (written);
    const auto& held = mup::ui::ThemeRegistry::instance().theme();
    EXPECT_EQ (written->palette, held.palette);
    EXPECT_EQ (written->assignments, held.assignments);
    EXPECT_EQ (written->name, "Granny");

    const auto file = MupThemeJson::loadFromFile (userFile);
    EXPECT_EQ (file->version, 6);
    // The file held no themes before, so the export produces exactly one row, carrying the theme's
    // display name.
    ASSERT_EQ (file->themes.size(), 1u);
    EXPECT_EQ (file->themes[0].name, "Granny");
}

TEST_F (ThemeExportTest, EditedColoursReachTheWrittenFile)
{
    // The theme editor edits the legacy colours; a version-6 file has no place for them, so they
    // must arrive in the definition, not be dropped while the export reports success. "natural"
    // has unused palette slots, "sk8" uses all sixteen.
    for (const std::string id : { "natural", "sk8" })
    {
        // A copy of the bundled id/definition pair, taken before the export, for comparing names
        // and palettes afterwards.
        const auto before = *MupThemeJson::loadBundledThemes()->definitions.find (id);
        auto colours = MupDesign::colorsFor (id);
        colours.window = juce::Colour (0xFF203040);
        colours.accent = juce::Colour (0xFFE05020);
        colours.text = juce::Colour (0xFFF0F0E1);
        // The half alpha must survive the round trip; pianoBlackKey reads from the same token, so
        // it is expected to come back as this colour too.
        colours.pianoGap = juce::Colour (0x80123456); // shares its token with the black keys

        ASSERT_TRUE (MupDesign::exportThemeToJson (id, colours)) << id;
        const auto written = writtenDefinition (id);
        ASSERT_TRUE (written) << id;

        const auto back = MupThemeJson::legacyColorsFromDefinition (*written);
        EXPECT_EQ (back.window, colours.window) << id;
        EXPECT_EQ (back.accent, colours.accent) << id;
        EXPECT_EQ (back.text, colours.text) << id;
        EXPECT_EQ (back.pianoGap, colours.pianoGap) << id;
        EXPECT_EQ (back.pianoBlackKey, colours.pianoGap) << id << ": one token, the edited colour";
        EXPECT_EQ (back.fretboardBackground, colours.fretboardBackground) << id << ": the rest stays";
        EXPECT_EQ (written->name, before.second.name) << id;
        EXPECT_EQ (written->description, before.second.description) << id;

        // The palette keeps its slots apart from the few shades the new colours needed.
        int changedShades = 0;
        // Sixteen slots with three shades each; the limit of 12 allows at most four slots' worth
        // of shade changes for the four edited colours, so the export cannot have rebuilt the
        // whole palette.
        for (size_t i = 0; i < 16; ++i)
        {
            const auto& a = written->palette.slots[i];
            const auto& b = before.second.palette.slots[i];
            changedShades += (a.dark != b.dark) + (a.base != b.base) + (a.light != b.light);
        }
        EXPECT_LE (changedShades, 4 * 3) << id;

        // The in-memory colours are the given ones.
        EXPECT_EQ (MupDesign::colorsFor (id), colours) << id;
    }
}

TEST_F (ThemeExportTest, NewIdIsWrittenWithTheFullDefaultTable)
{
    // colorsFor on an unknown id gives natural's colours; with no definition for the new id, the
    // row's name defaults to the id itself.
    ASSERT_TRUE (MupDesign::exportThemeToJson ("brand_new", MupDesign::colorsFor ("unknown")));
    const auto file = MupThemeJson::loadFromFile (userFile);
    ASSERT_TRUE (file);
    ASSERT_EQ (file->themes.size(), 1u);
    EXPECT_EQ (file->themes[0].id, "brand_new");
    EXPECT_EQ (file->themes[0].name, "brand_new");
    // The export writes only to disk; the new id joins the catalogue only when the themes are
    // reloaded.
    EXPECT_EQ (catalogueIds().size(), 8u) << "the catalogue changes only on reload";
}

TEST_F (ThemeExportTest, ExistingUserThemesAreKept)
{
    writeText (userFile, userThemesText ({ { "mine", "Mine", 0xFF102030 } }));
    // The export merges into the existing file rather than overwriting it, so the unrelated "mine"
    // entry survives next to the new one.
    ASSERT_TRUE (MupDesign::exportThemeToJson ("sk8", MupDesign::colorsFor ("sk8")));
    const auto file = MupThemeJson::loadFromFile (userFile);
    ASSERT_TRUE (file);
    EXPECT_EQ (file->definitions.count ("mine"), 1u);
    EXPECT_EQ (file->definitions.count ("sk8"), 1u);
}

TEST_F (ThemeExportTest, UnreadableUserFileIsKeptAsideBeforeItIsReplaced)
{
    const std::string damaged = "{ \"version\": 6, \"themes\": [ { \"id\": \"half";
    writeText (userFile, damaged);
    mup::RecordedFileReports recorded;

    ASSERT_TRUE (MupDesign::exportThemeToJson ("sk8", MupDesign::colorsFor ("sk8")));
    // Re-scans the folder on each call, non-recursively, so the count reflects any copies made
    // since the last call.
    const auto copies = [this] { return folder.findChildFiles (juce::File::findFiles, false, "themes.json.damaged-*"); };
    ASSERT_EQ (copies().size(), 1);
    const auto kept = copies()[0];
    EXPECT_EQ (mup::test::readText (kept), damaged);
    // After the damaged text is copied aside, the user file is replaced with a readable one, and
    // exactly one report records the event.
    EXPECT_TRUE (MupThemeJson::loadFromFile (userFile));
    EXPECT_EQ (recorded.reports().size(), 1u);

    // A second damaged file does not replace the first copy.
    writeText (userFile, damaged + "2");
    ASSERT_TRUE (MupDesign::exportThemeToJson ("sk8", MupDesign::colorsFor ("sk8")));
    // The second damaged file goes to a new copy; the first copy keeps its original content, and
    // each copy adds one report.
    EXPECT_EQ (mup::test::readText (kept), damaged);
    EXPECT_EQ (copies().size(), 2);
    EXPECT_EQ (recorded.reports().size(), 2u);
}

TEST_F (ThemeExportTest, FailureIsReported)
{
    // With no user file set there is nowhere to write, and the export returns false.
    MupThemeJson::setUserThemesFile ({});
    EXPECT_FALSE (MupDesign::exportThemeToJson ("sk8", MupDesign::colorsFor ("sk8")));

    // A folder where the file should be: nothing can be written there.
    ASSERT_TRUE (userFile.createDirectory().wasOk());
    MupThemeJson::setUserThemesFile (userFile);
    EXPECT_FALSE (MupDesign::exportThemeToJson ("sk8", MupDesign::colorsFor ("sk8")));
    // The failed write leaves the directory in place; the export does not remove what it found at
    // the path.
    EXPECT_TRUE (userFile.isDirectory());
}
