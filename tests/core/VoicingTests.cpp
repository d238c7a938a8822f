// Voicing steps (close stacking, step arithmetic, lead cost, automatic step, added bass) and the
// strum schedule (direction, spread, leading bass, jitter).
#include "core/mup_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// Copies the used notes into ints for comparison.
std::vector<int> notesOf (const mup_voicing_t& v)
{
    return std::vector<int> (v.notes, v.notes + v.count);
}

// Builds a voicing from absolute notes. The default reference_pc of −1 leaves the voicing without
// a reference pitch class, which the lead-cost test shows drops the term charged per semitone
// under the floor.
mup_voicing_t voicing (std::vector<int> notes, std::int8_t referencePc = -1)
{
    mup_voicing_t v {};
    v.count = static_cast<std::uint8_t> (notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
        v.notes[i] = static_cast<std::int16_t> (notes[i]);
    v.reference_pc = referencePc;
    return v;
}

// Shared interval set for the root-position major triad.
const std::uint8_t kMajorTriad[3] = { 0, 4, 7 };

// ---- Stacking and steps ----------------------------------------------------------------------

TEST (VoicingStack, ClosePositionInversionsAndOctaves)
{
    // Stacking starts at 12 × (octave + 1) + root, so root 0 at octave 4 is 60 and root 7 is 67.
    // The intervals are rotated by the inversion taken modulo the count (−1 and 2 agree, 4 acts as
    // 1), and each following note is raised by octaves until it lies strictly above the one
    // before: inversion 1 of C gives 64, 67, then root 60 raised to 72.
    const struct
    {
        std::uint8_t root;
        std::vector<std::uint8_t> intervals;
        int inversion;
        int octave;
        std::vector<int> notes;
    } cases[] = {
        { 0, { 0, 4, 7 }, 0, 4, { 60, 64, 67 } },
        { 0, { 0, 4, 7 }, 1, 4, { 64, 67, 72 } },
        { 0, { 0, 4, 7, 14 }, 0, 4, { 60, 64, 67, 74 } },
        { 7, { 0, 4, 7 }, 0, 4, { 67, 71, 74 } },
        { 7, { 0, 4, 7 }, 2, 4, { 74, 79, 83 } },
        { 7, { 0, 4, 7 }, -1, 4, { 74, 79, 83 } },
        { 7, { 0, 4, 7 }, 4, 4, { 71, 74, 79 } },
        { 0, { 0 }, 0, 2, { 36 } },
        { 0, { 7, 0, 4 }, 0, 4, { 67, 72, 76 } },         // the raised octave stays for later intervals
        { 0, { 0, 16 }, 0, 4, { 60, 64 } },               // compound intervals fold into the octave
        { 9, { 0, 3, 7, 10 }, 3, 3, { 67, 69, 72, 76 } }, // the seventh G3 in the bass
    };
    for (const auto& c : cases)
    {
        mup_voicing_t out = voicing ({}, 5);
        EXPECT_EQ (mup_voicing_stack_close (c.root, c.intervals.data(),
                                            static_cast<std::uint8_t> (c.intervals.size()), c.inversion,
                                            c.octave, &out),
                   1);
        // For root 9 at octave 3 the start is 57; inversion 3 rotates the intervals to 10, 0, 3,
        // 7, giving 67, then 57 raised to 69, then 72 and 76.
        EXPECT_EQ (notesOf (out), c.notes) << int (c.root) << " inv " << c.inversion;
        EXPECT_EQ (out.reference_pc, 5); // stacking leaves the anchor alone
    }

    std::uint8_t many[17] = {};
    mup_voicing_t out = voicing ({ 1, 2 });
    // Seventeen intervals exceed the sixteen notes a voicing holds, so the call fails and clears
    // count.
    EXPECT_EQ (mup_voicing_stack_close (0, many, 17, 0, 4, &out), 0);
    EXPECT_EQ (out.count, 0);
    out = voicing ({ 1, 2 });
    EXPECT_EQ (mup_voicing_stack_close (0, kMajorTriad, 0, 0, 4, &out), 0);
    EXPECT_EQ (out.count, 0);
    EXPECT_EQ (mup_voicing_stack_close (0, nullptr, 3, 0, 4, &out), 0);
    EXPECT_EQ (mup_voicing_stack_close (0, kMajorTriad, 3, 0, 4, nullptr), 0);
    // Sixteen intervals, the voicing's full room, are accepted.
    EXPECT_EQ (mup_voicing_stack_close (0, many, 16, 0, 4, &out), 1);
    EXPECT_EQ (out.count, 16);
    EXPECT_EQ (out.notes[15], 60 + 15 * 12); // unison intervals climb octave by octave
}

// Inversion is the step modulo the count with a non-negative result and the octave shift is the
// floor of step / count: −1 gives inversion 2 and shift −1, −4 gives 2 and −2, and 5 gives 2 and
// 1. A count of 0 yields 0 for both.
TEST (VoicingSteps, StepArithmetic)
{
    const struct
    {
        int step, count;
        int inversion, shift;
    } steps[] = {
        { 0, 3, 0, 0 },
        { -1, 3, 2, -1 },
        { -3, 3, 0, -1 },
        { -4, 3, 2, -2 },
        { 5, 3, 2, 1 },
        { 7, 0, 0, 0 },
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ (mup_voicing_inversion_of_step (s.step, s.count), s.inversion) << s.step;
        EXPECT_EQ (mup_voicing_octave_shift_of_step (s.step, s.count), s.shift) << s.step;
    }

    // With base 4, step 30 would shift ten octaves; the result 9 keeps inversion 0 but only shift
    // 3, reaching octave 7, and −30 becomes −6, shift −2, reaching octave 2. These cases hold the
    // start octave to 2..7, and steps already inside, such as 4 and −1 at base 4 or 2 at base 7,
    // come back unchanged.
    const struct
    {
        int step, count, base, canonical;
    } canonical[] = {
        { 30, 3, 4, 9 },
        { -30, 3, 4, -6 },
        { 4, 3, 4, 4 },
        { -1, 3, 4, -1 },
        { 5, 0, 4, 0 },
        { 2, 3, 7, 2 },
    };
    for (const auto& c : canonical)
        EXPECT_EQ (mup_voicing_canonical_step (c.step, c.count, c.base), c.canonical) << c.step;

    // The start octave is base plus the step's shift held inside that range: 4 + 10 is held at 7,
    // 4 − 1 gives 3, and −5 over one interval gives 4 − 5, held at 2.
    EXPECT_EQ (mup_voicing_start_octave (4, 30, 3), 7);
    EXPECT_EQ (mup_voicing_start_octave (4, -1, 3), 3);
    EXPECT_EQ (mup_voicing_start_octave (4, 5, 0), 7);
    EXPECT_EQ (mup_voicing_start_octave (4, -5, 1), 2);
}

// The step picks inversion and shift as above, then stacks at the start octave: step 4 at base 4
// is inversion 1 at octave 5, giving 76, 79, 84, and step −1 is inversion 2 at octave 3, giving
// 55, 60, 64. Base 9 with step 0 starts at the ceiling 7, so the root lands on 96.
TEST (VoicingSteps, VoicingFromStepKeepsOctavesInRange)
{
    const struct
    {
        int base, step;
        std::vector<int> notes;
    } cases[] = {
        { 4, 0, { 60, 64, 67 } },
        { 4, 4, { 76, 79, 84 } },
        { 4, -1, { 55, 60, 64 } },
        { 4, 30, { 96, 100, 103 } },
        { 4, -30, { 36, 40, 43 } },
        { 9, 0, { 96, 100, 103 } },
    };
    for (const auto& c : cases)
    {
        mup_voicing_t out {};
        EXPECT_EQ (mup_voicing_from_step (0, kMajorTriad, 3, c.base, c.step, &out), 1);
        EXPECT_EQ (notesOf (out), c.notes) << c.base << " " << c.step;
    }
    mup_voicing_t out = voicing ({ 1 });
    // Zero intervals fail and clear count.
    EXPECT_EQ (mup_voicing_from_step (0, kMajorTriad, 0, 4, 0, &out), 0);
    EXPECT_EQ (out.count, 0);
    EXPECT_EQ (mup_voicing_from_step (0, kMajorTriad, 3, 4, 0, nullptr), 0);
}

// ---- Lead cost and automatic step --------------------------------------------------------------

TEST (VoicingLead, LeadCost)
{
    const mup_voicing_t cMajor = voicing ({ 60, 64, 67 }, 0);
    // Arguments are candidate, previous, the candidate's root pitch class and an octave; the
    // expected values below place the floor at 12 × (4 + 1) + root, so 65 for F and 67 for G.
    EXPECT_EQ (mup_voicing_lead_cost (&cMajor, &cMajor, 0, 4), 0);
    // 4 x bass 5 + 5 + 5, then twice the shift of the mean (68 against 63).
    const mup_voicing_t fRoot = voicing ({ 65, 69, 72 });
    EXPECT_EQ (mup_voicing_lead_cost (&fRoot, &cMajor, 5, 4), 40);
    // Second inversion: moves 3, but its bass lies 5 under the floor 65 (8 x 5), mean shift 1.
    const mup_voicing_t fSecond = voicing ({ 60, 65, 69 });
    EXPECT_EQ (mup_voicing_lead_cost (&fSecond, &cMajor, 5, 4), 45);
    // G under its floor after C (a fourth below): the reference adds 12 per semitone under it.
    const mup_voicing_t gLow = voicing ({ 62, 67, 71 });
    // The terms are the bass move 2 weighted by 4, upper moves 3 and 4, 5 semitones under the
    // floor at 8 each, the mean moving from 63 to 66 at 2 each, and the same 5 semitones at 12
    // each.
    EXPECT_EQ (mup_voicing_lead_cost (&gLow, &cMajor, 7, 4), 8 + 3 + 4 + 40 + 6 + 60);
    const mup_voicing_t cNoReference = voicing ({ 60, 64, 67 });
    EXPECT_EQ (mup_voicing_lead_cost (&gLow, &cNoReference, 7, 4), 8 + 3 + 4 + 40 + 6);
    // Different sizes compare the positions both have; the means use their own counts.
    const mup_voicing_t four = voicing ({ 60, 64, 67, 72 });
    // The three shared positions match exactly, and the truncated means are 263 / 4 = 65 and 191 /
    // 3 = 63.
    EXPECT_EQ (mup_voicing_lead_cost (&four, &cMajor, 0, 4), 2 * (65 - 63));

    const mup_voicing_t empty {};
    // An empty candidate or a missing previous voicing costs 0.
    EXPECT_EQ (mup_voicing_lead_cost (&empty, &cMajor, 0, 4), 0);
    EXPECT_EQ (mup_voicing_lead_cost (&cMajor, nullptr, 0, 4), 0);
}

TEST (VoicingLead, AutomaticStepLeadsFromThePrevious)
{
    const mup_voicing_t previous = voicing ({ 60, 64, 67 }, 0);
    const struct
    {
        std::uint8_t root;
        float weight;
        int step;
        std::vector<int> notes;
    } cases[] = {
        { 5, 0.5f, 0, { 65, 69, 72 } }, // the closer 60 65 69 lies an octave from the preferred one
        { 7, 0.5f, 0, { 67, 71, 74 } },
        { 5, 0.0f, -1, { 60, 65, 69 } }, // without the pull the smoothest move wins
        { 0, 0.5f, 0, { 60, 64, 67 } },
    };
    for (const auto& c : cases)
    {
        // Arguments are root, intervals, interval count, two octave values both 4, the previous
        // voicing and a weight; the returned step is rebuilt with from_step at base 4 to check the
        // notes it stands for.
        const int step = mup_voicing_auto_step (c.root, kMajorTriad, 3, 4, 4, &previous, c.weight);
        EXPECT_EQ (step, c.step) << int (c.root) << " weight " << c.weight;
        mup_voicing_t out {};
        mup_voicing_from_step (c.root, kMajorTriad, 3, 4, step, &out);
        EXPECT_EQ (notesOf (out), c.notes) << int (c.root);
    }

    const mup_voicing_t empty {};
    // A previous voicing without notes, a missing previous, fewer than two intervals, no intervals
    // or more than sixteen all give step 0.
    EXPECT_EQ (mup_voicing_auto_step (5, kMajorTriad, 3, 4, 4, &empty, 0.5f), 0);
    EXPECT_EQ (mup_voicing_auto_step (5, kMajorTriad, 3, 4, 4, nullptr, 0.5f), 0);
    EXPECT_EQ (mup_voicing_auto_step (5, kMajorTriad, 1, 4, 4, &previous, 0.5f), 0);
    EXPECT_EQ (mup_voicing_auto_step (5, nullptr, 3, 4, 4, &previous, 0.5f), 0);
    std::uint8_t many[17] = {};
    EXPECT_EQ (mup_voicing_auto_step (5, many, 17, 4, 4, &previous, 0.5f), 0);
}

TEST (VoicingLead, AddRootBass)
{
    const struct
    {
        std::uint8_t root;
        std::int8_t octave;
        std::vector<int> notes;
        int added;
        std::vector<int> result;
    } cases[] = {
        { 0, -1, { 64, 67, 72 }, 1, { 60, 64, 67, 72 } },
        { 0, -1, { 60, 64, 67 }, 1, { 48, 60, 64, 67 } },
        { 0, 2, { 60, 64, 67 }, 1, { 36, 60, 64, 67 } },
        { 0, 2, { 30, 40 }, 1, { 36, 30, 40 } }, // an explicit octave is not checked against the notes
        { 0, -1, { 5, 9 }, 1, { 0, 5, 9 } },
        { 5, -1, { 3, 7 }, 0, { 3, 7 } }, // the bass would be -7
        { 12, -1, { 64 }, 1, { 60, 64 } },
        { 0, -1, {}, 0, {} },
    };
    // With octave −1 the bass is the root's pitch class in the highest octave strictly below the
    // lowest note: 60 under 64, 48 under 60, 0 under 5, and root 12 acts as 0. An explicit octave
    // places 12 × (octave + 1) + root, 36 for octave 2, at the front without comparing. The return
    // is 1 only when a note is added.
    for (const auto& c : cases)
    {
        mup_voicing_t v = voicing (c.notes);
        EXPECT_EQ (mup_voicing_add_root_bass (c.root, c.octave, &v), c.added);
        EXPECT_EQ (notesOf (v), c.result);
    }
    mup_voicing_t full = voicing (std::vector<int> (16, 60));
    // A voicing already holding sixteen notes has no room and is left as it was.
    EXPECT_EQ (mup_voicing_add_root_bass (0, -1, &full), 0);
    EXPECT_EQ (full.count, 16);
    EXPECT_EQ (mup_voicing_add_root_bass (0, -1, nullptr), 0);
}

// ---- Strum schedule --------------------------------------------------------------------------

struct Event
{
    int note, velocity, time;
    bool operator== (const Event&) const = default;
};

std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << "{" << e.note << " v" << e.velocity << " @" << e.time << "}";
}

