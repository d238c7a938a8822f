// A private JACK server on the dummy driver (a real audio device without a sound card) and a
// client of it that records what the other clients play.
#pragma once

#include "AppProcess.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace mup::app::e2e
{

/** `jackd -n <unique name> -d dummy`, stopped when the object goes. */
class JackServer
{
public:
    explicit JackServer (const juce::File& logFolder);
    ~JackServer();

    /** Whether a client could connect within the time (scaled); the reason is in `errors` when not. */
    bool waitUntilReady (int timeoutMs);
    const juce::String& name() const noexcept { return serverName; }
    juce::String errors() const;

private:
    juce::String serverName;
    std::unique_ptr<AppProcess> process;
};

/** Two input ports that record the mono sum of everything connected to them. Audio arrives on
    the server's thread; the test thread reads what has been recorded so far. */
class JackCapture
{
public:
    explicit JackCapture (const juce::String& serverName);
    ~JackCapture();

    bool isOpen() const noexcept { return client != nullptr; }
    double sampleRate() const noexcept { return rate; }

    /** Connects the first two audio outputs of other clients (not the server's own "system"
        ports) to the inputs, waiting for them to appear; false when none appeared in time (scaled). */
    bool connectOtherClients (int timeoutMs);
    juce::StringArray connectedSources() const { return sources; }

    /** How many samples have been recorded so far: a mark in the recording. */
    std::size_t recorded() const noexcept { return written.load (std::memory_order_acquire); }
    /** The recorded samples from `start` for `count` samples, or fewer when not yet recorded. */
    std::vector<float> samples (std::size_t start, std::size_t count) const;
    /** The last `seconds` of the recording. */
    std::vector<float> latest (double seconds) const;

    /** Where in the recording the server last found a client late for its cycle (an xrun, heard as
        a click), and how many it found; a loaded machine causes them. */
    std::size_t lastXrunAt() const noexcept { return xrunAt.load (std::memory_order_acquire); }
    int xruns() const noexcept { return xrunCount.load (std::memory_order_acquire); }

private:
    static int process (unsigned int frames, void* self);
    static int xrun (void* self);

    jack_client_t* client = nullptr;
    jack_port_t* inputs[2] {};
    double rate = 48000.0;
    std::vector<float> buffer;
    std::atomic<std::size_t> written { 0 };
    std::atomic<std::size_t> xrunAt { 0 };
    std::atomic<int> xrunCount { 0 };
    juce::StringArray sources;
};

} // namespace mup::app::e2e
