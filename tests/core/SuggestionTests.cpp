// The flat chord-suggestion engine: the functional algorithm's chords and labels, the category
// helpers, merging and ordering, the per-algorithm quota, the random source and the row text.
#include "core/mup_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// Short aliases keep the expected-row tables on one line each; lowercase m is the minor quality
// and is distinct from M.
constexpr mup_chord_quality_t M = MUP_QUALITY_MAJOR;
constexpr mup_chord_quality_t m = MUP_QUALITY_MINOR;
constexpr mup_chord_quality_t dim = MUP_QUALITY_DIM;
constexpr mup_chord_quality_t dom7 = MUP_QUALITY_DOM7;

// A comparable copy of the identifying fields of a suggestion. The label is held as std::string,
// so the defaulted == compares text rather than pointers, and a whole expected table can be
// checked with one EXPECT_EQ.
struct Row
{
    int root;
    mup_chord_quality_t quality;
    mup_suggestion_category_t category;
    std::string label;

    bool operator== (const Row&) const = default;
};

// Lets gtest print Row values when a table comparison fails; the quality is shown by its short
// code so mismatches stay readable.
std::ostream& operator<< (std::ostream& os, const Row& r)
{
    return os << "{" << r.root << " " << mup_quality_get_short_code (r.quality) << " cat "
              << r.category << " " << r.label << "}";
}

// Builds a three-note chord record from a root and a quality. Minor and diminished get a minor
// third (3), diminished also gets a diminished fifth (6), and anything else gets 4 and 7. Example:
// triad (9, m) gives intervals 0, 3, 7 and notes 9, (9+3)%12 = 0 and (9+7)%12 = 4. Only three note
// and interval slots are written; the rest stay zero from the value-initialisation.
mup_chord_info_t triad (std::uint8_t root, mup_chord_quality_t quality)
{
    mup_chord_info_t c {};
    c.root = root;
    c.quality = quality;
    c.count = 3;
    const std::uint8_t third = quality == m || quality == dim ? 3 : 4;
    const std::uint8_t fifth = quality == dim ? 6 : 7;
    const std::uint8_t intervals[3] = { 0, third, fifth };
    for (int i = 0; i < 3; ++i)
    {
        c.intervals[i] = intervals[i];
        c.notes[i] = static_cast<std::uint8_t> ((root + intervals[i]) % 12);
    }
    return c;
}

// Calls mup_get_suggestions into a buffer of capacity rows, then shrinks the vector to the count
// the engine reports. An empty context passes a possibly null data() with size 0. The default 40
// leaves room above the twenty rows of the C major table.
std::vector<mup_suggestion_t> functional (std::uint8_t key, mup_scale_type_t scale,
                                          std::vector<mup_chord_info_t> context = {},
                                          int sevenths = 0, std::uint8_t capacity = 40)
{
    std::vector<mup_suggestion_t> rows (capacity);
    std::uint8_t count = 0;
    mup_get_suggestions (key, scale, context.data(), static_cast<std::uint8_t> (context.size()),
                         sevenths, rows.data(), capacity, &count);
    rows.resize (count);
    return rows;
}

// The same wrapper for the merged engine, adding the random source and randomness amount. The
// default 192 matches the row bound asserted in RowsAreSortedAndUniquePerAlgorithm.
std::vector<mup_suggestion_t> all (std::uint8_t key, mup_scale_type_t scale,
                                   std::vector<mup_chord_info_t> context = {}, int sevenths = 0,
                                   mup_rng_t* rng = nullptr, std::uint8_t randomness = 0,
                                   std::uint8_t capacity = 192)
{
    std::vector<mup_suggestion_t> rows (capacity);
    std::uint8_t count = 0;
    mup_get_all_suggestions (key, scale, context.data(), static_cast<std::uint8_t> (context.size()),
                             sevenths, rng, randomness, rows.data(), capacity, &count);
    rows.resize (count);
    return rows;
}

// Keeps only the rows of one category as Row values. A null label becomes an empty string, because
// std::string cannot be built from a null pointer.
std::vector<Row> rowsOf (const std::vector<mup_suggestion_t>& rows,
                         mup_suggestion_category_t category)
{
    std::vector<Row> out;
    for (const auto& r : rows)
    {
        if (r.category == category)
            out.push_back ({ r.root, r.quality, r.category, r.label != nullptr ? r.label : "" });
    }
    return out;
}

// ---- Functional algorithm ----------------------------------------------------------------------

