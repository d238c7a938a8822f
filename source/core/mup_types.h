// Value types shared by every part of the flat theory library: pitch classes, accidental styles,
// scale types, chord qualities, result codes and the chord record.
#pragma once

#include <cstddef>
#include <cstdint>

// Pitch classes are 0..11 with C = 0; this value means "not a note".
inline constexpr std::uint8_t MUP_PC_NONE = 255;

// Result codes of the functions that fill a buffer and report success.
inline constexpr int MUP_OK = 0;
inline constexpr int MUP_ERR_BAD_ARGUMENT = 1;
inline constexpr int MUP_ERR_BUFFER_TOO_SMALL = 2;

// Functions taking a style treat exactly MUP_ACCIDENTAL_FLAT as flat and every other value as sharp.
enum mup_accidental_style_t : std::uint32_t
{
    MUP_ACCIDENTAL_SHARP = 0,
    MUP_ACCIDENTAL_FLAT = 1,
};

// The underlying type is fixed so that out-of-range values (which every function rejects) are
// still valid values of the type.
enum mup_scale_type_t : std::uint32_t
{
    MUP_SCALE_MAJOR = 0,
    MUP_SCALE_NATURAL_MINOR = 1,
    MUP_SCALE_HARMONIC_MINOR = 2,
    MUP_SCALE_MELODIC_MINOR = 3,
    MUP_SCALE_PENTATONIC_MAJOR = 4,
    MUP_SCALE_PENTATONIC_MINOR = 5,
    MUP_SCALE_BLUES = 6,
    MUP_SCALE_DORIAN = 7,
    MUP_SCALE_PHRYGIAN = 8,
    MUP_SCALE_LYDIAN = 9,
    MUP_SCALE_MIXOLYDIAN = 10,
    MUP_SCALE_LOCRIAN = 11,
};
inline constexpr std::uint32_t MUP_SCALE_TYPE_COUNT = 12;

// Values are stable: files store the short codes, but records and tables are indexed by value.
enum mup_chord_quality_t : std::uint32_t
{
    MUP_QUALITY_MAJOR = 0,            // "M"
    MUP_QUALITY_MINOR = 1,            // "m"
    MUP_QUALITY_DIM = 2,              // "dim"
    MUP_QUALITY_AUG = 3,              // "aug"
    MUP_QUALITY_DOM7 = 4,             // "7"
    MUP_QUALITY_MIN7 = 5,             // "m7"
    MUP_QUALITY_MAJ7 = 6,             // "maj7"
    MUP_QUALITY_DIM7 = 7,             // "dim7"
    MUP_QUALITY_MIN7B5 = 8,           // "m7b5"
    MUP_QUALITY_MINMAJ7 = 9,          // "mmaj7"
    MUP_QUALITY_AUG7 = 10,            // "aug7"
    MUP_QUALITY_AUGMAJ7 = 11,         // "augmaj7"
    MUP_QUALITY_SUS2 = 12,            // "sus2"
    MUP_QUALITY_SUS4 = 13,            // "sus4"
    MUP_QUALITY_MAJ6 = 14,            // "6"
    MUP_QUALITY_MIN6 = 15,            // "m6"
    MUP_QUALITY_ADD9 = 16,            // "add9"
    MUP_QUALITY_MINADD9 = 17,         // "madd9"
    MUP_QUALITY_DOM9 = 18,            // "9"
    MUP_QUALITY_MAJ9 = 19,            // "maj9"
    MUP_QUALITY_MIN9 = 20,            // "m9"
    MUP_QUALITY_DOM7SUS4 = 21,        // "7sus4"
    MUP_QUALITY_DOM11 = 22,           // "11"
    MUP_QUALITY_MIN11 = 23,           // "m11"
    MUP_QUALITY_DOM13 = 24,           // "13"
    MUP_QUALITY_MAJ13 = 25,           // "maj13"
    MUP_QUALITY_MIN13 = 26,           // "m13"
    MUP_QUALITY_DOM7FLAT5 = 27,       // "7b5"
    MUP_QUALITY_DOM7SHARP5 = 28,      // "7#5"
    MUP_QUALITY_DOM7FLAT9 = 29,       // "7b9"
    MUP_QUALITY_DOM7SHARP9 = 30,      // "7#9"
    MUP_QUALITY_DOM7SHARP11 = 31,     // "7#11"
    MUP_QUALITY_DOM7FLAT13 = 32,      // "7b13"
    MUP_QUALITY_DOM7SHARP5FLAT9 = 33, // "7#5b9"
    MUP_QUALITY_DOM7ALT = 34,         // "7alt"
    MUP_QUALITY_NONE = 35,
};
inline constexpr std::uint32_t MUP_QUALITY_COUNT = 35;

// One chord of the flat library. `notes` and `intervals` hold `count` meaningful entries.
struct mup_chord_info_t
{
    std::uint8_t root;
    mup_chord_quality_t quality;
    char degree[8];
    std::uint8_t notes[7];
    std::uint8_t intervals[7];
    std::uint8_t count;
};
