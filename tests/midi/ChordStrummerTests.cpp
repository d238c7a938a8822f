// The chord strummer: schedules for each direction and bass mode, spread and jitter, and the
// timed hand-over with cancel and release.
#include "midi/ChordStrummer.h"

#include "JuceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using mup::ChordStrummer;
using mup::StrumEvent;
using mup::StrumNote;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::UnorderedElementsAre;

namespace
{

// Four notes where only 48 is flagged as bass, with velocities falling 90, 80, 70, 60 so the
// velocity test can tell which note each event carries.
const std::vector<StrumNote> kChord { { 48, 90, true }, { 60, 80, false }, { 64, 70, false }, { 67, 60, false } };

std::vector<int> notesOf (const std::vector<StrumEvent>& events)
{
    std::vector<int> notes;
    for (const auto& e : events)
        notes.push_back (e.note);
    return notes;
}

std::vector<int> timesOf (const std::vector<StrumEvent>& events)
{
    std::vector<int> times;
    for (const auto& e : events)
        times.push_back (e.timeMs);
    return times;
}

// Builds notes at velocity 100 with no bass flag.
std::vector<StrumNote> plain (std::initializer_list<int> notes)
{
    std::vector<StrumNote> result;
    for (const int n : notes)
        result.push_back ({ n, 100, false });
    return result;
}

/** A strummer whose hand-overs are recorded. */
struct RecordingStrummer
{
    // Jitter 0 and direction 0, which the schedule cases show is upward, keep the timing fixed;
    // each callback only records what it receives, so tests read hand-overs, releases and
    // schedules in order.
    RecordingStrummer()
    {
        strummer.settings.jitterMs = 0;
        strummer.settings.direction = 0;
        strummer.onNotes = [this] (const std::vector<int>& n, const std::vector<std::uint8_t>& v) {
            steps.push_back (n);
            velocities.push_back (v);
        };
        strummer.onRelease = [this] { ++releases; };
        strummer.onSchedule = [this] (const std::vector<StrumEvent>& s) { schedules.push_back (s); };
    }

    ChordStrummer strummer;
    std::vector<std::vector<int>> steps;
    std::vector<std::vector<std::uint8_t>> velocities;
    std::vector<std::vector<StrumEvent>> schedules;
    int releases = 0;
};

} // namespace

// Direction 0 is up, 1 down, 3 outward, and an unknown value keeps input order; bass mode 0 lets
// the bass join the strum, 1 plays it first, 2 plays it on the beat, and 7 behaves as 2. Times are
// i × spread / (count − 1) truncated, so 100 over four notes gives 33, 66 and 100 rather than 99.
TEST (ChordStrummerSchedule, DirectionsBassModesAndSpread)
{
    struct Case
    {
        const char* name;
        std::vector<StrumNote> input;
        int spread, direction, bassMode;
        std::vector<int> notes, times;
    };
    const std::vector<Case> cases {
        { "up, bass participates", kChord, 30, 0, 0, { 48, 60, 64, 67 }, { 0, 10, 20, 30 } },
        { "up, bass first", kChord, 30, 0, 1, { 48, 60, 64, 67 }, { 0, 10, 20, 30 } },
        { "up, bass on the beat", kChord, 30, 0, 2, { 48, 60, 64, 67 }, { 0, 0, 15, 30 } },
        { "down, bass first", kChord, 30, 1, 1, { 48, 67, 64, 60 }, { 0, 10, 20, 30 } },
        { "down, bass participates", kChord, 30, 1, 0, { 67, 64, 60, 48 }, { 0, 10, 20, 30 } },
        { "down, bass on the beat", kChord, 30, 1, 2, { 48, 67, 64, 60 }, { 0, 0, 15, 30 } },
        { "bass mode beyond the range acts on the beat", kChord, 30, 0, 7, { 48, 60, 64, 67 }, { 0, 0, 15, 30 } },
        { "spread 100 in truncated thirds", plain ({ 60, 64, 67, 72 }), 100, 0, 1, { 60, 64, 67, 72 }, { 0, 33, 66, 100 } },
        { "spread 0", kChord, 0, 0, 1, { 48, 60, 64, 67 }, { 0, 0, 0, 0 } },
        { "negative spread counts as 0", kChord, -40, 0, 0, { 48, 60, 64, 67 }, { 0, 0, 0, 0 } },
        { "outward: middle first", plain ({ 60, 64, 67 }), 30, 3, 1, { 64, 60, 67 }, { 0, 15, 30 } },
        { "unknown direction keeps the input order", plain ({ 67, 60, 64 }), 20, 9, 1, { 67, 60, 64 }, { 0, 10, 20 } },
        { "one note", plain ({ 60 }), 30, 0, 1, { 60 }, { 0 } },
        { "bass alone, first", { { 40, 90, true } }, 30, 0, 1, { 40 }, { 0 } },
        { "bass and one note on the beat", { { 40, 90, true }, { 52, 90, false } }, 30, 0, 2, { 40, 52 }, { 0, 0 } },
        { "only the first bass note is used", { { 40, 90, true }, { 43, 90, true }, { 60, 90, false }, { 64, 90, false } }, 30, 0, 1, { 40, 60, 64 }, { 0, 15, 30 } },
        { "without a bass note, bass first strums all", plain ({ 64, 60, 67 }), 30, 0, 1, { 60, 64, 67 }, { 0, 15, 30 } },
        { "empty", {}, 30, 0, 1, {}, {} },
    };

    // Outward ranks by |2n − 127| for 60, 64, 67: 64 gives 1 and both others 7, so 64 comes first.
    // Only the first flagged note is kept; 43 is dropped, leaving three notes at 0, 15, 30.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChordStrummer strummer;
        strummer.settings.spreadMs = c.spread;
        strummer.settings.jitterMs = 0;
        strummer.settings.direction = c.direction;
        strummer.settings.bassMode = c.bassMode;

        const auto schedule = strummer.computeSchedule (c.input);
        EXPECT_THAT (notesOf (schedule), ElementsAreArray (c.notes));
        EXPECT_THAT (timesOf (schedule), ElementsAreArray (c.times));
    }
}

