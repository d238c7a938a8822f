// End to end on a real device: a JACK server with its dummy driver, the audio engine opening its
// "system" output through the framework, chords checked at their pitches from the scope taps,
// a switch to a second JACK client, and the roll-back from a device that fails to open.
#include "EngineTestSupport.h"
#include "FakeAudioDevice.h"
#include "synth/AudioEngine.h"

#include "JuceTestSupport.h"
#include "TimeLimits.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using mup::AudioEngine;

namespace mup::test
{

namespace
{
std::string findOnPath (const std::string& program)
{
    const char* path = std::getenv ("PATH");
    juce::StringArray dirs;
    dirs.addTokens (path != nullptr ? path : "/usr/bin:/bin", ":", "");
    for (const auto& dir : dirs)
    {
        const auto candidate = juce::File (dir).getChildFile (program);
        if (candidate.existsAsFile())
            return candidate.getFullPathName().toStdString();
    }
    return {};
}

/** A JACK server with the dummy driver, reachable by name through JACK_DEFAULT_SERVER while alive.
    The server also dies with the test process, so a crash leaves nothing running. */
class JackServer
{
public:
    JackServer (const std::string& jackd, std::string serverName)
        : name (std::move (serverName))
    {
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            const int devNull = open ("/dev/null", O_WRONLY);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
            // A long client time-out: on a loaded machine a client late for its cycle is never thrown
            // out of the graph (the default is half a second).
            execl (jackd.c_str(), jackd.c_str(), "-r", "-n", name.c_str(), "-t", "5000", "-d", "dummy", "-r", "48000",
                   "-p", "512", static_cast<char*> (nullptr));
            _exit (127);
        }
        setenv ("JACK_DEFAULT_SERVER", name.c_str(), 1);
    }

    ~JackServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            int status = 0;
            waitpid (pid, &status, 0);
        }
        unsetenv ("JACK_DEFAULT_SERVER");
    }

    JackServer (const JackServer&) = delete;
    JackServer& operator= (const JackServer&) = delete;

    /** Waits until the server lists its playback ports. */
    bool waitUntilReady (int timeoutMs) const
    {
        std::unique_ptr<juce::AudioIODeviceType> type (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            type->scanForDevices();
            if (type->getDeviceNames (false).contains ("system"))
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

private:
    std::string name;
    pid_t pid = -1;
};

/** A second JACK client with two playback inputs: another output device in the framework's list. */
class JackSink
{
public:
    explicit JackSink (const char* clientName)
    {
        jack_status_t status {};
        client = jack_client_open (clientName, JackNoStartServer, &status);
        if (client == nullptr)
            return;
        jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_activate (client);
    }
    ~JackSink()
    {
        if (client != nullptr)
            jack_client_close (client);
    }
    bool isOpen() const { return client != nullptr; }

private:
    jack_client_t* client = nullptr;
};

/** The framework's JACK devices plus one more output that fails to open. */
class JackWithBrokenOutput : public juce::AudioIODeviceType
{
public:
    static constexpr const char* kBroken = "Broken Output";

    JackWithBrokenOutput()
        : juce::AudioIODeviceType ("JACK")
        , jack (createAudioIODeviceType_JACK())
    {}

    void scanForDevices() override { jack->scanForDevices(); }
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        auto names = jack->getDeviceNames (wantInputNames);
        if (! wantInputNames)
            names.add (kBroken);
        return names;
    }
    int getDefaultDeviceIndex (bool forInput) const override { return jack->getDefaultDeviceIndex (forInput); }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device == nullptr ? -1 : getDeviceNames (asInput).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        if (outputName == kBroken)
            return new FakeAudioDevice (outputName, true);
        return jack->createDevice (outputName, inputName);
    }

private:
    std::unique_ptr<juce::AudioIODeviceType> jack;
};

bool rendersAgainOnJack (const AudioEngine& engine, std::uint32_t samples = 8 * kBlock)
{
    const auto start = engine.scopeWriteIndex.load();
    return pumpMessagesUntil ([&] { return engine.scopeWriteIndex.load() - start >= samples; });
}

std::vector<float> newestOutput (const AudioEngine& engine)
{
    std::vector<float> l (4096), r (4096);
    engine.copyOutput (l.data(), r.data(), 4096, false);
    return l;
}

