// The audio engine's device handling on in-process devices that render on their own thread: the
// device list, switching with roll-back, start and stop, the buffer size by quality, and the
// engine without any device.
#include "EngineTestSupport.h"
#include "FakeAudioDevice.h"
#include "synth/AudioEngine.h"

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using mup::AudioEngine;
using mup::SynthCore;

namespace mup::test
{

namespace
{
// Builds a factory that adds one FakeDeviceType listing `names`. The lambda holds its own copy of
// the names, and the OwnedArray takes ownership of the new type.
AudioEngine::DeviceTypeFactory fakeDevices (juce::StringArray names)
{
    return [names] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new FakeDeviceType (names)); };
}

// A factory that adds no device type at all, so the engine has nothing to open.
AudioEngine::DeviceTypeFactory noDevices()
{
    return [] (juce::OwnedArray<juce::AudioIODeviceType>&) {};
}

/** Waits until the device has rendered more blocks through the engine. */
bool rendersAgain (const AudioEngine& engine, std::uint32_t samples = 4 * kBlock)
{
    // The scope write index serves as a running sample counter. With the default of 4 * kBlock =
    // 2048, this waits until four 512-sample blocks have passed, and it returns whatever
    // pumpMessagesUntil reports.
    const auto start = engine.scopeWriteIndex.load();
    return pumpMessagesUntil ([&] { return engine.scopeWriteIndex.load() - start >= samples; });
}

/** Plays a chord and returns the newest post-FX samples once the device has rendered them. */
std::vector<float> playAndCapture (AudioEngine& engine, const std::vector<int>& notes)
{
    // Every note gets velocity 0.9, and the same note list also goes in as the third argument.
    engine.playChordExplicit (notes, std::vector<float> (notes.size(), 0.9f), notes, false, true);
    // Waits 12 blocks (6144 samples) so that the 4096 samples copied next come from after the
    // chord began. The result is not checked, so a stalled device shows up as a failed pitch check
    // instead.
    rendersAgain (engine, 12 * kBlock);
    std::vector<float> l (4096), r (4096);
    // Only the left channel is returned; the right buffer is filled and then discarded.
    engine.copyOutput (l.data(), r.data(), 4096, false);
    return l;
}

// Maps each MIDI note to its frequency through noteHz, in the same order, for soundsAtPitches.
std::vector<float> toHz (const std::vector<int>& notes)
{
    std::vector<float> hz;
    for (int n : notes)
        hz.push_back (noteHz (n));
    return hz;
}
} // namespace

//==============================================================================
TEST (AudioEngineWithoutDevice, StaysSilentLogsOnceAndRefusesSwitches)
{
    // The logger is installed before the engine exists, so the one prefixed line written during
    // construction is caught.
    CapturingLogger log;
    auto engine = std::make_unique<AudioEngine> (noDevices());
    EXPECT_EQ (log.countStartingWith ("MUP_Chords: "), 1);

    // Even with no device type, the list holds a single "System Default" entry at index 0, and it
    // counts as current.
    EXPECT_EQ (engine->getDeviceNames(), juce::StringArray { "System Default" });
    EXPECT_EQ (engine->getCurrentDeviceIndex(), 0);
    engine->rescanDevices();
    // Neither the default entry nor an index past the list can be selected when no device exists.
    EXPECT_FALSE (engine->setDevice (0));
    EXPECT_FALSE (engine->setDevice (1));

    // Start and stop are each called twice. The engine still reports running without a device, and
    // the repeats must not add log lines.
    engine->start();
    engine->start();
    EXPECT_TRUE (engine->isRunning());
    engine->playChordExplicit ({ 60, 64, 67 }, { 0.8f, 0.8f, 0.8f }, { 60, 64, 67 }, false, true);
    pumpMessagesFor (250);
    engine->stop();
    engine->stop();
    EXPECT_FALSE (engine->isRunning());
    EXPECT_EQ (log.countStartingWith ("MUP_Chords: "), 1) << "nothing piles up or logs again";
    // A chord played while nothing renders must not be counted as a dropped command.
    EXPECT_EQ (engine->bank.getDroppedCommands(), 0u);
}

TEST (AudioEngineWithoutDevice, StartWithoutADevicePreparesFor44100)
{
    auto engine = std::make_unique<AudioEngine> (noDevices());
    // Calling the start hook with a null device makes the engine and its bank prepare at 44100 Hz.
    engine->audioDeviceAboutToStart (nullptr);
    EXPECT_FLOAT_EQ (engine->sampleRate, 44100.0f);
    EXPECT_FLOAT_EQ (VoiceBankProbe::getSampleRate (engine->bank), 44100.0f);
}

//==============================================================================
TEST (AudioEngineDevices, ListsSystemDefaultFirstAndRendersOnTheDefaultDevice)
{
    // Entry 0 is "System Default" and the type's names follow it. The current index is 1 because
    // the fake type's default device is its index 0, "Fake A", which sits at list entry 1.
    auto engine = std::make_unique<AudioEngine> (fakeDevices ({ "Fake A", "Fake B" }));
    EXPECT_EQ (engine->getDeviceNames(), (juce::StringArray { "System Default", "Fake A", "Fake B" }));
    EXPECT_EQ (engine->getCurrentDeviceIndex(), 1);
    EXPECT_FALSE (engine->isRunning());

    auto& plain = *engine;
    makePlainSine (plain);
    engine->start();
    ASSERT_TRUE (rendersAgain (*engine));
    // 48000 is the fake device's only sample rate.
    EXPECT_FLOAT_EQ (engine->sampleRate, 48000.0f);
    const std::vector<int> chord { 69, 76, 81 };
    // kRate is also 48000, matching the rate the device renders at.
    EXPECT_TRUE (soundsAtPitches (playAndCapture (*engine, chord), toHz (chord), kRate));
    engine->stop();
}

