// An in-process stand-in for the platform's MIDI ports, for tests and benchmarks: scriptable
// device lists (hot-plug), a record of every message sent per port, input delivered from a thread
// of its own, and virtual outputs whose creation can be made to fail.
#pragma once

#include "midi/MidiPorts.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace mup_chords
{

class LoopbackMidiPorts final : public MidiPorts
    , public std::enable_shared_from_this<LoopbackMidiPorts>
{
public:
    /** Open ports keep the loopback alive, so it only exists behind a shared pointer. */
    static std::shared_ptr<LoopbackMidiPorts> create();
    ~LoopbackMidiPorts() override;

    // Devices; any thread. Adding a name that is listed already does nothing. A device that is
    // removed and added again gets a new identifier, as a re-plugged device would.
    void addInputDevice (const juce::String& name);
    void removeInputDevice (const juce::String& name);
    void addOutputDevice (const juce::String& name);
    void removeOutputDevice (const juce::String& name);

    /** Makes createVirtualOutput fail (return null) from now on, or succeed again. */
    void setVirtualCreationFails (bool fails);

    /** Whether a virtual output shows up in the input list under its name, as it does on the
        platforms (other programs read from it). On by default. */
    void setVirtualOutputsListed (bool listed);

    /** A message arriving at an input device. Any thread; the loopback's delivery thread hands
        the messages, in this order, to every started port open on a device of that name that is
        still listed. */
    void sendToInput (const juce::String& deviceName, const juce::MidiMessage& message);

    /** Blocks until every queued input message has been handed over. */
    void waitUntilDelivered();

    struct SentMessage
    {
        juce::String port;
        std::vector<std::uint8_t> bytes;
    };

    /** Every message sent on an open output or virtual output, in sending order. Sends on a
        hardware output whose device has gone are lost and not recorded. */
    std::vector<SentMessage> sent() const;

    /** The bytes of each message sent on the port of that name, in order. */
    std::vector<std::vector<std::uint8_t>> sentTo (const juce::String& port) const;

    void clearSent();

    /** With recording off nothing is kept (for benchmarks). */
    void setRecording (bool on);

    /** Number of input ports currently open on the device of that name. */
    int openInputCount (const juce::String& deviceName) const;

    juce::Array<juce::MidiDeviceInfo> getInputDevices() override;
    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override;
    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) override;
    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override;
    std::unique_ptr<MidiOutputPort> createVirtualOutput (const juce::String& name) override;

private:
    class Input;
    class Output;
    friend class Input;
    friend class Output;

    LoopbackMidiPorts() = default;

    void runDelivery();
    bool deviceListed (const juce::String& name, bool input) const;
    void record (const juce::String& port, const juce::MidiMessage& message, bool hardware);
    juce::String nextIdentifier (const char* kind);

    // Devices, virtual outputs and records.
    mutable std::mutex stateMutex;
    juce::Array<juce::MidiDeviceInfo> inputDevices, outputDevices;
    juce::StringArray virtualOutputs;
    bool virtualFails = false;
    bool virtualListed = true;
    bool recording = true;
    int identifierCounter = 0;
    std::vector<SentMessage> sentMessages;

    // Open inputs; held while a message is handed over, so stopping a port waits for it.
    mutable std::mutex deliveryMutex;
    std::vector<Input*> openInputs;

    // The queue of input messages and the delivery thread.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<std::pair<juce::String, juce::MidiMessage>> queue;
    bool delivering = false;
    bool quit = false;
    std::thread deliveryThread;
};

} // namespace mup_chords