TEST (FunctionalSuggestions, CMajorWithoutContext)
{
    const auto S = MUP_SUGGESTION_SAFE;
    const auto B = MUP_SUGGESTION_BORROWED;
    const auto D = MUP_SUGGESTION_SECONDARY_DOMINANT;
    const auto A = MUP_SUGGESTION_ADVANCED;
    // Expected order is category by category: safe, borrowed, secondary dominant, advanced. There
    // are no chromatic mediants because those need a context chord.
    const std::vector<Row> expected = {
        { 0, M, S, "I" },
        { 2, m, S, "ii" },
        { 4, m, S, "iii" },
        { 5, M, S, "IV" },
        { 7, M, S, "V" },
        { 9, m, S, "vi" },
        { 11, dim, S, "viio" },
        // F minor ("iv") is left out: F is a scale pitch.
        { 3, M, B, "bIII" },
        { 8, M, B, "bVI" },
        { 10, M, B, "bVII" },
        // The dominant of F would be C7 on the key itself; G7 aims at the key.
        { 7, dom7, D, "V/?" },
        { 9, dom7, D, "V/ii" },
        { 11, dom7, D, "V/iii" },
        { 2, dom7, D, "V/V" },
        { 4, dom7, D, "V/vi" },
        { 6, dom7, D, "V/viio" },
        { 1, M, A, "N (Neapolitan)" },
        { 8, dom7, A, "Ger+6" },
        { 8, MUP_QUALITY_AUG, A, "It+6" },
        { 8, MUP_QUALITY_AUG7, A, "Fr+6" },
    };
    const auto rows = functional (0, MUP_SCALE_MAJOR);
    std::vector<Row> got;
    for (const auto& r : rows)
    {
        got.push_back ({ r.root, r.quality, r.category, r.label });
        EXPECT_EQ (r.algorithm, MUP_ALGORITHM_FUNCTIONAL);
        EXPECT_EQ (r.cost, 0);
        // Without context every cost is 0, so the score is just 8 per category step.
        EXPECT_EQ (r.score, 8 * r.category);
        // Only advanced rows carry the special flag.
        EXPECT_EQ (r.special, r.category == A ? 1 : 0);
    }
    EXPECT_EQ (got, expected);
}

TEST (FunctionalSuggestions, SafeRowsFollowScaleFamilyAndSevenths)
{
    // Collects the labels of the safe rows only, in output order.
    const auto labels = [] (const std::vector<mup_suggestion_t>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            if (r.category == MUP_SUGGESTION_SAFE)
                out.push_back (r.label);
        return out;
    };
    // Safe rows follow the scale family rather than the mode. Natural minor yields minor-key
    // numerals, and G Mixolydian yields the same major-family numerals as a major key.
    EXPECT_EQ (labels (functional (0, MUP_SCALE_NATURAL_MINOR)),
               (std::vector<std::string> { "i", "iio", "III", "iv", "v", "VI", "VII" }));
    EXPECT_EQ (labels (functional (7, MUP_SCALE_MIXOLYDIAN)),
               (std::vector<std::string> { "I", "ii", "iii", "IV", "V", "vi", "viio" }));

    // With sevenths on, the safe rows switch to seventh qualities in degree order, with the V
    // becoming dom7.
    const auto sevenths = functional (0, MUP_SCALE_MAJOR, {}, 1);
    const std::vector<mup_chord_quality_t> expected = { MUP_QUALITY_MAJ7, MUP_QUALITY_MIN7,
                                                        MUP_QUALITY_MIN7, MUP_QUALITY_MAJ7,
                                                        dom7, MUP_QUALITY_MIN7,
                                                        MUP_QUALITY_MIN7B5 };
    std::vector<mup_chord_quality_t> safe;
    for (const auto& r : sevenths)
        if (r.category == MUP_SUGGESTION_SAFE)
            safe.push_back (r.quality);
    EXPECT_EQ (safe, expected);
    // G7 is already the safe V7, so it is not offered again as a secondary dominant.
    for (const auto& r : rowsOf (sevenths, MUP_SUGGESTION_SECONDARY_DOMINANT))
        EXPECT_NE (r.root, 7);
    // Six secondary dominants without sevenths, minus the G7 that now duplicates the safe V7,
    // leaves five.
    EXPECT_EQ (rowsOf (sevenths, MUP_SUGGESTION_SECONDARY_DOMINANT).size(), 5u);
}

TEST (FunctionalSuggestions, SecondaryDominantsInMinorAndTheLimitOfSix)
{
    const auto D = MUP_SUGGESTION_SECONDARY_DOMINANT;
    // A minor: the dominant of D would be A7 on the key.
    EXPECT_EQ (rowsOf (functional (9, MUP_SCALE_NATURAL_MINOR), D),
               (std::vector<Row> { { 4, dom7, D, "V/?" },
                                   { 6, dom7, D, "V/iio" },
                                   { 7, dom7, D, "V/III" },
                                   { 11, dom7, D, "V/v" },
                                   { 0, dom7, D, "V/VI" },
                                   { 2, dom7, D, "V/VII" } }));

    // Lydian has no fourth whose dominant is the key, so seven exist but six are offered.
    std::uint8_t roots[8], targets[8], count = 0;
    mup_chord_quality_t qualities[8];
    // The helper reports all seven candidates when given room for eight; the cut to six happens
    // only in the functional stage.
    mup_get_secondary_dominants (0, MUP_SCALE_LYDIAN, roots, qualities, targets, 8, &count);
    EXPECT_EQ (count, 7);
    EXPECT_EQ (rowsOf (functional (0, MUP_SCALE_LYDIAN), D).size(), 6u);
    // The row dropped is the last target in degree order, so V/vi ends the offered list.
    EXPECT_EQ (rowsOf (functional (0, MUP_SCALE_LYDIAN), D).back().label, "V/vi");
}

