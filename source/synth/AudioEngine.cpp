// The audio engine: output device handling through the framework's device manager.
#include "synth/AudioEngine.h"

namespace mup
{

namespace
{
constexpr int kQueueServiceMs = 100;
constexpr double kFallbackRate = 44100.0;
} // namespace

void AudioEngine::DeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (deviceTypes)
        deviceTypes (types);
    else
        juce::AudioDeviceManager::createAudioDeviceTypes (types);
}

//==============================================================================
AudioEngine::AudioEngine()
    : AudioEngine (DeviceTypeFactory {})
{}

AudioEngine::AudioEngine (DeviceTypeFactory deviceTypes)
    : deviceManager (std::move (deviceTypes))
{
    // Nothing renders until start(): settings only reach the mirrors, and the first device start
    // rebuilds the bank from them.
    suspendCommandQueue();

    // The device manager picks the first device type that has devices (JACK when ALSA has none).
    const auto error = deviceManager.initialiseWithDefaultDevices (0, 2);
    applyAudioQualitySettings();

    if (deviceManager.getCurrentAudioDevice() == nullptr)
        juce::Logger::writeToLog ("MUP_Chords: no audio output device, the synthesizer stays silent"
                                  + (error.isNotEmpty() ? " (" + error + ")" : juce::String()));
}

AudioEngine::~AudioEngine()
{
    queueService.stopTimer();
    stop();
}

void AudioEngine::commandsDropped()
{
    // Restarting a running timer would push its next check back with every drop of a burst.
    if (! queueService.isTimerRunning())
        queueService.startTimer (kQueueServiceMs);
}

//==============================================================================
void AudioEngine::start()
{
    if (running)
        return;
    // With an open device this calls audioDeviceAboutToStart at once, before any block renders.
    deviceManager.addAudioCallback (this);
    running = true;
}

void AudioEngine::stop()
{
    if (! running)
        return;
    deviceManager.removeAudioCallback (this);
    running = false;
    suspendCommandQueue();
    releaseResources();
    resetNoteHistory();
    // No block renders now, so the voices fall silent at once instead of at the next start.
    silenceNow();
}

//==============================================================================
juce::StringArray AudioEngine::getDeviceNames()
{
    juce::StringArray names { "System Default" };
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        names.addArray (type->getDeviceNames (false));
    return names;
}

void AudioEngine::rescanDevices()
{
    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        type->scanForDevices();
}

int AudioEngine::getCurrentDeviceIndex()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return 0;
    return getDeviceNames().indexOf (device->getName());
}

bool AudioEngine::setDevice (int index)
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return false;
    type->scanForDevices();

    const auto previous = deviceManager.getAudioDeviceSetup();
    auto next = previous;
    const auto outputs = type->getDeviceNames (false);
    if (index <= 0)
    {
        next.outputDeviceName = outputs[type->getDefaultDeviceIndex (false)];
    }
    else
    {
        if (index > outputs.size())
            return false;
        next.outputDeviceName = outputs[index - 1];
    }

    const bool wasRunning = running;
    stop();

    juce::String error;
    try
    {
        error = deviceManager.setAudioDeviceSetup (next, true);
    }
    catch (...)
    {
        error = "exception while applying audio device setup";
    }

    if (error.isNotEmpty())
    {
        try
        {
            deviceManager.setAudioDeviceSetup (previous, true);
        }
        catch (...)
        {
        }
        if (wasRunning)
            start();
        juce::Logger::writeToLog ("MUP_Chords: audio output switch failed: " + error);
        return false;
    }

    if (wasRunning)
        start();
    return true;
}

void AudioEngine::applyAudioQualitySettings()
{
    const bool wasRunning = running;
    stop();

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = audioQuality == AudioQuality::Smooth ? 1024 : 512;
    try
    {
        deviceManager.setAudioDeviceSetup (setup, true);
    }
    catch (...)
    {
        juce::Logger::writeToLog ("MUP_Chords: audio quality setup failed");
    }

    // While stopped the queue is closed; the restart rebuilds the quality from the mirror.
    if (isCommandQueueLive())
        bank.setAudioQuality (audioQuality);

    if (wasRunning)
        start();
}

//==============================================================================
void AudioEngine::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputChannelData,
                                                    int numOutputChannels, int numSamples,
                                                    const juce::AudioIODeviceCallbackContext&)
{
    renderBlock (outputChannelData, numOutputChannels, numSamples);
}

void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const double rate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
    prepare (static_cast<float> (rate > 0.0 ? rate : kFallbackRate));
}

void AudioEngine::audioDeviceStopped()
{
    // May arrive on a device thread (a server shutting down), so it must not queue anything: the
    // next start silences the bank and rebuilds it anyway.
    suspendCommandQueue();
}

} // namespace mup
