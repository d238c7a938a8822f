// Ports of the MIDI engine on the loopback: opening and closing, the virtual output and its
// naming, the one-second hot-plug poll with auto-connect, and the platform ports of a machine
// without MIDI.
#include "MidiTestSupport.h"

#include "JuceTestSupport.h"

#include <gmock/gmock.h>

using mup_chords::MidiEngine;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
namespace mup::test
{

namespace
{

class MidiPortTest : public LoopbackEngineTest
{
protected:
    // Returns only the texts logged since the last markLog(); before any markLog() the mark is 0,
    // so it returns the whole log.
    std::vector<std::string> newLog() const { return logTextsSince (mark); }
    // Records the current entry count as the mark that newLog() measures from.
    void markLog() { mark = (std::size_t) engine->logEntries.size(); }

    std::size_t mark = 0;
};

} // namespace

// Before start() the engine is not initialised. The port lists stay empty even though the loopback
// already has devices, every open fails, and nothing is logged. After start() the timer runs, the
// lists mirror the loopback, and exactly one SYS entry exists.
TEST_F (MidiPortTest, ConstructionTouchesNoPortAndInitialiseListsThem)
{
    loop->addInputDevice ("Keys");
    loop->addOutputDevice ("Synth");

    EXPECT_FALSE (engine->initialised);
    EXPECT_TRUE (engine->getInputPorts().isEmpty());
    EXPECT_FALSE (engine->openInputPort ("Keys"));
    EXPECT_FALSE (engine->openOutputPort ("Synth"));
    EXPECT_FALSE (engine->openVirtualOutput ("MUP_Chords"));
    EXPECT_TRUE (engine->logEntries.isEmpty());

    start();
    EXPECT_TRUE (engine->isTimerRunning());
    EXPECT_EQ (engine->getInputPorts(), juce::StringArray ("Keys"));
    EXPECT_EQ (engine->getOutputPorts(), juce::StringArray ("Synth"));
    EXPECT_THAT (logTexts(), ElementsAre ("MIDI engine initialised."));
    EXPECT_EQ (engine->logEntries[0].tag, "SYS");
    EXPECT_EQ (engine->logEntries[0].category, mup_chords::MidiLogCategory::Sys);

    // A second initialise() still returns true but adds no log entry.
    EXPECT_TRUE (engine->initialise());
    EXPECT_EQ (engine->logEntries.size(), 1);
}

// "Keys" was added second, so its identifier is loopback-in-2. In AutoConnectRules a lone device
// gets loopback-in-1, which suggests identifiers follow the order in which devices were added.
TEST_F (MidiPortTest, OpeningAndClosingAnInputLogsEachStep)
{
    loop->addInputDevice ("Pads");
    loop->addInputDevice ("Keys");
    start();

    EXPECT_TRUE (engine->openInputPort ("Keys"));
    EXPECT_THAT (logTexts(), ElementsAre ("MIDI engine initialised.", "Opening input: \"Keys\" (2 devices available)",
                                          "Calling openDevice for: \"Keys\" (identifier: loopback-in-2)",
                                          "Input connected: Keys"));
    EXPECT_EQ (engine->inputPortName, "Keys");
    EXPECT_EQ (loop->openInputCount ("Keys"), 1);

    // Opening the port that is already open returns true and logs nothing.
    markLog();
    EXPECT_TRUE (engine->openInputPort ("Keys"));
    EXPECT_TRUE (newLog().empty());

    // A held note is planted so the test can see closing release it. The "piano" call shows the
    // listener hears about the held-note change.
    engine->heldNotes[60] = { true, 100 };
    listener.calls.clear();
    // Each close raises inputGeneration by exactly one.
    const int generation = engine->inputGeneration;
    engine->closeInputPort();
    EXPECT_EQ (engine->inputGeneration, generation + 1);
    EXPECT_FALSE (engine->heldNotes[60].held);
    EXPECT_THAT (listener.calls, ElementsAre ("piano"));
    EXPECT_THAT (newLog(), ElementsAre ("Input disconnected."));
    EXPECT_EQ (loop->openInputCount ("Keys"), 0);
    EXPECT_TRUE (engine->inputPortName.isEmpty());

    // Closing with no input open is silent.
    markLog();
    engine->closeInputPort();
    EXPECT_TRUE (newLog().empty());
}

// Names match case-sensitively, so "keys" is not found even though "Keys" exists. The open input
// is closed before the lookup fails, as the log order shows, and midiInput is left null.
TEST_F (MidiPortTest, OpeningAMissingInputClosesTheOpenOne)
{
    loop->addInputDevice ("Keys");
    start();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    markLog();

    EXPECT_FALSE (engine->openInputPort ("keys"));
    EXPECT_THAT (newLog(), ElementsAre ("Opening input: \"keys\" (1 devices available)", "Input disconnected.",
                                        "Input device not found: keys"));
    EXPECT_EQ (engine->midiInput, nullptr);
}

// The repeated open of "Drums" logs nothing. The failed open of "Piano" first disconnects "Drums",
// so afterwards no output is open and outputReady() is false.
TEST_F (MidiPortTest, OpeningAndClosingAnOutput)
{
    loop->addOutputDevice ("Synth");
    loop->addOutputDevice ("Drums");
    start();
    markLog();

    EXPECT_TRUE (engine->openOutputPort ("Drums"));
    EXPECT_TRUE (engine->openOutputPort ("Drums"));
    EXPECT_FALSE (engine->openOutputPort ("Piano"));
    EXPECT_THAT (newLog(), ElementsAre ("Output connected: Drums", "Output disconnected.", "Output device not found: Piano"));
    EXPECT_TRUE (engine->outputPortName.isEmpty());
    EXPECT_FALSE (engine->outputReady());

    // Closing twice logs only one disconnect line; the second close finds nothing open.
    ASSERT_TRUE (engine->openOutputPort ("Synth"));
    markLog();
    engine->closeOutputPort();
    engine->closeOutputPort();
    EXPECT_THAT (newLog(), ElementsAre ("Output disconnected."));
}

// The loopback already has an input called "MUP_Chords", so the base name is taken and the engine
// numbers it "MUP_Chords 1". Because the numbered port is the engine's own, the input list shows
// only the pre-existing "MUP_Chords". The virtual output alone is enough for outputReady().
TEST_F (MidiPortTest, VirtualOutputIsCreatedUnderAUniqueNameAndLeftOutOfTheLists)
{
    loop->addInputDevice ("MUP_Chords");
    loop->addOutputDevice ("Synth");
    start();
    listener.calls.clear();
    markLog();

    EXPECT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    EXPECT_TRUE (engine->virtualActive);
    EXPECT_EQ (engine->virtualPortName, "MUP_Chords 1");
    EXPECT_THAT (newLog(), ElementsAre ("Virtual output created: MUP_Chords 1"));
    EXPECT_THAT (listener.calls, ElementsAre ("ports"));
    // The loopback lists the virtual output as an input; the engine leaves its own port out.
    EXPECT_EQ (engine->getInputPorts(), juce::StringArray ("MUP_Chords"));
    EXPECT_EQ (engine->getOutputPorts(), juce::StringArray ("Synth"));
    EXPECT_TRUE (engine->outputReady());

    // While the port is active, the prefs report the resolved, numbered name.
    const auto prefs = engine->getVirtualPortPrefs();
    EXPECT_EQ (prefs.name, "MUP_Chords 1");
    EXPECT_TRUE (prefs.enabled);

    listener.calls.clear();
    engine->closeVirtualOutput();
    EXPECT_FALSE (engine->virtualActive);
    EXPECT_TRUE (engine->virtualPortName.isEmpty());
    EXPECT_THAT (listener.calls, ElementsAre ("ports"));
    // After closing, the prefs fall back to the base name that was requested and report the port
    // as disabled.
    EXPECT_EQ (engine->getVirtualPortPrefs().name, "MUP_Chords");
    EXPECT_FALSE (engine->getVirtualPortPrefs().enabled);
}

// Opening the same base name while it is active keeps the same port object and sends the listener
// nothing. A restore with enabled set only logs the auto-connect line and creates nothing.
TEST_F (MidiPortTest, ReopeningTheActiveVirtualOutputKeepsIt)
{
    start();
    ASSERT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    const auto* port = engine->virtualOutput.get();
    listener.calls.clear();
    markLog();

    EXPECT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    engine->restoreVirtualPortPrefs ({ "MUP_Chords", true });

    EXPECT_EQ (engine->virtualOutput.get(), port);
    EXPECT_EQ (engine->virtualPortName, "MUP_Chords");
    EXPECT_TRUE (listener.calls.empty());
    EXPECT_THAT (newLog(), ElementsAre ("Virtual output auto-connected: 'MUP_Chords'"));
}

// An output device already owns the base name, so the port is numbered. Reopening with the base
// name still recognises the active port and does not create a second one.
TEST_F (MidiPortTest, ReopeningAVirtualOutputThatHadToBeNumberedKeepsIt)
{
    loop->addOutputDevice ("MUP_Chords");
    start();
    ASSERT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    ASSERT_EQ (engine->virtualPortName, "MUP_Chords 1");
    const auto* port = engine->virtualOutput.get();

    EXPECT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    EXPECT_EQ (engine->virtualOutput.get(), port);
    EXPECT_EQ (engine->virtualPortName, "MUP_Chords 1");
}

// A restore with enabled false creates nothing. With enabled true it creates the numbered port,
// and the auto-connect line names the preferred base, not the numbered name.
TEST_F (MidiPortTest, RestoringTheVirtualPortLogsThePreferredName)
{
    loop->addInputDevice ("MUP_Chords");
    start();
    markLog();

    engine->restoreVirtualPortPrefs ({ "MUP_Chords", false });
    EXPECT_FALSE (engine->virtualActive);

    engine->restoreVirtualPortPrefs ({ "MUP_Chords", true });
    EXPECT_EQ (engine->virtualPortName, "MUP_Chords 1");
    EXPECT_THAT (newLog(), ElementsAre ("Virtual output created: MUP_Chords 1",
                                        "Virtual output auto-connected: 'MUP_Chords'"));
}

// After the failed attempt no virtual port is active, so "Old" is gone. virtualCreateFailed stays
// true even after a later success; nothing here clears it.
TEST_F (MidiPortTest, FailedVirtualOutputIsReportedAndRemembered)
{
    start();
    ASSERT_TRUE (engine->openVirtualOutput ("Old"));
    loop->setVirtualCreationFails (true);
    markLog();

    EXPECT_FALSE (engine->openVirtualOutput ("MUP_Chords"));
    EXPECT_TRUE (engine->virtualCreateFailed);
    EXPECT_FALSE (engine->virtualActive);
    EXPECT_THAT (newLog(), ElementsAre ("Failed to create virtual output: MUP_Chords"));

    loop->setVirtualCreationFails (false);
    EXPECT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    EXPECT_TRUE (engine->virtualCreateFailed);
}

// Worked cases: the base is returned when it is free, and the lowercase "x" does not block "X".
// When "X" is taken, the first free number from 1 up is used. The gap in 1, 2, 4 gives "X 3". When
// "X" and every suffix 1 to 999 are taken, the base itself comes back.
TEST (MidiUniqueName, NumbersTheBaseUntilFree)
{
    struct Case
    {
        const char* base;
        juce::StringArray taken;
        const char* expected;
    };
    // The base plus every numbered suffix up to 999, so no number tried is free.
    juce::StringArray all { "X" };
    for (int i = 1; i <= 999; ++i)
        all.add ("X " + juce::String (i));

    const std::vector<Case> cases {
        { "X", {}, "X" },
        { "X", { "x", "X 1" }, "X" },
        { "X", { "X" }, "X 1" },
        { "X", { "X", "X 1", "X 2", "X 4" }, "X 3" },
        { "X", all, "X" },
    };
    // The taken list is streamed with each failure so the failing case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ (MidiEngine::resolveUniqueVirtualName (c.base, c.taken), c.expected) << c.taken.joinIntoString (",");
}

// shutdown() sends 32 messages to each open output (the real one and the virtual one), which is
// two per channel for the 16 channels the log names. The log has lines for the input and output
// disconnects but none for the virtual port. Polling stops and every handle is released.
TEST_F (MidiPortTest, ShutdownPanicsClosesEverythingAndStopsPolling)
{
    loop->addInputDevice ("Keys");
    loop->addOutputDevice ("Synth");
    start();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    ASSERT_TRUE (engine->openOutputPort ("Synth"));
    ASSERT_TRUE (engine->openVirtualOutput ("MUP_Chords"));
    loop->clearSent();
    markLog();

    engine->shutdown();

    EXPECT_EQ (loop->sentTo ("Synth").size(), 32u);
    EXPECT_EQ (loop->sentTo ("MUP_Chords").size(), 32u);
    EXPECT_THAT (newLog(), ElementsAre ("Panic: all notes off on all 16 channels.", "Input disconnected.",
                                        "Output disconnected.", "MIDI engine shut down."));
    EXPECT_FALSE (engine->initialised);
    EXPECT_TRUE (engine->shuttingDown);
    EXPECT_FALSE (engine->isTimerRunning());
    EXPECT_EQ (engine->midiInput, nullptr);
    EXPECT_EQ (engine->midiOutput, nullptr);
    EXPECT_FALSE (engine->virtualActive);

    // After shutdown, a poll that would otherwise see a removed device does nothing, and a second
    // shutdown() logs nothing.
    markLog();
    loop->removeInputDevice ("Keys");
    engine->timerCallback();
    engine->shutdown();
    EXPECT_TRUE (newLog().empty());
}

// This relies on the running timer, not on direct timerCallback() calls. Each removed port logs a
// generic disconnect followed by a removal line. The remembered port names are then used to
// reconnect when the devices reappear.
TEST_F (MidiPortTest, UnpluggedPortsCloseAndReconnectOnThePoll)
{
    loop->addInputDevice ("Keys");
    loop->addOutputDevice ("Synth");
    start();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    ASSERT_TRUE (engine->openOutputPort ("Synth"));
    listener.calls.clear();
    markLog();

    loop->removeInputDevice ("Keys");
    loop->removeOutputDevice ("Synth");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->midiInput == nullptr && engine->midiOutput == nullptr; }));
    EXPECT_THAT (newLog(), ElementsAre ("Input disconnected.", "Input disconnected (device removed).",
                                        "Output disconnected.", "Output disconnected (device removed)."));
    EXPECT_TRUE (engine->getInputPorts().isEmpty());
    EXPECT_TRUE (engine->getOutputPorts().isEmpty());
    EXPECT_GE (listener.count ("ports"), 1);

    loop->addInputDevice ("Keys");
    loop->addOutputDevice ("Synth");
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->midiInput != nullptr && engine->midiOutput != nullptr; }));
    EXPECT_EQ (engine->inputPortName, "Keys");
    EXPECT_EQ (engine->outputPortName, "Synth");

    // Both directions work again on the re-plugged devices.
    engine->sendChord ({ 60 }, (juce::uint8) 90, false);
    // A one-note chord at velocity 90 arrives as a single note-on on channel 1.
    EXPECT_THAT (loop->sentTo ("Synth"), ElementsAre (Bytes { 0x90, 60, 90 }));
    // Input from the re-plugged device reaches the listener again once the message thread has been
    // pumped.
    loop->sendToInput ("Keys", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 80));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return listener.count ("on 64 80") == 1; }));
}

