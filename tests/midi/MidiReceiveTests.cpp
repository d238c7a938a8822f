// The receiving side of the MIDI engine: input from the loopback's own thread reaching the
// listener on the message thread in order, the monitors, clock following, the event log and its
// texts, and the input path's safety when ports close or the engine goes away.
#include "MidiTestSupport.h"

#include "JuceTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

using mup_chords::MidiEngine;
using mup_chords::MidiLogCategory;
using testing::ElementsAre;
using testing::ElementsAreArray;
namespace mup::test
{

namespace
{

// Text of the SYS entry logged when the first message ever arrives.
const std::string kCallbackNotice = "MIDI callback active \xe2\x80\x94 receiving messages.";

// Each test starts with two inputs present, "Keys" open, and the listener's records cleared, so it
// sees only its own traffic.
class MidiReceiveTest : public LoopbackEngineTest
{
protected:
    void SetUp() override
    {
        LoopbackEngineTest::SetUp();
        loop->addInputDevice ("Keys");
        loop->addInputDevice ("Pads");
        start();
        ASSERT_TRUE (engine->openInputPort ("Keys"));
        // Opening the port produces listener calls and entries, which are cleared here.
        listener.calls.clear();
        listener.log.clear();
    }

    /** Feeds the engine on the message thread, as a posted input call would. */
    MidiLogCategory receive (const Bytes& bytes, double time = 1.0)
    {
        // This calls the parser directly with the given time. The result is the category of the
        // newest log entry, which belongs to an earlier entry if this message was filtered out.
        engine->processMidiBytes (bytes.data(), (int) bytes.size(), time);
        return engine->logEntries.getLast().category;
    }

    // Joins tag and text as the listener received them, for example "Rx [0] | ...".
    std::vector<std::string> listenerLog() const
    {
        std::vector<std::string> texts;
        for (const auto& e : listener.log)
            texts.push_back (e.tag.toStdString() + " " + e.text.toStdString());
        return texts;
    }
};

} // namespace

// The messages are sent from another thread, yet every listener call arrives on the message thread
// and in order. Both note messages are preceded by "piano". CC 1 gives "mod" before "cc". The bend
// is 16 + 78 × 128 = 10000. Sync fires seven times: start, three clocks, song position, continue
// and stop. Clocks are absent from the log. clockCount is 3 because Start reset it. Channels in
// the log are zero-based, so 0xB1 shows as [1].
TEST_F (MidiReceiveTest, MessagesFromAForeignThreadReachTheListenerInOrder)
{
    const std::vector<Bytes> input {
        { 0x90, 60, 100 },
        { 0xB1, 64, 127 },
        { 0xB0, 1, 33 },
        { 0xE0, 16, 78 },
        { 0xFA },
        { 0xF8 },
        { 0xF8 },
        { 0xF8 },
        { 0xF2, 37, 0 },
        { 0xFB },
        { 0xFC },
        { 0x80, 60, 0 },
    };
    std::thread foreign ([&] {
        for (const auto& bytes : input)
            loop->sendToInput ("Keys", message (bytes));
    });
    // Joining first means every message is posted before the message thread runs any of them.
    foreign.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.count ("off 60") == 1; }));

    EXPECT_FALSE (listener.offMessageThread);
    EXPECT_THAT (listener.calls, ElementsAre ("piano", "on 60 100", "cc 64 127 Sus", "mod 33", "cc 1 33 Mod", "bend 10000",
                                              "sync", "sync", "sync", "sync", "sync", "sync", "sync", "piano", "off 60"));
    EXPECT_THAT (listenerLog(), ElementsAre ("SYS " + kCallbackNotice,
                                             "Rx [0] | Note On    [90] | Note:  60 (C4) | Vel: 100",
                                             "Rx [1] | Control    [b1] | CC: 64 (Sus) | Val: 127",
                                             "Rx [0] | Control    [b0] | CC: 1 (Mod) | Val:  33",
                                             "Rx [0] | Pitch Bend [e0] | Bend: 10000",
                                             "Rx [-] | Start      [fa] | Sync",
                                             "Rx [-] | Song Pos   [f2] | Pos:    37",
                                             "Rx [-] | Continue   [fb] | Sync",
                                             "Rx [-] | Stop       [fc] | Sync",
                                             "Rx [0] | Note Off   [80] | Note:  60 (C4) | Vel:   0"));
    EXPECT_EQ (engine->callbackCount, (int) input.size());
    EXPECT_EQ (engine->pitchBend, 10000);
    EXPECT_EQ (engine->modWheel, 33);
    EXPECT_EQ (engine->clockCount, 3);
    EXPECT_EQ (engine->songPosition, 37);
    EXPECT_EQ (engine->transportState, "Stopped");
    EXPECT_FALSE (engine->heldNotes[60].held);
    EXPECT_EQ (engine->ccMonitor.at (64).value, 127);
    EXPECT_EQ (engine->ccMonitor.at (64).name, "Sus");
}

