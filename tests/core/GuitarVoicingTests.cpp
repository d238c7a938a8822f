// Ranked guitar voicings: which shapes survive, their scores and their order, for the chords whose
// rankings are known, plus the property every returned shape must have.
#include "core/GuitarVoicings.h"
#include "core/MusicTheory.h"
#include "core/detail/GuitarRanking.h"

#include "CoreTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using mup::RankedShape;
using mup::ShapeCandidate;

// Semitones above the root for a major triad: the root, the major third and the fifth.
const std::vector<int> kMajorIntervals = { 0, 4, 7 };

// Expected values for one place in a ranking. Within equal missing tones, lower scores come first,
// as the scores rising down each table show.
struct Expected
{
    const char* frets;
    int score;
    const char* name;
    std::vector<std::string> sources;
};

// The two generated tags mark shapes that come from the ranking code rather than from the curated
// file.
const std::vector<std::string> kEverySource = { "manual", "chords-db", "guitar-chords-db-json" };
const std::vector<std::string> kManualOnly = { "manual" };
const std::vector<std::string> kCaged = { "generated-caged" };
const std::vector<std::string> kSearch = { "generated-search" };

// Only the first expected.size() places are checked, since the ranking may hold more shapes.
// Places are printed counting from one.
void expectRanking (const std::vector<RankedShape>& ranked, const std::vector<Expected>& expected)
{
    ASSERT_GE (ranked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const RankedShape& r = ranked[i];
        EXPECT_EQ (r.shape.fretString(), expected[i].frets) << "place " << i + 1;
        EXPECT_EQ (r.score, expected[i].score) << "place " << i + 1;
        EXPECT_EQ (r.shape.name, expected[i].name) << "place " << i + 1;
        EXPECT_EQ (r.shape.sources, expected[i].sources) << "place " << i + 1;
    }
}

// Reduces shapes to their fret strings so that lists can be compared or counted.
std::vector<std::string> fretStrings (const std::vector<ShapeCandidate>& shapes)
{
    std::vector<std::string> out;
    for (const ShapeCandidate& s : shapes)
        out.push_back (s.fretString());
    return out;
}

TEST (RankedVoicings, CMajorTopTen)
{
    // The curated open C at -23 comes first. Names like "search from fret 4" record the window a
    // searched shape came from.
    const std::vector<Expected> expected = {
        { "x32010", -23, "open C", kEverySource },
        { "x35553", 1, "A-shape barre", kManualOnly },
        { "032010", 8, "search from fret 0", kSearch },
        { "8aa988", 9, "E-shape barre", kCaged },
        { "875558", 10, "search from fret 4", kSearch },
        { "87a988", 12, "search from fret 6", kSearch },
        { "335553", 22, "search from fret 3", kSearch },
        { "332553", 27, "search from fret 2", kSearch },
        { "332513", 32, "search from fret 1", kSearch },
        { "caa9xc", 43, "search from fret 9", kSearch },
    };
    // rankVoicings exposes the scores. getRankedVoicings must return the same order as plain
    // shapes, cut to the requested count.
    expectRanking (mup::detail::rankVoicings ("C", "M", kMajorIntervals), expected);

    const std::vector<ShapeCandidate> top = mup::getRankedVoicings ("C", "M", kMajorIntervals, 10);
    ASSERT_EQ (top.size(), 10u);
    for (std::size_t i = 0; i < top.size(); ++i)
        EXPECT_EQ (top[i].fretString(), expected[i].frets);
    // The curated open C keeps its fingering and the barre shape its barre.
    EXPECT_EQ (top[0].fingers, "032010");
    // The curated barre keeps barre 3. The generated shape in fourth place gets barre 8 and no
    // fingering.
    EXPECT_EQ (top[1].barres, (std::vector<int> { 3 }));
    EXPECT_EQ (top[3].barres, (std::vector<int> { 8 }));
    EXPECT_TRUE (top[3].fingers.empty());

    // The movable A-shape repeats the curated barre and the windows 5, 7 and 8 repeat other shapes.
    const auto all = fretStrings (mup::getRankedVoicings ("C", "M", kMajorIntervals, -1));
    // With -1 every shape is returned. x35553 appears once, and the full list is exactly the ten
    // shapes above.
    EXPECT_EQ (std::count (all.begin(), all.end(), "x35553"), 1);
    EXPECT_EQ (all.size(), 10u);
    // No ranked shape carries the names of the fret 5, 7 or 8 search windows.
    for (const RankedShape& r : mup::detail::rankVoicings ("C", "M", kMajorIntervals))
    {
        EXPECT_NE (r.shape.name, "search from fret 5");
        EXPECT_NE (r.shape.name, "search from fret 7");
        EXPECT_NE (r.shape.name, "search from fret 8");
    }
}

