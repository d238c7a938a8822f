// One editable colour of the sidebar: its label, hex value and a swatch that opens the picker.
#pragma once

#include "theme/MupDesign.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
class ColorSwatchRow : public juce::Component
{
public:
    using Click = std::function<void (ColorSwatchRow&, juce::Rectangle<int> swatchOnScreen)>;

    ColorSwatchRow (const MupDesign::ThemeColorSlot& slot, int index, Click onClick);

    const MupDesign::ThemeColorSlot& slot;
    const int index;

    /** The swatch as last painted, in the row's coordinates; empty before the first paint. */
    juce::Rectangle<int> swatchBounds() const { return swatch; }

    /** Where the swatch is drawn at the row's current size. */
    juce::Rectangle<int> swatchArea() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::Rectangle<int> swatch;
    Click onClick;
};

/** A group's name above its rows. */
class ColorGroupHeader : public juce::Component
{
public:
    explicit ColorGroupHeader (juce::String groupName);

    const juce::String name;

    void paint (juce::Graphics& g) override;
};

} // namespace mup::theme_editor
