// Flat inversions and voice-leading cost between chord records.
#pragma once

#include "core/mup_types.h"

extern "C"
{
    // Copies `chord` into `out` with its notes and intervals rotated left by n mod count (the
    // intervals stay distances above the root). `out` may be `chord`. Returns the rotation applied.
    std::uint8_t mup_chord_apply_inversion (const mup_chord_info_t* chord, unsigned n,
                                            mup_chord_info_t* out);

    // The rotation of `chord` that leads best from `previous`: lowest voice-leading cost, then the bass
    // nearest to the previous bass, then the earliest rotation. Writes it to `out` and returns it.
    std::uint8_t mup_chord_best_inversion (const mup_chord_info_t* chord,
                                           const mup_chord_info_t* previous, mup_chord_info_t* out);

    // Sum over every note of the reference chords of its circular distance (0..6 semitones) to the
    // nearest of the `n` candidate pitch classes, saturating at 255. 255 without candidate notes, 0
    // without reference chords.
    std::uint8_t mup_voice_leading_cost (const std::uint8_t* notes, std::size_t n,
                                         const mup_chord_info_t* chords, std::size_t chordCount);

} // extern "C"