TEST (RankedVoicings, SearchShapeCanBeatCuratedBarre)
{
    // A searched shape at -12 ranks above the curated barre at -6, so curated shapes do not all
    // rank ahead of generated ones.
    expectRanking (mup::detail::rankVoicings ("F", "M", kMajorIntervals),
                   { { "103211", -12, "search from fret 0", kSearch },
                     { "133211", -6, "E-shape barre", kEverySource },
                     { "xx3211", -1, "small F", kManualOnly } });
    // The movable E-shape has the curated frets and is dropped, the curated one stays.
    const auto all = fretStrings (mup::getRankedVoicings ("F", "M", kMajorIntervals, -1));
    EXPECT_EQ (std::count (all.begin(), all.end(), "133211"), 1);
}

TEST (RankedVoicings, EMajorHasNoMovableEShape)
{
    // For E no shape is named "E-shape barre". The open E, 022100, and the generated A-shape barre
    // lead the ranking.
    expectRanking (mup::detail::rankVoicings ("E", "M", kMajorIntervals),
                   { { "022100", -26, "open E", kEverySource }, { "x79997", 5, "A-shape barre", kCaged } });
    for (const ShapeCandidate& s : mup::getRankedVoicings ("E", "M", kMajorIntervals, -1))
        EXPECT_NE (s.name, "E-shape barre");
}

TEST (RankedVoicings, ChordWithMoreTonesThanAShapeCovers)
{
    // With C at 0 the tones are 0, 4, 7, 10, 2, 5 and 9. The top shape 000010 sounds 4, 9, 2, 7, 0
    // and 4, so 5 and 10 are missing.
    const std::vector<int> thirteenth = { 0, 4, 7, 10, 14, 17, 21 };
    const std::vector<RankedShape> ranked = mup::detail::rankVoicings ("C", "13", thirteenth);
    ASSERT_FALSE (ranked.empty());
    EXPECT_EQ (ranked[0].shape.fretString(), "000010");
    EXPECT_EQ (ranked[0].shape.name, "search from fret 0");
    EXPECT_EQ (ranked[0].missing, (std::set<int> { 5, 10 }));
    EXPECT_EQ (ranked[0].score, 32);
    // No ranked shape misses fewer than two tones.
    for (const RankedShape& r : ranked)
        EXPECT_GE (r.missing.size(), 2u) << r.shape.fretString();
}

TEST (RankedVoicings, EnharmonicRootsShareOneList)
{
    // Bb and A# must give the same list, both for the full minor seventh list and for the top ten
    // majors.
    const std::vector<int> minor7 = mup::qualityIntervals ("m7");
    EXPECT_EQ (fretStrings (mup::getRankedVoicings ("Bb", "m7", minor7, -1)),
               fretStrings (mup::getRankedVoicings ("A#", "m7", minor7, -1)));
    EXPECT_EQ (fretStrings (mup::getRankedVoicings ("Bb", "M", kMajorIntervals, 10)),
               fretStrings (mup::getRankedVoicings ("A#", "M", kMajorIntervals, 10)));
}

