// The constant tables behind the flat theory library, shared by its source files only. Callers
// outside the library use the functions and the two public note-name tables instead.
#pragma once

#include "core/mup_types.h"

namespace mup::detail
{

struct enharmonic_pair_t
{
    const char* sharp;
    const char* flat;
};

struct enharmonic_extra_t
{
    const char* name;
    std::uint8_t pc;
};

struct key_style_t
{
    const char* root;
    mup_accidental_style_t style;
};

struct scale_def_t
{
    mup_scale_type_t type;
    const char* name;
    std::uint8_t count;
    std::uint8_t intervals[7];
};

// Compact interval rows, read by code that walks many qualities in a tight loop.
struct quality_intervals_t
{
    std::uint8_t count;
    std::uint8_t intervals[7];
};

struct quality_def_t
{
    mup_chord_quality_t quality;
    const char* code;
    const std::uint8_t* intervals; // ascending, compound intervals above 12 kept
    std::uint8_t count;
    const char* plainSymbol;
    const char* jazzSymbol;
    const char* spelledName;
};

extern const enharmonic_pair_t enharmonic_pairs[5];
extern const enharmonic_extra_t enharmonic_extras[4];
extern const key_style_t key_style_table[15];
extern const scale_def_t scale_defs[MUP_SCALE_TYPE_COUNT];

// Seven triad qualities per scale type; null for the pentatonics and Blues.
extern const mup_chord_quality_t* const triad_quality_table[MUP_SCALE_TYPE_COUNT];

extern const quality_intervals_t quality_intervals_table[MUP_QUALITY_COUNT];
extern const quality_def_t quality_table[MUP_QUALITY_COUNT];

// Four numerals per degree: upper, lower, lower with a degree sign, upper with a plus.
extern const char* const degree_numeral_pool[28];
extern const char* const degree_names_generic[7];

extern const std::uint8_t stack_offsets_triad[3];
extern const std::uint8_t stack_offsets_seventh[4];

// UTF-8 signs used by the degree texts.
inline constexpr const char* kSharpSign = "\u266F";
inline constexpr const char* kFlatSign = "\u266D";

} // namespace mup::detail
