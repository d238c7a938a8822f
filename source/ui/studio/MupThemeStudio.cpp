// The theme studio component: its children, the views of the editing model, and the dialogs of
// the whole-theme commands.
#include "ui/studio/MupThemeStudio.h"

#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/studio/detail/Recolour.h"
#include "ui/studio/detail/StudioDrawing.h"
#include "ui/studio/detail/StudioTreeItems.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace
{

// Reads the view's bytes as UTF-8 up to its size, so the view needn't be null-terminated.
juce::String text (std::string_view s)
{
    return juce::String (juce::CharPointer_UTF8 (s.data()), s.size());
}

// Labels here only display: no border inset, and clicks pass through to what lies beneath.
void styleLabel (juce::Label& label, juce::Font font, juce::Justification justification)
{
    label.setFont (font);
    label.setJustificationType (justification);
    label.setBorderSize ({});
    label.setInterceptsMouseClicks (false, false);
}

/** The first button added to a dialog is its primary one, drawn highlighted. */
void markPrimary (juce::AlertWindow& window)
{
    // Only the first TextButton among the children is marked, then the loop stops; the repaint
    // shows the mark at once.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            button->getProperties().set (studio::StudioLook::kPrimaryProperty, true);
            button->repaint();
            return;
        }
}

// Shared key presses for the dialogs' confirming and cancelling buttons.
const juce::KeyPress kReturn (juce::KeyPress::returnKey);
const juce::KeyPress kEscape (juce::KeyPress::escapeKey);

} // namespace

//==============================================================================
MupThemeStudio::MupThemeStudio()
{
    // Every change in the editing model comes back through handleUpdate as a bit set of what to
    // refresh.
    edits.onUpdate = [this] (unsigned updates) { handleUpdate (updates); };

    themeCombo.setWantsKeyboardFocus (false);
    themeCombo.setTextWhenNothingSelected ("Working Copy");
    themeCombo.onChange = [this] { themeComboChanged(); };
    newButton.onClick = [this] { showNewThemeDialog(); };
    saveButton.onClick = [this] { showSaveDialog(); };
    removeButton.onClick = [this] { showDeleteDialog(); };
    restoreButton.onClick = [this] { showRestoreMenu(); };
    exportButton.onClick = [this] { showExportDialog(); };
    undoButton.onClick = [this] { undo(); };
    redoButton.onClick = [this] { redo(); };
    for (juce::Component* c : { (juce::Component*) &themeCombo, (juce::Component*) &newButton, (juce::Component*) &saveButton,
                                (juce::Component*) &removeButton, (juce::Component*) &restoreButton,
                                (juce::Component*) &exportButton, (juce::Component*) &undoButton, (juce::Component*) &redoButton })
        addAndMakeVisible (c);

    styleLabel (headerLabel, getDefaultFont (18.0f).boldened(), juce::Justification::centredLeft);
    addAndMakeVisible (headerLabel);

    searchField.setSelectAllWhenFocused (true);
    searchField.setFont (getDefaultFont (13.0f));
    searchField.setIndents (8, 6);
    // These children draw with the studio's own look; the destructor sets their look back to
    // nullptr.
    searchField.setLookAndFeel (&look);
    // Typing filters the tree, so both the tree and the detail panel are rebuilt.
    searchField.onTextChange = [this] {
        rebuildTree();
        updateDetail();
    };
    addAndMakeVisible (searchField);

    tree.setLookAndFeel (&look);
    tree.setRootItemVisible (false);
    tree.setDefaultOpenness (true);
    tree.setIndentSize (16);
    tree.getViewport()->setScrollBarThickness (8);
    addAndMakeVisible (tree);

    styleLabel (titleLabel, getDefaultFont (18.0f).boldened(), juce::Justification::centredLeft);
    styleLabel (subtitleLabel, getDefaultFont (12.0f), juce::Justification::centredLeft);
    styleLabel (stateLabel, getDefaultFont (12.0f).boldened(), juce::Justification::centredRight);
    styleLabel (statusLabel, getDefaultFont (12.0f), juce::Justification::centredLeft);
    for (auto* label : { &titleLabel, &subtitleLabel, &stateLabel, &statusLabel })
        addAndMakeVisible (label);

    addAndMakeVisible (colourSwatch);

    paletteGrid.setLookAndFeel (&look);
    paletteGrid.onSwatchClicked = [this] (int slot, PaletteVariant variant) { swatchClicked (slot, variant); };
    // The grid, variant row, selector and knob start hidden; updateDetail decides which of them
    // show for the current mode.
    addChildComponent (paletteGrid);

    variantRow.onVariantChosen = [this] (PaletteVariant variant) { paletteVariantChosen (variant); };
    addChildComponent (variantRow);

    colourSelector.setLookAndFeel (&look);
    colourSelector.addChangeListener (this);
    addChildComponent (colourSelector);

    opacityKnob.setMini (true);
    // Opacity runs from 0 to 1 in hundredths and is shown as a percentage: 0.37 reads 37%.
    opacityKnob.setRange (0.0, 1.0, 0.01, false);
    opacityKnob.defaultValue = 1.0;
    opacityKnob.setFormatter ([] (double value) { return juce::String (juce::roundToInt (value * 100.0)) + "%"; });
    opacityKnob.onValueChange = [this] (double) { opacityChanged(); };
    addChildComponent (opacityKnob);

    detailSaveButton.setPrimary (true);
    detailSaveButton.onClick = [this] { savePendingEdit(); };
    revertButton.onClick = [this] { revertPendingEdit(); };
    resetButton.onClick = [this] { resetSelected(); };
    for (auto* button : { &detailSaveButton, &revertButton, &resetButton })
        addAndMakeVisible (button);

    // Builds every view once from the model's current state, before anything arrives through
    // onUpdate.
    rebuildThemeCombo();
    applyStudioColours();
    rebuildTree();
    updateHeader();
    updateDetail();
    updateHistoryButtons();
    updateThemeButtons();
    refreshStatus();

    // When the registry's theme differs from the one shown, the switch is followed later through
    // handleAsyncUpdate, not inside the listener call.
    registryListener = ThemeRegistry::instance().addListener ([this] {
        if (ThemeRegistry::instance().theme().id != edits.shownThemeId())
            triggerAsyncUpdate();
    });
}

