// The studio component as a user meets it: its layout, the tree and its search, the detail panel
// of each selection, the theme combo, the dialogs of the theme commands, and its picture in two
// themes.
#include "StudioFixture.h"
#include "StudioTestSupport.h"
#include "platform/Dialogs.h"
#include "ui/studio/MupThemeStudio.h"
#include "ui/studio/detail/StudioTreeItems.h"

#include <memory>

using mup::test::dialogButtons;
using mup::test::isPrimaryButton;
using mup::test::pressDialogButton;
using mup::test::sameTheme;
using mup::ui::MupThemeStudio;
using mup::ui::PaletteVariant;
namespace kit = mup::test::ui;

namespace
{

class StudioComponentTest : public mup::test::StudioTest
{
protected:
    void SetUp() override
    {
        StudioTest::SetUp();
        studio = std::make_unique<MupThemeStudio>();
        // 1008 px is over the 700 px threshold, so every test starts in the wide layout.
        studio->setSize (1008, 712);
    }

    void TearDown() override
    {
        // The window is given *studio, so it is destroyed first. The studio goes next, before the
        // base fixture tears down.
        window.reset();
        studio.reset();
        StudioTest::TearDown();
    }

    void showInWindow()
    {
        window = std::make_unique<kit::TestWindow> (*studio, 1008, 712);
        // This lets queued asynchronous work run before the test clicks or types.
        kit::settle (20);
    }

    juce::String status() { return studio->parts().status.getText(); }

    std::unique_ptr<MupThemeStudio> studio;
    std::unique_ptr<kit::TestWindow> window;
};

TEST_F (StudioComponentTest, StartsOnThePaletteOverviewOfTheActiveTheme)
{
    auto p = studio->parts();
    EXPECT_EQ (studio->currentThemeId(), "natural");
    EXPECT_EQ (p.header.getText(), "Natural");
    EXPECT_EQ (p.title.getText(), "Palette");
    // This is the overview of the palette's 16 slots and their three variants.
    EXPECT_EQ (p.subtitle.getText(), "16 Slots / Dark, Base, Light");
    EXPECT_EQ (status(), "Ready");
    EXPECT_TRUE (p.grid.isVisible());
    EXPECT_FALSE (p.variants.isVisible());
    EXPECT_FALSE (p.selector.isVisible());
    EXPECT_FALSE (p.opacity.isVisible());
    // With nothing edited and nothing to undo, every edit button starts disabled.
    for (auto* button : { &p.detailSave, &p.revert, &p.reset, &p.undo, &p.redo })
        EXPECT_FALSE (button->isEnabled()) << button->getButtonText();
    // For a built-in theme the remove button reads Reset. It is disabled because nothing has been
    // saved over Natural yet.
    EXPECT_EQ (p.remove.getButtonText(), "Reset");
    EXPECT_FALSE (p.remove.isEnabled());
    EXPECT_EQ (p.themeCombo.getText(), "Natural");
    // This is the same full count of 112 tokens that the tree test sees with an empty search.
    EXPECT_EQ (studio->visibleTokenCount(), 112);
}

TEST_F (StudioComponentTest, LayoutStacksThePanelsBelow700PixelsAndSetsThemSideBySideFrom700)
{
    auto p = studio->parts();
    studio->setSize (699, 700);
    EXPECT_FALSE (studio->layout().wide);
    // Stacked, the detail title lies below the tree, which is inset 14 px from the left edge.
    EXPECT_GT (p.title.getY(), p.tree.getBottom());
    EXPECT_EQ (p.tree.getX(), 14);

    studio->setSize (700, 700);
    EXPECT_TRUE (studio->layout().wide);
    // Side by side, the title is to the right of the tree and starts above its bottom.
    EXPECT_GT (p.title.getX(), p.tree.getRight());
    EXPECT_LT (p.title.getY(), p.tree.getBottom());
}

TEST_F (StudioComponentTest, SearchFieldFiltersTheTreeAsTheUserTypes)
{
    showInWindow();
    auto p = studio->parts();
    // The click gives the search field keyboard focus, so the typed text reaches it.
    kit::click (p.search, kit::centreOf (p.search));
    kit::typeText ("Fret");
    kit::settle();
    EXPECT_EQ (p.search.getText(), "Fret");
    // "fretboard.*" ids and their labels.
    EXPECT_EQ (studio->visibleTokenCount(), 6);

    // setSearchText filters the same way typing does, without a window.
    studio->setSearchText ("no such colour");
    EXPECT_EQ (studio->visibleTokenCount(), 0);
    // "Theme Colors" with its 16 slots stays.
    auto* root = p.tree.getRootItem();
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumSubItems(), 1);
    // The only group left is "Theme Colors", and its 16 slot rows remain.
    EXPECT_EQ (root->getSubItem (0)->getNumSubItems(), 16);

