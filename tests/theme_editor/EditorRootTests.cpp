// The editor's root: start-up, theme list, key dispatch, the picker, the file commands with their
// messages, layout and what it looks like.
#include "EditorTestSupport.h"

#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme_editor/ThemeEditorRoot.h"
#include "theme_editor/ThemeFileCommands.h"

namespace mup::test::ui
{
using mup::platform::ScriptedDialogs;

namespace
{

// Builds a fresh ThemeEditorRoot for each test on the kit's look and feel. Every message box goes
// to the scripted dialogs, so a test can read what was shown and script the answers.
class EditorRoot : public EditorTest
{
protected:
    // Records each dialog the code under test shows (title, message, kind, initial text). Its
    // answers are handed back only when deliver is called.
    ScriptedDialogs dialogs;
    // Installs the scripted dialogs for the fixture's lifetime. It is declared after dialogs, so
    // it is built after the object it refers to and destroyed before it.
    mup::platform::ScopedDialogs scopedDialogs { dialogs };
    // Held by pointer so previewStartedIn can throw the editor away and build a new one after
    // switching the active theme.
    std::unique_ptr<theme_editor::ThemeEditorRoot> root;

    void SetUp() override
    {
        EditorTest::SetUp();
        root = std::make_unique<theme_editor::ThemeEditorRoot> (&lookAndFeel());
        // The same start-up sequence previewStartedIn repeats: theme files are bound before the
        // initial theme is loaded.
        root->bindThemeFiles();
        root->loadInitialTheme();
    }

    void TearDown() override
    {
        // Releases the editor first, while everything the base fixture set up is still in place.
        root.reset();
        EditorTest::TearDown();
    }

    // The combo shows the selected theme's display name, which is what the start-up test compares
    // against themeDisplayName.
    juce::String selectedThemeName() { return root->getThemeCombo().getText(); }

    /** The whole preview of an editor started in `startTheme`, after `]` was pressed until
        `shownTheme` is active (none when they are the same). */
    juce::Image previewStartedIn (const char* startTheme, const char* shownTheme)
    {
        // The old editor goes before the theme is switched, so only one root is alive at a time.
        root.reset();
        useTheme (startTheme);
        root = std::make_unique<theme_editor::ThemeEditorRoot> (&lookAndFeel());
        root->bindThemeFiles();
        root->loadInitialTheme();
        root->setSize (1100, 800);
        // Presses `]` at most once per theme, so an unreachable theme ends the loop instead of
        // spinning. When start and shown theme are equal, no key is pressed at all.
        for (int presses = 0; MupDesign::activeThemeId() != shownTheme && presses < (int) MupDesign::allThemes().size(); ++presses)
            dispatch (key (']'));
        EXPECT_EQ (MupDesign::activeThemeId(), shownTheme);
        // Paints the preview's whole scrolled content, not only the part the viewport shows.
        return paint (root->getPreviewPanel().getContent());
    }

    // Item ids are a theme's index in allThemes plus one. The synchronous notification makes the
    // theme switch happen before the call returns.
    void selectTheme (int itemId) { root->getThemeCombo().setSelectedId (itemId, juce::sendNotificationSync); }

