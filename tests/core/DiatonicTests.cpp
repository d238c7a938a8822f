// Per-key theory of the flat library: degree numerals, diatonic chords, seventh qualities, chord
// spelling and the roman degree of a chord root.
#include "core/mup_diatonic.h"
#include "core/mup_notes.h"
#include "core/mup_qualities.h"
#include "core/mup_scales.h"

#include "CoreTestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mup::test
{
namespace
{

// Casts a raw number, so tests can pass types past the enum, such as 12.
mup_scale_type_t scale (std::uint32_t value)
{
    return static_cast<mup_scale_type_t> (value);
}

// count starts at 99 so an unchanged value is visible, and the min with 7 keeps the reads inside
// the seven-slot array whatever count comes back.
std::vector<std::string> degreeNames (mup_scale_type_t type, std::uint8_t max = 7)
{
    const char* names[7] = {};
    std::uint8_t count = 99;
    mup_get_degree_names (type, names, max, &count);
    std::vector<std::string> result;
    for (std::uint8_t i = 0; i < std::min<std::uint8_t> (count, 7); ++i)
        result.emplace_back (names[i]);
    return result;
}

// Same pattern as degreeNames: at most seven chords are read, whatever count is returned.
std::vector<mup_chord_info_t> diatonic (std::uint8_t key, mup_scale_type_t type, bool sevenths,
                                        std::uint8_t max = 7)
{
    mup_chord_info_t out[7];
    std::uint8_t count = 99;
    mup_get_diatonic_chords (key, type, sevenths ? 1 : 0, out, max, &count);
    return std::vector<mup_chord_info_t> (out, out + std::min<std::uint8_t> (count, 7));
}

// Notes are pitch classes 0 to 11, while intervals are semitones above the root.
std::vector<int> notesOf (const mup_chord_info_t& chord)
{
    return std::vector<int> (chord.notes, chord.notes + chord.count);
}

std::vector<int> intervalsOf (const mup_chord_info_t& chord)
{
    return std::vector<int> (chord.intervals, chord.intervals + chord.count);
}

TEST (DegreeNames, FollowTheTriadsOfEveryScale)
{
    const std::string o = kDegree;
    // Rows follow the scale enum from 0 to 11; the loop indexes them by type.
    const std::vector<std::vector<std::string>> expected = {
        { "I", "ii", "iii", "IV", "V", "vi", "vii" + o },      // Major
        { "i", "ii" + o, "III", "iv", "v", "VI", "VII" },      // Natural Minor
        { "i", "ii" + o, "III+", "iv", "V", "VI", "vii" + o }, // Harmonic Minor
        { "i", "ii", "III+", "IV", "V", "vi" + o, "vii" + o }, // Melodic Minor
        { "I", "II", "III", "IV", "V" },                       // Pentatonic Major
        { "I", "II", "III", "IV", "V" },                       // Pentatonic Minor
        { "I", "II", "III", "IV", "V", "VI" },                 // Blues
        { "i", "ii", "III", "IV", "v", "vi" + o, "VII" },      // Dorian
        { "i", "II", "III", "iv", "v" + o, "VI", "vii" },      // Phrygian
        { "I", "II", "iii", "iv" + o, "V", "vi", "vii" },      // Lydian
        { "I", "ii", "iii" + o, "IV", "v", "vi", "VII" },      // Mixolydian
        { "i" + o, "II", "iii", "iv", "V", "VI", "vii" },      // Locrian
    };
    for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
    {
        SCOPED_TRACE (mup_scale_get_name (scale (t)));
        EXPECT_EQ (degreeNames (scale (t)), expected[t]);

        const char* names[7] = {};
        std::uint8_t count = 0;
        // The extended call with every mask bit set must give the same names as the plain call.
        mup_get_degree_names_ex (scale (t), names, 7, &count, 0xFFFFFFFF);
        EXPECT_EQ (std::vector<std::string> (names, names + count), expected[t]);
    }
}

// max limits the count, max 0 gives none, and type 12 is rejected.
TEST (DegreeNames, StopAtMaxAndRejectBadArguments)
{
    EXPECT_EQ (degreeNames (MUP_SCALE_MAJOR, 3), (std::vector<std::string> { "I", "ii", "iii" }));
    EXPECT_TRUE (degreeNames (MUP_SCALE_MAJOR, 0).empty());
    EXPECT_TRUE (degreeNames (scale (12)).empty());

    std::uint8_t count = 99;
    // With no names array the count is set to 0; a null count must not crash.
    mup_get_degree_names (MUP_SCALE_MAJOR, nullptr, 7, &count);
    EXPECT_EQ (count, 0);
    const char* names[7];
    mup_get_degree_names (MUP_SCALE_MAJOR, names, 7, nullptr);
}

TEST (DiatonicChords, TriadsOfCMajor)
{
    struct Expected
    {
        int root;
        mup_chord_quality_t quality;
        std::string degree;
        std::vector<int> notes;
        std::vector<int> intervals;
    };
    // Notes wrap at 12: IV stacks 5, 9 and 12, and 12 is stored as 0.
    const Expected expected[] = {
        { 0, MUP_QUALITY_MAJOR, "I", { 0, 4, 7 }, { 0, 4, 7 } },
        { 2, MUP_QUALITY_MINOR, "ii", { 2, 5, 9 }, { 0, 3, 7 } },
        { 4, MUP_QUALITY_MINOR, "iii", { 4, 7, 11 }, { 0, 3, 7 } },
        { 5, MUP_QUALITY_MAJOR, "IV", { 5, 9, 0 }, { 0, 4, 7 } },
        { 7, MUP_QUALITY_MAJOR, "V", { 7, 11, 2 }, { 0, 4, 7 } },
        { 9, MUP_QUALITY_MINOR, "vi", { 9, 0, 4 }, { 0, 3, 7 } },
        { 11, MUP_QUALITY_DIM, std::string ("vii") + kDegree, { 11, 2, 5 }, { 0, 3, 6 } },
    };
    const auto chords = diatonic (0, MUP_SCALE_MAJOR, false);
    ASSERT_EQ (chords.size(), 7u);
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (chords[i].root, expected[i].root);
        EXPECT_EQ (chords[i].quality, expected[i].quality);
        EXPECT_EQ (std::string (chords[i].degree), expected[i].degree);
        EXPECT_EQ (notesOf (chords[i]), expected[i].notes);
        EXPECT_EQ (intervalsOf (chords[i]), expected[i].intervals);
    }
}

// Seventh chords keep the triad numerals, so the table from degreeNames labels them too.
TEST (DiatonicChords, SeventhChordsKeepTheTriadNumerals)
{
    using Q = mup_chord_quality_t;
    const std::vector<Q> cMajor = { MUP_QUALITY_MAJ7, MUP_QUALITY_MIN7, MUP_QUALITY_MIN7,
                                    MUP_QUALITY_MAJ7, MUP_QUALITY_DOM7, MUP_QUALITY_MIN7,
                                    MUP_QUALITY_MIN7B5 };
    const std::vector<Q> aHarmonicMinor = { MUP_QUALITY_MINMAJ7, MUP_QUALITY_MIN7B5,
                                            MUP_QUALITY_AUGMAJ7, MUP_QUALITY_MIN7,
                                            MUP_QUALITY_DOM7, MUP_QUALITY_MAJ7,
                                            MUP_QUALITY_DIM7 };
    const struct
    {
        std::uint8_t key;
        mup_scale_type_t type;
        std::vector<Q> qualities;
    } cases[] = { { 0, MUP_SCALE_MAJOR, cMajor }, { 9, MUP_SCALE_HARMONIC_MINOR, aHarmonicMinor } };

    for (const auto& c : cases)
    {
        const auto chords = diatonic (c.key, c.type, true);
        const auto numerals = degreeNames (c.type);
        ASSERT_EQ (chords.size(), 7u);
        for (std::size_t i = 0; i < chords.size(); ++i)
        {
            EXPECT_EQ (chords[i].count, 4);
            EXPECT_EQ (chords[i].quality, c.qualities[i]) << "degree " << i;
            EXPECT_EQ (std::string (chords[i].degree), numerals[i]);
        }
    }
    const auto leading = diatonic (0, MUP_SCALE_MAJOR, true)[6];
    // B D F A as pitch classes; the seventh 9 lies 9 - 11 + 12 = 10 semitones above B.
    EXPECT_EQ (notesOf (leading), (std::vector<int> { 11, 2, 5, 9 }));
    EXPECT_EQ (intervalsOf (leading), (std::vector<int> { 0, 3, 6, 10 }));
}

// The triad table and the stacked notes are two independent sources: on every seven-note scale and
// every key they must agree, for triads and for seventh chords.
TEST (DiatonicChords, StackedIntervalsMatchTheQualityOfEveryDegree)
{
    for (std::uint32_t t = 0; t < MUP_SCALE_TYPE_COUNT; ++t)
    {
        // Only seven-note scales have a quality for every degree.
        if (! mup_is_scale_heptatonic (scale (t)))
            continue;
        for (std::uint8_t key = 0; key < 12; ++key)
        {
            std::uint8_t pitches[7];
            std::uint8_t pitchCount = 0;
            mup_scale_get_pitches (scale (t), key, pitches, 7, &pitchCount);
            for (const bool sevenths : { false, true })
            {
                SCOPED_TRACE (std::string (mup_scale_get_name (scale (t))) + " key "
                              + std::to_string (key) + (sevenths ? " sevenths" : " triads"));
                const auto chords = diatonic (key, scale (t), sevenths);
                ASSERT_EQ (chords.size(), 7u);
                for (std::size_t i = 0; i < 7; ++i)
                {
                    // Each chord root must be the scale pitch of the same degree.
                    EXPECT_EQ (chords[i].root, pitches[i]);
                    ASSERT_NE (chords[i].quality, MUP_QUALITY_NONE) << "degree " << i;
                    std::uint8_t intervals[7];
                    std::uint8_t count = 0;
                    // The quality table's intervals must equal those stacked from the scale.
                    mup_quality_get_intervals (chords[i].quality, intervals, 7, &count);
                    EXPECT_EQ (intervalsOf (chords[i]), std::vector<int> (intervals, intervals + count))
                        << "degree " << i;
                }
            }
        }
    }
}

// Scales without seven notes give plain numerals and no qualities, but chords are still stacked.
TEST (DiatonicChords, FiveAndSixNoteScalesHaveNoQualities)
{
    const auto chords = diatonic (0, MUP_SCALE_PENTATONIC_MAJOR, false);
    ASSERT_EQ (chords.size(), 5u);
    const char* numerals[] = { "I", "II", "III", "IV", "V" };
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        EXPECT_EQ (chords[i].quality, MUP_QUALITY_NONE);
        EXPECT_STREQ (chords[i].degree, numerals[i]);
    }
    // Stacked from every other scale tone: C, E, A on the first degree.
    EXPECT_EQ (notesOf (chords[0]), (std::vector<int> { 0, 4, 9 }));
    EXPECT_EQ (diatonic (0, MUP_SCALE_PENTATONIC_MAJOR, false, 3).size(), 3u);
    // Blues has six tones, so six chords even when sevenths are asked for.
    EXPECT_EQ (diatonic (0, MUP_SCALE_BLUES, true).size(), 6u);
}

