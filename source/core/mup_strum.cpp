// The strum schedule: direction ordering, the spread over time, the leading bass and jitter.
#include "core/mup_strum.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A strummed note waiting to be ordered, with its ascending sort key from directionKey.
struct Item
{
    std::int16_t note;
    std::uint8_t velocity;
    int key;
};

// A note with its onset in milliseconds, held as int before it is clamped into the event's 16-bit
// field.
struct TimedEvent
{
    std::int16_t note;
    std::uint8_t velocity;
    int time;
};

// Sort key, ascending. `middleTwice` is lo + hi, so 2 * note - middleTwice is twice the distance
// from the middle and needs no halves. For notes 60, 64 and 67, middleTwice is 127 and the
// distances are 7, 1 and 7. Outward sorts 64, 60, 67; inward sorts 60, 67, 64, with ties kept
// stable.
int directionKey (std::uint8_t direction, int note, int middleTwice)
{
    switch (direction)
    {
        case MUP_STRUM_UP:
            return note;
        case MUP_STRUM_DOWN:
            return -note;
        case MUP_STRUM_INWARD:
            return -std::abs (2 * note - middleTwice);
        default: // MUP_STRUM_OUTWARD
            return std::abs (2 * note - middleTwice);
    }
}

// k of `parts` equal steps across the spread (time 0 for a single part).
int spreadTime (int k, int parts, int spread)
{
    // Integer division truncates: spread 100 over 3 parts puts k = 1 at 33.
    return parts > 0 ? k * spread / parts : 0;
}

} // namespace

extern "C"
{
    std::uint8_t mup_strum_schedule (const mup_strum_settings_t* settings, const std::int16_t* notes,
                                     const std::uint8_t* velocities, std::uint8_t count,
                                     int firstIsBass, mup_rng_t* rng, mup_strum_event_t* events)
    {
        if (count == 0 || settings == nullptr || notes == nullptr || velocities == nullptr || events == nullptr)
            return 0;

        // At most MUP_STRUM_MAX_EVENTS notes are used, matching the local arrays and the caller's
        // event room.
        const int n = std::min (count, MUP_STRUM_MAX_EVENTS);
        // b is 1 when notes[0] is held out of the ordering as a leading bass, which needs both a
        // bass mode other than with-chord and `firstIsBass`.
        const int b = (settings->bass_mode != MUP_STRUM_BASS_WITH_CHORD && firstIsBass != 0) ? 1 : 0;
        const int m = n > b ? n - b : 0;

        Item items[MUP_STRUM_MAX_EVENTS];
        // The middle is taken over the strummed notes only; the bass does not shift it.
        int lo = 127;
        int hi = 0;
        for (int i = 0; i < m; ++i)
        {
            items[i] = { notes[b + i], velocities[b + i], 0 };
            lo = std::min<int> (lo, items[i].note);
            hi = std::max<int> (hi, items[i].note);
        }
        const int middleTwice = lo + hi;

        const std::uint8_t direction = settings->direction;
        // Directions above OUTWARD, RANDOM included, take the shuffle branch.
        if (direction <= MUP_STRUM_OUTWARD)
        {
            for (int i = 0; i < m; ++i)
                items[i].key = directionKey (direction, items[i].note, middleTwice);
            for (int i = 1; i < m; ++i)
            { // stable: equal keys keep the input order
                const Item item = items[i];
                int j = i - 1;
                while (j >= 0 && items[j].key > item.key)
                {
                    items[j + 1] = items[j];
                    --j;
                }
                items[j + 1] = item;
            }
        }
        else
        {
            for (int i = m - 1; i >= 1; --i)
            {
                // Fisher–Yates step with j in 0..i. Without a generator j equals i, every swap is
                // a no-op and the input order stays.
                const int j = rng != nullptr ? mup_rng_bounded (rng, static_cast<std::uint32_t> (i + 1)) : i;
                std::swap (items[i], items[j]);
            }
        }

        const int spread = settings->spread_ms;
        TimedEvent timed[MUP_STRUM_MAX_EVENTS];
        int e = 0;
        if (b == 1)
        {
            timed[e++] = { notes[0], velocities[0], 0 };
            for (int k = 0; k < m; ++k)
            {
                // On-beat spaces the strummed notes over m - 1 steps from 0, so the first one
                // sounds with the bass. Bass-first uses steps 1..m of m. With spread 90 and m = 3,
                // on-beat gives 0, 45, 90 and bass-first gives 30, 60, 90.
                const int time = settings->bass_mode == MUP_STRUM_BASS_ON_BEAT
                                     ? spreadTime (k, m - 1, spread)
                                     : spreadTime (k + 1, m, spread);
                timed[e++] = { items[k].note, items[k].velocity, time };
            }
        }
        else
        {
            // Without a held-out bass the strum runs from 0 to the full spread.
            for (int k = 0; k < m; ++k)
                timed[e++] = { items[k].note, items[k].velocity, spreadTime (k, m - 1, spread) };
        }

        const int jitter = settings->jitter_ms;
        if (rng != nullptr && jitter > 0)
        {
            // For jitter up to 127 the bound is 2 * jitter + 1, so a draw less jitter moves a time
            // by at most jitter either way: jitter 5 gives -5..+5.
            const auto bound = static_cast<std::uint32_t> ((2 * jitter + 1) & 0xFF);
            // Event 0 is not jittered. Every other time is clamped into 0..spread.
            for (int i = 1; i < e; ++i)
                timed[i].time = std::clamp (timed[i].time + mup_rng_bounded (rng, bound) - jitter, 0, spread);
            // The earliest note starts the chord, so jitter never delays the whole strum.
            int earliest = spread;
            for (int i = 0; i < e; ++i)
                earliest = std::min (earliest, timed[i].time);
            // Shifting every event keeps their gaps and puts the earliest at 0.
            if (earliest >= 1)
            {
                for (int i = 0; i < e; ++i)
                    timed[i].time -= earliest;
            }
        }

        // Stable insertion sort by time: equal times keep schedule order, so a bass at 0 stays
        // ahead of a strummed note at 0.
        for (int i = 1; i < e; ++i)
        {
            const TimedEvent event = timed[i];
            int j = i - 1;
            while (j >= 0 && timed[j].time > event.time)
            {
                timed[j + 1] = timed[j];
                --j;
            }
            timed[j + 1] = event;
        }

        // A spread longer than the event's time field can hold ends at its largest value.
        for (int i = 0; i < e; ++i)
            events[i] = { static_cast<std::uint16_t> (timed[i].note), timed[i].velocity,
                          static_cast<std::int16_t> (std::min (timed[i].time, 32767)) };
        // e is b + m, which never exceeds n and so never exceeds 16.
        return static_cast<std::uint8_t> (e);
    }

} // extern "C"
