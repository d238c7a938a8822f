// The colour picker for one slot: preview swatch, hex field, Invert, hue ring, saturation and
// brightness square, the theme's own colours as swatches and eleven colour-theory suggestions.
#pragma once

#include "theme_editor/ClickableSwatch.h"
#include "theme_editor/HueColourWheel.h"
#include "theme_editor/SaturationValueField.h"
#include "theme_editor/TheorySuggestionRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace mup::theme_editor
{
class ThemeColourPickerPanel : public juce::Component
{
public:
    static constexpr int panelWidth = 440;
    static constexpr int panelHeight = 640;

    ThemeColourPickerPanel (juce::Colour initial, const juce::String& title, std::function<void (juce::Colour)> onColourChanged);

    /** Keeps the current alpha unless it is zero; with `notify`, an unchanged colour does nothing
        and a changed one reaches the callback. */
    void setColour (juce::Colour colour, bool notify);
    juce::Colour getColour() const { return current; }

    /** Fills the suggestion list from the current colour. */
    void rebuildTheory();
    /** Applies the hex field's text when it is a colour, else shows the current colour's hex again. */
    void commitHexFromEditor();
    /** The distinct colours of the edited theme, in slot order. */
    void rebuildPalette();

    juce::TextEditor& getHexField() { return hexField; }
    juce::TextButton& getInvertButton() { return invertButton; }
    HueColourWheel& getHueWheel() { return hueWheel; }
    SaturationValueField& getSaturationValueField() { return svField; }
    const std::vector<std::unique_ptr<ClickableSwatch>>& paletteSwatches() const { return swatches; }
    const std::vector<std::unique_ptr<TheorySuggestionRow>>& theoryRows() const { return theory; }
    juce::Viewport& getPaletteViewport() { return paletteViewport; }
    juce::Viewport& getTheoryViewport() { return theoryViewport; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void setHueKeepingMarker (float hue);

    std::function<void (juce::Colour)> onColourChanged;
    juce::Colour current;
    bool updatingHex = false;
    juce::Rectangle<int> previewSwatch;
    juce::Label titleLabel;
    juce::TextEditor hexField;
    juce::TextButton invertButton { "Invert" };
    HueColourWheel hueWheel;
    SaturationValueField svField;
    juce::Label paletteLabel;
    juce::Viewport paletteViewport;
    juce::Component paletteContent;
    std::vector<std::unique_ptr<ClickableSwatch>> swatches;
    juce::Label theoryLabel;
    juce::Viewport theoryViewport;
    juce::Component theoryContent;
    std::vector<std::unique_ptr<TheorySuggestionRow>> theory;
};

} // namespace mup::theme_editor
