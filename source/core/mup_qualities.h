// Flat chord-quality functions: intervals, short codes, symbols and spelled names of the 35
// qualities. Text functions return MUP_OK, MUP_ERR_BAD_ARGUMENT or MUP_ERR_BUFFER_TOO_SMALL.
#pragma once

#include "core/mup_types.h"

// Display flags of mup_quality_format_symbol_ex.
inline constexpr std::uint32_t MUP_SYMBOL_WHITE_TRIANGLE = 1u << 0; // draw the delta as U+25B3
inline constexpr std::uint32_t MUP_SYMBOL_CAPITAL_MAJ = 1u << 1;    // "maj" as "Maj" (plain only)

// Flag of mup_quality_get_spelled_name_ex.
inline constexpr std::uint32_t MUP_SPELLED_CAPITALISE = 1u << 1; // upper-case first letter

extern "C"
{
    // Copies the quality's semitone offsets (compound intervals kept). `count` is written on success.
    int mup_quality_get_intervals (mup_chord_quality_t quality, std::uint8_t* out, std::uint8_t max,
                                   std::uint8_t* count);

    std::uint8_t mup_quality_get_note_count (mup_chord_quality_t quality); // 0 above 34
    bool mup_quality_is_triad (mup_chord_quality_t quality);               // three notes
    bool mup_quality_is_seventh (mup_chord_quality_t quality);             // four notes

    const char* mup_quality_get_short_code (mup_chord_quality_t quality); // "?" above 34

    // Exact, case-sensitive match of a short code; MUP_QUALITY_NONE for null or no match.
    mup_chord_quality_t mup_quality_from_short_code (const char* code);

    // Jazz symbol when `jazz` is non-zero, else the plain symbol. On any error the buffer (when there
    // is one) holds the empty text.
    int mup_quality_format_symbol (mup_chord_quality_t quality, char* buf, std::size_t len, int jazz);
    int mup_quality_get_spelled_name (mup_chord_quality_t quality, char* buf, std::size_t len);

    // As above, then the display flags; a replacement that would not fit is skipped, and the result
    // stays MUP_OK.
    int mup_quality_format_symbol_ex (mup_chord_quality_t quality, char* buf, std::size_t len, int jazz,
                                      std::uint32_t flags);
    int mup_quality_get_spelled_name_ex (mup_chord_quality_t quality, char* buf, std::size_t len,
                                         std::uint32_t flags);

} // extern "C"
