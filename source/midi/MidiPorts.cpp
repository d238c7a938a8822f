// The platform's MIDI ports behind the port layer: thin wrappers over juce::MidiInput and
// juce::MidiOutput.
#include "midi/MidiPorts.h"

namespace mup_chords
{
namespace
{

// Owns the opened juce::MidiInput, so destroying this port closes the device; start and stop go
// straight through to it.
class JuceInputPort final : public MidiInputPort
{
public:
    explicit JuceInputPort (std::unique_ptr<juce::MidiInput> in)
        : input (std::move (in))
    {}

    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutputPort final : public MidiOutputPort
{
public:
    explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> out)
        : output (std::move (out))
    {}

    // Forwards each send to the owned juce::MidiOutput at once, with no queue or thread of its
    // own.
    void sendMessageNow (const juce::MidiMessage& message) override { output->sendMessageNow (message); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

// Holds no state: each list, open or create asks JUCE again, so device lists reflect the platform
// at the moment of the call.
class JuceMidiPorts final : public MidiPorts
{
public:
    juce::Array<juce::MidiDeviceInfo> getInputDevices() override
    {
        return juce::MidiInput::getAvailableDevices();
    }

    juce::Array<juce::MidiDeviceInfo> getOutputDevices() override
    {
        return juce::MidiOutput::getAvailableDevices();
    }

    std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                              juce::MidiInputCallback& callback) override
    {
        // JUCE gives back null when the device cannot be opened; that becomes an empty port, which
        // is how this layer reports failure.
        if (auto in = juce::MidiInput::openDevice (identifier, &callback))
            return std::make_unique<JuceInputPort> (std::move (in));
        return {};
    }

    std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
    {
        if (auto out = juce::MidiOutput::openDevice (identifier))
            return std::make_unique<JuceOutputPort> (std::move (out));
        return {};
    }

    std::unique_ptr<MidiOutputPort> createVirtualOutput (const juce::String& name) override
    {
        // Null from JUCE becomes an empty port here as well.
        if (auto out = juce::MidiOutput::createNewDevice (name))
            return std::make_unique<JuceOutputPort> (std::move (out));
        return {};
    }
};

} // namespace

// Each call builds a new, independent port object.
std::shared_ptr<MidiPorts> MidiPorts::platform()
{
    return std::make_shared<JuceMidiPorts>();
}

} // namespace mup_chords