TEST (FunctionalSuggestions, ChromaticMediantsOfTheContext)
{
    const auto C = MUP_SUGGESTION_CHROMATIC_MEDIANT;
    // Sorted by cost against C E G: Ab minor moves 3 semitones, Eb minor 4.
    EXPECT_EQ (rowsOf (functional (0, MUP_SCALE_MAJOR, { triad (0, M) }), C),
               (std::vector<Row> { { 8, m, C, "chrom. med." }, { 3, m, C, "chrom. med." } }));
    // Eb and Ab major of a C minor context are already there as the borrowed bIII and bVI.
    EXPECT_TRUE (rowsOf (functional (0, MUP_SCALE_MAJOR, { triad (0, m) }), C).empty());
    // Only the first two context chords count; D minor adds F# major (Bb major is borrowed).
    const auto three = rowsOf (functional (0, MUP_SCALE_MAJOR, { triad (0, M), triad (2, m), triad (7, M) }), C);
    // A set is used because these rows are ordered by cost, not by source chord.
    std::set<std::pair<int, int>> chords;
    for (const Row& r : three)
        chords.insert ({ r.root, r.quality });
    // The third context chord, G major, adds nothing. C major gives Eb and Ab minor, and D minor
    // gives F# major.
    EXPECT_EQ (chords, (std::set<std::pair<int, int>> { { 3, m }, { 8, m }, { 6, M } }));
    // Without any context chord this category is empty.
    EXPECT_TRUE (rowsOf (functional (0, MUP_SCALE_MAJOR), C).empty());
}

TEST (FunctionalSuggestions, AdvancedChordsIgnoreTheScale)
{
    // Ab is a scale pitch of C minor, yet the augmented sixths on it are offered.
    const auto rows = rowsOf (functional (0, MUP_SCALE_NATURAL_MINOR), MUP_SUGGESTION_ADVANCED);
    const auto A = MUP_SUGGESTION_ADVANCED;
    // The same four rows as in C major, because the roots depend only on the key: the Neapolitan
    // sits a semitone above it and the augmented sixths on the pitch 8 semitones above it.
    EXPECT_EQ (rows, (std::vector<Row> { { 1, M, A, "N (Neapolitan)" },
                                         { 8, dom7, A, "Ger+6" },
                                         { 8, MUP_QUALITY_AUG, A, "It+6" },
                                         { 8, MUP_QUALITY_AUG7, A, "Fr+6" } }));
}

TEST (FunctionalSuggestions, CostsAndOrderWithContext)
{
    const auto rows = functional (0, MUP_SCALE_MAJOR, { triad (0, M) });
    // Keyed by root and quality so single costs can be looked up by chord.
    std::map<std::pair<int, int>, int> cost;
    for (const auto& r : rows)
        cost[{ r.root, r.quality }] = r.cost;
    // Cost is the total semitone movement of the voices from the context chord, as the per-voice
    // sums below show.
    EXPECT_EQ ((cost[{ 0, M }]), 0);
    EXPECT_EQ ((cost[{ 7, M }]), 3); // C->B 1, E->D 2, G->G 0
    EXPECT_EQ ((cost[{ 5, M }]), 3); // C->C 0, E->F 1, G->A 2
    // Rows are ordered by category first and by rising cost within a category; comparing the
    // tuples expresses both keys at once.
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        const auto a = std::make_tuple (rows[i - 1].category, rows[i - 1].cost);
        const auto b = std::make_tuple (rows[i].category, rows[i].cost);
        EXPECT_LE (a, b) << i;
        // The score formula holds with a context too: cost plus 8 per category step.
        EXPECT_EQ (rows[i].score, rows[i].cost + 8 * rows[i].category);
    }
}

TEST (FunctionalSuggestions, CapacityStopsTheStages)
{
    // With capacity 9 the output is the first nine rows of the full table. The seven safe rows
    // come first, then the borrowed stage stops after bIII and bVI. Filling therefore follows
    // stage order rather than choosing the best nine.
    const auto rows = functional (0, MUP_SCALE_MAJOR, {}, 0, 9);
    ASSERT_EQ (rows.size(), 9u);
    EXPECT_EQ (rows[7].label, std::string ("bIII"));
    EXPECT_EQ (rows[8].label, std::string ("bVI"));
}

// ---- Category helpers -------------------------------------------------------------------------