TEST (ChordStrummerSchedule, InwardStrumsTheOuterNotesFirst)
{
    ChordStrummer strummer;
    // The aggregate sets spread 30, jitter 0, direction 2 and bass mode 1 in its second to fifth
    // fields, as later tests that vary them show. Direction 2 is inward: 60 and 67 lie equally far
    // from the middle, so only their pair is checked, and 64 comes last.
    strummer.settings = { true, 30, 0, 2, 1, 1 };

    const auto schedule = strummer.computeSchedule (plain ({ 60, 64, 67 }));
    ASSERT_EQ (schedule.size(), 3u);
    EXPECT_THAT ((std::vector<int> { schedule[0].note, schedule[1].note }), UnorderedElementsAre (60, 67));
    EXPECT_EQ (schedule[2].note, 64);
    EXPECT_THAT (timesOf (schedule), ElementsAre (0, 15, 30));
}

TEST (ChordStrummerSchedule, EventsKeepTheirNotesVelocity)
{
    ChordStrummer strummer;
    strummer.settings = { true, 30, 0, 1, 1, 1 };
    // Direction 1 with the bass first plays 48, 67, 64, 60, so the velocities come out 90, 60, 70,
    // 80.
    const auto schedule = strummer.computeSchedule (kChord);
    std::vector<int> velocities;
    for (const auto& e : schedule)
        velocities.push_back (e.velocity);
    EXPECT_THAT (velocities, ElementsAre (90, 60, 70, 80));
}

TEST (ChordStrummerSchedule, RandomDirectionIsAPermutationWithTheBassFirst)
{
    ChordStrummer strummer;
    // Direction 4 is random; the seeded generator belongs to the strummer, so repeated calls draw
    // new orders while the bass stays first.
    strummer.settings = { true, 30, 0, 4, 1, 1 };
    strummer.random.setSeed (1234);
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 50; ++i)
    {
        const auto notes = notesOf (strummer.computeSchedule (kChord));
        ASSERT_EQ (notes.size(), 4u);
        EXPECT_EQ (notes[0], 48);
        EXPECT_THAT (std::vector<int> (notes.begin() + 1, notes.end()), UnorderedElementsAre (60, 64, 67));
        orders.insert (notes);
    }
    EXPECT_GT (orders.size(), 1u);
}

