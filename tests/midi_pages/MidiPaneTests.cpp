// The MIDI tab against the loopback ports: choosing and connecting ports, hot-plug, channels,
// program changes in every bank mode (bytes checked on the port), the virtual output with and
// without the download offer, the preferences written, and what arrives shown on the cards.
#include "PagesTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <cstdlib>

namespace mup::test::ui
{

namespace
{

// The fixture drives the MIDI tab as a user would, through its selectors and real clicks, then
// reads the results back from the pane, the engine, the loopback ports and the saved preferences.
class MidiTab : public MidiPaneTest
{
protected:
    /** Chooses a port in a selector and presses its button, in a window, as a user does. */
    void connectOutput (const juce::String& name)
    {
        auto& bar = pane->portBar;
        // The entry is chosen by the name's position in outputPortNames, so that list and the box
        // items are taken to be in the same order. A synchronous notification lets the pane handle
        // the new choice before the button is clicked.
        bar.outputPortBox.setSelectedItemIndex (bar.outputPortNames.indexOf (name), juce::sendNotificationSync);
        press (bar.outputConnectButton);
    }

    void connectInput (const juce::String& name)
    {
        auto& bar = pane->portBar;
        // Same as for outputs: the box index comes from inputPortNames, and the selection is
        // handled synchronously before the click.
        bar.inputPortBox.setSelectedItemIndex (bar.inputPortNames.indexOf (name), juce::sendNotificationSync);
        press (bar.inputConnectButton);
    }

    void press (juce::Component& button)
    {
        // The window lives only for this click, so the button is on screen while the click is
        // delivered. It is sized to the pane's current bounds.
        TestWindow window (*pane, pane->getWidth(), pane->getHeight(), false);
        click (button, centreOf (button));
    }

    // Gives every message the loopback recorded for the port, one byte vector per message. Callers
    // clear the record first so they see only the latest messages.
    std::vector<Bytes> sentTo (const juce::String& port) const { return loop->sentTo (port); }

