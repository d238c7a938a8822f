/*
 * Runs a private jackd on the dummy driver through AppProcess, and records, through a JACK client
 * of it, what other clients play. The server's name joins the process id to a per-process counter,
 * and waitUntilReady polls by opening and closing a probe client. The capture client should be
 * made only once the server is ready. Its process callback, on the server's thread, sums both
 * inputs into a buffer allocated in advance. The `written` count publishes that buffer to the test
 * thread, which reads it through recorded, samples and latest after connectOtherClients has wired
 * up the other clients' outputs.
 */
#include "JackCapture.h"

#include "TimeLimits.h"

#include <jack/jack.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace mup::app::e2e
{
namespace
{
// Sizes the buffer once: at 48000 Hz that is 5,760,000 floats. Once it is full, later cycles
// record nothing more.
constexpr double kLongestRecordingSeconds = 120.0;

jack_client_t* openClient (const juce::String& server, const char* name)
{
    jack_status_t status {};
    // JackNoStartServer makes a missing server a failure instead of starting a default one, and
    // JackServerName aims at the named server. The status is not examined: null alone means
    // failure.
    return jack_client_open (name, static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status,
                             server.toRawUTF8());
}

void silenceJackErrors()
{
    // The library prints every failed attempt to reach a server that is still starting.
    static const bool once = [] {
        // The static initialiser runs once per process, however many servers and captures call
        // this.
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        return true;
    }();
    juce::ignoreUnused (once);
}
} // namespace

//==============================================================================
JackServer::JackServer (const juce::File& logFolder)
{
    static int counter = 0;
    // The pid keeps names apart between test processes running side by side, and the counter keeps
    // them apart between servers within one process.
    serverName = "mup-e2e-" + juce::String (::getpid()) + "-" + juce::String (++counter);
    process = std::make_unique<AppProcess> (
        // Long cycles and a long client time-out: on a loaded machine (where the server may not get
        // real-time scheduling either) a client late for a cycle clicks less often and is never
        // thrown out of the graph.
        juce::StringArray { "jackd", "-n", serverName, "-t", "5000", "-d", "dummy", "-r", "48000", "-p", "2048" },
        logFolder);
}

JackServer::~JackServer()
{
    // Asked politely first, so the server removes its shared-memory files.
    process->sendSignal (SIGTERM);
    // Gives the server up to 5000 ms to exit after SIGTERM.
    process->waitForExit (5000);
}

bool JackServer::waitUntilReady (int timeoutMs)
{
    silenceJackErrors();
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (test::scaledMs (timeoutMs));
    // A jackd that has exited cannot become ready, so the wait ends false at once.
    while (process->running())
    {
        if (auto* probe = openClient (serverName, "mup-e2e-probe"))
        {
            jack_client_close (probe);
            return true;
        }
        // The deadline is checked after each attempt, so at least one probe is always made.
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::Thread::sleep (50);
    }
    return false;
}

juce::String JackServer::errors() const
{
    return process->errors();
}

//==============================================================================
JackCapture::JackCapture (const juce::String& serverName)
{
    silenceJackErrors();
    client = openClient (serverName, "mup-e2e-capture");
    if (client == nullptr)
        return;
    rate = jack_get_sample_rate (client);
    // Allocated here so that the process callback never allocates.
    buffer.assign (static_cast<std::size_t> (rate * kLongestRecordingSeconds), 0.0f);
    inputs[0] = jack_port_register (client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    inputs[1] = jack_port_register (client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Registration and callbacks have to be in place before activation. Any failure closes the
    // client, which leaves isOpen false.
    if (inputs[0] == nullptr || inputs[1] == nullptr || jack_set_process_callback (client, &JackCapture::process, this) != 0
        || jack_set_xrun_callback (client, &JackCapture::xrun, this) != 0 || jack_activate (client) != 0)
    {
        jack_client_close (client);
        client = nullptr;
    }
}

JackCapture::~JackCapture()
{
    if (client != nullptr)
    {
        jack_deactivate (client);
        jack_client_close (client);
    }
}

int JackCapture::process (unsigned int frames, void* self)
{
    auto& capture = *static_cast<JackCapture*> (self);
    const auto* left = static_cast<const float*> (jack_port_get_buffer (capture.inputs[0], frames));
    const auto* right = static_cast<const float*> (jack_port_get_buffer (capture.inputs[1], frames));
    // The callback is the only writer, so a relaxed read of its own count is enough.
    const auto start = capture.written.load (std::memory_order_relaxed);
    // Clamps the copy to the room left: with 5,760,000 slots, start 5,759,000 and 2048 frames,
    // only 1000 are copied.
    const auto count = std::min<std::size_t> (frames, capture.buffer.size() - start);
    for (std::size_t i = 0; i < count; ++i)
        capture.buffer[start + i] = left[i] + right[i];
    // The release store makes the samples visible before the new count, to match the acquire in
    // recorded().
    capture.written.store (start + count, std::memory_order_release);
    return 0;
}

int JackCapture::xrun (void* self)
{
    auto& capture = *static_cast<JackCapture*> (self);
    // Marks the xrun by how far the recording had got at the time.
    capture.xrunAt.store (capture.written.load (std::memory_order_acquire), std::memory_order_release);
    capture.xrunCount.fetch_add (1, std::memory_order_acq_rel);
    return 0;
}

bool JackCapture::connectOtherClients (int timeoutMs)
{
    if (client == nullptr)
        return false;
    const juce::String own = jack_get_client_name (client);
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (test::scaledMs (timeoutMs));
    for (;;)
    {
        juce::StringArray found;
        // A null pattern lists every output audio port of every client.
        if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
            {
                const juce::String port (ports[i]);
                if (! port.startsWith ("system:") && ! port.startsWith (own + ":"))
                    found.add (port);
            }
            jack_free (ports);
        }
        // Stops at the first listing that holds any port. The first port goes to in_1 and the
        // second to in_2, and only connections that succeeded count as sources.
        if (! found.isEmpty())
        {
            // A stereo client shows both of its ports at once; a mono one is heard on one input.
            for (int i = 0; i < std::min (found.size(), 2); ++i)
                if (jack_connect (client, found[i].toRawUTF8(), jack_port_name (inputs[i])) == 0)
                    sources.add (found[i]);
            return ! sources.isEmpty();
        }
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::Thread::sleep (50);
    }
}

std::vector<float> JackCapture::samples (std::size_t start, std::size_t count) const
{
    // Clips the request to what has been recorded: with start 100, count 50 and 120 recorded, 20
    // samples come back.
    const auto end = std::min (recorded(), start + count);
    if (start >= end)
        return {};
    return { buffer.begin() + static_cast<std::ptrdiff_t> (start), buffer.begin() + static_cast<std::ptrdiff_t> (end) };
}

std::vector<float> JackCapture::latest (double seconds) const
{
    // At 48000 Hz, latest(0.5) asks for 24000 samples. If only 10000 are recorded, it starts at 0
    // and returns those 10000.
    const auto count = static_cast<std::size_t> (seconds * rate);
    const auto end = recorded();
    return samples (end > count ? end - count : 0, count);
}

} // namespace mup::app::e2e
