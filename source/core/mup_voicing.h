// Flat voicing steps: a chord stacked in close position in a given inversion and octave, one
// integer step for inversion plus octave shift, the smoothness of a move between two voicings, the
// automatic step that leads best from the previous voicing, and an added root in the bass.
#pragma once

#include "core/mup_types.h"

inline constexpr std::uint8_t MUP_VOICING_MAX_NOTES = 16;
// Octaves that the step functions keep a voicing within.
inline constexpr int MUP_VOICING_MIN_OCTAVE = 2;
inline constexpr int MUP_VOICING_MAX_OCTAVE = 7;

struct mup_voicing_t
{
    std::uint8_t count;                        // 0..16; 0 is an empty voicing
    std::int16_t notes[MUP_VOICING_MAX_NOTES]; // MIDI notes, ascending after stacking
    std::int8_t reference_pc;                  // pitch class the voicing is anchored to, -1 none
};

extern "C"
{
    // Stacks `count` (1..16) intervals above `root` from `octave` (C4 = 60), each note the lowest of
    // its pitch class above the one before, then moves the notes below position `inversion` (taken
    // modulo count) up by octaves above that note. Returns 1 when a voicing was written; `out.count`
    // is 0 otherwise. Does not touch `reference_pc`.
    int mup_voicing_stack_close (std::uint8_t root, const std::uint8_t* intervals, std::uint8_t count,
                                 int inversion, int octave, mup_voicing_t* out);

    // A step s of an n-note chord is inversion s mod n and octave shift floor(s / n).
    int mup_voicing_inversion_of_step (int step, int count);
    int mup_voicing_octave_shift_of_step (int step, int count);
    // The step with its octave shift limited so that base + shift stays within 2..7.
    int mup_voicing_canonical_step (int step, int count, int baseOctave);
    // base + floor(step / count), limited to 2..7.
    int mup_voicing_start_octave (int baseOctave, int step, int count);

    int mup_voicing_from_step (std::uint8_t root, const std::uint8_t* intervals, std::uint8_t count,
                               int baseOctave, int step, mup_voicing_t* out);

    // How far `candidate` moves from `previous` (lower is smoother): bass motion weighs four times,
    // the other voices once, the register shift twice, and a bass under the root in `octave` is
    // penalised. 0 when either voicing is missing or empty.
    int mup_voicing_lead_cost (const mup_voicing_t* candidate, const mup_voicing_t* previous, int root,
                               int octave);

    // The step (inversion and octave shift around `baseOctave`) that leads best from `previous`, each
    // octave away from `preferredOctave` adding weight * 200. 0 for fewer than 2 notes or no previous.
    int mup_voicing_auto_step (std::uint8_t root, const std::uint8_t* intervals, std::uint8_t count,
                               int baseOctave, int preferredOctave, const mup_voicing_t* previous,
                               float weight);

    // Puts the root under the voicing: in `octave` when it is 0 or above, otherwise just under the
    // lowest note. Returns 1 when a note was added (the voicing must have 1..15 notes).
    int mup_voicing_add_root_bass (std::uint8_t root, std::int8_t octave, mup_voicing_t* voicing);

} // extern "C"