    juce::StringArray logTexts() const
    {
        // Collects the text of each event log row in order, so a check can look for an entry or
        // count how often it repeats.
        juce::StringArray texts;
        for (const auto& r : pane->eventLog.rows)
            texts.add (r.text);
        return texts;
    }
};

/** The preferences file as it is on disk. */
juce::var prefsOnDisk()
{
    // Reads the file itself rather than going through prefsLoad, so it shows only what the store
    // has actually written. An unreadable file parses to a void var, which the isObject checks
    // reject.
    return juce::JSON::parse (juce::File (juce::String (mup::prefsPath())));
}

} // namespace

TEST_F (MidiTab, ListsThePortsAndConnectsTheChosenOnes)
{
    auto& bar = pane->portBar;
    EXPECT_EQ (bar.inputPortNames, juce::StringArray ({ "Keys In", "Pads In" }));
    EXPECT_EQ (bar.outputPortNames, juce::StringArray ({ "Synth Out", "Drum Out" }));
    // The Connect button stays disabled until a port is chosen.
    EXPECT_FALSE (bar.outputConnectButton.isEnabled()) << "nothing chosen yet";

    // After one connect, the engine, the port bar's record, the button text and the saved
    // preference all name the same port.
    connectOutput ("Drum Out");
    EXPECT_EQ (engine->outputPortName, "Drum Out");
    EXPECT_EQ (bar.connectedOutput, "Drum Out");
    EXPECT_EQ (bar.outputConnectButton.getButtonText(), "Disconnect");
    EXPECT_EQ (prefString ("midi_output_port"), "Drum Out");

    connectInput ("Pads In");
    EXPECT_EQ (engine->inputPortName, "Pads In");
    EXPECT_EQ (loop->openInputCount ("Pads In"), 1);
    EXPECT_EQ (bar.inputConnectButton.getButtonText(), "Disconnect");

    // One click moves the output to another port.
    connectOutput ("Synth Out");
    EXPECT_EQ (engine->outputPortName, "Synth Out");
    EXPECT_EQ (prefString ("midi_output_port"), "Synth Out");

    // Pressing a button while connected disconnects. The input is closed (open count back to
    // zero), and the saved output port becomes an empty string.
    press (bar.outputConnectButton);
    press (bar.inputConnectButton);
    EXPECT_TRUE (engine->outputPortName.isEmpty());
    EXPECT_TRUE (engine->inputPortName.isEmpty());
    EXPECT_EQ (loop->openInputCount ("Pads In"), 0);
    EXPECT_EQ (prefString ("midi_output_port"), "");
    EXPECT_EQ (bar.outputConnectButton.getButtonText(), "Connect");
}

TEST_F (MidiTab, AnOutputThatFailsToOpenIsNotRemembered)
{
    connectOutput ("Synth Out");
    loop->removeOutputDevice ("Drum Out"); // gone before the next poll: still listed on the card
    // The open fails, so nothing is recorded. The earlier Synth Out connection is not kept either:
    // the engine ends with no output at all.
    connectOutput ("Drum Out");
    EXPECT_TRUE (engine->outputPortName.isEmpty());
    EXPECT_EQ (prefString ("midi_output_port"), "");
    EXPECT_TRUE (pane->portBar.connectedOutput.isEmpty());
}

TEST_F (MidiTab, HotPlugInAndOutReachesThePortBar)
{
    connectOutput ("Synth Out");
    connectInput ("Keys In");

    loop->addOutputDevice ("USB Out");
    loop->addInputDevice ("USB In");
    // Calling timerCallback runs the engine's poll at once, so the new device lists reach the bar
    // without a wait.
    engine->timerCallback();
    EXPECT_EQ (pane->portBar.outputPortNames, juce::StringArray ({ "Synth Out", "Drum Out", "USB Out" }));
    EXPECT_EQ (pane->portBar.inputPortNames, juce::StringArray ({ "Keys In", "Pads In", "USB In" }));
    EXPECT_EQ (pane->portBar.outputPortBox.getText(), "Synth Out") << "the connected port stays selected";

    // Removing both connected devices clears both connections. Because nothing is selected
    // afterwards, Connect is disabled again, and the removal is logged.
    loop->removeOutputDevice ("Synth Out");
    loop->removeInputDevice ("Keys In");
    engine->timerCallback();
    auto& bar = pane->portBar;
    EXPECT_EQ (bar.outputPortNames, juce::StringArray ({ "Drum Out", "USB Out" }));
    EXPECT_TRUE (bar.connectedOutput.isEmpty());
    EXPECT_TRUE (bar.connectedInput.isEmpty());
    EXPECT_EQ (bar.outputConnectButton.getButtonText(), "Connect");
    EXPECT_FALSE (bar.outputConnectButton.isEnabled());
    EXPECT_TRUE (logTexts().contains ("Output disconnected (device removed)."));

    // The rescan button asks the engine to look again; the lists follow its next report.
    loop->addOutputDevice ("Late Out");
    // The new device was added before the press. This checks only that the engine's own list now
    // holds it.
    press (bar.refreshButton);
    EXPECT_TRUE (engine->getOutputPorts().contains ("Late Out"));
}

TEST_F (MidiTab, ChannelsReachTheEngineAndThePreferences)
{
    auto& bar = pane->portBar;
    // The engine and the preferences hold channels zero-based, with -1 for "All": the box entry
    // "5" becomes 4, and the output entry "10" becomes 9.
    choose (bar.inputChannelBox, 1); // "All"
    EXPECT_EQ (engine->inputChannel, -1);
    EXPECT_EQ (prefInt ("midi_input_channel"), -1);
    choose (bar.inputChannelBox, 6); // "5"
    EXPECT_EQ (engine->inputChannel, 4);
    EXPECT_EQ (prefInt ("midi_input_channel"), 4);

    choose (bar.outputChannelBox, 10); // "10"
    EXPECT_EQ (engine->outputChannel, 9);
    EXPECT_EQ (prefInt ("midi_output_channel"), 9);

    connectOutput ("Synth Out");
    loop->clearSent();
    press (pane->programCard.sendButton);
    // 0xC9 is the program change status 0xC0 with the zero-based channel 9 in its low nibble,
    // followed by program 0.
    EXPECT_EQ (sentTo ("Synth Out"), std::vector<Bytes> ({ { 0xC9, 0x00 } })) << "program change on channel 10";
}

TEST_F (MidiTab, TheSavedChannelsAreShownAtStart)
{
    // The old pane is dropped before the engine's channels are set, so the new pane reads them at
    // construction. It shows them one-based (3 becomes "4", 12 becomes "13") and starts at 600 by
    // 800.
    pane.reset();
    engine->inputChannel = 3;
    engine->outputChannel = 12;
    pane = std::make_unique<mup::MidiPane> (*engine);
    EXPECT_EQ (pane->portBar.inputChannelBox.getText(), "4");
    EXPECT_EQ (pane->portBar.outputChannelBox.getText(), "13");
    EXPECT_EQ (pane->getWidth(), 600);
    EXPECT_EQ (pane->getHeight(), 800);
}

TEST_F (MidiTab, ProgramChangesInEveryBankMode)
{
    connectOutput ("Synth Out");
    auto& card = pane->programCard;

    struct Case
    {
        int mode;
        int msb, lsb;
        std::vector<Bytes> sent;
    };
    // Mode 0 sends only the program change. Mode 1 sends bank select MSB (CC 0) and LSB (CC 32,
    // 0x20) with the LSB forced to 0. Mode 2 also sends the LSB stepper's value, 9. The program
    // rises 1, 2, 3 because each case steps once from where the previous case left it.
    const Case cases[] = {
        { 0, 0, 0, { { 0xC0, 0x01 } } },
        { 1, 3, 9, { { 0xB0, 0x00, 0x03 }, { 0xB0, 0x20, 0x00 }, { 0xC0, 0x02 } } },
        { 2, 3, 9, { { 0xB0, 0x00, 0x03 }, { 0xB0, 0x20, 0x09 }, { 0xC0, 0x03 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        card.modeControl.setSelectedIndex (c.mode, juce::sendNotification);
        // The bank steppers are set only in the modes that send them, and the MSB of 3 is kept
        // from mode 1 into mode 2.
        if (c.mode != 0)
            card.bankMsbStepper.setValue (c.msb, juce::sendNotification);
        if (c.mode == 2)
            card.bankLsbStepper.setValue (c.lsb, juce::sendNotification);
        EXPECT_EQ ((int) engine->pcMode, c.mode);
        loop->clearSent();
        card.programStepper.step (1, juce::sendNotification); // the next program, sent at once
        EXPECT_EQ (sentTo ("Synth Out"), c.sent);
        // The card and the engine agree on the zero-based program, and the stepper shows it
        // one-based.
        EXPECT_EQ (card.program, engine->pcProgram);
        EXPECT_EQ (card.programStepper.valueText(), juce::String (engine->pcProgram + 1));
    }

    // Past the last program of a bank the next one is the first of the next bank.
    engine->setPCProgram (127);
    // setPCProgram bypasses the card, so refreshPC is needed to pull the engine's program back
    // into the card before stepping.
    pane->refreshPC();
    loop->clearSent();
    // Stepping up from 127 wraps to program 0 and moves the bank MSB from 3 to 4. The LSB of 9 is
    // kept.
    card.programStepper.step (1, juce::sendNotification);
    EXPECT_EQ (sentTo ("Synth Out"), std::vector<Bytes> ({ { 0xB0, 0x00, 0x04 }, { 0xB0, 0x20, 0x09 }, { 0xC0, 0x00 } }));
    EXPECT_EQ (card.bankMsbStepper.getValue(), 4);

    loop->clearSent();
    // Stepping down from program 0 in bank 4 goes back to 127 (0x7F) in bank 3.
    card.programStepper.step (-1, juce::sendNotification);
    EXPECT_EQ (sentTo ("Synth Out").back(), Bytes ({ 0xC0, 0x7F }));
    EXPECT_EQ (card.bankMsbStepper.getValue(), 3);

    // A typed program is sent as typed.
    loop->clearSent();
    // Setting 41 sends the byte 41 as is, while the stepper shows "42".
    card.programStepper.setValue (41, juce::sendNotification);
    EXPECT_EQ (sentTo ("Synth Out").back(), Bytes ({ 0xC0, 41 }));
    EXPECT_EQ (card.programStepper.valueText(), "42");
    EXPECT_EQ (mup::prefsLoad().count ("midi_program"), 0u) << "program state is not saved";
}

TEST_F (MidiTab, ABurstOfChangesKeepsEveryPreference)
{
    // Within half a second: connect, a channel change, a program change.
    connectOutput ("Drum Out");
    // Output entry 3 is saved as the zero-based channel 2. Input entry 1 is "All", saved as -1.
    choose (pane->portBar.outputChannelBox, 3);
    choose (pane->portBar.inputChannelBox, 1);
    pane->programCard.programStepper.step (1, juce::sendNotification);

    // The store writes once, half a second after the last change (later on a busy machine).
    settleUntil ([] {
        // settleUntil keeps polling until the whole burst is on disk. The values are checked once
        // more afterwards, so a timed-out wait still reports which preference is missing.
        const auto written = prefsOnDisk();
        return written.isObject() && written["midi_output_port"].toString() == "Drum Out"
               && (int) written["midi_output_channel"] == 2 && (int) written["midi_input_channel"] == -1;
    });
    const auto onDisk = prefsOnDisk();
    ASSERT_TRUE (onDisk.isObject());
    EXPECT_EQ (onDisk["midi_output_port"].toString(), "Drum Out");
    EXPECT_EQ ((int) onDisk["midi_output_channel"], 2);
    EXPECT_EQ ((int) onDisk["midi_input_channel"], -1);
}

TEST_F (MidiTab, AFailedVirtualPortShowsItsErrorAndIsTriedAgain)
{
    // The scripted dialogs are installed only for this test's scope, and they record every box the
    // pane shows.
    mup::platform::ScriptedDialogs dialogs;
    mup::platform::ScopedDialogs scopedDialogs (dialogs);
    pane->offerMidiServicesDownload = false; // as everywhere but Windows
    auto& card = pane->virtualCard;

    // A failed creation leaves the card in error with the switch off and logs the port name. It
    // still saves both the disabled state and the port name.
    loop->setVirtualCreationFails (true);
    press (card.toggle);
    EXPECT_TRUE (card.error);
    EXPECT_FALSE (card.toggle.getToggleState());
    EXPECT_TRUE (logTexts().contains ("Failed to create virtual output: MUP_Chords"));
    // The fallback of true means a missing key would fail here, so this passes only if false was
    // actually written.
    EXPECT_FALSE (prefBool ("midi_virtual_enabled", true));
    EXPECT_EQ (prefString ("midi_virtual_port"), "MUP_Chords");

    press (card.toggle); // still failing: tried again, still in error
    int failures = 0;
    // Counting the log entries shows the second press made a real second attempt instead of
    // reusing the first error.
    for (const auto& t : logTexts())
        failures += t == "Failed to create virtual output: MUP_Chords" ? 1 : 0;
    EXPECT_EQ (failures, 2);

    loop->setVirtualCreationFails (false);
    press (card.toggle);
    EXPECT_TRUE (engine->virtualActive);
    EXPECT_FALSE (card.error);
    EXPECT_TRUE (card.toggle.getToggleState());
    EXPECT_TRUE (prefBool ("midi_virtual_enabled", false));
    EXPECT_EQ (card.toggle.getTooltip(), "\"MUP_Chords\" virtual MIDI bus is on");
    EXPECT_FALSE (pane->portBar.inputPortNames.contains ("MUP_Chords")) << "the own port is not offered as an input";
    // With the download offer off, no dialog appears at any point.
    EXPECT_TRUE (dialogs.shown.empty());

    // Switching off clears the engine and the toggle and saves the disabled state, but the port
    // name stays in the preferences.
    press (card.toggle);
    EXPECT_FALSE (engine->virtualActive);
    EXPECT_FALSE (card.toggle.getToggleState());
    EXPECT_FALSE (prefBool ("midi_virtual_enabled", true));
    EXPECT_EQ (prefString ("midi_virtual_port"), "MUP_Chords");
}

TEST_F (MidiTab, OnWindowsASecondAttemptOffersTheMidiServicesDownload)
{
    mup::platform::ScriptedDialogs dialogs;
    mup::platform::ScopedDialogs scopedDialogs (dialogs);
    // The recording launcher captures the open requests, so no page is really opened.
    mup::platform::RecordingLauncher launcher;
    mup::platform::ScopedLauncher scopedLauncher (launcher);
    pane->offerMidiServicesDownload = true;
    auto& card = pane->virtualCard;

    loop->setVirtualCreationFails (true);
    press (card.toggle);
    EXPECT_TRUE (card.error);
    EXPECT_TRUE (dialogs.shown.empty()) << "the first failure only marks the card";

    loop->setVirtualCreationFails (false);
    // A marker is stored as the port name. If it survives, the second attempt wrote no preference.
    auto prefs = mup::prefsLoad();
    prefs["midi_virtual_port"] = std::string ("marker");
    mup::prefsSave (prefs);
    // The answer is scripted before the press. deliver then hands it to the pane, which opens the
    // download page through the launcher.
    dialogs.answerButton (0); // "Download"
    press (card.toggle);
    dialogs.deliver();

    ASSERT_EQ (dialogs.shown.size(), 1u);
    const auto& box = dialogs.shown[0];
    EXPECT_EQ (box.title, "Windows MIDI Services Required");
    EXPECT_EQ (box.buttons, juce::StringArray ({ "Download", "Not Now" }));
    EXPECT_TRUE (box.message.startsWith ("Virtual MIDI ports need Windows MIDI Services.\n\n"));
    // The message names the installer for the architecture that windowsArchitecture reports.
    EXPECT_TRUE (box.message.contains ("Windows.MIDI.Services.Tools ... -" + mup::MidiPane::windowsArchitecture() + ".exe"));
    EXPECT_TRUE (box.message.endsWith ("Run it, then restart MUP Chords."));
    ASSERT_EQ (launcher.requests.size(), 1u);
    // The launcher gets the download page constant as its one argument.
    EXPECT_EQ (launcher.requests[0].arguments, juce::StringArray (mup::MidiPane::kMidiServicesDownloadPage));

    EXPECT_FALSE (engine->virtualActive) << "no retry there";
    EXPECT_TRUE (card.error);
    EXPECT_EQ (prefString ("midi_virtual_port"), "marker") << "no preference written";
}

TEST_F (MidiTab, TheDownloadNamesTheProcessorArchitecture)
{
    struct Case
    {
        const char* wow64;
        const char* native;
        const char* expected;
    };
    // PROCESSOR_ARCHITEW6432, when set, wins over PROCESSOR_ARCHITECTURE (for example AMD64 with
    // ARM64 gives x64). ARM64 in either spelling maps to arm64, AMD64 maps to x64, and nothing set
    // falls back to x64.
    for (const auto& c : { Case { nullptr, "ARM64", "arm64" }, Case { nullptr, "AMD64", "x64" }, Case { "arm64", "x86", "arm64" },
                           Case { "AMD64", "ARM64", "x64" }, Case { nullptr, nullptr, "x64" } })
    {
        // Each variable is set or removed for every case, so no value leaks from one case into the
        // next.
        c.wow64 != nullptr ? setenv ("PROCESSOR_ARCHITEW6432", c.wow64, 1) : unsetenv ("PROCESSOR_ARCHITEW6432");
        c.native != nullptr ? setenv ("PROCESSOR_ARCHITECTURE", c.native, 1) : unsetenv ("PROCESSOR_ARCHITECTURE");
        EXPECT_EQ (mup::MidiPane::windowsArchitecture(), c.expected) << (c.wow64 ? c.wow64 : "-") << " " << (c.native ? c.native : "-");
    }
    // Both are cleared afterwards so later code in the same process does not see them.
    unsetenv ("PROCESSOR_ARCHITEW6432");
    unsetenv ("PROCESSOR_ARCHITECTURE");
}

TEST_F (MidiTab, IncomingMessagesReachTheirCards)
{
    connectInput ("Keys In");
    receive ("Keys In", {
                            { 0x90, 60, 100 },    // C4 held
                            { 0x90, 64, 30 },     // E4 held
                            { 0x90, 10, 90 },     // below the monitor's range
                            { 0xE0, 0x7F, 0x7F }, // pitch bend up to the top
                            { 0xB0, 74, 20 },     // brightness
                            { 0xB0, 1, 80 },      // mod wheel
                            { 0xB0, 64, 64 },     // sustain down
                            { 0xB0, 67, 127 },    // soft down
                            { 0xB0, 74, 21 },     // brightness again
                        });

    auto& monitor = pane->keyboardMonitor;
    // Note 10 is in neither the held notes nor the highlights, so notes outside the monitor's
    // range are dropped entirely.
    EXPECT_EQ (monitor.inputNotes, juce::Array<int> ({ 60, 64 }));
    EXPECT_EQ (monitor.inputVelocities, juce::Array<int> ({ 100, 30 }));
    ASSERT_NE (monitor.keyboard.highlightFor (60), nullptr);
    EXPECT_EQ (monitor.keyboard.highlightFor (60)->colour, mup::MidiPiano::velocityColour (100));
    EXPECT_EQ (monitor.keyboard.highlightFor (10), nullptr);
    // The two data bytes form a 14-bit value with the low seven bits first: 127 + 127 * 128 =
    // 16383.
    EXPECT_EQ (monitor.pitchBendBar.value, 16383);
    EXPECT_EQ (monitor.modWheelBar.value, 80);
    EXPECT_TRUE (monitor.sustainOn);
    EXPECT_TRUE (monitor.softOn);

    juce::Array<int> ccs;
    for (const auto& r : pane->ccTable.rows)
        ccs.add (r.cc);
    // CC 74 arrived twice but keeps one row, and that row holds the later value, 21.
    EXPECT_EQ (ccs, juce::Array<int> ({ 74, 1, 64, 67 })) << "in order of first arrival";
    EXPECT_EQ (pane->ccTable.rows[0].value, 21);
    EXPECT_EQ (pane->ccTable.rows[0].name, "Bright");
    EXPECT_EQ (pane->ccTable.rows[1].name, "Mod");

    // Sustain at 63 counts as up, while 64 counted as down. The note off removes 60, and the new
    // controller 7 is appended as the last row.
    receive ("Keys In", { { 0xB0, 64, 63 }, { 0xB0, 67, 0 }, { 0x80, 60, 0 }, { 0xB0, 7, 64 } });
    EXPECT_FALSE (monitor.sustainOn);
    EXPECT_FALSE (monitor.softOn);
    EXPECT_EQ (monitor.inputNotes, juce::Array<int> ({ 64 }));
    EXPECT_EQ (monitor.keyboard.highlightFor (60), nullptr);
    EXPECT_EQ (pane->ccTable.rows.getLast().cc, 7);
}

TEST_F (MidiTab, TheEventLogShowsWhatHappenedSinceThePageWasBuilt)
{
    // The engine logged this line before the pane was built, and the pane does not show it.
    EXPECT_FALSE (logTexts().contains ("MIDI engine initialised.")) << "entries from before the page are not shown";

    connectInput ("Keys In");
    receive ("Keys In", { { 0x90, 60, 100 }, { 0xB0, 7, 90 }, { 0xE0, 0x00, 0x40 } });

    const auto& rows = pane->eventLog.rows;
    ASSERT_GE (rows.size(), 3);
    // The three received messages are the last three rows, in arrival order.
    const auto& note = rows.getReference (rows.size() - 3);
    const auto& cc = rows.getReference (rows.size() - 2);
    const auto& bend = rows.getReference (rows.size() - 1);
    EXPECT_EQ (note.tag, "Rx");
    EXPECT_EQ (note.category, mup_chords::MidiLogCategory::Note);
    EXPECT_TRUE (note.text.contains ("Note On")) << note.text;
    EXPECT_EQ (cc.category, mup_chords::MidiLogCategory::CC);
    EXPECT_EQ (bend.category, mup_chords::MidiLogCategory::PBend);
    EXPECT_TRUE (logTexts().contains ("Input connected: Keys In"));

    // Times are the engine's, from its start, in order.
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_LE (rows.getReference (i - 1).time, rows.getReference (i).time);
    // Row times are copied from the engine's log entries, and the time is in seconds since the
    // engine started, well under a minute here.
    EXPECT_DOUBLE_EQ (bend.time, engine->logEntries.getLast().time);
    EXPECT_GT (bend.time, 0.0);
    EXPECT_LT (bend.time, 60.0);

    // What was sent shows too.
    connectOutput ("Synth Out");
    press (pane->programCard.sendButton);
    // The sent program change is logged as Tx, and its text starts with the bank mode.
    EXPECT_EQ (rows.getLast().tag, "Tx");
    EXPECT_TRUE (rows.getLast().text.startsWith ("PC | mode=GM"));
}

TEST_F (MidiTab, TheChordSentIsShownUntilTheInputChanges)
{
    connectInput ("Keys In");
    receive ("Keys In", { { 0x90, 72, 110 } });
    // The notes and velocities are parallel lists: 48 is sent at 40, 52 at 80, 55 at 120 and 72 at
    // 10.
    pane->setChordOutput ({ 48, 52, 55, 72 }, { 40, 80, 120, 10 });

    auto& monitor = pane->keyboardMonitor;
    EXPECT_EQ (monitor.keyboard.highlightFor (48)->colour, mup::MidiPiano::velocityColour (40));
    EXPECT_EQ (monitor.keyboard.highlightFor (55)->colour, mup::MidiPiano::velocityColour (120));
    // Note 72 is both held at 110 and sent at 10, so it is lit at their mean, (110 + 10) / 2 = 60.
    EXPECT_EQ (monitor.keyboard.highlightFor (72)->colour, mup::MidiPiano::velocityColour (60)) << "held and sent";

    receive ("Keys In", { { 0x90, 74, 50 } });
    // Any new input note clears the chord shown, and 72 goes back to its own input velocity of
    // 110.
    EXPECT_EQ (monitor.keyboard.highlightFor (48), nullptr) << "a new input note removes the chord shown";
    EXPECT_NE (monitor.keyboard.highlightFor (74), nullptr);
    EXPECT_EQ (monitor.keyboard.highlightFor (72)->colour, mup::MidiPiano::velocityColour (110));
}

TEST_F (MidiTab, SyncActivityPulsesEverySixthNotification)
{
    int pulses = 0;
    pane->onSyncActivity = [&] { ++pulses; };
    const juce::uint8 clock[] = { 0xF8 };
    // Five clocks at 20 ms steps give no pulse. The sixth gives the first one, and clocks 7 to 24
    // add three more, one for each further six.
    for (int i = 1; i <= 5; ++i)
        engine->processMidiBytes (clock, 1, i * 0.02);
    EXPECT_EQ (pulses, 0);
    engine->processMidiBytes (clock, 1, 0.12);
    EXPECT_EQ (pulses, 1);
    for (int i = 7; i <= 24; ++i)
        engine->processMidiBytes (clock, 1, i * 0.02);
    EXPECT_EQ (pulses, 4) << "once per sixteenth note of a running clock";

    const juce::uint8 start[] = { 0xFA };
    engine->processMidiBytes (start, 1, 0.5);
    EXPECT_EQ (pane->syncCard.transportText, "Running");
    // There are 24 clocks per beat at 20 ms each, so a beat takes 0.48 s and 60 / 0.48 = 125 BPM.
    EXPECT_EQ (pane->syncCard.bpmText, "125.0") << "24 clocks 20 ms apart";
    // The sync card's texts update even while it is hidden.
    EXPECT_FALSE (pane->syncCard.isVisible());
}

TEST_F (MidiTab, TapTempoAveragesEveryTap)
{
    const auto t0 = juce::Time (2024, 5, 1, 12, 0, 0);
    // A single tap has no interval yet, so the tempo stays 0.
    pane->tapTempo (t0);
    EXPECT_EQ (pane->tappedBpm, 0.0);
    EXPECT_EQ (pane->syncCard.tappedBpm, 0.0);
    pane->tapTempo (t0 + juce::RelativeTime::milliseconds (500));
    EXPECT_DOUBLE_EQ (pane->syncCard.tappedBpm, 120.0);
    // Taps at 0, 500 and 1500 ms give intervals of 500 and 1000 ms. Their mean of 750 ms is 60000
    // / 750 = 80 BPM.
    pane->tapTempo (t0 + juce::RelativeTime::milliseconds (1500));
    EXPECT_DOUBLE_EQ (pane->syncCard.tappedBpm, 80.0);
}

TEST_F (MidiTab, MappingsGoThroughTheHookAndSavedOnesAreShown)
{
    juce::StringArray mapped;
    pane->onCcMappingChanged = [&] (int cc, int target) { mapped.add (juce::String (cc) + ">" + juce::String (target)); };
    // setCcMapping only shows a saved mapping. It does not call the hook, which is why the list
    // holds just the later change.
    pane->setCcMapping (74, 3);
    EXPECT_EQ (pane->ccTable.mappingFor (74), 3);
    pane->ccTable.onMappingChanged (74, 1);
    EXPECT_EQ (mapped, juce::StringArray ("74>1"));
}

TEST_F (MidiTab, LayoutFollowsThePageSize)
{
    pane->setSize (1200, 800);
    // At 1200 wide there are two columns of 576 with a 16 px margin and gutter: 16 + 576 + 16 =
    // 608.
    EXPECT_EQ (pane->portBar.getBounds(), juce::Rectangle<int> (16, 0, 576, 134));
    EXPECT_EQ (pane->programCard.getBounds(), juce::Rectangle<int> (608, 0, 576, 134));
    const auto monitor = pane->keyboardMonitor.getBounds();
    // The monitor starts 16 below the 134-high top row, takes its height from heightForWidth, and
    // the log ends 16 above the bottom.
    EXPECT_EQ (monitor.getY(), 150);
    EXPECT_EQ (monitor.getWidth(), 1168);
    EXPECT_EQ (monitor.getHeight(), pane->keyboardMonitor.heightForWidth (1168));
    EXPECT_EQ (pane->eventLog.getY(), monitor.getBottom() + 16);
    EXPECT_EQ (pane->eventLog.getBottom(), 784);
    EXPECT_EQ (pane->ccTable.getBounds().getX(), 608);

    // The switch sits in the port bar's title row, left of the rescan button, without a shadow.
    const auto virtualBounds = pane->virtualCard.getBounds();
    // 16 + 14 + 576 - 28 - 38 = 540 is the right edge of the virtual switch.
    EXPECT_EQ (virtualBounds.getRight(), 16 + 14 + 576 - 28 - 38);
    EXPECT_EQ (virtualBounds.getHeight(), 24);
    EXPECT_TRUE ((bool) pane->virtualCard.getProperties()["noShadow"]);

    // On a page too small for its margins, the widths clamp to zero rather than going negative.
    pane->setSize (20, 0);
    for (const juce::Component* c : { (juce::Component*) &pane->portBar, (juce::Component*) &pane->keyboardMonitor,
                                      (juce::Component*) &pane->eventLog, (juce::Component*) &pane->ccTable })
        EXPECT_EQ (c->getWidth(), 0);
    EXPECT_EQ (pane->eventLog.getHeight(), 200) << "the bottom row keeps its height on a short page";
}

TEST_F (MidiTab, LeavesTheEngineWhenDestroyed)
{
    // The pane is the engine's one listener. Destroying it must remove it.
    EXPECT_EQ (engine->listeners.size(), 1);
    ASSERT_TRUE (engine->openInputPort ("Keys In"));

    // Notes, controllers and bend already posted by the input thread when the page goes: they
    // are handled after it, and must not reach it.
    for (const auto& m : std::vector<Bytes> { { 0x90, 60, 100 }, { 0xB0, 74, 90 }, { 0xE0, 0x00, 0x60 } })
        loop->sendToInput ("Keys In", midiMessage (m));
    // The messages are now posted but not yet handled, and they stay that way until handlePosted.
    loop->waitUntilDelivered();
    pane.reset();
    EXPECT_EQ (engine->listeners.size(), 0);
    // The posted messages run after the pane is gone, so the engine handles them with no listener
    // left.
    handlePosted();
    EXPECT_TRUE (engine->heldNotes[60].held) << "the engine itself handled them";

    // The note off reaches an engine with no listener, and the engine must cope with that.
    receive ("Keys In", { { 0x80, 60, 0 } }); // nothing left to notify
}

} // namespace mup::test::ui
