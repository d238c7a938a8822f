// Flat per-key theory: roman numerals of scale degrees, diatonic triads and seventh chords,
// seventh qualities from intervals, spelled chord notes and the roman degree of any chord root.
#pragma once

#include "core/mup_types.h"

extern "C"
{
    // Roman numerals of the first min(note count, max) degrees (static texts, degree order). The
    // heptatonic scales get case and sign from their triads ("ii", "vii°", "III+"); the others "I".."VI".
    void mup_get_degree_names (mup_scale_type_t scale, const char** out, std::uint8_t max,
                               std::uint8_t* count);
    // Same result; the flags are reserved and change nothing for the twelve scale types.
    void mup_get_degree_names_ex (mup_scale_type_t scale, const char** out, std::uint8_t max,
                                  std::uint8_t* count, std::uint32_t flags);

    // One chord per scale degree, stacked in scale steps (triads, or four notes when `sevenths` is
    // non-zero); intervals reduced to 0..11, degree is always the triad numeral.
    void mup_get_diatonic_chords (std::uint8_t key, mup_scale_type_t scale, int sevenths,
                                  mup_chord_info_t* out, std::uint8_t max, std::uint8_t* count);

    // Quality of a four-note chord from its intervals (0 first); MUP_QUALITY_NONE when not a known
    // seventh. Equal intervals of "aug7" and "7#5" always give "aug7".
    mup_chord_quality_t mup_get_seventh_quality_from_intervals (const std::uint8_t* intervals,
                                                                std::size_t n);

    // mup_scale_get_pitches with key first.
    void mup_get_scale_notes (std::uint8_t key, mup_scale_type_t scale, std::uint8_t* out,
                              std::uint8_t max, std::uint8_t* count);

    // The chord's note names in the given style, separated by single blanks. A name that would not fit
    // (with one byte to spare) ends the text there.
    void mup_spell_chord_names (std::uint8_t root, const std::uint8_t* intervals, std::size_t n,
                                mup_accidental_style_t style, char* out, std::size_t len);

    // Roman degree of a chord root relative to a key and scale, with a U+266F sharp or U+266D flat sign
    // for a chromatic root ("ii", "♭iii", "♯IV"). The sign is left out when it does not fit.
    void mup_get_degree_for_root (std::uint8_t root, std::uint8_t key, mup_scale_type_t scale,
                                  mup_accidental_style_t style, char* out, std::size_t len);
    void mup_get_degree_for_root_name (const char* name, std::uint8_t key, mup_scale_type_t scale,
                                       mup_accidental_style_t style, char* out, std::size_t len);

} // extern "C"