// Gives input note i velocity 100 + i, so each event's velocity shows which input position it came
// from. The buffer holds sixteen events, the most the limits test sees returned.
std::vector<Event> strum (const mup_strum_settings_t& settings, const std::vector<int>& notes,
                          int firstIsBass = 0, mup_rng_t* rng = nullptr)
{
    std::vector<std::int16_t> n (notes.begin(), notes.end());
    std::vector<std::uint8_t> velocities;
    for (std::size_t i = 0; i < notes.size(); ++i)
        velocities.push_back (static_cast<std::uint8_t> (100 + i));
    mup_strum_event_t events[16];
    const std::uint8_t count = mup_strum_schedule (&settings, n.data(), velocities.data(),
                                                   static_cast<std::uint8_t> (n.size()), firstIsBass,
                                                   rng, events);
    std::vector<Event> out;
    for (std::uint8_t i = 0; i < count; ++i)
        out.push_back ({ events[i].note, events[i].velocity, events[i].time_ms });
    return out;
}

TEST (StrumSchedule, DirectionsOrderTheNotes)
{
    const struct
    {
        std::uint8_t direction;
        std::vector<int> notes;
        std::vector<Event> events;
    } cases[] = {
        { MUP_STRUM_UP, { 60, 64, 67 }, { { 60, 100, 0 }, { 64, 101, 15 }, { 67, 102, 30 } } },
        { MUP_STRUM_UP, { 67, 60, 64 }, { { 60, 101, 0 }, { 64, 102, 15 }, { 67, 100, 30 } } },
        { MUP_STRUM_DOWN, { 60, 64, 67 }, { { 67, 102, 0 }, { 64, 101, 15 }, { 60, 100, 30 } } },
        // Inward: 60 and 72 lie 12 from the middle (S = 132), input order kept between them.
        { MUP_STRUM_INWARD, { 60, 64, 67, 72 }, { { 60, 100, 0 }, { 72, 103, 10 }, { 64, 101, 20 }, { 67, 102, 30 } } },
        { MUP_STRUM_OUTWARD, { 60, 64, 67, 72 }, { { 67, 102, 0 }, { 64, 101, 10 }, { 60, 100, 20 }, { 72, 103, 30 } } },
        // A random direction without a random source keeps the input order.
        { MUP_STRUM_RANDOM, { 67, 60, 64 }, { { 67, 100, 0 }, { 60, 101, 15 }, { 64, 102, 30 } } },
        { MUP_STRUM_UP, { 64 }, { { 64, 100, 0 } } },
    };
    // Settings read as spread 30 ms, jitter 0, direction and bass mode. Times are spaced i ×
    // spread / (count − 1): three notes at 0, 15, 30 and four at 0, 10, 20, 30. Inward and outward
    // rank by |2n − 132|: 60 and 72 give 12, 64 gives 4, 67 gives 2; inward plays larger values
    // first and outward smaller, equal values keeping input order.
    for (const auto& c : cases)
    {
        const mup_strum_settings_t settings { 30, 0, c.direction, MUP_STRUM_BASS_FIRST };
        EXPECT_EQ (strum (settings, c.notes), c.events) << "direction " << int (c.direction);
    }
}

