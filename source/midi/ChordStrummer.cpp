// The chord strummer's schedule and its timed hand-over.
#include "midi/ChordStrummer.h"

#include <algorithm>
#include <cmath>

namespace mup
{

ChordStrummer::ChordStrummer() = default;

// Stops the 240 Hz timer before the members its callback reads are destroyed.
ChordStrummer::~ChordStrummer()
{
    stopTimer();
}

// Bass notes are split off only when bassMode is not 0 (Participate). The remaining notes are put
// in order by direction and spaced evenly over spreadMs. Jitter is then added and the events are
// sorted by time. An empty input gives an empty schedule.
std::vector<StrumEvent> ChordStrummer::computeSchedule (const std::vector<StrumNote>& notes)
{
    if (notes.empty())
        return {};

    std::vector<StrumNote> bass;
    std::vector<StrumNote> ordered;
    for (const auto& n : notes)
        (settings.bassMode != 0 && n.isBass ? bass : ordered).push_back (n);

    // Midpoint of the lowest and highest non-bass notes, or 63.5 when none remain. Inward and
    // Outward measure distance from it; for example, notes 48 and 72 give 60.
    const auto centre = [&ordered] {
        if (ordered.empty())
            return 63.5f;
        const auto [lo, hi] = std::minmax_element (ordered.begin(), ordered.end(),
                                                   [] (const StrumNote& a, const StrumNote& b) { return a.note < b.note; });
        return (float) (lo->note + hi->note) / 2.0f;
    }();
    const auto distance = [centre] (const StrumNote& n) { return std::abs ((float) n.note - centre); };

    switch (settings.direction)
    {
        case 0:
            std::sort (ordered.begin(), ordered.end(), [] (const StrumNote& a, const StrumNote& b) { return a.note < b.note; });
            break;
        case 1:
            std::sort (ordered.begin(), ordered.end(), [] (const StrumNote& a, const StrumNote& b) { return a.note > b.note; });
            break;
        case 2:
            // Inward: the notes farthest from the centre come first, so the outer notes sound
            // before the middle ones.
            std::sort (ordered.begin(), ordered.end(),
                       [&] (const StrumNote& a, const StrumNote& b) { return distance (a) > distance (b); });
            break;
        case 3:
            // Outward: the notes nearest the centre come first.
            std::sort (ordered.begin(), ordered.end(),
                       [&] (const StrumNote& a, const StrumNote& b) { return distance (a) < distance (b); });
            break;
        case 4:
            // Fisher–Yates shuffle. nextInt (i + 1) yields 0..i, so each slot swaps with one at or
            // before it.
            for (int i = (int) ordered.size() - 1; i >= 1; --i)
                std::swap (ordered[(size_t) i], ordered[(size_t) random.nextInt (i + 1)]);
            break;
        default:
            break;
    }

    const long long spread = std::max (0, settings.spreadMs);
    // Spreads index i of count evenly over 0..spread; count 4 with spread 30 gives 0, 10, 20, 30.
    // A single note sits at 0. The long long product keeps i * spread from overflowing int.
    const auto spacedTime = [spread] (std::size_t i, std::size_t count) {
        return count <= 1 ? 0 : (int) ((long long) i * spread / (long long) (count - 1));
    };

    std::vector<StrumEvent> events;
    events.reserve (ordered.size() + 1);
    // First: the bass alone takes 0 ms and the strummed notes take slots 1..m-1. For example,
    // three notes with spread 30 give the bass 0, then 10, 20, 30. Only the first bass note is
    // scheduled.
    if (! bass.empty() && settings.bassMode == 1)
    {
        const std::size_t m = ordered.size() + 1;
        events.push_back ({ bass.front().note, bass.front().velocity, 0 });
        for (std::size_t i = 0; i < ordered.size(); ++i)
            events.push_back ({ ordered[i].note, ordered[i].velocity, spacedTime (i + 1, m) });
    }
    else
    {
        // On Beat: the bass sounds together with the first strummed note.
        if (! bass.empty())
            events.push_back ({ bass.front().note, bass.front().velocity, 0 });
        for (std::size_t i = 0; i < ordered.size(); ++i)
            events.push_back ({ ordered[i].note, ordered[i].velocity, spacedTime (i, ordered.size()) });
    }

    // Every event except the first moves by -j..j ms and is kept within 0..spread. For example, j
    // 15, time 10 and r 3 give 10 + 3 - 15 = -2, which is clamped to 0.
    if (settings.jitterMs >= 1)
    {
        const int j = settings.jitterMs;
        for (std::size_t i = 1; i < events.size(); ++i)
        {
            const int r = random.nextInt (2 * j + 1);
            events[i].timeMs = (int) std::clamp ((long long) events[i].timeMs + r - j, 0LL, spread);
        }
    }

    // Stable, so events at the same time keep their order; the bass stays ahead of a strummed note
    // at 0 ms.
    std::stable_sort (events.begin(), events.end(),
                      [] (const StrumEvent& a, const StrumEvent& b) { return a.timeMs < b.timeMs; });
    return events;
}

// Any previous strum is stopped before the new schedule replaces it, so the timer cannot dispatch
// old events against a new start time.
void ChordStrummer::strum (const std::vector<StrumNote>& notes)
{
    stopTimer();
    schedule.clear();
    nextIndex = 0;

    schedule = computeSchedule (notes);
    if (onSchedule)
    {
        // The callback gets a copy. If it starts or cancels a strum, which rewrites schedule, the
        // vector it was given stays valid.
        const auto reported = schedule;
        onSchedule (reported);
    }
    if (schedule.empty())
        return;

    // Elapsed time is measured from this point. Events at 0 ms go out at once, and the timer
    // starts only when more remain.
    strumStartMs = juce::Time::getMillisecondCounterHiRes();
    dispatchThrough (0);
    if (nextIndex < (int) schedule.size())
        startTimerHz (240);
}

void ChordStrummer::cancelPending()
{
    stopTimer();
    schedule.clear();
    nextIndex = 0;
}

void ChordStrummer::releaseAll()
{
    cancelPending();
    if (onRelease)
        onRelease();
}

// Moves nextIndex past every event with timeMs <= elapsedMs, then hands over all events from the
// start of the schedule, not only the new ones. For example, times 0, 10, 20 with elapsed 12 give
// the first two notes. Nothing is sent when no new event is due.
void ChordStrummer::dispatchThrough (int elapsedMs)
{
    const int count = (int) schedule.size();
    if (nextIndex >= count || schedule[(size_t) nextIndex].timeMs > elapsedMs)
        return;

    while (nextIndex < count && schedule[(size_t) nextIndex].timeMs <= elapsedMs)
        ++nextIndex;

    std::vector<int> notes;
    std::vector<std::uint8_t> velocities;
    notes.reserve ((size_t) nextIndex);
    velocities.reserve ((size_t) nextIndex);
    for (int i = 0; i < nextIndex; ++i)
    {
        notes.push_back (schedule[(size_t) i].note);
        velocities.push_back (schedule[(size_t) i].velocity);
    }

    if (onNotes)
        onNotes (notes, velocities);
}

void ChordStrummer::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The millisecond counter reads below the start time only if it has wrapped; the strum is then
    // abandoned.
    if (now < strumStartMs)
    {
        stopTimer();
        return;
    }

    const int elapsed = (int) (now - strumStartMs);
    dispatchThrough (elapsed);

    // Once dispatchThrough has run for this elapsed time, this is false exactly when every event
    // has been handed over, so the timer stops then.
    const bool pending = nextIndex < (int) schedule.size() && schedule.back().timeMs + 500 >= elapsed;
    if (! pending)
        stopTimer();
}

} // namespace mup
