// A palette swatch of the picker.
#include "theme_editor/ClickableSwatch.h"

#include "theme/MupDesign.h"

namespace mup::theme_editor
{
ClickableSwatch::ClickableSwatch (juce::Colour c, std::function<void (juce::Colour)> click)
    : colour (c)
    , onClick (std::move (click))
{
}

void ClickableSwatch::paint (juce::Graphics& g)
{
    // Insetting by one pixel keeps the 1-pixel border, which is stroked centred on the outline,
    // inside the component's bounds.
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (colour);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

void ClickableSwatch::mouseDown (const juce::MouseEvent& e)
{
    // Only a left-button press picks the colour; other buttons, or a swatch built with an empty
    // callback, do nothing.
    if (e.mods.isLeftButtonDown() && onClick)
        onClick (colour);
}

} // namespace mup::theme_editor
