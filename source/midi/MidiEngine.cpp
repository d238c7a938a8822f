// The MIDI engine: ports and hot-plug polling, sending, the input path from the MIDI thread to the
// message thread, the receive-side monitors and the event log.
#include "midi/MidiEngine.h"

#include "core/MusicTheory.h"
#include "core/mup_midi.h"

#include <algorithm>

namespace mup_chords
{
namespace
{

// Tags put in front of each log entry: system notices, sent messages and received messages.
const juce::String kSys { "SYS" };
const juce::String kTx { "Tx" };
const juce::String kRx { "Rx" };

// Two uppercase-free hex digits, zero-padded; 0x9 gives "09".
juce::String hexByte (juce::uint8 b)
{
    return juce::String::toHexString ((int) b).paddedLeft ('0', 2);
}

juce::String padLeft (int value, int width)
{
    return juce::String (value).paddedLeft (' ', width);
}

// A negative time leaves the suffix out. Every caller in the code shown passes -1.
juce::String timeSuffix (double time)
{
    return time >= 0 ? " | Dt: " + juce::String (time, 4) + "s" : juce::String();
}

// Shows "[-]" when mup_midi_channel returns a negative value for this status.
juce::String channelPrefix (juce::uint8 status)
{
    const int c = mup_midi_channel (status);
    return c >= 0 ? "[" + juce::String (c) + "]" : juce::String ("[-]");
}

// Clock, start, continue, stop and song position are matched on the full byte before falling back
// to the status class. Any other status is shown as hex.
juce::String typeName (juce::uint8 s)
{
    switch (s)
    {
        case 0xF2: return "Song Pos";
        case 0xF8: return "Clock";
        case 0xFA: return "Start";
        case 0xFB: return "Continue";
        case 0xFC: return "Stop";
        default: break;
    }
    switch (mup_midi_status_class (s))
    {
        case 0x80: return "Note Off";
        case 0x90: return "Note On";
        case 0xB0: return "Control";
        case 0xC0: return "Program";
        case 0xE0: return "Pitch Bend";
        default: return "0x" + juce::String::toHexString ((int) s);
    }
}

// Real-time clock, start, continue and stop; song position (0xF2) is not included and is handled
// separately.
bool isTransport (juce::uint8 s)
{
    return s == 0xF8 || s == 0xFA || s == 0xFB || s == 0xFC;
}

/** A message with at least `length` bytes whose data bytes (after the status) are all 0..127. */
bool wellFormed (const juce::uint8* data, int size, int length)
{
    // Only bytes 1..length-1 are checked. For length 3, a note-on 90 3C 64 passes, but 90 3C is
    // too short and 90 80 64 has a byte at 0x80 or above.
    if (size < length)
        return false;
    for (int i = 1; i < length; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}

juce::String modeName (PCMode mode)
{
    switch (mode)
    {
        case PCMode::GM: return "GM";
        case PCMode::Roland: return "Roland";
        case PCMode::Yamaha: return "Yamaha";
    }
    return {};
}

} // namespace

//==============================================================================================
// Lifecycle

MidiEngine::MidiEngine()
    : MidiEngine (MidiPorts::platform())
{}

MidiEngine::MidiEngine (std::shared_ptr<MidiPorts> portLayer)
    : ports (std::move (portLayer))
{}

MidiEngine::~MidiEngine()
{
    // Calls posted from the input thread may still be queued; they check this first.
    lifetimeToken->alive = false;
    shutdown();
}

double MidiEngine::nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// Calling this again after a successful first call changes nothing and returns true.
bool MidiEngine::initialise()
{
    if (initialised)
        return true;

    // Log entry times are counted from startTime.
    startTime = nowSeconds();
    // Set before refreshPorts, which returns at once unless the engine is initialised.
    initialised = true;
    refreshPorts();
    // Polls the device lists once a second so plugged and unplugged devices are noticed.
    startTimer (1000);
    addLogEntry (kSys, "MIDI engine initialised.", MidiLogCategory::Sys);
    return true;
}

void MidiEngine::shutdown()
{
    if (! initialised)
        return;

    // Set first: the timer callback and the calls posted from the input thread check it and
    // return.
    shuttingDown = true;
    stopTimer();
    // Panic runs while the ports are still open, so the note-offs reach them.
    if (midiOutput != nullptr || virtualActive)
        panicAll();
    closeInputPort();
    closeOutputPort();
    closeVirtualOutput();
    initialised = false;
    addLogEntry (kSys, "MIDI engine shut down.", MidiLogCategory::Sys);
}

//==============================================================================================
// Ports

juce::StringArray MidiEngine::filteredNames (const juce::Array<juce::MidiDeviceInfo>& devices) const
{
    // The engine's own virtual output is left out of both lists while it is active, so it is never
    // offered as a device here.
    const bool hideOwn = virtualActive && virtualPortName.isNotEmpty();
    juce::StringArray names;
    for (const auto& d : devices)
        if (! (hideOwn && d.name == virtualPortName))
            names.add (d.name);
    return names;
}

void MidiEngine::refreshPorts()
{
    if (! initialised)
        return;
    inputPorts = filteredNames (ports->getInputDevices());
    outputPorts = filteredNames (ports->getOutputDevices());
}

bool MidiEngine::openInputPort (const juce::String& name)
{
    if (! initialised)
        return false;
    // Asking for the port that is already open keeps it rather than reopening it.
    if (midiInput != nullptr && inputPortName == name)
        return true;

    const auto devices = ports->getInputDevices();
    addLogEntry (kSys, "Opening input: " + name.quoted() + " (" + juce::String (devices.size()) + " devices available)",
                 MidiLogCategory::Sys);
    // The old input closes before the lookup, so a failed open leaves no input open.
    closeInputPort();

    const juce::MidiDeviceInfo* device = nullptr;
    for (const auto& d : devices)
        if (d.name == name)
        {
            // Points into the local devices array, which outlives every use below.
            device = &d;
            break;
        }

    if (device == nullptr)
    {
        addLogEntry (kSys, "Input device not found: " + name, MidiLogCategory::Sys);
        return false;
    }

    addLogEntry (kSys, "Calling openDevice for: " + name.quoted() + " (identifier: " + device->identifier + ")",
                 MidiLogCategory::Sys);
    // The engine itself is the callback that receives the input's messages.
    midiInput = ports->openInput (device->identifier, *this);
    if (midiInput == nullptr)
    {
        addLogEntry (kSys, "Failed to open input: " + name, MidiLogCategory::Sys);
        return false;
    }

    midiInput->start();
    inputPortName = name;
    // The timer uses this to warn when an input stays silent.
    inputOpenedAt = nowSeconds();
    addLogEntry (kSys, "Input connected: " + name, MidiLogCategory::Sys);
    return true;
}

void MidiEngine::closeInputPort()
{
    if (midiInput == nullptr)
        return;

    // First, so that messages the old input has already posted are dropped when they run.
    ++inputGeneration;
    midiInput->stop();
    midiInput.reset();
    inputPortName = {};
    addLogEntry (kSys, "Input disconnected.", MidiLogCategory::Sys);
    // No note-offs will arrive from the closed port, so the held keys are cleared and listeners
    // redrawn.
    heldNotes.fill ({});
    notifyPianoChanged();
}

bool MidiEngine::openOutputPort (const juce::String& name)
{
    if (! initialised)
        return false;
    if (midiOutput != nullptr && outputPortName == name)
        return true;

    closeOutputPort();

    juce::String identifier;
    bool found = false;
    for (const auto& d : ports->getOutputDevices())
        if (d.name == name)
        {
            identifier = d.identifier;
            found = true;
            break;
        }

    if (! found)
    {
        addLogEntry (kSys, "Output device not found: " + name, MidiLogCategory::Sys);
        return false;
    }

    // The device opens outside the lock. Only the swap into midiOutput is guarded, since
    // sendMessage reads it under the same lock.
    auto opened = ports->openOutput (identifier);
    {
        const juce::ScopedLock sl (sendLock);
        midiOutput = std::move (opened);
    }

    // The previous output was already closed, so a failure leaves none.
    if (midiOutput == nullptr)
    {
        addLogEntry (kSys, "Failed to open output: " + name, MidiLogCategory::Sys);
        return false;
    }

    outputPortName = name;
    addLogEntry (kSys, "Output connected: " + name, MidiLogCategory::Sys);
    return true;
}

void MidiEngine::closeOutputPort()
{
    if (midiOutput == nullptr)
        return;

    {
        const juce::ScopedLock sl (sendLock);
        // Release the chord this port is still sounding, or its notes hang on the device. The
        // chord itself stays current: a virtual output may still be sounding it.
        for (const int note : currentChord)
            midiOutput->sendMessageNow (juce::MidiMessage::noteOff (outputChannel + 1, note, (juce::uint8) 0));
        midiOutput.reset();
    }
    outputPortName = {};
    addLogEntry (kSys, "Output disconnected.", MidiLogCategory::Sys);
}

// Appends " 1" to " 999" until a free name is found. For example, with "X" and "X 1" taken, the
// result is "X 2". If all are taken, the base name comes back unchanged.
juce::String MidiEngine::resolveUniqueVirtualName (const juce::String& base,
                                                   const juce::StringArray& takenNames)
{
    if (! takenNames.contains (base))
        return base;

    for (int i = 1; i <= 999; ++i)
    {
        const auto candidate = base + " " + juce::String (i);
        if (! takenNames.contains (candidate))
            return candidate;
    }
    return base;
}

juce::String MidiEngine::resolveUniqueVirtualName (const juce::String& base)
{
    juce::StringArray taken;
    for (const auto& d : ports->getInputDevices())
        taken.add (d.name);
    for (const auto& d : ports->getOutputDevices())
        taken.add (d.name);

    // The active virtual output is listed under its own name; asking for that name again must
    // keep it rather than move it to a numbered one.
    if (virtualActive && virtualPortName.isNotEmpty())
        taken.removeString (virtualPortName);

    return resolveUniqueVirtualName (base, taken);
}

// Refused while a sink is set, since sendMessage then bypasses every port.
bool MidiEngine::openVirtualOutput (const juce::String& name)
{
    if (! initialised || midiOutSink)
        return false;

    const auto unique = resolveUniqueVirtualName (name);
    // The same unique name while already active means nothing changes.
    if (virtualActive && virtualPortName == unique)
        return true;

    closeVirtualOutput();
    auto created = ports->createVirtualOutput (unique);
    {
        const juce::ScopedLock sl (sendLock);
        virtualOutput = std::move (created);
    }

    if (virtualOutput == nullptr)
    {
        // Records the failure; nothing here clears it.
        virtualCreateFailed = true;
        addLogEntry (kSys, "Failed to create virtual output: " + unique, MidiLogCategory::Sys);
        return false;
    }

    virtualActive = true;
    virtualPortName = unique;
    addLogEntry (kSys, "Virtual output created: " + unique, MidiLogCategory::Sys);
    // The lists are refreshed so the new port is filtered out of them.
    refreshPorts();
    notifyPortsChanged();
    return true;
}

void MidiEngine::closeVirtualOutput()
{
    // virtualActive is cleared under the lock together with the reset, so sendMessage never sees
    // one without the other.
    const bool wasActive = virtualActive;
    {
        const juce::ScopedLock sl (sendLock);
        virtualOutput.reset();
        virtualActive = false;
    }
    virtualPortName = {};

    // The lists are refreshed only when a port actually went away and the engine is still running.
    if (wasActive && initialised)
    {
        refreshPorts();
        notifyPortsChanged();
    }
}

MidiEngine::VirtualPortPrefs MidiEngine::getVirtualPortPrefs() const
{
    VirtualPortPrefs prefs;
    // The default name is used when no virtual port has been named.
    prefs.name = virtualPortName.isEmpty() ? juce::String ("MUP_Chords") : virtualPortName;
    prefs.enabled = virtualActive;
    return prefs;
}

void MidiEngine::restoreVirtualPortPrefs (const VirtualPortPrefs& prefs)
{
    if (prefs.enabled && openVirtualOutput (prefs.name))
        addLogEntry (kSys, "Virtual output auto-connected: '" + prefs.name + "'", MidiLogCategory::Sys);
}

// Runs once a second. It compares the filtered device lists with the stored ones and handles
// unplugging and auto-connect only when they differ.
void MidiEngine::timerCallback()
{
    if (! initialised || shuttingDown)
        return;

    const auto inDevices = ports->getInputDevices();
    const auto outDevices = ports->getOutputDevices();
    const auto newInputs = filteredNames (inDevices);
    const auto newOutputs = filteredNames (outDevices);
    const bool changed = newInputs != inputPorts || newOutputs != outputPorts;

    // Hot-unplug and auto-connect look only at ticks on which a list changed.
    if (changed)
    {
        // The open input's name is missing from the new list, so its device has gone.
        if (midiInput != nullptr && ! newInputs.contains (inputPortName))
        {
            closeInputPort();
            addLogEntry (kSys, "Input disconnected (device removed).", MidiLogCategory::Sys);
        }

        if (autoConnectInput && midiInput == nullptr)
        {
            // Auto-connect happens only when exactly one input exists, and never to the engine's
            // own virtual port. The list is unfiltered, so that port counts and is then skipped by
            // name.
            if (inDevices.size() == 1)
            {
                const auto device = inDevices.getReference (0).name;
                if (! device.equalsIgnoreCase (virtualPortName))
                    openInputPort (device);
            }
            else if (inDevices.size() >= 2 && ! multipleInputsNoticeShown)
            {
                // The notice is shown once; this flag is not reset anywhere in this file.
                multipleInputsNoticeShown = true;
                addLogEntry (kSys,
                             juce::String::fromUTF8 ("Multiple MIDI inputs available \xe2\x80\x94 auto-connect "
                                                     "skipped; select one in the MIDI tab."),
                             MidiLogCategory::Sys);
            }
        }

        // Captured before the lock so the output check below can compare against it.
        const juce::String openInputName = midiInput != nullptr ? inputPortName : juce::String();
        // Held for the rest of this block. juce::CriticalSection is re-entrant, so closeOutputPort
        // and openOutputPort can take it again.
        const juce::ScopedLock sl (sendLock);

        if (midiOutput != nullptr && ! newOutputs.contains (outputPortName))
        {
            closeOutputPort();
            addLogEntry (kSys, "Output disconnected (device removed).", MidiLogCategory::Sys);
        }

        if (autoConnectOutput && outDevices.size() == 1 && midiOutput == nullptr && ! virtualActive)
        {
            const auto device = outDevices.getReference (0).name;
            // An output with the same name as the open input is not auto-connected.
            if (midiInput != nullptr && device.equalsIgnoreCase (openInputName))
                addLogEntry (kSys,
                             "Skipped auto-connect: output matches the input device (prevents MIDI "
                             "thru feedback loop).",
                             MidiLogCategory::Sys);
            else
                openOutputPort (device);
        }
    }

    if (changed)
    {
        // Stored after the checks, so listeners notified next read the new lists.
        inputPorts = newInputs;
        outputPorts = newOutputs;
        notifyPortsChanged();
    }

    const double now = nowSeconds();
    // Warns once per opened input when no callback has arrived more than 5 s after opening. For
    // example, opened at 10.0 and now 15.5 gives a warning; -1 then stops further ones.
    if (midiInput != nullptr && callbackCount.load() == 0 && inputOpenedAt > 0 && now - inputOpenedAt > 5.0)
    {
        addLogEntry (kSys,
                     "WARNING: Input port open for " + juce::String (now - inputOpenedAt, 1)
                         + "s but zero callbacks received. Check macOS MIDI permissions or device driver.",
                     MidiLogCategory::Sys);
        inputOpenedAt = -1;
    }
}

//==============================================================================================
// Sending

bool MidiEngine::hasDestination() const
{
    // A sink, a hardware output or an active virtual output counts as a destination.
    return midiOutSink != nullptr || midiOutput != nullptr || virtualActive;
}

bool MidiEngine::outputReady() const
{
    return hasDestination();
}

void MidiEngine::setMidiOutSink (std::function<void (const juce::MidiMessage&)> sink)
{
    midiOutSink = std::move (sink);
}

// A sink takes every message instead of the ports. Otherwise both the virtual and the hardware
// output receive it, under the lock that guards their pointers.
void MidiEngine::sendMessage (const juce::MidiMessage& message)
{
    if (midiOutSink)
    {
        midiOutSink (message);
        return;
    }

    const juce::ScopedLock sl (sendLock);
    if (virtualActive && virtualOutput != nullptr)
        virtualOutput->sendMessageNow (message);
    if (midiOutput != nullptr)
        midiOutput->sendMessageNow (message);
}

// Bytes are dropped unless they form exactly one complete message (see isCompleteMessage).
void MidiEngine::sendRaw (const juce::Array<juce::uint8>& bytes)
{
    if (bytes.isEmpty() || ! hasDestination() || ! isCompleteMessage (bytes.getRawDataPointer(), bytes.size()))
        return;
    sendMessage (juce::MidiMessage (bytes.getRawDataPointer(), bytes.size()));
}

void MidiEngine::noteOn (int note, juce::uint8 velocity, int channel)
{
    // Channels here are 0-based and become 1-based for juce.
    sendMessage (juce::MidiMessage::noteOn (channel + 1, note, velocity));
}

void MidiEngine::noteOff (int note, juce::uint8 velocity, int channel)
{
    sendMessage (juce::MidiMessage::noteOff (channel + 1, note, velocity));
}

void MidiEngine::sendCC (int controller, juce::uint8 value, int channel)
{
    sendMessage (juce::MidiMessage::controllerEvent (channel + 1, controller, value));
}

void MidiEngine::stopAllNotesOnChannel (int channel)
{
    // CC 123 is All Notes Off and CC 120 is All Sound Off.
    sendMessage (juce::MidiMessage::controllerEvent (channel + 1, 123, 0));
    sendMessage (juce::MidiMessage::controllerEvent (channel + 1, 120, 0));
}

void MidiEngine::logNoteTx (juce::uint8 status, int note, juce::uint8 velocity)
{
    // The message is built only for the log; -1 leaves out the time suffix.
    juce::Array<juce::uint8> bytes { status, (juce::uint8) note, velocity };
    addLogEntry (kTx, rawLogFormat ? formatRawMessage (bytes, -1) : formatMessage (bytes, -1),
                 MidiLogCategory::Note);
}

void MidiEngine::sendChord (const juce::Array<int>& notes, const juce::Array<juce::uint8>& velocities,
                            bool legato)
{
    if (! hasDestination() || notes.isEmpty())
        return;

    const int c = outputChannel;
    const auto noteOffStatus = (juce::uint8) (0x80 + c);
    const auto noteOnStatus = (juce::uint8) (0x90 + c);
    // Notes past the end of velocities get 64.
    const auto velocityOf = [&] (int i) { return i < velocities.size() ? velocities[i] : (juce::uint8) 64; };

    // Legato changes only the notes that differ. With the current chord {60, 64, 67} and new {60,
    // 65, 69}, 64 and 67 are turned off, 65 and 69 are turned on, and 60 keeps sounding.
    if (legato && ! currentChord.isEmpty())
    {
        for (const int note : currentChord)
            if (! notes.contains (note))
            {
                noteOff (note, 0, c);
                logNoteTx (noteOffStatus, note, 0);
            }
        for (int i = 0; i < notes.size(); ++i)
            if (! currentChord.contains (notes[i]))
            {
                noteOn (notes[i], velocityOf (i), c);
                logNoteTx (noteOnStatus, notes[i], velocityOf (i));
            }
    }
    else
    {
        // Otherwise every current note is released (these note-offs are not logged) and every new
        // note is started.
        for (const int note : currentChord)
            noteOff (note, 0, c);
        for (int i = 0; i < notes.size(); ++i)
        {
            noteOn (notes[i], velocityOf (i), c);
            logNoteTx (noteOnStatus, notes[i], velocityOf (i));
        }
    }

    // The chord is remembered for the next legato change, stopAllChordNotes and closeOutputPort.
    currentChord = notes;
}

void MidiEngine::sendChord (const juce::Array<int>& notes, juce::uint8 velocity, bool legato)
{
    juce::Array<juce::uint8> velocities;
    // Every note gets the same velocity.
    velocities.insertMultiple (0, velocity, notes.size());
    sendChord (notes, velocities, legato);
}

void MidiEngine::stopAllChordNotes()
{
    if (! hasDestination() || currentChord.isEmpty())
        return;

    for (const int note : currentChord)
    {
        noteOff (note, 0, outputChannel);
        logNoteTx ((juce::uint8) (0x80 + outputChannel), note, 0);
    }
    currentChord.clear();
}

// Sends 2 controllers on each of 16 channels (32 messages), then clears the held keys and the
// current chord.
void MidiEngine::panicAll()
{
    if (! hasDestination())
        return;

    for (int channel = 0; channel < 16; ++channel)
        stopAllNotesOnChannel (channel);
    heldNotes.fill ({});
    currentChord.clear();
    notifyPianoChanged();
    addLogEntry (kSys, "Panic: all notes off on all 16 channels.", MidiLogCategory::Sys);
}

void MidiEngine::setPCMode (PCMode mode)
{
    pcMode = mode;
}

void MidiEngine::setPCBankMSB (int value)
{
    // Clamped to the 7-bit range 0..127.
    pcBankMSB = juce::jlimit (0, 127, value);
}

void MidiEngine::setPCBankLSB (int value)
{
    pcBankLSB = juce::jlimit (0, 127, value);
}

void MidiEngine::setPCProgram (int value)
{
    pcProgram = juce::jlimit (0, 127, value);
}

void MidiEngine::pcNext()
{
    // Roland and Yamaha move to the next bank after program 127. For example, program 127 in bank
    // 5 becomes program 0 in bank 6, and the bank stops at 127. GM wraps 127 to 0 in the same
    // bank.
    if (pcMode == PCMode::Roland || pcMode == PCMode::Yamaha)
    {
        if (pcProgram >= 127)
        {
            pcProgram = 0;
            pcBankMSB = std::min (pcBankMSB + 1, 127);
        }
        else
        {
            ++pcProgram;
        }
    }
    else
    {
        pcProgram = (pcProgram + 1) % 128;
    }
    pcSend();
}

void MidiEngine::pcPrev()
{
    if (pcMode == PCMode::Roland || pcMode == PCMode::Yamaha)
    {
        if (pcProgram <= 0)
        {
            pcProgram = 127;
            // The bank stops at 0, so program 0 in bank 0 becomes program 127 in bank 0.
            pcBankMSB = std::max (pcBankMSB - 1, 0);
        }
        else
        {
            --pcProgram;
        }
    }
    else
    {
        // Adding 127 is -1 modulo 128 without a negative intermediate value, so 0 becomes 127.
        pcProgram = (pcProgram + 127) % 128;
    }
    pcSend();
}

void MidiEngine::pcSend()
{
    if (! hasDestination())
        return;

    const int channel = outputChannel + 1;
    // Roland sends bank select MSB with LSB 0, Yamaha sends the stored LSB, and GM sends only the
    // program change.
    if (pcMode == PCMode::Roland)
    {
        sendMessage (juce::MidiMessage::controllerEvent (channel, 0, pcBankMSB));
        sendMessage (juce::MidiMessage::controllerEvent (channel, 32, 0));
    }
    else if (pcMode == PCMode::Yamaha)
    {
        sendMessage (juce::MidiMessage::controllerEvent (channel, 0, pcBankMSB));
        sendMessage (juce::MidiMessage::controllerEvent (channel, 32, pcBankLSB));
    }
    sendMessage (juce::MidiMessage::programChange (channel, pcProgram));

    // The program is logged 1-based (prog 1..128).
    addLogEntry (kTx,
                 "PC | mode=" + modeName (pcMode) + " bank=" + juce::String (pcBankMSB) + "/"
                     + juce::String (pcBankLSB) + " prog=" + juce::String (pcProgram + 1),
                 MidiLogCategory::Other);
}

void MidiEngine::sendTransport (juce::uint8 status, const char* state)
{
    if (! hasDestination())
        return;

    // A single status byte is a complete real-time message.
    sendMessage (juce::MidiMessage ((int) status));
    // Stop also releases the sounding chord.
    if (status == 0xFC)
        stopAllChordNotes();
    transportState = state;
    notifySyncChanged();

    const juce::Array<juce::uint8> bytes { status };
    addLogEntry (kTx, rawLogFormat ? formatRawMessage (bytes, -1) : formatMessage (bytes, -1),
                 MidiLogCategory::Trnsprt);
}

void MidiEngine::sendSyncStart()
{
    sendTransport (0xFA, "Running");
}

void MidiEngine::sendSyncContinue()
{
    sendTransport (0xFB, "Continuing");
}

void MidiEngine::sendSyncStop()
{
    sendTransport (0xFC, "Stopped");
}

//==============================================================================================
// Receiving

void MidiEngine::addListener (MidiEngineListener* listener)
{
    listeners.add (listener);
}

void MidiEngine::removeListener (MidiEngineListener* listener)
{
    listeners.remove (listener);
}

// Runs on the MIDI input thread. Each message is handed to the message thread together with the
// current generation and a copy of the token.
void MidiEngine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // MIDI input thread: touch nothing but the atomics and the token, then post.
    const int count = callbackCount.fetch_add (1);
    const int generation = inputGeneration.load();
    auto token = lifetimeToken;

