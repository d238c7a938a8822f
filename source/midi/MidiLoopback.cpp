// The in-process loopback ports. Lock order: deliveryMutex, then stateMutex; queueMutex is never
// held while taking another lock.
#include "midi/MidiLoopback.h"

namespace mup_chords
{

// Each open input registers itself in openInputs when constructed and removes itself when
// destroyed, both under deliveryMutex. runDelivery holds that same mutex while it walks the list
// and calls callbacks, so an input never receives a call while it is being added or removed.
class LoopbackMidiPorts::Input final : public MidiInputPort
{
public:
    Input (std::shared_ptr<LoopbackMidiPorts> owner, juce::String device,
           juce::MidiInputCallback& cb)
        : loop (std::move (owner))
        , deviceName (std::move (device))
        , callback (cb)
    {
        const std::lock_guard<std::mutex> lock (loop->deliveryMutex);
        loop->openInputs.push_back (this);
    }

    ~Input() override
    {
        const std::lock_guard<std::mutex> lock (loop->deliveryMutex);
        // The destructor blocks while the delivery thread is calling any callback. Once the
        // destructor returns, no further call reaches this input's callback.
        std::erase (loop->openInputs, this);
    }

    // An opened input receives nothing until start. runDelivery checks started when it delivers,
    // so messages that arrive before start or after stop are dropped, not kept for later.
    void start() override
    {
        const std::lock_guard<std::mutex> lock (loop->deliveryMutex);
        started = true;
    }

    void stop() override
    {
        const std::lock_guard<std::mutex> lock (loop->deliveryMutex);
        started = false;
    }

    // Holding the owner as shared_ptr keeps the loop alive for as long as any port it opened still
    // exists.
    const std::shared_ptr<LoopbackMidiPorts> loop;
    const juce::String deviceName;
    juce::MidiInputCallback& callback;
    bool started = false; // guarded by deliveryMutex
};

// A hardware output records only while its device is still listed. A virtual output also feeds its
// messages back to any started input of the same name.
class LoopbackMidiPorts::Output final : public MidiOutputPort
{
public:
    Output (std::shared_ptr<LoopbackMidiPorts> owner, juce::String name, bool isVirtual)
        : loop (std::move (owner))
        , portName (std::move (name))
        , virtualPort (isVirtual)
    {
    }

    // Removing the name frees it, so createVirtualOutput can create a virtual output with that
    // name again.
    ~Output() override
    {
        if (virtualPort)
        {
            const std::lock_guard<std::mutex> lock (loop->stateMutex);
            loop->virtualOutputs.removeString (portName);
        }
    }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // For hardware ports, record first checks deviceListed. A port whose device was removed
        // after opening records nothing, as an unplugged device would.
        loop->record (portName, message, ! virtualPort);

        // What goes out of a virtual output can be read back by opening it as an input.
        if (virtualPort)
            loop->sendToInput (portName, message);
    }

private:
    const std::shared_ptr<LoopbackMidiPorts> loop;
    const juce::String portName;
    const bool virtualPort;
};

// The delivery thread captures a raw pointer rather than a shared_ptr. If it held a shared_ptr,
// the loop could never reach zero owners and the destructor that joins the thread would never run.
std::shared_ptr<LoopbackMidiPorts> LoopbackMidiPorts::create()
{
    std::shared_ptr<LoopbackMidiPorts> loop (new LoopbackMidiPorts());
    loop->deliveryThread = std::thread ([raw = loop.get()] { raw->runDelivery(); });
    return loop;
}

// quit is set under queueMutex, so the delivery thread's wait predicate cannot miss it. notify_all
// wakes both runDelivery and any waitUntilDelivered caller.
LoopbackMidiPorts::~LoopbackMidiPorts()
{
    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        quit = true;
    }
    queueChanged.notify_all();
    if (deliveryThread.joinable())
        deliveryThread.join();
}

// One counter serves both kinds. For example, adding an input and then an output gives
// "loopback-in-1" and then "loopback-out-2".
juce::String LoopbackMidiPorts::nextIdentifier (const char* kind)
{
    return juce::String ("loopback-") + kind + "-" + juce::String (++identifierCounter);
}

// A duplicate name is ignored, so each listed name keeps the identifier it was first given.
void LoopbackMidiPorts::addInputDevice (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    for (const auto& d : inputDevices)
        if (d.name == name)
            return;
    inputDevices.add ({ name, nextIdentifier ("in") });
}

// Removal does not close ports that are already open. Their messages are dropped afterwards,
// because delivery and record both check deviceListed.
void LoopbackMidiPorts::removeInputDevice (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    inputDevices.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.name == name; });
}

void LoopbackMidiPorts::addOutputDevice (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    for (const auto& d : outputDevices)
        if (d.name == name)
            return;
    outputDevices.add ({ name, nextIdentifier ("out") });
}

void LoopbackMidiPorts::removeOutputDevice (const juce::String& name)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    outputDevices.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.name == name; });
}

void LoopbackMidiPorts::setVirtualCreationFails (bool fails)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    virtualFails = fails;
}

void LoopbackMidiPorts::setVirtualOutputsListed (bool listed)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    virtualListed = listed;
}

void LoopbackMidiPorts::setRecording (bool on)
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    recording = on;
}