TEST (DiatonicChords, BadArgumentsGiveNoChords)
{
    // Keys outside 0 to 11, type 12 and max 0 all give no chords.
    EXPECT_TRUE (diatonic (12, MUP_SCALE_MAJOR, false).empty());
    EXPECT_TRUE (diatonic (255, MUP_SCALE_MAJOR, false).empty());
    EXPECT_TRUE (diatonic (0, scale (12), false).empty());
    EXPECT_TRUE (diatonic (0, MUP_SCALE_MAJOR, false, 0).empty());

    std::uint8_t count = 99;
    // A null output array sets count to 0; a null count must not crash.
    mup_get_diatonic_chords (0, MUP_SCALE_MAJOR, 0, nullptr, 7, &count);
    EXPECT_EQ (count, 0);
    mup_chord_info_t out[7];
    mup_get_diatonic_chords (0, MUP_SCALE_MAJOR, 0, out, 7, nullptr);
}

// Only a four-member list sorted from 0 matches a quality. Triads, five notes, a first member of 1
// and unsorted lists give NONE, and so does null.
TEST (SeventhQuality, OnlyTheEightDiatonicSeventhsAreRecognised)
{
    const struct
    {
        std::vector<std::uint8_t> intervals;
        mup_chord_quality_t quality;
    } cases[] = {
        { { 0, 4, 7, 11 }, MUP_QUALITY_MAJ7 },
        { { 0, 4, 7, 10 }, MUP_QUALITY_DOM7 },
        { { 0, 3, 7, 10 }, MUP_QUALITY_MIN7 },
        { { 0, 3, 6, 10 }, MUP_QUALITY_MIN7B5 },
        { { 0, 3, 6, 9 }, MUP_QUALITY_DIM7 },
        { { 0, 4, 8, 10 }, MUP_QUALITY_AUG7 },
        { { 0, 3, 7, 11 }, MUP_QUALITY_MINMAJ7 },
        { { 0, 4, 8, 11 }, MUP_QUALITY_AUGMAJ7 },
        { { 0, 4, 7, 9 }, MUP_QUALITY_NONE },
        { { 0, 5, 7, 10 }, MUP_QUALITY_NONE },
        { { 0, 4, 6, 10 }, MUP_QUALITY_NONE },
        { { 0, 4, 7 }, MUP_QUALITY_NONE },
        { { 0, 4, 7, 11, 14 }, MUP_QUALITY_NONE },
        { { 1, 4, 7, 11 }, MUP_QUALITY_NONE },
        { { 0, 7, 4, 11 }, MUP_QUALITY_NONE },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (mup_get_seventh_quality_from_intervals (c.intervals.data(), c.intervals.size()),
                   c.quality)
            << testing::PrintToString (c.intervals);
    }
    EXPECT_EQ (mup_get_seventh_quality_from_intervals (nullptr, 4), MUP_QUALITY_NONE);
}

