/*
 * Shows a chord from another tab in the palette's shared ChordDetails strip. show records the
 * chord, suspends the strip's reference updates and then sets each strip property, spelling and
 * octave options from StripOptions; leave lifts the suspension.
 */
#include "ui/palette/OutsideChordMirror.h"

namespace mup::ui
{

OutsideChordMirror::OutsideChordMirror (ChordDetails& stripToUse)
    : strip (stripToUse)
{
}

void OutsideChordMirror::show (const Chord& chord, const StripOptions& options)
{
    showing = true;
    mirrored = chord;

    // Suspending first ensures none of the setters below can move the reference the next palette
    // chord is inverted against.
    strip.suspendReferenceUpdates (true);

    strip.setAccidentalStyle (options.accidentalStyle, false);
    strip.setKey (chord.key, false);
    strip.setScale (chord.scale, false);
    strip.setUseJazzSymbols (false, false);
    strip.setPreferredOctave (options.preferredOctave, false);
    strip.setOctaveCorrectionSpeed (options.correctionSpeed, false);
    strip.setSaved (false, false);
    strip.setLocked (false, false);
    strip.setDegreeLabel ({});
    // The chord is set before its voicing is restored and its voicing index applied.
    strip.setChord (chord.root, chord.quality, chord.notes, chord.key, chord.scale, chord.voicing.voicingIndex, false);
    strip.restoreVoicing (chord.voicing.inversionStep, chord.voicing.baseOctave, false);
    strip.setVoicingIndex (chord.voicing.voicingIndex, false);
}

void OutsideChordMirror::leave()
{
    showing = false;
    strip.suspendReferenceUpdates (false);
}

} // namespace mup::ui
