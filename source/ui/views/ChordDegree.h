// Roman degree numerals of chord roots in a key and scale and their harmonic functions, as the
// chord cell, the chord details, the Scale tab and the Palette tab show them.
#pragma once

#include <juce_core/juce_core.h>

namespace mup
{

struct ChordDegree
{
    /** The numeral of the scale degree whose letter matches the root, with a musical sharp or flat
        when the root is chromatic to the scale ("V", "ii", "♭VII"). Empty for an unknown scale
        name, a key that is not a note or a root that is not a note. Never throws. The fourth
        argument is accepted for callers and changes nothing. */
    static juce::String getDegreeForRoot (const juce::String& root, const juce::String& key, const juce::String& scale,
                                          const juce::String& unused = {});

    /** The harmonic function of a numeral: 0 tonic (I, III, VI), 1 predominant (II, IV),
        2 dominant (V, VII), 3 outside (chromatic, secondary "x/y", unknown or empty). Case and
        quality marks after the numeral ("ii7", "vii°") do not matter. */
    static int functionForNumeral (const juce::String& numeral);
};

} // namespace mup