MupThemeStudio::~MupThemeStudio()
{
    // The listener and any posted update go first, so neither calls back into a studio being
    // destroyed. An open dialog is deleted here.
    ThemeRegistry::instance().removeListener (registryListener);
    cancelPendingUpdate();
    if (dialog != nullptr)
        delete dialog.getComponent();

    edits.onUpdate = nullptr;
    colourSelector.removeChangeListener (this);
    // The tree lets go of its root before the items are freed, so it never points at a freed item.
    tree.setRootItem (nullptr);
    slotItems.clear();
    tokenItems.clear();
    rootItem.reset();

    for (juce::Component* c : { (juce::Component*) &searchField, (juce::Component*) &tree, (juce::Component*) &paletteGrid,
                                (juce::Component*) &colourSelector })
        c->setLookAndFeel (nullptr);
}

MupThemeStudio::Parts MupThemeStudio::parts()
{
    // Hands out references to the child components, so outside code can reach them without owning
    // them.
    return { themeCombo, newButton, saveButton, removeButton, restoreButton, exportButton,
             undoButton, redoButton, headerLabel, titleLabel, subtitleLabel, stateLabel,
             statusLabel, searchField, tree, colourSwatch, paletteGrid, variantRow,
             colourSelector, opacityKnob, detailSaveButton, revertButton, resetButton };
}

//==============================================================================
void MupThemeStudio::handleUpdate (unsigned updates)
{
    using U = ThemeEditModel;
    // Steps run in a fixed order: combo and colours, then the tree, then header and detail, and
    // the edited notice last, so its callback sees refreshed views. A full tree rebuild already
    // restores the selection, so syncTree runs only without one.
    if (updates & U::rebuildCombo)
        rebuildThemeCombo();
    if (updates & U::applyColours)
        applyStudioColours();
    if (updates & U::rebuildTree)
        rebuildTree();
    else if (updates & U::syncTree)
        syncTreeSelection();
    if (updates & U::updateHeader)
        updateHeader();
    if (updates & U::updateDetail)
        updateDetail();
    if (updates & U::updateHistory)
        updateHistoryButtons();
    if (updates & U::updateThemeButtons)
        updateThemeButtons();
    if (updates & U::repaintTree)
        tree.repaint();
    if (updates & U::refreshStatus)
        refreshStatus();
    if (updates & U::notifyEdited)
        notifyEdited();
}