TEST (AudioEngineDevices, IndexPastTheListFailsWithoutStoppingTheStream)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices ({ "Fake A", "Fake B" }));
    engine->start();
    ASSERT_TRUE (rendersAgain (*engine));
    auto* device = engine->getDeviceManager().getCurrentAudioDevice();

    // The list has entries 0 to 2, so 3 is out of range. The call fails, and the open device and
    // its stream are left untouched.
    EXPECT_FALSE (engine->setDevice (3));
    EXPECT_TRUE (engine->isRunning());
    EXPECT_EQ (engine->getDeviceManager().getCurrentAudioDevice(), device);
    EXPECT_TRUE (rendersAgain (*engine));
    engine->stop();
}

TEST (AudioEngineDevices, SwitchingMovesTheSoundToTheChosenDeviceAndEntryZeroToTheDefault)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices ({ "Fake A", "Fake B" }));
    makePlainSine (*engine);
    engine->start();
    ASSERT_TRUE (rendersAgain (*engine));

    // Entry 2 is "Fake B", since entry 0 is the default and entry 1 is "Fake A".
    EXPECT_TRUE (engine->setDevice (2));
    EXPECT_EQ (engine->getCurrentDeviceIndex(), 2);
    EXPECT_EQ (engine->getDeviceManager().getCurrentAudioDevice()->getName(), "Fake B");
    EXPECT_TRUE (engine->isRunning());
    ASSERT_TRUE (rendersAgain (*engine));
    const std::vector<int> chord { 72, 79 };
    EXPECT_TRUE (soundsAtPitches (playAndCapture (*engine, chord), toHz (chord), kRate));

    // Entry 0 resolves to the fake type's default, "Fake A", so the current index reads 1 rather
    // than 0.
    EXPECT_TRUE (engine->setDevice (0));
    EXPECT_EQ (engine->getCurrentDeviceIndex(), 1);
    EXPECT_TRUE (rendersAgain (*engine));

    engine->stop();
    // Switching while stopped still succeeds, but it opens the new device without starting the
    // stream.
    EXPECT_TRUE (engine->setDevice (2));
    EXPECT_FALSE (engine->isRunning()) << "a stopped engine stays stopped";
}

TEST (AudioEngineDevices, DeviceThatFailsToOpenRollsBackLogsAndKeepsRunning)
{
    CapturingLogger log;
    // "Broken" is list entry 3. FakeDeviceType creates it so that open returns "device
    // unavailable", and that text appears in the log line.
    auto engine = std::make_unique<AudioEngine> (fakeDevices ({ "Fake A", "Fake B", "Broken" }));
    makePlainSine (*engine);
    engine->start();
    ASSERT_TRUE (rendersAgain (*engine));

    EXPECT_FALSE (engine->setDevice (3));
    EXPECT_EQ (log.countStartingWith ("MUP_Chords: audio output switch failed: "), 1);
    EXPECT_TRUE (log.lines.contains ("MUP_Chords: audio output switch failed: device unavailable"));
    EXPECT_TRUE (engine->isRunning());
    // After the roll-back the previous device, "Fake A" at entry 1, is current again.
    EXPECT_EQ (engine->getCurrentDeviceIndex(), 1);
    ASSERT_TRUE (rendersAgain (*engine)) << "the previous device renders again";
    const std::vector<int> chord { 74, 81 };
    EXPECT_TRUE (soundsAtPitches (playAndCapture (*engine, chord), toHz (chord), kRate));
    engine->stop();
}

TEST (AudioEngineDevices, StopReleasesEverythingAtOnceAndStartIsIdempotent)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices ({ "Fake A" }));
    engine->start();
    ASSERT_TRUE (rendersAgain (*engine));
    engine->start();
    EXPECT_TRUE (engine->isRunning());

    engine->playChordExplicit ({ 60, 64 }, { 0.8f, 0.8f }, { 60, 64 }, false, true);
    // Waits until the device thread has applied the chord, so that stop has live voices to clear.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->bank.hasActiveVoices(); }));
    engine->stop();
    EXPECT_FALSE (engine->isRunning());
    EXPECT_FALSE (engine->bank.hasActiveVoices());
    EXPECT_TRUE (engine->noteHistory.empty());
}

TEST (AudioEngineDevices, QualityPicksTheBufferSizeAndKeepsTheStreamRunning)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices ({ "Fake A" }));
    // A current device already exists before start, and it uses the fake's default buffer of 512.
    EXPECT_EQ (engine->getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
    engine->start();
    ASSERT_TRUE (rendersAgain (*engine));

    // Smooth selects a 1024-sample buffer and Responsive selects 512. The stream is reopened
    // without the engine reporting a stop.
    engine->setAudioQuality (SynthCore::AudioQuality::Smooth);
    EXPECT_EQ (engine->getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 1024);
    EXPECT_TRUE (engine->isRunning());
    ASSERT_TRUE (rendersAgain (*engine));
    engine->stop(); // the bank is read once the device thread no longer renders it
    EXPECT_EQ (VoiceBankProbe::getQuality (engine->bank), SynthCore::AudioQuality::Smooth);

    engine->start();
    // Here the quality changes on a running engine right after a restart.
    engine->setAudioQuality (SynthCore::AudioQuality::Responsive);
    EXPECT_EQ (engine->getDeviceManager().getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
    ASSERT_TRUE (rendersAgain (*engine));
    engine->stop();
    EXPECT_EQ (VoiceBankProbe::getQuality (engine->bank), SynthCore::AudioQuality::Responsive);
}

} // namespace mup::test