TEST (StrumSchedule, BassModes)
{
    const std::vector<int> notes = { 48, 60, 64, 67 };
    const struct
    {
        std::uint8_t bassMode;
        int firstIsBass;
        std::vector<int> times;
    } cases[] = {
        { MUP_STRUM_BASS_FIRST, 1, { 0, 10, 20, 30 } },
        { MUP_STRUM_BASS_ON_BEAT, 1, { 0, 0, 15, 30 } },
        { MUP_STRUM_BASS_WITH_CHORD, 1, { 0, 10, 20, 30 } },
        { MUP_STRUM_BASS_ON_BEAT, 0, { 0, 10, 20, 30 } }, // no bass marked: all four strum
    };
    // With 48 marked as bass, BASS_FIRST plays it at 0 and strums the rest over the later slots 10
    // apart, ON_BEAT plays it at 0 and spreads the other three over the full 30, and WITH_CHORD
    // strums all four downward.
    for (const auto& c : cases)
    {
        const mup_strum_settings_t settings { 30, 0, MUP_STRUM_DOWN, c.bassMode };
        const std::vector<Event> events = strum (settings, notes, c.firstIsBass);
        ASSERT_EQ (events.size(), 4u);
        std::vector<int> times;
        for (const Event& e : events)
            times.push_back (e.time);
        EXPECT_EQ (times, c.times) << "mode " << int (c.bassMode);
        // A leading bass sounds first and stays out of the downward strum.
        const bool leads = c.bassMode != MUP_STRUM_BASS_WITH_CHORD && c.firstIsBass != 0;
        EXPECT_EQ (events[0].note, leads ? 48 : 67);
    }
    // Only the bass: one event.
    const mup_strum_settings_t first { 30, 0, MUP_STRUM_UP, MUP_STRUM_BASS_FIRST };
    EXPECT_EQ (strum (first, { 48 }, 1), (std::vector<Event> { { 48, 100, 0 } }));
}

