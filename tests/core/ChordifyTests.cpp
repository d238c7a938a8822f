// The chordify key map: held notes, the same-chord toggle, fixed and automatic voicing, the added
// bass, velocity patterns and strumming, as seen in the result records.
#include "core/mup_core.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One emitted note event, comparable with ==, so whole event lists can be checked in a single
// EXPECT_EQ.
struct Played
{
    int note, velocity, time;
    bool operator== (const Played&) const = default;
};

// Lets gtest print failing events as {note vVelocity @time}.
std::ostream& operator<< (std::ostream& os, const Played& p)
{
    return os << "{" << p.note << " v" << p.velocity << " @" << p.time << "}";
}

// Each test starts from a cleared map, whose defaults the first test checks, and a state
// initialised with seed 1; reinitialising with the same seed replays random strums.
class Chordify : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mup_chordify_map_clear (&map);
        mup_chordify_init (&state, 1);
    }

    // Fills the map entry for one key. The key index is note modulo 17, for example 60 gives 9. At
    // most 16 intervals are copied, but count keeps the full list size.
    void set (std::uint8_t note, std::uint8_t root, std::vector<std::uint8_t> intervals,
              bool fixed = true, std::int8_t octave = 4, std::int16_t step = 0)
    {
        mup_chordify_entry_t& e = map.entries[note];
        e = {};
        e.enabled = 1;
        e.key_index = static_cast<std::uint8_t> (note % 17);
        e.root = root;
        e.count = static_cast<std::uint8_t> (intervals.size());
        for (std::size_t i = 0; i < intervals.size() && i < 16; ++i)
            e.intervals[i] = intervals[i];
        e.fixed = fixed ? 1 : 0;
        e.octave = octave;
        e.step = step;
    }

    mup_chordify_result_t on (std::uint8_t note)
    {
        mup_chordify_result_t r;
        mup_chordify_note_on (&state, &map, note, &r);
        return r;
    }

    mup_chordify_result_t off (std::uint8_t note)
    {
        mup_chordify_result_t r;
        mup_chordify_note_off (&state, &map, note, &r);
        return r;
    }

    // Copies only the first event_count events of the result.
    static std::vector<Played> events (const mup_chordify_result_t& r)
    {
        std::vector<Played> out;
        for (std::uint8_t i = 0; i < r.event_count; ++i)
            out.push_back ({ r.events[i].note, r.events[i].velocity, r.events[i].time_ms });
        return out;
    }

    static std::vector<int> voicingOf (const mup_chordify_result_t& r)
    {
        return std::vector<int> (r.voicing.notes, r.voicing.notes + r.voicing.count);
    }

    mup_chordify_map_t map;
    mup_chordify_state_t state;
};

// On a cleared map every note 0 to 127 gives NOTHING, echoes the note with key index 255, and
// leaves nothing held.
TEST_F (Chordify, ClearedMapHasDefaultsAndNoChords)
{
    EXPECT_EQ (map.auto_voice, 1);
    EXPECT_EQ (map.preferred_octave, 4);
    EXPECT_FLOAT_EQ (map.octave_weight, 0.5f);
    EXPECT_EQ (map.add_root_bass, 0);
    EXPECT_EQ (map.bass_octave, -1);
    EXPECT_EQ (map.velocity, 100);
    EXPECT_EQ (map.bass_velocity, -1);
    EXPECT_EQ (map.velocity_pattern_length, 0);
    EXPECT_EQ (map.strum_enabled, 0);
    EXPECT_EQ (map.strum.bass_mode, MUP_STRUM_BASS_FIRST);
    EXPECT_EQ (state.previous.reference_pc, -1);
    EXPECT_EQ (state.previous_octave, -1);

    for (int note = 0; note < 128; ++note)
    {
        const mup_chordify_result_t r = on (static_cast<std::uint8_t> (note));
        EXPECT_EQ (r.kind, MUP_CHORDIFY_NOTHING) << note;
        EXPECT_EQ (r.note, note);
        EXPECT_EQ (r.key_index, 255);
    }
    EXPECT_EQ (state.held_count, 0);
}