    /** Runs a key through the root's dispatch and returns what it wrote to the console. */
    std::string dispatch (const juce::KeyPress& k, bool* handled = nullptr)
    {
        // Captures standard output only for this one call, which holds the shortcut line the root
        // prints for the key.
        CapturedStdout out;
        // Reports whether the root consumed the key; Escape with no picker open comes back false.
        const bool used = root->handlePreviewKeyPress (k);
        if (handled != nullptr)
            *handled = used;
        return out.text();
    }
};

// Combines the command modifier with any extra flags, such as shift for the Command+Shift+S case.
juce::KeyPress command (int letter, juce::ModifierKeys extra = {})
{
    return juce::KeyPress (letter, juce::ModifierKeys (juce::ModifierKeys::commandModifier | extra.getRawFlags()), 0);
}

} // namespace

TEST_F (EditorRoot, StartsWithTheBuiltInThemesListedAndTheActiveOneSelected)
{
    // At start-up the status line names the built-in themes.json as the source of the list.
    EXPECT_EQ (root->getStatusLabel().getText(), "Themes: built-in themes.json");
    const auto& themes = MupDesign::allThemes();
    ASSERT_GE (themes.size(), 8u);
    EXPECT_EQ (root->getThemeCombo().getNumItems(), (int) themes.size());
    EXPECT_EQ (selectedThemeName(), juce::String (std::string (MupDesign::themeDisplayName (MupDesign::activeThemeId()))));
    // A fixed count: adding or removing sidebar rows means updating 61 here.
    EXPECT_EQ (root->getSidebar().rows().size(), 61u);
}

TEST_F (EditorRoot, ChoosingAThemeActivatesItAndRecoloursTheEditor)
{
    const auto& themes = MupDesign::allThemes();
    const auto dark = std::find_if (themes.begin(), themes.end(), [] (const auto& t) { return t.id == kDarkTheme; });
    ASSERT_NE (dark, themes.end());
    // Item id is the theme's position plus one, as selectTheme expects.
    selectTheme ((int) (dark - themes.begin()) + 1);

    EXPECT_EQ (MupDesign::activeThemeId(), kDarkTheme);
    // Selecting copies the theme's stored colours into the editable set, updates the global
    // MUPColors and recolours the editor's own controls. For example, the combo background follows
    // the surface colour.
    EXPECT_EQ (MupDesign::editableColors(), MupDesign::colorsFor (kDarkTheme));
    EXPECT_EQ (MUPColors::COLOR_WINDOW, MupDesign::colorsFor (kDarkTheme).window);
    EXPECT_EQ (root->getThemeCombo().findColour (juce::ComboBox::backgroundColourId), MUPColors::COLOR_SURFACE);
}

TEST_F (EditorRoot, BracketKeysStepThroughTheThemesAndWrap)
{
    const int n = root->getThemeCombo().getNumItems();
    // Starts on the last item so that `]` has to wrap round to item 1.
    selectTheme (n);
    bool handled = false;
    const auto line = dispatch (key (']'), &handled);
    EXPECT_TRUE (handled);
    EXPECT_EQ (root->getThemeCombo().getSelectedId(), 1);
    // The console line names the key and the action it ran.
    EXPECT_EQ (line, "Shortcut: ] \xE2\x80\x94 Theme: next\n");
    EXPECT_EQ (MupDesign::activeThemeId(), MupDesign::allThemes()[0].id);

    // From the first item, `[` wraps back to the last item, n.
    dispatch (key ('['));
    EXPECT_EQ (root->getThemeCombo().getSelectedId(), n);
    // Item n maps to allThemes[n - 1].
    EXPECT_EQ (MupDesign::activeThemeId(), MupDesign::allThemes()[(size_t) n - 1].id);
}

TEST_F (EditorRoot, CommandKeysSaveAndExportOnlyWithCommandAlone)
{
    // Command+Shift+S is not Save: it reaches the preview, which reads it as S.
    EXPECT_EQ (dispatch (command ('S', juce::ModifierKeys::shiftModifier)),
               "Shortcut: ctrl + shift + S \xE2\x80\x94 Scale: C Natural Minor\n");
    // The shifted key opened no dialog and wrote no user themes file.
    EXPECT_TRUE (dialogs.shown.empty());
    EXPECT_FALSE (MupThemeJson::userThemesFile().exists());

    // Command with a lower-case s alone is Save. The Saved dialog's message is the full path of
    // the user themes file.
    EXPECT_EQ (dispatch (command ('s')), "Shortcut: ctrl + S \xE2\x80\x94 Save themes.json\n");
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Saved");
    EXPECT_EQ (dialogs.shown[0].message, MupThemeJson::userThemesFile().getFullPathName());

    // Export's dialog message begins with the path of mup-theme-export.json on the desktop and
    // mentions format version 6.
    EXPECT_EQ (dispatch (command ('E')), "Shortcut: ctrl + E \xE2\x80\x94 Export JSON\n");
    ASSERT_EQ (dialogs.shown.size(), 2u);
    EXPECT_EQ (dialogs.shown[1].title, "Exported");
    EXPECT_TRUE (dialogs.shown[1].message.startsWith (juce::File::getSpecialLocation (juce::File::userDesktopDirectory)
                                                          .getChildFile ("mup-theme-export.json")
                                                          .getFullPathName()));
    EXPECT_TRUE (dialogs.shown[1].message.contains ("version 6"));
}

TEST_F (EditorRoot, AnExportThatCannotBeWrittenSaysWhere)
{
    // exportTarget is the path export writes to; a directory created at that path makes the write
    // fail.
    const auto target = mup::theme_editor::exportTarget();
    ASSERT_TRUE (target.createDirectory().wasOk()); // a folder in the file's place

    root->exportSnippet();
    ASSERT_EQ (dialogs.shown.size(), 1u);
    // The failure comes as a warning that names the path and the reason.
    EXPECT_EQ (dialogs.shown[0].messageKind, mup::platform::MessageKind::Warning);
    EXPECT_EQ (dialogs.shown[0].message, "The theme was not exported.\n\nCould not write " + target.getFullPathName()
                                             + ": a folder is in the file's place.");
}

TEST_F (EditorRoot, EscapeWithoutAPickerIsLeftAlone)
{
    bool handled = true;
    // With no picker open, Escape prints nothing and is reported unhandled.
    EXPECT_EQ (dispatch (key (juce::KeyPress::escapeKey), &handled), "");
    EXPECT_FALSE (handled);
}

TEST_F (EditorRoot, APickedColourReachesTheEditorAndTheSavedFile)
{
    // The window puts the root on screen so clicks and keyboard focus behave as they do for a
    // user.
    TestWindow window (*root, 1100, 800);
    auto* row = root->getSidebar().rowFor ("piano.whiteKey");
    ASSERT_NE (row, nullptr);
    // Scrolls the sidebar so the row sits near the top and its swatch can be clicked.
    root->getSidebar().getViewport().setViewPosition (0, row->getY() - 40);
    settle();
    click (*row, row->swatchArea().getCentre().toFloat());
    // The picker covers the whole root, and the root keeps the keyboard focus so the preview keys
    // still reach it.
    ASSERT_TRUE (root->isColourPickerOpen());
    EXPECT_EQ (root->getColourPicker()->getBounds(), root->getLocalBounds());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), root.get());

    auto* panel = root->getColourPicker()->getPanel();
    ASSERT_NE (panel, nullptr);
    // The pick lands at once in both the editable colours and the global MUPColors, before
    // anything is saved.
    panel->setColour (juce::Colour (0xFFFFE4B5), true);
    EXPECT_EQ (MupDesign::editableColors().pianoWhiteKey, juce::Colour (0xFFFFE4B5));
    EXPECT_EQ (MUPColors::COLOR_PIANO_WHITE_KEY, juce::Colour (0xFFFFE4B5));

    // The preview keys still work with the picker open; Escape closes it.
    EXPECT_EQ (dispatch (key ('k')), "Shortcut: K \xE2\x80\x94 Key: C# Major\n");
    // With the picker open, Escape is handled and gets its own shortcut line.
    EXPECT_EQ (dispatch (key (juce::KeyPress::escapeKey)), "Shortcut: escape \xE2\x80\x94 Close colour picker\n");
    EXPECT_FALSE (root->isColourPickerOpen());

    // Save writes the picked colour into the record under the active theme's id.
    dispatch (command ('S'));
    ASSERT_EQ (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "Saved");
    const auto record = MupThemeJson::loadFromFile (MupThemeJson::userThemesFile());
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->colors.at (std::string (MupDesign::activeThemeId())).pianoWhiteKey, juce::Colour (0xFFFFE4B5));
    // Leaving the theme and coming back shows what was saved.
    dispatch (key (']'));
    dispatch (key ('['));
    EXPECT_EQ (MupDesign::editableColors().pianoWhiteKey, juce::Colour (0xFFFFE4B5));
}

