// The theme editor's root: start-up wiring, theme list, file commands, picker and key dispatch.
#include "theme_editor/ThemeEditorRoot.h"

#include "persistence/seams/MupUiSeams.h"
#include "platform/Dialogs.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"
#include "theme/MupThemeLibrary.h"
#include "theme/MupTokens.h"
#include "theme_editor/ThemeFileCommands.h"
#include "theme_editor/WidgetShell.h"

namespace mup::theme_editor
{
namespace
{

// Builds a juce::String from the view's bytes read as UTF-8 with an explicit length, so the view
// needs no terminating null.
juce::String text (std::string_view s)
{
    return juce::String::fromUTF8 (s.data(), (int) s.size());
}

// Expects an uppercase letter and also accepts its lowercase key code, so 'S' matches 83 or 115.
// The modifiers must be exactly the command key once mouse buttons are ignored, so Shift or Alt
// held with it makes this false.
bool isCommand (const juce::KeyPress& key, char letter)
{
    const int code = key.getKeyCode();
    const bool sameLetter = code == letter || code == letter - 'A' + 'a';
    return sameLetter && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys (juce::ModifierKeys::commandModifier);
}

/** The lines that name colours a file could not keep apart, with the colour it kept. */
juce::String describeChanged (const std::vector<mup::theme_editor::ChangedColour>& changed)
{
    // One line per changed colour, joined by newlines; an empty list gives an empty string.
    juce::StringArray lines;
    for (const auto& c : changed)
        lines.add (juce::String (c.slot->group) + " / " + c.slot->label + ": #" + MupThemeJson::colourToHex (c.edited)
                   + " is kept as #" + MupThemeJson::colourToHex (c.saved));
    return lines.joinIntoString ("\n");
}

} // namespace

// Keys reach handlePreviewKeyPress through both keyPressed overloads: the component's own, and the
// key listener this object registers on itself.
ThemeEditorRoot::ThemeEditorRoot (MupLookAndFeel* laf)
    : lookAndFeel (laf)
{
    setWantsKeyboardFocus (true);
    addKeyListener (this);

    statusLabel.setText ("[ / ]  cycle theme", juce::dontSendNotification);
    statusLabel.setFont (getDefaultFont (11.0f));
    statusLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT_DIM);
    statusLabel.setJustificationType (juce::Justification::centredRight);
    statusLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLabel);

    themeCombo.onChange = [this] { loadSelectedTheme(); };
    addAndMakeVisible (themeCombo);

    saveButton.onClick = [this] { saveThemes(); };
    exportButton.onClick = [this] { exportSnippet(); };
    newThemeButton.onClick = [this] { createNewTheme(); };
    newThemeButton.setTooltip ("Clone the current theme with a new name");
    for (auto* button : { &saveButton, &exportButton, &newThemeButton })
        addAndMakeVisible (*button);

    // The sidebar hands back the clicked row and its swatch's screen rectangle, which the picker
    // uses to place itself.
    sidebar = std::make_unique<ColorSidebar> ([this] (ColorSwatchRow& row, juce::Rectangle<int> swatch) { showColourPicker (row, swatch); });
    addAndMakeVisible (*sidebar);

    // Each cell comes from the chord-box factory; cell 1 is shown selected and cell 2 with its
    // play bar, so the preview shows both states.
    for (auto& cell : cells)
        cell = mup::ChordCell::createChordBox();
    cells[1]->setSelected (true);
    cells[2]->setShowPlayBar (true);

    legatoToggle.setToggleState (false, juce::dontSendNotification);
    jazzToggle.setToggleState (true, juce::dontSendNotification);
    waveCombo.addItem ("Triangle wave", 1);
    waveCombo.addItem ("Sine wave", 2);
    waveCombo.addItem ("Sawtooth wave", 3);
    waveCombo.setSelectedId (1, juce::dontSendNotification);
    volumeLabel.setText ("Volume", juce::dontSendNotification);
    volumeLabel.setJustificationType (juce::Justification::centredLeft);
    volumeLabel.setBorderSize ({});
    volumeLabel.setInterceptsMouseClicks (false, false);
    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    volumeSlider.setRange (0.0, 100.0, 1.0);
    volumeSlider.setValue (72.0, juce::dontSendNotification);
    volumeSlider.setTooltip ("Volume-style slider preview");

    // The panel holds references to widgets owned by this object; they are declared before it so
    // they outlive it.
    previewPanel = std::make_unique<PreviewPanel> (PreviewPanel::Widgets {
        piano, fretboard, fret5, mini, { cells[0].get(), cells[1].get(), cells[2].get() }, legatoToggle, jazzToggle, waveCombo, volumeLabel, volumeSlider });
    previewPanel->onKey = [this] (const juce::KeyPress& key) { return handlePreviewKeyPress (key); };
    addAndMakeVisible (*previewPanel);

    // The preview state is set before applyState pushes it into every preview target.
    previewState.startNote = 48;
    previewState.octaves = 2;
    mup::widget_preview::preventKeyboardFocusSteal (*this);
    mup::widget_preview::applyState (previewTargets(), previewState);
    refreshChrome();
}