TEST (ChordStrummerSchedule, JitterStaysInsideTheSpreadAndKeepsTheFirstNoteAtZero)
{
    ChordStrummer strummer;
    strummer.settings = { true, 30, 50, 0, 1, 1 }; // jitter wider than the gaps: notes may swap
    strummer.random.setSeed (42);
    // Across 200 draws the times must stay inside 0..30 and non-decreasing with the bass first at
    // 0, while at least one run reorders the upper notes.
    bool reordered = false;
    for (int i = 0; i < 200; ++i)
    {
        const auto schedule = strummer.computeSchedule (kChord);
        ASSERT_EQ (schedule.size(), 4u);
        EXPECT_EQ (schedule[0].note, 48);
        EXPECT_EQ (schedule[0].timeMs, 0);
        for (std::size_t k = 0; k < schedule.size(); ++k)
        {
            EXPECT_GE (schedule[k].timeMs, 0);
            EXPECT_LE (schedule[k].timeMs, 30);
            if (k > 0)
            {
                EXPECT_LE (schedule[k - 1].timeMs, schedule[k].timeMs);
            }
        }
        reordered = reordered || notesOf (schedule) != std::vector<int> { 48, 60, 64, 67 };
    }
    EXPECT_TRUE (reordered);
}

TEST (ChordStrummerSchedule, RandomDrawsOnlyWhereNeeded)
{
    // One note in Random direction draws nothing; with jitter each event after the first draws
    // one number in 0..2j.
    ChordStrummer strummer;
    strummer.settings = { true, 30, 0, 4, 1, 1 };
    strummer.random.setSeed (7);
    juce::Random reference (7);
    // A single note in random direction must leave the generator untouched: its next number
    // matches a fresh generator with the same seed.
    strummer.computeSchedule (plain ({ 60 }));
    EXPECT_EQ (strummer.random.nextInt (1000), reference.nextInt (1000));

    // Spread 300 over four notes plans 100, 200, 300; jitter 5 draws nextInt(11) − 5, an offset in
    // −5..5, for each of the three later events, clamped to 0..300. The matching next number
    // proves exactly three draws.
    strummer.settings = { true, 300, 5, 0, 0, 1 };
    strummer.random.setSeed (9);
    reference.setSeed (9);
    const auto schedule = strummer.computeSchedule (plain ({ 60, 64, 67, 70 }));
    std::vector<int> expected { 0 };
    for (const int base : { 100, 200, 300 })
        expected.push_back (std::clamp (base + reference.nextInt (11) - 5, 0, 300));
    EXPECT_THAT (timesOf (schedule), ElementsAreArray (expected));
    EXPECT_EQ (strummer.random.nextInt (1000), reference.nextInt (1000));
}

TEST (ChordStrummerPlayback, SingleNoteOrZeroSpreadIsHandedOverAtOnce)
{
    for (const auto& input : { plain ({ 60 }), plain ({ 60, 64, 67 }) })
    {
        RecordingStrummer r;
        r.strummer.settings.spreadMs = 0;
        // With spread 0 or one note, strum hands over every note in one onNotes call and starts no
        // timer.
        r.strummer.strum (input);
        ASSERT_EQ (r.steps.size(), 1u);
        EXPECT_EQ (r.steps[0].size(), input.size());
        EXPECT_FALSE (r.strummer.isTimerRunning());
        ASSERT_EQ (r.schedules.size(), 1u);
    }
}

TEST (ChordStrummerPlayback, HandOversAreCumulative)
{
    RecordingStrummer r;
    r.strummer.settings.spreadMs = 30;
    r.strummer.settings.bassMode = 1;
    r.strummer.strum (kChord);
    // strum has already handed over the bass due at 0, so the first recorded step is 48 alone.
    r.strummer.stopTimer(); // drive the steps by hand

    // dispatchThrough hands over every event due by the given time, and each call passes the whole
    // list so far; the call at 25 finds nothing new and records no step, so three steps remain,
    // and nextIndex 4 means every event is out.
    r.strummer.dispatchThrough (20);
    r.strummer.dispatchThrough (25); // nothing newly due
    r.strummer.dispatchThrough (30);

    EXPECT_THAT (r.steps, ElementsAre (std::vector<int> { 48 }, std::vector<int> { 48, 60, 64 },
                                       std::vector<int> { 48, 60, 64, 67 }));
    EXPECT_THAT (r.velocities.back(), ElementsAre (90, 80, 70, 60));
    EXPECT_EQ (r.strummer.nextIndex, 4);
}