TEST_F (EditorRoot, TheHexFieldTakesTheFocusOnlyWhenClickedAndEscapeAlwaysClosesThePickerWithItsShortcutLine)
{
    TestWindow window (*root, 1100, 800);
    auto* row = root->getSidebar().rowFor ("shell.window");
    ASSERT_NE (row, nullptr);
    // Opens the picker from the swatch each round and yields its panel, or null if it did not
    // open.
    const auto openPicker = [&] {
        click (*row, row->swatchArea().getCentre().toFloat());
        return root->isColourPickerOpen() ? root->getColourPicker()->getPanel() : nullptr;
    };

    // A named place to click inside the panel, and whether the hex field should hold the focus
    // afterwards.
    struct Case
    {
        const char* what;
        std::function<juce::Point<float> (theme_editor::ThemeColourPickerPanel&)> where;
        bool fieldFocused;
    };
    // The background and title points are fixed panel coordinates. The hex field's centre is
    // converted from the field's own coordinates into the panel's.
    const Case cases[] = {
        { "the panel's background", [] (theme_editor::ThemeColourPickerPanel&) { return juce::Point<float> (5.0f, 5.0f); }, false },
        { "the title", [] (theme_editor::ThemeColourPickerPanel&) { return juce::Point<float> (40.0f, 20.0f); }, false },
        { "the hex field",
          [] (theme_editor::ThemeColourPickerPanel& p) { return p.getLocalPoint (&p.getHexField(), centreOf (p.getHexField())); }, true },
    };
    for (const auto& c : cases)
    {
        auto* panel = openPicker();
        ASSERT_NE (panel, nullptr) << c.what;
        click (*panel, c.where (*panel));
        // Only a click on the hex field itself moves the focus into it.
        EXPECT_EQ (focusedComponent() == &panel->getHexField(), c.fieldFocused) << c.what;
        ASSERT_TRUE (root->isColourPickerOpen()) << c.what;

        CapturedStdout out;
        // Escape goes through the real key path this time rather than dispatch, so it must work
        // from whichever component holds the focus, including the hex field.
        pressKey (juce::KeyPress::escapeKey);
        EXPECT_EQ (out.text(), "Shortcut: escape \xE2\x80\x94 Close colour picker\n") << c.what;
        EXPECT_FALSE (root->isColourPickerOpen()) << c.what;
        // Closing the picker hands the focus back to the root.
        EXPECT_EQ (focusedComponent(), root.get()) << c.what;
        // Lets pending messages run before the next round opens the picker again.
        settle();
    }
}