// The lists seen at start count as the baseline, so a tick with no change auto-connects nothing
// even with a lone input and a lone output. Adding "Drums" changes the output list, which lets the
// lone input connect.
TEST_F (MidiPortTest, LoneDevicePresentAtStartIsConnectedOnlyAfterAListChange)
{
    loop->addInputDevice ("Keys");
    loop->addOutputDevice ("Synth");
    start();

    engine->timerCallback();
    EXPECT_EQ (engine->midiInput, nullptr);
    EXPECT_EQ (engine->midiOutput, nullptr);

    loop->addOutputDevice ("Drums");
    engine->timerCallback();
    EXPECT_EQ (engine->inputPortName, "Keys");
    EXPECT_EQ (engine->midiOutput, nullptr); // two outputs: none is chosen
}

// Each case builds a fresh fixture and adds its devices after start(), so the single tick always
// sees a changed list. The cases show four rules. The output-to-input name match is
// case-insensitive ("USB Keys" against "usb keys"). An input named like the engine's own virtual
// port is skipped whatever its case. A listed virtual port never counts as an input. No output is
// auto-connected while the virtual port is active. Every case, even the disabled one, reports
// "ports" exactly once.
TEST_F (MidiPortTest, AutoConnectRules)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> inputs, outputs;
        // Created before the devices are added, or nullptr for none.
        const char* virtualName; // created before the change, or nullptr
        bool listVirtual, autoIn, autoOut;
        const char* expectInput;
        const char* expectOutput;
        std::vector<std::string> log;
    };
    // Log text for the notice given when several inputs make auto-connect skip.
    const char* multiple = "Multiple MIDI inputs available \xe2\x80\x94 auto-connect skipped; select one in the MIDI tab.";
    // Log text for the skip when an output's name matches the input device.
    const char* feedback = "Skipped auto-connect: output matches the input device (prevents MIDI thru feedback loop).";
    const std::vector<Case> cases {
        { "lone input and lone output", { "Keys" }, { "Synth" }, nullptr, true, true, true, "Keys", "Synth", { "Opening input: \"Keys\" (1 devices available)", "Calling openDevice for: \"Keys\" (identifier: loopback-in-1)", "Input connected: Keys", "Output connected: Synth" } },
        { "switched off", { "Keys" }, { "Synth" }, nullptr, true, false, false, "", "", {} },
        { "two inputs", { "Keys", "Pads" }, {}, nullptr, true, true, true, "", "", { multiple } },
        { "output named like the input", { "USB Keys" }, { "usb keys" }, nullptr, true, true, true, "USB Keys", "", { "Opening input: \"USB Keys\" (1 devices available)", "Calling openDevice for: \"USB Keys\" (identifier: loopback-in-1)", "Input connected: USB Keys", feedback } },
        { "lone input named like the own virtual port", { "mup_chords" }, {}, "MUP_Chords", false, true, true, "", "", {} },
        { "own virtual port listed as the lone input; no output while it is active", {}, { "Synth" }, "MUP_Chords", true, true, true, "", "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The fixture is reset by hand for each case so no ports, flags or log entries carry over
        // between cases.
        SetUp();
        start();
        // This is set before the virtual port is created so it decides whether the loopback lists
        // that port.
        loop->setVirtualOutputsListed (c.listVirtual);
        if (c.virtualName != nullptr)
        {
            ASSERT_TRUE (engine->openVirtualOutput (c.virtualName));
        }
        engine->autoConnectInput = c.autoIn;
        engine->autoConnectOutput = c.autoOut;
        for (auto* name : c.inputs)
            loop->addInputDevice (name);
        for (auto* name : c.outputs)
            loop->addOutputDevice (name);
        markLog();
        listener.calls.clear();

        // A single poll applies the auto-connect rules to the changed lists.
        engine->timerCallback();

        EXPECT_EQ (engine->inputPortName, c.expectInput);
        EXPECT_EQ (engine->outputPortName, c.expectOutput);
        EXPECT_THAT (newLog(), testing::ElementsAreArray (c.log));
        EXPECT_EQ (listener.count ("ports"), 1);
        TearDown();
    }
}