TEST (ChordStrummerPlayback, TimerHandsOverEveryNoteAndStops)
{
    RecordingStrummer r;
    r.strummer.settings.spreadMs = 40;
    r.strummer.strum (kChord);
    // The timer runs because notes remain after the first; pumping the loop lets it hand them over
    // in growing lists and then stop.
    EXPECT_TRUE (r.strummer.isTimerRunning());

    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return ! r.steps.empty() && r.steps.back().size() == 4; }));
    EXPECT_TRUE (mup::test::pumpMessagesUntil ([&] { return ! r.strummer.isTimerRunning(); }));
    for (std::size_t i = 1; i < r.steps.size(); ++i)
        EXPECT_GT (r.steps[i].size(), r.steps[i - 1].size());
    EXPECT_EQ (r.steps.back(), (std::vector<int> { 48, 60, 64, 67 }));
}

TEST (ChordStrummerPlayback, ReleaseAllStopsTheStrumAndTellsTheOwnerOnce)
{
    RecordingStrummer r;
    r.strummer.settings.spreadMs = 250;
    r.strummer.strum (kChord);
    ASSERT_EQ (r.steps.size(), 1u);

    // releaseAll calls onRelease once, stops the timer, empties the schedule and resets nextIndex;
    // pumping past the 250 ms spread shows no late hand-over.
    r.strummer.releaseAll();
    EXPECT_EQ (r.releases, 1);
    EXPECT_FALSE (r.strummer.isTimerRunning());
    EXPECT_TRUE (r.strummer.schedule.empty());
    EXPECT_EQ (r.strummer.nextIndex, 0);

    mup::test::pumpMessagesFor (300);
    EXPECT_EQ (r.steps.size(), 1u);
}

TEST (ChordStrummerPlayback, CancelPendingStopsSilently)
{
    RecordingStrummer r;
    r.strummer.settings.spreadMs = 250;
    r.strummer.strum (kChord);
    // cancelPending drops the rest of the strum without calling onRelease.
    r.strummer.cancelPending();

    mup::test::pumpMessagesFor (300);
    EXPECT_EQ (r.steps.size(), 1u);
    EXPECT_EQ (r.releases, 0);
    EXPECT_FALSE (r.strummer.isTimerRunning());
}

TEST (ChordStrummerPlayback, ANewStrumReplacesThePendingOne)
{
    RecordingStrummer r;
    r.strummer.settings.spreadMs = 250;
    r.strummer.strum (kChord);
    r.strummer.settings.spreadMs = 20;
    // The second strum replaces the first's pending notes: its hand-overs start a fresh list, 50
    // then 50, 53, the first chord's later notes never arrive, and both schedules are reported.
    r.strummer.strum (plain ({ 50, 53 }));

    ASSERT_TRUE (mup::test::pumpMessagesUntil ([&] { return ! r.strummer.isTimerRunning(); }));
    mup::test::pumpMessagesFor (300);
    EXPECT_THAT (r.steps, ElementsAre (std::vector<int> { 48 }, std::vector<int> { 50 }, std::vector<int> { 50, 53 }));
    EXPECT_EQ (r.schedules.size(), 2u);
}

TEST (ChordStrummerPlayback, EmptyChordReportsAnEmptySchedule)
{
    RecordingStrummer r;
    // An empty chord still reports its empty schedule but hands nothing over and starts no timer.
    r.strummer.strum ({});
    ASSERT_EQ (r.schedules.size(), 1u);
    EXPECT_TRUE (r.schedules[0].empty());
    EXPECT_TRUE (r.steps.empty());
    EXPECT_FALSE (r.strummer.isTimerRunning());
}

TEST (ChordStrummerPlayback, UnsetCallbacksAreSkipped)
{
    // Without listeners the strum still runs its course: scheduled, handed over, released.
    ChordStrummer strummer;
    strummer.settings.spreadMs = 10;
    strummer.settings.jitterMs = 0;
    strummer.strum (kChord);
    ASSERT_EQ (strummer.schedule.size(), kChord.size());
    EXPECT_TRUE (strummer.isTimerRunning());
    EXPECT_EQ (strummer.nextIndex, 1) << "the first note is due at once";

    // Dispatching through the full spread of 10 sends the rest even without listeners.
    strummer.dispatchThrough (10);
    EXPECT_EQ (strummer.nextIndex, (int) kChord.size());

    strummer.releaseAll();
    EXPECT_TRUE (strummer.schedule.empty());
    EXPECT_EQ (strummer.nextIndex, 0);
    EXPECT_FALSE (strummer.isTimerRunning());
}