    studio->setSearchText ("");
    EXPECT_EQ (studio->visibleTokenCount(), 112);
}

TEST_F (StudioComponentTest, TreeSelectionFollowsTheSelectionAcrossASearch)
{
    ASSERT_TRUE (studio->selectToken ("text.dim"));
    auto p = studio->parts();
    auto* selected = p.tree.getSelectedItem (0);
    ASSERT_NE (selected, nullptr);
    // Tree rows are named "token:" plus the token id.
    EXPECT_EQ (selected->getUniqueName(), "token:text.dim");

    studio->setSearchText ("text");
    selected = p.tree.getSelectedItem (0);
    ASSERT_NE (selected, nullptr);
    // "text.dim" matches "text", so the row stays selected in the rebuilt tree.
    EXPECT_EQ (selected->getUniqueName(), "token:text.dim");

    ASSERT_TRUE (studio->selectPaletteSwatch (4, PaletteVariant::Dark));
    selected = p.tree.getSelectedItem (0);
    ASSERT_NE (selected, nullptr);
    // Selecting a palette swatch moves the tree selection to the "palette:" row of that slot,
    // whatever the variant.
    EXPECT_EQ (selected->getUniqueName(), "palette:4");
}

TEST_F (StudioComponentTest, DetailPanelOfATokenShowsItsAssignmentAndState)
{
    auto p = studio->parts();
    ASSERT_TRUE (studio->selectToken ("accent.majorSubtle"));
    // The expected slot, variant and alpha come from the registry, so the test holds whatever the
    // default assignment is.
    const auto shown = registry().assignmentFor ("accent.majorSubtle");
    const auto slotName = juce::String (registry().palette().slots[(size_t) shown.slot].name);

    EXPECT_EQ (p.title.getText(), "Accent Subtle");
    // The subtitle format is id / group / slot name followed by the title-cased variant.
    EXPECT_EQ (p.subtitle.getText(), "accent.majorSubtle / Accent / " + slotName + " "
                                         + mup::ui::studio::titleCase (juce::String (std::string (mup::ui::paletteVariantName (shown.variant)))));
    const bool custom = registry().hasCustomAssignment ("accent.majorSubtle");
    // The state label reads Custom or Default, and Reset is enabled only when the assignment is
    // custom.
    EXPECT_EQ (p.state.getText(), custom ? "Custom" : "Default");
    EXPECT_TRUE (p.grid.isVisible());
    EXPECT_TRUE (p.opacity.isVisible()); // its default alpha is below 1
    // The tolerance allows for the knob's rounding of alpha.
    EXPECT_NEAR (p.opacity.getValue(), shown.alpha, 0.006);
    EXPECT_EQ (p.swatch.colour, registry().resolve ("accent.majorSubtle"));
    EXPECT_EQ (p.reset.isEnabled(), custom);

    // A pending swatch makes the token Unsaved. It enables Save, Revert, Reset and Undo, and marks
    // slot 11 in the grid.
    ASSERT_TRUE (studio->setPendingSwatch (11, PaletteVariant::Light));
    EXPECT_EQ (p.state.getText(), "Unsaved");
    EXPECT_TRUE (p.detailSave.isEnabled());
    EXPECT_TRUE (p.revert.isEnabled());
    EXPECT_TRUE (p.reset.isEnabled());
    EXPECT_TRUE (p.undo.isEnabled());
    EXPECT_TRUE (p.grid.grid().showSelection);
    EXPECT_EQ (p.grid.grid().selectedSlot, 11);

    ASSERT_TRUE (studio->savePendingEdit());
    // After saving, the assignment is custom, so Reset stays enabled.
    EXPECT_EQ (p.state.getText(), "Custom");
    EXPECT_TRUE (p.reset.isEnabled());
    EXPECT_EQ (status(), "Saved assignment: accent.majorSubtle");
}

