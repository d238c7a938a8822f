// The one MIDI endpoint of MUP Chords: an input, a hardware output and a virtual output, hot-plug
// polling, chord, panic, program-change and transport sending, the receive-side monitors, the
// event log and the listener interface through which everything reaches the message thread.
#pragma once

#include "midi/MidiPorts.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace mup_chords
{

/** Bank-select convention of program changes. */
enum class PCMode : int
{
    GM = 0,
    Roland = 1,
    Yamaha = 2
};

enum class MidiLogCategory : int
{
    Note = 0,
    CC = 1,
    PBend = 2,
    Clock = 3,
    Trnsprt = 4,
    SongPos = 5,
    Sys = 6,
    Other = 7
};

/** Short names of the controllers that have one; no other number is named. */
inline const std::map<int, juce::String> kCCNames {
    { 1, "Mod" },
    { 7, "Vol" },
    { 10, "Pan" },
    { 11, "Expr" },
    { 64, "Sus" },
    { 65, "Port" },
    { 66, "Sost" },
    { 67, "Soft" },
    { 71, "Res" },
    { 74, "Bright" },
    { 91, "Rev" },
    { 93, "Cho" },
    { 120, "SndOff" },
    { 123, "NoteOff" },
};

class MidiEngineListener;

class MidiEngine : public juce::Timer
    , public juce::MidiInputCallback
{
public:
    struct LifetimeToken
    {
        std::atomic<bool> alive { true };
    };

    /** The persisted virtual-port choice. */
    struct VirtualPortPrefs
    {
        juce::String name { "MUP_Chords" };
        bool enabled = true;
    };

    struct CCEntry
    {
        int cc = 0;
        int value = 0;
        juce::String name;
    };

    struct LogEntry
    {
        juce::String tag; // "SYS" engine notices, "Tx" sent, "Rx" received
        juce::String text;
        MidiLogCategory category = MidiLogCategory::Other;
        double time = 0; // seconds since initialise
    };

    struct HeldNote
    {
        bool held = false;
        juce::uint8 velocity = 0;
    };

    /** On the platform's own ports. */
    MidiEngine();
    /** On the given port layer (the loopback in tests). */
    explicit MidiEngine (std::shared_ptr<MidiPorts> portLayer);
    ~MidiEngine() override;

    // Lifecycle -------------------------------------------------------------------------------
    bool initialise();
    void shutdown();

    // Ports -----------------------------------------------------------------------------------
    void refreshPorts();
    juce::StringArray getInputPorts() const { return inputPorts; }
    juce::StringArray getOutputPorts() const { return outputPorts; }
    bool openInputPort (const juce::String& name);
    void closeInputPort();
    bool openOutputPort (const juce::String& name);
    void closeOutputPort();
    bool openVirtualOutput (const juce::String& name);
    void closeVirtualOutput();

    /** base, or base + " " + i for the first i in 1..999 not among the taken names; base when
        all are taken. */
    static juce::String resolveUniqueVirtualName (const juce::String& base,
                                                  const juce::StringArray& takenNames);
    /** The same against every input and output device, except this engine's own active
        virtual output, which the name may keep. */
    juce::String resolveUniqueVirtualName (const juce::String& base);

    VirtualPortPrefs getVirtualPortPrefs() const;
    void restoreVirtualPortPrefs (const VirtualPortPrefs& prefs);

    void timerCallback() override;

    // Sending ---------------------------------------------------------------------------------
    bool outputReady() const;
    void setMidiOutSink (std::function<void (const juce::MidiMessage&)> sink);
    void sendMessage (const juce::MidiMessage& message);
    /** Sends the bytes when they are exactly one complete message (isCompleteMessage); anything
        else is dropped, so no device ever receives a broken message from here. */
    void sendRaw (const juce::Array<juce::uint8>& bytes);
    void noteOn (int note, juce::uint8 velocity, int channel);
    void noteOff (int note, juce::uint8 velocity, int channel);
    void sendCC (int controller, juce::uint8 value, int channel);
    void stopAllNotesOnChannel (int channel);
    void sendChord (const juce::Array<int>& notes, const juce::Array<juce::uint8>& velocities, bool legato);
    void sendChord (const juce::Array<int>& notes, juce::uint8 velocity, bool legato);
    void logNoteTx (juce::uint8 status, int note, juce::uint8 velocity);
    void stopAllChordNotes();
    void panicAll();

    void setPCMode (PCMode mode);
    void setPCBankMSB (int value);
    void setPCBankLSB (int value);
    void setPCProgram (int value);
    void pcNext();
    void pcPrev();
    void pcSend();

    void sendSyncStart();
    void sendSyncContinue();
    void sendSyncStop();

    // Receiving, log and listeners ------------------------------------------------------------
    void addListener (MidiEngineListener* listener);
    void removeListener (MidiEngineListener* listener);

    /** MIDI input thread: counts the message and posts it to the message thread. */
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void processMidiMessage (const juce::MidiMessage& message, double arrivalTime);
    /** The message-thread processing of received bytes, whatever they hold: a malformed message
        is logged under Other and changes nothing else. */
    void processMidiBytes (const juce::uint8* data, int size, double arrivalTime);
    MidiLogCategory processSync (const juce::MidiMessage& message, double arrivalTime);
    MidiLogCategory processSync (const juce::uint8* data, int size, double arrivalTime);

    void notifyPianoChanged();
    void notifyPitchBendChanged();
    void notifyModWheelChanged();
    void notifySyncChanged();
    void notifyCCChanged (int cc, int value, const juce::String& name);
    void notifyLogEntry (const LogEntry& entry);
    void notifyPortsChanged();
    void notifyNoteOn (int note, juce::uint8 velocity);
    void notifyNoteOff (int note);
    void notifyAllNotesOff();
    void updateSyncDisplay() { notifySyncChanged(); }

    void addLogEntry (const juce::String& tag, const juce::String& text, MidiLogCategory category);
    void clearLog();
    void setLogFilterEnabled (MidiLogCategory category, bool enabled);
    bool isLogFilterEnabled (MidiLogCategory category) const;
    void clearCCMonitor() { ccMonitor.clear(); }

    juce::String formatMessage (const juce::Array<juce::uint8>& bytes, double time) const;
    juce::String formatRawMessage (const juce::Array<juce::uint8>& bytes, double time) const;
    static juce::Array<juce::uint8> rawData (const juce::MidiMessage& message);
    /** One whole message: a status byte, then exactly the data bytes its kind takes (0..127
        each), or a system-exclusive message from 0xF0 to its closing 0xF7. */
    static bool isCompleteMessage (const juce::uint8* data, int size);
    static juce::String syncPositionText (int songPosition);
    juce::String noteName (int note) const;

    /** The high-resolution millisecond counter in seconds: the clock of every engine time. */
    static double nowSeconds();

    // State: public data, read by the MIDI tab and the main content ---------------------------
    std::atomic<bool> shuttingDown { false };
    const std::shared_ptr<LifetimeToken> lifetimeToken { std::make_shared<LifetimeToken>() };
    std::atomic<int> inputGeneration { 0 };

    const std::shared_ptr<MidiPorts> ports;
    std::unique_ptr<MidiInputPort> midiInput;
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::unique_ptr<MidiOutputPort> virtualOutput;
    bool virtualCreateFailed = false;
    juce::CriticalSection sendLock;

    juce::String inputPortName;
    juce::String outputPortName;
    juce::String virtualPortName;
    bool virtualActive = false;
    std::function<void (const juce::MidiMessage&)> midiOutSink;

    bool autoConnectInput = true;
    bool autoConnectOutput = true;
    bool initialised = false;
    bool multipleInputsNoticeShown = false;
    std::atomic<int> callbackCount { 0 };
    double inputOpenedAt = 0;

    int inputChannel = -1; // -1 all, else 0..15
    int outputChannel = 0; // 0..15

    juce::StringArray inputPorts;
    juce::StringArray outputPorts;

    std::array<HeldNote, 128> heldNotes {};
    int pitchBend = 8192;
    int modWheel = 0;
    double clockBpm = 0;
    int clockCount = 0;
    juce::String transportState { "Stopped" };
    int songPosition = 0;
    double lastClockTime = -1;

    PCMode pcMode = PCMode::GM;
    int pcBankMSB = 0;
    int pcBankLSB = 0;
    int pcProgram = 0;

    std::map<int, CCEntry> ccMonitor;
    juce::Array<LogEntry> logEntries;
    std::map<MidiLogCategory, bool> logFilter {
        { MidiLogCategory::Note, true },
        { MidiLogCategory::CC, true },
        { MidiLogCategory::PBend, true },
        { MidiLogCategory::Clock, false },
        { MidiLogCategory::Trnsprt, true },
        { MidiLogCategory::SongPos, true },
        { MidiLogCategory::Sys, true },
        { MidiLogCategory::Other, true },
    };
    bool rawLogFormat = false;

    juce::Array<int> currentChord;
    double startTime = 0;
    juce::ListenerList<MidiEngineListener> listeners;

    static constexpr int kMaxLogEntries = 200;

private:
    bool hasDestination() const;
    void sendTransport (juce::uint8 status, const char* state);
    juce::StringArray filteredNames (const juce::Array<juce::MidiDeviceInfo>& devices) const;

    JUCE_DECLARE_NON_COPYABLE (MidiEngine)
};

/** Observer of the engine; every call arrives on the message thread. */
class MidiEngineListener
{
public:
    virtual ~MidiEngineListener() = default;

    virtual void pianoChanged() {}
    virtual void pitchBendChanged (int /*value*/) {}
    virtual void modWheelChanged (int /*value*/) {}
    virtual void syncChanged() {}
    virtual void ccChanged (int /*cc*/, int /*value*/, const juce::String& /*name*/) {}
    virtual void midiLogEntry (const MidiEngine::LogEntry& /*entry*/) {}
    virtual void portsChanged() {}
    virtual void midiNoteOn (int /*note*/, juce::uint8 /*velocity*/) {}
    virtual void midiNoteOff (int /*note*/) {}
    virtual void midiAllNotesOff() {}
};

} // namespace mup_chords