void MupThemeStudio::handleAsyncUpdate()
{
    // Follows a theme switch made outside the studio, posted by the registry listener.
    commands.followOutsideSwitch();
}

bool MupThemeStudio::followOutsideSwitch()
{
    // A direct call cancels the posted update, so the same switch isn't followed a second time.
    cancelPendingUpdate();
    return commands.followOutsideSwitch();
}

void MupThemeStudio::notifyEdited()
{
    if (onThemeEdited)
        onThemeEdited();
}

void MupThemeStudio::refreshStatus()
{
    statusLabel.setText (edits.statusLine(), juce::dontSendNotification);
}

void MupThemeStudio::updateHistoryButtons()
{
    undoButton.setEnabled (edits.canUndo());
    redoButton.setEnabled (edits.canRedo());
}

void MupThemeStudio::opacityChanged()
{
    setPendingOpacity ((float) opacityKnob.getValue());
}

void MupThemeStudio::colourSelectorChanged()
{
    setPendingSwatchColour (colourSelector.getCurrentColour());
}

void MupThemeStudio::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Changes from the colour selector become the pending swatch colour.
    if (source == &colourSelector)
        colourSelectorChanged();
}

//==============================================================================
void MupThemeStudio::rebuildThemeCombo()
{
    // Combo IDs are list indices plus one, since ID 0 means nothing selected; a negative index
    // shows Working Copy. No notification is sent, so themeComboChanged doesn't run.
    const auto contents = commands.comboContents();
    themeCombo.clear (juce::dontSendNotification);
    themeCombo.addItemList (contents.texts, 1);
    themeCombo.setTextWhenNothingSelected ("Working Copy");
    themeCombo.setSelectedId (contents.selected >= 0 ? contents.selected + 1 : 0, juce::dontSendNotification);
}

void MupThemeStudio::themeComboChanged()
{
    // An ID outside the library, including 0, resets the combo to the model's state instead of
    // switching.
    const int index = themeCombo.getSelectedId() - 1;
    const auto& entries = library().entries();
    if (index < 0 || index >= (int) entries.size())
    {
        rebuildThemeCombo();
        return;
    }

    const auto id = entries[(size_t) index].id;
    if (id == currentThemeId())
        return;

    // With unsaved edits the switch waits for the discard dialog; the SafePointer drops it if the
    // studio is gone by the time the user answers.
    if (isDirty())
    {
        confirmDiscardChanges ([safe = juce::Component::SafePointer<MupThemeStudio> (this), id] {
            if (safe != nullptr)
                safe->selectTheme (id);
        });
        return;
    }
    selectTheme (id);
}

juce::AlertWindow* MupThemeStudio::makeDialog (const juce::String& title)
{
    using namespace MUPColors;
    // A dialog that is closing is deleted by its own modal manager once its answer is handled.
    if (dialog != nullptr && dialog->isCurrentlyModal (false))
        delete dialog.getComponent();

    // The window is tied to this component, carries the studio look and takes the studio's text
    // and caret colours.
    auto* window = new juce::AlertWindow (title, {}, juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&look);
    window->setColour (juce::AlertWindow::textColourId, COLOR_TEXT);
    window->setColour (juce::TextEditor::textColourId, COLOR_TEXT);
    window->setColour (juce::TextEditor::highlightColourId, COLOR_CONTROL_ACTIVE.withAlpha (0.5f));
    window->setColour (juce::CaretComponent::caretColourId, COLOR_TEXT);
    dialog = window;
    return window;
}