// The dialogs' parent is cleared only if it still points here, so later dialogs never refer to a
// destroyed component.
ThemeEditorRoot::~ThemeEditorRoot()
{
    removeKeyListener (this);
    if (mup::platform::dialogs().parent == this)
        mup::platform::dialogs().parent = nullptr;
}

void ThemeEditorRoot::bindThemeFiles()
{
    // The built-in themes come from the program's own resources, so an installed editor needs no
    // source tree; the user themes file is the one MUP Chords reads.
    mup::installMupUiSeams();
    // The status line says whether the reload succeeded; on failure the theme system keeps its
    // fallback colours.
    if (MupDesign::reloadThemesFromDisk())
        statusLabel.setText ("Themes: built-in themes.json", juce::dontSendNotification);
    else
        statusLabel.setText (juce::String::fromUTF8 ("WARNING: using fallback \xE2\x80\x94 could not load the built-in themes.json"),
                             juce::dontSendNotification);
}

// The list must be filled first: loadSelectedTheme reads the combo's selected id, which
// rebuildThemeList sets to the active theme.
void ThemeEditorRoot::loadInitialTheme()
{
    rebuildThemeList();
    loadSelectedTheme();
    setWindowBackground();
    previewPanel->repaint();
    repaint();
}

mup::widget_preview::PreviewTargets ThemeEditorRoot::previewTargets()
{
    return { &piano, &fretboard, &fret5, &mini, { cells[0].get(), cells[1].get(), cells[2].get() } };
}

void ThemeEditorRoot::rebuildThemeList()
{
    // Cleared and filled without notification, so onChange does not load a theme partway through.
    // Item ids are index + 1, because an id of 0 means nothing is selected. If the active theme is
    // not in the list, the first item is chosen.
    themeCombo.clear (juce::dontSendNotification);
    const auto& themes = MupDesign::allThemes();
    int selected = 0;
    for (size_t i = 0; i < themes.size(); ++i)
    {
        themeCombo.addItem (text (themes[i].name), (int) i + 1);
        if (themes[i].id == MupDesign::activeThemeId())
            selected = (int) i + 1;
    }
    if (! themes.empty())
        themeCombo.setSelectedId (selected > 0 ? selected : 1, juce::dontSendNotification);
}

void ThemeEditorRoot::loadSelectedTheme()
{
    // The picker edits a slot of the current colours, so it closes before another theme replaces
    // them.
    closeColourPicker();

    const int id = themeCombo.getSelectedId();
    const auto& themes = MupDesign::allThemes();
    // An id of 0 (nothing selected) or one past the catalogue returns with nothing changed.
    if (id < 1 || id > (int) themes.size())
        return;

    const auto themeId = themes[(size_t) id - 1].id; // a copy: activation may rebuild the catalogue
    MupDesign::setActiveTheme (themeId, lookAndFeel);
    // The editable colours are reset to the stored colours of the theme now active, so unsaved
    // picks are dropped.
    MupDesign::editableColors() = MupDesign::colorsFor (MupDesign::activeThemeId());
    showActiveColours();
}

void ThemeEditorRoot::showActiveColours()
{
    // The order matters: the globals are written first, then the look-and-feel, then each widget
    // recolours from those globals.
    MupDesign::applyColorsToGlobals (MupDesign::editableColors());
    if (lookAndFeel != nullptr)
        lookAndFeel->applyThemeColours();

    refreshChrome();
    sidebar->rebuildRows();
    previewPanel->layoutPreviews();
    mup::widget_preview::applyState (previewTargets(), previewState);
    previewPanel->recolourWidgets();
    setWindowBackground();
    previewPanel->repaint();
    repaint();
}

