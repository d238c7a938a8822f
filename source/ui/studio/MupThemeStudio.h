// The theme studio: edits the live theme with a palette grid, a tree of palette slots and colour
// tokens, a detail panel with preview, Save, Revert and Reset, undo and redo, and the whole-theme
// commands (choose, New, Save, Delete or Reset, Restore, Export) with their dialogs.
#pragma once

#include "theme/MupThemeLibrary.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SelectBox.h"
#include "ui/studio/ColourSwatch.h"
#include "ui/studio/PaletteSwatchGrid.h"
#include "ui/studio/StudioLook.h"
#include "ui/studio/ThemeCommands.h"
#include "ui/studio/ThemeEditModel.h"
#include "ui/studio/VariantRow.h"
#include "ui/studio/detail/StudioLayout.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mup::ui
{

namespace studio
{
class GroupItem;
class SlotItem;
class TokenItem;
} // namespace studio

/** Message thread only. Every change is written to the theme registry at once and announced
    through `onThemeEdited`, which the studio window turns into a re-colour of every window. */
class MupThemeStudio : public juce::Component
    , public juce::ChangeListener
    , private juce::AsyncUpdater
{
public:
    using PaletteSwatchGrid = studio::PaletteSwatchGrid;
    using VariantRow = studio::VariantRow;
    using ColourSwatch = studio::ColourSwatch;
    using StudioLook = studio::StudioLook;

    MupThemeStudio();
    ~MupThemeStudio() override;

    /** After every change of the registry made by the studio. */
    std::function<void()> onThemeEdited;

    //==============================================================================
    // Editing (the model's operations, with the views kept in step).
    void tokenSelected (int row) { edits.tokenSelected (row); }
    bool selectToken (std::string_view id) { return edits.selectToken (id); }
    void slotSelected (int slot) { edits.slotSelected (slot); }
    bool selectPaletteSwatch (int slot, PaletteVariant variant) { return edits.selectPaletteSwatch (slot, variant); }
    void paletteVariantChosen (PaletteVariant variant) { edits.paletteVariantChosen (variant); }
    void swatchClicked (int slot, PaletteVariant variant) { edits.swatchClicked (slot, variant); }
    bool setPendingSwatch (int slot, PaletteVariant variant) { return edits.setPendingSwatch (slot, variant); }
    bool setPendingOpacity (float alpha) { return edits.setPendingOpacity (alpha); }
    bool setPendingSwatchColour (juce::Colour colour) { return edits.setPendingSwatchColour (colour); }
    bool resetSelected() { return edits.resetSelected(); }
    bool savePendingEdit() { return edits.savePendingEdit(); }
    bool revertPendingEdit() { return edits.revertPendingEdit(); }
    bool hasPendingEdit() const { return edits.hasPendingEdit(); }
    bool undo() { return edits.undo(); }
    bool redo() { return edits.redo(); }
    bool canUndo() const { return edits.canUndo(); }
    bool canRedo() const { return edits.canRedo(); }
    void opacityChanged();
    void colourSelectorChanged();

    const std::string& currentThemeId() const { return edits.currentThemeId(); }
    bool isDirty() const { return edits.isDirty(); }
    void setStatus (const juce::String& text) { edits.setStatus (text); }
    void refreshStatus();
    void notifyEdited();
    void refreshFromRegistry() { edits.refreshFromRegistry(); }

    /** Takes up a theme made active elsewhere now rather than once the switch has finished; the
        window calls it before it applies anything. True when the studio changed theme. */
    bool followOutsideSwitch();

    ThemeEditModel& model() noexcept { return edits; }
    ThemeLibrary& library() noexcept { return commands.library(); }

    //==============================================================================
    // Whole-theme commands and their dialogs.
    void rebuildThemeCombo();
    void themeComboChanged();
    void confirmDiscardChanges (std::function<void()> onContinue);
    bool selectTheme (std::string_view id) { return commands.selectTheme (id); }
    bool createTheme (std::string_view sourceId, std::string_view newId, std::string_view newName)
    {
        return commands.createTheme (sourceId, newId, newName);
    }
    bool saveCurrent (bool overwrite, std::string& error) { return commands.saveCurrent (overwrite, error); }
    bool renameAndSaveNew (const juce::String& name, const juce::String& id) { return commands.renameAndSaveNew (name, id); }
    bool deleteTheme (std::string_view id, std::string& error) { return commands.deleteTheme (id, error); }
    bool restoreLibrary (bool original, std::string& error) { return commands.restoreLibrary (original, error); }
    juce::String libraryThemeName (std::string_view id) const { return commands.libraryThemeName (id); }

    void showNewThemeDialog();
    void showSaveDialog();
    void showSaveAsNewDialog (std::function<void (bool saved)> continuation);
    void showDeleteDialog();
    void showRestoreMenu();
    void confirmRestore (bool original);
    void showExportDialog();
    void updateThemeButtons();

    /** A new dialog in the studio's look; deletes one that is still open. */
    juce::AlertWindow* makeDialog (const juce::String& title);

    /** The one open dialog, or null. */
    juce::AlertWindow* activeDialog() const { return dialog.getComponent(); }

    //==============================================================================
    // Views.
    void applyStudioColours();
    void updateHeader();
    void updateDetail();
    void rebuildTree();
    void syncTreeSelection();
    void setSearchText (const juce::String& text);
    int visibleTokenCount() const { return (int) tokenItems.size(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The children, for the window and for tests that read what a user sees. */
    struct Parts
    {
        SelectBox& themeCombo;
        RuledButton &newTheme, &save, &remove, &restore, &exportTheme, &undo, &redo;
        juce::Label &header, &title, &subtitle, &state, &status;
        juce::TextEditor& search;
        juce::TreeView& tree;
        ColourSwatch& swatch;
        PaletteSwatchGrid& grid;
        VariantRow& variants;
        juce::ColourSelector& selector;
        RingKnob& opacity;
        RuledButton &detailSave, &revert, &reset;
    };
    Parts parts();

    const studio::StudioLayout& layout() const noexcept { return currentLayout; }

private:
    void handleUpdate (unsigned updates);
    // Another theme made active elsewhere is taken up once that switch has finished.
    void handleAsyncUpdate() override;
    void updateHistoryButtons();
    void showDialog (juce::AlertWindow* window, std::function<void (int result)> onClose, bool focusNameField);
    juce::TextEditor* addNameField (juce::AlertWindow& window, const juce::String& text);

    // Declared first so it is destroyed last, once nothing uses it any more.
    StudioLook look;

    ThemeEditModel edits;
    ThemeCommands commands { edits };

    SelectBox themeCombo;
    RuledButton newButton { "New" }, saveButton { "Save" }, removeButton { "Delete" }, restoreButton { "Restore" },
        exportButton { "Export" }, undoButton { "Undo" }, redoButton { "Redo" };

    juce::Label headerLabel, titleLabel, subtitleLabel, stateLabel, statusLabel;
    juce::TextEditor searchField;
    juce::TreeView tree;
    ColourSwatch colourSwatch;
    PaletteSwatchGrid paletteGrid;
    VariantRow variantRow;
    juce::ColourSelector colourSelector { juce::ColourSelector::showAlphaChannel | juce::ColourSelector::editableColour
                                              | juce::ColourSelector::showSliders | juce::ColourSelector::showColourspace,
                                          4, 7 };
    RingKnob opacityKnob { "Opacity" };
    RuledButton detailSaveButton { "Save" }, revertButton { "Revert" }, resetButton { "Reset" };

    std::unique_ptr<studio::GroupItem> rootItem;
    std::vector<studio::SlotItem*> slotItems;
    std::vector<studio::TokenItem*> tokenItems;

    ThemeEditModel::Mode shownMode = ThemeEditModel::Mode::overview;
    studio::StudioLayout currentLayout;
    juce::Component::SafePointer<juce::AlertWindow> dialog;
    int registryListener = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MupThemeStudio)
};

} // namespace mup::ui