juce::TextEditor* MupThemeStudio::addNameField (juce::AlertWindow& window, const juce::String& initialText)
{
    using namespace MUPColors;
    // The field is named "name"; showDialog and the callbacks find it again by that name.
    window.addTextEditor ("name", initialText, "Name");
    auto* field = window.getTextEditor ("name");
    if (field != nullptr)
    {
        field->setColour (juce::TextEditor::textColourId, COLOR_TEXT);
        field->setColour (juce::TextEditor::highlightColourId, COLOR_CONTROL_ACTIVE.withAlpha (0.5f));
        field->setColour (juce::TextEditor::highlightedTextColourId, COLOR_TEXT); // readable when selected
        field->setColour (juce::CaretComponent::caretColourId, COLOR_TEXT);
        // Text already in the field is recoloured too, since textColourId applies only to text
        // typed later.
        field->applyColourToAllText (COLOR_TEXT);
    }
    return field;
}

void MupThemeStudio::showDialog (juce::AlertWindow* window, std::function<void (int)> onClose, bool focusNameField)
{
    // The last argument to enterModalState makes the window delete itself when dismissed, so
    // callbacks reach it only through a SafePointer. An empty onClose is allowed.
    markPrimary (*window);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([onClose = std::move (onClose)] (int result) {
                                 if (onClose)
                                     onClose (result);
                             }),
                             true);

    // Focus and select-all come after the window is modal, so typing replaces the suggested name.
    if (focusNameField)
        if (auto* field = window->getTextEditor ("name"))
        {
            field->grabKeyboardFocus();
            field->selectAll();
        }
}

void MupThemeStudio::confirmDiscardChanges (std::function<void()> onContinue)
{
    auto* window = makeDialog ("Save Changes First?");
    // Result codes are 1 for save, 2 for discard and 0 for cancel. Return picks Save, d picks
    // Discard and Escape picks Cancel.
    window->addButton ("Save", 1, kReturn);
    window->addButton ("Discard", 2, juce::KeyPress ('d'));
    window->addButton ("Cancel", 0, kEscape);

    showDialog (
        window, [safe = juce::Component::SafePointer<MupThemeStudio> (this), onContinue = std::move (onContinue)] (int result) {
            if (safe == nullptr)
                return;
            if (result == 1)
            {
                std::string error;
                // Overwrites when the theme has an id and otherwise saves without overwriting;
                // only a successful save goes on to the waiting switch.
                if (safe->saveCurrent (! safe->currentThemeId().empty(), error))
                {
                    if (onContinue)
                        onContinue();
                }
                else
                {
                    // The error stays in the status line; the combo goes back to the theme on screen.
                    safe->rebuildThemeCombo();
                }
            }
            else if (result == 2)
            {
                if (onContinue)
                    onContinue();
            }
            else
            {
                // Cancel puts the combo back on the theme still shown.
                safe->rebuildThemeCombo();
            }
        },
        false);
}

void MupThemeStudio::showNewThemeDialog()
{
    // With no source theme to copy there is nothing to create, so only the status changes and no
    // dialog opens.
    const auto source = commands.newThemeSource();
    if (! source)
    {
        setStatus ("No source theme available to copy.");
        return;
    }

    auto* window = makeDialog ("New Theme");
    addNameField (*window, libraryThemeName (*source) + " Copy");
    window->addButton ("Create", 1, kReturn);
    window->addButton ("Cancel", 0, kEscape);

    showDialog (
        window, [safe = juce::Component::SafePointer<MupThemeStudio> (this), field = juce::Component::SafePointer<juce::AlertWindow> (window), sourceId = *source] (int result) {
            if (safe == nullptr || result != 1 || field == nullptr)
                return;
            const auto name = field->getTextEditorContents ("name").trim();
            if (name.isEmpty())
            {
                safe->setStatus ("Name The Theme First");
                return;
            }
            // The id is made unique in the library from the trimmed name. An empty name only sets
            // the status, and the dialog has already closed.
            safe->createTheme (sourceId, uniqueThemeId (safe->library(), name), name.toStdString());
        },
        true);
}