TEST_F (MidiReceiveTest, ClockFromAForeignThreadGivesATempo)
{
    // 20833 µs is about 1/48 s, which ClockTempoIsSmoothedAndSurvivesTransport shows to be 120
    // BPM.
    std::thread foreign ([&] {
        for (int i = 0; i < 4; ++i)
        {
            loop->sendToInput ("Keys", message ({ 0xF8 }));
            std::this_thread::sleep_for (std::chrono::microseconds (20833));
        }
    });
    foreign.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->clockCount == 4; }));
    EXPECT_GT (engine->clockBpm, 0.0);
    EXPECT_EQ (listener.count ("sync"), 4);
}

// The first clock only stores its time and leaves the tempo at 0. An interval of 1/48 s gives 120
// BPM. The next interval, 1/24 s, would give 60 alone, but the tempo becomes 111, which matches
// 0.85 × 120 + 0.15 × 60. A zero interval leaves the tempo unchanged but is still counted.
TEST_F (MidiReceiveTest, ClockTempoIsSmoothedAndSurvivesTransport)
{
    const double t0 = 100.0;
    const auto logged = engine->logEntries.size();
    receive ({ 0xF8 }, t0);
    EXPECT_EQ (engine->logEntries.size(), logged) << "clocks are not logged";
    EXPECT_EQ (engine->clockBpm, 0.0);
    EXPECT_EQ (engine->lastClockTime, t0);

    receive ({ 0xF8 }, t0 + 1.0 / 48);
    EXPECT_NEAR (engine->clockBpm, 120.0, 1e-6);

    receive ({ 0xF8 }, t0 + 1.0 / 48 + 1.0 / 24);
    EXPECT_NEAR (engine->clockBpm, 111.0, 1e-6);

    receive ({ 0xF8 }, t0 + 1.0 / 48 + 1.0 / 24); // zero interval
    EXPECT_NEAR (engine->clockBpm, 111.0, 1e-6);
    EXPECT_EQ (engine->clockCount, 4);

    // Start zeroes the clock count and sets Running but keeps the tempo, and so does Stop. The six
    // sync calls are the four clocks plus start and stop. processSync reports a category without
    // going through the log.
    receive ({ 0xFA });
    EXPECT_EQ (engine->clockCount, 0);
    EXPECT_EQ (engine->transportState, "Running");
    receive ({ 0xFC });
    EXPECT_NEAR (engine->clockBpm, 111.0, 1e-6);
    EXPECT_EQ (listener.count ("sync"), 6);
    EXPECT_EQ (engine->processSync (message ({ 0xF8 }), t0 + 1), MidiLogCategory::Clock);
    EXPECT_EQ (engine->processSync (message ({ 0xF2, 1, 0 }), t0 + 1), MidiLogCategory::SongPos);

    // Under the default filter, no clock entry was ever stored.
    for (const auto& e : engine->logEntries)
        EXPECT_NE (e.category, MidiLogCategory::Clock);
}

