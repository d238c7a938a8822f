// The display symbol of a chord quality code, in the standard or the jazz set.
#pragma once

#include <juce_core/juce_core.h>

namespace mup
{

struct ChordQuality
{
    /** The jazz symbol when `jazz`, else the standard one ("M" gives an empty symbol). */
    static juce::String getQualityDisplay (const juce::String& quality, bool jazz);
};

} // namespace mup
