// Inversions of chord records and the voice-leading cost between chords.
#include "core/mup_voice_leading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Builds a chord record from absolute pitch classes. Each interval is the note's distance above
// the root folded into 0..11; adding 12 before the modulo keeps a note below the root positive, so
// note 2 over root 7 gives (2 − 7 + 12) % 12 = 7. The degree is copied with one byte left over,
// which the zero-initialised record already holds as the terminator.
mup_chord_info_t chord (std::uint8_t root, std::vector<std::uint8_t> notes,
                        mup_chord_quality_t quality = MUP_QUALITY_MAJOR, const char* degree = "I")
{
    mup_chord_info_t c {};
    c.root = root;
    c.quality = quality;
    std::strncpy (c.degree, degree, sizeof c.degree - 1);
    c.count = static_cast<std::uint8_t> (notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        c.notes[i] = notes[i];
        c.intervals[i] = static_cast<std::uint8_t> ((notes[i] - root + 12) % 12);
    }
    return c;
}

// Copies only the first count notes into ints, so the comparisons below see just the used length,
// as plain numbers.
std::vector<int> chordNotes (const mup_chord_info_t& c)
{
    return std::vector<int> (c.notes, c.notes + c.count);
}

std::vector<int> chordIntervals (const mup_chord_info_t& c)
{
    return std::vector<int> (c.intervals, c.intervals + c.count);
}

// The expected rotation is n modulo the note count: 4 gives 1, and 3000000001 also gives 1 because
// it is 3 × 1000000000 + 1. Root, quality and degree must stay untouched while notes and intervals
// rotate in step.
TEST (ApplyInversion, RotatesNotesAndIntervalsTogether)
{
    const mup_chord_info_t cMajor = chord (0, { 0, 4, 7 });
    const struct
    {
        unsigned n;
        std::uint8_t rotation;
        std::vector<int> notes;
        std::vector<int> intervals;
    } cases[] = {
        { 0, 0, { 0, 4, 7 }, { 0, 4, 7 } },
        { 1, 1, { 4, 7, 0 }, { 4, 7, 0 } },
        { 2, 2, { 7, 0, 4 }, { 7, 0, 4 } },
        { 4, 1, { 4, 7, 0 }, { 4, 7, 0 } },
        { 3000000001u, 1, { 4, 7, 0 }, { 4, 7, 0 } },
    };
    for (const auto& c : cases)
    {
        mup_chord_info_t out {};
        // The return value is the rotation actually applied, not the requested n.
        EXPECT_EQ (mup_chord_apply_inversion (&cMajor, c.n, &out), c.rotation) << "n " << c.n;
        EXPECT_EQ (chordNotes (out), c.notes) << "n " << c.n;
        EXPECT_EQ (chordIntervals (out), c.intervals) << "n " << c.n;
        EXPECT_EQ (out.root, 0);
        EXPECT_EQ (out.quality, MUP_QUALITY_MAJOR);
        EXPECT_STREQ (out.degree, "I");
    }
}

TEST (ApplyInversion, WorksInPlaceAndRejectsEmptyInput)
{
    mup_chord_info_t seventh = chord (7, { 7, 11, 2, 5 }, MUP_QUALITY_DOM7, "V");
    // Source and output are the same record here. Rotation 3 of four notes brings the last note,
    // 5, to the front, and its interval follows: 5 lies 10 above root 7.
    EXPECT_EQ (mup_chord_apply_inversion (&seventh, 3, &seventh), 3);
    EXPECT_EQ (chordNotes (seventh), (std::vector<int> { 5, 7, 11, 2 }));
    EXPECT_EQ (chordIntervals (seventh), (std::vector<int> { 10, 0, 4, 7 }));

    mup_chord_info_t out = chord (0, { 0, 4, 7 });
    const mup_chord_info_t empty {};
    // A source without notes returns 0 and clears the output's count; count is set back to 3
    // before the null-source call so that call's clearing is seen on its own.
    EXPECT_EQ (mup_chord_apply_inversion (&empty, 1, &out), 0);
    EXPECT_EQ (out.count, 0);
    out.count = 3;
    EXPECT_EQ (mup_chord_apply_inversion (nullptr, 1, &out), 0);
    EXPECT_EQ (out.count, 0);
    // With no output record the call only reports 0.
    EXPECT_EQ (mup_chord_apply_inversion (&seventh, 1, nullptr), 0);

    // A count beyond the record's room is read as seven notes, never past the arrays.
    mup_chord_info_t oversized = chord (0, { 0, 2, 4, 5, 7, 9, 11 });
    oversized.count = 200;
    // The count of 200 is read as seven notes, so n = 8 reduces to rotation 8 mod 7 = 1.
    EXPECT_EQ (mup_chord_apply_inversion (&oversized, 8, &out), 1);
    EXPECT_EQ (chordNotes (out), (std::vector<int> { 2, 4, 5, 7, 9, 11, 0 }));
}

