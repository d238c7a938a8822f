// The flat chordify key map: a chord for each of the 128 MIDI notes with the feature's options,
// and a small state that turns note-on and note-off events into voiced, velocity-shaped and
// optionally strummed chords. Caller-owned records, no allocation.
#pragma once

#include "core/mup_random.h"
#include "core/mup_strum.h"
#include "core/mup_voicing.h"

inline constexpr int MUP_CHORDIFY_NOTES = 128;
inline constexpr int MUP_CHORDIFY_PATTERN_MAX = 32;

struct mup_chordify_entry_t
{
    std::uint8_t enabled;   // 1 when the note triggers a chord
    std::uint8_t key_index; // the filler's tag (a palette key), copied into results
    std::uint8_t root;
    std::uint8_t count; // 0..16 intervals; 0 means no chord
    std::uint8_t intervals[16];
    std::uint8_t fixed; // 1: use step and octave as stored; 0: automatic when the map allows
    std::int8_t octave;
    std::int16_t step;
};

struct mup_chordify_map_t
{
    mup_chordify_entry_t entries[MUP_CHORDIFY_NOTES];
    std::uint8_t auto_voice;
    std::int8_t preferred_octave;
    float octave_weight; // penalty per octave away from preferred_octave is weight * 200
    std::uint8_t add_root_bass;
    std::int8_t bass_octave; // -1: just under the chord
    std::uint8_t velocity;
    std::int16_t bass_velocity; // -1: the bass takes the normal velocity
    std::uint8_t velocity_pattern[MUP_CHORDIFY_PATTERN_MAX];
    std::uint8_t velocity_pattern_length; // 0: no pattern; above 32 counts as 32
    std::uint8_t strum_enabled;
    mup_strum_settings_t strum;
};

struct mup_chordify_state_t
{
    std::uint8_t held[MUP_CHORDIFY_NOTES];
    std::uint8_t held_count;
    std::uint8_t active;    // 1 while a chord sounds
    mup_voicing_t sounding; // the notes last sent, added bass included
    mup_voicing_t previous; // the last voicing chosen, without the bass; reference_pc = its root
    std::int8_t previous_octave;
    std::uint8_t velocity_index;
    mup_rng_t rng;
};

enum : std::uint32_t
{
    MUP_CHORDIFY_NOTHING = 0,
    MUP_CHORDIFY_CHORD_ON = 1,
    MUP_CHORDIFY_CHORD_OFF = 2,
};

struct mup_chordify_result_t
{
    std::uint32_t kind;
    std::uint8_t note;      // the event's note, 0 for all-off
    std::uint8_t key_index; // 255 when no entry played
    std::int16_t step;      // canonical step of the chord played
    std::uint8_t octave;
    mup_voicing_t voicing; // the chosen voicing without the added bass
    std::uint8_t event_count;
    mup_strum_event_t events[MUP_STRUM_MAX_EVENTS];
};

extern "C"
{
    // Zeroes the map and sets the defaults: automatic voicing around octave 4 with weight 0.5, bass
    // just under the chord, velocity 100, bass velocity as the others, strum bass first.
    void mup_chordify_map_clear (mup_chordify_map_t* map);
    void mup_chordify_init (mup_chordify_state_t* state, std::uint32_t seed);

    // A null state or map (or an unknown, disabled or already held note) leaves the result at kind 0;
    // a null result makes the call do nothing at all.
    void mup_chordify_note_on (mup_chordify_state_t* state, const mup_chordify_map_t* map,
                               std::uint8_t note, mup_chordify_result_t* result);
    // The chord ends with the last held note. The map is not read.
    void mup_chordify_note_off (mup_chordify_state_t* state, const mup_chordify_map_t* map,
                                std::uint8_t note, mup_chordify_result_t* result);
    void mup_chordify_all_off (mup_chordify_state_t* state, mup_chordify_result_t* result);

    // The voicing that the next automatic step leads from (null or empty forgets it); a negative
    // octave keeps the previous octave.
    void mup_chordify_set_reference (mup_chordify_state_t* state, const mup_voicing_t* voicing,
                                     std::int8_t referencePc, std::int8_t octave);
    // Forgets the sounding chord, so that the next note-on never toggles it off.
    void mup_chordify_forget (mup_chordify_state_t* state);

} // extern "C"