TEST_F (StudioComponentTest, OpacityKnobShowsForTranslucentDefaultsAndTranslucentAssignments)
{
    auto p = studio->parts();
    ASSERT_TRUE (studio->selectToken ("text.primary"));
    // text.primary is opaque by default, so the knob is hidden.
    EXPECT_FALSE (p.opacity.isVisible());

    // A translucent pending alpha is enough to show the knob.
    ASSERT_TRUE (studio->setPendingOpacity (0.5f));
    EXPECT_TRUE (p.opacity.isVisible());

    // The knob edits the preview.
    p.opacity.setValue (0.25, juce::sendNotificationSync);
    // The knob's value is written straight into the registry's assignment as a preview.
    EXPECT_FLOAT_EQ (registry().assignmentFor ("text.primary").alpha, 0.25f);
    // The knob's text shows alpha as a percentage.
    EXPECT_EQ (p.opacity.valueText(), "25%");
}

TEST_F (StudioComponentTest, DetailPanelOfASlotOffersItsVariantsAndTheColourSelector)
{
    auto p = studio->parts();
    ASSERT_TRUE (studio->selectPaletteSwatch (2, PaletteVariant::Light));
    const auto& slot = registry().palette().slots[2];
    EXPECT_EQ (p.title.getText(), juce::String (slot.name));
    // The subtitle counts slots from 1 (index 2 is "Slot 3").
    EXPECT_EQ (p.subtitle.getText(), "Palette Slot 3 / Light");
    EXPECT_TRUE (p.variants.isVisible());
    EXPECT_TRUE (p.selector.isVisible());
    EXPECT_FALSE (p.grid.isVisible());
    EXPECT_FALSE (p.opacity.isVisible());
    EXPECT_FALSE (p.reset.isEnabled());
    // Slot mode has no Reset: the button is disabled and its layout rectangle is empty.
    EXPECT_TRUE (studio->layout().reset.isEmpty());
    EXPECT_EQ (p.selector.getCurrentColour(), slot.light);
    EXPECT_EQ (p.variants.selected, PaletteVariant::Light);

    // A colour picked in the selector is a preview of that shade.
    p.selector.setCurrentColour (juce::Colour (0xFF336699), juce::sendNotificationAsync);
    // The selector notifies asynchronously, so queued messages must run before the checks.
    kit::settle (20);
    // The registry's palette already holds the new shade before any save.
    EXPECT_EQ (registry().palette().slots[2].light, juce::Colour (0xFF336699));
    EXPECT_EQ (p.state.getText(), "Unsaved");
    // The status line uses the slot's index (2), unlike the subtitle's "Slot 3".
    EXPECT_EQ (status(), "Preview palette slot 2 light");
}

TEST_F (StudioComponentTest, ClicksOnTheGridAndTheTreeSelect)
{
    showInWindow();
    auto p = studio->parts();
    auto& grid = p.grid.grid();
    const auto geometry = mup::ui::studio::PaletteSwatchGrid::geometryFor (grid.getWidth());
    // The x lies 4 px inside column 2. The y is 28 × 3 + 14 = 98. Together they pick slot 3's
    // Light chip, as the next two checks expect.
    kit::click (grid, { (float) geometry.columnX (2) + 4.0f, 28.0f * 3 + 14.0f });
    EXPECT_EQ (studio->model().selectedSlot(), 3);
    EXPECT_EQ (studio->model().selectedVariant(), PaletteVariant::Light);

    // A token row in the tree.
    studio->setSearchText ("divider");
    auto* root = p.tree.getRootItem();
    // Only "Theme Colors" and the group holding divider remain.
    ASSERT_EQ (root->getNumSubItems(), 2);
    auto* row = root->getSubItem (1)->getSubItem (0);
    // The row's position is relative to the tree's top left, so its centre can be clicked on the
    // tree.
    const auto area = row->getItemPosition (true);
    kit::click (p.tree, area.getCentre().toFloat());
    EXPECT_EQ (studio->model().selectedTokenId(), "divider");
    EXPECT_EQ (p.title.getText(), "Divider");
}

