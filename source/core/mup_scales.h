// Flat scale functions: the twelve scale types, their pitch classes on a root and the triad
// qualities of their degrees.
#pragma once

#include "core/mup_types.h"

extern "C"
{
    // Pitch classes of the first min(note count, max) degrees of `scale` on `root`, rising from the
    // root. Bad arguments (root or scale out of range, null `out`, max 0) give count 0.
    void mup_scale_get_pitches (mup_scale_type_t scale, std::uint8_t root, std::uint8_t* out,
                                std::uint8_t max, std::uint8_t* count);

    const char* mup_scale_get_name (mup_scale_type_t scale);        // null above 11
    std::uint8_t mup_scale_get_note_count (mup_scale_type_t scale); // 0 above 11
    bool mup_is_scale_heptatonic (mup_scale_type_t scale);

    // Triad qualities of the first min(7, max) degrees; count 0 for the pentatonics and Blues.
    void mup_scale_get_triad_qualities (mup_scale_type_t scale, mup_chord_quality_t* out,
                                        std::uint8_t max, std::uint8_t* count);

} // extern "C"
