// The chordify state machine: held notes, voicing by stored or automatic step, the added bass,
// velocities from a pattern, strumming and the same-chord toggle.
#include "core/mup_chordify.h"

#include <algorithm>
#include <cstring>

namespace
{

// Every public entry point calls this first, so a result never carries events or a voicing from an
// earlier call. A key_index of 255 means no map entry was used.
void resetResult (mup_chordify_result_t& result, std::uint8_t note)
{
    std::memset (&result, 0, sizeof result);
    result.kind = MUP_CHORDIFY_NOTHING;
    result.note = note;
    result.key_index = 255;
}

// Reports CHORD_OFF only when a chord is sounding. A second call leaves the result as NOTHING, so
// an off is never reported twice.
void release (mup_chordify_state_t& state, mup_chordify_result_t& result)
{
    if (state.active != 1)
        return;
    state.active = 0;
    state.sounding.count = 0;
    result.kind = MUP_CHORDIFY_CHORD_OFF;
}

// Sets one bit per pitch class, ignoring octave and doubled notes. So C4-E4-G4 and E3-G3-C4 give
// the same mask. The double modulo maps a negative note such as -1 to bit 11.
unsigned pitchClassMask (const mup_voicing_t& v)
{
    unsigned mask = 0;
    const std::uint8_t n = std::min (v.count, MUP_VOICING_MAX_NOTES);
    for (std::uint8_t i = 0; i < n; ++i)
        mask |= 1u << (((v.notes[i] % 12) + 12) % 12);
    return mask;
}

// Keeps every velocity in 1..127, never 0.
std::uint8_t limitVelocity (int v)
{
    return static_cast<std::uint8_t> (std::clamp (v, 1, 127));
}

} // namespace

