// The sending side of the MIDI engine, checked as the exact bytes on the loopback ports and the
// exact lines of the event log.
#include "MidiTestSupport.h"

#include <gmock/gmock.h>

using mup_chords::MidiLogCategory;
using mup_chords::PCMode;
using testing::ElementsAre;
using testing::ElementsAreArray;
namespace mup::test
{

namespace
{

class MidiSendTest : public LoopbackEngineTest
{
protected:
    void SetUp() override
    {
        LoopbackEngineTest::SetUp();
        // The device has to exist before start() initialises the engine, or there would be no
        // "Synth" port for openOutputPort to open by name.
        loop->addOutputDevice ("Synth");
        start();
        ASSERT_TRUE (engine->openOutputPort ("Synth"));
        // Taken after the port is open, so anything logged while starting and opening falls before
        // the mark and newLog() returns only what the test itself causes.
        logMark = engine->logEntries.size();
    }

    // Only the messages that reached "Synth"; loop->sent() returns every port's traffic, each
    // record carrying its port name.
    std::vector<Bytes> sent() const { return loop->sentTo ("Synth"); }
    // The cast is sound because logMark is always taken from a size and so is never negative.
    std::vector<std::string> newLog() const { return logTextsSince ((std::size_t) logMark); }

    // Kept as an int so it compares directly with the int indexes of engine->logEntries.
    int logMark = 0;
};

// Builds a juce::Array from a brace list, so that chords read as notes ({ 60, 64, 67 }).
juce::Array<int> notes (std::initializer_list<int> n)
{
    return juce::Array<int> (n);
}

juce::Array<juce::uint8> vels (std::initializer_list<juce::uint8> v)
{
    return juce::Array<juce::uint8> (v);
}

} // namespace

// Channel 2 is ORed into the Note On status, 0x90 | 2 = 0x92. The log shows the channel zero-based
// in brackets, the status in lowercase hex and the note names with 60 as C4.
TEST_F (MidiSendTest, FirstChordSendsLoggedNoteOnsOnTheOutputChannel)
{
    engine->outputChannel = 2;
    engine->sendChord (notes ({ 60, 64, 67 }), vels ({ 100, 90, 80 }), true);

    EXPECT_THAT (sent(), ElementsAre (Bytes { 0x92, 60, 100 }, Bytes { 0x92, 64, 90 }, Bytes { 0x92, 67, 80 }));
    EXPECT_THAT (newLog(), ElementsAre ("[2] | Note On    [92] | Note:  60 (C4) | Vel: 100",
                                        "[2] | Note On    [92] | Note:  64 (E4) | Vel:  90",
                                        "[2] | Note On    [92] | Note:  67 (G4) | Vel:  80"));
    // Walks only the entries added by this send: each one must be tagged "Tx" and filed under
    // Note.
    for (int i = logMark; i < engine->logEntries.size(); ++i)
    {
        EXPECT_EQ (engine->logEntries[i].tag, "Tx");
        EXPECT_EQ (engine->logEntries[i].category, MidiLogCategory::Note);
    }
    // currentChord holds the notes now sounding. A later sendChord compares against it to decide
    // which notes to release.
    EXPECT_EQ (engine->currentChord, notes ({ 60, 64, 67 }));
}

// Every case starts from C-E-G sounding at velocity 100, sent not legato. The case's next chord
// then goes out with the velocities 50, 60 and 70 by position.
TEST_F (MidiSendTest, ChordChangesAfterASoundingChord)
{
    struct Case
    {
        const char* name;
        juce::Array<int> next;
        bool legato;
        std::vector<Bytes> bytes;
        std::vector<std::string> log;
    };
    // Worked case: legato from {60,64,67} to {60,64,69} keeps 60 and 64 sounding. Only 67 gets a
    // Note Off (0x80, velocity 0), and 69 gets a Note On at 70, the velocity of its index 2.
    // Without legato, every old note is released unlogged and every new note is sent and logged.
    const std::vector<Case> cases {
        { "legato repeat sends nothing", notes ({ 60, 64, 67 }), true, {}, {} },
        { "legato, two shared notes of three", notes ({ 60, 64, 69 }), true, { { 0x80, 67, 0 }, { 0x90, 69, 70 } }, { "[0] | Note Off   [80] | Note:  67 (G4) | Vel:   0", "[0] | Note On    [90] | Note:  69 (A4) | Vel:  70" } },
        { "legato, nothing shared", notes ({ 62, 65 }), true, { { 0x80, 60, 0 }, { 0x80, 64, 0 }, { 0x80, 67, 0 }, { 0x90, 62, 50 }, { 0x90, 65, 60 } }, { "[0] | Note Off   [80] | Note:  60 (C4) | Vel:   0", "[0] | Note Off   [80] | Note:  64 (E4) | Vel:   0", "[0] | Note Off   [80] | Note:  67 (G4) | Vel:   0", "[0] | Note On    [90] | Note:  62 (D4) | Vel:  50", "[0] | Note On    [90] | Note:  65 (F4) | Vel:  60" } },
        { "not legato: old note-offs unlogged, then every note-on logged", notes ({ 60, 64, 69 }), false, { { 0x80, 60, 0 }, { 0x80, 64, 0 }, { 0x80, 67, 0 }, { 0x90, 60, 50 }, { 0x90, 64, 60 }, { 0x90, 69, 70 } }, { "[0] | Note On    [90] | Note:  60 (C4) | Vel:  50", "[0] | Note On    [90] | Note:  64 (E4) | Vel:  60", "[0] | Note On    [90] | Note:  69 (A4) | Vel:  70" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Emptying the chord left by the previous case makes the set-up send only note-ons. The
        // clear and the new mark then drop those bytes and log lines from the check.
        engine->currentChord.clear();
        engine->sendChord (notes ({ 60, 64, 67 }), vels ({ 100, 100, 100 }), false);
        loop->clearSent();
        logMark = engine->logEntries.size();

        const juce::Array<juce::uint8> velocities { 50, 60, 70 };
        // Velocities follow note positions, so the two-note case takes only the first two values.
        const auto nextVelocities = c.next.size() == 2 ? vels ({ 50, 60 }) : velocities;
        engine->sendChord (c.next, nextVelocities, c.legato);

        EXPECT_THAT (sent(), ElementsAreArray (c.bytes));
        EXPECT_THAT (newLog(), ElementsAreArray (c.log));
        EXPECT_EQ (engine->currentChord, c.next);
    }
}

// A velocity list shorter than the chord: the first note plays at 110 and the two notes without a
// velocity play at 64.
TEST_F (MidiSendTest, MissingVelocitiesPlayAt64)
{
    engine->sendChord (notes ({ 48, 52, 55 }), vels ({ 110 }), false);
    EXPECT_THAT (sent(), ElementsAre (Bytes { 0x90, 48, 110 }, Bytes { 0x90, 52, 64 }, Bytes { 0x90, 55, 64 }));

    loop->clearSent();
    // A single velocity is passed here, and since legato is false the three old notes are released
    // before 50 plays at 33.
    engine->sendChord (notes ({ 50 }), (juce::uint8) 33, false);
    EXPECT_THAT (sent(), ElementsAre (Bytes { 0x80, 48, 0 }, Bytes { 0x80, 52, 0 }, Bytes { 0x80, 55, 0 },
                                      Bytes { 0x90, 50, 33 }));
}

// An empty chord changes nothing. With the port closed, neither sendChord nor stopAllChordNotes
// sends bytes or alters currentChord.
TEST_F (MidiSendTest, EmptyChordOrNoDestinationKeepsTheSoundingChord)
{
    engine->sendChord (notes ({ 60, 64 }), vels ({ 90, 90 }), false);
    loop->clearSent();

    engine->sendChord ({}, vels ({}), false);
    EXPECT_EQ (engine->currentChord, notes ({ 60, 64 }));

    // Closing releases the sounding notes itself (see the next test), which is why the sent record
    // is cleared after it.
    engine->closeOutputPort();
    loop->clearSent();
    engine->sendChord (notes ({ 62 }), vels ({ 90 }), true);
    engine->stopAllChordNotes();
    EXPECT_EQ (engine->currentChord, notes ({ 60, 64 }));
    EXPECT_TRUE (loop->sent().empty());
}

// The release on close uses the output channel, 0x80 | 3 = 0x83, and the log records the
// disconnection.
TEST_F (MidiSendTest, ClosingTheOutputReleasesTheChordItIsSounding)
{
    engine->outputChannel = 3;
    engine->sendChord (notes ({ 60, 64 }), vels ({ 90, 90 }), false);
    loop->clearSent();

    engine->closeOutputPort();

    EXPECT_THAT (sent(), ElementsAre (Bytes { 0x83, 60, 0 }, Bytes { 0x83, 64, 0 }));
    EXPECT_THAT (newLog(), testing::Contains ("Output disconnected."));
}

// The first stopAllChordNotes releases and empties the chord, so the second finds nothing to send
// or log. Channel 15 gives status 0x8F, logged as "8f".
TEST_F (MidiSendTest, StopAllChordNotesReleasesOnceAndLogs)
{
    engine->outputChannel = 15;
    engine->sendChord (notes ({ 60, 67 }), vels ({ 90, 90 }), false);
    loop->clearSent();
    logMark = engine->logEntries.size();

    engine->stopAllChordNotes();
    engine->stopAllChordNotes();

    EXPECT_THAT (sent(), ElementsAre (Bytes { 0x8F, 60, 0 }, Bytes { 0x8F, 67, 0 }));
    EXPECT_THAT (newLog(), ElementsAre ("[15] | Note Off   [8f] | Note:  60 (C4) | Vel:   0",
                                        "[15] | Note Off   [8f] | Note:  67 (G4) | Vel:   0"));
    EXPECT_TRUE (engine->currentChord.isEmpty());
}

// The raw format logs the bytes in hex, so note 60 is 3c and velocity 100 is 64.
TEST_F (MidiSendTest, RawLogFormatForSentNotes)
{
    engine->rawLogFormat = true;
    engine->sendChord (notes ({ 60 }), vels ({ 100 }), false);
    EXPECT_THAT (newLog(), ElementsAre ("[0] | Msg: [90, 3c, 64]"));
}

// Panic sends, for each channel 0 to 15, CC 123 (All Notes Off) and then CC 120 (All Sound Off)
// with status 0xB0 + channel. It clears held notes and the chord, notifies "piano" once and writes
// one log line.
TEST_F (MidiSendTest, PanicSilencesEveryChannelAndClearsState)
{
    engine->sendChord (notes ({ 60 }), vels ({ 100 }), false);
    // Marks note 40 as held, so the test can check that panic releases the engine's held-note
    // state as well as the ports.
    engine->heldNotes[40] = { true, 90 };
    loop->clearSent();
    listener.calls.clear();
    logMark = engine->logEntries.size();

    engine->panicAll();

    std::vector<Bytes> expected;
    for (std::uint8_t ch = 0; ch < 16; ++ch)
    {
        expected.push_back ({ (std::uint8_t) (0xB0 + ch), 123, 0 });
        expected.push_back ({ (std::uint8_t) (0xB0 + ch), 120, 0 });
    }
    EXPECT_THAT (sent(), ElementsAreArray (expected));
    EXPECT_FALSE (engine->heldNotes[40].held);
    EXPECT_TRUE (engine->currentChord.isEmpty());
    EXPECT_THAT (listener.calls, ElementsAre ("piano"));
    EXPECT_THAT (newLog(), ElementsAre ("Panic: all notes off on all 16 channels."));
}

// With no destination, panic leaves the held-note state as it was and logs nothing.
TEST_F (MidiSendTest, PanicWithoutDestinationDoesNothing)
{
    engine->closeOutputPort();
    engine->heldNotes[40] = { true, 90 };
    logMark = engine->logEntries.size();

    engine->panicAll();

    EXPECT_TRUE (engine->heldNotes[40].held);
    EXPECT_TRUE (newLog().empty());
}

// Each case sets mode, bank, program and channel, then runs one step through a member pointer. The
// log shows the program one-based (program 0 logs as prog=1) and the stored bank numbers, even
// where Roland sends LSB 0 and GM sends no bank at all.
TEST_F (MidiSendTest, ProgramChangeWithBankSelectInEachMode)
{
    struct Case
    {
        const char* name;
        PCMode mode;
        int msb, lsb, program, channel;
        // A pointer to one of MidiEngine's no-argument methods (pcNext, pcSend or pcPrev), called
        // through engine.get().
        void (mup_chords::MidiEngine::*step)();
        std::vector<Bytes> bytes;
        const char* log;
        int msbAfter, programAfter;
    };
    using E = mup_chords::MidiEngine;
    // Worked case: Roland next from program 127, bank 0/0 wraps the program to 0 and carries into
    // MSB 1. It sends B0 00 01, B0 20 00, C0 00 and logs bank=1/0 prog=1. GM wraps within 0..127
    // and leaves the MSB alone. The Yamaha cases at MSB 0 and 127 keep the MSB unchanged.
    const std::vector<Case> cases {
        { "Roland next from 127 carries into the MSB", PCMode::Roland, 0, 0, 127, 0, &E::pcNext, { { 0xB0, 0, 1 }, { 0xB0, 32, 0 }, { 0xC0, 0 } }, "PC | mode=Roland bank=1/0 prog=1", 1, 0 },
        { "Roland sends LSB 0 whatever is set", PCMode::Roland, 5, 9, 10, 1, &E::pcSend, { { 0xB1, 0, 5 }, { 0xB1, 32, 0 }, { 0xC1, 10 } }, "PC | mode=Roland bank=5/9 prog=11", 5, 10 },
        { "Roland previous from 0 borrows from the MSB", PCMode::Roland, 2, 0, 0, 0, &E::pcPrev, { { 0xB0, 0, 1 }, { 0xB0, 32, 0 }, { 0xC0, 127 } }, "PC | mode=Roland bank=1/0 prog=128", 1, 127 },
        { "GM next from 127 wraps without bank select", PCMode::GM, 0, 0, 127, 0, &E::pcNext, { { 0xC0, 0 } }, "PC | mode=GM bank=0/0 prog=1", 0, 0 },
        { "GM previous from 0 wraps to 127, bank numbers still logged", PCMode::GM, 3, 4, 0, 0, &E::pcPrev, { { 0xC0, 127 } }, "PC | mode=GM bank=3/4 prog=128", 3, 127 },
        { "Yamaha sends both bank bytes", PCMode::Yamaha, 3, 9, 10, 2, &E::pcSend, { { 0xB2, 0, 3 }, { 0xB2, 32, 9 }, { 0xC2, 10 } }, "PC | mode=Yamaha bank=3/9 prog=11", 3, 10 },
        { "Yamaha previous from 0 with MSB 0 stays at MSB 0", PCMode::Yamaha, 0, 5, 0, 0, &E::pcPrev, { { 0xB0, 0, 0 }, { 0xB0, 32, 5 }, { 0xC0, 127 } }, "PC | mode=Yamaha bank=0/5 prog=128", 0, 127 },
        { "Yamaha next at MSB 127 keeps 127", PCMode::Yamaha, 127, 0, 127, 0, &E::pcNext, { { 0xB0, 0, 127 }, { 0xB0, 32, 0 }, { 0xC0, 0 } }, "PC | mode=Yamaha bank=127/0 prog=1", 127, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared and re-marked per case, so each step must produce its own bytes and exactly one
        // log entry.
        loop->clearSent();
        logMark = engine->logEntries.size();
        engine->setPCMode (c.mode);
        engine->setPCBankMSB (c.msb);
        engine->setPCBankLSB (c.lsb);
        engine->setPCProgram (c.program);
        engine->outputChannel = c.channel;

        (engine.get()->*c.step)();

        EXPECT_THAT (sent(), ElementsAreArray (c.bytes));
        // ASSERT stops the case here unless there is exactly one new entry, so getLast below reads
        // the step's own entry.
        ASSERT_THAT (newLog(), ElementsAre (c.log));
        EXPECT_EQ (engine->logEntries.getLast().tag, "Tx");
        EXPECT_EQ (engine->logEntries.getLast().category, MidiLogCategory::Other);
        EXPECT_EQ (engine->pcBankMSB, c.msbAfter);
        EXPECT_EQ (engine->pcProgram, c.programAfter);
    }
}

// The setters clamp to 0..127: 200 becomes 127, -3 becomes 0 and 128 becomes 127.
TEST_F (MidiSendTest, ProgramSettersClamp)
{
    engine->setPCBankMSB (200);
    engine->setPCBankLSB (-3);
    engine->setPCProgram (128);
    EXPECT_EQ (engine->pcBankMSB, 127);
    EXPECT_EQ (engine->pcBankLSB, 0);
    EXPECT_EQ (engine->pcProgram, 127);
}

TEST_F (MidiSendTest, TransportMessagesStateAndLog)
{
    // A non-zero clock count shows that Start does not reset it.
    engine->clockCount = 17;
    engine->sendChord (notes ({ 60, 64 }), vels ({ 100, 100 }), false);
    loop->clearSent();
    listener.calls.clear();
    logMark = engine->logEntries.size();

    // Each transport send sets transportState to a fixed text and notifies "sync" once, three
    // times in all.
    engine->sendSyncStart();
    EXPECT_EQ (engine->transportState, "Running");
    EXPECT_EQ (engine->clockCount, 17);
    engine->sendSyncContinue();
    EXPECT_EQ (engine->transportState, "Continuing");
    engine->sendSyncStop();
    EXPECT_EQ (engine->transportState, "Stopped");

    // On the wire, Stop (0xFC) goes out before the note-offs of the sounding chord. In the log,
    // those note-offs come before the Stop line.
    EXPECT_THAT (sent(), ElementsAre (Bytes { 0xFA }, Bytes { 0xFB }, Bytes { 0xFC }, Bytes { 0x80, 60, 0 },
                                      Bytes { 0x80, 64, 0 }));
    EXPECT_THAT (newLog(), ElementsAre ("[-] | Start      [fa] | Sync", "[-] | Continue   [fb] | Sync",
                                        "[0] | Note Off   [80] | Note:  60 (C4) | Vel:   0",
                                        "[0] | Note Off   [80] | Note:  64 (E4) | Vel:   0",
                                        "[-] | Stop       [fc] | Sync"));
    EXPECT_EQ (engine->logEntries.getLast().category, MidiLogCategory::Trnsprt);
    EXPECT_EQ (listener.count ("sync"), 3);
    EXPECT_TRUE (engine->currentChord.isEmpty());
}

// Without an open port or a sink, outputReady() is false and every send path drops its message
// silently. transportState stays "Stopped" because Start never took effect.
TEST_F (MidiSendTest, NothingIsSentOrLoggedWithoutDestination)
{
    engine->closeOutputPort();
    logMark = engine->logEntries.size();

    EXPECT_FALSE (engine->outputReady());
    engine->sendSyncStart();
    engine->pcSend();
    engine->sendRaw (byteArray ({ 0x90, 60, 1 }));
    engine->sendChord (notes ({ 60 }), vels ({ 100 }), false);

    EXPECT_EQ (engine->transportState, "Stopped");
    EXPECT_TRUE (newLog().empty());
    EXPECT_TRUE (loop->sent().empty());
}

// These single-message calls send but write nothing to the log. An empty sendRaw sends nothing.
// noteOn and noteOff take note, velocity, then channel.
TEST_F (MidiSendTest, SingleMessagesAreSentButNotLogged)
{
    engine->sendRaw (byteArray ({ 0xF0, 0x7E, 0x7F, 0xF7 }));
    engine->sendRaw ({});
    engine->noteOn (61, 99, 3);
    engine->noteOff (61, 12, 3);
    engine->sendCC (7, 100, 9);
    // Sends CC 123 and then CC 120 on that channel only.
    engine->stopAllNotesOnChannel (4);

    EXPECT_THAT (sent(), ElementsAre (Bytes { 0xF0, 0x7E, 0x7F, 0xF7 }, Bytes { 0x93, 61, 99 }, Bytes { 0x83, 61, 12 },
                                      Bytes { 0xB9, 7, 100 }, Bytes { 0xB4, 123, 0 }, Bytes { 0xB4, 120, 0 }));
    EXPECT_TRUE (newLog().empty());
}

// sendRaw accepts only a whole message. Its length must match its status (3 bytes for Note On, 2
// for Program Change, 1 for 0xF8, 3 for 0xF2) and its data bytes must be below 0x80. A SysEx must
// run from F0 to F7 with no status byte between. Broken input is dropped without a log line, and
// the complete messages after it still go out in order.
TEST_F (MidiSendTest, RawBytesAreSentOnlyAsOneCompleteMessage)
{
    const std::vector<Bytes> complete {
        { 0x90, 60, 1 },
        { 0xC3, 5 },
        { 0xF8 },
        { 0xF2, 1, 2 },
        { 0xF0, 0xF7 },
        { 0xF0, 0x7E, 0x7F, 0xF7 },
    };
    const std::vector<Bytes> broken {
        { 0x90, 60 },       // too short
        { 0x90, 60, 1, 2 }, // too long
        { 0xC3 },
        { 0x3C, 0x40 },       // no status byte
        { 0x90, 0xFF, 0x40 }, // a data byte with the status bit set
        { 0xF8, 0x01 },
        { 0xF0, 0x7E },             // system exclusive without its end
        { 0xF0, 0x7E, 0x90, 0xF7 }, // a status byte inside it
        { 0xF7 },                   // an end without a start
    };
    for (const auto& bytes : broken)
        engine->sendRaw (byteArray (bytes));
    for (const auto& bytes : complete)
        engine->sendRaw (byteArray (bytes));

    EXPECT_THAT (sent(), ElementsAreArray (complete));
    EXPECT_TRUE (newLog().empty());
}

// With a virtual output open next to "Synth", each message is sent to "MUP_Chords" first and then
// to "Synth", so two notes give four records.
TEST_F (MidiSendTest, WithBothOutputsEveryMessageGoesTwiceVirtualFirst)
{
    ASSERT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    loop->clearSent();

    engine->sendChord (notes ({ 60, 64 }), vels ({ 100, 100 }), false);

    const auto all = loop->sent();
    ASSERT_EQ (all.size(), 4u);
    EXPECT_EQ (all[0].port, "MUP_Chords");
    EXPECT_EQ (all[1].port, "Synth");
    EXPECT_EQ (all[2].port, "MUP_Chords");
    EXPECT_EQ (all[3].port, "Synth");
    EXPECT_EQ (all[0].bytes, (Bytes { 0x90, 60, 100 }));
    EXPECT_EQ (all[1].bytes, (Bytes { 0x90, 60, 100 }));
    EXPECT_EQ (all[2].bytes, (Bytes { 0x90, 64, 100 }));
}

// Once a sink is installed, no virtual output can be opened. outputReady() stays true even with
// the port closed, and every message goes to the sink instead of any port.
TEST_F (MidiSendTest, SinkTakesEveryMessageInsteadOfThePorts)
{
    std::vector<Bytes> sunk;
    engine->setMidiOutSink ([&] (const juce::MidiMessage& m) {
        sunk.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
    });
    EXPECT_FALSE (engine->openVirtualOutput ("MUP_Chords"));

    engine->closeOutputPort();
    EXPECT_TRUE (engine->outputReady());
    engine->sendChord (notes ({ 60 }), vels ({ 100 }), false);
    engine->sendSyncStart();

    EXPECT_THAT (sunk, ElementsAre (Bytes { 0x90, 60, 100 }, Bytes { 0xFA }));
    EXPECT_TRUE (loop->sent().empty());
    EXPECT_FALSE (engine->virtualActive);
}

} // namespace mup::test
