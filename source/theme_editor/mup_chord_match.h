// Flat chord recognition for the theme editor: a chord symbol ("C", "F#m7", "Bbø") to a chord
// record, and a set of pitch classes to the best root and quality with a confidence. Same style
// as the theory core's flat library: caller-owned records, integer results, no exceptions.
#pragma once

#include "core/mup_types.h"

extern "C"
{
    // Parses a root letter (A..G, either case), one optional accidental ("b" or "#") and a quality
    // text (aliases such as "min7", "Δ7", "ø", "°", or any exact short code; a parenthesised tail is
    // ignored; empty means major). Returns 1 and fills `out` (degree empty), or 0 for a null
    // argument, a bad root, an unknown quality or a quality text longer than 31 bytes. `out`'s note
    // count is 0 after any failure.
    int mup_chord_match_from_name (const char* text, mup_chord_info_t* out);

    // The root and quality that explain the pitch classes best. Each candidate root must be one of
    // the inputs; its score is 100 per input note in the chord, minus 20 per input note outside it
    // and 5 per chord tone not played, divided by the chord's size. Returns 1 with `out` filled when
    // the best confidence is at least 50; otherwise 0 (confidence 0, empty record). `confidence`
    // may be null. Repeated inputs each count as a match; missing tones are the chord tones that
    // occur nowhere in the input.
    int mup_chord_match_from_notes (const std::uint8_t* pitchClasses, std::size_t count, mup_chord_info_t* out,
                                    std::uint8_t* confidence);

    // 1 when both texts have the same length and the same characters with ASCII letters folded to
    // lower case; 0 otherwise, and for a null argument.
    int str_eq_ci (const char* text, const char* literal);

} // extern "C"