void MupThemeStudio::showSaveDialog()
{
    // A working copy with no theme id has nothing to overwrite, so it is saved at once without a
    // dialog.
    if (currentThemeId().empty())
    {
        std::string error;
        saveCurrent (false, error);
        return;
    }

    auto* window = makeDialog ("Save " + libraryThemeName (currentThemeId()));
    // Overwrite is offered only when the commands allow it; otherwise Save As New is the only way
    // to save.
    if (commands.canOverwriteCurrent())
        window->addButton ("Overwrite", 1, kReturn);
    window->addButton ("Save As New", 2, juce::KeyPress ('n'));
    window->addButton ("Cancel", 0, kEscape);

    showDialog (
        window, [safe = juce::Component::SafePointer<MupThemeStudio> (this)] (int result) {
            if (safe == nullptr)
                return;
            if (result == 1)
            {
                std::string error;
                safe->saveCurrent (true, error);
            }
            else if (result == 2)
            {
                // An empty continuation: nothing more follows the save.
                safe->showSaveAsNewDialog ({});
            }
        },
        false);
}

void MupThemeStudio::showSaveAsNewDialog (std::function<void (bool)> continuation)
{
    const auto& definition = ThemeRegistry::instance().theme();
    auto* window = makeDialog ("Save As New Theme");
    // Suggests the shown theme's name, or its id when it has none, plus " Copy".
    addNameField (*window, text (definition.name.empty() ? definition.id : definition.name) + " Copy");
    window->addButton ("Save", 1, kReturn);
    window->addButton ("Cancel", 0, kEscape);

    showDialog (
        window, [safe = juce::Component::SafePointer<MupThemeStudio> (this), field = juce::Component::SafePointer<juce::AlertWindow> (window), continuation = std::move (continuation)] (int result) {
            if (safe == nullptr)
                return;
            bool saved = false;
            if (result == 1 && field != nullptr)
            {
                const auto name = field->getTextEditorContents ("name").trim();
                // The trimmed name goes to renameAndSaveNew even when empty. The continuation
                // learns whether the theme was saved, which is false after Cancel or when the
                // window has gone.
                saved = safe->renameAndSaveNew (name, uniqueThemeId (safe->library(), name));
            }
            if (continuation)
                continuation (saved);
        },
        true);
}

void MupThemeStudio::showDeleteDialog()
{
    const auto id = currentThemeId();
    // Only user-defined themes can be removed; for any other theme the button does nothing.
    if (id.empty() || ! library().isUserDefined (id))
        return;

    const auto button = commands.removeButton();
    auto* window = makeDialog (button.text + " " + libraryThemeName (id));
    // The remove button gets no key, so only a click confirms a removal; Escape cancels.
    window->addButton (button.text, 1, juce::KeyPress());
    window->addButton ("Cancel", 0, kEscape);

    showDialog (
        window, [safe = juce::Component::SafePointer<MupThemeStudio> (this), id] (int result) {
            if (safe == nullptr || result != 1)
                return;
            std::string error;
            safe->deleteTheme (id, error);
        },
        false);
}

void MupThemeStudio::showRestoreMenu()
{
    juce::PopupMenu menu;
    // Each restore item is enabled only when its file exists, and picking one leads to a
    // confirmation rather than straight to the restore.
    menu.addItem (1, "Restore Last Backup", library().backupFile().existsAsFile());
    menu.addItem (2, "Restore Original", library().originalFile().existsAsFile());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&restoreButton),
                        [safe = juce::Component::SafePointer<MupThemeStudio> (this)] (int item) {
                            if (safe == nullptr || (item != 1 && item != 2))
                                return;
                            // Item 2 restores the original themes, item 1 the last backup.
                            safe->confirmRestore (item == 2);
                        });
}

void MupThemeStudio::confirmRestore (bool original)
{
    auto* window = makeDialog (original ? "Restore Original Themes" : "Restore Last Backup");
    window->addButton ("Restore", 1, juce::KeyPress());
    window->addButton ("Cancel", 0, kEscape);

    showDialog (
        window, [safe = juce::Component::SafePointer<MupThemeStudio> (this), original] (int result) {
            if (safe == nullptr || result != 1)
                return;
            std::string error;
            safe->restoreLibrary (original, error);
        },
        false);
}

void MupThemeStudio::showExportDialog()
{
    // Suggests mup-theme.json in the documents folder; an empty file in the callback means the
    // chooser was cancelled.
    const auto initial = platform::documentsFolder().getChildFile ("mup-theme.json");
    platform::dialogs().chooseFileToSave ("Export theme definition", initial, "*.json",
                                          [safe = juce::Component::SafePointer<MupThemeStudio> (this)] (juce::File file) {
                                              if (safe == nullptr)
                                                  return;
                                              if (file == juce::File())
                                                  safe->setStatus ("Export cancelled");
                                              else
                                                  safe->commands.exportTo (file);
                                          });
}

