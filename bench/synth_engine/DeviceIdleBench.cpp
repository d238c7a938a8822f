// MUP Chords left alone with no chord sounding, once with an audio device and once without, each with
// the chord header's animation on (the default) and off: what share of a processor core it takes
// and how often it is woken. The device is a private JACK server on the dummy driver,
// running 512-sample cycles at 48 kHz as a sound card would, which the application finds through
// JACK_DEFAULT_SERVER; without a device that variable names a server that does not run (a machine
// with a sound card would still give the application its card). The last measurement is the
// floor: a client of the same server that only clears its two outputs each cycle, which is what
// being woken for every cycle costs before anything is rendered. Needs jackd and a display:
//
//   scripts/with-displays build/bench/synth_engine/synth_device_idle_bench
#include "BenchKit.h"
#include "ChildProcess.h"
#include "IdleMeasurement.h"

#include <jack/jack.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/** `jackd -n <name> -d dummy -r 48000 -p 512`, asked to stop when the object or the benchmark goes. */
class DummyJackServer
{
public:
    DummyJackServer()
    {
        std::vector<std::string> args { "jackd", "-n", serverName, "-d", "dummy", "-r", "48000", "-p", "512" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        pid = ::fork();
        if (pid == 0)
        {
            // A benchmark stopped with Ctrl-C never reaches the destructor: the server goes with it.
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);
            const int devNull = ::open ("/dev/null", O_WRONLY);
            ::dup2 (devNull, STDOUT_FILENO);
            ::dup2 (devNull, STDERR_FILENO);
            ::execvp ("jackd", argv.data());
            ::_exit (127);
        }
    }

    ~DummyJackServer()
    {
        if (pid <= 0)
            return;
        // Asked politely, so that the server removes its shared-memory files.
        mup::bench::endChild (pid, std::chrono::seconds (10));
    }

    DummyJackServer (const DummyJackServer&) = delete;
    DummyJackServer& operator= (const DummyJackServer&) = delete;

