// Flat MIDI 1.0 helpers: note numbers and names, chord records as MIDI notes, status bytes,
// builders for the messages the system sends, and a per-channel note tracker.
#pragma once

#include "core/mup_types.h"

// Realtime status bytes accepted by mup_midi_realtime.
inline constexpr std::uint8_t MUP_MIDI_CLOCK = 0xF8;
inline constexpr std::uint8_t MUP_MIDI_START = 0xFA;
inline constexpr std::uint8_t MUP_MIDI_CONTINUE = 0xFB;
inline constexpr std::uint8_t MUP_MIDI_STOP = 0xFC;

// One short message: 3 bytes for channel messages and song position, 1 for realtime messages. A
// rejected request leaves all four bytes 0.
struct mup_midi_msg_t
{
    std::uint8_t bytes[3];
    std::uint8_t length;
};

// Sounding notes per channel: bit (note mod 64) of word note / 64.
struct mup_midi_tracker_t
{
    std::uint64_t bits[16][2];
};

extern "C"
{
    // (octave + 1) * 12 + pc when that is 0..127, else -1. C4 is 60.
    int mup_pc_to_midi (int pc, int octave);
    // Pitch class and octave (-1 for notes 0..11) of a MIDI note; false for notes outside 0..127.
    bool mup_midi_to_pc (int note, std::uint8_t* pc, std::int8_t* octave);
    // "C4", "Db4", "C-1", "G9"; characters that do not fit are dropped; the empty text outside 0..127.
    void mup_midi_to_note_name (int note, mup_accidental_style_t style, char* buf, std::size_t len);
    // A closed voicing of the chord record from its root in `octave`: tones whose pitch class lies
    // below the root's go to the next octave. Notes outside 0..127 are skipped.
    void mup_chord_to_midi (const mup_chord_info_t* chord, std::int8_t octave, std::uint16_t* out,
                            std::uint8_t max, std::uint8_t* count);

    std::uint8_t mup_midi_status_class (unsigned status); // low 8 bits AND 0xF0
    int mup_midi_channel (unsigned status);               // 0..15, -1 for system messages
    std::uint8_t mup_midi_make_status (std::uint8_t kind, std::uint8_t channel);

    // Builders return MUP_OK or MUP_ERR_BAD_ARGUMENT. Note-on never sends velocity 0.
    int mup_midi_note_on (std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                          mup_midi_msg_t* msg);
    int mup_midi_note_off (std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                           mup_midi_msg_t* msg);
    int mup_midi_control_change (std::uint8_t channel, std::uint8_t controller, std::uint8_t value,
                                 mup_midi_msg_t* msg);
    int mup_midi_song_position (std::uint32_t beats, mup_midi_msg_t* msg); // beats clamped to 16383
    int mup_midi_realtime (std::uint8_t status, mup_midi_msg_t* msg);

    void mup_midi_tracker_reset (mup_midi_tracker_t* tracker);
    // Mark a note sounding; returns whether it already was.
    bool mup_midi_tracker_note_on (mup_midi_tracker_t* tracker, std::uint8_t channel, std::uint8_t note);
    // Mark a note silent; returns whether it was sounding.
    bool mup_midi_tracker_note_off (mup_midi_tracker_t* tracker, std::uint8_t channel, std::uint8_t note);
    bool mup_midi_tracker_is_on (const mup_midi_tracker_t* tracker, std::uint8_t channel,
                                 std::uint8_t note);
    std::uint16_t mup_midi_tracker_count (const mup_midi_tracker_t* tracker);
    // Silences sounding notes in channel and note order, writing one note-off each, until `max`
    // messages are written; returns their number. Notes not reached keep sounding.
    std::uint16_t mup_midi_tracker_flush (mup_midi_tracker_t* tracker, mup_midi_msg_t* messages,
                                          std::uint16_t max);

} // extern "C"