void MupThemeStudio::updateThemeButtons()
{
    const auto button = commands.removeButton();
    // The layout is redone only when the remove button's label changes, since its natural width
    // feeds the layout.
    const bool textChanged = removeButton.getButtonText() != button.text;
    removeButton.setButtonText (button.text);
    removeButton.setEnabled (button.enabled);
    if (textChanged)
        resized();
}

//==============================================================================
void MupThemeStudio::applyStudioColours()
{
    using namespace MUPColors;
    // Rows of both parities use the surface colour and the lines are transparent, so the tree
    // reads as one flat panel.
    tree.setColour (juce::TreeView::backgroundColourId, COLOR_SURFACE);
    tree.setColour (juce::TreeView::oddItemsColourId, COLOR_SURFACE);
    tree.setColour (juce::TreeView::evenItemsColourId, COLOR_SURFACE);
    tree.setColour (juce::TreeView::selectedItemBackgroundColourId, COLOR_CONTROL_ACTIVE);
    tree.setColour (juce::TreeView::linesColourId, juce::Colours::transparentBlack);

    searchField.setColour (juce::TextEditor::backgroundColourId, COLOR_SURFACE_HIGHER);
    searchField.setColour (juce::TextEditor::textColourId, COLOR_TEXT);
    searchField.setColour (juce::TextEditor::highlightColourId, COLOR_CONTROL_ACTIVE.withAlpha (0.5f));
    searchField.setColour (juce::TextEditor::highlightedTextColourId, COLOR_TEXT);
    searchField.setColour (juce::CaretComponent::caretColourId, COLOR_TEXT);
    searchField.applyColourToAllText (COLOR_TEXT);
    searchField.setTextToShowWhenEmpty ("Search", COLOR_TEXT_DIM);

    colourSelector.setColour (juce::ColourSelector::backgroundColourId, COLOR_SURFACE);
    // The selector's sliders copy their value-box colours when they make their boxes: the boxes
    // take the new ones.
    if (look.followTheme())
        studio::recolourThemedControls (colourSelector);

    headerLabel.setColour (juce::Label::textColourId, COLOR_TEXT);
    titleLabel.setColour (juce::Label::textColourId, COLOR_TEXT);
    for (auto* label : { &subtitleLabel, &stateLabel, &statusLabel })
        label->setColour (juce::Label::textColourId, COLOR_TEXT_DIM);
    repaint();
}

void MupThemeStudio::updateHeader()
{
    const auto& definition = ThemeRegistry::instance().theme();
    headerLabel.setText (text (definition.name.empty() ? definition.id : definition.name), juce::dontSendNotification);
}