    /** Waits until a client can connect; false when the server did not start. */
    bool waitUntilReady (std::chrono::seconds timeout) const
    {
        if (pid <= 0)
            return false;
        jack_set_error_function ([] (const char*) {});
        jack_set_info_function ([] (const char*) {});
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline && ::waitpid (pid, nullptr, WNOHANG) == 0)
        {
            jack_status_t status {};
            if (auto* probe = jack_client_open ("mup-bench-probe", static_cast<jack_options_t> (JackNoStartServer | JackServerName),
                                                &status, serverName.c_str()))
            {
                jack_client_close (probe);
                return true;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
        return false;
    }

    const std::string& name() const { return serverName; }

private:
    std::string serverName = "mup-bench-idle-" + std::to_string (::getpid());
    pid_t pid = -1;
};

/** Sets an environment variable for the launches that follow and restores it afterwards. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const std::string& value)
        : variable (variableName)
    {
        if (const char* old = std::getenv (variable))
            previous = old;
        ::setenv (variable, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (previous)
            ::setenv (variable, previous->c_str(), 1);
        else
            ::unsetenv (variable);
    }
    ScopedVariable (const ScopedVariable&) = delete;
    ScopedVariable& operator= (const ScopedVariable&) = delete;

private:
    const char* variable;
    std::optional<std::string> previous;
};

std::filesystem::path application()
{
    return mup::bench::programPath ("MUP_CHORDS_APP", MUP_CHORDS_APP_PATH);
}

/** The argument `animation`: 1 leaves the preferences at their defaults (the chord header's figures
    animate), 0 starts the application with that animation off, so nothing of its own repaints. */
std::string preferencesFor (const benchmark::State& state)
{
    return state.range (0) != 0 ? std::string() : std::string (R"({"animate_laser_graphs": false})");
}

void AppIdleWithAudioDevice (benchmark::State& state)
{
    DummyJackServer server;
    if (! server.waitUntilReady (std::chrono::seconds (10)))
    {
        state.SkipWithError ("no JACK server could start (is jackd installed?)");
        return;
    }
    ScopedVariable jackServer ("JACK_DEFAULT_SERVER", server.name());
    mup::bench::measureIdle (state, application(), "MUP Chords", preferencesFor (state));
}
BENCHMARK (AppIdleWithAudioDevice)->ArgName ("animation")->Arg (1)->Arg (0)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

void AppIdleWithoutAudioDevice (benchmark::State& state)
{
    ScopedVariable jackServer ("JACK_DEFAULT_SERVER", "mup-bench-no-server-" + std::to_string (::getpid()));
    ScopedVariable noStart ("JACK_NO_START_SERVER", "1");
    mup::bench::measureIdle (state, application(), "MUP Chords", preferencesFor (state));
}
BENCHMARK (AppIdleWithoutAudioDevice)->ArgName ("animation")->Arg (1)->Arg (0)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

/** A client that writes silence to two output ports connected to the server's playback ports. */
class EmptyClient
{
public:
    explicit EmptyClient (const std::string& serverName)
    {
        jack_status_t status {};
        client = jack_client_open ("mup-bench-empty", static_cast<jack_options_t> (JackNoStartServer | JackServerName), &status,
                                   serverName.c_str());
        if (client == nullptr)
            return;
        for (int c = 0; c < 2; ++c)
            ports[c] = jack_port_register (client, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsOutput, 0);
        if (ports[0] == nullptr || ports[1] == nullptr || jack_set_process_callback (client, &EmptyClient::process, this) != 0
            || jack_activate (client) != 0)
        {
            jack_client_close (client);
            client = nullptr;
            return;
        }
        for (int c = 0; c < 2; ++c)
            jack_connect (client, jack_port_name (ports[c]), ("system:playback_" + std::to_string (c + 1)).c_str());
    }
    ~EmptyClient()
    {
        if (client == nullptr)
            return;
        jack_deactivate (client);
        jack_client_close (client);
    }
    EmptyClient (const EmptyClient&) = delete;
    EmptyClient& operator= (const EmptyClient&) = delete;

    bool isOpen() const { return client != nullptr; }

private:
    static int process (jack_nframes_t frames, void* self)
    {
        for (auto* port : static_cast<EmptyClient*> (self)->ports)
            std::memset (jack_port_get_buffer (port, frames), 0, frames * sizeof (float));
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] {};
};

double processSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

/** Measured in this process, as the application's launches are: three clients in turn, each left
    to settle for six seconds and then timed for twenty; the counters are those of the others. */
void EmptyJackClientIdle (benchmark::State& state)
{
    DummyJackServer server;
    if (! server.waitUntilReady (std::chrono::seconds (10)))
    {
        state.SkipWithError ("no JACK server could start (is jackd installed?)");
        return;
    }
    std::vector<double> percent;
    for (auto _ : state)
    {
        for (int launch = 0; launch < 3; ++launch)
        {
            EmptyClient client (server.name());
            if (! client.isOpen())
            {
                state.SkipWithError ("the empty client could not join the server");
                return;
            }
            std::this_thread::sleep_for (std::chrono::seconds (6));
            const double cpuBefore = processSeconds();
            const auto from = Clock::now();
            std::this_thread::sleep_for (std::chrono::seconds (20));
            const double seconds = std::chrono::duration<double> (Clock::now() - from).count();
            percent.push_back (100.0 * (processSeconds() - cpuBefore) / seconds);
        }
        std::sort (percent.begin(), percent.end());
        state.SetIterationTime (percent[1] / 100.0);
    }
    state.counters["cpu_pct"] = percent[1];
    state.counters["cpu_pct_min"] = percent.front();
    state.counters["cpu_pct_max"] = percent.back();
}
BENCHMARK (EmptyJackClientIdle)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