TEST_F (EditorRoot, LoadingAThemeClosesThePickerAndDropsUnsavedPicks)
{
    TestWindow window (*root, 1100, 800);
    auto* row = root->getSidebar().rowFor ("shell.window");
    click (*row, row->swatchArea().getCentre().toFloat());
    ASSERT_TRUE (root->isColourPickerOpen());
    // The stored colour, taken before the unsaved pick is made.
    const auto stored = MupDesign::colorsFor (MupDesign::activeThemeId()).window;
    root->getColourPicker()->getPanel()->setColour (juce::Colour (0xFF0000FF), true);

    // A theme change closes the picker; returning to the theme shows the stored colour, so the
    // unsaved pick is gone.
    dispatch (key (']'));
    EXPECT_FALSE (root->isColourPickerOpen());
    dispatch (key ('['));
    EXPECT_EQ (MupDesign::editableColors().window, stored);

    // A click beside the panel closes a picker too (the theme load made new rows).
    row = root->getSidebar().rowFor ("shell.window");
    click (*row, row->swatchArea().getCentre().toFloat());
    ASSERT_TRUE (root->isColourPickerOpen());
    // A mouse down on the picker's overlay at (5, 5), outside the panel, closes it. The mouse up
    // that follows on the root does not reopen it.
    mouseDown (*root->getColourPicker(), { 5.0f, 5.0f });
    EXPECT_FALSE (root->isColourPickerOpen());
    mouseUp (*root, { 5.0f, 5.0f });
    EXPECT_FALSE (root->isColourPickerOpen());
}