TEST_F (StudioComponentTest, ComboListsTheLibraryAndShowsWorkingCopyForANewTheme)
{
    auto p = studio->parts();
    // The combo has one item per library entry, in library order, starting with Natural.
    ASSERT_EQ (p.themeCombo.getNumItems(), (int) studio->library().entries().size());
    EXPECT_EQ (p.themeCombo.getItemText (0), "Natural");

    ASSERT_TRUE (studio->createTheme ("natural", "dusk", "Dusk"));
    // An unsaved new theme matches no combo item, so nothing is selected and the placeholder
    // "Working Copy" shows.
    EXPECT_EQ (p.themeCombo.getSelectedId(), 0);
    EXPECT_EQ (p.themeCombo.getText(), "");
    EXPECT_EQ (p.themeCombo.getTextWhenNothingSelected(), "Working Copy");
    EXPECT_EQ (p.header.getText(), "Dusk");

    std::string error;
    ASSERT_TRUE (studio->saveCurrent (false, error)) << error;
    const int last = p.themeCombo.getNumItems();
    // Combo ids start at 1, so the saved theme's id equals the new item count.
    EXPECT_EQ (p.themeCombo.getItemText (last - 1), "Dusk (User)");
    EXPECT_EQ (p.themeCombo.getSelectedId(), last);
}

TEST_F (StudioComponentTest, ChoosingAnotherThemeWhileDirtyAsksFirst)
{
    showInWindow();
    auto p = studio->parts();
    ASSERT_TRUE (studio->selectPaletteSwatch (1, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::red));
    // The edit is committed to the working theme, which makes it dirty, but nothing is written to
    // the file.
    ASSERT_TRUE (studio->savePendingEdit());
    // This snapshot lets the check after Cancel confirm that the working copy is unchanged.
    const auto edited = registry().theme();

    // Cancel: the working copy stays and the combo returns to it.
    p.themeCombo.setSelectedId (2, juce::sendNotificationSync);
    auto* dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Changes First?");
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({ "Save", "Discard", "Cancel" }));
    EXPECT_TRUE (isPrimaryButton (*dialog, "Save"));
    // Cancel puts the combo back on id 1 (Natural), the theme still on screen.
    pressDialogButton (dialog, "Cancel");
    EXPECT_EQ (p.themeCombo.getSelectedId(), 1);
    EXPECT_TRUE (sameTheme (registry().theme(), edited));
    EXPECT_TRUE (studio->isDirty());

    // Discard: the other theme, the changes gone.
    p.themeCombo.setSelectedId (2, juce::sendNotificationSync);
    pressDialogButton (studio->activeDialog(), "Discard");
    // Combo id 2 is library entry 1.
    EXPECT_EQ (studio->currentThemeId(), studio->library().entries()[1].id);
    EXPECT_FALSE (studio->isDirty());
    // Discard also clears the undo history.
    EXPECT_FALSE (studio->canUndo());
}

TEST_F (StudioComponentTest, SaveChangesFirstSavesThenSwitches)
{
    showInWindow();
    auto p = studio->parts();
    ASSERT_TRUE (studio->selectPaletteSwatch (1, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::red));
    ASSERT_TRUE (studio->savePendingEdit());

    p.themeCombo.setSelectedId (2, juce::sendNotificationSync);
    pressDialogButton (studio->activeDialog(), "Save");
    EXPECT_EQ (studio->currentThemeId(), studio->library().entries()[1].id);
    // Save writes Natural's edit to the user file before switching.
    const auto saved = MupThemeJson::loadFromFile (userFile);
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->definitions.at ("natural").palette.slots[1].base, juce::Colours::red);
}