void ThemeEditorRoot::recolourCombo()
{
    themeCombo.setColour (juce::ComboBox::backgroundColourId, MUPColors::COLOR_SURFACE);
    themeCombo.setColour (juce::ComboBox::textColourId, MUPColors::COLOR_TEXT);
    themeCombo.setColour (juce::ComboBox::outlineColourId, MUPColors::COLOR_BORDER);
    themeCombo.setColour (juce::ComboBox::arrowColourId, MUPColors::COLOR_TEXT);
    themeCombo.setColour (juce::ComboBox::buttonColourId, MUPColors::COLOR_SURFACE_HIGHER);
    themeCombo.setColour (juce::ComboBox::focusedOutlineColourId, MUPColors::COLOR_TEXT);
    themeCombo.resized();
    themeCombo.repaint();
}

void ThemeEditorRoot::setWindowBackground()
{
    // Only a DocumentWindow top level is recoloured; while the root has no window, for example
    // during construction, this does nothing.
    if (auto* window = dynamic_cast<juce::DocumentWindow*> (getTopLevelComponent()))
    {
        window->setBackgroundColour (MUPColors::COLOR_WINDOW);
        window->repaint();
    }
}

void ThemeEditorRoot::refreshChrome()
{
    statusLabel.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT_DIM);
    recolourCombo();
    setWindowBackground();
    repaint();
}

void ThemeEditorRoot::activateWrittenTheme (const std::string& themeId)
{
    // The registry gets the theme as the file holds it, so leaving the theme later keeps what
    // was written rather than the copy from before the save.
    MupDesign::reloadThemesFromDisk();
    // If the library has no definition for the id, the registry is left unchanged, but the theme
    // is still activated by id.
    const mup::ui::ThemeLibrary library;
    if (auto written = library.definitionFor (themeId))
        mup::ui::ThemeRegistry::instance().setTheme (*written);
    MupDesign::setActiveTheme (themeId, lookAndFeel);
    MupDesign::editableColors() = MupDesign::colorsFor (MupDesign::activeThemeId());
    // The list is rebuilt because a newly created theme adds an entry; the selection then follows
    // the active theme.
    rebuildThemeList();
    showActiveColours();
}

std::function<void()> ThemeEditorRoot::refocusWhenClosed()
{
    // A dialog is a window of its own; when it closes the keys belong to the preview again.
    return [self = juce::Component::SafePointer<ThemeEditorRoot> (this)] {
        if (self != nullptr && self->isShowing())
            self->grabKeyboardFocus();
    };
}

void ThemeEditorRoot::saveThemes()
{
    using mup::platform::MessageKind;
    const std::string themeId (MupDesign::activeThemeId());
    // On failure nothing is reactivated, so the unsaved picks stay on screen while the warning
    // shows.
    const auto result = mup::theme_editor::saveTheme (themeId, MupDesign::editableColors());
    auto& dialogs = mup::platform::dialogs();

    if (! result.written)
    {
        dialogs.showMessage (MessageKind::Warning, "Error", "The theme was not saved.\n\n" + result.error, refocusWhenClosed());
        return;
    }

    // After a write, the editable colours are replaced by what the file holds, so colours merged
    // on saving show as they were saved.
    activateWrittenTheme (themeId);
    const auto path = result.file.getFullPathName();
    // holdsEverything false means some edited colours were folded into one; the warning lists each
    // with the colour that was kept.
    if (result.holdsEverything())
        dialogs.showMessage (MessageKind::Info, "Saved", path, refocusWhenClosed());
    else
        dialogs.showMessage (MessageKind::Warning, "Saved with changes",
                             path + "\n\nSome colours share one colour in MUP Chords' themes and were saved as one:\n"
                                 + describeChanged (result.changed),
                             refocusWhenClosed());
}

void ThemeEditorRoot::exportSnippet()
{
    using mup::platform::MessageKind;
    const auto target = mup::theme_editor::exportTarget();
    // Unlike saving, exporting does not reactivate the theme, so the editable colours stay exactly
    // as picked.
    const auto result = mup::theme_editor::exportTheme (std::string (MupDesign::activeThemeId()), MupDesign::editableColors(), target);
    auto& dialogs = mup::platform::dialogs();

    if (! result.written)
    {
        dialogs.showMessage (MessageKind::Warning, "Error", "The theme was not exported.\n\n" + result.error, refocusWhenClosed());
        return;
    }

    // The message gives the target path and the version the export reports.
    const auto message = target.getFullPathName() + "\n\nThemes file version " + juce::String (result.version) + ".";
    if (result.holdsEverything())
        dialogs.showMessage (MessageKind::Info, "Exported", message, refocusWhenClosed());
    else
        dialogs.showMessage (MessageKind::Warning, "Exported with changes",
                             message + "\n\nSome colours share one colour in MUP Chords' themes and were exported as one:\n"
                                 + describeChanged (result.changed),
                             refocusWhenClosed());
}