void MupThemeStudio::updateDetail()
{
    using namespace MUPColors;
    // Fills the detail panel for one of three modes: a token when one is selected and found, a
    // palette slot when one is selected, or else the palette overview. Each branch sets shownMode,
    // which resized passes to the layout, and chooses which editors show. A pending edit's values
    // are shown in place of the registry's.
    const auto& registry = ThemeRegistry::instance();
    const auto& palette = registry.palette();
    auto& grid = paletteGrid.grid();
    const bool pending = edits.hasPendingEdit();
    const auto row = ThemeEditModel::findToken (edits.selectedTokenId());

    juce::String title, subtitle, state;
    juce::Colour stateColour = COLOR_TEXT;
    juce::Colour colour;
    bool showGrid = false, showVariants = false, showSelector = false, showKnob = false;
    bool canReset = false;

    if (edits.mode() == ThemeEditModel::Mode::token && row)
    {
        shownMode = ThemeEditModel::Mode::token;
        const auto& info = registry.tokenInfo()[(size_t) *row];
        const std::string id (info.id);
        const bool custom = registry.hasCustomAssignment (id);
        const auto shown = pending ? edits.pendingAssignment() : registry.assignmentFor (id);
        colour = resolveAssignment (palette, shown);

        title = studio::titleCase (text (info.label));
        // The slot index is clamped to the 16 palette slots, so an index of 20 reads slot 15.
        const auto& slot = palette.slots[(size_t) std::clamp ((int) shown.slot, 0, 15)];
        subtitle = text (id) + " / " + studio::groupName ((int) info.group) + " / " + text (slot.name) + " "
                   + studio::variantTitle (shown.variant);
        // Reads Unsaved for a pending edit, Custom for a saved custom assignment and Default
        // otherwise; only Default is dimmed.
        state = pending ? "Unsaved" : (custom ? "Custom" : "Default");
        stateColour = pending || custom ? COLOR_TEXT : COLOR_TEXT_DIM;

        grid.palette = palette;
        grid.selectedSlot = shown.slot;
        grid.selectedVariant = shown.variant;
        grid.showSelection = true;
        grid.highlight = colour;
        showGrid = true;

        // The knob shows when either the default or the shown alpha is below 0.999: alphas of 1.0
        // and 0.6 show it, while 1.0 and 1.0 hide it.
        showKnob = std::min (defaultAssignment (id).alpha, shown.alpha) < 0.999f;
        opacityKnob.setValue (shown.alpha, juce::dontSendNotification);
        canReset = custom || pending;
    }
    else if (edits.mode() == ThemeEditModel::Mode::slot && edits.selectedSlot() >= 0)
    {
        shownMode = ThemeEditModel::Mode::slot;
        const int index = edits.selectedSlot();
        const auto& slot = palette.slots[(size_t) index];
        // While editing, a slot shows the pending swatch colour; otherwise it shows the stored
        // shade of the selected variant.
        colour = pending ? edits.pendingSwatchColour() : studio::shade (slot, edits.selectedVariant());

        title = text (slot.name);
        subtitle = "Palette Slot " + juce::String (index + 1) + " / " + studio::variantTitle (edits.selectedVariant());
        state = pending ? "Unsaved" : "";

        variantRow.dark = slot.dark;
        variantRow.base = slot.base;
        variantRow.light = slot.light;
        variantRow.selected = edits.selectedVariant();
        variantRow.repaint();
        // No notification is sent, so this update doesn't come back as a change from the selector.
        colourSelector.setCurrentColour (colour, juce::dontSendNotification);
        showVariants = showSelector = true;
    }
    else
    {
        shownMode = ThemeEditModel::Mode::overview;
        title = "Palette";
        subtitle = juce::String (16) + " Slots / Dark, Base, Light";
        grid.palette = palette;
        grid.selectedSlot = -1;
        grid.selectedVariant = PaletteVariant::Base;
        grid.showSelection = false;
        showGrid = true;
    }

    titleLabel.setText (title, juce::dontSendNotification);
    subtitleLabel.setText (subtitle, juce::dontSendNotification);
    stateLabel.setText (state, juce::dontSendNotification);
    stateLabel.setColour (juce::Label::textColourId, stateColour);
    colourSwatch.colour = colour;
    colourSwatch.repaint();
    grid.repaint();

    paletteGrid.setVisible (showGrid);
    variantRow.setVisible (showVariants);
    colourSelector.setVisible (showSelector);
    opacityKnob.setVisible (showKnob);
    detailSaveButton.setEnabled (pending);
    revertButton.setEnabled (pending);
    resetButton.setEnabled (canReset);

    // Visibility changes alter the layout, so resized runs after them.
    resized();
}

void MupThemeStudio::rebuildTree()
{
    // The model's rebuilding flag stays set while the root is swapped and the selection restored.
    edits.rebuilding = true;
    tree.setRootItem (nullptr);
    slotItems.clear();
    tokenItems.clear();

    // New items are built from the model and the current search text; the vectors index them for
    // syncTreeSelection.
    auto contents = studio::buildStudioTree (edits, searchField.getText());
    rootItem = std::move (contents.root);
    slotItems = std::move (contents.slots);
    tokenItems = std::move (contents.tokens);
    tree.setRootItem (rootItem.get());
    tree.setRootItemVisible (false);

    syncTreeSelection();
    edits.rebuilding = false;
}