TEST_F (StudioComponentTest, AFailedSaveBeforeSwitchingKeepsTheThemeOnScreenAndSaysWhy)
{
    showInWindow();
    auto p = studio->parts();
    // A folder at the file's path makes the save fail.
    ASSERT_TRUE (userFile.createDirectory()); // nothing can be written in a folder's place
    ASSERT_TRUE (studio->selectPaletteSwatch (1, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::red));
    ASSERT_TRUE (studio->savePendingEdit());

    p.themeCombo.setSelectedId (2, juce::sendNotificationSync);
    pressDialogButton (studio->activeDialog(), "Save");
    // After the failed save, the studio stays on Natural with its edit kept. The status explains
    // why, and the combo goes back to Natural.
    EXPECT_EQ (studio->currentThemeId(), "natural");
    EXPECT_TRUE (studio->isDirty());
    EXPECT_TRUE (status().startsWith ("Could not")) << status();
    EXPECT_EQ (p.themeCombo.getSelectedId(), 1); // the combo shows the theme that is on screen
}

TEST_F (StudioComponentTest, NewThemeDialogProposesACopyNameAndCreatesAUniqueId)
{
    showInWindow();
    auto p = studio->parts();
    kit::click (p.newTheme, kit::centreOf (p.newTheme));
    auto* dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "New Theme");
    // The proposed name is the current theme's name plus " Copy".
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Natural Copy");
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({ "Create", "Cancel" }));
    // The name field has focus, so typing goes straight to it.
    EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false));

    dialog->getTextEditor ("name")->setText ("  Night Shift  ");
    pressDialogButton (dialog, "Create");
    // The spaces around the name are trimmed. The id is the lowercased name with an underscore in
    // place of the space.
    EXPECT_EQ (registry().theme().id, "night_shift");
    EXPECT_EQ (registry().theme().name, "Night Shift");
    EXPECT_EQ (status(), "Editing new theme: Night Shift (unsaved)");

    // Save on a new theme stores it under its own id without a dialog.
    kit::click (p.save, kit::centreOf (p.save));
    // A theme not yet in the library is saved directly, without the Overwrite dialog.
    EXPECT_EQ (studio->activeDialog(), nullptr);
    EXPECT_EQ (studio->currentThemeId(), "night_shift");

    // A name of spaces only.
    kit::click (p.newTheme, kit::centreOf (p.newTheme));
    studio->activeDialog()->getTextEditor ("name")->setText ("   ");
    pressDialogButton (studio->activeDialog(), "Create");
    // A name of only spaces is refused with this status, and the current theme stays as it was.
    EXPECT_EQ (status(), "Name The Theme First");
    EXPECT_EQ (studio->currentThemeId(), "night_shift");
}

TEST_F (StudioComponentTest, SaveDialogOffersOverwriteAndSaveAsNew)
{
    showInWindow();
    auto p = studio->parts();
    ASSERT_TRUE (studio->selectPaletteSwatch (5, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::orange));
    ASSERT_TRUE (studio->savePendingEdit());

    kit::click (p.save, kit::centreOf (p.save));
    auto* dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    // The dialog title is "Save " plus the theme's name.
    EXPECT_EQ (dialog->getName(), "Save Natural");
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({ "Overwrite", "Save As New", "Cancel" }));
    pressDialogButton (dialog, "Save As New");

    dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save As New Theme");
    // Save As New proposes the same " Copy" name as New Theme.
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Natural Copy");
    pressDialogButton (dialog, "Save");
    // The new theme's id is derived from the proposed name.
    EXPECT_EQ (studio->currentThemeId(), "natural_copy");
    EXPECT_EQ (status(), "Saved theme: Natural Copy");
    EXPECT_FALSE (studio->isDirty());
    // The new theme is a user theme, so the remove button reads Delete and is enabled.
    EXPECT_EQ (p.remove.getButtonText(), "Delete");
    EXPECT_TRUE (p.remove.isEnabled());
}