TEST (VoiceLeadingCost, SumsTheDistanceOfEveryReferenceNoteToTheCandidate)
{
    const std::uint8_t cMajor[] = { 0, 4, 7 };
    // The expected costs fit a sum, over every note of every candidate record, of the circular
    // distance to the nearest reference note.
    const mup_chord_info_t fMajor = chord (5, { 5, 9, 0 });
    EXPECT_EQ (mup_voice_leading_cost (cMajor, 3, &fMajor, 1), 3); // F->E 1, A->G 2, C->C 0

    const mup_chord_info_t both[] = { fMajor, chord (7, { 7, 11, 2 }) };
    // G major adds G to G 0, B to C 1 across the octave and D to C or E 2, so the two records give
    // 3 + 3.
    EXPECT_EQ (mup_voice_leading_cost (cMajor, 3, both, 2), 3 + 0 + 1 + 2);

    // Records without notes are skipped; the distance wraps around the octave.
    const mup_chord_info_t withEmpty[] = { mup_chord_info_t {}, chord (11, { 11 }) };
    // B reaches C in one step from 11 to 0, which is the whole cost of 1.
    EXPECT_EQ (mup_voice_leading_cost (cMajor, 3, withEmpty, 2), 1);

    EXPECT_EQ (mup_voice_leading_cost (cMajor, 3, nullptr, 1), 0);
    EXPECT_EQ (mup_voice_leading_cost (cMajor, 3, &fMajor, 0), 0);
    // Missing or zero candidates cost 0, while a missing or empty reference gives the cap 255.
    EXPECT_EQ (mup_voice_leading_cost (nullptr, 3, &fMajor, 1), 255);
    EXPECT_EQ (mup_voice_leading_cost (cMajor, 0, &fMajor, 1), 255);
}

TEST (VoiceLeadingCost, SaturatesAt255)
{
    const std::uint8_t c[] = { 0 };
    std::vector<mup_chord_info_t> tritones (7, chord (6, { 6, 6, 6, 6, 6, 6, 6 }));
    // Every note lies a tritone, 6, from the single reference note: six records of seven notes
    // make 6 × 7 × 6 = 252, and a seventh record would make 294, which is held at 255.
    EXPECT_EQ (mup_voice_leading_cost (c, 1, tritones.data(), 6), 252);
    EXPECT_EQ (mup_voice_leading_cost (c, 1, tritones.data(), 7), 255);
}

TEST (BestInversion, PrefersTheBassNearestThePreviousBass)
{
    const mup_chord_info_t cMajor = chord (0, { 0, 4, 7 });
    const mup_chord_info_t fMajor = chord (5, { 5, 9, 0 }, MUP_QUALITY_MAJOR, "IV");
    mup_chord_info_t out {};
    // Every rotation costs the same; C F A keeps the bass on C.
    EXPECT_EQ (mup_chord_best_inversion (&fMajor, &cMajor, &out), 2);
    // Rotation 2 puts C in the bass, the same pitch class as the previous chord's bass, and the
    // degree text travels with the chord.
    EXPECT_EQ (chordNotes (out), (std::vector<int> { 0, 5, 9 }));
    EXPECT_STREQ (out.degree, "IV");

    const mup_chord_info_t gMajor = chord (7, { 7, 11, 2 });
    EXPECT_EQ (mup_chord_best_inversion (&gMajor, &cMajor, &out), 1); // B is a semitone from C
    // Rotation 1 gives bass 11, one semitone around the octave from the previous bass 0.
    EXPECT_EQ (chordNotes (out), (std::vector<int> { 11, 2, 7 }));

    // A chord following itself keeps rotation 0.
    EXPECT_EQ (mup_chord_best_inversion (&cMajor, &cMajor, &out), 0);
}

TEST (BestInversion, CopiesTheChordWithoutAPreviousOneAndRejectsBadInput)
{
    const mup_chord_info_t fMajor = chord (5, { 5, 9, 0 });
    const mup_chord_info_t none {};
    mup_chord_info_t out {};
    // A previous record with no notes leaves nothing to lead from, so the chord is copied
    // unrotated.
    EXPECT_EQ (mup_chord_best_inversion (&fMajor, &none, &out), 0);
    EXPECT_EQ (chordNotes (out), (std::vector<int> { 5, 9, 0 }));

    // Each rejected call below must clear count, so it is set back to 3 before every one.
    out.count = 3;
    EXPECT_EQ (mup_chord_best_inversion (&none, &fMajor, &out), 0);
    EXPECT_EQ (out.count, 0);
    out.count = 3;
    EXPECT_EQ (mup_chord_best_inversion (&fMajor, nullptr, &out), 0);
    EXPECT_EQ (out.count, 0);
    out.count = 3;
    EXPECT_EQ (mup_chord_best_inversion (nullptr, &fMajor, &out), 0);
    EXPECT_EQ (out.count, 0);
    // Without an output only the return value 0 remains to check.
    EXPECT_EQ (mup_chord_best_inversion (&fMajor, &fMajor, nullptr), 0);
}

} // namespace
