// A suggestion row of the picker.
#include "theme_editor/TheorySuggestionRow.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupThemeJson.h"

namespace mup::theme_editor
{
TheorySuggestionRow::TheorySuggestionRow (juce::String k, juce::String l, juce::Colour c, int i,
                                          std::function<void (juce::Colour)> click)
    : key (std::move (k))
    , label (std::move (l))
    , colour (c)
    , index (i)
    , onClick (std::move (click))
{
}

void TheorySuggestionRow::paint (juce::Graphics& g)
{
    // Odd rows use the higher surface colour, so consecutive rows alternate.
    g.fillAll (index % 2 == 1 ? MUPColors::COLOR_SURFACE_HIGHER : MUPColors::COLOR_SURFACE);

    // Swatch at (6, 5), at most 52 wide and never negative; its height is the row's minus 10, e.g.
    // a 40-pixel row gives a 30-pixel swatch.
    const auto swatch = juce::Rectangle<float> (6.0f, 5.0f, (float) std::min (52, std::max (0, getWidth() - 6)),
                                                (float) std::max (0, getHeight() - 10));
    g.setColour (colour);
    g.fillRoundedRectangle (swatch, 6.0f);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRoundedRectangle (swatch, 6.0f, 1.5f);

    // Text starts 2 pixels right of the swatch in two 18-pixel lines centred together: top = (h −
    // 36) / 2, so a 40-pixel row puts them at 2 and 20.
    const int left = (int) swatch.getRight() + 2;
    const int width = std::max (0, getWidth() - 8 - left);
    const int top = (getHeight() - 36) / 2;
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDefaultFont (13.0f));
    g.drawText (key, left, top, width, 18, juce::Justification::centredLeft, true);
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (11.0f));
    g.drawText (label + "  |  " + MupThemeJson::colourToHex (colour), left, top + 18, width, 18,
                juce::Justification::centredLeft, true);
}

void TheorySuggestionRow::mouseDown (const juce::MouseEvent& e)
{
    // Only a left-button press with a callback set reports the row's own colour.
    if (e.mods.isLeftButtonDown() && onClick)
        onClick (colour);
}

} // namespace mup::theme_editor
