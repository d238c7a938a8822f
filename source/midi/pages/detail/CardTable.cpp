/*
 * Clears a card table's own list background and outline, and colours its header from the theme.
 */
#include "midi/pages/detail/CardTable.h"

#include "theme/MupDesign.h"

namespace mup
{

void styleCardTable (juce::TableListBox& table)
{
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    // After this, the header is the only part of the table that paints a surface of its own.
    auto& header = table.getHeader();
    header.setColour (juce::TableHeaderComponent::backgroundColourId, MUPColors::COLOR_SURFACE_HIGHER);
    header.setColour (juce::TableHeaderComponent::textColourId, MUPColors::COLOR_TEXT);
    header.setColour (juce::TableHeaderComponent::outlineColourId, MUPColors::COLOR_BORDER);
}

} // namespace mup
