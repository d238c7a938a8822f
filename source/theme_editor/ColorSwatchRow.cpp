// Sidebar rows and group headers.
#include "theme_editor/ColorSwatchRow.h"

#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"

namespace mup::theme_editor
{
ColorSwatchRow::ColorSwatchRow (const MupDesign::ThemeColorSlot& s, int i, Click click)
    : slot (s)
    , index (i)
    , onClick (std::move (click))
{
}

juce::Rectangle<int> ColorSwatchRow::swatchArea() const
{
    // The swatch is the right-most 44 px of the row after a 6 px horizontal and 5 px vertical
    // inset, narrower if the row is. Example: a 328 × 32 row gives x 278 to 322 and y 5 to 27.
    auto area = getLocalBounds().reduced (6, 5);
    return area.removeFromRight (std::min (44, area.getWidth()));
}

void ColorSwatchRow::paint (juce::Graphics& g)
{
    // Stripes come from the slot's index in the full slot list, so they do not restart at each
    // group header.
    g.fillAll (index % 2 == 1 ? MUPColors::COLOR_SURFACE_HIGHER : MUPColors::COLOR_SURFACE);

    // The colour is read from editableColors on every paint, so a repaint shows an edited value
    // without rebuilding the row.
    const auto colour = slot.cref (MupDesign::editableColors());
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (13.0f));
    // The label is clipped to x 10 to 160 with ellipses, and the hex text to x 160 to 232.
    g.drawText (slot.label, 10, 0, 150, getHeight(), juce::Justification::centredLeft, true);

    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (11.0f));
    g.drawText (MupThemeJson::colourToHex (colour), 160, 0, 72, getHeight(), juce::Justification::centredRight, false);

    // Stored so that mouseDown and swatchBounds use the rectangle that was actually drawn.
    swatch = swatchArea();
    g.setColour (colour);
    g.fillRoundedRectangle (swatch.toFloat(), 5.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRoundedRectangle (swatch.toFloat(), 5.0f, 1.5f);
}

void ColorSwatchRow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || ! onClick)
        return;
    // Before the first paint the stored swatch is empty, so the area is computed from the current
    // size instead.
    const auto area = swatch.isEmpty() ? swatchArea() : swatch;
    // Converted to screen coordinates, the form that the Click callback's swatchOnScreen argument
    // takes.
    onClick (*this, localAreaToGlobal (area));
}

ColorGroupHeader::ColorGroupHeader (juce::String groupName)
    : name (std::move (groupName))
{
    // The header ignores clicks for itself and its children, so presses on it reach the component
    // behind it.
    setInterceptsMouseClicks (false, false);
}

void ColorGroupHeader::paint (juce::Graphics& g)
{
    g.fillAll (MUPColors::COLOR_SURFACE_HIGHER);
    g.setColour (MUPColors::COLOR_BORDER);
    // One-pixel border lines along the top and bottom edges.
    g.fillRect (0, 0, getWidth(), 1);
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setColour (MUPColors::COLOR_ACCENT);
    g.setFont (getDefaultFont (12.0f).boldened());
    g.drawText (name.toUpperCase(), getLocalBounds().reduced (10, 0), juce::Justification::centredLeft, true);
}

} // namespace mup::theme_editor
