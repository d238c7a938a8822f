/*
 * Coordinates the MIDI page. The constructor registers the page as an engine listener, wires every
 * card hook to an engine call, and then pulls the engine's current state into the cards. Engine
 * notifications arrive in the listener overrides, and each one refreshes only the card it
 * concerns. The output port, the channels and the virtual-port state are saved through writePrefs.
 * Layout puts the port bar and the program card side by side, then the full-width keyboard
 * monitor, then the event log beside the CC table; the sync card stays hidden.
 */
#include "midi/pages/MidiPane.h"

#include "midi/pages/CardShadows.h"
#include "persistence/Prefs.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/System.h"
#include "theme/MupDesign.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup
{
namespace
{

// Name for the virtual output when the engine has none, and the name always saved to the
// preferences.
const juce::String kDefaultVirtualName { "MUP_Chords" };

/** Loads the whole map, changes the keys and saves it; the store's writer turns a burst of these
    into one write, and a load always sees the saves before it. */
void writePrefs (std::initializer_list<std::pair<const char*, PrefValue>> values)
{
    auto prefs = prefsLoad();
    for (const auto& [key, value] : values)
        prefs[key] = value;
    prefsSave (prefs);
}

} // namespace

// Opened only when the first button ("Download") of the MIDI Services help dialog is chosen.
const juce::String MidiPane::kMidiServicesDownloadPage { "https://github.com/microsoft/MIDI/releases" };

// The help-and-download path in virtualPortRequested applies only where the platform reports
// "windows".
MidiPane::MidiPane (mup_chords::MidiEngine& midiEngine)
    : offerMidiServicesDownload (platform::osName() == "windows")
    , engine (midiEngine)
{
    // The page is removed again in the destructor, so the engine never notifies a page that has
    // been destroyed.
    engine.addListener (this);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &portBar, &syncCard, &virtualCard, &programCard,
                                                                        &eventLog, &keyboardMonitor, &ccTable })
        addAndMakeVisible (c);
    // The virtual card is marked as having no shadow, because resized places it inside the port
    // bar's title row instead of as a card of its own.
    virtualCard.getProperties().set (chords::cards::kNoShadowProperty, true);

    wireCards();

    // This initial fill uses setters that call no hooks, so building the page neither reopens
    // ports nor writes preferences.
    refreshPortBar();
    portBar.setInputChannel (engine.inputChannel);
    portBar.setOutputChannel (engine.outputChannel);
    refreshPC();
    refreshVirtual();

    setSize (600, 800);
}

MidiPane::~MidiPane()
{
    engine.removeListener (this);
}