// The notice appears on the first changed tick with two inputs. Later ticks, including one where a
// third input arrives, do not repeat it; the multipleInputsNoticeShown flag records that it was
// shown.
TEST_F (MidiPortTest, SeveralInputsNoticeIsLoggedOnce)
{
    start();
    loop->addInputDevice ("Keys");
    loop->addInputDevice ("Pads");
    engine->timerCallback();
    loop->addInputDevice ("Drums");
    engine->timerCallback();
    engine->timerCallback();

    int notices = 0;
    for (const auto& text : logTexts())
        notices += text.find ("Multiple MIDI inputs available") == 0 ? 1 : 0;
    EXPECT_EQ (notices, 1);
    EXPECT_TRUE (engine->multipleInputsNoticeShown);
}

// "Box" and "BOX" differ only in case, so the output is skipped. The skip is logged on each tick
// whose lists changed and not on the unchanged tick between them. With an input already open, the
// third tick logs no multiple-inputs notice even though two inputs are listed.
TEST_F (MidiPortTest, FeedbackSkipIsLoggedOnEveryChangingTick)
{
    loop->addInputDevice ("Box");
    start();
    ASSERT_TRUE (engine->openInputPort ("Box"));
    markLog();

    loop->addOutputDevice ("BOX");
    engine->timerCallback();
    engine->timerCallback(); // no change: nothing
    loop->addInputDevice ("Other");
    engine->timerCallback();

    const std::string skip = "Skipped auto-connect: output matches the input device (prevents MIDI thru feedback loop).";
    EXPECT_THAT (newLog(), ElementsAre (skip, skip));
    EXPECT_EQ (engine->midiOutput, nullptr);
}

