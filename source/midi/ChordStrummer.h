// The chord strummer: turns a chord into a short schedule of note starts (direction, bass
// handling, spread, jitter) and hands the notes over on time from a 240 Hz timer.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace mup
{

struct StrumNote
{
    int note = 60;
    std::uint8_t velocity = 100; // 1..127
    bool isBass = false;
};

struct StrumEvent
{
    int note = 60;
    std::uint8_t velocity = 100;
    int timeMs = 0; // after the strum started
};

struct StrumSettings
{
    bool enabled = false;
    int spreadMs = 30; // first to last note, 0..250
    int jitterMs = 15; // +/- per note but the first, 0..50
    int direction = 4; // 0 Up, 1 Down, 2 Inward, 3 Outward, 4 Random
    int bassMode = 1;  // 0 Participate, 1 First, 2 On Beat
    int scope = 1;     // 1: re-voicings are strummed too; else only new chords
};

class ChordStrummer : public juce::Timer
{
public:
    ChordStrummer();
    ~ChordStrummer() override;

    /** The schedule for these notes, sorted by time; draws from `random` for Random direction
        and jitter. */
    std::vector<StrumEvent> computeSchedule (const std::vector<StrumNote>& notes);

    /** Replaces any pending strum: reports the schedule, hands over the notes due at 0 ms at
        once and the rest from the timer. */
    void strum (const std::vector<StrumNote>& notes);

    /** Drops the pending strum without telling anyone. */
    void cancelPending();

    /** Drops the pending strum and asks the owner (onRelease) to silence what was played. */
    void releaseAll();

    /** Hands over every event due by `elapsedMs`, if any is newly due. */
    void dispatchThrough (int elapsedMs);

    void timerCallback() override;

    /** Every note handed over so far in this strum, in schedule order, with its velocity. */
    std::function<void (const std::vector<int>&, const std::vector<std::uint8_t>&)> onNotes;
    std::function<void()> onRelease;
    std::function<void (const std::vector<StrumEvent>&)> onSchedule;

    StrumSettings settings;
    std::vector<StrumEvent> schedule;
    int nextIndex = 0;
    double strumStartMs = 0;
    juce::Random random;

private:
    JUCE_DECLARE_NON_COPYABLE (ChordStrummer)
};

} // namespace mup
