// The dimmed layer over the whole editor that holds the colour picker beside the clicked swatch;
// a click beside the picker or Escape closes it, wherever the keyboard focus is.
#pragma once

#include "theme_editor/ThemeColourPickerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace mup::theme_editor
{
class ColourPickerOverlay : public juce::Component
    , private juce::KeyListener
{
public:
    ColourPickerOverlay (juce::Rectangle<int> anchorOnScreen, std::function<void (juce::Colour)> onColourChanged,
                         std::function<void()> onClose, std::function<bool (const juce::KeyPress&)> onKey);

    void setPanel (std::unique_ptr<ThemeColourPickerPanel> newPanel);
    ThemeColourPickerPanel* getPanel() const { return panel.get(); }

    /** Where the panel goes for an anchor (in overlay coordinates) and an overlay size. */
    static juce::Rectangle<int> panelBoundsFor (juce::Rectangle<int> anchor, int overlayWidth, int overlayHeight);

    const std::function<void (juce::Colour)> onColourChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    /** Escape typed into the panel's hex field, which would otherwise keep it for itself. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void fitToParent();
    bool closeByKey (const juce::KeyPress& key);
    void close();

    juce::Rectangle<int> anchor;
    std::function<void()> onClose;
    std::function<bool (const juce::KeyPress&)> onKey;
    std::unique_ptr<ThemeColourPickerPanel> panel;
};

} // namespace mup::theme_editor
