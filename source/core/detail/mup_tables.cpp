// The theory tables: note spellings, key styles, the twelve scales, the 35 chord qualities and the
// roman numerals. Everything here is constant-initialised, so it is usable during static start-up.
#include "core/detail/mup_tables.h"

#include "core/mup_notes.h"

// Indexed by pitch class with C as 0. The only difference from the flat table is the five black
// keys, so index 1 reads "C#" here and "Db" there.
const char* const mup_note_names_sharp[12] = { "C", "C#", "D", "D#", "E", "F",
                                               "F#", "G", "G#", "A", "A#", "B" };
// The flat spelling of the same twelve pitch classes, sharing every white-key entry with the sharp
// table above.
const char* const mup_note_names_flat[12] = { "C", "Db", "D", "Eb", "E", "F",
                                              "Gb", "G", "Ab", "A", "Bb", "B" };

namespace mup::detail
{

// Each black key's sharp name beside its flat name, in rising pitch order: 1, 3, 6, 8 and 10.
const enharmonic_pair_t enharmonic_pairs[5] = {
    { "C#", "Db" },
    { "D#", "Eb" },
    { "F#", "Gb" },
    { "G#", "Ab" },
    { "A#", "Bb" },
};

// Spellings found in neither twelve-name table, with their pitch class written out. B# wraps up to
// 0 and Cb wraps down to 11, while E# and Fb land on the white keys F (5) and E (4).
const enharmonic_extra_t enharmonic_extras[4] = {
    { "B#", 0 },
    { "E#", 5 },
    { "Cb", 11 },
    { "Fb", 4 },
};

// C is listed as a flat key on purpose: its chromatic notes read better as flats.
const key_style_t key_style_table[15] = {
    { "C", MUP_ACCIDENTAL_FLAT },
    { "F", MUP_ACCIDENTAL_FLAT },
    { "Bb", MUP_ACCIDENTAL_FLAT },
    { "Eb", MUP_ACCIDENTAL_FLAT },
    { "Ab", MUP_ACCIDENTAL_FLAT },
    { "Db", MUP_ACCIDENTAL_FLAT },
    { "Gb", MUP_ACCIDENTAL_FLAT },
    { "Cb", MUP_ACCIDENTAL_FLAT },
    { "G", MUP_ACCIDENTAL_SHARP },
    { "D", MUP_ACCIDENTAL_SHARP },
    { "A", MUP_ACCIDENTAL_SHARP },
    { "E", MUP_ACCIDENTAL_SHARP },
    { "B", MUP_ACCIDENTAL_SHARP },
    { "F#", MUP_ACCIDENTAL_SHARP },
    { "C#", MUP_ACCIDENTAL_SHARP },
};

// Intervals are semitones above the root, in ascending order. Only the first `count` entries are
// notes; the rest is zero padding. So Blues reads 0, 3, 5, 6, 7, 10 and its trailing 0 is not a
// second root. The row order here is the order triad_quality_table follows.
const scale_def_t scale_defs[MUP_SCALE_TYPE_COUNT] = {
    { MUP_SCALE_MAJOR, "Major", 7, { 0, 2, 4, 5, 7, 9, 11 } },
    { MUP_SCALE_NATURAL_MINOR, "Natural Minor", 7, { 0, 2, 3, 5, 7, 8, 10 } },
    { MUP_SCALE_HARMONIC_MINOR, "Harmonic Minor", 7, { 0, 2, 3, 5, 7, 8, 11 } },
    { MUP_SCALE_MELODIC_MINOR, "Melodic Minor", 7, { 0, 2, 3, 5, 7, 9, 11 } },
    { MUP_SCALE_PENTATONIC_MAJOR, "Pentatonic Major", 5, { 0, 2, 4, 7, 9, 0, 0 } },
    { MUP_SCALE_PENTATONIC_MINOR, "Pentatonic Minor", 5, { 0, 3, 5, 7, 10, 0, 0 } },
    { MUP_SCALE_BLUES, "Blues", 6, { 0, 3, 5, 6, 7, 10, 0 } },
    { MUP_SCALE_DORIAN, "Dorian", 7, { 0, 2, 3, 5, 7, 9, 10 } },
    { MUP_SCALE_PHRYGIAN, "Phrygian", 7, { 0, 1, 3, 5, 7, 8, 10 } },
    { MUP_SCALE_LYDIAN, "Lydian", 7, { 0, 2, 4, 6, 7, 9, 11 } },
    { MUP_SCALE_MIXOLYDIAN, "Mixolydian", 7, { 0, 2, 4, 5, 7, 9, 10 } },
    { MUP_SCALE_LOCRIAN, "Locrian", 7, { 0, 1, 3, 5, 6, 8, 10 } },
};

namespace
{

// One-letter aliases keep the triad rows below readable: M major, m minor, d diminished, A
// augmented.
constexpr mup_chord_quality_t M = MUP_QUALITY_MAJOR;
constexpr mup_chord_quality_t m = MUP_QUALITY_MINOR;
constexpr mup_chord_quality_t d = MUP_QUALITY_DIM;
constexpr mup_chord_quality_t A = MUP_QUALITY_AUG;

// Each row gives the triad built on each scale degree by stacking every other scale note. In
// major, degree ii takes notes 2, 5 and 9, which sit 3 and 7 semitones above its root, so the row
// says minor.
constexpr mup_chord_quality_t kMajorTriads[7] = { M, m, m, M, M, m, d };
constexpr mup_chord_quality_t kNaturalMinorTriads[7] = { m, d, M, m, m, M, M };
// The raised seventh makes degree III augmented: its notes are 3, 7 and 11, which sit 4 and 8
// semitones above 3.
constexpr mup_chord_quality_t kHarmonicMinorTriads[7] = { m, d, A, m, M, M, d };
constexpr mup_chord_quality_t kMelodicMinorTriads[7] = { m, m, A, M, M, d, d };
constexpr mup_chord_quality_t kDorianTriads[7] = { m, m, M, M, m, d, M };
constexpr mup_chord_quality_t kPhrygianTriads[7] = { m, M, M, m, d, M, m };
constexpr mup_chord_quality_t kLydianTriads[7] = { M, M, m, d, M, m, m };
constexpr mup_chord_quality_t kMixolydianTriads[7] = { M, m, d, M, m, m, M };
constexpr mup_chord_quality_t kLocrianTriads[7] = { d, M, m, m, M, M, m };

} // namespace

// Indexed like scale_defs. The null rows are the three scales with five or six notes, so callers
// must check for null before reading seven qualities.
const mup_chord_quality_t* const triad_quality_table[MUP_SCALE_TYPE_COUNT] = {
    kMajorTriads,
    kNaturalMinorTriads,
    kHarmonicMinorTriads,
    kMelodicMinorTriads,
    nullptr,
    nullptr,
    nullptr,
    kDorianTriads,
    kPhrygianTriads,
    kLydianTriads,
    kMixolydianTriads,
    kLocrianTriads,
};

// Each row counts its chord tones, at most seven, in ascending order. Compound intervals stay
// above 12: 14 is the ninth, 17 the eleventh and 21 the thirteenth. aug7 and 7#5 share the same
// intervals, and 7alt has no fifth. The table is constexpr so that qualityRow can read it while
// the compiler builds quality_table.
constexpr quality_intervals_t quality_intervals_table[MUP_QUALITY_COUNT] = {
    { 3, { 0, 4, 7 } },                  // M
    { 3, { 0, 3, 7 } },                  // m
    { 3, { 0, 3, 6 } },                  // dim
    { 3, { 0, 4, 8 } },                  // aug
    { 4, { 0, 4, 7, 10 } },              // 7
    { 4, { 0, 3, 7, 10 } },              // m7
    { 4, { 0, 4, 7, 11 } },              // maj7
    { 4, { 0, 3, 6, 9 } },               // dim7
    { 4, { 0, 3, 6, 10 } },              // m7b5
    { 4, { 0, 3, 7, 11 } },              // mmaj7
    { 4, { 0, 4, 8, 10 } },              // aug7
    { 4, { 0, 4, 8, 11 } },              // augmaj7
    { 3, { 0, 2, 7 } },                  // sus2
    { 3, { 0, 5, 7 } },                  // sus4
    { 4, { 0, 4, 7, 9 } },               // 6
    { 4, { 0, 3, 7, 9 } },               // m6
    { 4, { 0, 4, 7, 14 } },              // add9
    { 4, { 0, 3, 7, 14 } },              // madd9
    { 5, { 0, 4, 7, 10, 14 } },          // 9
    { 5, { 0, 4, 7, 11, 14 } },          // maj9
    { 5, { 0, 3, 7, 10, 14 } },          // m9
    { 4, { 0, 5, 7, 10 } },              // 7sus4
    { 6, { 0, 4, 7, 10, 14, 17 } },      // 11
    { 6, { 0, 3, 7, 10, 14, 17 } },      // m11
    { 7, { 0, 4, 7, 10, 14, 17, 21 } },  // 13
    { 7, { 0, 4, 7, 11, 14, 17, 21 } },  // maj13
    { 7, { 0, 3, 7, 10, 14, 17, 21 } },  // m13
    { 4, { 0, 4, 6, 10 } },              // 7b5
    { 4, { 0, 4, 8, 10 } },              // 7#5
    { 5, { 0, 4, 7, 10, 13 } },          // 7b9
    { 5, { 0, 4, 7, 10, 15 } },          // 7#9
    { 5, { 0, 4, 7, 10, 18 } },          // 7#11
    { 5, { 0, 4, 7, 10, 20 } },          // 7b13
    { 5, { 0, 4, 8, 10, 13 } },          // 7#5b9
    { 7, { 0, 4, 10, 13, 15, 18, 20 } }, // 7alt
};

namespace
{

// The full table shares its interval storage with the compact rows, so the two cannot disagree.
struct QualityText
{
    // The short quality code, as in "m7b5".
    const char* code;
    // The symbol written after the root. It is empty for major, so a C major chord shows as plain
    // "C".
    const char* plainSymbol;
    // The jazz symbol: a delta for major sevenths, a minus sign for minor, a slashed o for
    // half-diminished.
    const char* jazzSymbol;
    // The quality written out in words.
    const char* spelledName;
};

// Signs: U+0394 delta, U+2212 minus, U+00B0 degree, U+00F8 slashed o.
constexpr QualityText kQualityTexts[MUP_QUALITY_COUNT] = {
    { "M", "", "\u0394", "Major" },
    { "m", "min", "\u2212", "minor" },
    { "dim", "\u00B0", "\u00B0", "Diminished" },
    { "aug", "+", "+", "Augmented" },
    { "7", "7", "7", "7" },
    { "m7", "min7", "\u22127", "minor 7" },
    { "maj7", "\u03947", "\u03947", "major 7" },
    { "dim7", "\u00B07", "\u00B07", "diminished 7" },
    { "m7b5", "min7b5", "\u00F8", "minor 7b5" },
    { "mmaj7", "min\u03947", "\u2212\u03947", "minor major 7" },
    { "aug7", "+7", "+7", "augmented 7" },
    { "augmaj7", "+\u03947", "+\u03947", "augmented major 7" },
    { "sus2", "sus2", "sus2", "sus2" },
    { "sus4", "sus4", "sus4", "sus4" },
    { "6", "6", "6", "major 6" },
    { "m6", "min6", "\u22126", "minor 6" },
    { "add9", "add9", "add9", "add 9" },
    { "madd9", "minadd9", "\u2212add9", "minor add 9" },
    { "9", "9", "9", "9" },
    { "maj9", "\u03949", "\u03949", "major 9" },
    { "m9", "min9", "\u22129", "minor 9" },
    { "7sus4", "7sus4", "7sus4", "7sus4" },
    { "11", "11", "11", "11" },
    { "m11", "min11", "\u221211", "minor 11" },
    { "13", "13", "13", "13" },
    { "maj13", "\u039413", "\u039413", "major 13" },
    { "m13", "min13", "\u221213", "minor 13" },
    { "7b5", "7b5", "7b5", "7b5" },
    { "7#5", "7#5", "7#5", "7#5" },
    { "7b9", "7b9", "7b9", "7b9" },
    { "7#9", "7#9", "7#9", "7#9" },
    { "7#11", "7#11", "7#11", "7#11" },
    { "7b13", "7b13", "7b13", "7b13" },
    { "7#5b9", "7#5b9", "7#5b9", "7#5b9" },
    { "7alt", "7alt", "7alt", "altered" },
};

// Row i takes its enum value from i itself, its texts from kQualityTexts[i], and an intervals
// pointer into quality_intervals_table[i]. All three tables must therefore list the qualities in
// the same order as the enum.
constexpr quality_def_t qualityRow (std::size_t i)
{
    // The index is cast straight to the enum, so row 2 is the dim quality.
    return { static_cast<mup_chord_quality_t> (i),
             kQualityTexts[i].code,
             quality_intervals_table[i].intervals,
             quality_intervals_table[i].count,
             kQualityTexts[i].plainSymbol,
             kQualityTexts[i].jazzSymbol,
             kQualityTexts[i].spelledName };
}

} // namespace

// constinit makes the build fail if any row needs run-time initialisation. Adding a quality means
// adding a row here and in both tables that qualityRow reads.
constinit const quality_def_t quality_table[MUP_QUALITY_COUNT] = {
    qualityRow (0),
    qualityRow (1),
    qualityRow (2),
    qualityRow (3),
    qualityRow (4),
    qualityRow (5),
    qualityRow (6),
    qualityRow (7),
    qualityRow (8),
    qualityRow (9),
    qualityRow (10),
    qualityRow (11),
    qualityRow (12),
    qualityRow (13),
    qualityRow (14),
    qualityRow (15),
    qualityRow (16),
    qualityRow (17),
    qualityRow (18),
    qualityRow (19),
    qualityRow (20),
    qualityRow (21),
    qualityRow (22),
    qualityRow (23),
    qualityRow (24),
    qualityRow (25),
    qualityRow (26),
    qualityRow (27),
    qualityRow (28),
    qualityRow (29),
    qualityRow (30),
    qualityRow (31),
    qualityRow (32),
    qualityRow (33),
    qualityRow (34),
};

// The degree sign is U+00B0.
const char* const degree_numeral_pool[28] = {
    "I",
    "i",
    "i\u00B0",
    "I+",
    "II",
    "ii",
    "ii\u00B0",
    "II+",
    "III",
    "iii",
    "iii\u00B0",
    "III+",
    "IV",
    "iv",
    "iv\u00B0",
    "IV+",
    "V",
    "v",
    "v\u00B0",
    "V+",
    "VI",
    "vi",
    "vi\u00B0",
    "VI+",
    "VII",
    "vii",
    "vii\u00B0",
    "VII+",
};

// One case-free numeral per degree, with no quality sign.
const char* const degree_names_generic[7] = { "I", "II", "III", "IV", "V", "VI", "VII" };

// Scale steps above a degree that stack a triad. From degree ii in major, steps 0, 2 and 4 reach
// scale indices 1, 3 and 5: D, F and A in C.
const std::uint8_t stack_offsets_triad[3] = { 0, 2, 4 };
// Adds the note six steps up, the seventh.
const std::uint8_t stack_offsets_seventh[4] = { 0, 2, 4, 6 };

} // namespace mup::detail