void MidiPane::wireCards()
{
    // The input port is opened and closed but never saved; only the output port goes to the
    // preferences.
    portBar.onConnectInput = [this] (const juce::String& name) {
        engine.openInputPort (name);
        refreshPortBar();
    };
    portBar.onDisconnectInput = [this] {
        engine.closeInputPort();
        refreshPortBar();
    };
    portBar.onConnectOutput = [this] (const juce::String& name) {
        const bool ok = engine.openOutputPort (name);
        // The port name is saved only if the open succeeded. A failed open saves an empty name, so
        // a port that cannot open is not tried again from the preferences.
        writePrefs ({ { "midi_output_port", (ok ? name : juce::String()).toStdString() } });
        refreshPortBar();
    };
    portBar.onDisconnectOutput = [this] {
        engine.closeOutputPort();
        writePrefs ({ { "midi_output_port", std::string() } });
        refreshPortBar();
    };
    // Nothing is refilled here; the port lists are refilled in portsChanged.
    portBar.onRescan = [this] { engine.refreshPorts(); };
    portBar.onInputChannelChanged = [this] (int channel) {
        // -1 stands for "All" channels, which the port bar reports for its first item, and 0..15
        // are the channels.
        engine.inputChannel = std::clamp (channel, -1, 15);
        writePrefs ({ { "midi_input_channel", channel } });
    };
    portBar.onOutputChannelChanged = [this] (int channel) {
        engine.outputChannel = std::clamp (channel, 0, 15);
        writePrefs ({ { "midi_output_channel", channel } });
    };

    ccTable.onMappingChanged = [this] (int cc, int target) {
        if (onCcMappingChanged)
            onCcMappingChanged (cc, target);
    };

    syncCard.onPlay = [this] { engine.sendSyncStart(); };
    syncCard.onStop = [this] { engine.sendSyncStop(); };
    syncCard.onTap = [this] { tapTempo (juce::Time::getCurrentTime()); };

    virtualCard.onToggle = [this] (bool on) { virtualPortRequested (on); };

    // Mode and bank edits need no refresh, because the card already shows the values the user just
    // set.
    programCard.onModeChange = [this] (mup_chords::PCMode mode) { engine.setPCMode (mode); };
    programCard.onBankMsbChange = [this] (int v) { engine.setPCBankMSB (v); };
    programCard.onBankLsbChange = [this] (int v) { engine.setPCBankLSB (v); };
    // A refresh is needed after a step, because the stepper snapped back to the old program and
    // waits for the engine's new one.
    programCard.onPrev = [this] {
        engine.pcPrev();
        refreshPC();
    };
    programCard.onNext = [this] {
        engine.pcNext();
        refreshPC();
    };
    programCard.onSend = [this] { engine.pcSend(); };
    // A program typed or picked is sent as it is, not taken for a step down.
    programCard.onProgramChange = [this] (int program) {
        engine.setPCProgram (program);
        engine.pcSend();
        refreshPC();
    };
}

//==============================================================================================

void MidiPane::refreshPortBar()
{
    portBar.setInputPorts (engine.getInputPorts(), engine.inputPortName);
    portBar.setOutputPorts (engine.getOutputPorts(), engine.outputPortName);
}

void MidiPane::refreshPC()
{
    // The mode goes first, because setMode also decides which bank steppers are visible.
    programCard.setMode (engine.pcMode);
    programCard.setBank (engine.pcBankMSB, engine.pcBankLSB);
    programCard.setProgram (engine.pcProgram);
}

void MidiPane::refreshVirtual()
{
    // An empty engine name leaves the card's current name in place.
    if (engine.virtualPortName.isNotEmpty())
        virtualCard.setPortName (engine.virtualPortName);
    virtualCard.setActive (engine.virtualActive);
}

// Collects only notes inside the monitor's key range, clamped to 0..127, in ascending order, with
// velocities at matching indices. With a start of 12 and 84 keys the loop runs from 12 to 95.
void MidiPane::collectInputNotes (juce::Array<int>& notes, juce::Array<int>& velocities) const
{
    const int first = keyboardMonitor.keyboard.startMidi;
    const int last = std::min (first + keyboardMonitor.keyboard.numKeys - 1, 127);
    for (int note = std::max (first, 0); note <= last; ++note)
    {
        const auto& held = engine.heldNotes[(size_t) note];
        if (held.held)
        {
            notes.add (note);
            velocities.add (held.velocity);
        }
    }
}

void MidiPane::refreshPiano()
{
    juce::Array<int> notes, velocities;
    collectInputNotes (notes, velocities);
    // The chord output is passed empty, so any change to the held notes clears the last chord
    // shown.
    keyboardMonitor.setNotesActive (notes, velocities, {}, {});
}

void MidiPane::refreshSync()
{
    syncCard.setBPM (engine.clockBpm);
    syncCard.setTransportState (engine.transportState);
    syncCard.setSongPosition (mup_chords::MidiEngine::syncPositionText (engine.songPosition));
    // MIDI clock runs at 24 ticks per quarter note. At 120 BPM and 48 ticks this gives (60 / 120)
    // × (48 / 24) = 1.0 s. A BPM of zero or less shows 0.
    syncCard.setElapsedTime (engine.clockBpm <= 0 ? 0.0 : (60.0 / engine.clockBpm) * (engine.clockCount / 24.0));
}