TEST_F (StudioComponentTest, DeleteDialogRemovesAUserThemeAndResetRestoresABuiltIn)
{
    showInWindow();
    auto p = studio->parts();
    // Gone is saved first so that it exists as a user theme to delete.
    ASSERT_TRUE (studio->createTheme ("natural", "gone", "Gone"));
    std::string error;
    ASSERT_TRUE (studio->saveCurrent (false, error)) << error;

    kit::click (p.remove, kit::centreOf (p.remove));
    auto* dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete Gone");
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({ "Delete", "Cancel" }));
    pressDialogButton (dialog, "Delete");
    EXPECT_EQ (status(), "Deleted theme: gone");
    // After the delete, the studio moves to the first library entry.
    EXPECT_EQ (studio->currentThemeId(), studio->library().entries().front().id);

    // Natural saved over, then reset.
    ASSERT_TRUE (studio->selectTheme ("natural"));
    ASSERT_TRUE (studio->selectPaletteSwatch (5, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::orange));
    ASSERT_TRUE (studio->savePendingEdit());
    ASSERT_TRUE (studio->saveCurrent (true, error)) << error;
    // A built-in with a saved copy still offers Reset, not Delete.
    EXPECT_EQ (p.remove.getButtonText(), "Reset");
    kit::click (p.remove, kit::centreOf (p.remove));
    dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Reset Natural");
    pressDialogButton (dialog, "Reset");
    // The reset status names the theme by id, and the saved orange slot gives way to the built-in
    // colour.
    EXPECT_EQ (status(), "Reset theme: natural");
    EXPECT_NE (registry().palette().slots[5].base, juce::Colours::orange);
}

TEST_F (StudioComponentTest, RestoreMenuOffersOnlyTheSnapshotsThatExist)
{
    showInWindow();
    auto p = studio->parts();
    kit::click (p.restore, kit::centreOf (p.restore));
    auto entries = kit::menuEntries();
    // Before any save there is neither a backup nor an original, so both menu items are disabled.
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].text, "Restore Last Backup");
    EXPECT_FALSE (entries[0].enabled);
    EXPECT_EQ (entries[1].text, "Restore Original");
    EXPECT_FALSE (entries[1].enabled);
    // The menu is closed so the next click opens it afresh.
    kit::dismissMenus();

    // Two saves: a backup and an original exist.
    std::string error;
    ASSERT_TRUE (studio->selectPaletteSwatch (5, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::orange));
    ASSERT_TRUE (studio->saveCurrent (true, error)) << error;
    ASSERT_TRUE (studio->selectPaletteSwatch (5, PaletteVariant::Base));
    ASSERT_TRUE (studio->setPendingSwatchColour (juce::Colours::purple));
    ASSERT_TRUE (studio->saveCurrent (true, error)) << error;

    kit::click (p.restore, kit::centreOf (p.restore));
    entries = kit::menuEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_TRUE (entries[0].enabled);
    EXPECT_TRUE (entries[1].enabled);
    // The backup taken before the second save holds the first save's content, so restoring it
    // brings back orange, not purple.
    ASSERT_TRUE (kit::chooseMenuItem ("Restore Last Backup"));
    auto* dialog = studio->activeDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Restore Last Backup");
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({ "Restore", "Cancel" }));
    pressDialogButton (dialog, "Restore");
    EXPECT_EQ (status(), "Restored last backup.");
    EXPECT_EQ (registry().palette().slots[5].base, juce::Colours::orange);
}

