// The twelve scale types of the flat library: names, note counts, pitches and triad qualities.
#include "core/mup_scales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using Q = mup_chord_quality_t;
// Short names for the four triad qualities keep each table row on one line.
constexpr Q Maj = MUP_QUALITY_MAJOR;
constexpr Q Min = MUP_QUALITY_MINOR;
constexpr Q Dim = MUP_QUALITY_DIM;
constexpr Q Aug = MUP_QUALITY_AUG;

// One scale's expected data. The intervals are pitch classes from root 0, and triads stays empty
// for the scales whose triad call must return nothing.
struct ScaleCase
{
    mup_scale_type_t type;
    const char* name;
    std::vector<int> intervals;
    std::vector<Q> triads; // empty: the scale has no triad data
};

const std::vector<ScaleCase>& scaleCases()
{
    // Rows follow the enum order, values 0..11. Value 12, used as the bad type below, is the first
    // value past them.
    static const std::vector<ScaleCase> cases = {
        { MUP_SCALE_MAJOR, "Major", { 0, 2, 4, 5, 7, 9, 11 }, { Maj, Min, Min, Maj, Maj, Min, Dim } },
        { MUP_SCALE_NATURAL_MINOR, "Natural Minor", { 0, 2, 3, 5, 7, 8, 10 }, { Min, Dim, Maj, Min, Min, Maj, Maj } },
        { MUP_SCALE_HARMONIC_MINOR, "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 }, { Min, Dim, Aug, Min, Maj, Maj, Dim } },
        { MUP_SCALE_MELODIC_MINOR, "Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 }, { Min, Min, Aug, Maj, Maj, Dim, Dim } },
        { MUP_SCALE_PENTATONIC_MAJOR, "Pentatonic Major", { 0, 2, 4, 7, 9 }, {} },
        { MUP_SCALE_PENTATONIC_MINOR, "Pentatonic Minor", { 0, 3, 5, 7, 10 }, {} },
        { MUP_SCALE_BLUES, "Blues", { 0, 3, 5, 6, 7, 10 }, {} },
        { MUP_SCALE_DORIAN, "Dorian", { 0, 2, 3, 5, 7, 9, 10 }, { Min, Min, Maj, Maj, Min, Dim, Maj } },
        { MUP_SCALE_PHRYGIAN, "Phrygian", { 0, 1, 3, 5, 7, 8, 10 }, { Min, Maj, Maj, Min, Dim, Maj, Min } },
        { MUP_SCALE_LYDIAN, "Lydian", { 0, 2, 4, 6, 7, 9, 11 }, { Maj, Maj, Min, Dim, Maj, Min, Min } },
        { MUP_SCALE_MIXOLYDIAN, "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 }, { Maj, Min, Dim, Maj, Min, Min, Maj } },
        { MUP_SCALE_LOCRIAN, "Locrian", { 0, 1, 3, 5, 6, 8, 10 }, { Dim, Maj, Min, Min, Maj, Maj, Min } },
    };
    return cases;
}

// Asks for up to max pitches from the given root. The count starts at 99 and the copy is clamped
// to the 7 slots of out, so it never reads past the array whatever count comes back.
std::vector<int> pitches (mup_scale_type_t scale, std::uint8_t root, std::uint8_t max = 7)
{
    std::uint8_t out[7] = {};
    std::uint8_t count = 99;
    mup_scale_get_pitches (scale, root, out, max, &count);
    return std::vector<int> (out, out + std::min<std::uint8_t> (count, 7));
}

TEST (Scales, EveryTypeHasItsNameNotesAndTriads)
{
    ASSERT_EQ (scaleCases().size(), MUP_SCALE_TYPE_COUNT);
    for (const auto& c : scaleCases())
    {
        SCOPED_TRACE (c.name);
        EXPECT_STREQ (mup_scale_get_name (c.type), c.name);
        EXPECT_EQ (mup_scale_get_note_count (c.type), c.intervals.size());
        EXPECT_EQ (mup_is_scale_heptatonic (c.type), c.intervals.size() == 7);
        // With root 0 the pitches equal the scale's intervals.
        EXPECT_EQ (pitches (c.type, 0), c.intervals);

        Q triads[7];
        std::uint8_t count = 99;
        mup_scale_get_triad_qualities (c.type, triads, 7, &count);
        EXPECT_EQ (std::vector<Q> (triads, triads + count), c.triads);
    }
}

TEST (Scales, PitchesWrapAroundTheOctaveAndStopAtMax)
{
    // From root 9, major adds 0, 2 and 4, and wraps 9 + 4 = 13 to 1. max 3 stops after three
    // pitches.
    EXPECT_EQ (pitches (MUP_SCALE_MAJOR, 9, 3), (std::vector<int> { 9, 11, 1 }));
    EXPECT_EQ (pitches (MUP_SCALE_BLUES, 0), (std::vector<int> { 0, 3, 5, 6, 7, 10 }));
    // Locrian from B: 11 + 1 = 12 wraps to 0, 11 + 3 = 14 to 2, and so on.
    EXPECT_EQ (pitches (MUP_SCALE_LOCRIAN, 11), (std::vector<int> { 11, 0, 2, 4, 5, 7, 9 }));
    // A max of 200, above the scale's five notes, still gives exactly five.
    EXPECT_EQ (pitches (MUP_SCALE_PENTATONIC_MINOR, 9, 200), (std::vector<int> { 9, 0, 2, 4, 7 }));
}

TEST (Scales, BadArgumentsGiveNothing)
{
    const auto badType = static_cast<mup_scale_type_t> (12);
    EXPECT_TRUE (pitches (badType, 0).empty());
    EXPECT_TRUE (pitches (static_cast<mup_scale_type_t> (0xFFFFFFFF), 0).empty());
    // Roots must be pitch classes 0..11, so root 12 gives no pitches, as does max 0.
    EXPECT_TRUE (pitches (MUP_SCALE_MAJOR, 12).empty());
    EXPECT_TRUE (pitches (MUP_SCALE_MAJOR, 0, 0).empty());
    EXPECT_EQ (mup_scale_get_name (badType), nullptr);
    EXPECT_EQ (mup_scale_get_note_count (badType), 0);
    EXPECT_FALSE (mup_is_scale_heptatonic (badType));

    // A null output buffer sets the count to 0. The call with a null count pointer only has to
    // return without touching memory.
    std::uint8_t count = 99;
    mup_scale_get_pitches (MUP_SCALE_MAJOR, 0, nullptr, 7, &count);
    EXPECT_EQ (count, 0);
    std::uint8_t out[7];
    mup_scale_get_pitches (MUP_SCALE_MAJOR, 0, out, 7, nullptr);

    Q triads[7];
    count = 99;
    mup_scale_get_triad_qualities (badType, triads, 7, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    mup_scale_get_triad_qualities (MUP_SCALE_MAJOR, nullptr, 7, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    // Each bad input to the triad call sets count to 0: an unknown type, a null buffer or a max of
    // 0.
    mup_scale_get_triad_qualities (MUP_SCALE_MAJOR, triads, 0, &count);
    EXPECT_EQ (count, 0);
    mup_scale_get_triad_qualities (MUP_SCALE_MAJOR, triads, 7, nullptr);
}

TEST (Scales, TriadQualitiesStopAtMaxAndAreAbsentForFiveAndSixNoteScales)
{
    Q triads[7];
    std::uint8_t count = 0;
    // max 3 returns the first three harmonic minor triads; pentatonic minor, being five notes,
    // gives none.
    mup_scale_get_triad_qualities (MUP_SCALE_HARMONIC_MINOR, triads, 3, &count);
    EXPECT_EQ (std::vector<Q> (triads, triads + count), (std::vector<Q> { Min, Dim, Aug }));
    mup_scale_get_triad_qualities (MUP_SCALE_PENTATONIC_MINOR, triads, 7, &count);
    EXPECT_EQ (count, 0);
}

} // namespace