void MidiPane::setCcMapping (int cc, int target)
{
    ccTable.setMapping (cc, target);
}

void MidiPane::setChordOutput (const juce::Array<int>& notes, const juce::Array<juce::uint8>& velocities)
{
    // The held input notes are collected again so they stay lit beside the chord; the byte
    // velocities are widened to int for the monitor.
    juce::Array<int> inNotes, inVelocities;
    collectInputNotes (inNotes, inVelocities);
    juce::Array<int> outVelocities;
    outVelocities.ensureStorageAllocated (velocities.size());
    for (const auto v : velocities)
        outVelocities.add (v);
    keyboardMonitor.setNotesActive (inNotes, inVelocities, notes, outVelocities);
}

void MidiPane::tapTempo (juce::Time now)
{
    tapTimes.add (now);
    if (tapTimes.size() < 2)
        return;

    double total = 0;
    for (int i = 1; i < tapTimes.size(); ++i)
        total += (tapTimes.getReference (i) - tapTimes.getReference (i - 1)).inSeconds();
    const double mean = total / (tapTimes.size() - 1);
    // Identical timestamps give a mean of 0, which would divide by zero, so tappedBpm keeps its
    // previous value.
    if (mean <= 0)
        return;
    tappedBpm = 60.0 / mean;
    syncCard.setTempoTap (tappedBpm);
}

//==============================================================================================
// Virtual output

juce::String MidiPane::windowsArchitecture()
{
    // For a 32-bit process on 64-bit Windows, PROCESSOR_ARCHITEW6432 holds the native
    // architecture, so it is read first. Any value without "ARM", an empty one included, gives
    // "x64".
    auto architecture = platform::environmentVariable ("PROCESSOR_ARCHITEW6432");
    if (architecture.isEmpty())
        architecture = platform::environmentVariable ("PROCESSOR_ARCHITECTURE");
    return architecture.containsIgnoreCase ("ARM") ? "arm64" : "x64";
}

void MidiPane::showMidiServicesHelp()
{
    const auto text = "Virtual MIDI ports need Windows MIDI Services.\n\nOn the page that opens, scroll down to Assets and "
                      "download:\nWindows.MIDI.Services.Tools ... -"
                      + windowsArchitecture() + ".exe\n\nRun it, then restart MUP Chords.";
    platform::dialogs().ask (platform::MessageKind::Question, "Windows MIDI Services Required", text, { "Download", "Not Now" },
                             [] (int button) {
                                 // Index 0 is "Download"; "Not Now", or closing the dialog, does
                                 // nothing.
                                 if (button == 0)
                                     platform::launcher().openLink (kMidiServicesDownloadPage);
                             });
}

void MidiPane::virtualPortRequested (bool on)
{
    // Once a creation has failed here, switching on again only flags the card and explains.
    // Nothing is tried again and no preference is written.
    if (on && offerMidiServicesDownload && engine.virtualCreateFailed)
    {
        virtualCard.setError (true);
        showMidiServicesHelp();
        return;
    }

    if (on)
    {
        const auto name = engine.virtualPortName.isNotEmpty() ? engine.virtualPortName : kDefaultVirtualName;
        // A failure is logged by the engine; the card shows it until a later attempt succeeds.
        if (! engine.openVirtualOutput (name))
            virtualCard.setError (true);
    }
    else
    {
        engine.closeVirtualOutput();
    }

    // The engine's actual state is saved, not the request, so a failed open is saved as off.
    writePrefs ({ { "midi_virtual_enabled", engine.virtualActive }, { "midi_virtual_port", kDefaultVirtualName.toStdString() } });
    // The switch is set from engine.virtualActive, so after a failed open it falls back to off.
    refreshVirtual();
}

//==============================================================================================
// Engine notifications

void MidiPane::pianoChanged()
{
    refreshPiano();
}

void MidiPane::pitchBendChanged (int value)
{
    keyboardMonitor.setPitchBend (value);
}

void MidiPane::modWheelChanged (int value)
{
    keyboardMonitor.setModWheel (value);
}