void ThemeEditorRoot::createNewTheme()
{
    // The suggested name is the active theme's display name with " Copy" appended.
    const auto suggestion = text (MupDesign::themeDisplayName (MupDesign::activeThemeId())) + " Copy";
    juce::Component::SafePointer<ThemeEditorRoot> self (this);

    mup::platform::dialogs().askText ("New Theme", "Enter a name for the new theme:", suggestion, "Create",
                                      [self, refocus = refocusWhenClosed()] (std::optional<juce::String> typed) {
                                          // Focus returns first, so it comes back even when the
                                          // dialog was cancelled and `typed` is empty.
                                          refocus();
                                          if (self == nullptr || ! typed)
                                              return;
                                          using mup::platform::MessageKind;
                                          // The copy carries what is on screen, unsaved picks included;
                                          // the theme it was made from stays as it is stored.
                                          const auto result = mup::theme_editor::createTheme (
                                              *typed, std::string (MupDesign::activeThemeId()), MupDesign::editableColors());
                                          if (! result.write.written)
                                          {
                                              mup::platform::dialogs().showMessage (
                                                  MessageKind::Warning, "Error",
                                                  "Failed to create theme \"" + result.name + "\""
                                                      + (result.write.error.isNotEmpty() ? "\n\n" + result.write.error : juce::String()),
                                                  refocus);
                                              return;
                                          }
                                          // On success the new theme becomes active under the id
                                          // the create step returned, which may differ from the
                                          // typed name.
                                          self->activateWrittenTheme (result.id);
                                      });
}

// Wraps at both ends. With 5 themes, stepping +1 from id 5 gives 6, so it goes to 1; stepping -1
// from id 1 gives 0, so it goes to 5. The synchronous notification makes loadSelectedTheme run
// before this returns.
void ThemeEditorRoot::stepTheme (int step)
{
    const int n = themeCombo.getNumItems();
    if (n == 0)
        return;
    int target = themeCombo.getSelectedId() + step;
    if (target <= 0)
        target = n;
    else if (target > n)
        target = 1;
    themeCombo.setSelectedId (target, juce::sendNotificationSync);
}

bool ThemeEditorRoot::handlePreviewKeyPress (const juce::KeyPress& key)
{
    // Escape closes the picker only when no modifier is held and a picker is open; otherwise it
    // falls through to the preview keys.
    if (isColourPickerOpen() && key.getKeyCode() == juce::KeyPress::escapeKey
        && key.getModifiers().withoutMouseButtons() == juce::ModifierKeys())
    {
        closeColourPicker();
        grabKeyboardFocus();
        logShortcut (key, "Close colour picker");
        return true;
    }
    // The file commands are checked whether or not the picker is open, because the picker forwards
    // its keys here as well.
    if (isCommand (key, 'S'))
    {
        logShortcut (key, "Save themes.json");
        saveThemes();
        return true;
    }
    if (isCommand (key, 'E'))
    {
        logShortcut (key, "Export JSON");
        exportSnippet();
        return true;
    }

    // All other keys go to the widget preview, which can step the theme through the callback. A
    // key it does not handle returns false, so it can travel further.
    const auto result = mup::widget_preview::handleKeyPress (key, previewTargets(), previewState, [this] (int step) { stepTheme (step); });
    if (! result.handled)
        return false;

    logShortcut (key, result.status);
    // A relayout happens only when the key changed the preview's geometry; every handled key
    // repaints the widgets.
    if (result.needsRelayout)
        previewPanel->layoutPreviews();
    previewPanel->repaintWidgets();
    return true;
}