TEST (ScaleNotes, AreTheScalePitchesWithTheKeyFirst)
{
    std::uint8_t out[7];
    std::uint8_t count = 0;
    // A major from key 9: 9, 11 and 13 wrap to 9 11 1, cut at max 3.
    mup_get_scale_notes (9, MUP_SCALE_MAJOR, out, 3, &count);
    EXPECT_EQ (std::vector<int> (out, out + count), (std::vector<int> { 9, 11, 1 }));
    // Key 12 is out of range and gives count 0.
    mup_get_scale_notes (12, MUP_SCALE_MAJOR, out, 7, &count);
    EXPECT_EQ (count, 0);
}

std::string spell (std::uint8_t root, std::vector<std::uint8_t> intervals,
                   mup_accidental_style_t style, std::size_t len)
{
    char out[64];
    // Prefilled with 'x' so bytes the call does not write show up in the returned text instead of
    // reading as zero.
    std::memset (out, 'x', sizeof out);
    mup_spell_chord_names (root, intervals.data(), intervals.size(), style, out, len);
    return out;
}

TEST (SpellChordNames, JoinsTheNamesThatFit)
{
    const auto sharp = MUP_ACCIDENTAL_SHARP;
    EXPECT_EQ (spell (1, { 0, 4, 7 }, sharp, 32), "C# F G#");
    // A name goes in only with a byte to spare; the blank after the last name that fit stays.
    EXPECT_EQ (spell (1, { 0, 4, 7 }, sharp, 6), "C# F ");
    // "C# F G#" is 7 bytes plus the terminator. Length 8 leaves no spare byte, so G# stays out;
    // length 9 lets it in.
    EXPECT_EQ (spell (1, { 0, 4, 7 }, sharp, 8), "C# F ");
    EXPECT_EQ (spell (1, { 0, 4, 7 }, sharp, 9), "C# F G#");
    // Even "C#" plus a terminator and a spare byte needs more than 2 bytes, so nothing fits.
    EXPECT_EQ (spell (1, { 0, 4, 7 }, sharp, 2), "");
    EXPECT_EQ (spell (0, { 0, 4, 7, 10, 14, 17, 21 }, sharp, 64), "C E G A# D F A");
    EXPECT_EQ (spell (1, { 0, 4, 7 }, MUP_ACCIDENTAL_FLAT, 32), "Db F Ab");
}

