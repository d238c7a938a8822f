// The synthesizer on the computer's audio output: device list, device switch with roll-back, buffer
// size by audio quality, and the device callback that renders the facade.
#pragma once

#include "synth/SynthCore.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace mup
{

/** Create on the heap (64-byte aligned, as the facade). Message thread except the device callbacks. */
class AudioEngine : public SynthCore
    , public juce::AudioIODeviceCallback
{
public:
    /** Fills the device manager's list of device types; tests use it to add a device that fails. */
    using DeviceTypeFactory = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;

    AudioEngine();
    /** An empty factory gives the framework's own device types. */
    explicit AudioEngine (DeviceTypeFactory deviceTypes);
    ~AudioEngine() override;

    void start();
    void stop();
    bool isRunning() const noexcept { return running; }

    juce::StringArray getDeviceNames() override;
    void rescanDevices() override;
    int getCurrentDeviceIndex() override;
    bool setDevice (int index) override;
    void applyAudioQualitySettings() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    /** Whether the message thread is still watching the command queue (it stops once all went through). */
    bool isServicingCommandQueue() const { return queueService.isTimerRunning(); }

private:
    class DeviceManager : public juce::AudioDeviceManager
    {
    public:
        explicit DeviceManager (DeviceTypeFactory factory)
            : deviceTypes (std::move (factory))
        {}
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    private:
        DeviceTypeFactory deviceTypes;
    };

    /** Re-sends the sound when the ring had to drop commands while the device rendered. Runs only
        from a drop until nothing is owed any more. */
    class QueueService : public juce::Timer
    {
    public:
        explicit QueueService (SynthCore& s)
            : synth (s)
        {}
        void timerCallback() override
        {
            if (! synth.serviceCommandQueue())
                stopTimer();
        }

    private:
        SynthCore& synth;
    };

    void commandsDropped() override;

    DeviceManager deviceManager;
    bool running = false;
    QueueService queueService { *this };
};

} // namespace mup