TEST (StrumSchedule, LimitsAndRejections)
{
    const mup_strum_settings_t settings { 150, 0, MUP_STRUM_UP, MUP_STRUM_BASS_FIRST };
    std::vector<int> many;
    for (int i = 0; i < 20; ++i)
        many.push_back (40 + i);
    // Twenty input notes are cut to the first sixteen, 40 to 55, and the last lands on the full
    // spread of 150.
    const std::vector<Event> events = strum (settings, many);
    ASSERT_EQ (events.size(), 16u);
    EXPECT_EQ (events.back().note, 55);
    EXPECT_EQ (events.back().time, 150);

    // A spread beyond the time field's range ends at its largest value instead of wrapping.
    const mup_strum_settings_t huge { 65535, 0, MUP_STRUM_UP, MUP_STRUM_BASS_FIRST };
    const std::vector<Event> wide = strum (huge, { 60, 64 });
    EXPECT_EQ (wide.back().time, 32767);

    std::int16_t notes[2] = { 60, 64 };
    std::uint8_t velocities[2] = { 90, 90 };
    mup_strum_event_t out[16];
    // Any missing pointer or a note count of 0 schedules nothing.
    EXPECT_EQ (mup_strum_schedule (nullptr, notes, velocities, 2, 0, nullptr, out), 0);
    EXPECT_EQ (mup_strum_schedule (&settings, nullptr, velocities, 2, 0, nullptr, out), 0);
    EXPECT_EQ (mup_strum_schedule (&settings, notes, nullptr, 2, 0, nullptr, out), 0);
    EXPECT_EQ (mup_strum_schedule (&settings, notes, velocities, 2, 0, nullptr, nullptr), 0);
    EXPECT_EQ (mup_strum_schedule (&settings, notes, velocities, 0, 0, nullptr, out), 0);
}

