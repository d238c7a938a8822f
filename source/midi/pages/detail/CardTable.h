// The look the MIDI tab's tables share: no list background or outline of their own (the card shows
// through) and a header in the theme's raised surface.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

void styleCardTable (juce::TableListBox& table);

} // namespace mup
