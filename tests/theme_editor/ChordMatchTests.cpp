// The chord-symbol parser and the chord-notes matcher of the flat library.
#include "core/mup_qualities.h"
#include "theme_editor/mup_chord_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One parse case: the input text and either the expected root pitch class with a quality code, or
// a failure.
struct NameCase
{
    std::string text;
    int root;         // -1: the parse fails
    const char* code; // short code of the quality
};

// Prints the root pitch class (0 = C) and the quality's short code, so a failure message shows
// what was parsed.
std::string describe (const mup_chord_info_t& c)
{
    return std::to_string (c.root) + " " + mup_quality_get_short_code (c.quality);
}

// "−" U+2212, "Δ" U+0394, "ø" U+00F8, "°" U+00B0.
const std::vector<NameCase> nameCases {
    { "C", 0, "M" },
    { "C  \t", 0, "M" },
    { "  c", 0, "M" },
    { "H", -1, "" },
    { "", -1, "" },
    { "   ", -1, "" },
    { "Bb", 10, "M" },
    { "Cb", 11, "M" },
    { "E#", 5, "M" },
    { "Ebm7", 3, "m7" },
    { "F#dim", 6, "dim" },
    { "CM7", 0, "maj7" },
    { "Cm7", 0, "m7" },
    { "CMIN7", 0, "m7" },
    { "CMAJ", 0, "M" },
    { "CM7B5", 0, "m7b5" },
    { "CM", 0, "M" },
    { "Cm", 0, "m" },
    { "Cm7(b9)", 0, "m7" },
    { "Cm7 (add 11)", 0, "m7" },
    { "C(add9)", 0, "M" },
    { "C+", 0, "aug" },
    { "C++", -1, "" },
    { "C+7", 0, "aug7" },
    { "C\xC3\xB8", 0, "m7b5" },
    { "C\xC2\xB0", 0, "dim" },
    { "C\xE2\x88\x92\xCE\x94"
      "7",
      0, "mmaj7" },
    { "C\xCE\x94"
      "7",
      0, "maj7" },
    { "C\xE2\x88\x92", 0, "m" },
    { "Csus", 0, "sus4" },
    { "CO7", 0, "dim7" },
    { "C7#9", 0, "7#9" },
    { "C7#11", 0, "7#11" },
    { "Cxyz", -1, "" },
};

} // namespace

TEST (ChordMatchFromName, ReadsRootsAccidentalsAndQualityAliases)
{
    for (const auto& c : nameCases)
    {
        mup_chord_info_t chord {};
        // The count is preset so that the test can see a failed parse reset it to 0.
        chord.count = 99;
        const int ok = mup_chord_match_from_name (c.text.c_str(), &chord);
        // Failures include letters outside A to G, empty or blank text, a doubled "+" and unknown
        // quality text.
        if (c.root < 0)
        {
            EXPECT_EQ (ok, 0) << "'" << c.text << "' gave " << describe (chord);
            EXPECT_EQ (chord.count, 0) << c.text;
            continue;
        }
        ASSERT_EQ (ok, 1) << "'" << c.text << "'";
        EXPECT_EQ (describe (chord), std::to_string (c.root) + " " + c.code) << "'" << c.text << "'";
        // Parsing a name leaves degree empty.
        EXPECT_EQ (chord.degree[0], '\0');
    }
}

TEST (ChordMatchFromName, AQualityTextOf31BytesIsReadAnd32BytesFail)
{
    // The length counts everything after the root, the parenthesised tail and the blanks before
    // it included; only trailing blanks are left out.
    mup_chord_info_t chord {};
    // After the root C come 3 + 25 + 4 = 31 bytes, the longest quality text accepted; one more
    // blank makes 32 and the parse fails.
    const std::string at31 = "Cm7" + std::string (25, ' ') + "(b9)";
    ASSERT_EQ (at31.size() - 1, 31u);
    EXPECT_EQ (mup_chord_match_from_name (at31.c_str(), &chord), 1);
    EXPECT_EQ (chord.quality, MUP_QUALITY_MIN7);

    const std::string at32 = "Cm7" + std::string (26, ' ') + "(b9)";
    chord.count = 5;
    EXPECT_EQ (mup_chord_match_from_name (at32.c_str(), &chord), 0);
    EXPECT_EQ (chord.count, 0);

    // Forty trailing blanks are trimmed first, so they do not count toward the limit.
    const std::string trailing = "Cm7" + std::string (40, ' ');
    EXPECT_EQ (mup_chord_match_from_name (trailing.c_str(), &chord), 1);
}

TEST (ChordMatchFromName, FillsNotesAndIntervalsFromTheQuality)
{
    mup_chord_info_t chord {};
    ASSERT_EQ (mup_chord_match_from_name ("Bbmaj7", &chord), 1);
    ASSERT_EQ (chord.count, 4);
    // Bb is pitch class 10, and adding the maj7 intervals 0, 4, 7, 11 gives 10, 14, 17, 21, which
    // reduce mod 12 to 10, 2, 5, 9.
    const std::uint8_t notes[] = { 10, 2, 5, 9 };
    const std::uint8_t intervals[] = { 0, 4, 7, 11 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (chord.notes[i], notes[i]) << i;
        EXPECT_EQ (chord.intervals[i], intervals[i]) << i;
    }

    // A thirteenth has seven tones; compound intervals stay compound.
    ASSERT_EQ (mup_chord_match_from_name ("G13", &chord), 1);
    EXPECT_EQ (chord.count, 7);
    EXPECT_GT (chord.intervals[6], 12);
    // Notes reduce mod 12 from the root G (7), while the interval keeps its value above 12.
    EXPECT_EQ (chord.notes[6], (7 + chord.intervals[6]) % 12);
}

