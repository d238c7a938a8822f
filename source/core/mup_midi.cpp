// MIDI note arithmetic, note names, message builders and the note tracker of the flat library.
#include "core/mup_midi.h"

#include "core/mup_notes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

bool validNote (int note)
{
    return note >= 0 && note <= 127;
}

// A null msg gets nothing written and a rejected request zeroes the whole message; both return
// MUP_ERR_BAD_ARGUMENT.
int writeMessage (mup_midi_msg_t* msg, bool accepted, std::uint8_t b0, std::uint8_t b1,
                  std::uint8_t b2, std::uint8_t length)
{
    if (msg == nullptr)
        return MUP_ERR_BAD_ARGUMENT;
    if (! accepted)
    {
        *msg = {};
        return MUP_ERR_BAD_ARGUMENT;
    }
    *msg = { { b0, b1, b2 }, length };
    return MUP_OK;
}

// Shared checks of the tracker functions; the accepted ranges keep bits[channel][note / 64] in
// bounds.
bool trackable (const mup_midi_tracker_t* tracker, std::uint8_t channel, std::uint8_t note)
{
    return tracker != nullptr && channel <= 15 && note <= 127;
}

// The bit within the word chosen by note / 64: note 70 is bit 6 of word 1.
std::uint64_t noteBit (std::uint8_t note)
{
    return std::uint64_t { 1 } << (note % 64);
}

} // namespace

