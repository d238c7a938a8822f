// MIDI helpers of the flat library: note numbers and names, chords as MIDI notes, status bytes,
// message builders and the note tracker.
#include "core/mup_midi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// The expected note is 12 * (octave + 1) + pc, or -1 outside 0 to 127: (0, 4) gives 60, and (8, 9)
// would be 128, so it gives -1. A pc of -1 is not rejected: (-1, 0) gives 11.
TEST (MidiNotes, ConvertBetweenPitchClassOctaveAndNoteNumber)
{
    const struct
    {
        int pc, octave, midi;
    } toMidi[] = { { 0, 4, 60 }, { 7, 9, 127 }, { 8, 9, -1 }, { 0, -1, 0 }, { 0, -2, -1 }, { 11, -2, -1 }, { -1, 0, 11 }, { 9, 4, 69 } };
    for (const auto& c : toMidi)
        EXPECT_EQ (mup_pc_to_midi (c.pc, c.octave), c.midi) << c.pc << " " << c.octave;

    const struct
    {
        int note;
        bool ok;
        int pc, octave;
    } fromMidi[] = { { 60, true, 0, 4 }, { 11, true, 11, -1 }, { 0, true, 0, -1 }, { 127, true, 7, 9 }, { 128, false, 0, 0 }, { -1, false, 0, 0 } };
    // Outputs start at 99 so the test can see that they stay untouched for notes outside 0 to 127.
    for (const auto& c : fromMidi)
    {
        std::uint8_t pc = 99;
        std::int8_t octave = 99;
        EXPECT_EQ (mup_midi_to_pc (c.note, &pc, &octave), c.ok) << c.note;
        EXPECT_EQ (pc, c.ok ? c.pc : 99) << c.note;
        EXPECT_EQ (octave, c.ok ? c.octave : 99) << c.note;
    }
    std::int8_t octave = 0;
    std::uint8_t pc = 0;
    // A null output pointer makes the call fail, even for a valid note.
    EXPECT_FALSE (mup_midi_to_pc (60, nullptr, &octave));
    EXPECT_FALSE (mup_midi_to_pc (60, &pc, nullptr));
}

TEST (MidiNotes, NamesDropWhatDoesNotFit)
{
    // The name is written with a terminator and cut to fit len bytes. With len 4, note 61 is "C#-"
    // and note 70 is "A#4", and with len 1 only the terminator fits. Notes 130 and -1 give the
    // empty string.
    const struct
    {
        int note;
        mup_accidental_style_t style;
        std::size_t len;
        const char* name;
    } cases[] = {
        { 61, MUP_ACCIDENTAL_FLAT, 6, "Db4" },
        { 61, MUP_ACCIDENTAL_SHARP, 6, "C#4" },
        { 0, MUP_ACCIDENTAL_SHARP, 6, "C-1" },
        { 127, MUP_ACCIDENTAL_SHARP, 6, "G9" },
        { 130, MUP_ACCIDENTAL_SHARP, 6, "" },
        { -1, MUP_ACCIDENTAL_SHARP, 6, "" },
        { 1, MUP_ACCIDENTAL_SHARP, 4, "C#-" },
        { 0, MUP_ACCIDENTAL_SHARP, 4, "C-1" },
        { 70, MUP_ACCIDENTAL_SHARP, 4, "A#4" },
        { 70, MUP_ACCIDENTAL_SHARP, 3, "A#" },
        { 60, MUP_ACCIDENTAL_SHARP, 2, "C" },
        { 60, MUP_ACCIDENTAL_SHARP, 1, "" },
    };
    for (const auto& c : cases)
    {
        // buf is filled with 'x' so that a missing terminator would show up as stray characters.
        char buf[8];
        std::memset (buf, 'x', sizeof buf);
        mup_midi_to_note_name (c.note, c.style, buf, c.len);
        EXPECT_STREQ (buf, c.name) << c.note << " len " << c.len;
    }
    // A zero length writes nothing, not even a terminator. The call with a null buffer must return
    // normally.
    char untouched[4] = "abc";
    mup_midi_to_note_name (60, MUP_ACCIDENTAL_SHARP, untouched, 0);
    EXPECT_STREQ (untouched, "abc");
    mup_midi_to_note_name (60, MUP_ACCIDENTAL_SHARP, nullptr, 8);
}

// count starts at 99 so that an unwritten count is caught. It is clamped to 7 so the vector never
// reads past out.
std::vector<int> chordToMidi (const mup_chord_info_t* chord, std::int8_t octave, std::uint8_t max = 7)
{
    std::uint16_t out[7] = {};
    std::uint8_t count = 99;
    mup_chord_to_midi (chord, octave, out, max, &count);
    return std::vector<int> (out, out + std::min<std::uint8_t> (count, 7));
}