// inputChannel uses the zero-based channel from the status byte, and -1 accepts any channel. Only
// notes are filtered; a filtered note is still logged as Note but changes nothing. Controllers and
// bends on other channels still reach the listener. Program change and channel pressure are logged
// as Other and produce no call.
TEST_F (MidiReceiveTest, ReceiveChannelFiltersNotesOnly)
{
    struct Case
    {
        const char* name;
        int inputChannel;
        Bytes bytes;
        bool held;
        std::vector<std::string> calls;
        MidiLogCategory category;
    };
    const std::vector<Case> cases {
        { "note on the receive channel", 3, { 0x93, 62, 90 }, true, { "piano", "on 62 90" }, MidiLogCategory::Note },
        { "note on another channel", 3, { 0x94, 62, 90 }, false, {}, MidiLogCategory::Note },
        { "note on any channel", -1, { 0x9A, 62, 90 }, true, { "piano", "on 62 90" }, MidiLogCategory::Note },
        { "note-off on another channel", 3, { 0x84, 62, 0 }, false, {}, MidiLogCategory::Note },
        { "controller on another channel", 3, { 0xB5, 7, 99 }, false, { "cc 7 99 Vol" }, MidiLogCategory::CC },
        { "pitch bend on another channel", 3, { 0xE5, 0, 0 }, false, { "bend 0" }, MidiLogCategory::PBend },
        { "program change", 3, { 0xC3, 5 }, false, {}, MidiLogCategory::Other },
        { "channel pressure", 3, { 0xD3, 5 }, false, {}, MidiLogCategory::Other },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Held notes are reset so each case starts from nothing held.
        engine->heldNotes.fill ({});
        engine->inputChannel = c.inputChannel;
        listener.calls.clear();

        EXPECT_EQ (receive (c.bytes), c.category);
        EXPECT_EQ (engine->heldNotes[62].held, c.held);
        EXPECT_THAT (listener.calls, ElementsAreArray (c.calls));
    }
}

// A note-on with velocity 0 clears the held flag, stores velocity 0, and is reported as "off",
// like a note-off.
TEST_F (MidiReceiveTest, NoteOnWithVelocityZeroReleasesLikeANoteOff)
{
    receive ({ 0x90, 64, 77 });
    EXPECT_TRUE (engine->heldNotes[64].held);
    EXPECT_EQ (engine->heldNotes[64].velocity, 77);
    listener.calls.clear();

    receive ({ 0x90, 64, 0 });
    EXPECT_FALSE (engine->heldNotes[64].held);
    EXPECT_EQ (engine->heldNotes[64].velocity, 0);
    EXPECT_THAT (listener.calls, ElementsAre ("piano", "off 64"));
}

// CC 123 and CC 120 each release notes held on any channel (60 on channel 0, 72 on channel 5). The
// order is piano, allOff, then the controller itself.
TEST_F (MidiReceiveTest, AllNotesOffControllersClearHeldNotesInOrder)
{
    for (const int cc : { 123, 120 })
    {
        receive ({ 0x90, 60, 100 });
        receive ({ 0x95, 72, 100 });
        listener.calls.clear();

        EXPECT_EQ (receive ({ 0xB0, (std::uint8_t) cc, 0 }), MidiLogCategory::CC);

        EXPECT_FALSE (engine->heldNotes[60].held);
        EXPECT_FALSE (engine->heldNotes[72].held);
        const auto name = cc == 123 ? " 0 NoteOff" : " 0 SndOff";
        EXPECT_THAT (listener.calls, ElementsAre ("piano", "allOff", "cc " + std::to_string (cc) + name));
    }
}

// A controller without a name is still stored in the monitor. Its listener call ends with a space
// where the name would be, and its entry text has no "Rx" prefix because the tag is kept
// separately.
TEST_F (MidiReceiveTest, UnnamedControllerIsMonitoredWithoutAName)
{
    receive ({ 0xB0, 20, 5 });
    EXPECT_EQ (engine->ccMonitor.at (20).cc, 20);
    EXPECT_EQ (engine->ccMonitor.at (20).value, 5);
    EXPECT_TRUE (engine->ccMonitor.at (20).name.isEmpty());
    EXPECT_EQ (engine->logEntries.getLast().text, "[0] | Control    [b0] | CC: 20 | Val:   5");
    EXPECT_THAT (listener.calls, ElementsAre ("cc 20 5 "));

    engine->clearCCMonitor();
    EXPECT_TRUE (engine->ccMonitor.empty());
}

