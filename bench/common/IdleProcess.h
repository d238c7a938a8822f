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

namespace mup::bench
{

class IdleProcess
{
public:
    /** `lockName` is the application's name as the framework files its lock ("MUP Chords"). */
    IdleProcess (const std::filesystem::path& executable, const std::string& lockName);
    ~IdleProcess();

    IdleProcess (const IdleProcess&) = delete;
    IdleProcess& operator= (const IdleProcess&) = delete;

    /** Empty when the process runs; otherwise why it does not. */
    const std::string& failure() const { return problem; }
    bool running();

    /** User plus system time of the whole process so far, in clock ticks; nothing once it ended. */
    std::optional<long long> cpuTicks() const;
    static long ticksPerSecond();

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
    std::string problem;
};

} // namespace mup::bench