extern "C"
{
    int mup_pc_to_midi (int pc, int octave)
    {
        // Computed in long long so an extreme octave cannot overflow before the range check; pc
        // itself is not checked, only the sum, so pc 13 in octave 4 gives 73.
        const long long midi = (static_cast<long long> (octave) + 1) * 12 + pc;
        return midi >= 0 && midi <= 127 ? static_cast<int> (midi) : -1;
    }

    bool mup_midi_to_pc (int note, std::uint8_t* pc, std::int8_t* octave)
    {
        // Both outputs are required; on false neither is written.
        if (! validNote (note) || pc == nullptr || octave == nullptr)
            return false;
        *pc = static_cast<std::uint8_t> (note % 12);
        *octave = static_cast<std::int8_t> (note / 12 - 1);
        return true;
    }

    void mup_midi_to_note_name (int note, mup_accidental_style_t style, char* buf, std::size_t len)
    {
        if (buf == nullptr || len == 0)
            return;
        buf[0] = '\0';
        if (! validNote (note))
            return;

        const char* const* names = style == MUP_ACCIDENTAL_FLAT ? mup_note_names_flat : mup_note_names_sharp;
        const char* name = names[note % 12];
        const int octave = note / 12 - 1;
        // Notes 0..127 span octaves -1..9, so the octave text is either "-1" or a single digit,
        // and the zeroed last byte terminates both.
        char octaveText[3] = {};
        if (octave < 0)
        {
            octaveText[0] = '-';
            octaveText[1] = '1';
        }
        else
        {
            octaveText[0] = static_cast<char> ('0' + octave);
        }

        // Character by character, each only while it and the terminator fit.
        std::size_t used = 0;
        // Name and octave are copied as one run, so the cut can fall inside either part.
        for (const char* part : { name, static_cast<const char*> (octaveText) })
        {
            for (const char* c = part; *c != '\0'; ++c)
            {
                if (used + 1 >= len)
                {
                    buf[used] = '\0';
                    return;
                }
                buf[used++] = *c;
            }
        }
        buf[used] = '\0';
    }

    void mup_chord_to_midi (const mup_chord_info_t* chord, std::int8_t octave, std::uint16_t* out,
                            std::uint8_t max, std::uint8_t* count)
    {
        if (count == nullptr)
            return;
        *count = 0;
        if (chord == nullptr || out == nullptr || chord->count == 0 || max == 0)
            return;

        const int rootPc = chord->root % 12;
        // At most seven notes are read from the record, and a note outside 0..127 is skipped
        // without taking an out slot.
        const std::uint8_t notes = std::min<std::uint8_t> (chord->count, 7);
        std::uint8_t written = 0;
        for (std::uint8_t i = 0; i < notes && written < max; ++i)
        {
            const int pc = chord->notes[i] % 12;
            // The octave is a signed 8-bit value, so the step up wraps like one.
            const auto noteOctave = static_cast<std::int8_t> (pc < rootPc ? octave + 1 : octave);
            // Example: root pc 7 in octave 4 with tone pc 2 moves the tone to octave 5, giving 2 +
            // 6 * 12 = 74.
            const int midi = pc + (noteOctave + 1) * 12;
            if (validNote (midi))
                out[written++] = static_cast<std::uint16_t> (midi);
        }
        *count = written;
    }

    std::uint8_t mup_midi_status_class (unsigned status)
    {
        return static_cast<std::uint8_t> (status & 0xF0);
    }

    int mup_midi_channel (unsigned status)
    {
        // Any status from 0xF0 up, values above one byte included, counts as a system message.
        return status >= 0xF0 ? -1 : static_cast<int> (status & 0x0F);
    }

    std::uint8_t mup_midi_make_status (std::uint8_t kind, std::uint8_t channel)
    {
        // Only the channel is masked; kind is ORed in as given.
        return static_cast<std::uint8_t> (kind | (channel & 0x0F));
    }

    int mup_midi_note_on (std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                          mup_midi_msg_t* msg)
    {
        // Velocity 0 would read as a note-off to the receiver.
        const auto v = static_cast<std::uint8_t> (std::clamp<int> (velocity, 1, 127));
        // A channel above 15 or a note above 127 is rejected rather than sent; velocity 200 goes
        // out as 127.
        return writeMessage (msg, channel <= 15 && note <= 127, static_cast<std::uint8_t> (0x90 | channel),
                             note, v, 3);
    }

    int mup_midi_note_off (std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                           mup_midi_msg_t* msg)
    {
        // Note-off keeps velocity 0 and only caps values above 127.
        const auto v = std::min<std::uint8_t> (velocity, 127);
        return writeMessage (msg, channel <= 15 && note <= 127, static_cast<std::uint8_t> (0x80 | channel),
                             note, v, 3);
    }

    int mup_midi_control_change (std::uint8_t channel, std::uint8_t controller, std::uint8_t value,
                                 mup_midi_msg_t* msg)
    {
        const auto v = std::min<std::uint8_t> (value, 127);
        return writeMessage (msg, channel <= 15 && controller <= 127,
                             static_cast<std::uint8_t> (0xB0 | channel), controller, v, 3);
    }

    int mup_midi_song_position (std::uint32_t beats, mup_midi_msg_t* msg)
    {
        // The position is a 14-bit value sent low 7 bits first: 300 gives 300 & 0x7F = 44, then
        // 300 >> 7 = 2.
        const std::uint32_t b = std::min<std::uint32_t> (beats, 16383);
        return writeMessage (msg, true, 0xF2, static_cast<std::uint8_t> (b & 0x7F),
                             static_cast<std::uint8_t> ((b >> 7) & 0x7F), 3);
    }

    int mup_midi_realtime (std::uint8_t status, mup_midi_msg_t* msg)
    {
        const bool known = status == MUP_MIDI_CLOCK || status == MUP_MIDI_START
                           || status == MUP_MIDI_CONTINUE || status == MUP_MIDI_STOP;
        // Realtime messages are a single status byte; any other status is rejected.
        return writeMessage (msg, known, status, 0, 0, 1);
    }

    void mup_midi_tracker_reset (mup_midi_tracker_t* tracker)
    {
        if (tracker != nullptr)
            *tracker = {};
    }

    bool mup_midi_tracker_note_on (mup_midi_tracker_t* tracker, std::uint8_t channel, std::uint8_t note)
    {
        if (! trackable (tracker, channel, note))
            return false;
        // The old state is read before the bit is set, so a repeated note-on on the same channel
        // returns true.
        std::uint64_t& word = tracker->bits[channel][note / 64];
        const bool wasOn = (word & noteBit (note)) != 0;
        word |= noteBit (note);
        return wasOn;
    }

    bool mup_midi_tracker_note_off (mup_midi_tracker_t* tracker, std::uint8_t channel, std::uint8_t note)
    {
        if (! trackable (tracker, channel, note))
            return false;
        std::uint64_t& word = tracker->bits[channel][note / 64];
        const bool wasOn = (word & noteBit (note)) != 0;
        word &= ~noteBit (note);
        return wasOn;
    }

    bool mup_midi_tracker_is_on (const mup_midi_tracker_t* tracker, std::uint8_t channel,
                                 std::uint8_t note)
    {
        return trackable (tracker, channel, note) && (tracker->bits[channel][note / 64] & noteBit (note)) != 0;
    }

    std::uint16_t mup_midi_tracker_count (const mup_midi_tracker_t* tracker)
    {
        if (tracker == nullptr)
            return 0;
        // At most 16 * 128 = 2048 notes can be set, so the total fits the 16-bit result.
        int total = 0;
        for (const auto& channel : tracker->bits)
            total += std::popcount (channel[0]) + std::popcount (channel[1]);
        return static_cast<std::uint16_t> (total);
    }

    std::uint16_t mup_midi_tracker_flush (mup_midi_tracker_t* tracker, mup_midi_msg_t* messages,
                                          std::uint16_t max)
    {
        if (tracker == nullptr || messages == nullptr)
            return 0;
        std::uint16_t written = 0;
        for (std::uint8_t channel = 0; channel < 16; ++channel)
        {
            for (std::uint8_t note = 0; note < 128; ++note)
            {
                // The limit is tested before each note, so max 0 writes nothing, and stopping
                // early leaves the remaining notes set for a later flush to continue.
                if (written == max)
                    return written;
                // note_off clears the bit and reports whether it was set, so each sounding note
                // yields exactly one note-off, with velocity 0.
                if (mup_midi_tracker_note_off (tracker, channel, note))
                    messages[written++] = { { static_cast<std::uint8_t> (0x80 | channel), note, 0 }, 3 };
            }
        }
        return written;
    }

} // extern "C"