void MupThemeStudio::syncTreeSelection()
{
    juce::TreeViewItem* target = nullptr;
    const int slot = edits.selectedSlot();
    // A selected slot wins over a selected token; if token ids repeat, the last match is the one
    // selected.
    if (slot >= 0 && slot < (int) slotItems.size())
        target = slotItems[(size_t) slot];
    else if (! edits.selectedTokenId().empty())
        for (auto* item : tokenItems)
            if (item->tokenId == edits.selectedTokenId())
                target = item;

    if (target != nullptr)
        target->setSelected (true, true, juce::dontSendNotification);
    else
        tree.clearSelectedItems();
}

void MupThemeStudio::setSearchText (const juce::String& newText)
{
    // The same text does nothing, so no rebuild runs.
    if (newText == searchField.getText())
        return;
    // The field's change callback isn't fired here, so the rebuild and detail update run directly.
    searchField.setText (newText, juce::dontSendNotification);
    rebuildTree();
    updateDetail();
}

//==============================================================================
void MupThemeStudio::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MupThemeStudio::paint");
    using namespace MUPColors;
    // Each non-empty panel is filled with the surface colour and given a 3 px border.
    for (const auto& panel : { currentLayout.listPanel, currentLayout.detailPanel })
    {
        if (panel.isEmpty())
            continue;
        g.setColour (COLOR_SURFACE);
        g.fillRect (panel);
        g.setColour (COLOR_BORDER);
        g.drawRect (panel, 3);
    }

    // The divider is a 1 px line at dividerY across the detail panel, 14 px in from each side; a
    // dividerY of 0 or less draws none.
    if (currentLayout.dividerY > 0)
    {
        const auto& detail = currentLayout.detailPanel;
        g.setColour (COLOR_BORDER.withAlpha (0.25f));
        g.fillRect (detail.getX() + 14, currentLayout.dividerY, detail.getWidth() - 28, 1);
    }
}

void MupThemeStudio::resized()
{
    MUP_TRACE_SCOPE ("MupThemeStudio::resized");
    // The buttons' natural widths go into the layout so labels fit. The layout also depends on
    // shownMode and on whether the knob and grid are visible, so it must follow updateDetail.
    studio::StudioNaturalWidths natural;
    natural.newTheme = newButton.naturalWidth();
    natural.save = saveButton.naturalWidth();
    natural.remove = removeButton.naturalWidth();
    natural.restore = restoreButton.naturalWidth();
    natural.undo = undoButton.naturalWidth();
    natural.redo = redoButton.naturalWidth();
    natural.exportTheme = exportButton.naturalWidth();
    natural.detailSave = detailSaveButton.naturalWidth();
    natural.revert = revertButton.naturalWidth();
    natural.reset = resetButton.naturalWidth();
    natural.knob = opacityKnob.naturalWidth();

    currentLayout = studio::layoutStudio (getWidth(), getHeight(), natural, shownMode, opacityKnob.isVisible(),
                                          paletteGrid.isVisible());
    const auto& l = currentLayout;

    themeCombo.setBounds (l.combo);
    newButton.setBounds (l.newTheme);
    saveButton.setBounds (l.save);
    removeButton.setBounds (l.remove);
    restoreButton.setBounds (l.restore);
    undoButton.setBounds (l.undo);
    redoButton.setBounds (l.redo);
    exportButton.setBounds (l.exportTheme);
    statusLabel.setBounds (l.status);

    headerLabel.setBounds (l.header);
    searchField.setBounds (l.search);
    tree.setBounds (l.tree);

    colourSwatch.setBounds (l.swatch);
    titleLabel.setBounds (l.title);
    subtitleLabel.setBounds (l.subtitle);
    stateLabel.setBounds (l.state);
    detailSaveButton.setBounds (l.detailSave);
    revertButton.setBounds (l.revert);
    resetButton.setBounds (l.reset);
    variantRow.setBounds (l.variantRow);
    colourSelector.setBounds (l.selector);
    opacityKnob.setBounds (l.knob);
    paletteGrid.setBounds (l.grid);
    repaint();
}

void MupThemeStudio::lookAndFeelChanged()
{
    MUP_TRACE_SCOPE ("MupThemeStudio::lookAndFeelChanged");
    // A look change recolours the children and refreshes the detail panel, which also redoes the
    // layout.
    applyStudioColours();
    updateDetail();
    repaint();
}

} // namespace mup::ui