TEST (ChordMatchFromName, NullArgumentsFail)
{
    mup_chord_info_t chord {};
    // A null name fails and still clears the count; a null output pointer also fails.
    chord.count = 3;
    EXPECT_EQ (mup_chord_match_from_name (nullptr, &chord), 0);
    EXPECT_EQ (chord.count, 0);
    EXPECT_EQ (mup_chord_match_from_name ("C", nullptr), 0);
}

TEST (ChordMatchFromNotes, ScoresAndTieBreaks)
{
    struct Case
    {
        std::vector<std::uint8_t> notes;
        int found;
        int root;
        const char* code;
        int confidence;
    };
    // Confidence runs from 0 to 100, and below the threshold nothing is reported. A missing tone
    // lowers it, as in the C–E dyad, and two qualities with the same score are decided by their
    // index. The lowest note played need not be the root: A C E G is read as A minor seventh.
    const Case cases[] = {
        { { 0, 4, 7 }, 1, 0, "M", 100 },
        { { 7, 0, 4 }, 1, 0, "M", 100 },     // order does not matter
        { { 0, 4 }, 1, 0, "M", 65 },         // (200 - 5) / 3; augmented ties and loses on its index
        { { 0 }, 0, 0, "", 0 },              // 95 / 3 = 30: too unsure
        { { 9, 0, 4, 7 }, 1, 9, "m7", 100 }, // A C E G: the root must be played
        { { 2, 5, 9, 0 }, 1, 2, "m7", 100 },
        { { 0, 4, 7, 10, 1 }, 1, 0, "7b9", 100 },
    };
    for (const auto& c : cases)
    {
        mup_chord_info_t chord {};
        // Preset confidence values show that the matcher always writes it, even when it finds
        // nothing.
        std::uint8_t confidence = 77;
        const int found = mup_chord_match_from_notes (c.notes.data(), c.notes.size(), &chord, &confidence);
        EXPECT_EQ (found, c.found) << ::testing::PrintToString (c.notes);
        EXPECT_EQ ((int) confidence, c.confidence) << ::testing::PrintToString (c.notes);
        if (found == 1)
            EXPECT_EQ (describe (chord), std::to_string (c.root) + " " + c.code) << ::testing::PrintToString (c.notes);
        else
            EXPECT_EQ (chord.count, 0);
    }
}

TEST (ChordMatchFromNotes, EmptyOrNullInputsFindNothing)
{
    mup_chord_info_t chord {};
    std::uint8_t confidence = 9;
    const std::uint8_t notes[] = { 0, 4, 7 };
    // Null notes, zero notes or a null chord all find nothing, and a given confidence is set to 0.
    EXPECT_EQ (mup_chord_match_from_notes (nullptr, 3, &chord, &confidence), 0);
    EXPECT_EQ (confidence, 0);
    EXPECT_EQ (mup_chord_match_from_notes (notes, 0, &chord, nullptr), 0);
    EXPECT_EQ (mup_chord_match_from_notes (notes, 3, nullptr, &confidence), 0);

    // Values that are no pitch class never match a chord tone.
    const std::uint8_t noise[] = { 0, 4, 7, 255 };
    ASSERT_EQ (mup_chord_match_from_notes (noise, 4, &chord, &confidence), 1);
    EXPECT_EQ (chord.quality, MUP_QUALITY_MAJOR);
    // The extra 255 matches no chord tone, so C major is still found, only with a confidence below
    // 100.
    EXPECT_EQ (confidence, (300 - 20) / 3);
}

TEST (ChordMatchFromNotes, RepeatedNotesDoNotHideMissingTones)
{
    // Playing C three times does not count as E and G, so the triad is found but is not certain.
    const std::uint8_t repeated[] = { 0, 0, 0 };
    mup_chord_info_t chord {};
    std::uint8_t confidence = 0;
    ASSERT_EQ (mup_chord_match_from_notes (repeated, 3, &chord, &confidence), 1);
    EXPECT_LT (confidence, 100); // E and G were never played
}

TEST (StrEqCi, FoldsAsciiLettersOnly)
{
    // Equal only when the whole strings match; a prefix of the other string does not count.
    EXPECT_EQ (str_eq_ci ("MAJ7", "maj7"), 1);
    EXPECT_EQ (str_eq_ci ("maj", "maj7"), 0);
    EXPECT_EQ (str_eq_ci ("maj7", "maj"), 0);
    EXPECT_EQ (str_eq_ci ("", ""), 1);
    // Bytes outside A to Z are compared as they are, so these UTF-8 forms of Ø and ø differ.
    EXPECT_EQ (str_eq_ci ("\xC3\x98", "\xC3\xB8"), 0); // Ø and ø differ: only A..Z fold
    // A null on either side compares unequal.
    EXPECT_EQ (str_eq_ci ("m", nullptr), 0);
    EXPECT_EQ (str_eq_ci (nullptr, "m"), 0);
}