/** Plays a chord on the running engine and checks the device rendered it at its pitches. */
void expectChordHeard (AudioEngine& engine, const std::vector<int>& notes)
{
    engine.playChordExplicit (notes, std::vector<float> (notes.size(), 0.9f), notes, false, true);
    ASSERT_TRUE (rendersAgainOnJack (engine, 16 * kBlock));
    std::vector<float> hz;
    for (int n : notes)
        hz.push_back (noteHz (n));
    EXPECT_TRUE (soundsAtPitches (newestOutput (engine), hz, kRate));
    engine.releaseAll();
}
} // namespace

TEST (JackEndToEnd, ChordsRenderOnTheServerAndSwitchingRollsBackFromABrokenOutput)
{
    const auto jackd = findOnPath ("jackd");
    if (jackd.empty())
        GTEST_SKIP() << "jackd is not installed (Debian package jackd2); the end-to-end device test needs it";

    JackServer server (jackd, "mup_synth_e2e_" + std::to_string (getpid()));
    ASSERT_TRUE (server.waitUntilReady (scaledMs (30000))) << "the JACK server did not come up";

    {
        auto engine = std::make_unique<AudioEngine>();
        ASSERT_EQ (engine->getDeviceNames(), (juce::StringArray { "System Default", "system" }));
        EXPECT_EQ (engine->getCurrentDeviceIndex(), 1);

        // Before the stream starts: a pile of settings and chords that must neither be lost nor play late.
        for (int i = 0; i < 400; ++i)
        {
            engine->setSlop (static_cast<float> (i % 30));
            engine->setOscWaveform (mup::dsp::OscId::Osc1, static_cast<mup::dsp::WaveformType> (i % 4));
            if (i % 4 == 0)
                engine->playChordExplicit ({ 40 + i % 12, 47 + i % 12 }, { 0.9f, 0.9f }, { 40 + i % 12, 47 + i % 12 }, false, true);
        }
        makePlainSine (*engine);
        engine->setSlop (0.0f);

        engine->start();
        ASSERT_TRUE (rendersAgainOnJack (*engine)) << "the device's callback renders";
        EXPECT_FLOAT_EQ (engine->sampleRate, 48000.0f);
        EXPECT_LT (peak (newestOutput (*engine), 0, 4096), 1e-6) << "no chord from before the start plays";
        expectChordHeard (*engine, { 69, 76, 81 });

        JackSink sink ("mup_sink");
        ASSERT_TRUE (sink.isOpen());
        engine->rescanDevices();
        const int sinkIndex = engine->getDeviceNames().indexOf ("mup_sink");
        ASSERT_GT (sinkIndex, 0);
        ASSERT_TRUE (engine->setDevice (sinkIndex));
        EXPECT_EQ (engine->getCurrentDeviceIndex(), sinkIndex);
        EXPECT_TRUE (engine->isRunning());
        ASSERT_TRUE (rendersAgainOnJack (*engine));
        expectChordHeard (*engine, { 72, 79 });

        ASSERT_TRUE (engine->setDevice (0));
        EXPECT_GT (engine->getCurrentDeviceIndex(), 0);
        EXPECT_TRUE (rendersAgainOnJack (*engine));
        engine->stop();
    }

    CapturingLogger log;
    auto engine = std::make_unique<AudioEngine> ([] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new JackWithBrokenOutput()); });
    makePlainSine (*engine);
    engine->start();
    ASSERT_TRUE (rendersAgainOnJack (*engine));
    const int systemIndex = engine->getCurrentDeviceIndex();
    const int brokenIndex = engine->getDeviceNames().indexOf (JackWithBrokenOutput::kBroken);
    ASSERT_GT (brokenIndex, 0);

    EXPECT_FALSE (engine->setDevice (brokenIndex));
    EXPECT_EQ (log.countStartingWith ("MUP_Chords: audio output switch failed: "), 1);
    EXPECT_TRUE (engine->isRunning());
    EXPECT_EQ (engine->getCurrentDeviceIndex(), systemIndex);
    ASSERT_TRUE (rendersAgainOnJack (*engine)) << "the previous device renders again";
    expectChordHeard (*engine, { 74, 81 });
    engine->stop();
}

} // namespace mup::test
