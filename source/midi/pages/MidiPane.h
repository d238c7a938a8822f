// The MIDI tab: ports and channels, the virtual output, program changes, and what arrives (keyboard
// monitor, CC monitor, event log). A thin coordinator: it forwards the cards' callbacks to the MIDI
// engine or to its two hooks, stores the port and channel choices as preferences, and refreshes
// the cards whenever the engine reports a change.
#pragma once

#include "midi/MidiEngine.h"
#include "midi/pages/MidiCCTable.h"
#include "midi/pages/MidiLog.h"
#include "midi/pages/MidiPC.h"
#include "midi/pages/MidiPiano.h"
#include "midi/pages/MidiPortBar.h"
#include "midi/pages/MidiSync.h"
#include "midi/pages/MidiVirtual.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class MidiPane : public juce::Component
    , public mup_chords::MidiEngineListener
{
public:
    /** Registers with the engine, which must outlive the page. */
    explicit MidiPane (mup_chords::MidiEngine& midiEngine);
    ~MidiPane() override;

    /** Every sixth sync notification: once per sixteenth note of a running clock. */
    std::function<void()> onSyncActivity;
    /** The user mapped a controller (target 0 = none) in the CC monitor. */
    std::function<void (int cc, int target)> onCcMappingChanged;

    MidiPortBar portBar;
    MidiSync syncCard;
    MidiVirtual virtualCard;
    MidiPC programCard;
    MidiLog eventLog;
    MidiPiano keyboardMonitor;
    MidiCCTable ccTable;

    juce::Array<juce::Time> tapTimes;
    double tappedBpm = 0;
    int syncTickCount = 0;

    /** Where a virtual output that fails once is explained with a download offer for the
        platform's MIDI services (Windows) instead of being tried again. Elsewhere every switch-on
        tries again. */
    bool offerMidiServicesDownload;

    static const juce::String kMidiServicesDownloadPage;

    void refreshPortBar();
    void refreshPC();
    void refreshVirtual();
    void refreshPiano();
    void refreshSync();

    /** Shows a saved mapping in the CC monitor. */
    void setCcMapping (int cc, int target);
    /** The chord just sent (the notes sounding so far while strumming), shown until the next
        chord or the next change of the input notes. */
    void setChordOutput (const juce::Array<int>& notes, const juce::Array<juce::uint8>& velocities);

    /** The sync card's tap at that instant; every tap since the page was built counts. */
    void tapTempo (juce::Time now);
    /** The virtual-port switch asked for on or off. */
    void virtualPortRequested (bool on);

    /** "arm64" or "x64", from the processor variables Windows sets. */
    static juce::String windowsArchitecture();

    // MidiEngineListener
    void pianoChanged() override;
    void pitchBendChanged (int value) override;
    void modWheelChanged (int value) override;
    void syncChanged() override;
    void ccChanged (int cc, int value, const juce::String& name) override;
    void midiLogEntry (const mup_chords::MidiEngine::LogEntry& entry) override;
    void portsChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void wireCards();
    void collectInputNotes (juce::Array<int>& notes, juce::Array<int>& velocities) const;
    void showMidiServicesHelp();

    mup_chords::MidiEngine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPane)
};

} // namespace mup