TEST (CategoryHelpers, BorrowedChordsOfBothFamilies)
{
    // Each case gives a scale type, the capacity passed in and the exact (root, quality) pairs
    // expected in C.
    const struct
    {
        mup_scale_type_t scale;
        std::uint8_t capacity;
        std::vector<std::pair<int, mup_chord_quality_t>> chords;
    } cases[] = {
        { MUP_SCALE_MAJOR, 8, { { 3, M }, { 5, m }, { 8, M }, { 10, M } } }, // no scale filter here
        { MUP_SCALE_NATURAL_MINOR, 8, { { 4, M }, { 5, M }, { 9, M }, { 11, m } } },
        { MUP_SCALE_BLUES, 8, { { 4, M }, { 5, M }, { 9, M }, { 11, m } } },
        { MUP_SCALE_LYDIAN, 2, { { 3, M }, { 5, m } } },
    };
    for (const auto& c : cases)
    {
        std::uint8_t roots[8], count = 0;
        mup_chord_quality_t qualities[8];
        mup_get_borrowed_chords (0, c.scale, roots, qualities, c.capacity, &count);
        std::vector<std::pair<int, mup_chord_quality_t>> got;
        for (std::uint8_t i = 0; i < count; ++i)
            got.emplace_back (roots[i], qualities[i]);
        EXPECT_EQ (got, c.chords) << "scale " << c.scale;
    }
}

TEST (CategoryHelpers, ChromaticMediantsFlipTheColour)
{
    // Wraps the helper with a C major key; either context chord may be null.
    const auto mediants = [] (const mup_chord_info_t* a, const mup_chord_info_t* b,
                              std::uint8_t capacity) {
        std::uint8_t roots[8], count = 0;
        mup_chord_quality_t qualities[8];
        mup_get_chromatic_mediants (a, b, 0, MUP_SCALE_MAJOR, roots, qualities, capacity, &count);
        std::vector<std::pair<int, mup_chord_quality_t>> out;
        for (std::uint8_t i = 0; i < count; ++i)
            out.emplace_back (roots[i], qualities[i]);
        return out;
    };
    const mup_chord_info_t cMajor = triad (0, M);
    const mup_chord_info_t dMinor = triad (2, m);
    mup_chord_info_t g7 = triad (7, M);
    g7.quality = dom7;
    using V = std::vector<std::pair<int, mup_chord_quality_t>>;
    // A major-type chord, dom7 included, gives minor chords 3 and 8 semitones up. A minor chord
    // gives major chords 4 and 8 up. Example: G7 gives 7+3 = 10 (Bb minor) and 7+8 = 15 → 3 (Eb
    // minor).
    EXPECT_EQ (mediants (&cMajor, nullptr, 8), (V { { 3, m }, { 8, m } }));
    EXPECT_EQ (mediants (nullptr, &dMinor, 8), (V { { 6, M }, { 10, M } }));
    EXPECT_EQ (mediants (&g7, nullptr, 8), (V { { 10, m }, { 3, m } }));
    // With two chords the first chord's pair comes before the second's. Capacity 3 cuts in that
    // same order.
    EXPECT_EQ (mediants (&cMajor, &dMinor, 8), (V { { 3, m }, { 8, m }, { 6, M }, { 10, M } }));
    EXPECT_EQ (mediants (&cMajor, &dMinor, 3), (V { { 3, m }, { 8, m }, { 6, M } }));
    // Two null chords produce no rows.
    EXPECT_TRUE (mediants (nullptr, nullptr, 8).empty());
}

TEST (CategoryHelpers, AdvancedChordsWithLabels)
{
    std::uint8_t roots[4], count = 0;
    mup_chord_quality_t qualities[4];
    const char* labels[4];
    mup_get_advanced_chords (2, roots, qualities, labels, 4, &count);
    ASSERT_EQ (count, 4);
    // The roots move with the key (2): the Neapolitan is at key + 1 = 3 and the French sixth at
    // key + 8 = 10.
    EXPECT_EQ (roots[0], 3);
    EXPECT_STREQ (labels[0], "N (Neapolitan)");
    EXPECT_EQ (roots[3], 10);
    EXPECT_EQ (qualities[3], MUP_QUALITY_AUG7);
    EXPECT_STREQ (labels[3], "Fr+6");
    // A smaller capacity keeps only that many rows.
    mup_get_advanced_chords (2, roots, qualities, labels, 2, &count);
    EXPECT_EQ (count, 2);
}