TEST_F (StudioComponentTest, ExportAsksForAFileThroughTheDialogsSeam)
{
    // The export's file dialog goes through the platform dialogs seam. With the scripted dialogs
    // in place, the test records each request and supplies the answers.
    mup::platform::ScriptedDialogs scripted;
    mup::platform::ScopedDialogs scope (scripted);
    const auto target = juce::File (mup::test::makeScratchDir ("export").string()).getChildFile ("mine.json");

    // One answer is queued, which the next export uses.
    scripted.answerFile (target);
    studio->showExportDialog();
    kit::settle (20);
    ASSERT_EQ (scripted.shown.size(), 1u);
    EXPECT_EQ (scripted.shown[0].title, "Export theme definition");
    EXPECT_EQ (scripted.shown[0].patterns, "*.json");
    // With no earlier export, the suggested file is mup-theme.json in the documents folder.
    EXPECT_EQ (scripted.shown[0].initial, mup::platform::documentsFolder().getChildFile ("mup-theme.json").getFullPathName());
    // The status names only the chosen file, not its full path.
    EXPECT_EQ (status(), "Exported mine.json");
    EXPECT_TRUE (MupThemeJson::loadFromFile (target).has_value());

    studio->showExportDialog(); // the script has run out: cancelled
    kit::settle (20);
    EXPECT_EQ (status(), "Export cancelled");

    // An answer that arrives after the studio is gone is dropped.
    scripted.answerFile (target);
    studio->showExportDialog();
    studio.reset();
    // The test passes if the queued answer, arriving after the studio is destroyed, causes no
    // crash.
    kit::settle (20);
}

TEST_F (StudioComponentTest, ExportStartsInAFolderThatIsThere)
{
    mup::platform::ScriptedDialogs scripted;
    mup::platform::ScopedDialogs scope (scripted);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The documents folder must lie inside this test's home, so deleting it touches nothing else.
    ASSERT_TRUE (documents.isAChildOf (home)) << "a test's own HOME";

    for (const bool withDocuments : { false, true })
    {
        if (withDocuments)
            ASSERT_TRUE (documents.createDirectory().wasOk());
        else
            ASSERT_TRUE (documents.deleteRecursively());
        scripted.shown.clear();
        studio->showExportDialog();
        kit::settle (20);
        ASSERT_EQ (scripted.shown.size(), 1u);
        // When the documents folder is missing, the suggested file falls back to the home folder.
        const auto folder = withDocuments ? documents : home;
        EXPECT_EQ (scripted.shown[0].initial, folder.getChildFile ("mup-theme.json").getFullPathName());
    }
}

TEST_F (StudioComponentTest, OneDialogAtATimeAndNoneOutlivesTheStudio)
{
    showInWindow();
    studio->showNewThemeDialog();
    juce::Component::SafePointer<juce::AlertWindow> first (studio->activeDialog());
    ASSERT_NE (first, nullptr);
    // Opening the restore dialog closes the New Theme dialog, so only one dialog is open at a
    // time.
    studio->confirmRestore (false);
    kit::settle (20);
    // The SafePointer is null because the first dialog has been deleted.
    EXPECT_EQ (first, nullptr);
    juce::Component::SafePointer<juce::AlertWindow> second (studio->activeDialog());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getName(), "Restore Last Backup");

    window.reset();
    studio.reset();
    kit::settle (20);
    // Destroying the studio also deletes its open dialog and leaves no modal component behind.
    EXPECT_EQ (second, nullptr);
    EXPECT_EQ (kit::modalComponent(), nullptr);
}

TEST_F (StudioComponentTest, DialogsTakeTheStudioLookInTwoThemes)
{
    showInWindow();
    for (const auto* theme : kit::kContrastingThemes)
    {
        useTheme (theme);
        studio->showSaveAsNewDialog ({});
        auto* dialog = studio->activeDialog();
        ASSERT_NE (dialog, nullptr);
        kit::settle (20);
        const auto image = kit::paint (*dialog);
        kit::savePng (image, juce::String ("studio-dialog-") + theme);

        auto* primary = mup::test::dialogButton (*dialog, "Save");
        auto* other = mup::test::dialogButton (*dialog, "Cancel");
        ASSERT_NE (primary, nullptr);
        ASSERT_NE (other, nullptr);
        // The sample point is 5 px inside the button's left edge at half its height, converted
        // into the dialog's coordinates.
        const auto inside = [&image, dialog] (juce::Component& button) {
            const auto at = dialog->getLocalPoint (&button, juce::Point<int> (5, button.getHeight() / 2));
            return kit::colourAt (image, at.x, at.y);
        };
        EXPECT_LE (kit::colourDistance (inside (*primary), MUPColors::COLOR_CONTROL_ACTIVE), 2) << theme;
        EXPECT_LE (kit::colourDistance (inside (*other), MUPColors::COLOR_CONTROL_INACTIVE), 2) << theme;
        // Row 1 of the image lies on the dialog's top border.
        EXPECT_LE (kit::colourDistance (kit::colourAt (image, dialog->getWidth() / 2, 1), MUPColors::COLOR_BORDER), 2) << theme;
        // Cancel closes the dialog before the loop moves to the next theme.
        pressDialogButton (dialog, "Cancel");
    }
}