TEST (RankedVoicings, ResultCountsAndEmptyChords)
{
    // -1 returns all shapes and 0 returns none. A count above the total returns the total.
    const std::size_t all = mup::getRankedVoicings ("G", "M", kMajorIntervals, -1).size();
    EXPECT_GT (all, 3u);
    EXPECT_TRUE (mup::getRankedVoicings ("G", "M", kMajorIntervals, 0).empty());
    EXPECT_EQ (mup::getRankedVoicings ("G", "M", kMajorIntervals, 3).size(), 3u);
    EXPECT_EQ (mup::getRankedVoicings ("G", "M", kMajorIntervals, 1000).size(), all);
    // An empty interval list gives no shapes.
    EXPECT_TRUE (mup::getRankedVoicings ("G", "M", {}, 10).empty());
    // Without the root among the chord tones no shape can sound the root and only chord tones.
    EXPECT_TRUE (mup::getRankedVoicings ("G", "M", { 4, 7 }, 10).empty());
    // A code without curated or movable shapes still gets searched shapes.
    EXPECT_FALSE (mup::getRankedVoicings ("D", "sus4", mup::qualityIntervals ("sus4"), 10).empty());
    // An unknown quality code is accepted when intervals are given.
    EXPECT_FALSE (mup::getRankedVoicings ("D", "nonsense", kMajorIntervals, 10).empty());
}

TEST (RankedVoicings, UnknownRootThrows)
{
    // An unknown root throws invalid_argument naming it. The empty root leaves nothing after the
    // colon.
    EXPECT_EQ (mup::test::invalidArgumentMessage ([] { mup::getRankedVoicings ("H", "M", kMajorIntervals, 10); }),
               "Unknown note: H");
    EXPECT_EQ (mup::test::invalidArgumentMessage ([] { mup::getRankedVoicings ("", "M", kMajorIntervals, 10); }),
               "Unknown note: ");
}

// Whatever the chord, a returned shape sounds its root and nothing outside it, appears once, and
// the list is ordered by missing tones, then score, then fret string.
TEST (RankedVoicings, EveryShapeSoundsOnlyChordTones)
{
    // Ten qualities are checked against every name in KEY_NAMES, with intervals taken from
    // qualityIntervals.
    for (const std::string quality : { "M", "m", "7", "m7", "maj7", "dim", "aug", "sus2", "9", "m7b5" })
    {
        const std::vector<int> intervals = mup::qualityIntervals (quality);
        for (const std::string& root : mup::KEY_NAMES)
        {
            // chord holds the chord's pitch classes reduced mod 12.
            const int rootPc = mup::noteToPc (root);
            std::set<int> chord;
            for (const int i : intervals)
                chord.insert ((rootPc + i) % 12);

            const std::vector<RankedShape> ranked = mup::detail::rankVoicings (root, quality, intervals);
            EXPECT_FALSE (ranked.empty()) << root << quality;
            std::set<std::string> seen;
            for (std::size_t i = 0; i < ranked.size(); ++i)
            {
                const ShapeCandidate& shape = ranked[i].shape;
                const std::set<int> sounded = mup::shapePitchClasses (shape.frets);
                EXPECT_TRUE (sounded.count (rootPc)) << root << quality << " " << shape.fretString();
                // std::includes needs sorted ranges, which std::set provides. The shape's sounded
                // pitch classes must form a subset of chord.
                EXPECT_TRUE (std::includes (chord.begin(), chord.end(), sounded.begin(), sounded.end()))
                    << root << quality << " " << shape.fretString();
                EXPECT_TRUE (seen.insert (shape.fretString()).second) << shape.fretString();
                // missing is computed here independently and must equal the set the ranking
                // reports.
                std::set<int> missing;
                std::set_difference (chord.begin(), chord.end(), sounded.begin(), sounded.end(),
                                     std::inserter (missing, missing.end()));
                EXPECT_EQ (ranked[i].missing, missing);
                if (i > 0)
                {
                    const RankedShape& a = ranked[i - 1];
                    const RankedShape& b = ranked[i];
                    // Tuples compare element by element, so a strict less-than both pins the order
                    // and forbids two equal keys.
                    const auto keyA = std::make_tuple (a.missing.size(), a.score, a.shape.fretString());
                    const auto keyB = std::make_tuple (b.missing.size(), b.score, b.shape.fretString());
                    EXPECT_LT (keyA, keyB) << root << quality;
                }
            }
        }
    }
}

} // namespace