TEST (ChordToMidi, StacksFromTheRootAndLiftsLowerPitchClasses)
{
    mup_chord_info_t g {};
    g.root = 7;
    g.count = 3;
    const std::uint8_t notes[] = { 7, 11, 2 };
    std::memcpy (g.notes, notes, 3);
    // For G (root 7) at octave 3 the base is 48: 7 gives 55 and 11 gives 59. 2 gives 50, below the
    // root, so it is lifted an octave to 62.
    EXPECT_EQ (chordToMidi (&g, 3), (std::vector<int> { 55, 59, 62 }));
    EXPECT_EQ (chordToMidi (&g, 3, 2), (std::vector<int> { 55, 59 }));
    // Notes out of range are skipped, not wrapped.
    EXPECT_EQ (chordToMidi (&g, 9), (std::vector<int> { 127 }));
    // At octave 9 only 127 fits. At octave -2 the base is -12: 7 gives -5 and 11 gives -1, both
    // skipped, while 2 lifted an octave gives 2.
    EXPECT_EQ (chordToMidi (&g, -2), (std::vector<int> { 2 }));

    // Lifting is measured against the root, not the first note. With B listed first, the output
    // keeps list order: 59, 62, then the root G at 55.
    mup_chord_info_t inverted = g;
    const std::uint8_t invertedNotes[] = { 11, 2, 7 };
    std::memcpy (inverted.notes, invertedNotes, 3);
    EXPECT_EQ (chordToMidi (&inverted, 3), (std::vector<int> { 59, 62, 55 }));

    // A null chord, a max of 0 and a chord with count 0 all give no notes.
    EXPECT_TRUE (chordToMidi (nullptr, 3).empty());
    EXPECT_TRUE (chordToMidi (&g, 3, 0).empty());
    mup_chord_info_t empty {};
    EXPECT_TRUE (chordToMidi (&empty, 3).empty());
    // With a null output array the count is still written, as 0. A null count pointer is accepted.
    std::uint8_t count = 99;
    mup_chord_to_midi (&g, 3, nullptr, 7, &count);
    EXPECT_EQ (count, 0);
    std::uint16_t out[7];
    mup_chord_to_midi (&g, 3, out, 7, nullptr);
}

TEST (MidiStatus, SplitsAndBuildsStatusBytes)
{
    // The status class masks off the low nibble, and 0x1B3 gives 0xB0, so bits above the byte are
    // dropped. The channel is the low nibble for channel messages and -1 from 0xF0 up. make_status
    // keeps only four channel bits: 0x1F gives 0x8F.
    EXPECT_EQ (mup_midi_status_class (0x93), 0x90);
    EXPECT_EQ (mup_midi_status_class (0x1B3), 0xB0);
    EXPECT_EQ (mup_midi_channel (0x93), 3);
    EXPECT_EQ (mup_midi_channel (0xEF), 15);
    EXPECT_EQ (mup_midi_channel (0xF0), -1);
    EXPECT_EQ (mup_midi_channel (0xF8), -1);
    EXPECT_EQ (mup_midi_make_status (0x90, 3), 0x93);
    EXPECT_EQ (mup_midi_make_status (0x80, 0x1F), 0x8F);
}

// One builder call: its label, its return code, the message it filled, and the expected code and
// bytes.
struct MessageCase
{
    const char* what;
    int result;
    mup_midi_msg_t msg;
    int expectedResult;
    std::vector<int> expected; // three bytes and the length
};

// Flattens a message to its three bytes plus its length, so it can be compared with a single
// vector.
std::vector<int> bytesOf (const mup_midi_msg_t& m)
{
    return { m.bytes[0], m.bytes[1], m.bytes[2], m.length };
}