// Each malformed message is logged as Other and reaches no listener. A null pointer with a
// non-zero length logs an empty text. Pitch bend stays at its centre value of 8192, the song
// position stays 0, and the monitor stays empty.
TEST_F (MidiReceiveTest, MalformedMessagesAreLoggedAsOtherAndChangeNothing)
{
    const std::vector<Bytes> malformed {
        { 0x90, 60 },         // too short
        { 0x90, 0xFF, 0x40 }, // data byte with the status bit set
        { 0xB0, 0x81, 3 },
        { 0xE0, 0, 0x90 },
        { 0xF2, 5 },
        { 0x3C, 0x40 }, // no status byte
        { 0x90 },       // a status byte alone
        { 0xE0, 0x40 },
        { 0xF0, 0x7E }, // system exclusive without its end
        {},
    };
    for (const auto& bytes : malformed)
    {
        listener.calls.clear();
        EXPECT_EQ (receive (bytes), MidiLogCategory::Other);
        EXPECT_TRUE (listener.calls.empty());
    }
    engine->processMidiBytes (nullptr, 3, 1.0);
    EXPECT_EQ (engine->logEntries.getLast().category, MidiLogCategory::Other);
    EXPECT_TRUE (engine->logEntries.getLast().text.isEmpty());
    for (const auto& note : engine->heldNotes)
        EXPECT_FALSE (note.held);
    EXPECT_EQ (engine->pitchBend, 8192);
    EXPECT_EQ (engine->songPosition, 0);
    EXPECT_TRUE (engine->ccMonitor.empty());
}

// Reopening the port does not rearm the notice; it counts once for the engine's whole life.
TEST_F (MidiReceiveTest, CallbackNoticeIsLoggedOnceInTheEnginesLife)
{
    loop->sendToInput ("Keys", message ({ 0x90, 60, 1 }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.count ("on 60 1") == 1; }));
    engine->closeInputPort();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    loop->sendToInput ("Keys", message ({ 0x90, 61, 1 }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.count ("on 61 1") == 1; }));

    const auto texts = logTexts();
    EXPECT_EQ (std::count (texts.begin(), texts.end(), kCallbackNotice), 1);
}

// The message has been posted but not run when the port closes. Pumping afterwards runs nothing
// from it, and no Rx entry appears.
TEST_F (MidiReceiveTest, MessagesPostedByAClosedInputAreDropped)
{
    loop->sendToInput ("Keys", message ({ 0x90, 60, 100 }));
    loop->waitUntilDelivered(); // posted, not yet run: this thread has not pumped

    engine->closeInputPort();
    pumpMessagesFor (100);

    EXPECT_EQ (listener.count ("on 60 100"), 0);
    EXPECT_FALSE (engine->heldNotes[60].held);
    for (const auto& e : engine->logEntries)
        EXPECT_NE (e.tag, "Rx");
}

// Switching to "Pads" drops what "Keys" had already posted, and later sends to "Keys" are not
// delivered. The extra pump gives any late message time to show up.
TEST_F (MidiReceiveTest, MessagesPostedByAReplacedInputAreDropped)
{
    loop->sendToInput ("Keys", message ({ 0x90, 60, 100 }));
    loop->waitUntilDelivered();

    ASSERT_TRUE (engine->openInputPort ("Pads"));
    loop->sendToInput ("Keys", message ({ 0x90, 61, 100 })); // no longer open
    loop->sendToInput ("Pads", message ({ 0x90, 62, 100 }));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.count ("on 62 100") == 1; }));
    pumpMessagesFor (50);

    EXPECT_EQ (listener.count ("on 60 100"), 0);
    EXPECT_EQ (listener.count ("on 61 100"), 0);
}