TEST_F (EditorRoot, NewThemeClonesWhatIsShownUnderTheTypedName)
{
    // Changes only the editable colours, not the stored theme.
    MupDesign::editableColors().accent = juce::Colour (0xFF8A2BE2); // an unsaved pick
    const auto sourceId = std::string (MupDesign::activeThemeId());
    const auto sourceAccent = MupDesign::colorsFor (sourceId).accent;

    // Scripts the answer to the next text prompt, with spaces around the name.
    dialogs.answerText (juce::String ("  Two Words "));
    root->getNewThemeButton().triggerClick();
    // Lets the button's click run and the prompt appear before the scripted answer is delivered.
    settle (20);
    dialogs.deliver();

    ASSERT_GE (dialogs.shown.size(), 1u);
    EXPECT_EQ (dialogs.shown[0].title, "New Theme");
    EXPECT_EQ (dialogs.shown[0].message, "Enter a name for the new theme:");
    // The prompt is prefilled with the source theme's display name plus " Copy".
    EXPECT_EQ (dialogs.shown[0].initial, juce::String (std::string (MupDesign::themeDisplayName (sourceId))) + " Copy");
    // Exactly one dialog: creating the theme shows no further message.
    EXPECT_EQ (dialogs.shown.size(), 1u) << dialogs.shown.back().message;

    // The name is trimmed. The id is lower case with an underscore for the space, so "  Two Words
    // " becomes id two_words shown as "Two Words".
    EXPECT_EQ (MupDesign::activeThemeId(), "two_words");
    EXPECT_EQ (selectedThemeName(), "Two Words");
    // The clone takes the colours on screen, unsaved pick included.
    EXPECT_EQ (MupDesign::editableColors().accent, juce::Colour (0xFF8A2BE2));
    EXPECT_EQ (MupDesign::colorsFor (sourceId).accent, sourceAccent); // the source keeps its stored colours
}

TEST_F (EditorRoot, CancellingNewThemeChangesNothing)
{
    const auto before = std::string (MupDesign::activeThemeId());
    // An empty answer cancels the prompt.
    dialogs.answerText (std::nullopt);
    root->getNewThemeButton().triggerClick();
    settle (20);
    dialogs.deliver();
    EXPECT_EQ (MupDesign::activeThemeId(), before);
    // Cancelling also leaves no saved file behind.
    EXPECT_FALSE (MupThemeJson::userThemesFile().exists());
}

TEST_F (EditorRoot, ClosingADialogHandsTheKeysBackToTheRoot)
{
    // A dialog is a window of its own and takes the keyboard focus; without a window manager to
    // re-activate the editor, the preview keys would go nowhere once it closes.
    TestWindow window (*root, 1100, 800);
    // Gives the root the focus, opens a dialog, then drops all focus the way a dialog window
    // taking the keyboard would, and lets the dialog close. Returns true when the focus came back
    // to the root.
    const auto closeDialog = [this] (std::function<void()> open) {
        root->grabKeyboardFocus();
        open();
        juce::Component::unfocusAllComponents();
        settle (20);
        dialogs.deliver();
        return juce::Component::getCurrentlyFocusedComponent() == root.get();
    };

    EXPECT_TRUE (closeDialog ([this] { root->saveThemes(); })) << "Saved";
    EXPECT_TRUE (closeDialog ([this] { root->exportSnippet(); })) << "Exported";
    // Both outcomes of New Theme are checked, cancelled and created.
    dialogs.answerText (std::nullopt);
    EXPECT_TRUE (closeDialog ([this] { root->createNewTheme(); })) << "New Theme, cancelled";
    dialogs.answerText (juce::String ("Keys Back"));
    EXPECT_TRUE (closeDialog ([this] { root->createNewTheme(); })) << "New Theme, created";
    EXPECT_EQ (MupDesign::activeThemeId(), "keys_back");
}