TEST (MidiMessages, BuildersClampValuesAndZeroRejectedMessages)
{
    std::vector<MessageCase> cases;
    // Each message is pre-filled with 0xEE, so the expected zeros show that a rejected call clears
    // the whole message.
    const auto add = [&cases] (const char* what, auto build, int expectedResult,
                               std::vector<int> expected) {
        mup_midi_msg_t msg;
        std::memset (&msg, 0xEE, sizeof msg);
        const int result = build (&msg);
        cases.push_back ({ what, result, msg, expectedResult, std::move (expected) });
    };
    using V = std::vector<int>;
    add (
        "note on", [] (mup_midi_msg_t* m) { return mup_midi_note_on (0, 60, 100, m); }, 0, V { 0x90, 60, 100, 3 });
    // A velocity of 0 is sent as 1 because MIDI reads a note on with velocity 0 as a note off. A
    // velocity of 200 is clamped to 127.
    add (
        "note on velocity 0", [] (mup_midi_msg_t* m) { return mup_midi_note_on (0, 60, 0, m); }, 0, V { 0x90, 60, 1, 3 });
    add (
        "note on velocity 200", [] (mup_midi_msg_t* m) { return mup_midi_note_on (15, 127, 200, m); }, 0, V { 0x9F, 127, 127, 3 });
    // Rejected inputs, such as channel 16 or note 128, return 1 and zero all three bytes and the
    // length.
    add (
        "note on channel 16", [] (mup_midi_msg_t* m) { return mup_midi_note_on (16, 60, 100, m); }, 1, V { 0, 0, 0, 0 });
    add (
        "note on note 128", [] (mup_midi_msg_t* m) { return mup_midi_note_on (0, 128, 100, m); }, 1, V { 0, 0, 0, 0 });
    add (
        "note off", [] (mup_midi_msg_t* m) { return mup_midi_note_off (2, 60, 0, m); }, 0, V { 0x82, 60, 0, 3 });
    add (
        "note off velocity 200", [] (mup_midi_msg_t* m) { return mup_midi_note_off (0, 60, 200, m); }, 0, V { 0x80, 60, 127, 3 });
    add (
        "note off channel 16", [] (mup_midi_msg_t* m) { return mup_midi_note_off (16, 60, 0, m); }, 1, V { 0, 0, 0, 0 });
    add (
        "cc", [] (mup_midi_msg_t* m) { return mup_midi_control_change (1, 7, 200, m); }, 0, V { 0xB1, 7, 127, 3 });
    add (
        "cc controller 128", [] (mup_midi_msg_t* m) { return mup_midi_control_change (0, 128, 1, m); }, 1, V { 0, 0, 0, 0 });
    // Song position splits 14 bits into a low and a high 7-bit byte: 200 gives 72 and 1. 20000 is
    // past 16383 and clamps to 0x7F, 0x7F.
    add (
        "song position", [] (mup_midi_msg_t* m) { return mup_midi_song_position (200, m); }, 0, V { 0xF2, 200 & 0x7F, 1, 3 });
    add (
        "song position 20000", [] (mup_midi_msg_t* m) { return mup_midi_song_position (20000, m); }, 0, V { 0xF2, 0x7F, 0x7F, 3 });
    // Realtime messages are one byte long. 0xF8, 0xFA, 0xFB and 0xFC are accepted, while 0xF9,
    // 0xFE and the channel status 0x90 are rejected.
    add (
        "clock", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0xF8, m); }, 0, V { 0xF8, 0, 0, 1 });
    add (
        "start", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0xFA, m); }, 0, V { 0xFA, 0, 0, 1 });
    add (
        "continue", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0xFB, m); }, 0, V { 0xFB, 0, 0, 1 });
    add (
        "stop", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0xFC, m); }, 0, V { 0xFC, 0, 0, 1 });
    add (
        "realtime 0xF9", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0xF9, m); }, 1, V { 0, 0, 0, 0 });
    add (
        "realtime 0xFE", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0xFE, m); }, 1, V { 0, 0, 0, 0 });
    add (
        "realtime note on", [] (mup_midi_msg_t* m) { return mup_midi_realtime (0x90, m); }, 1, V { 0, 0, 0, 0 });

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.result, c.expectedResult) << c.what;
        EXPECT_EQ (bytesOf (c.msg), c.expected) << c.what;
    }

    // Every builder returns 1 for a null message pointer.
    EXPECT_EQ (mup_midi_note_on (0, 60, 100, nullptr), 1);
    EXPECT_EQ (mup_midi_note_off (0, 60, 100, nullptr), 1);
    EXPECT_EQ (mup_midi_control_change (0, 1, 1, nullptr), 1);
    EXPECT_EQ (mup_midi_song_position (0, nullptr), 1);
    EXPECT_EQ (mup_midi_realtime (0xF8, nullptr), 1);
}

// The tracker is filled with 0xFF before reset, so the tests show that reset clears it rather than
// relying on zeroed memory.
class NoteTracker : public testing::Test
{
protected:
    void SetUp() override
    {
        std::memset (&tracker, 0xFF, sizeof tracker);
        mup_midi_tracker_reset (&tracker);
    }
    mup_midi_tracker_t tracker;
};