TEST (SpellChordNames, BadArgumentsGiveTheEmptyText)
{
    // Root 12 and an empty interval list give empty text.
    EXPECT_EQ (spell (12, { 0, 4, 7 }, MUP_ACCIDENTAL_SHARP, 32), "");
    EXPECT_EQ (spell (0, {}, MUP_ACCIDENTAL_SHARP, 32), "");
    char out[8] = "keep";
    // Null intervals with a valid buffer still write the empty text.
    mup_spell_chord_names (0, nullptr, 3, MUP_ACCIDENTAL_SHARP, out, sizeof out);
    EXPECT_STREQ (out, "");
    std::strcpy (out, "keep");
    const std::uint8_t triad[] = { 0, 4, 7 };
    // Length 0 leaves the buffer untouched, and a null buffer must not crash.
    mup_spell_chord_names (0, triad, 3, MUP_ACCIDENTAL_SHARP, out, 0);
    EXPECT_STREQ (out, "keep");
    mup_spell_chord_names (0, triad, 3, MUP_ACCIDENTAL_SHARP, nullptr, 8);
}

// out starts as "keep", so a call that writes nothing returns "keep".
std::string degreeOf (const char* name, std::uint8_t key, mup_scale_type_t type,
                      mup_accidental_style_t style, std::size_t len = 8)
{
    char out[16] = "keep";
    mup_get_degree_for_root_name (name, key, type, style, out, len);
    return out;
}

