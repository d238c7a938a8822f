// The editor's Save and New Theme on a user themes file that MUP Chords' theme studio changed after
// the editor read it: each writes only its own theme, everything the studio wrote meanwhile stays,
// and the editor's list shows the file as it is afterwards.
#include "EditorTestSupport.h"

#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme_editor/ThemeEditorRoot.h"

#include <algorithm>
#include <functional>

namespace mup::test::ui
{
namespace
{

const juce::Colour kEditorsAccent { 0xFFB410A5 };
const juce::Colour kStudiosColour { 0xFF0E0E0E };

class EditorAfterStudioSaves : public EditorTest
{
protected:
    mup::platform::ScriptedDialogs dialogs;
    mup::platform::ScopedDialogs scopedDialogs { dialogs };
    std::unique_ptr<theme_editor::ThemeEditorRoot> root;
    juce::File userFile;

    void SetUp() override
    {
        EditorTest::SetUp();
        userFile = MupThemeJson::userThemesFile();
        ASSERT_FALSE (userFile.exists());
        startEditor();
    }

    /** The editor started on Natural, with two themes of the user's own in the file. */
    void startEditor()
    {
        root.reset();
        MupThemeJson::ThemeFile file;
        put (file, copyOf ("natural", "keep", "Keep"));
        put (file, copyOf ("natural", "gone", "Gone"));
        ASSERT_TRUE (MupThemeJson::saveToFile (file, userFile));

        mup::ui::ThemeRegistry::instance().setTheme ({}); // nothing the last start edited
        root = std::make_unique<theme_editor::ThemeEditorRoot> (&lookAndFeel());
        root->bindThemeFiles();
        useTheme ("natural");
        root->loadInitialTheme();
        ASSERT_EQ (MupDesign::activeThemeId(), "natural");
    }

    void TearDown() override
    {
        root.reset();
        EditorTest::TearDown();
    }

    static mup::ui::ThemeDefinition copyOf (const std::string& sourceId, const std::string& id, const std::string& name)
    {
        auto definition = MupThemeJson::loadBundledThemes()->definitions.at (sourceId);
        definition.id = id;
        definition.name = name;
        return definition;
    }

    static void put (MupThemeJson::ThemeFile& file, const mup::ui::ThemeDefinition& definition)
    {
        std::erase_if (file.themes, [&] (const MupDesign::ThemeInfo& row) { return row.id == definition.id; });
        file.themes.push_back ({ definition.id, definition.name, definition.description, definition.inspiration });
        file.definitions.insert_or_assign (definition.id, definition);
    }

    static void drop (MupThemeJson::ThemeFile& file, const std::string& id)
    {
        std::erase_if (file.themes, [&] (const MupDesign::ThemeInfo& row) { return row.id == id; });
        file.definitions.erase (id);
    }

    /** MUP Chords' save in its own process: into the file as it is, nothing in this one. */
    void studioWrites (const std::function<void (MupThemeJson::ThemeFile&)>& change)
    {
        auto file = MupThemeJson::loadFromFile (userFile).value_or (MupThemeJson::ThemeFile {});
        change (file);
        ASSERT_TRUE (MupThemeJson::saveToFile (file, userFile));
    }

    /** A changed Sk8, a new theme, a theme removed. */
    void studioSavesItsChanges()
    {
        studioWrites ([] (MupThemeJson::ThemeFile& file) {
            auto sk8 = copyOf ("sk8", "sk8", "Sk8");
            sk8.palette.slots[0].base = kStudiosColour;
            put (file, sk8);
            put (file, copyOf ("granny", "studio_made", "Studio Made"));
            drop (file, "gone");
        });
    }

    MupThemeJson::ThemeFile fileNow() const
    {
        auto file = MupThemeJson::loadFromFile (userFile);
        EXPECT_TRUE (file.has_value()) << "the user themes file does not parse";
        return file.value_or (MupThemeJson::ThemeFile {});
    }