TEST_F (StudioComponentTest, PaintedInTwoThemesThePanelsTakeTheThemeColours)
{
    for (const auto* theme : kit::kContrastingThemes)
    {
        useTheme (theme);
        studio->selectTheme (theme);
        ASSERT_TRUE (studio->selectToken ("accent.major"));
        // This makes the studio re-read its colours after useTheme switched themes.
        studio->lookAndFeelChanged();
        kit::settle (20); // the tree lays its rows out asynchronously
        const auto image = kit::paint (*studio);
        kit::savePng (image, juce::String ("studio-") + theme);

        const auto& l = studio->layout();
        const auto list = l.listPanel;
        // Panel outline and fill, and the window showing around them.
        EXPECT_LE (kit::colourDistance (kit::colourAt (image, list.getX() + 1, list.getCentreY()), MUPColors::COLOR_BORDER), 2) << theme;
        EXPECT_LE (kit::colourDistance (kit::colourAt (image, l.detailPanel.getX() + 6, l.detailPanel.getBottom() - 6),
                                        MUPColors::COLOR_SURFACE),
                   2)
            << theme;
        // The colour swatch shows the token's colour.
        EXPECT_LE (kit::colourDistance (kit::colourAt (image, l.swatch.getCentreX(), l.swatch.getCentreY()),
                                        registry().resolve ("accent.major")),
                   2)
            << theme;
    }
}

TEST_F (StudioComponentTest, PaintedInSlotModeWithAPreviewTheSelectorAndVariantsShowIt)
{
    for (const auto* theme : kit::kContrastingThemes)
    {
        useTheme (theme);
        studio->selectTheme (theme);
        ASSERT_TRUE (studio->selectPaletteSwatch (3, PaletteVariant::Light));
        const auto preview = juce::Colour (0xff20c040);
        ASSERT_TRUE (studio->setPendingSwatchColour (preview));
        studio->lookAndFeelChanged();
        kit::settle (20);
        const auto image = kit::paint (*studio);
        kit::savePng (image, juce::String ("studio-slot-") + theme);

        auto p = studio->parts();
        EXPECT_EQ (p.state.getText(), "Unsaved") << theme;
        EXPECT_TRUE (p.selector.isVisible()) << theme;
        EXPECT_FALSE (p.grid.isVisible()) << theme;
        const auto& l = studio->layout();
        // The swatch shows the pending preview, not the saved colour.
        EXPECT_LE (kit::colourDistance (kit::colourAt (image, l.swatch.getCentreX(), l.swatch.getCentreY()), preview), 2) << theme;
        // The light chip of the variant row, its third of the row, shows the preview too.
        const auto row = l.variantRow;
        // The variant row runs Dark, Base, Light from left to right. Only the right third, the
        // Light chip, may contain the preview; the left two thirds must not.
        EXPECT_TRUE (kit::containsColourNear (image, preview, 2, row.withTrimmedLeft (row.getWidth() * 2 / 3))) << theme;
        EXPECT_FALSE (kit::containsColourNear (image, preview, 2, row.withTrimmedRight (row.getWidth() / 3))) << theme;
        // The selector's value boxes under its colour space are written in the theme's text
        // colour, so they stay readable in a light theme too.
        const auto selector = p.selector.getBounds();
        // The area checked is the selector's bottom 90 px, in its left half.
        const auto values = selector.withTop (selector.getBottom() - 90).withWidth (selector.getWidth() / 2);
        EXPECT_TRUE (kit::containsColourNear (image, MUPColors::COLOR_TEXT, 30, values)) << theme;
        // The preview is reverted so the next theme's pass starts from saved colours.
        studio->revertPendingEdit();
    }
}

} // namespace