TEST (DegreeForRoot, NamesTheDegreeWithASignForChromaticRoots)
{
    // Each sign is three bytes in UTF-8 and the degree mark two, and those byte counts decide
    // which labels fit in len.
    const std::string sharp = kSharpSign;
    const std::string flat = kFlatSign;
    const std::string o = kDegree;
    const auto major = MUP_SCALE_MAJOR;
    const struct
    {
        const char* name;
        std::uint8_t key;
        mup_scale_type_t type;
        mup_accidental_style_t style;
        std::size_t len;
        std::string expected;
    } cases[] = {
        { "D", 0, major, MUP_ACCIDENTAL_SHARP, 8, "ii" },
        { "C", 0, major, MUP_ACCIDENTAL_SHARP, 8, "I" },
        { " G ", 0, major, MUP_ACCIDENTAL_SHARP, 8, "V" },
        { "A#", 0, major, MUP_ACCIDENTAL_SHARP, 8, sharp + "vi" },
        // The sign and the five bytes of "vii°" need nine bytes: the label goes alone.
        { "Bb", 0, major, MUP_ACCIDENTAL_SHARP, 8, "vii" + o },
        { "Bb", 0, major, MUP_ACCIDENTAL_SHARP, 9, flat + "vii" + o },
        { "Eb", 0, major, MUP_ACCIDENTAL_SHARP, 8, flat + "iii" },
        { "Eb", 0, major, MUP_ACCIDENTAL_SHARP, 4, "iii" },
        // Cut short, the label is never split inside the degree sign.
        { "Bb", 0, major, MUP_ACCIDENTAL_SHARP, 5, "vii" },
        { "Bb", 0, major, MUP_ACCIDENTAL_SHARP, 6, "vii" + o },
        { "Bb", 0, major, MUP_ACCIDENTAL_SHARP, 2, "v" },
        { "Bbm7", 0, major, MUP_ACCIDENTAL_SHARP, 8, "" },
        { "H", 0, major, MUP_ACCIDENTAL_SHARP, 8, "" },
        { "", 0, major, MUP_ACCIDENTAL_SHARP, 8, "" },
        { "Bb", 5, major, MUP_ACCIDENTAL_FLAT, 8, "IV" },
        { "F#", 0, major, MUP_ACCIDENTAL_FLAT, 8, sharp + "IV" },
        { "Gb", 0, major, MUP_ACCIDENTAL_FLAT, 8, flat + "V" },
        // No F among C D E G A: the nearest degree is E, a semitone below.
        { "F", 0, MUP_SCALE_PENTATONIC_MAJOR, MUP_ACCIDENTAL_SHARP, 8, sharp + "III" },
        { "F", 0, scale (12), MUP_ACCIDENTAL_SHARP, 8, "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (degreeOf (c.name, c.key, c.type, c.style, c.len), c.expected)
            << '"' << c.name << "\" key " << int (c.key) << " len " << c.len;
    }
}

// Key 12, a null name and length 0 leave the buffer as it was; a null buffer must not crash.
TEST (DegreeForRoot, WritesNothingForBadArguments)
{
    EXPECT_EQ (degreeOf ("D", 12, MUP_SCALE_MAJOR, MUP_ACCIDENTAL_SHARP), "keep");
    EXPECT_EQ (degreeOf (nullptr, 0, MUP_SCALE_MAJOR, MUP_ACCIDENTAL_SHARP), "keep");
    EXPECT_EQ (degreeOf ("D", 0, MUP_SCALE_MAJOR, MUP_ACCIDENTAL_SHARP, 0), "keep");
    mup_get_degree_for_root_name ("D", 0, MUP_SCALE_MAJOR, MUP_ACCIDENTAL_SHARP, nullptr, 8);
}

// Given a pitch class, the root is spelled in the chosen style first: 10 is A# in sharp style,
// giving sharp vi, and Bb in flat style, giving flat vii with the degree mark. That label needs 9
// bytes, more than 8, hence length 16.
TEST (DegreeForRoot, PitchClassVariantSpellsTheRootInTheGivenStyle)
{
    const auto degree = [] (std::uint8_t root, mup_accidental_style_t style, std::size_t len) {
        char out[16] = "keep";
        mup_get_degree_for_root (root, 0, MUP_SCALE_MAJOR, style, out, len);
        return std::string (out);
    };
    EXPECT_EQ (degree (10, MUP_ACCIDENTAL_SHARP, 8), std::string (kSharpSign) + "vi");
    EXPECT_EQ (degree (10, MUP_ACCIDENTAL_FLAT, 16), std::string (kFlatSign) + "vii" + kDegree);
    EXPECT_EQ (degree (9, MUP_ACCIDENTAL_FLAT, 8), "vi");
    // Root 12 is out of range and writes nothing.
    EXPECT_EQ (degree (12, MUP_ACCIDENTAL_SHARP, 8), "keep");
}

} // namespace
} // namespace mup::test