TEST (MidiEngineLifetime, NoCallbackRunsAfterTheEngineIsDestroyed)
{
    // This builds its own loopback and engine so the engine can be destroyed while the listener
    // and loopback live on.
    auto loop = mup_chords::LoopbackMidiPorts::create();
    loop->addInputDevice ("Keys");
    RecordingListener listener;
    auto engine = std::make_unique<MidiEngine> (loop);
    ASSERT_TRUE (engine->initialise());
    engine->addListener (&listener);
    ASSERT_TRUE (engine->openInputPort ("Keys"));

    // A bounded burst: the framework's queue removes a message by moving all the others, so a
    // feeder without end outruns a slow message thread (a sanitizer build) for good.
    constexpr int kMostMessages = 4000;
    // Set only after the engine is gone, so the feeder keeps sending right through the
    // destruction.
    std::atomic<bool> stop { false };
    std::thread feeder ([&] {
        for (int n = 0; n < kMostMessages && ! stop; ++n)
        {
            loop->sendToInput ("Keys", juce::MidiMessage::noteOn (1, 36 + n % 48, (juce::uint8) 100));
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    // Waiting for more than 50 calls ensures delivery is in full flow before the engine is
    // destroyed.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.calls.size() > 50; }));
    // Let calls pile up in the message queue, then destroy the engine under them. The listener
    // stays registered, so any call that ran afterwards would show here (and under a sanitizer).
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    engine.reset();
    // These counts are taken just after destruction; pumping afterwards must not change them.
    const auto calls = listener.calls.size();
    const auto entries = listener.log.size();

    pumpMessagesFor (200);
    stop = true;
    feeder.join();
    pumpMessagesFor (50);

    EXPECT_EQ (listener.calls.size(), calls);
    EXPECT_EQ (listener.log.size(), entries);
    EXPECT_FALSE (listener.offMessageThread);
    // Destroying the engine leaves the loopback input closed.
    EXPECT_EQ (loop->openInputCount ("Keys"), 0);
}

// Messages posted before shutdown() must not run after it. Both the call list and the log list are
// cleared because the first message also posted the callback notice.
TEST_F (MidiReceiveTest, MessagesAfterShutdownAreDropped)
{
    loop->sendToInput ("Keys", message ({ 0x90, 60, 100 }));
    loop->waitUntilDelivered(); // the first message posts the callback notice too
    engine->shutdown();
    listener.calls.clear();
    listener.log.clear();

    pumpMessagesFor (100);
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_TRUE (listener.log.empty());
}

// After 201 SYS entries the oldest, "1", is dropped, so 200 remain from "2" to "201". The clock
// entry is filtered out, is neither stored nor passed on, and the listener heard 201. A category
// the filter does not know, such as 42, counts as enabled. Enabling Clock and disabling Note makes
// the clock the newest entry. clearLog() tells the listener nothing.
TEST_F (MidiReceiveTest, LogKeepsTheNewest200AndHonoursItsFilter)
{
    engine->clearLog();
    for (int i = 1; i <= 201; ++i)
        engine->addLogEntry ("SYS", juce::String (i), MidiLogCategory::Sys);
    engine->addLogEntry ("Rx", "tick", MidiLogCategory::Clock);

    ASSERT_EQ (engine->logEntries.size(), 200);
    EXPECT_EQ (engine->logEntries.getFirst().text, "2");
    EXPECT_EQ (engine->logEntries.getLast().text, "201");
    EXPECT_EQ (listener.log.size(), 201u);
    EXPECT_GE (engine->logEntries.getLast().time, engine->logEntries.getFirst().time);
    EXPECT_GE (engine->logEntries.getFirst().time, 0.0);

    EXPECT_FALSE (engine->isLogFilterEnabled (MidiLogCategory::Clock));
    EXPECT_TRUE (engine->isLogFilterEnabled (static_cast<MidiLogCategory> (42)));
    engine->setLogFilterEnabled (MidiLogCategory::Clock, true);
    engine->setLogFilterEnabled (MidiLogCategory::Note, false);
    receive ({ 0xF8 });
    receive ({ 0x90, 60, 100 });
    EXPECT_EQ (engine->logEntries.getLast().text, "[-] | Clock      [f8] | Sync");
    EXPECT_EQ (engine->logEntries.getLast().category, MidiLogCategory::Clock);

    const auto told = listener.log.size();
    engine->clearLog();
    EXPECT_TRUE (engine->logEntries.isEmpty());
    EXPECT_EQ (listener.log.size(), told);
}

// Channels print zero-based, and system messages print "-". A time of -1 adds no Dt field, while a
// time of 0 or more adds Dt with four decimals, so 1.23456 becomes 1.2346s. Missing data bytes
// print as 0. Bend 0 + 64 × 128 = 8192, and song position 37 + 1 × 128 = 165. Statuses without a
// name print their hex value, and empty input gives empty text.
TEST (MidiLogText, ReadableAndRawFormats)
{
    struct Case
    {
        Bytes bytes;
        double time;
        const char* readable;
        const char* raw;
    };
    const std::vector<Case> cases {
        { { 0x90, 60, 100 }, -1, "[0] | Note On    [90] | Note:  60 (C4) | Vel: 100", "[0] | Msg: [90, 3c, 64]" },
        { { 0xB1, 64, 127 }, -1, "[1] | Control    [b1] | CC: 64 (Sus) | Val: 127", "[1] | Msg: [b1, 40, 7f]" },
        { { 0xF8 }, -1, "[-] | Clock      [f8] | Sync", "[-] | Msg: [f8]" },
        { { 0xC0, 5 }, -1, "[0] | Program    [c0]", "[0] | Msg: [c0, 05]" },
        { { 0x8F, 0, 0 }, -1, "[15] | Note Off   [8f] | Note:   0 (C-1) | Vel:   0", "[15] | Msg: [8f, 00, 00]" },
        { { 0x90 }, -1, "[0] | Note On    [90] | Note:   0 (C-1) | Vel:   0", "[0] | Msg: [90]" },
        { { 0xE3, 0, 64 }, -1, "[3] | Pitch Bend [e3] | Bend:  8192", "[3] | Msg: [e3, 00, 40]" },
        { { 0xF2, 37, 1 }, -1, "[-] | Song Pos   [f2] | Pos:   165", "[-] | Msg: [f2, 25, 01]" },
        { { 0xA2, 60, 10 }, -1, "[2] | 0xa2       [a2]", "[2] | Msg: [a2, 3c, 0a]" },
        { { 0xF0, 0x7E, 0xF7 }, -1, "[-] | 0xf0       [f0]", "[-] | Msg: [f0, 7e, f7]" },
        { { 0xFA }, 1.23456, "[-] | Start      [fa] | Sync | Dt: 1.2346s", "[-] | Msg: [fa] | Dt: 1.2346s" },
        { { 0xFC }, 0, "[-] | Stop       [fc] | Sync | Dt: 0.0000s", "[-] | Msg: [fc] | Dt: 0.0000s" },
        { {}, 2.0, "", "" },
    };
    MidiEngine engine (mup_chords::LoopbackMidiPorts::create());
    for (const auto& c : cases)
    {
        EXPECT_EQ (engine.formatMessage (byteArray (c.bytes), c.time), c.readable);
        EXPECT_EQ (engine.formatRawMessage (byteArray (c.bytes), c.time), c.raw);
    }
}

TEST (MidiLogText, SongPositionAndNoteName)
{
    // Positions count sixteenths, shown as 1-based bar.beat.sixteenth with 16 per bar. For
    // example, 37 is 2 bars and 5 sixteenths, so bar 3; 5 / 4 gives beat 2; 5 % 4 gives sixteenth
    // 2. The largest, 16383, gives 1024.4.4.
    const std::vector<std::pair<int, const char*>> positions {
        { 0, "0 (1.1.1)" },
        { 37, "37 (3.2.2)" },
        { 15, "15 (1.4.4)" },
        { 16, "16 (2.1.1)" },
        { 16383, "16383 (1024.4.4)" },
    };
    for (const auto& [position, text] : positions)
        EXPECT_EQ (MidiEngine::syncPositionText (position), text);

    MidiEngine engine (mup_chords::LoopbackMidiPorts::create());
    // Note 60 is C4, so 61 is C#4 and 0 is C-1.
    EXPECT_EQ (engine.noteName (61), "C#4");
    EXPECT_EQ (engine.noteName (0), "C-1");
    // The JUCE channel 2 note-on carries status 0x91.
    EXPECT_EQ (MidiEngine::rawData (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 5)),
               byteArray ({ 0x91, 60, 5 }));
}

} // namespace mup::test