    if (count == 0)
    {
        juce::MessageManager::callAsync ([this, token] {
            if (token->alive && ! shuttingDown)
                addLogEntry (kSys,
                             juce::String::fromUTF8 ("MIDI callback active \xe2\x80\x94 receiving messages."),
                             MidiLogCategory::Sys);
        });
    }

    const double arrival = nowSeconds();
    // The message is copied into the lambda. The call is dropped if the engine is gone, shutting
    // down, or the input has been closed or replaced since it was posted.
    juce::MessageManager::callAsync ([this, token = std::move (token), generation, message, arrival] {
        if (! token->alive || shuttingDown || inputGeneration.load() != generation)
            return;
        processMidiMessage (message, arrival);
    });
}

void MidiEngine::processMidiMessage (const juce::MidiMessage& message, double arrivalTime)
{
    processMidiBytes (message.getRawData(), message.getRawDataSize(), arrivalTime);
}

void MidiEngine::processMidiBytes (const juce::uint8* data, int size, double arrivalTime)
{
    // A null pointer is treated as an empty message, which is still logged.
    if (data == nullptr)
        size = 0;
    size = std::max (size, 0);
    const juce::Array<juce::uint8> bytes (data, size);

    auto category = MidiLogCategory::Other;

    if (size > 0)
    {
        const juce::uint8 status = data[0];
        // Channel messages are classed by their status class, system messages by their full byte.
        const int kind = status < 0xF0 ? mup_midi_status_class (status) : status;
        // inputChannel below 0 accepts every channel. Only the note branch uses this; controllers
        // and pitch bend are taken from any channel.
        const bool onReceiveChannel = inputChannel < 0 || (status & 0x0F) == inputChannel;

        if (isTransport (status) || (status == 0xF2 && wellFormed (data, size, 3)))
        {
            category = processSync (data, size, arrivalTime);
        }
        else if ((kind == 0x90 || kind == 0x80) && wellFormed (data, size, 3))
        {
            // Data bytes are checked above: a note number indexes heldNotes.
            const int note = data[1];
            const juce::uint8 velocity = data[2];
            if (onReceiveChannel)
            {
                // A note-on with velocity 0 is treated as a note-off.
                if (kind == 0x90 && velocity > 0)
                {
                    heldNotes[(size_t) note] = { true, velocity };
                    notifyPianoChanged();
                    notifyNoteOn (note, velocity);
                }
                else
                {
                    heldNotes[(size_t) note] = {};
                    notifyPianoChanged();
                    notifyNoteOff (note);
                }
            }
            // Notes on other channels are still logged as notes.
            category = MidiLogCategory::Note;
        }
        else if (kind == 0xB0 && wellFormed (data, size, 3))
        {
            const int cc = data[1];
            const int value = data[2];
            // Controller 1 is the mod wheel.
            if (cc == 1)
            {
                modWheel = value;
                notifyModWheelChanged();
            }
            // All Sound Off (120) and All Notes Off (123) clear every held key.
            if (cc == 120 || cc == 123)
            {
                heldNotes.fill ({});
                notifyPianoChanged();
                notifyAllNotesOff();
            }
            const auto named = kCCNames.find (cc);
            const juce::String name = named != kCCNames.end() ? named->second : juce::String();
            // Every controller is recorded for the monitor, named or not.
            ccMonitor[cc] = { cc, value, name };
            notifyCCChanged (cc, value, name);
            category = MidiLogCategory::CC;
        }
        else if (kind == 0xE0 && wellFormed (data, size, 3))
        {
            // 14-bit value with the LSB in data[1]; the centre, 0 + 128 * 64, is 8192.
            pitchBend = data[1] + 128 * data[2];
            notifyPitchBendChanged();
            category = MidiLogCategory::PBend;
        }
    }

    addLogEntry (kRx, rawLogFormat ? formatRawMessage (bytes, -1) : formatMessage (bytes, -1), category);
}

MidiLogCategory MidiEngine::processSync (const juce::MidiMessage& message, double arrivalTime)
{
    return processSync (message.getRawData(), message.getRawDataSize(), arrivalTime);
}

// Updates the transport and tempo state and returns the log category. An empty message or an
// unknown byte gives Other.
MidiLogCategory MidiEngine::processSync (const juce::uint8* data, int size, double arrivalTime)
{
    if (data == nullptr || size <= 0)
        return MidiLogCategory::Other;

    switch (data[0])
    {
        case 0xF8:
        {
            ++clockCount;
            // The first clock only records its time, because there is no interval yet.
            if (lastClockTime > 0)
            {
                const double interval = arrivalTime - lastClockTime;
                if (interval > 0)
                {
                    // There are 24 clocks per quarter note, so an interval of 0.0208333 s gives 60
                    // / (24 * 0.0208333) = 120 BPM.
                    const double instant = 60.0 / (24.0 * interval);
                    // Smoothed: the first reading is taken as is, later ones move 15% toward the
                    // new value. For example, 120 followed by an instant 130 gives 121.5.
                    clockBpm = clockBpm == 0 ? instant : clockBpm * 0.85 + instant * 0.15;
                }
            }
            lastClockTime = arrivalTime;
            notifySyncChanged();
            return MidiLogCategory::Clock;
        }
        case 0xFA:
            // Start resets the clock count; Continue keeps it.
            clockCount = 0;
            transportState = "Running";
            notifySyncChanged();
            return MidiLogCategory::Trnsprt;
        case 0xFB:
            transportState = "Continuing";
            notifySyncChanged();
            return MidiLogCategory::Trnsprt;
        case 0xFC:
            transportState = "Stopped";
            notifySyncChanged();
            return MidiLogCategory::Trnsprt;
        case 0xF2:
            if (! wellFormed (data, size, 3))
                return MidiLogCategory::Other;
            // 14-bit position with the LSB first, counted in sixteenth notes as MIDI song position
            // is.
            songPosition = data[1] + 128 * data[2];
            notifySyncChanged();
            return MidiLogCategory::SongPos;
        default:
            return MidiLogCategory::Other;
    }
}

//==============================================================================================
// Notifications

void MidiEngine::notifyPianoChanged()
{
    // Listeners are called synchronously on the calling thread.
    listeners.call ([] (MidiEngineListener& l) { l.pianoChanged(); });
}

void MidiEngine::notifyPitchBendChanged()
{
    const int value = pitchBend;
    listeners.call ([value] (MidiEngineListener& l) { l.pitchBendChanged (value); });
}

void MidiEngine::notifyModWheelChanged()
{
    const int value = modWheel;
    listeners.call ([value] (MidiEngineListener& l) { l.modWheelChanged (value); });
}

void MidiEngine::notifySyncChanged()
{
    listeners.call ([] (MidiEngineListener& l) { l.syncChanged(); });
}

void MidiEngine::notifyCCChanged (int cc, int value, const juce::String& name)
{
    // The values are captured by reference, which is fine because the call completes before this
    // returns.
    listeners.call ([&] (MidiEngineListener& l) { l.ccChanged (cc, value, name); });
}

void MidiEngine::notifyLogEntry (const LogEntry& entry)
{
    listeners.call ([&] (MidiEngineListener& l) { l.midiLogEntry (entry); });
}

void MidiEngine::notifyPortsChanged()
{
    listeners.call ([] (MidiEngineListener& l) { l.portsChanged(); });
}

void MidiEngine::notifyNoteOn (int note, juce::uint8 velocity)
{
    listeners.call ([=] (MidiEngineListener& l) { l.midiNoteOn (note, velocity); });
}

void MidiEngine::notifyNoteOff (int note)
{
    listeners.call ([=] (MidiEngineListener& l) { l.midiNoteOff (note); });
}

void MidiEngine::notifyAllNotesOff()
{
    listeners.call ([] (MidiEngineListener& l) { l.midiAllNotesOff(); });
}

//==============================================================================================
// Event log

void MidiEngine::addLogEntry (const juce::String& tag, const juce::String& text, MidiLogCategory category)
{
    // A disabled category is not stored at all, so turning it on later shows nothing from before.
    if (! isLogFilterEnabled (category))
        return;

    const LogEntry entry { tag, text, category, nowSeconds() - startTime };
    logEntries.add (entry);
    // The oldest entries are dropped to keep at most kMaxLogEntries.
    if (logEntries.size() > kMaxLogEntries)
        logEntries.removeRange (0, logEntries.size() - kMaxLogEntries);
    notifyLogEntry (entry);
}

void MidiEngine::clearLog()
{
    logEntries.clear();
}

void MidiEngine::setLogFilterEnabled (MidiLogCategory category, bool enabled)
{
    logFilter[category] = enabled;
}

bool MidiEngine::isLogFilterEnabled (MidiLogCategory category) const
{
    const auto it = logFilter.find (category);
    // A category never set counts as enabled.
    return it == logFilter.end() || it->second;
}

juce::String MidiEngine::formatMessage (const juce::Array<juce::uint8>& bytes, double time) const
{
    if (bytes.isEmpty())
        return {};

    const juce::uint8 s = bytes[0];
    // Missing data bytes are read as 0.
    const int d1 = bytes.size() > 1 ? bytes[1] : 0;
    const int d2 = bytes.size() > 2 ? bytes[2] : 0;
    const int kind = s < 0xF0 ? mup_midi_status_class (s) : s;

    auto text = channelPrefix (s) + " | " + typeName (s).paddedRight (' ', 10) + " [" + hexByte (s) + "]";

    if (kind == 0x80 || kind == 0x90)
        text << " | Note: " << padLeft (d1, 3) << " (" << noteName (d1) << ") | Vel: " << padLeft (d2, 3);
    else if (kind == 0xE0)
        text << " | Bend: " << padLeft (d1 + 128 * d2, 5);
    else if (kind == 0xB0)
    {
        text << " | CC: " << juce::String (d1);
        if (const auto named = kCCNames.find (d1); named != kCCNames.end())
            text << " (" << named->second << ")";
        text << " | Val: " << padLeft (d2, 3);
    }
    else if (s == 0xF2)
        text << " | Pos: " << padLeft (d1 + 128 * d2, 5);
    else if (isTransport (s))
        text << " | Sync";

    return text + timeSuffix (time);
}

juce::String MidiEngine::formatRawMessage (const juce::Array<juce::uint8>& bytes, double time) const
{
    if (bytes.isEmpty())
        return {};

    juce::StringArray hex;
    for (const auto b : bytes)
        hex.add (hexByte (b));
    return channelPrefix (bytes[0]) + " | Msg: [" + hex.joinIntoString (", ") + "]" + timeSuffix (time);
}

juce::Array<juce::uint8> MidiEngine::rawData (const juce::MidiMessage& message)
{
    return { message.getRawData(), message.getRawDataSize() };
}

// A message counts as complete only if it starts with a status byte and is not a lone 0xF7. SysEx
// must end in 0xF7 with only data bytes between. Any other message must have exactly the length
// its status implies, with data bytes below 0x80; 90 3C 64 passes, 90 3C does not.
bool MidiEngine::isCompleteMessage (const juce::uint8* data, int size)
{
    if (data == nullptr || size <= 0 || data[0] < 0x80 || data[0] == 0xF7)
        return false;

    if (data[0] == 0xF0)
    {
        if (size < 2 || data[size - 1] != 0xF7)
            return false;
        return std::all_of (data + 1, data + size - 1, [] (juce::uint8 b) { return b < 0x80; });
    }

    return size == juce::MidiMessage::getMessageLengthFromFirstByte (data[0]) && wellFormed (data, size, size);
}

juce::String MidiEngine::syncPositionText (int position)
{
    // The position in sixteenths shown as bar.beat.sixteenth, all 1-based. For example, 37 gives
    // "37 (3.2.2)": 37 / 16 + 1 = 3, (37 % 16) / 4 + 1 = 2, and 37 % 4 + 1 = 2.
    return juce::String (position) + " (" + juce::String (position / 16 + 1) + "." + juce::String ((position % 16) / 4 + 1)
           + "." + juce::String (position % 4 + 1) + ")";
}

juce::String MidiEngine::noteName (int note) const
{
    return juce::String (mup::midiNoteName (note));
}

} // namespace mup_chords
