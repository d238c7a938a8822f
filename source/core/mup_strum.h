// The flat strum schedule: the notes of one chord ordered by a strum direction and spread over
// time, with optional random jitter and a bass that can lead the strum.
#pragma once

#include "core/mup_random.h"
#include "core/mup_types.h"

inline constexpr std::uint8_t MUP_STRUM_MAX_EVENTS = 16;

enum : std::uint8_t
{
    MUP_STRUM_UP = 0,      // lowest note first
    MUP_STRUM_DOWN = 1,    // highest note first
    MUP_STRUM_INWARD = 2,  // the notes farthest from the middle first
    MUP_STRUM_OUTWARD = 3, // the notes nearest to the middle first
    MUP_STRUM_RANDOM = 4,  // any other value shuffles too
};

enum : std::uint8_t
{
    MUP_STRUM_BASS_WITH_CHORD = 0, // the bass strums with the other notes
    MUP_STRUM_BASS_FIRST = 1,      // the bass sounds first, the strum follows
    MUP_STRUM_BASS_ON_BEAT = 2,    // the bass sounds with the first strummed note
};

struct mup_strum_settings_t
{
    std::uint16_t spread_ms;
    std::uint8_t jitter_ms;
    std::uint8_t direction;
    std::uint8_t bass_mode;
};

struct mup_strum_event_t
{
    std::uint16_t note;
    std::uint8_t velocity;
    std::int16_t time_ms; // from the start of the chord
};

extern "C"
{
    // Orders the first min(count, 16) notes by the settings and writes one timed event per note, in
    // time order, into `events` (room for 16). `firstIsBass` marks notes[0] as a bass for the bass
    // modes. `rng` may be null: no jitter, and a random direction keeps the input order. Returns the
    // number of events.
    std::uint8_t mup_strum_schedule (const mup_strum_settings_t* settings, const std::int16_t* notes,
                                     const std::uint8_t* velocities, std::uint8_t count,
                                     int firstIsBass, mup_rng_t* rng, mup_strum_event_t* events);

} // extern "C"
