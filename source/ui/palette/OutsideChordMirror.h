// A chord of another tab shown in the palette's strip. While it shows, the strip's edits and marks
// belong to no palette key, and nothing the strip does may move the reference the next palette
// chord is inverted against.
#pragma once

#include "ui/browser/ChordDetails.h"

#include <juce_core/juce_core.h>

namespace mup::ui
{

class OutsideChordMirror
{
public:
    struct Chord
    {
        juce::String root, quality;
        juce::StringArray notes;
        juce::String key, scale;
        ChordDetails::VoicingState voicing;
    };

    /** What the strip is set to besides the chord: the palette's spelling and octave options. */
    struct StripOptions
    {
        juce::String accidentalStyle;
        int preferredOctave = 4;
        float correctionSpeed = 0.5f;
    };

    explicit OutsideChordMirror (ChordDetails& strip);

    void show (const Chord& chord, const StripOptions& options);
    /** The strip takes the palette's chords again; the caller puts one in. */
    void leave();

    bool isShowing() const { return showing; }
    const Chord& chord() const { return mirrored; }

private:
    ChordDetails& strip;
    bool showing = false;
    Chord mirrored;

    JUCE_DECLARE_NON_COPYABLE (OutsideChordMirror)
};

} // namespace mup::ui