extern "C"
{
    // Defaults: auto-voicing on, preferred octave 4, bass first when strumming. A bass_velocity of
    // -1 sends the bass note through the normal velocity path.
    void mup_chordify_map_clear (mup_chordify_map_t* map)
    {
        if (map == nullptr)
            return;
        std::memset (map, 0, sizeof *map);
        map->auto_voice = 1;
        map->preferred_octave = 4;
        map->octave_weight = 0.5f;
        map->bass_octave = -1;
        map->velocity = 100;
        map->bass_velocity = -1;
        map->strum.bass_mode = MUP_STRUM_BASS_FIRST;
    }

    // A previous_octave of -1 and a reference_pc of -1 mark that no voicing has sounded yet.
    // Auto-voicing then keeps the entry's own octave.
    void mup_chordify_init (mup_chordify_state_t* state, std::uint32_t seed)
    {
        if (state == nullptr)
            return;
        std::memset (state, 0, sizeof *state);
        state->previous.reference_pc = -1;
        state->previous_octave = -1;
        mup_rng_seed (&state->rng, seed);
    }

    // Ignores disabled entries and a repeat note-on for a key already held. This keeps held_count
    // equal to the number of held keys.
    void mup_chordify_note_on (mup_chordify_state_t* state, const mup_chordify_map_t* map,
                               std::uint8_t note, mup_chordify_result_t* result)
    {
        if (result == nullptr)
            return;
        resetResult (*result, note);
        if (state == nullptr || map == nullptr || note >= MUP_CHORDIFY_NOTES)
            return;
        const mup_chordify_entry_t& entry = map->entries[note];
        if (entry.enabled == 0 || state->held[note] != 0)
            return;

        state->held[note] = 1;
        ++state->held_count;
        result->key_index = entry.key_index;
        // An entry with no intervals still counts as held, but it only silences whatever chord is
        // sounding.
        if (entry.count == 0)
        {
            release (*state, *result);
            return;
        }

        int step = entry.step;
        int octave = entry.octave;
        // Stored step and octave apply only to fixed entries or when auto_voice is off. Otherwise
        // the octave follows the last voicing and mup_voicing_auto_step picks the step from it.
        if (entry.fixed == 0 && map->auto_voice != 0)
        {
            if (state->previous.count > 0 && state->previous_octave >= 0)
                octave = state->previous_octave;
            step = mup_voicing_auto_step (entry.root, entry.intervals, entry.count, octave,
                                          map->preferred_octave, &state->previous, map->octave_weight);
        }

        octave = std::clamp (octave, MUP_VOICING_MIN_OCTAVE, MUP_VOICING_MAX_OCTAVE);
        mup_voicing_t v {};
        mup_voicing_from_step (entry.root, entry.intervals, entry.count, octave, step, &v);
        if (v.count == 0)
        {
            release (*state, *result);
            return;
        }
        // previous keeps the voicing without the added bass, so the next automatic step starts
        // from the chord tones alone.
        v.reference_pc = static_cast<std::int8_t> (entry.root);
        state->previous = v;
        state->previous_octave = static_cast<std::int8_t> (octave);

        mup_voicing_t s = v;
        // The root bass goes only into the sounding copy s, and counts as added only when the call
        // reports success.
        const bool bassAdded =
            map->add_root_bass != 0 && mup_voicing_add_root_bass (entry.root, map->bass_octave, &s) != 0;

        // Striking the chord that already sounds (in any voicing) silences it.
        if (state->active == 1 && pitchClassMask (s) == pitchClassMask (state->sounding))
        {
            state->active = 0;
            state->sounding.count = 0;
            result->kind = MUP_CHORDIFY_CHORD_OFF;
        }
        else
        {
            std::uint8_t velocities[MUP_VOICING_MAX_NOTES];
            const int patternLength = std::min<int> (map->velocity_pattern_length, MUP_CHORDIFY_PATTERN_MAX);
            for (std::uint8_t i = 0; i < s.count; ++i)
            {
                // The added bass sits at index 0 and takes its own velocity only when other notes
                // follow it. It does not advance the pattern.
                if (i == 0 && bassAdded && s.count > 1 && map->bass_velocity >= 0)
                {
                    velocities[i] = limitVelocity (std::min<int> (map->bass_velocity, 127));
                    continue;
                }
                int velocity = map->velocity;
                if (patternLength > 0)
                {
                    // The pattern position carries over between chords. With a three-entry
                    // pattern, a four-note chord uses entries 0, 1, 2 and 0, and the next chord
                    // starts at 1. Taking the modulo first keeps a position left over from a
                    // longer pattern in range.
                    const int at = state->velocity_index % patternLength;
                    velocity = map->velocity_pattern[at];
                    state->velocity_index = static_cast<std::uint8_t> ((at + 1) % patternLength);
                }
                velocities[i] = limitVelocity (velocity);
            }

            // Strumming needs at least two notes and a nonzero spread. The bass flag marks note 0
            // as the added bass for the schedule.
            if (map->strum_enabled != 0 && s.count >= 2 && map->strum.spread_ms != 0)
            {
                result->event_count = mup_strum_schedule (&map->strum, s.notes, velocities, s.count,
                                                          bassAdded ? 1 : 0, &state->rng, result->events);
            }
            else
            {
                for (std::uint8_t i = 0; i < s.count; ++i)
                    result->events[i] = { static_cast<std::uint16_t> (s.notes[i]), velocities[i], 0 };
                result->event_count = s.count;
            }
            state->active = 1;
            state->sounding = s;
            result->kind = MUP_CHORDIFY_CHORD_ON;
        }

        // The step is reported in canonical form, and the voicing is the one without the added
        // bass.
        result->step = static_cast<std::int16_t> (mup_voicing_canonical_step (step, entry.count, octave));
        result->octave = static_cast<std::uint8_t> (octave);
        result->voicing = v;
    }

    // The chord is released only when the last held key goes up. The map is not read.
    void mup_chordify_note_off (mup_chordify_state_t* state, const mup_chordify_map_t* /*map*/,
                                std::uint8_t note, mup_chordify_result_t* result)
    {
        if (result == nullptr)
            return;
        resetResult (*result, note);
        if (state == nullptr || note >= MUP_CHORDIFY_NOTES || state->held[note] == 0)
            return;
        state->held[note] = 0;
        // Guards held_count against dropping below zero.
        if (state->held_count > 0)
        {
            --state->held_count;
            if (state->held_count > 0)
                return;
        }
        release (*state, *result);
    }

    // Clears every held key before releasing, so a stuck chord can always be silenced.
    void mup_chordify_all_off (mup_chordify_state_t* state, mup_chordify_result_t* result)
    {
        if (result == nullptr)
            return;
        resetResult (*result, 0);
        if (state == nullptr)
            return;
        std::memset (state->held, 0, sizeof state->held);
        state->held_count = 0;
        release (*state, *result);
    }

    // Seeds the voicing that auto-voicing starts from, with at most MUP_VOICING_MAX_NOTES notes. A
    // null or empty voicing clears it. A negative octave leaves previous_octave unchanged.
    void mup_chordify_set_reference (mup_chordify_state_t* state, const mup_voicing_t* voicing,
                                     std::int8_t referencePc, std::int8_t octave)
    {
        if (state == nullptr)
            return;
        if (voicing != nullptr && voicing->count > 0)
        {
            const std::uint8_t n = std::min (voicing->count, MUP_VOICING_MAX_NOTES);
            state->previous.count = n;
            std::copy_n (voicing->notes, n, state->previous.notes);
            state->previous.reference_pc = referencePc;
        }
        else
        {
            state->previous.count = 0;
            state->previous.reference_pc = -1;
        }
        if (octave >= 0)
            state->previous_octave = octave;
    }

    // Drops the sounding chord without reporting CHORD_OFF. Striking the same chord next then
    // sounds it instead of toggling it off. Held keys are unchanged.
    void mup_chordify_forget (mup_chordify_state_t* state)
    {
        if (state == nullptr)
            return;
        state->active = 0;
        state->sounding.count = 0;
    }

} // extern "C"