void MidiPane::syncChanged()
{
    refreshSync();
    // The counter cycles 0..5, so the hook runs on every sixth notification.
    syncTickCount = (syncTickCount + 1) % 6;
    if (syncTickCount == 0 && onSyncActivity)
        onSyncActivity();
}

void MidiPane::ccChanged (int cc, int value, const juce::String& name)
{
    ccTable.updateCC (cc, value, name);
    // CC 64 is the sustain pedal and CC 67 the soft pedal; a value of 64 or more counts as
    // pressed.
    if (cc == 64)
        keyboardMonitor.setPedal ("Sustain", value >= 64);
    else if (cc == 67)
        keyboardMonitor.setPedal ("Soft", value >= 64);
}

void MidiPane::midiLogEntry (const mup_chords::MidiEngine::LogEntry& entry)
{
    eventLog.appendEntry (entry);
}

void MidiPane::portsChanged()
{
    refreshPortBar();
}

//==============================================================================================

void MidiPane::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("MidiPane::paint");

    g.fillAll (MUPColors::COLOR_WINDOW);
    chords::cards::drawChildShadows (g, *this);
}

void MidiPane::resized()
{
    MUP_TRACE_SCOPE ("MidiPane::resized");
    using namespace ui::controls;

    const int W = std::max (0, getWidth() - 2 * kPageMargin);
    // Only one page margin is taken off the height; the rows start at y = 0, so the margin ends up
    // below the page.
    const int H = std::max (getHeight(), kPageMargin) - kPageMargin;
    // The left column gets half of what remains after the gap, and the right column gets the rest,
    // so an odd pixel goes to the right.
    const int L = std::max (0, std::min (W, (W - kPageGap) / 2));
    const int gap = std::min (W - L, kPageGap);
    const int rightX = kPageMargin + L + gap;
    const int rightW = W - L - gap;

    // Hidden on every layout, so its hooks are wired but never reached from the page.
    syncCard.setVisible (false);

    int y = 0;
    int remaining = H;
    // Both top cards get the taller of their two natural heights, so their bottoms line up; the
    // height is capped at the page height.
    const int top = std::min (H, std::max (MidiPortBar::naturalHeight(), MidiPC::naturalHeight()));
    portBar.setBounds (kPageMargin, y, L, top);
    programCard.setBounds (rightX, y, rightW, top);
    y += top;
    remaining -= top;

    const auto row = portBar.outputTitleRow();
    const int s = virtualCard.toggle.naturalWidth();
    const int slot = std::min (row.getWidth(), s);
    // Right-aligns the toggle in the output title row, which the port bar narrows to keep clear of
    // its rescan button, and centres it vertically at 24 px. When the row is narrower than the
    // toggle, (slot - s) / 2 is negative and the toggle overhangs both ends equally.
    virtualCard.setBounds (portBar.getX() + row.getX() + row.getWidth() - slot + (slot - s) / 2,
                           portBar.getY() + row.getY() + (row.getHeight() - 24) / 2, s, 24);
    // Set again on every layout, as it is in the constructor.
    virtualCard.getProperties().set (chords::cards::kNoShadowProperty, true);

    int g = std::min (remaining, kPageGap);
    y += g;
    remaining -= g;
    // The keyboard monitor asks for a height that suits the full page width, cut to the space left
    // and never negative.
    const int monitorHeight = std::max (0, std::min (remaining, keyboardMonitor.heightForWidth (W)));
    keyboardMonitor.setBounds (kPageMargin, y, W, monitorHeight);
    y += monitorHeight;
    remaining -= monitorHeight;

    g = std::min (remaining, kPageGap);
    y += g;
    remaining -= g;
    // The bottom row keeps a usable height on a short page and reaches below it then.
    const int bottom = std::max (remaining, 200);
    eventLog.setBounds (kPageMargin, y, L, bottom);
    ccTable.setBounds (rightX, y, rightW, bottom);
}

} // namespace mup
