// An in-process audio device type for the engine tests: named output devices that render on their
// own thread like a sound card would, and one that fails to open.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace mup::test
{

/** Renders 512-sample stereo blocks at 48 kHz on its own thread, faster than real time. */
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    // FakeDeviceType passes true only for "Broken". The type name reported for every device is
    // "Fake".
    FakeAudioDevice (const juce::String& name, bool failsToOpen)
        : juce::AudioIODevice (name, "Fake")
        , failOpen (failsToOpen)
    {
    }
    // Closing stops the render thread before the members it reads are destroyed.
    ~FakeAudioDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    // One rate and two buffer sizes; the quality test switches between 512 and 1024.
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512, 1024 }; }
    int getDefaultBufferSize() override { return 512; }

    // Inputs and the requested rate are ignored. A buffer size of zero or less falls back to 512.
    // A failed open returns a non-empty error and leaves the device closed.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int bufferSize) override
    {
        if (failOpen)
            return lastError = "device unavailable";
        lastError.clear();
        activeOutputs = outputs;
        blockSize = bufferSize > 0 ? bufferSize : 512;
        opened = true;
        return {};
    }

    // The render thread is joined before the device is marked closed.
    void close() override
    {
        stop();
        opened = false;
    }

    bool isOpen() override { return opened; }

    // Does nothing if the device is closed, the callback is null, or the same callback is already
    // running, which makes a repeated start harmless. Any other running callback is stopped first.
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr || callback.load() == newCallback)
            return;
        stop();
        // The callback is prepared before the thread exists, so preparation always comes before
        // its first block.
        newCallback->audioDeviceAboutToStart (this);
        // The callback is stored before the thread starts, so run never reads a null callback.
        callback.store (newCallback);
        running.store (true);
        thread = std::thread ([this] { run(); });
    }

    // Order matters: clear the flag, join the thread, then clear the callback and only then report
    // the stop. The stopped notice therefore follows the last block. With no callback and no
    // thread, this does nothing.
    void stop() override
    {
        auto* old = callback.load();
        running.store (false);
        if (thread.joinable())
            thread.join();
        callback.store (nullptr);
        if (old != nullptr)
            old->audioDeviceStopped();
    }

    // Playing means a callback is installed, not merely that the device is open.
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Blocks rendered by this device since it was created. */
    long blocks() const noexcept { return rendered.load(); }

private:
    // At 512 samples, a block is about 10.7 ms of audio at 48 kHz, but the loop sleeps only 2 ms
    // per block, so it renders faster than real time.
    void run()
    {
        std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
        float* outputs[] { left.data(), right.data() };
        const juce::AudioIODeviceCallbackContext context {};
        while (running.load())
        {
            // No inputs, two outputs, and the block size that was fixed when open ran.
            callback.load()->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, blockSize, context);
            rendered.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    bool failOpen;
    bool opened = false;
    juce::String lastError;
    juce::BigInteger activeOutputs;
    int blockSize = 512;
    // These three are shared with the render thread and are therefore atomic.
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<bool> running { false };
    std::atomic<long> rendered { 0 };
    std::thread thread;
};

/** A device type listing the given output names; "Broken" fails to open. */
class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    explicit FakeDeviceType (juce::StringArray outputNames)
        : juce::AudioIODeviceType ("Fake")
        , names (std::move (outputNames))
    {}

    // Scanning only counts the calls; the names are fixed when the type is constructed.
    void scanForDevices() override { ++scans; }
    // Lists output names only; the input list is always empty.
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? juce::StringArray() : names; }
    // Index 0 makes the first listed name the default device.
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // Null devices and input lookups give -1. Otherwise the result is the device's position in the
    // output names.
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device == nullptr || asInput ? -1 : names.indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // Unknown names yield no device, and the name "Broken" yields one that fails to open.
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        if (! names.contains (outputName))
            return nullptr;
        return new FakeAudioDevice (outputName, outputName == "Broken");
    }

    juce::StringArray names;
    int scans = 0;
};

/** Collects log lines while alive. */
class CapturingLogger : public juce::Logger
{
public:
    // Installs itself as the current logger, and on destruction resets the current logger to none.
    CapturingLogger() { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    // Counts the captured lines that begin with the given prefix.
    int countStartingWith (const juce::String& prefix) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.startsWith (prefix) ? 1 : 0;
        return n;
    }

    juce::StringArray lines;
};

} // namespace mup::test