TEST_F (EditorRoot, TopBarSidebarAndPreviewAreLaidOutFromTheLeft)
{
    root->setSize (1100, 800);
    // The top bar sits at y 10 and is 34 tall. Combo 10 to 210, Save from 218, Export from 354,
    // New Theme from 470, and the status runs from 570 to 1090, leaving a 10 pixel right margin.
    EXPECT_EQ (root->getThemeCombo().getBounds(), juce::Rectangle<int> (10, 10, 200, 34));
    EXPECT_EQ (root->getSaveButton().getBounds(), juce::Rectangle<int> (218, 10, 130, 34));
    EXPECT_EQ (root->getExportButton().getBounds(), juce::Rectangle<int> (354, 10, 110, 34));
    EXPECT_EQ (root->getNewThemeButton().getBounds(), juce::Rectangle<int> (470, 10, 100, 34));
    EXPECT_EQ (root->getStatusLabel().getBounds(), juce::Rectangle<int> (570, 10, 520, 34));
    // Below the bar at y 52 (10 + 34 + 8), down to 790. The sidebar is 340 wide; the preview
    // starts 8 further right at 358 and ends at 1090.
    EXPECT_EQ (root->getSidebar().getBounds(), juce::Rectangle<int> (10, 52, 340, 738));
    EXPECT_EQ (root->getPreviewPanel().getBounds(), juce::Rectangle<int> (358, 52, 732, 738));

    // A narrow window shrinks the later items first.
    root->setSize (400, 300);
    // The right edge is now 390. Export keeps 354 to 390, which is 36 = 380 − 344 pixels, and New
    // Theme gets nothing. The preview runs from 358 to 390, 32 = 380 − 348 pixels wide.
    EXPECT_EQ (root->getThemeCombo().getWidth(), 200);
    EXPECT_EQ (root->getSaveButton().getWidth(), 130);
    EXPECT_EQ (root->getExportButton().getWidth(), 380 - 344);
    EXPECT_EQ (root->getNewThemeButton().getWidth(), 0);
    EXPECT_EQ (root->getPreviewPanel().getWidth(), 380 - 348);
}

TEST_F (EditorRoot, PreviewGrowsWithTheWindow)
{
    root->setSize (900, 800);
    auto& panel = root->getPreviewPanel();
    const auto pianoHeight = root->getPiano().getHeight();
    const auto neckHeight = root->getFretboard().getHeight();
    const auto neckWidth = root->getFretboard().getWidth();
    const auto envelopeWidth = panel.envelope (0).getWidth();
    // The content is at least the 1395 base height, or taller if the last envelope card plus 24
    // pixels reaches further.
    EXPECT_EQ (panel.getContent().getHeight(), std::max (1395, panel.envelope (3).getBottom() + 24));
    // The second card's x is the first card's width plus 24; the third starts 12 below the first.
    EXPECT_EQ (panel.envelope (1).getX(), panel.envelope (0).getWidth() + 24);
    EXPECT_EQ (panel.envelope (2).getY(), panel.envelope (0).getBottom() + 12);

    // Taller than the base height: the extra height goes to the sections.
    root->setSize (900, 1700);
    EXPECT_GT (root->getPiano().getHeight(), pianoHeight);
    EXPECT_GT (root->getFretboard().getHeight(), neckHeight);
    // At 1700 tall, the content fills at least the viewport's height.
    EXPECT_GE (panel.getContent().getHeight(), panel.getViewport().getHeight());

    // Wider: the content, the neck (limited by the width at 900) and the envelope cards widen.
    root->setSize (1100, 800);
    EXPECT_GT (root->getFretboard().getWidth(), neckWidth);
    EXPECT_GT (panel.envelope (0).getWidth(), envelopeWidth);
    // The content is exactly as wide as the viewport can show, so there is no sideways scrolling.
    EXPECT_EQ (panel.getContent().getWidth(), panel.getViewport().getMaximumVisibleWidth());
}