void ThemeEditorRoot::showColourPicker (ColorSwatchRow& row, juce::Rectangle<int> swatchOnScreen)
{
    // Only one picker exists at a time; a second click replaces the first.
    closeColourPicker();

    const auto& slot = row.slot;
    const auto colour = slot.cref (MupDesign::editableColors());
    juce::Component::SafePointer<ColorSwatchRow> safeRow (&row);
    juce::Component::SafePointer<ThemeEditorRoot> self (this);

    // The overlay's callbacks each check the SafePointer. A pick writes the slot through
    // applyPickedColour, a close removes the picker and returns focus to the root, and keys go
    // through the same dispatch as the root's own.
    pickerOverlay = std::make_unique<ColourPickerOverlay> (
        swatchOnScreen,
        [self, &slot, safeRow] (juce::Colour picked) {
            if (self != nullptr)
                self->applyPickedColour (slot, picked, safeRow);
        },
        [self] {
            if (self != nullptr)
            {
                self->closeColourPicker();
                self->grabKeyboardFocus();
            }
        },
        [self] (const juce::KeyPress& key) { return self != nullptr && self->handlePreviewKeyPress (key); });

    auto* overlay = pickerOverlay.get();
    // The panel's callback looks up the overlay's onColourChanged each time it fires, so it
    // reaches whatever handler the overlay holds at that moment.
    auto panel = std::make_unique<ThemeColourPickerPanel> (colour, slot.label, [overlay] (juce::Colour picked) {
        if (overlay->onColourChanged)
            overlay->onColourChanged (picked);
    });
    // Palette and suggestions are built first; the colour is then set without notifying, so
    // opening the picker writes nothing.
    panel->rebuildPalette();
    panel->rebuildTheory();
    panel->setColour (colour, false);
    mup::widget_preview::preventKeyboardFocusSteal (*panel);
    // The panel itself never takes focus and only the hex field does, on a click, so keys stay
    // with the root until the user types a hex value.
    panel->setWantsKeyboardFocus (false);
    panel->getHexField().setWantsKeyboardFocus (true);
    panel->getHexField().setMouseClickGrabsKeyboardFocus (true);
    pickerOverlay->setPanel (std::move (panel));

    addAndMakeVisible (*pickerOverlay);
    pickerOverlay->toFront (false);
    grabKeyboardFocus();
}

void ThemeEditorRoot::closeColourPicker()
{
    if (pickerOverlay == nullptr)
        return;

    // The picker may be closing from inside one of its own callbacks: it leaves the screen now
    // and is deleted once that call has returned.
    std::shared_ptr<ColourPickerOverlay> closing (pickerOverlay.release());
    closing->setVisible (false);
    removeChildComponent (closing.get());
    juce::MessageManager::callAsync ([closing] {});
}

void ThemeEditorRoot::applyPickedColour (const MupDesign::ThemeColorSlot& slot, juce::Colour colour,
                                         juce::Component::SafePointer<ColorSwatchRow> row)
{
    // Only the in-memory editable colours change; nothing reaches a file until saveThemes or
    // exportSnippet.
    slot.ref (MupDesign::editableColors()) = colour;
    MupDesign::applyColorsToGlobals (MupDesign::editableColors());
    if (lookAndFeel != nullptr)
        lookAndFeel->applyThemeColours();

    // Unlike showActiveColours, the sidebar rows are not rebuilt and the previews are not laid out
    // again; only the edited row is repainted.
    recolourCombo();
    previewPanel->recolourWidgets();
    setWindowBackground();
    previewPanel->repaint();
    repaint();
    if (row != nullptr)
        row->repaint();
}

void ThemeEditorRoot::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_WINDOW);
}

void ThemeEditorRoot::resized()
{
    // takeLeft clamps each width to what remains, so a narrow strip gives zero widths instead of
    // negative ones. In a 300-pixel top strip the combo gets 200, the gap 8, the save button 92
    // and the rest 0.
    auto area = getLocalBounds().reduced (10);
    const auto takeLeft = [] (juce::Rectangle<int>& from, int width) { return from.removeFromLeft (std::min (width, from.getWidth())); };

    auto top = area.removeFromTop (std::min (34, area.getHeight()));
    themeCombo.setBounds (takeLeft (top, 200));
    takeLeft (top, 8);
    saveButton.setBounds (takeLeft (top, 130));
    takeLeft (top, 6);
    exportButton.setBounds (takeLeft (top, 110));
    takeLeft (top, 6);
    newThemeButton.setBounds (takeLeft (top, 100));
    statusLabel.setBounds (top);

    area.removeFromTop (std::min (8, area.getHeight()));
    sidebar->setBounds (takeLeft (area, 340));
    takeLeft (area, 8);
    previewPanel->setBounds (area);
    previewPanel->layoutPreviews();

    // The overlay covers the whole root, not only the area below the top strip.
    if (pickerOverlay != nullptr)
        pickerOverlay->setBounds (getLocalBounds());
}

// Keys pressed on the root itself.
bool ThemeEditorRoot::keyPressed (const juce::KeyPress& key)
{
    return handlePreviewKeyPress (key);
}

// Keys arriving through the root's own key listener; both overloads use one handler.
bool ThemeEditorRoot::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handlePreviewKeyPress (key);
}

} // namespace mup::theme_editor
