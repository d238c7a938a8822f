// The look the MIDI tab's tables share: no list background or outline of their own (the card shows
// through) and a header in the theme's raised surface.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

/** The columns of every card's table: shown, movable, and listed in the header's column menu. */
inline constexpr int kCardTableColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                                             | juce::TableHeaderComponent::appearsOnColumnMenu;

void styleCardTable (juce::TableListBox& table);

} // namespace mup
