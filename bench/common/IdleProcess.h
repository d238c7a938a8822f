// One of the applications started for an idle measurement: a child process with a home folder of
// its own (so it sees no user's settings), its processor time read from /proc as it runs. Both
// applications run once per machine, so the launch first waits for the framework's single-instance
// lock of that application to be free. A process still running when the object goes is killed.
#pragma once

#include "TemporaryFolder.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mup::bench
{

class IdleProcess
{
public:
    /** `lockName` is the application's name as the framework files its lock ("MUP Chords").
        `preferences`, when not empty, is the text of the preferences file the application finds in
        its data folder at start. `environment` holds NAME=value entries that the application gets
        in place of the benchmark's own (another DISPLAY, no audio device). */
    IdleProcess (const std::filesystem::path& executable, const std::string& lockName, const std::string& preferences = {},
                 const std::vector<std::string>& environment = {});
    ~IdleProcess();

    IdleProcess (const IdleProcess&) = delete;
    IdleProcess& operator= (const IdleProcess&) = delete;

    /** Empty when the process runs; otherwise why it does not. */
    const std::string& failure() const { return problem; }
    bool running();

    /** User plus system time of the whole process so far, in clock ticks; nothing once it ended. */
    std::optional<long long> cpuTicks() const;
    static long ticksPerSecond();

    /** Context switches so far: each is a thread going to sleep (or put aside), so these count how
        often the process was woken. Nothing once it ended. */
    struct Wakeups
    {
        long long all = 0;   // every thread that runs now
        long long main = 0;  // the main thread, the framework's message thread
        long long timer = 0; // the framework's timer thread ("JUCE Timer")
    };
    std::optional<Wakeups> wakeups() const;

    /** How the process ended, as waitpid reports it; nothing while it runs, or when that was lost. */
    std::optional<int> exitStatus() const { return endStatus; }

    /** Whether a running process holds the framework's single-instance lock of that application:
        one for the whole machine, taken by the builds that allowed one instance per machine. */
    static bool lockHeld (const std::string& lockName);

    /** The orderly quit (both applications turn SIGTERM into it); false when it did not end in time. */
    bool quit (std::chrono::seconds timeout);

    /** The end of what the process printed, for an error message. */
    std::string outputTail() const;

    /** The machine's load average over the last minute, as the kernel reports it. */
    static double machineLoad();

private:
    bool waitForExit (std::chrono::steady_clock::time_point deadline);

    TemporaryFolder home { "mup-idle-bench" };
    pid_t child = -1;
    bool exited = false;
    std::optional<int> endStatus;
    std::string problem;
};

} // namespace mup::bench
