// The voicing arithmetic of the chord details as tables: close stacks and their inversions, the
// signed step with its octave carry, the octave pull, the voicing-position slider and auto
// inversion with its skips and ties.
#include "ui/browser/ChordVoicing.h"

#include <gtest/gtest.h>

namespace mup::ui
{
namespace
{

using Notes = std::vector<int>;

const Notes kMajor { 0, 4, 7 };
const Notes kNinth { 0, 4, 7, 10, 14 };

TEST (ChordVoicing, CloseStacksAndTheirInversions)
{
    struct Case
    {
        int rootPc;
        Notes intervals;
        int inversion;
        int octave;
        Notes expected;
    };
    const Case cases[] = {
        { 0, kMajor, 0, 4, { 60, 64, 67 } },
        { 0, kMajor, 1, 4, { 64, 67, 72 } },
        { 0, kMajor, 2, 4, { 67, 72, 76 } },
        { 0, kMajor, 3, 4, { 60, 64, 67 } },  // inversion taken mod n
        { 0, kMajor, -1, 4, { 67, 72, 76 } }, // and never negative
        { 0, kNinth, 0, 4, { 60, 64, 67, 70, 74 } },
        { 0, kNinth, 4, 4, { 74, 76, 79, 82, 84 } }, // the ninth in the bass: every other tone climbs over it
        { 11, kMajor, 0, 3, { 59, 63, 66 } },        // B major: the fifth wraps past C into the next octave
        { 5, kMajor, 2, 3, { 60, 65, 69 } },
        { 0, { 0 }, 0, 4, { 60 } },
        { 0, {}, 0, 4, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stackChordMidisClose (c.rootPc, c.intervals, c.inversion, c.octave), c.expected)
            << "root " << c.rootPc << " inversion " << c.inversion << " octave " << c.octave;
}

TEST (ChordVoicing, WideChordsInTheTopOctavesMoveDownByWholeOctavesToEndByB8)
{
    const Notes thirteenth { 0, 4, 7, 10, 14, 17, 21 };
    struct Case
    {
        const char* what;
        int rootPc;
        Notes intervals;
        int inversion, octave, playable;
    };
    const Case cases[] = {
        { "B ninth, fourth inversion: would reach 131", 11, kNinth, 4, 7, 6 },
        { "B ninth, root position: would reach 121", 11, kNinth, 0, 7, 6 },
        { "B thirteenth, root position: would reach 128", 11, thirteenth, 0, 7, 6 },
        { "B thirteenth, last inversion: would start at 128, and at 116 reach 126", 11, thirteenth, 6, 7, 5 },
        { "G major, second inversion: ends on 119 exactly", 7, kMajor, 2, 7, 7 },
        { "C major in octave 7 fits", 0, kMajor, 2, 7, 7 },
        { "no chord", 0, {}, 0, 7, 7 },
    };
    for (const auto& c : cases)
    {
        const int octave = playableChordOctave (c.rootPc, c.intervals, c.inversion, c.octave);
        EXPECT_EQ (octave, c.playable) << c.what;
        const auto notes = stackChordMidisClose (c.rootPc, c.intervals, c.inversion, octave);
        EXPECT_EQ (notes.size(), c.intervals.size()) << c.what;
        if (! notes.empty())
        {
            EXPECT_LE (notes.back(), kHighestChordNote) << c.what;
        }
        if (octave < c.octave)
        {
            EXPECT_GT (notes.back() + 12, kHighestChordNote) << c.what << ": no lower than it has to";
        }
        if (! c.intervals.empty())
        {
            EXPECT_EQ (highestChordOctave (c.rootPc, c.intervals, c.inversion), std::min (c.playable, kHighestChordOctave))
                << c.what;
        }
    }
    EXPECT_EQ (stackChordMidisClose (11, kNinth, 4, 6), (Notes { 109, 111, 114, 117, 119 }));
}

TEST (ChordVoicing, StepsSplitIntoInversionAndOctaveWithFloorDivision)
{
    struct Case
    {
        int step, count, inversion, shift;
    };
    const Case cases[] = {
        { 0, 3, 0, 0 },
        { 2, 3, 2, 0 },
        { 3, 3, 0, 1 },
        { 5, 3, 2, 1 },
        { -1, 3, 2, -1 },
        { -3, 3, 0, -1 },
        { -4, 3, 2, -2 },
        { 7, 0, 0, 0 },
        { -7, -2, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (inversionIndexFromStep (c.step, c.count), c.inversion) << c.step << " / " << c.count;
        EXPECT_EQ (inversionOctaveShiftFromStep (c.step, c.count), c.shift) << c.step << " / " << c.count;
    }
}

TEST (ChordVoicing, TheOctavePartOfAStepStaysWithinTheOctaveRange)
{
    struct Case
    {
        int step, count, base, canonical, effectiveOctave;
        int top = kHighestChordOctave; // the highest octave the inversion sounds whole in
    };
    const Case cases[] = {
        { 3, 3, 7, 0, 7 },   // next after the last inversion at octave 7: root position, still octave 7
        { -1, 3, 2, 2, 2 },  // previous before root position at octave 2: last inversion, still octave 2
        { 3, 3, 4, 3, 5 },   // in range: the carry stays
        { -1, 3, 4, -1, 3 }, // one octave down, last inversion
        { 20, 3, 4, 11, 7 }, // shift 6 clamped to 3
        { -20, 4, 4, -8, 2 },
        { 5, 0, 4, 0, 4 },
        { 6, 7, 7, -8, 5, 5 }, // a wide chord whose inversion ends at octave 5: the step carries it down
        { 13, 7, 5, 6, 5, 5 }, // and never above it
        { 6, 7, 4, 6, 4, 5 },  // below it the step is left alone
        { -1, 3, 2, 2, 2, 2 }, // the lowest octave still holds
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (canonicalInversionStep (c.step, c.count, c.base, c.top), c.canonical) << c.step << " at octave " << c.base;
        EXPECT_EQ (effectiveChordOctave (c.canonical, c.count, c.base), c.effectiveOctave) << c.step << " at octave " << c.base;
    }
}

TEST (ChordVoicing, RootNamesThatAreNotNotesCountAsC)
{
    EXPECT_EQ (rootPcForRoot ("Eb"), 3);
    EXPECT_EQ (rootPcForRoot ("  F# "), 6);
    EXPECT_EQ (rootPcForRoot ("B#"), 0);
    EXPECT_EQ (rootPcForRoot ("H"), 0);
    EXPECT_EQ (rootPcForRoot (""), 0);
}

TEST (ChordVoicing, ThePreferredOctavePullsTheBaseOctaveBySpeed)
{
    struct Case
    {
        int base, preferred;
        float speed;
        int expected;
    };
    const Case cases[] = {
        { 3, 6, 0.5f, 5 }, // 3 + round (1.5): halves away from zero
        { 3, 6, 1.0f, 6 },
        { 3, 6, 2.0f, 6 },
        { 3, 6, 0.0f, 3 },
        { 5, 2, 0.5f, 3 }, // 5 + round (−1.5) = 3
        { 4, 1, 1.0f, 2 }, // within 2..7 whatever the preferred octave
        { 4, 8, 1.0f, 7 },
        { 4, 0, 0.9f, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pulledBaseOctave (c.base, c.preferred, c.speed), c.expected)
            << "from " << c.base << " toward " << c.preferred << " at " << c.speed;
}

TEST (ChordVoicing, TheVoicingPositionCoversEveryStepOfSixOctaves)
{
    struct Case
    {
        float position;
        int count;
        VoicingPosition expected;
    };
    const Case cases[] = {
        { 0.0f, 3, { 2, 0 } },
        { 1.0f, 3, { 7, 2 } }, // step 17 of 0..17
        { 0.5f, 3, { 4, 2 } }, // 8.5 goes to the even step 8
        { 0.5f, 1, { 4, 0 } }, // 2.5 goes to 2
        { 0.5f, 4, { 5, 0 } }, // 11.5 goes to 12
        { -1.0f, 3, { 2, 0 } },
        { 2.0f, 4, { 7, 3 } },
        { 0.3f, 0, { 2, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (voicingAtPosition (c.position, c.count), c.expected) << c.position << " of " << c.count;
}

AutoInversionRequest leadFrom (Notes reference, int referenceRoot, int root, Notes intervals = kMajor)
{
    AutoInversionRequest r;
    r.rootPc = root;
    r.intervals = std::move (intervals);
    r.referenceNotes = std::move (reference);
    r.referenceRootPc = referenceRoot;
    r.baseOctave = 4;
    r.preferredOctave = 4;
    r.correctionSpeed = 0.5f;
    return r;
}

TEST (ChordVoicing, AutoInversionMovesLeastFromTheLastVoicing)
{
    struct Case
    {
        const char* what;
        AutoInversionRequest request;
        int step, cost;
        Notes voicing; // of the winner, for the reader
    };
    auto slowPull = leadFrom ({ 60, 64, 67 }, 0, 5);
    slowPull.correctionSpeed = 0.0f;
    auto farOctave = leadFrom ({ 84, 88, 91 }, 0, 7);
    farOctave.correctionSpeed = 0.0f;

    const Case cases[] = {
        { "C to F, half pull: root position stays near octave 4", leadFrom ({ 60, 64, 67 }, 0, 5), 0, 40, { 65, 69, 72 } },
        { "C to F, no pull: second inversion an octave down", slowPull, -1, 5, { 60, 65, 69 } },
        { "F to C: no bass under C after a root a fourth above", leadFrom ({ 65, 69, 72 }, 5, 0), 1, 8, { 64, 67, 72 } },
        { "C to G an octave and a half up, no pull", farOctave, 4, 8, { 83, 86, 91 } },
    };
    for (const auto& c : cases)
    {
        const auto choice = chooseAutoInversion (c.request);
        EXPECT_TRUE (choice.weighed) << c.what;
        EXPECT_EQ (choice.step, c.step) << c.what;
        EXPECT_EQ (choice.cost, c.cost) << c.what;
    }
}

TEST (ChordVoicing, AutoInversionWeighsEachCandidateWhereItWouldSound)
{
    // B flat ninth after C ninth in its second inversion at the top (103 106 108 110 112). Weighed
    // on notes above B8, root position in octave 7 (106 ... 120) looked nearest, yet it sounds an
    // octave down (94 ... 108); weighed where they sound, the third inversion in octave 6 wins and
    // stays close.
    auto request = leadFrom ({ 103, 106, 108, 110, 112 }, 0, 10, kNinth);
    request.baseOctave = 7;
    request.preferredOctave = 7;
    const auto choice = chooseAutoInversion (request);
    ASSERT_TRUE (choice.weighed);
    EXPECT_EQ (choice.step, -2);
    const int inversion = inversionIndexFromStep (choice.step, 5);
    const int octave = playableChordOctave (10, kNinth, inversion, effectiveChordOctave (choice.step, 5, 7));
    EXPECT_EQ (stackChordMidisClose (10, kNinth, inversion, octave), (Notes { 104, 106, 108, 110, 113 }));
}

TEST (ChordVoicing, AutoInversionWithoutAReferenceOrWithOneToneStaysInRootPosition)
{
    EXPECT_FALSE (chooseAutoInversion (leadFrom ({}, -1, 5)).weighed);
    EXPECT_EQ (chooseAutoInversion (leadFrom ({}, -1, 5)).step, 0);
    const auto single = chooseAutoInversion (leadFrom ({ 60, 64, 67 }, 0, 7, { 0 }));
    EXPECT_FALSE (single.weighed);
    EXPECT_EQ (single.step, 0);
}

TEST (ChordVoicing, AutoInversionTiesPreferThePreferredOctaveThenTheEarlierCandidate)
{
    // E flat minor after F3 C5 G6 (root D), from octave 7 toward a preferred octave 4 with no pull:
    // two candidates in octave 3 cost 74, as does the first inversion in octave 4, which wins
    // because it lies in the preferred octave although it comes later.
    auto request = leadFrom ({ 53, 72, 91 }, 2, 3, { 0, 3, 7 });
    request.baseOctave = 7;
    request.correctionSpeed = 0.0f;
    const auto octaveTie = chooseAutoInversion (request);
    EXPECT_EQ (octaveTie.cost, 74);
    EXPECT_EQ (octaveTie.step, -8); // first inversion, three octaves below 7
    EXPECT_EQ (stackChordMidisClose (3, { 0, 3, 7 }, inversionIndexFromStep (-8, 3), 4), (Notes { 66, 70, 75 }));

    // C after C8: every offset from +3 up clamps to octave 7 and gives the same chord; the first
    // (lowest offset) is kept, so the step does not carry octaves that do not exist.
    request = leadFrom ({ 108, 112, 115 }, 0, 0);
    request.correctionSpeed = 0.0f;
    const auto clampTie = chooseAutoInversion (request);
    EXPECT_EQ (clampTie.cost, 35);
    EXPECT_EQ (clampTie.step, 2 + 3 * 3);
}

} // namespace
} // namespace mup::ui