// Moving the open time back avoids a real wait. At 4 s there is no warning; at 6 s one warning
// appears, and inputOpenedAt becomes -1 so the next tick does not warn again.
TEST_F (MidiPortTest, SilentInputIsWarnedAboutOncePerOpening)
{
    loop->addInputDevice ("Keys");
    start();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    markLog();

    engine->inputOpenedAt = MidiEngine::nowSeconds() - 4.0;
    engine->timerCallback();
    EXPECT_TRUE (newLog().empty());

    engine->inputOpenedAt = MidiEngine::nowSeconds() - 6.0;
    engine->timerCallback();
    engine->timerCallback();
    ASSERT_EQ (newLog().size(), 1u);
    // The elapsed time is printed with one decimal, so 6.0 s plus the tick's own delay matches
    // 6.[0-9].
    EXPECT_THAT (newLog()[0], MatchesRegex ("WARNING: Input port open for 6\\.[0-9]s but zero callbacks received\\. "
                                            "Check macOS MIDI permissions or device driver\\."));
    EXPECT_EQ (engine->inputOpenedAt, -1);
}

// A message received on an earlier opening is enough to suppress the warning after the reopen,
// even 60 s later.
TEST_F (MidiPortTest, NoSilenceWarningOnceAnyMessageHasArrived)
{
    loop->addInputDevice ("Keys");
    start();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    loop->sendToInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.count ("on 60 1") == 1; }));

    engine->closeInputPort();
    ASSERT_TRUE (engine->openInputPort ("Keys"));
    markLog();
    engine->inputOpenedAt = MidiEngine::nowSeconds() - 60.0;
    engine->timerCallback();
    EXPECT_TRUE (newLog().empty());
}

// This uses a default-constructed engine on the machine's real ports, so the test only requires
// failures without a crash. virtualActive and virtualCreateFailed must agree with the result of
// the open, whether or not the platform can create virtual ports.
TEST (MidiPlatformPorts, WithoutMidiHardwareEverythingFailsGracefully)
{
    MidiEngine engine;
    ASSERT_TRUE (engine.initialise());

    // Lists depend on the machine; opening names that no machine has must fail cleanly.
    EXPECT_FALSE (engine.openInputPort ("No Such MIDI Device"));
    EXPECT_FALSE (engine.openOutputPort ("No Such MIDI Device"));
    engine.timerCallback();
    // Sending with no output open must do nothing harmful.
    engine.sendChord ({ 60 }, (juce::uint8) 100, false);

    const bool created = engine.openVirtualOutput ("MUP_Chords Test");
    EXPECT_EQ (created, engine.virtualActive);
    EXPECT_EQ (! created, engine.virtualCreateFailed);
    engine.shutdown();
    EXPECT_EQ (engine.logEntries.getLast().text, "MIDI engine shut down.");
}

} // namespace mup::test