TEST_F (EditorRoot, OrientationKeyLaysThePreviewOutAgain)
{
    root->setSize (1100, 800);
    const auto horizontal = root->getFretboard().getBounds();
    // The o key turns the neck vertical. The vertical neck is at least 480 tall and the fret5
    // widget is placed 34 below it.
    dispatch (key ('o'));
    const auto vertical = root->getFretboard().getBounds();
    EXPECT_GT (vertical.getHeight(), horizontal.getHeight());
    EXPECT_GE (vertical.getHeight(), 480);
    EXPECT_EQ (root->getFret5().getY(), vertical.getBottom() + 34);
}

TEST_F (EditorRoot, PreviewAfterTheThemeKeyLooksAsAfterAStartInTheNewTheme)
{
    // Both directions between the two contrasting themes are checked.
    for (const auto& [from, to] : { std::pair { kLightTheme, kDarkTheme }, std::pair { kDarkTheme, kLightTheme } })
    {
        SCOPED_TRACE (juce::String (from) + " to " + to);
        const auto live = previewStartedIn (from, to);
        const auto fresh = previewStartedIn (to, to);
        // share is the fraction of pixels that differ by more than 6, and bounds is where they
        // lie. Pictures are saved only when something differs.
        const auto difference = differenceOf (live, fresh, 6);
        if (difference.share > 0.0)
        {
            savePng (live, juce::String ("theme-editor-live-") + to);
            savePng (fresh, juce::String ("theme-editor-fresh-") + to);
        }
        EXPECT_EQ (difference.share, 0.0) << "in " << difference.bounds.toString() << "; pictures in build/test-pictures/theme-editor-*";
    }
}

TEST_F (EditorRoot, PaintsTheWholeEditorInBothThemes)
{
    const auto& themes = MupDesign::allThemes();
    for (const auto* theme : kContrastingThemes)
    {
        const auto it = std::find_if (themes.begin(), themes.end(), [theme] (const auto& t) { return t.id == theme; });
        ASSERT_NE (it, themes.end());
        selectTheme ((int) (it - themes.begin()) + 1);
        root->setSize (1200, 900);
        const auto image = paint (*root);
        savePng (image, juce::String ("theme-editor-root-") + theme);

        const auto& colours = MupDesign::editableColors();
        // The pixel at (5, 5), outside every control, shows the window colour.
        EXPECT_EQ (colourAt (image, 5, 5), colours.window) << theme;
        // Sidebar rows in the surface colours, a group header in the raised surface.
        const auto sidebar = root->getSidebar().getBounds();
        // More than half of the sidebar's pixels are close to the card or elevated colour.
        EXPECT_GT (fractionNear (image, colours.card, 2, sidebar) + fractionNear (image, colours.elevated, 2, sidebar), 0.5f) << theme;
        // The piano's white keys and the chord highlight show in the preview.
        const auto piano = root->getPiano().getBounds() + root->getPreviewPanel().getPosition();
        // The piano's bounds are relative to the preview panel, so they are shifted by the panel's
        // position into root coordinates. The chord highlight below gets a wider tolerance of 20.
        EXPECT_TRUE (containsColourNear (image, colours.pianoWhiteKey, 6, piano)) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_PIANO_HIGHLIGHT_CHORD, 20, piano)) << theme;

        // The whole scrolled preview: controls and the four envelope cards in their curve colours.
        auto& content = root->getPreviewPanel().getContent();
        const auto preview = paint (content);
        savePng (preview, juce::String ("theme-editor-preview-") + theme);
        auto& panel = root->getPreviewPanel();
        // The four curve colours, in the same order as the envelope cards.
        const juce::Colour curves[] = { MUPColors::COLOR_ADSR_1, MUPColors::COLOR_ADSR_2, MUPColors::COLOR_ADSR_3, MUPColors::COLOR_ADSR_4 };
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (containsColourNear (preview, curves[i], 16, panel.envelope (i).getBounds())) << theme << " " << i;
    }
}

} // namespace mup::test::ui