// Virtual outputs appear as input devices only while virtualListed is set.
juce::Array<juce::MidiDeviceInfo> LoopbackMidiPorts::getInputDevices()
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    auto devices = inputDevices;
    if (virtualListed)
        for (const auto& name : virtualOutputs)
            devices.add ({ name, "loopback-virtual-" + name });
    return devices;
}

juce::Array<juce::MidiDeviceInfo> LoopbackMidiPorts::getOutputDevices()
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    return outputDevices;
}

// getInputDevices releases stateMutex before the Input constructor takes deliveryMutex, so this
// method never holds both locks. An unknown identifier returns null.
std::unique_ptr<MidiInputPort> LoopbackMidiPorts::openInput (const juce::String& identifier,
                                                             juce::MidiInputCallback& callback)
{
    for (const auto& d : getInputDevices())
        if (d.identifier == identifier)
            return std::make_unique<Input> (shared_from_this(), d.name, callback);
    return {};
}

std::unique_ptr<MidiOutputPort> LoopbackMidiPorts::openOutput (const juce::String& identifier)
{
    for (const auto& d : getOutputDevices())
        if (d.identifier == identifier)
            return std::make_unique<Output> (shared_from_this(), d.name, false);
    return {};
}

// The name is reserved under the lock before the port is built. A second call with the same name
// fails, as do an empty name and a call made while failure is switched on.
std::unique_ptr<MidiOutputPort> LoopbackMidiPorts::createVirtualOutput (const juce::String& name)
{
    {
        const std::lock_guard<std::mutex> lock (stateMutex);
        if (virtualFails || name.isEmpty() || virtualOutputs.contains (name))
            return {};
        virtualOutputs.add (name);
    }
    return std::make_unique<Output> (shared_from_this(), name, true);
}

// Delivery is asynchronous. A message goes to whichever inputs are open and started when the
// delivery thread reaches it.
void LoopbackMidiPorts::sendToInput (const juce::String& deviceName, const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> lock (queueMutex);
        queue.emplace_back (deviceName, message);
    }
    queueChanged.notify_all();
}

// The delivering flag covers the moment when the queue is already empty but a callback is still
// running, so this wait returns only after that callback finishes.
void LoopbackMidiPorts::waitUntilDelivered()
{
    std::unique_lock<std::mutex> lock (queueMutex);
    queueChanged.wait (lock, [this] { return quit || (queue.empty() && ! delivering); });
}

bool LoopbackMidiPorts::deviceListed (const juce::String& name, bool input) const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    for (const auto& d : input ? inputDevices : outputDevices)
        if (d.name == name)
            return true;
    return input && virtualListed && virtualOutputs.contains (name);
}

// deviceListed takes and releases stateMutex before it is locked again here. The two locks never
// nest, which matters because std::mutex is not recursive.
void LoopbackMidiPorts::record (const juce::String& port, const juce::MidiMessage& message,
                                bool hardware)
{
    if (hardware && ! deviceListed (port, false))
        return;

    const std::lock_guard<std::mutex> lock (stateMutex);
    if (! recording)
        return;
    const auto* data = message.getRawData();
    sentMessages.push_back ({ port, std::vector<std::uint8_t> (data, data + message.getRawDataSize()) });
}

std::vector<LoopbackMidiPorts::SentMessage> LoopbackMidiPorts::sent() const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    return sentMessages;
}

std::vector<std::vector<std::uint8_t>> LoopbackMidiPorts::sentTo (const juce::String& port) const
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    std::vector<std::vector<std::uint8_t>> result;
    for (const auto& m : sentMessages)
        if (m.port == port)
            result.push_back (m.bytes);
    return result;
}

void LoopbackMidiPorts::clearSent()
{
    const std::lock_guard<std::mutex> lock (stateMutex);
    sentMessages.clear();
}

// Inputs are counted by device name, so opening the same device twice gives 2.
int LoopbackMidiPorts::openInputCount (const juce::String& deviceName) const
{
    const std::lock_guard<std::mutex> lock (deliveryMutex);
    int count = 0;
    for (const auto* in : openInputs)
        if (in->deviceName == deviceName)
            ++count;
    return count;
}

// Before each wait, delivering is cleared and waiters are notified, so waitUntilDelivered can
// return between items. queueMutex is released before deliveryMutex is taken, and deviceListed
// then takes stateMutex inside it, following the documented lock order. A message for a device
// that is no longer listed is dropped. Callbacks receive a null source.
void LoopbackMidiPorts::runDelivery()
{
    for (;;)
    {
        std::pair<juce::String, juce::MidiMessage> item;
        {
            std::unique_lock<std::mutex> lock (queueMutex);
            delivering = false;
            queueChanged.notify_all();
            queueChanged.wait (lock, [this] { return quit || ! queue.empty(); });
            if (quit)
                return;
            item = std::move (queue.front());
            queue.pop_front();
            delivering = true;
        }

        const std::lock_guard<std::mutex> lock (deliveryMutex);
        if (! deviceListed (item.first, true))
            continue;
        for (auto* in : openInputs)
            if (in->started && in->deviceName == item.first)
                in->callback.handleIncomingMidiMessage (nullptr, item.second);
    }
}

} // namespace mup_chords