TEST (StrumSchedule, RandomOrderAndJitterRepeatWithTheSeed)
{
    const std::vector<int> notes = { 48, 52, 55, 60, 64, 67, 72 };
    for (const std::uint32_t seed : { 1u, 77u, 12345u })
    {
        mup_rng_t a {}, b {};
        mup_rng_seed (&a, seed);
        mup_rng_seed (&b, seed);
        const mup_strum_settings_t settings { 60, 8, MUP_STRUM_RANDOM, MUP_STRUM_BASS_FIRST };
        const std::vector<Event> first = strum (settings, notes, 0, &a);
        // Two generators seeded alike must produce identical schedules, order and jitter included.
        EXPECT_EQ (first, strum (settings, notes, 0, &b));

        ASSERT_EQ (first.size(), notes.size());
        std::vector<int> played;
        for (std::size_t i = 0; i < first.size(); ++i)
        {
            played.push_back (first[i].note);
            EXPECT_GE (first[i].time, 0);
            EXPECT_LE (first[i].time, 60);
            if (i > 0)
            {
                // Times stay non-decreasing after jitter and inside 0..spread, with the first at
                // 0.
                EXPECT_LE (first[i - 1].time, first[i].time);
            }
            // Each note keeps its own velocity.
            const auto at = std::find (notes.begin(), notes.end(), first[i].note) - notes.begin();
            EXPECT_EQ (first[i].velocity, 100 + at);
        }
        std::sort (played.begin(), played.end());
        EXPECT_EQ (played, notes) << "seed " << seed;
        EXPECT_EQ (first[0].time, 0);
    }

    // Jitter moves every note but the first by at most jitter_ms.
    mup_rng_t rng {};
    mup_rng_seed (&rng, 3);
    const mup_strum_settings_t jittered { 60, 5, MUP_STRUM_UP, MUP_STRUM_BASS_FIRST };
    const std::vector<Event> events = strum (jittered, { 60, 64, 67 }, 0, &rng);
    ASSERT_EQ (events.size(), 3u);
    for (const Event& e : events)
    {
        // Three notes over a spread of 60 are planned at 0, 30 and 60.
        const int planned = e.note == 60 ? 0 : e.note == 64 ? 30
                                                            : 60;
        EXPECT_LE (std::abs (e.time - planned), 5) << e;
    }
}

} // namespace