TEST (CategoryHelpers, RejectMissingBuffers)
{
    // count starts at 99 so each check proves the helper really reset it to 0 on rejection.
    std::uint8_t roots[8], targets[8], count = 99;
    mup_chord_quality_t qualities[8];
    const char* labels[8];
    const mup_chord_info_t c = triad (0, M);
    // A null output array, or a zero capacity for the mediants, reports zero rows.
    mup_get_borrowed_chords (0, MUP_SCALE_MAJOR, nullptr, qualities, 8, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    mup_get_secondary_dominants (0, MUP_SCALE_MAJOR, roots, qualities, nullptr, 8, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    mup_get_chromatic_mediants (&c, nullptr, 0, MUP_SCALE_MAJOR, roots, qualities, 0, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    mup_get_advanced_chords (0, roots, qualities, nullptr, 8, &count);
    EXPECT_EQ (count, 0);
    // With a null count pointer these calls must simply return; nothing is asserted.
    mup_get_advanced_chords (0, roots, qualities, labels, 8, nullptr); // nothing to report to
    mup_get_secondary_dominants (0, MUP_SCALE_MAJOR, roots, qualities, targets, 8, nullptr);
}

// ---- The engine ------------------------------------------------------------------------------

TEST (AllSuggestions, ContextFreeRowsPutFunctionalChordsFirst)
{
    const auto rows = all (0, MUP_SCALE_MAJOR);
    // The functional list on its own serves as the reference for the head of the merged list.
    const auto functionalRows = functional (0, MUP_SCALE_MAJOR);
    ASSERT_GT (rows.size(), functionalRows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // No context, so every cost in the merged list is 0.
        EXPECT_EQ (rows[i].cost, 0) << i;
        if (i < functionalRows.size())
        {
            // Every functional chord of three or more notes scores max(0, 3 - notes) = 0 and
            // keeps the functional order.
            EXPECT_EQ (rows[i].algorithm, MUP_ALGORITHM_FUNCTIONAL) << i;
            EXPECT_EQ (rows[i].score, 0) << i;
            EXPECT_EQ (rows[i].root, functionalRows[i].root) << i;
            EXPECT_EQ (rows[i].quality, functionalRows[i].quality) << i;
            EXPECT_STREQ (rows[i].label, functionalRows[i].label) << i;
        }
        else
        {
            // Rows past the functional block come from other algorithms and score above 0, which
            // is why sorting by score puts the functional rows first.
            EXPECT_NE (rows[i].algorithm, MUP_ALGORITHM_FUNCTIONAL) << i;
            EXPECT_GT (rows[i].score, 0) << i;
        }
    }
}

TEST (AllSuggestions, RowsAreSortedAndUniquePerAlgorithm)
{
    // Contexts of zero, one, two and three chords.
    const std::vector<std::vector<mup_chord_info_t>> contexts = {
        {}, { triad (0, M) }, { triad (9, m), triad (5, M) }, { triad (2, m), triad (7, M), triad (11, dim) }
    };
    // Keys 0, 5 and 10.
    for (std::uint8_t key = 0; key < 12; key += 5)
    {
        // Every scale type below MUP_SCALE_TYPE_COUNT is covered.
        for (std::uint32_t scale = 0; scale < MUP_SCALE_TYPE_COUNT; ++scale)
        {
            for (const auto& context : contexts)
            {
                for (int sevenths = 0; sevenths <= 1; ++sevenths)
                {
                    const auto rows = all (key, static_cast<mup_scale_type_t> (scale), context, sevenths);
                    ASSERT_LE (rows.size(), 192u);
                    std::set<std::tuple<int, int, int>> seen;
                    std::map<int, int> perAlgorithm;
                    for (std::size_t i = 0; i < rows.size(); ++i)
                    {
                        const auto& r = rows[i];
                        EXPECT_LT (r.root, 12);
                        EXPECT_LT (r.quality, MUP_QUALITY_COUNT);
                        EXPECT_LE (r.category, MUP_SUGGESTION_ADVANCED);
                        EXPECT_NE (r.label, nullptr);
                        // Uniqueness is per root, quality and algorithm, so the same chord may
                        // appear again under a different algorithm.
                        EXPECT_TRUE (seen.insert ({ r.root, r.quality, r.algorithm }).second)
                            << "duplicate row " << i;
                        ++perAlgorithm[r.algorithm];
                        if (i > 0)
                        {
                            // Scores never decrease along the whole merged list.
                            EXPECT_LE (rows[i - 1].score, r.score) << i;
                        }
                    }
                    for (const auto& [algorithm, count] : perAlgorithm)
                        EXPECT_LE (count, 24) << "algorithm " << algorithm;
                }
            }
        }
    }
}

TEST (AllSuggestions, SameChordIsHeldOncePerAlgorithm)
{
    // G major comes from the functional, circle and cadence algorithms in C major.
    std::set<int> algorithms;
    for (const auto& r : all (0, MUP_SCALE_MAJOR))
        if (r.root == 7 && r.quality == M)
            algorithms.insert (r.algorithm);
    EXPECT_EQ (algorithms, (std::set<int> { MUP_ALGORITHM_FUNCTIONAL, MUP_ALGORITHM_CIRCLE,
                                            MUP_ALGORITHM_CADENCE }));
}

TEST (AllSuggestions, VoiceLeadingQuotaFillsFromTheLowestRoots)
{
    // The expected voice-leading rows are all sixteen broad qualities on root 0 plus the first
    // eight on root 1, which is 24 rows. The quota is filled by ascending root, then in this
    // quality order.
    std::set<std::pair<int, int>> expected;
    const mup_chord_quality_t broad[16] = {
        M, m, dim, MUP_QUALITY_AUG, dom7, MUP_QUALITY_MIN7, MUP_QUALITY_MAJ7, MUP_QUALITY_MIN7B5,
        MUP_QUALITY_DIM7, MUP_QUALITY_MAJ6, MUP_QUALITY_MIN6, MUP_QUALITY_SUS4, MUP_QUALITY_DOM9,
        MUP_QUALITY_MAJ9, MUP_QUALITY_MIN9, MUP_QUALITY_DOM13
    };
    for (const auto q : broad)
        expected.insert ({ 0, q });
    for (int i = 0; i < 8; ++i)
        expected.insert ({ 1, broad[i] });

    // The held set is the same in every key, with roots 0 and 1 being absolute pitches rather than
    // positions relative to the key.
    for (std::uint8_t key = 0; key < 12; ++key)
    {
        std::set<std::pair<int, int>> held;
        for (const auto& r : all (key, MUP_SCALE_MAJOR, { triad (key, M) }))
            if (r.algorithm == MUP_ALGORITHM_VOICE_LEADING)
                held.insert ({ r.root, r.quality });
        EXPECT_EQ (held, expected) << "key " << int (key);
    }
}

TEST (AllSuggestions, ScoresOfEachAlgorithm)
{
    // Context C major: score = weight + 3 - notes + 2 * cost (functional: 3 - notes + 2 * cost).
    const auto rows = all (0, MUP_SCALE_MAJOR, { triad (0, M) });
    const auto scoreOf = [&] (int root, mup_chord_quality_t q, mup_suggestion_algorithm_t a) {
        for (const auto& r : rows)
            if (r.root == root && r.quality == q && r.algorithm == a)
                return int (r.score);
        return -1;
    };
    EXPECT_EQ (scoreOf (0, M, MUP_ALGORITHM_FUNCTIONAL), 0);
    // The G major cost of 3 from CostsAndOrderWithContext gives 0 + 2 * 3 = 6.
    EXPECT_EQ (scoreOf (7, M, MUP_ALGORITHM_FUNCTIONAL), 6);
    // At cost 0 with three notes, the whole score of 24 is the voice-leading weight.
    EXPECT_EQ (scoreOf (0, M, MUP_ALGORITHM_VOICE_LEADING), 24);
    // F major also costs 3, so the cadence weight is 12 - 6 = 6.
    EXPECT_EQ (scoreOf (5, M, MUP_ALGORITHM_CADENCE), 12); // the context's cadence chord
    // G major at cost 3 leaves a circle weight of 16 - 6 = 10.
    EXPECT_EQ (scoreOf (7, M, MUP_ALGORITHM_CIRCLE), 16);
    EXPECT_EQ (scoreOf (3, M, MUP_ALGORITHM_RELATIVE), 14 + 3 - 3 + 2 * 3); // Eb: G->G, E->Eb, C->Bb
    // A four-note chord makes the note term negative: 3 - 4 = -1.
    EXPECT_EQ (scoreOf (0, MUP_QUALITY_MAJ7, MUP_ALGORITHM_EXTENSION), 18 + 3 - 4);
}

TEST (AllSuggestions, SmallCapacityKeepsOnlyStrictlyBetterRows)
{
    const auto one = all (0, MUP_SCALE_MAJOR, {}, 0, nullptr, 0, 1);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].root, 0);
    EXPECT_EQ (one[0].quality, M);
    EXPECT_STREQ (one[0].label, "I");

    // Against an A7 context the first functional row, the I chord (cost 3, score 6), is held
    // first and then replaced by the later A7 "V/ii" (cost 0, score 0).
    mup_chord_info_t a7 = triad (9, M);
    a7.quality = dom7;
    a7.count = 4;
    a7.notes[3] = 7;
    a7.intervals[3] = 10;
    const auto withContext = all (0, MUP_SCALE_MAJOR, { a7 }, 0, nullptr, 0, 1);
    ASSERT_EQ (withContext.size(), 1u);
    EXPECT_EQ (withContext[0].root, 9);
    EXPECT_EQ (withContext[0].quality, dom7);
    EXPECT_STREQ (withContext[0].label, "V/ii");
    EXPECT_EQ (withContext[0].score, 0);

    // Later rows with an equal score of 0 do not displace earlier ones, so the five held rows are
    // the first five functional rows.
    const auto five = all (0, MUP_SCALE_MAJOR, {}, 0, nullptr, 0, 5);
    std::vector<std::string> labels;
    for (const auto& r : five)
        labels.push_back (r.label);
    EXPECT_EQ (labels, (std::vector<std::string> { "I", "ii", "iii", "IV", "V" }));
}

TEST (AllSuggestions, RejectsBadArguments)
{
    mup_suggestion_t rows[4];
    std::uint8_t count = 99;
    // A null output buffer is rejected.
    mup_get_all_suggestions (0, MUP_SCALE_MAJOR, nullptr, 0, 0, nullptr, 0, nullptr, 4, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    // A zero capacity is rejected.
    mup_get_all_suggestions (0, MUP_SCALE_MAJOR, nullptr, 0, 0, nullptr, 0, rows, 0, &count);
    EXPECT_EQ (count, 0);
    count = 99;
    // Key 12 is outside the pitch range 0 to 11 and is rejected.
    mup_get_all_suggestions (12, MUP_SCALE_MAJOR, nullptr, 0, 0, nullptr, 0, rows, 4, &count);
    EXPECT_EQ (count, 0);
    // With a null count pointer the call must return without reporting anything.
    mup_get_all_suggestions (0, MUP_SCALE_MAJOR, nullptr, 0, 0, nullptr, 0, rows, 4, nullptr);
    count = 99;
    // The functional entry point also reports zero rows for zero capacity.
    mup_get_suggestions (0, MUP_SCALE_MAJOR, nullptr, 0, 0, rows, 0, &count);
    EXPECT_EQ (count, 0);
    // A context count without records reads nothing.
    EXPECT_EQ (all (0, MUP_SCALE_MAJOR).size(), [] {
        mup_suggestion_t r[192];
        std::uint8_t n = 0;
        // A null context with a count of 3 must give as many rows as no context at all.
        mup_get_all_suggestions (0, MUP_SCALE_MAJOR, nullptr, 3, 0, nullptr, 0, r, 192, &n);
        return std::size_t { n };
    }());
}

TEST (AllSuggestions, UnknownScaleTypeKeepsTheScaleFreeCandidates)
{
    // Scale type 12 is passed as an unknown value.
    const auto rows = all (0, static_cast<mup_scale_type_t> (12), { triad (0, M) });
    ASSERT_FALSE (rows.empty());
    std::set<int> algorithms;
    for (const auto& r : rows)
    {
        algorithms.insert (r.algorithm);
        // Without scale pitches there are no safe functional rows.
        EXPECT_FALSE (r.category == MUP_SUGGESTION_SAFE && r.algorithm == MUP_ALGORITHM_FUNCTIONAL);
    }
    // No scale pitches: no leading-tone or extension rows.
    EXPECT_EQ (algorithms.count (MUP_ALGORITHM_LEADING_TONE), 0u);
    EXPECT_EQ (algorithms.count (MUP_ALGORITHM_EXTENSION), 0u);
    // Cadence rows do not need the scale and still appear.
    EXPECT_EQ (algorithms.count (MUP_ALGORITHM_CADENCE), 1u);
}

// ---- Random source ---------------------------------------------------------------------------

std::vector<std::uint32_t> draws (mup_rng_t& rng, int n)
{
    // Collects n consecutive outputs, advancing the generator state with each draw.
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back (mup_rng_next_u32 (&rng));
    return out;
}

TEST (RandomSource, BuiltInXorshift)
{
    // A value-initialised record, then seeded with 1.
    mup_rng_t rng {};
    mup_rng_seed (&rng, 1);
    EXPECT_EQ (mup_rng_next_u32 (&rng), 270369u); // 1 ^ 1<<13, then ^ >>17, then ^ <<5
    EXPECT_EQ (rng.state, 270369u);

    mup_rng_t zero {}, golden {};
    mup_rng_seed (&zero, 0);
    mup_rng_seed (&golden, 0x9E3779B9u);
    // Seeding with 0 produces the same sequence as seeding with 0x9E3779B9u. A plain xorshift
    // started at zero would stay at zero forever.
    EXPECT_EQ (draws (zero, 8), draws (golden, 8));

    // A zero state left by a caller is treated like the zero seed.
    mup_rng_t cleared {};
    mup_rng_seed (&cleared, 5);
    // Zeroing the state after seeding makes the next draws match the zero seed.
    cleared.state = 0;
    mup_rng_seed (&golden, 0);
    EXPECT_EQ (draws (cleared, 4), draws (golden, 4));

    mup_rng_t a {}, b {};
    mup_rng_seed (&a, 42);
    mup_rng_seed (&b, 42);
    // Equal seeds repeat the same sequence.
    EXPECT_EQ (draws (a, 16), draws (b, 16));
}

// A callback that returns whatever the pointed-to integer holds, so a test fixes every draw.
std::uint32_t fixedValue (void* user)
{
    return *static_cast<std::uint32_t*> (user);
}

TEST (RandomSource, BoundedDrawsAndMissingGenerators)
{
    std::uint32_t value = 1000;
    // With a callback and its user pointer supplied, draws come from the callback instead of the
    // built-in xorshift.
    mup_rng_t rng { fixedValue, &value, 0 };
    EXPECT_EQ (mup_rng_next_u32 (&rng), 1000u);
    // A bounded draw is reduced modulo the bound: 1000 % 9 = 1.
    EXPECT_EQ (mup_rng_bounded (&rng, 9), 1000 % 9);
    EXPECT_EQ (mup_rng_bounded (&rng, 1001), 1000 & 0xFF); // only the low eight bits
    // A zero bound, a null generator and a generator with no callback all yield 0.
    EXPECT_EQ (mup_rng_bounded (&rng, 0), 0);
    EXPECT_EQ (mup_rng_bounded (nullptr, 9), 0);
    EXPECT_EQ (mup_rng_next_u32 (nullptr), 0u);
    mup_rng_t empty {};
    EXPECT_EQ (mup_rng_next_u32 (&empty), 0u);
    EXPECT_EQ (mup_rng_bounded (&empty, 9), 0);
    mup_rng_seed (nullptr, 3); // nothing to seed
}

TEST (RandomSource, RandomnessAddsABoundedTerm)
{
    std::uint32_t eight = 8; // every bounded draw of 9 gives 8
    mup_rng_t rng { fixedValue, &eight, 0 };
    const auto scoreOf = [] (const std::vector<mup_suggestion_t>& rows, int root,
                             mup_chord_quality_t q, mup_suggestion_algorithm_t a) {
        for (const auto& r : rows)
            if (r.root == root && r.quality == q && r.algorithm == a)
                return int (r.score);
        return -1;
    };
    // The tests fix the added term at draw × randomness / 100, rounded down. Randomness 100 adds
    // the full 8.
    const auto full = all (0, MUP_SCALE_MAJOR, {}, 0, &rng, 100);
    EXPECT_EQ (scoreOf (full, 0, M, MUP_ALGORITHM_FUNCTIONAL), 8);
    EXPECT_EQ (scoreOf (full, 0, M, MUP_ALGORITHM_VOICE_LEADING), 24 + 8);
    // 8 × 50 / 100 = 4.
    const auto half = all (0, MUP_SCALE_MAJOR, {}, 0, &rng, 50);
    EXPECT_EQ (scoreOf (half, 0, M, MUP_ALGORITHM_VOICE_LEADING), 24 + 4);
    // 8 × 255 / 100 = 20.4, which rounds down to 20.
    const auto most = all (0, MUP_SCALE_MAJOR, {}, 0, &rng, 255);
    EXPECT_EQ (scoreOf (most, 0, M, MUP_ALGORITHM_VOICE_LEADING), 24 + 20);

    // Without randomness the source is not drawn from; with it, a seed repeats its rows.
    const auto deterministic = all (0, MUP_SCALE_MAJOR);
    mup_rng_t seeded {};
    mup_rng_seed (&seeded, 7);
    const auto unused = all (0, MUP_SCALE_MAJOR, {}, 0, &seeded, 0);
    // The state is still exactly the seed, which shows no draw was made with randomness 0.
    EXPECT_EQ (seeded.state, 7u);
    ASSERT_EQ (unused.size(), deterministic.size());
    mup_rng_t s1 {}, s2 {};
    mup_rng_seed (&s1, 99);
    mup_rng_seed (&s2, 99);
    // Two generators with the same seed must produce identical rows.
    const auto r1 = all (0, MUP_SCALE_MAJOR, { triad (0, M) }, 0, &s1, 60);
    const auto r2 = all (0, MUP_SCALE_MAJOR, { triad (0, M) }, 0, &s2, 60);
    ASSERT_EQ (r1.size(), r2.size());
    for (std::size_t i = 0; i < r1.size(); ++i)
    {
        EXPECT_EQ (r1[i].root, r2[i].root);
        EXPECT_EQ (r1[i].quality, r2[i].quality);
        EXPECT_EQ (r1[i].score, r2[i].score);
    }
}

// ---- Row text --------------------------------------------------------------------------------

TEST (SuggestionText, DisplayNameByCategory)
{
    // Each case gives a row, the buffer size passed in and the exact text expected.
    const struct
    {
        mup_suggestion_t row;
        std::size_t size;
        const char* text;
    } cases[] = {
        { { 0, M, MUP_SUGGESTION_SAFE, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "I" }, 32, "C" },
        { { 3, M, MUP_SUGGESTION_BORROWED, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "bIII" }, 32, "D#" },
        { { 9, m, MUP_SUGGESTION_CHROMATIC_MEDIANT, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "x" }, 32, "Amin" },
        { { 9, dom7, MUP_SUGGESTION_SECONDARY_DOMINANT, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "V/ii" }, 32, "A7 to ii" },
        { { 1, dom7, MUP_SUGGESTION_SECONDARY_DOMINANT, MUP_ALGORITHM_LEADING_TONE, 0, 0, 0,
            "LT/tritone" },
          32,
          "C#7 to tritone" },
        { { 7, dom7, MUP_SUGGESTION_SECONDARY_DOMINANT, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "V/" }, 32, "G7 \u2192 V/" },
        { { 7, dom7, MUP_SUGGESTION_SECONDARY_DOMINANT, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "dom" }, 32, "G7 \u2192 dom" },
        { { 7, dom7, MUP_SUGGESTION_SECONDARY_DOMINANT, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, nullptr }, 32, "G7" },
        { { 8, dom7, MUP_SUGGESTION_ADVANCED, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 1, "Ger+6" }, 32, "Ger+6" },
        { { 8, dom7, MUP_SUGGESTION_ADVANCED, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 1, nullptr }, 32, "" },
        { { 8, dom7, static_cast<mup_suggestion_category_t> (5), MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "x" },
          32,
          "" },
        { { 9, dom7, MUP_SUGGESTION_SECONDARY_DOMINANT, MUP_ALGORITHM_FUNCTIONAL, 0, 0, 0, "V/ii" }, 3, "A7" },
    };
    for (const auto& c : cases)
    {
        char buf[32];
        // Filling with '#' first means a missing terminator would show up in EXPECT_STREQ.
        std::memset (buf, '#', sizeof buf);
        mup_suggestion_display_name (&c.row, buf, c.size);
        EXPECT_STREQ (buf, c.text);
    }

    char untouched[4] = "abc";
    mup_suggestion_display_name (nullptr, untouched, sizeof untouched);
    mup_suggestion_display_name (&cases[0].row, untouched, 0);
    // A null row or a zero size leaves the buffer unchanged.
    EXPECT_STREQ (untouched, "abc");
}

} // namespace