    bool listed (const std::string& id) const
    {
        const auto& themes = MupDesign::allThemes();
        return std::any_of (themes.begin(), themes.end(), [&] (const MupDesign::ThemeInfo& row) { return row.id == id; });
    }

    void newTheme (const juce::String& name)
    {
        dialogs.answerText (name);
        root->getNewThemeButton().triggerClick();
        settle (20);
        dialogs.deliver();
    }
};

} // namespace

TEST_F (EditorAfterStudioSaves, SaveAndNewThemeKeepWhatTheStudioSavedMeanwhile)
{
    struct Case
    {
        const char* what;
        std::function<void()> command;
        std::string written; // the theme the command writes
    };
    const Case cases[] = {
        { "Save", [this] { root->saveThemes(); }, "natural" },
        { "New Theme", [this] { newTheme ("Purple Copy"); }, "purple_copy" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startEditor();
        studioSavesItsChanges();

        MupDesign::editableColors().accent = kEditorsAccent;
        c.command();
        ASSERT_FALSE (dialogs.shown.empty());
        EXPECT_NE (dialogs.shown.back().title, "Error") << dialogs.shown.back().message;

        const auto file = fileNow();
        ASSERT_EQ (file.colors.count (c.written), 1u);
        EXPECT_EQ (file.colors.at (c.written).accent, kEditorsAccent);

        // What the studio saved is all still there.
        ASSERT_EQ (file.definitions.count ("sk8"), 1u);
        EXPECT_EQ (file.definitions.at ("sk8").palette.slots[0].base, kStudiosColour);
        EXPECT_EQ (file.definitions.count ("studio_made"), 1u);
        EXPECT_EQ (file.definitions.count ("gone"), 0u);
        EXPECT_EQ (file.definitions.count ("keep"), 1u);

        // The editor's list is the file's now: no stale copy of Sk8 to save back later.
        EXPECT_TRUE (listed ("studio_made"));
        EXPECT_FALSE (listed ("gone"));
        EXPECT_EQ (MupDesign::colorsFor ("sk8"), file.colors.at ("sk8"));
    }
}

TEST_F (EditorAfterStudioSaves, ForAThemeBothChangedTheLaterSaveWins)
{
    // The editor shows Natural while the studio saves its own Natural and removes Keep.
    studioWrites ([] (MupThemeJson::ThemeFile& file) {
        auto natural = copyOf ("natural", "natural", "Natural");
        natural.palette.slots[0].base = kStudiosColour;
        put (file, natural);
        drop (file, "keep");
    });
    const auto builtInWindow = MupDesign::colorsFor ("natural").window;
    MupDesign::editableColors().accent = kEditorsAccent;
    root->saveThemes();

    const auto saved = fileNow();
    EXPECT_EQ (saved.colors.at ("natural").accent, kEditorsAccent);
    EXPECT_EQ (saved.colors.at ("natural").window, builtInWindow) << "the editor's copy, not the studio's";
    EXPECT_EQ (saved.definitions.count ("keep"), 0u) << "this save does not write Keep";

    // The theme the studio removed comes back with a save of that very theme.
    startEditor();
    const auto& themes = MupDesign::allThemes();
    const auto keepItem = std::find_if (themes.begin(), themes.end(), [] (const auto& row) { return row.id == "keep"; }) - themes.begin() + 1;
    root->getThemeCombo().setSelectedId ((int) keepItem, juce::sendNotificationSync);
    ASSERT_EQ (MupDesign::activeThemeId(), "keep");
    studioWrites ([] (MupThemeJson::ThemeFile& file) { drop (file, "keep"); });
    MupDesign::editableColors().accent = kEditorsAccent;
    root->saveThemes();
    ASSERT_EQ (fileNow().colors.count ("keep"), 1u);
    EXPECT_EQ (fileNow().colors.at ("keep").accent, kEditorsAccent);
}

} // namespace mup::test::ui
