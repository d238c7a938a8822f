// Everything inside the theme editor's window: the theme list, the file commands, the colour
// sidebar with its picker, the widget preview, and the keys that drive them.
#pragma once

#include "theme_editor/ColorSidebar.h"
#include "theme_editor/ColourPickerOverlay.h"
#include "theme_editor/PreviewPanel.h"
#include "theme_editor/WidgetPreviewInput.h"
#include "ui/views/ChordCell.h"
#include "ui/views/Fret5Widget.h"
#include "ui/views/FretboardWidget.h"
#include "ui/views/MiniFretboardWidget.h"
#include "ui/views/PianoWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class MupLookAndFeel;

namespace mup::theme_editor
{
class ThemeEditorRoot : public juce::Component
    , public juce::KeyListener
{
public:
    explicit ThemeEditorRoot (MupLookAndFeel* lookAndFeel);
    ~ThemeEditorRoot() override;

    /** Hands the theme system the embedded built-in themes and the user themes file, reads both,
        and says in the status line whether the built-in themes could be read. */
    void bindThemeFiles();
    /** Fills the theme list and shows the theme the theme system holds as active. */
    void loadInitialTheme();

    void rebuildThemeList();
    void loadSelectedTheme();
    void refreshChrome();
    void saveThemes();
    void exportSnippet();
    void createNewTheme();
    bool handlePreviewKeyPress (const juce::KeyPress& key);

    void showColourPicker (ColorSwatchRow& row, juce::Rectangle<int> swatchOnScreen);
    void closeColourPicker();
    bool isColourPickerOpen() const { return pickerOverlay != nullptr; }
    ColourPickerOverlay* getColourPicker() const { return pickerOverlay.get(); }

    /** Moves the theme selection by `step`, wrapping, and loads the theme. */
    void stepTheme (int step);

    mup::widget_preview::PreviewTargets previewTargets();
    mup::widget_preview::PreviewState& getPreviewState() { return previewState; }

    juce::Label& getStatusLabel() { return statusLabel; }
    juce::ComboBox& getThemeCombo() { return themeCombo; }
    juce::TextButton& getSaveButton() { return saveButton; }
    juce::TextButton& getExportButton() { return exportButton; }
    juce::TextButton& getNewThemeButton() { return newThemeButton; }
    ColorSidebar& getSidebar() { return *sidebar; }
    PreviewPanel& getPreviewPanel() { return *previewPanel; }
    mup::PianoWidget& getPiano() { return piano; }
    mup::FretboardWidget& getFretboard() { return fretboard; }
    mup::Fret5Widget& getFret5() { return fret5; }
    mup::MiniFretboardWidget& getMini() { return mini; }
    mup::ChordCell& getChordCell (int index) { return *cells[(size_t) index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    void applyPickedColour (const MupDesign::ThemeColorSlot& slot, juce::Colour colour,
                            juce::Component::SafePointer<ColorSwatchRow> row);
    /** After the theme system's active theme or colours changed: everything shows them. */
    void showActiveColours();
    /** Makes a theme that was just written the active one, as the file holds it. */
    void activateWrittenTheme (const std::string& themeId);
    void recolourCombo();
    std::function<void()> refocusWhenClosed();
    void setWindowBackground();

    MupLookAndFeel* lookAndFeel;
    juce::Label statusLabel;
    juce::ComboBox themeCombo;
    juce::TextButton saveButton { "Save themes.json" };
    juce::TextButton exportButton { "Export JSON" };
    juce::TextButton newThemeButton { "New Theme" };

    // The preview widgets, shown by the preview panel; declared before it so they outlive it.
    mup::PianoWidget piano;
    mup::FretboardWidget fretboard;
    mup::Fret5Widget fret5;
    mup::MiniFretboardWidget mini;
    juce::ToggleButton legatoToggle { "Legato" };
    juce::ToggleButton jazzToggle { "Jazz symbols" };
    juce::ComboBox waveCombo;
    juce::Label volumeLabel;
    juce::Slider volumeSlider;
    std::array<std::unique_ptr<mup::ChordCell>, 3> cells;

    std::unique_ptr<ColorSidebar> sidebar;
    std::unique_ptr<PreviewPanel> previewPanel;
    std::unique_ptr<ColourPickerOverlay> pickerOverlay;
    mup::widget_preview::PreviewState previewState;
};

} // namespace mup::theme_editor