TEST_F (NoteTracker, RemembersSoundingNotesPerChannel)
{
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 0);
    // note_on returns whether the note was already on: false the first time, true on a repeat. The
    // repeat does not raise the count.
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 0, 60));
    EXPECT_TRUE (mup_midi_tracker_note_on (&tracker, 0, 60));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 1);
    EXPECT_TRUE (mup_midi_tracker_is_on (&tracker, 0, 60));
    EXPECT_FALSE (mup_midi_tracker_is_on (&tracker, 1, 60));

    // Both halves of the note range and the last channel.
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 15, 0));
    // Notes 0, 63, 64 and 127 on channel 15 cover both halves of the range, which brings the count
    // to 5 with the earlier note 60.
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 15, 63));
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 15, 64));
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 15, 127));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 5);

    // note_off returns true only when the note was sounding, and then lowers the count.
    EXPECT_TRUE (mup_midi_tracker_note_off (&tracker, 0, 60));
    EXPECT_FALSE (mup_midi_tracker_note_off (&tracker, 0, 60));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 4);

    mup_midi_tracker_reset (&tracker);
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 0);
}

TEST_F (NoteTracker, IgnoresOutOfRangeChannelsNotesAndMissingTrackers)
{
    // Channel 16, note 128 and note 200 are ignored and leave the count at 0.
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 16, 60));
    EXPECT_FALSE (mup_midi_tracker_note_on (&tracker, 0, 128));
    EXPECT_FALSE (mup_midi_tracker_is_on (&tracker, 16, 60));
    EXPECT_FALSE (mup_midi_tracker_note_off (&tracker, 0, 200));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 0);

    // A null tracker reads as empty, and flush writes nothing for a null tracker or a null output
    // array.
    EXPECT_FALSE (mup_midi_tracker_note_on (nullptr, 0, 60));
    EXPECT_FALSE (mup_midi_tracker_note_off (nullptr, 0, 60));
    EXPECT_FALSE (mup_midi_tracker_is_on (nullptr, 0, 60));
    EXPECT_EQ (mup_midi_tracker_count (nullptr), 0);
    mup_midi_msg_t messages[4];
    EXPECT_EQ (mup_midi_tracker_flush (nullptr, messages, 4), 0);
    EXPECT_EQ (mup_midi_tracker_flush (&tracker, nullptr, 4), 0);
    mup_midi_tracker_reset (nullptr);
}

TEST_F (NoteTracker, FlushWritesNoteOffsInChannelOrderUpToMax)
{
    mup_midi_tracker_note_on (&tracker, 0, 64);
    mup_midi_tracker_note_on (&tracker, 0, 60);
    mup_midi_tracker_note_on (&tracker, 9, 36);

    mup_midi_msg_t messages[4] = {};
    // Notes went in out of order, yet flush goes by channel and then by note, so 60 comes before
    // 64. With max 2 only the notes it wrote are released, and channel 9's note stays on.
    EXPECT_EQ (mup_midi_tracker_flush (&tracker, messages, 2), 2);
    EXPECT_EQ (bytesOf (messages[0]), (std::vector<int> { 0x80, 60, 0, 3 }));
    EXPECT_EQ (bytesOf (messages[1]), (std::vector<int> { 0x80, 64, 0, 3 }));
    EXPECT_TRUE (mup_midi_tracker_is_on (&tracker, 9, 36));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 1);

    // A max of 0 writes nothing and releases nothing.
    EXPECT_EQ (mup_midi_tracker_flush (&tracker, messages, 0), 0);
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 1);

    EXPECT_EQ (mup_midi_tracker_flush (&tracker, messages, 4), 1);
    // Channel 9 gives status 0x89, with velocity 0.
    EXPECT_EQ (bytesOf (messages[0]), (std::vector<int> { 0x89, 36, 0, 3 }));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 0);
}

TEST_F (NoteTracker, CountsEveryNoteOfEveryChannel)
{
    // Turns on all 128 notes on each of the 16 channels, 2048 notes in all. The last message
    // flushed is for channel 15, note 127.
    for (std::uint8_t channel = 0; channel < 16; ++channel)
    {
        for (std::uint8_t note = 0; note < 128; ++note)
            mup_midi_tracker_note_on (&tracker, channel, note);
    }
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 2048);
    std::vector<mup_midi_msg_t> messages (2048);
    EXPECT_EQ (mup_midi_tracker_flush (&tracker, messages.data(), 2048), 2048);
    EXPECT_EQ (bytesOf (messages.back()), (std::vector<int> { 0x8F, 127, 0, 3 }));
    EXPECT_EQ (mup_midi_tracker_count (&tracker), 0);
}

} // namespace