TEST_F (Chordify, FixedChordPlaysAsStored)
{
    set (60, 0, { 0, 4, 7 });
    // Step 1 asks for the first inversion: the root moves up an octave, so C at octave 4 plays 64
    // 67 72.
    set (62, 0, { 0, 4, 7 }, true, 4, 1);
    const mup_chordify_result_t r = on (60);
    EXPECT_EQ (r.kind, MUP_CHORDIFY_CHORD_ON);
    EXPECT_EQ (r.note, 60);
    EXPECT_EQ (r.key_index, 60 % 17);
    EXPECT_EQ (r.step, 0);
    EXPECT_EQ (r.octave, 4);
    EXPECT_EQ (voicingOf (r), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (events (r), (std::vector<Played> { { 60, 100, 0 }, { 64, 100, 0 }, { 67, 100, 0 } }));
    off (60);

    const mup_chordify_result_t inverted = on (62);
    EXPECT_EQ (voicingOf (inverted), (std::vector<int> { 64, 67, 72 }));
    EXPECT_EQ (inverted.step, 1);
}

// The chord lasts while any mapped key is held. A second on for a held key, an off for a key not
// held, and an off for note 130, which is out of range, all give NOTHING. Only the last release
// ends the chord.
TEST_F (Chordify, ChordEndsWithTheLastHeldNote)
{
    set (60, 0, { 0, 4, 7 });
    set (62, 2, { 0, 3, 7 });
    EXPECT_EQ (on (60).kind, MUP_CHORDIFY_CHORD_ON);
    EXPECT_EQ (on (62).kind, MUP_CHORDIFY_CHORD_ON);
    EXPECT_EQ (on (62).kind, MUP_CHORDIFY_NOTHING); // already held
    EXPECT_EQ (off (60).kind, MUP_CHORDIFY_NOTHING);
    EXPECT_EQ (off (60).kind, MUP_CHORDIFY_NOTHING); // not held any more
    EXPECT_EQ (off (62).kind, MUP_CHORDIFY_CHORD_OFF);
    EXPECT_EQ (state.active, 0);
    EXPECT_EQ (off (130).kind, MUP_CHORDIFY_NOTHING);
}

// Striking a chord with the same pitch classes as the sounding one toggles it off, emitting no
// events. A chord with other pitch classes then starts normally.
TEST_F (Chordify, StrikingTheSoundingChordSilencesIt)
{
    set (60, 0, { 0, 4, 7 });
    set (72, 0, { 0, 4, 7 }, true, 5, 2); // same pitch classes, other voicing and octave
    set (65, 5, { 0, 4, 7 });
    EXPECT_EQ (on (60).kind, MUP_CHORDIFY_CHORD_ON);
    const mup_chordify_result_t again = on (72);
    EXPECT_EQ (again.kind, MUP_CHORDIFY_CHORD_OFF);
    EXPECT_EQ (again.event_count, 0);
    EXPECT_EQ (state.active, 0);

    const mup_chordify_result_t other = on (65);
    EXPECT_EQ (other.kind, MUP_CHORDIFY_CHORD_ON);
    EXPECT_EQ (voicingOf (other), (std::vector<int> { 65, 69, 72 }));
}

// After forget the state no longer knows the sounding chord, so the same pitch classes start a
// chord again. forget accepts null.
TEST_F (Chordify, ForgottenChordIsStruckAgain)
{
    set (60, 0, { 0, 4, 7 });
    set (72, 0, { 0, 4, 7 }, true, 5);
    EXPECT_EQ (on (60).kind, MUP_CHORDIFY_CHORD_ON);
    mup_chordify_forget (&state);
    EXPECT_EQ (on (72).kind, MUP_CHORDIFY_CHORD_ON);
    mup_chordify_forget (nullptr);
}

// Pattern velocities are given to notes in turn and carry on across chords. C takes 40, 80, 40,
// which leaves the index at 1, so the next chord's first note takes 80.
TEST_F (Chordify, VelocityPatternRunsAcrossChords)
{
    set (60, 0, { 0, 4, 7 });
    set (62, 2, { 0, 3, 7 });
    map.velocity_pattern[0] = 40;
    map.velocity_pattern[1] = 80;
    map.velocity_pattern_length = 2;
    EXPECT_EQ (events (on (60)), (std::vector<Played> { { 60, 40, 0 }, { 64, 80, 0 }, { 67, 40, 0 } }));
    off (60);
    EXPECT_EQ (events (on (62))[0].velocity, 80);

    // Pattern values are kept within 1..127; a length above 32 counts as 32.
    mup_chordify_init (&state, 1);
    map.velocity_pattern[0] = 0;
    map.velocity_pattern[1] = 200;
    map.velocity_pattern_length = 40;
    const std::vector<Played> limited = events (on (60));
    EXPECT_EQ (limited[0].velocity, 1);
    EXPECT_EQ (limited[1].velocity, 127);
    // After three notes the index reads 3: with a length of 40 the index has not wrapped after
    // three notes, as a length of 2 or 3 would make it.
    EXPECT_EQ (state.velocity_index, 3);
}

// The added bass is a separate first event and is counted in sounding, but it is not part of the
// voicing. Its velocity 0 becomes 1. With the default bass octave -1 it sounds at 48, an octave
// below the chord's 60.
TEST_F (Chordify, AddedBassAndItsVelocity)
{
    set (60, 0, { 0, 4, 7 });
    map.add_root_bass = 1;
    map.bass_velocity = 0;
    const mup_chordify_result_t r = on (60);
    EXPECT_EQ (voicingOf (r), (std::vector<int> { 60, 64, 67 })); // the voicing has no bass
    EXPECT_EQ (events (r), (std::vector<Played> { { 48, 1, 0 }, { 60, 100, 0 }, { 64, 100, 0 }, { 67, 100, 0 } }));
    EXPECT_EQ (state.sounding.count, 4);
    off (60);

    // A bass velocity of 300 is limited to 127, and bass octave 2 puts the bass at 36.
    map.bass_velocity = 300;
    map.bass_octave = 2;
    EXPECT_EQ (events (on (60))[0], (Played { 36, 127, 0 }));
    off (60);

    map.bass_velocity = -1; // the bass takes the next normal velocity
    map.velocity = 90;
    EXPECT_EQ (events (on (60))[0], (Played { 36, 90, 0 }));
}

// Strum times spread evenly from 0 to spread_ms. Three notes over 30 ms give gaps of 30/2 = 15,
// and four notes with the bass give 30/3 = 10.
TEST_F (Chordify, Strumming)
{
    set (60, 0, { 0, 4, 7 });
    map.strum_enabled = 1;
    map.strum.spread_ms = 0;
    for (const Played& p : events (on (60)))
        EXPECT_EQ (p.time, 0);
    off (60);

    map.strum.spread_ms = 30;
    EXPECT_EQ (events (on (60)), (std::vector<Played> { { 60, 100, 0 }, { 64, 100, 15 }, { 67, 100, 30 } }));
    off (60);

    // The added bass leads the strum in the default bass mode.
    map.add_root_bass = 1;
    EXPECT_EQ (events (on (60)),
               (std::vector<Played> { { 48, 100, 0 }, { 60, 100, 10 }, { 64, 100, 20 }, { 67, 100, 30 } }));
    off (60);

    // A single note is never strummed.
    set (61, 1, { 0 });
    map.add_root_bass = 0;
    EXPECT_EQ (events (on (61)), (std::vector<Played> { { 61, 100, 0 } }));
}

// Entries set with fixed false take part in automatic voicing. After the first chord the state
// keeps C's pitch class and octave 4 as the reference for the next one.
TEST_F (Chordify, AutomaticVoicingLeadsFromThePreviousChord)
{
    set (60, 0, { 0, 4, 7 }, false);
    set (65, 5, { 0, 4, 7 }, false);
    set (67, 7, { 0, 4, 7 }, false);
    // Nothing to lead from yet: the stored step at the stored octave.
    EXPECT_EQ (voicingOf (on (60)), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (state.previous.reference_pc, 0);
    EXPECT_EQ (state.previous_octave, 4);
    off (60);
    // With octave weight 0.5, F after C stays in root position at octave 4.
    EXPECT_EQ (voicingOf (on (65)), (std::vector<int> { 65, 69, 72 }));
    off (65);

    const mup_voicing_t c = { 3, { 60, 64, 67 }, 0 };
    // Sets C at octave 4 as an explicit reference; G then plays in root position, 67 71 74.
    mup_chordify_set_reference (&state, &c, 0, 4);
    EXPECT_EQ (voicingOf (on (67)), (std::vector<int> { 67, 71, 74 }));
    off (67);

    // Without the octave pull the smoothest move wins: F in second inversion under C's notes.
    map.octave_weight = 0.0f;
    mup_chordify_set_reference (&state, &c, 0, -1);
    EXPECT_EQ (state.previous_octave, 4); // a negative octave keeps the last one
    const mup_chordify_result_t f = on (65);
    EXPECT_EQ (voicingOf (f), (std::vector<int> { 60, 65, 69 }));
    // Voicings led from the reference report step -1 instead of a stored step.
    EXPECT_EQ (f.step, -1);
    EXPECT_EQ (f.octave, 4);
    off (65);

    // With automatic voicing off the entries play as stored.
    map.auto_voice = 0;
    mup_chordify_set_reference (&state, &c, 0, 4);
    EXPECT_EQ (voicingOf (on (65)), (std::vector<int> { 65, 69, 72 }));
    off (65);

    // A null voicing clears the reference: no notes and pitch class -1.
    mup_chordify_set_reference (&state, nullptr, 3, -1);
    EXPECT_EQ (state.previous.count, 0);
    EXPECT_EQ (state.previous.reference_pc, -1);
}

// An entry with no intervals, or with a count above 16, is not a chord. Pressing it releases
// whatever sounds and reports its key index, and with nothing sounding it gives NOTHING.
TEST_F (Chordify, EntriesWithoutAChordReleaseTheSoundingOne)
{
    set (60, 0, { 0, 4, 7 });
    set (61, 0, {});
    std::vector<std::uint8_t> tooMany (17, 0);
    set (62, 0, tooMany);
    map.entries[62].count = 17;

    EXPECT_EQ (on (60).kind, MUP_CHORDIFY_CHORD_ON);
    const mup_chordify_result_t empty = on (61);
    EXPECT_EQ (empty.kind, MUP_CHORDIFY_CHORD_OFF);
    EXPECT_EQ (empty.key_index, 61 % 17);
    off (61);
    off (60);

    EXPECT_EQ (on (60).kind, MUP_CHORDIFY_CHORD_ON);
    EXPECT_EQ (on (62).kind, MUP_CHORDIFY_CHORD_OFF);
    EXPECT_EQ (on (61).kind, MUP_CHORDIFY_NOTHING); // nothing left to release
}

// all_off releases everything with note 0 and empties the held set; a second call, or a null
// state, gives NOTHING.
TEST_F (Chordify, AllOffAndMissingRecords)
{
    set (60, 0, { 0, 4, 7 });
    set (62, 2, { 0, 3, 7 });
    on (60);
    on (62);
    mup_chordify_result_t r;
    mup_chordify_all_off (&state, &r);
    EXPECT_EQ (r.kind, MUP_CHORDIFY_CHORD_OFF);
    EXPECT_EQ (r.note, 0);
    EXPECT_EQ (state.held_count, 0);
    EXPECT_EQ (state.held[60], 0);
    mup_chordify_all_off (&state, &r);
    EXPECT_EQ (r.kind, MUP_CHORDIFY_NOTHING);
    mup_chordify_all_off (nullptr, &r);
    EXPECT_EQ (r.kind, MUP_CHORDIFY_NOTHING);

    // 7 is a marker value, so the checks show that note_on writes NOTHING itself even when state
    // or map is null.
    r.kind = 7;
    mup_chordify_note_on (nullptr, &map, 60, &r);
    EXPECT_EQ (r.kind, MUP_CHORDIFY_NOTHING);
    r.kind = 7;
    mup_chordify_note_on (&state, nullptr, 60, &r);
    EXPECT_EQ (r.kind, MUP_CHORDIFY_NOTHING);
    // Note 200 is past the 0 to 127 range and gives NOTHING.
    EXPECT_EQ (on (200).kind, MUP_CHORDIFY_NOTHING);

    // Without a result record nothing happens at all.
    mup_chordify_note_on (&state, &map, 60, nullptr);
    EXPECT_EQ (state.held[60], 0);
    mup_chordify_note_off (&state, &map, 60, nullptr);
    mup_chordify_all_off (&state, nullptr);
    mup_chordify_map_clear (nullptr);
    mup_chordify_init (nullptr, 1);
    mup_chordify_set_reference (nullptr, nullptr, 0, 0);
}

TEST_F (Chordify, SeedRepeatsRandomStrums)
{
    set (60, 0, { 0, 4, 7, 11, 14 });
    map.strum_enabled = 1;
    // A random strum over 40 ms on a five-note chord; the other field is left as the test sets it.
    map.strum = { 40, 6, MUP_STRUM_RANDOM, MUP_STRUM_BASS_FIRST };
    const std::vector<Played> first = events (on (60));

    // Same seed, same random times, and every time stays within 0 to the 40 ms spread.
    mup_chordify_init (&state, 1);
    EXPECT_EQ (events (on (60)), first);
    ASSERT_EQ (first.size(), 5u);
    for (const Played& p : first)
    {
        EXPECT_GE (p.time, 0);
        EXPECT_LE (p.time, 40);
    }
}

} // namespace
