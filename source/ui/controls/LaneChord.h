// One chord block as the user sees it on a chord tile or in a song-section lane.
#pragma once

#include <juce_core/juce_core.h>

namespace mup::ui
{

struct LaneChord
{
    int id = 0;            // unique inside one section; tiles leave it 0
    double start = 0.0;    // beats from the start of the section (4 beats a bar)
    double length = 4.0;   // beats
    juce::String symbol;   // as displayed, with musical sharp and flat signs
    juce::String roman;    // roman numeral in the current key
    int function = 0;      // 0 tonic, 1 predominant, 2 dominant, 3 outside
    float tension = -1.0f; // −1: none; carried through drags, not drawn
    bool locked = false;   // locked in its lane
};

} // namespace mup::ui
