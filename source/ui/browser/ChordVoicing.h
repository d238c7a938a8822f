// How the chord details voice a chord as MIDI notes: the close-position stack, the signed inversion
// step (inversion plus whole octaves), the pull toward the preferred octave, the voicing-position
// slider, and auto inversion, which picks the voicing that moves least from the last one played.
// Plain functions of plain values, so they are tested without any component.
#pragma once

#include <juce_core/juce_core.h>

#include <climits>
#include <vector>

namespace mup::ui
{

/** The lowest and highest octave a chord's root may sit in. */
inline constexpr int kLowestChordOctave = 2;
inline constexpr int kHighestChordOctave = 7;

/** The highest note a chord may sound: B8, the top of the last whole octave MIDI has. The chord
    pianos show whole octaves from C, so every note a chord sounds is a key they can show; the
    notes above it (C9 to G9) would need keys past 127. */
inline constexpr int kHighestChordNote = 119;

/** The chord tones stacked upward in close position from the root in `octave` (MIDI 60 is C4), the
    tone at index inversion mod n moved to the bottom, ascending. Notes above `kHighestChordNote` are
    kept: callers that play the chord stack it in its `playableChordOctave`. */
std::vector<int> stackChordMidisClose (int rootPc, const std::vector<int>& intervals, int inversion, int octave);

/** `octave`, or the highest octave below it in which the stacked chord has no note above
    `kHighestChordNote`: a wide chord in the top octaves moves down by whole octaves and keeps every
    tone. */
int playableChordOctave (int rootPc, const std::vector<int>& intervals, int inversion, int octave);

/** The highest octave, 2..7, in which this inversion of the chord sounds as it is stacked: 7 for
    most chords, lower for wide ones. */
int highestChordOctave (int rootPc, const std::vector<int>& intervals, int inversion);

/** step mod count (non-negative); 0 when count <= 0. */
int inversionIndexFromStep (int step, int count);

/** floor (step / count); 0 when count <= 0. */
int inversionOctaveShiftFromStep (int step, int count);

/** The step with its octave part clamped so that baseOctave plus the shift stays within 2 and
    `highestOctave` (7, or the `highestChordOctave` of the step's inversion); 0 for a chord without
    tones. */
int canonicalInversionStep (int step, int count, int baseOctave, int highestOctave = kHighestChordOctave);

/** clamp (baseOctave + floor (step / count), 2, 7). */
int effectiveChordOctave (int step, int count, int baseOctave);

/** Pitch class of a root name (blanks trimmed); 0 for a name that is not a note. */
int rootPcForRoot (const juce::String& root);

/** The base octave after the preferred octave moved: all the way at a speed of 1 or more, not at
    all at 0, else the rounded share of the distance; always 2..7. */
int pulledBaseOctave (int baseOctave, int preferredOctave, float speed);

/** Where a 0..1 voicing-position slider puts a chord of `count` tones: every step of six octaves,
    root position in octave 2 at 0 and the last inversion in octave 7 at 1. */
struct VoicingPosition
{
    int baseOctave = kLowestChordOctave;
    int inversionStep = 0;

    bool operator== (const VoicingPosition&) const = default;
};
VoicingPosition voicingAtPosition (float position, int count);

/** What auto inversion weighs: the new chord, the voicing it leads from and the octave pull. */
struct AutoInversionRequest
{
    int rootPc = 0;
    std::vector<int> intervals;
    std::vector<int> referenceNotes; // the voicing the user last arrived at, ascending
    int referenceRootPc = -1;        // that chord's root, −1 none
    int baseOctave = 4;
    int preferredOctave = 4;
    float correctionSpeed = 0.5f;
};

struct AutoInversionChoice
{
    int step = 0;         // inversion + count × octave offset from the base octave
    int cost = INT_MAX;   // INT_MAX when no candidate was weighed
    bool weighed = false; // false: a single tone, no reference, or every candidate skipped
};

/** The inversion and octave of the new chord that moves least from the reference: bass movement
    counts four times, the other voices once, the centre of gravity twice, a bass below the root's
    own note costs extra (and is not tried at all after a root one to six semitones higher), and
    the distance from the preferred octave costs by the correction speed. Equal costs prefer the
    octave nearer the preferred one, then the lower octave offset, then the lower inversion. Each
    candidate is weighed where it would sound, in its `playableChordOctave`. */
AutoInversionChoice chooseAutoInversion (const AutoInversionRequest& request);

} // namespace mup::ui
