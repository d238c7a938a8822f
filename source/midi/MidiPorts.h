// The port layer under the MIDI engine: list, open and create MIDI ports without knowing whose
// ports they are. Production uses the platform's ports through JUCE; tests use the loopback.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace mup_chords
{

/** An open input. Messages reach the callback given at opening, on a thread of the port's own. */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;

    virtual void start() = 0;

    /** Once this returns, no callback is running and none starts until the next start(). */
    virtual void stop() = 0;
};

/** An open output, hardware or virtual. Sends go out at once. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;

    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
};

/** The MIDI ports of one platform: device lists of (name, identifier), opening by identifier and
    creating a named virtual output. Message thread only; failures come back as null ports. */
class MidiPorts
{
public:
    virtual ~MidiPorts() = default;

    virtual juce::Array<juce::MidiDeviceInfo> getInputDevices() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> getOutputDevices() = 0;

    virtual std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                      juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) = 0;
    virtual std::unique_ptr<MidiOutputPort> createVirtualOutput (const juce::String& name) = 0;

    /** The platform's own ports through JUCE. Where the platform has no MIDI (no ALSA sequencer)
        the lists are empty and every open or create returns null. */
    static std::shared_ptr<MidiPorts> platform();
};

} // namespace mup_chords
