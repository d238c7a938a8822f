// The 35 chord qualities of the flat library: codes, intervals, symbols, names and the buffer rules
// of the text functions.
#include "core/mup_qualities.h"

#include "CoreTestText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mup::test
{
namespace
{

// Expected data for one quality: its short code, its intervals in semitones above the root, its
// plain and jazz symbols, and its spelled name. The test reads a row by its position, so row i
// must describe quality value i.
struct QualityCase
{
    const char* code;
    std::vector<int> intervals;
    std::string plain;
    std::string jazz;
    const char* spelled;
};

// Turns a C string constant into std::string. Here it wraps kHalfDim, the jazz symbol of m7b5.
std::string s (const char* text)
{
    return text;
}

const std::vector<QualityCase>& qualityCases()
{
    // String copies of the symbol constants, so that they can be joined with + into symbols such
    // as D + "7".
    const std::string D = kDelta;
    const std::string minus = kMinus;
    const std::string deg = kDegree;
    // The table is built once, on first call. Its rows follow the enum order from M (value 0) to
    // 7alt (value 34), which is why the lookups later in this file can use value 34 for "7alt" and
    // 9 for "mmaj7". aug7 and 7#5 share their intervals but keep separate codes.
    static const std::vector<QualityCase> cases = {
        { "M", { 0, 4, 7 }, "", D, "Major" },
        { "m", { 0, 3, 7 }, "min", minus, "minor" },
        { "dim", { 0, 3, 6 }, deg, deg, "Diminished" },
        { "aug", { 0, 4, 8 }, "+", "+", "Augmented" },
        { "7", { 0, 4, 7, 10 }, "7", "7", "7" },
        { "m7", { 0, 3, 7, 10 }, "min7", minus + "7", "minor 7" },
        { "maj7", { 0, 4, 7, 11 }, D + "7", D + "7", "major 7" },
        { "dim7", { 0, 3, 6, 9 }, deg + "7", deg + "7", "diminished 7" },
        { "m7b5", { 0, 3, 6, 10 }, "min7b5", s (kHalfDim), "minor 7b5" },
        { "mmaj7", { 0, 3, 7, 11 }, "min" + D + "7", minus + D + "7", "minor major 7" },
        { "aug7", { 0, 4, 8, 10 }, "+7", "+7", "augmented 7" },
        { "augmaj7", { 0, 4, 8, 11 }, "+" + D + "7", "+" + D + "7", "augmented major 7" },
        { "sus2", { 0, 2, 7 }, "sus2", "sus2", "sus2" },
        { "sus4", { 0, 5, 7 }, "sus4", "sus4", "sus4" },
        { "6", { 0, 4, 7, 9 }, "6", "6", "major 6" },
        { "m6", { 0, 3, 7, 9 }, "min6", minus + "6", "minor 6" },
        { "add9", { 0, 4, 7, 14 }, "add9", "add9", "add 9" },
        { "madd9", { 0, 3, 7, 14 }, "minadd9", minus + "add9", "minor add 9" },
        { "9", { 0, 4, 7, 10, 14 }, "9", "9", "9" },
        { "maj9", { 0, 4, 7, 11, 14 }, D + "9", D + "9", "major 9" },
        { "m9", { 0, 3, 7, 10, 14 }, "min9", minus + "9", "minor 9" },
        { "7sus4", { 0, 5, 7, 10 }, "7sus4", "7sus4", "7sus4" },
        { "11", { 0, 4, 7, 10, 14, 17 }, "11", "11", "11" },
        { "m11", { 0, 3, 7, 10, 14, 17 }, "min11", minus + "11", "minor 11" },
        { "13", { 0, 4, 7, 10, 14, 17, 21 }, "13", "13", "13" },
        { "maj13", { 0, 4, 7, 11, 14, 17, 21 }, D + "13", D + "13", "major 13" },
        { "m13", { 0, 3, 7, 10, 14, 17, 21 }, "min13", minus + "13", "minor 13" },
        { "7b5", { 0, 4, 6, 10 }, "7b5", "7b5", "7b5" },
        { "7#5", { 0, 4, 8, 10 }, "7#5", "7#5", "7#5" },
        { "7b9", { 0, 4, 7, 10, 13 }, "7b9", "7b9", "7b9" },
        { "7#9", { 0, 4, 7, 10, 15 }, "7#9", "7#9", "7#9" },
        { "7#11", { 0, 4, 7, 10, 18 }, "7#11", "7#11", "7#11" },
        { "7b13", { 0, 4, 7, 10, 20 }, "7b13", "7b13", "7b13" },
        { "7#5b9", { 0, 4, 8, 10, 13 }, "7#5b9", "7#5b9", "7#5b9" },
        { "7alt", { 0, 4, 10, 13, 15, 18, 20 }, "7alt", "7alt", "altered" },
    };
    return cases;
}

// Casts any number to a quality, including values past the table, so the rejection tests can pass
// them in.
mup_chord_quality_t quality (std::uint32_t value)
{
    return static_cast<mup_chord_quality_t> (value);
}

TEST (Qualities, EveryQualityHasItsCodeIntervalsSymbolsAndName)
{
    // The table must cover exactly MUP_QUALITY_COUNT values. Otherwise indexing it by enum value
    // would go out of range or skip qualities.
    ASSERT_EQ (qualityCases().size(), MUP_QUALITY_COUNT);
    for (std::uint32_t value = 0; value < MUP_QUALITY_COUNT; ++value)
    {
        const auto& c = qualityCases()[value];
        const auto q = quality (value);
        SCOPED_TRACE (c.code);

        EXPECT_STREQ (mup_quality_get_short_code (q), c.code);
        EXPECT_EQ (mup_quality_from_short_code (c.code), q);
        EXPECT_EQ (mup_quality_get_note_count (q), c.intervals.size());
        // Triad and seventh are decided by note count alone. A five-note 7b9 is neither, and a
        // four-note 6 or 7b5 counts as a seventh.
        EXPECT_EQ (mup_quality_is_triad (q), c.intervals.size() == 3);
        EXPECT_EQ (mup_quality_is_seventh (q), c.intervals.size() == 4);

        // Seven slots fit the largest chords here: 13, maj13, m13 and 7alt.
        std::uint8_t intervals[7];
        std::uint8_t count = 0;
        ASSERT_EQ (mup_quality_get_intervals (q, intervals, 7, &count), MUP_OK);
        EXPECT_EQ (std::vector<int> (intervals, intervals + count), c.intervals);

        // Eight bytes hold every symbol, also after the triangle replacement.
        char buf[8];
        EXPECT_EQ (mup_quality_format_symbol (q, buf, sizeof buf, 0), MUP_OK);
        EXPECT_EQ (buf, c.plain);
        EXPECT_EQ (mup_quality_format_symbol (q, buf, sizeof buf, 1), MUP_OK);
        EXPECT_EQ (buf, c.jazz);
        // Flag value 3 switches on the triangle in the display-flag cases below, so in both plain
        // and jazz style no delta may remain in an 8-byte buffer.
        for (const int jazz : { 0, 1 })
        {
            EXPECT_EQ (mup_quality_format_symbol_ex (q, buf, sizeof buf, jazz, 3), MUP_OK);
            EXPECT_EQ (std::strstr (buf, kDelta), nullptr) << buf;
        }

        // 40 bytes holds any spelled name in the table; the longest, "augmented major 7", needs 18
        // with its terminator.
        char name[40];
        EXPECT_EQ (mup_quality_get_spelled_name (q, name, sizeof name), MUP_OK);
        EXPECT_STREQ (name, c.spelled);
    }
}

TEST (Qualities, ValuesOutsideTheTableAreRejected)
{
    // 35 is one past the last quality; the larger values and the all-ones value test the same
    // bound.
    for (const std::uint32_t value : { 35u, 36u, 1000u, 0xFFFFFFFFu })
    {
        const auto q = quality (value);
        SCOPED_TRACE (value);
        EXPECT_EQ (mup_quality_get_note_count (q), 0);
        EXPECT_FALSE (mup_quality_is_triad (q));
        EXPECT_FALSE (mup_quality_is_seventh (q));
        EXPECT_STREQ (mup_quality_get_short_code (q), "?");

        std::uint8_t intervals[7];
        // The count starts at 99 so that the check below shows a rejected call leaves it
        // untouched.
        std::uint8_t count = 99;
        EXPECT_EQ (mup_quality_get_intervals (q, intervals, 7, &count), MUP_ERR_BAD_ARGUMENT);
        EXPECT_EQ (count, 99);

        // The buffer starts as "keep". A rejected format_symbol still writes an empty string into
        // it, which the STREQ below checks.
        char buf[8] = "keep";
        EXPECT_EQ (mup_quality_format_symbol (q, buf, sizeof buf, 0), MUP_ERR_BAD_ARGUMENT);
        EXPECT_STREQ (buf, "");
        EXPECT_EQ (mup_quality_get_spelled_name (q, buf, sizeof buf), MUP_ERR_BAD_ARGUMENT);
        EXPECT_EQ (mup_quality_format_symbol_ex (q, buf, sizeof buf, 0, 3), MUP_ERR_BAD_ARGUMENT);
        EXPECT_EQ (mup_quality_get_spelled_name_ex (q, buf, sizeof buf, 2), MUP_ERR_BAD_ARGUMENT);
    }
}

TEST (Qualities, ShortCodesMatchExactly)
{
    // Matching is exact and case-sensitive, with no trimming. Any code that is not in the table,
    // such as "Maj7", " m" or "", gives value 35, one past the table.
    const std::pair<const char*, std::uint32_t> cases[] = {
        { "7alt", 34 },
        { "mmaj7", 9 },
        { "Maj7", 35 },
        { "minMaj7", 35 },
        { "MAJ7", 35 },
        { " m", 35 },
        { "m ", 35 },
        { "", 35 },
        { "maj", 35 },
    };
    for (const auto& [code, value] : cases)
        EXPECT_EQ (mup_quality_from_short_code (code), quality (value)) << '"' << code << '"';
    EXPECT_EQ (mup_quality_from_short_code (nullptr), MUP_QUALITY_NONE);
}

TEST (Qualities, IntervalsNeedRoomForTheWholeChord)
{
    // 13 has seven intervals. A capacity of 6 is refused without touching count; a capacity of 7
    // succeeds and sets count to 7.
    std::uint8_t intervals[7];
    std::uint8_t count = 99;
    EXPECT_EQ (mup_quality_get_intervals (MUP_QUALITY_DOM13, intervals, 6, &count),
               MUP_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ (count, 99);
    EXPECT_EQ (mup_quality_get_intervals (MUP_QUALITY_DOM13, intervals, 7, &count), MUP_OK);
    EXPECT_EQ (count, 7);
    // A null interval buffer or a null count pointer is a bad argument, not a crash.
    EXPECT_EQ (mup_quality_get_intervals (MUP_QUALITY_MAJOR, nullptr, 7, &count), MUP_ERR_BAD_ARGUMENT);
    EXPECT_EQ (mup_quality_get_intervals (MUP_QUALITY_MAJOR, intervals, 7, nullptr),
               MUP_ERR_BAD_ARGUMENT);
}

TEST (Qualities, TextFunctionsNeedRoomForTheTerminator)
{
    // len is the buffer size handed to the call, terminator included, and text is what the buffer
    // must hold afterwards.
    struct Case
    {
        mup_chord_quality_t quality;
        int jazz;
        std::size_t len;
        int result;
        std::string text;
    };
    // When the symbol does not fit, the call fails and leaves an empty string rather than "keep"
    // or a cut-off symbol. "minadd9" has 7 characters and needs 8 bytes. The empty plain major
    // symbol fits in 1 byte, but the jazz major (delta) does not fit in 2.
    const Case cases[] = {
        { MUP_QUALITY_MINOR, 0, 3, MUP_ERR_BUFFER_TOO_SMALL, "" }, // "min" needs four bytes
        { MUP_QUALITY_MINOR, 0, 4, MUP_OK, "min" },
        { MUP_QUALITY_MINOR, 1, 3, MUP_ERR_BUFFER_TOO_SMALL, "" }, // the minus sign is three bytes
        { MUP_QUALITY_MINOR, 1, 4, MUP_OK, kMinus },
        { MUP_QUALITY_MAJOR, 0, 1, MUP_OK, "" },
        { MUP_QUALITY_MAJOR, 1, 2, MUP_ERR_BUFFER_TOO_SMALL, "" },
        { MUP_QUALITY_MINADD9, 0, 7, MUP_ERR_BUFFER_TOO_SMALL, "" },
        { MUP_QUALITY_MINADD9, 0, 8, MUP_OK, "minadd9" },
    };
    for (const auto& c : cases)
    {
        char buf[16] = "keep";
        EXPECT_EQ (mup_quality_format_symbol (c.quality, buf, c.len, c.jazz), c.result)
            << c.quality << " jazz " << c.jazz << " len " << c.len;
        EXPECT_EQ (std::string (buf), c.text);
    }

    // A null buffer or a zero length is a bad argument. With length 0 nothing is written, so
    // "keep" survives.
    char buf[8] = "keep";
    EXPECT_EQ (mup_quality_format_symbol (MUP_QUALITY_MAJOR, nullptr, 8, 0), MUP_ERR_BAD_ARGUMENT);
    EXPECT_EQ (mup_quality_format_symbol (MUP_QUALITY_MAJOR, buf, 0, 0), MUP_ERR_BAD_ARGUMENT);
    EXPECT_STREQ (buf, "keep");
    // "minor 7" is seven characters, so 7 bytes leave no room for the terminator and 8 are needed.
    EXPECT_EQ (mup_quality_get_spelled_name (MUP_QUALITY_MIN7, buf, 7), MUP_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ (mup_quality_get_spelled_name (MUP_QUALITY_MIN7, buf, 8), MUP_OK);
    EXPECT_STREQ (buf, "minor 7");
}

// The triangle flag only swaps the delta for the longer triangle when the result still fits;
// otherwise the shorter delta form is kept.
TEST (Qualities, DisplayFlagsReplaceOnlyWhatFits)
{
    const std::string D = kDelta;
    const std::string T = kTriangle;
    struct Case
    {
        mup_chord_quality_t quality;
        int jazz;
        std::uint32_t flags;
        std::size_t len;
        int result;
        std::string text;
    };
    // Worked sizes for maj7: 5 bytes hold triangle, "7" and terminator; 4 bytes only hold delta,
    // "7" and terminator; 3 bytes hold neither. minMaj7 in jazz style fits with the triangle in 8
    // bytes but falls back to the delta in 7. maj9 with only MUP_SYMBOL_CAPITAL_MAJ, and maj13
    // with no flags, keep the delta; min7b5 has no delta to replace.
    const Case cases[] = {
        { MUP_QUALITY_MAJ7, 0, MUP_SYMBOL_WHITE_TRIANGLE, 8, MUP_OK, T + "7" },
        { MUP_QUALITY_MAJ7, 0, MUP_SYMBOL_WHITE_TRIANGLE, 5, MUP_OK, T + "7" },
        // The triangle is one byte longer: with four bytes the delta stays and the call succeeds.
        { MUP_QUALITY_MAJ7, 0, MUP_SYMBOL_WHITE_TRIANGLE, 4, MUP_OK, D + "7" },
        // Three bytes cannot hold the delta, the seven and the terminator at all.
        { MUP_QUALITY_MAJ7, 0, MUP_SYMBOL_WHITE_TRIANGLE, 3, MUP_ERR_BUFFER_TOO_SMALL, "" },
        { MUP_QUALITY_MAJOR, 1, MUP_SYMBOL_WHITE_TRIANGLE, 8, MUP_OK, T },
        { MUP_QUALITY_MINMAJ7, 0, 3, 8, MUP_OK, "min" + T + "7" },
        { MUP_QUALITY_MINMAJ7, 1, 1, 8, MUP_OK, kMinus + T + "7" },
        { MUP_QUALITY_MINMAJ7, 1, 1, 7, MUP_OK, kMinus + D + "7" },
        { MUP_QUALITY_MAJ9, 0, MUP_SYMBOL_CAPITAL_MAJ, 8, MUP_OK, D + "9" },
        { MUP_QUALITY_MAJ13, 1, 0, 8, MUP_OK, D + "13" },
        { MUP_QUALITY_MIN7B5, 0, 3, 8, MUP_OK, "min7b5" },
    };
    for (const auto& c : cases)
    {
        char buf[16] = "keep";
        EXPECT_EQ (mup_quality_format_symbol_ex (c.quality, buf, c.len, c.jazz, c.flags), c.result)
            << c.quality << " flags " << c.flags << " len " << c.len;
        EXPECT_EQ (std::string (buf), c.text) << c.quality << " flags " << c.flags << " len " << c.len;
    }
}

TEST (Qualities, SpelledNamesCanStartWithACapital)
{
    // Only MUP_SPELLED_CAPITALISE raises the first letter; flag value 1 leaves the name as it is.
    // A name that starts with a digit, "7", cannot change.
    const std::tuple<mup_chord_quality_t, std::uint32_t, const char*> cases[] = {
        { MUP_QUALITY_MIN7, MUP_SPELLED_CAPITALISE, "Minor 7" },
        { MUP_QUALITY_MIN7, 0, "minor 7" },
        { MUP_QUALITY_MIN7, 1, "minor 7" },
        { MUP_QUALITY_MAJOR, MUP_SPELLED_CAPITALISE, "Major" },
        { MUP_QUALITY_DIM7, MUP_SPELLED_CAPITALISE, "Diminished 7" },
        { MUP_QUALITY_DOM7, MUP_SPELLED_CAPITALISE, "7" },
        { MUP_QUALITY_DOM7ALT, MUP_SPELLED_CAPITALISE, "Altered" },
    };
    for (const auto& [q, flags, expected] : cases)
    {
        char buf[40];
        EXPECT_EQ (mup_quality_get_spelled_name_ex (q, buf, sizeof buf, flags), MUP_OK);
        EXPECT_STREQ (buf, expected);
    }
    // "minor 7" cannot fit in 4 bytes, so the call fails and empties the buffer rather than
    // leaving "abc".
    char small[4] = "abc";
    EXPECT_EQ (mup_quality_get_spelled_name_ex (MUP_QUALITY_MIN7, small, sizeof small, 2),
               MUP_ERR_BUFFER_TOO_SMALL);
    EXPECT_STREQ (small, "");
}

} // namespace
} // namespace mup::test
