/*
 * Runs one application as a child under a temporary HOME. Before the child starts, it may write
 * the preferences file and waits up to a minute for the lock to be free. While the child runs, its
 * processor time and context switches are read from /proc. waitForExit reaps the child once and
 * records its status; running, quit and the destructor go through it, and after that cpuTicks and
 * wakeups return nothing.
 */
#include "IdleProcess.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

namespace mup::bench
{
namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a launch waits for another instance to release the lock before giving up.
constexpr auto kLockTimeout = std::chrono::seconds (60);

/** Waits until no process holds the framework's lock file of that application; false when one
    still does at the deadline. */
bool waitForFreeLock (const std::string& lockName)
{
    const auto deadline = Clock::now() + kLockTimeout;
    while (IdleProcess::lockHeld (lockName))
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return true;
}

} // namespace

bool IdleProcess::lockHeld (const std::string& lockName)
{
    // /var/tmp when it exists, else /tmp; a missing lock file means no lock is held.
    const fs::path folder = fs::is_directory ("/var/tmp") ? "/var/tmp" : "/tmp";
    const auto lockFile = folder / ("juceAppLock_" + lockName);
    const int fd = ::open (lockFile.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct flock lock
    {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // The zeroed start and length make F_GETLK ask about the whole file; F_UNLCK means no lock
    // conflicts, and a failing call also counts as free.
    const bool free = ::fcntl (fd, F_GETLK, &lock) != 0 || lock.l_type == F_UNLCK;
    ::close (fd);
    return ! free;
}

IdleProcess::IdleProcess (const fs::path& executable, const std::string& lockName, const std::string& preferences,
                          const std::vector<std::string>& environment)
{
    // Each failure sets problem and returns with child at -1, which running and the queries treat
    // as not running.
    if (home.path().empty())
    {
        problem = "cannot create a home folder";
        return;
    }
    if (! preferences.empty())
    {
        // The data folder the applications use on Linux when XDG_CONFIG_HOME is not set.
        const auto folder = home.path() / ".config" / "MUP_Chords";
        std::error_code error;
        fs::create_directories (folder, error);
        std::ofstream file (folder / "preferences.json");
        file << preferences;
        // A folder error or a failed write stops the launch before the child starts.
        if (error || ! file.flush())
        {
            problem = "cannot write the preferences file in " + folder.string();
            return;
        }
    }

    if (! waitForFreeLock (lockName))
    {
        problem = "another " + lockName + " kept running, and only one may run on a machine";
        return;
    }

    // The settings folders follow HOME alone, so no run sees the user's files.
    auto replacements = environment;
    replacements.push_back ("HOME=" + home.path().string());
    // Output and errors go to output.log in the home folder, which outputTail reads.
    child = spawnChild ({ executable.string() }, environmentWith (replacements, { "XDG_CONFIG_HOME", "XDG_DATA_HOME" }),
                        home.path() / "output.log");
    if (child <= 0)
    {
        child = -1;
        problem = "could not start " + executable.string();
    }
}

IdleProcess::~IdleProcess()
{
    // SIGKILL rather than SIGTERM, then up to ten seconds to reap it.
    if (running())
    {
        ::kill (child, SIGKILL);
        waitForExit (Clock::now() + std::chrono::seconds (10));
    }
}

bool IdleProcess::running()
{
    if (child <= 0 || exited)
        return false;
    // A deadline of now makes waitForExit a single non-blocking poll, which also reaps a child
    // that has ended.
    return ! waitForExit (Clock::now());
}

std::optional<long long> IdleProcess::cpuTicks() const
{
    if (child <= 0 || exited)
        return std::nullopt;
    std::ifstream file ("/proc/" + std::to_string (child) + "/stat");
    std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks; the fields are counted after it.
    const auto close = text.rfind (')');
    if (close == std::string::npos)
        return std::nullopt;
    // Plus two skips the ')' and the blank before the state field.
    std::istringstream fields (text.substr (close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // After the name: state is field 3, utime field 14 and stime field 15 of the whole line.
    for (int index = 3; index <= 15 && fields >> field; ++index)
    {
        if (index == 14)
            utime = std::stoll (field);
        else if (index == 15)
            stime = std::stoll (field);
    }
    // A short line leaves the stream failed, so nothing is returned rather than a partial sum.
    if (! fields)
        return std::nullopt;
    return utime + stime;
}

std::optional<IdleProcess::Wakeups> IdleProcess::wakeups() const
{
    if (child <= 0 || exited)
        return std::nullopt;
    const auto countOf = [] (const fs::path& status) -> std::optional<long long> {
        std::ifstream file (status);
        std::string line;
        long long total = 0;
        int found = 0;
        while (std::getline (file, line))
            for (const char* field : { "voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:" })
                if (line.rfind (field, 0) == 0)
                {
                    total += std::atoll (line.c_str() + std::char_traits<char>::length (field));
                    ++found;
                }
        // Both counters must be found; a status file that vanished mid-read yields nothing.
        return found == 2 ? std::optional<long long> (total) : std::nullopt;
    };
    const fs::path tasks = "/proc/" + std::to_string (child) + "/task";
    Wakeups counts;
    std::error_code error;
    for (const auto& task : fs::directory_iterator (tasks, error))
    {
        const auto count = countOf (task.path() / "status");
        if (! count)
            continue; // a thread that ended meanwhile
        counts.all += *count;
        // The thread whose id equals the pid is the main thread.
        if (task.path().filename() == std::to_string (child))
            counts.main = *count;
        std::ifstream name (task.path() / "comm");
        std::string comm;
        if (std::getline (name, comm) && comm == "JUCE Timer")
            counts.timer += *count;
    }
    // An unreadable task folder or no counted thread means the process is gone.
    if (error || counts.all == 0)
        return std::nullopt;
    return counts;
}

long IdleProcess::ticksPerSecond()
{
    // The unit of the utime and stime fields that cpuTicks sums.
    return ::sysconf (_SC_CLK_TCK);
}

bool IdleProcess::quit (std::chrono::seconds timeout)
{
    if (! running())
        return true;
    ::kill (child, SIGTERM);
    return waitForExit (Clock::now() + timeout);
}

std::string IdleProcess::outputTail() const
{
    std::ifstream file (home.path() / "output.log");
    std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    // The cut may fall inside a UTF-8 sequence; endedAtStart turns such bytes into '?'.
    if (text.size() > 600)
        text = "..." + text.substr (text.size() - 600);
    return text.empty() ? "(no output)" : text;
}

double IdleProcess::machineLoad()
{
    std::ifstream file ("/proc/loadavg");
    double load = 0;
    // A failed read leaves 0.
    file >> load;
    return load;
}

bool IdleProcess::waitForExit (Clock::time_point deadline)
{
    while (! exited)
    {
        int status = 0;
        // With WNOHANG this is 0 while the child runs and its pid once it has ended.
        const pid_t r = ::waitpid (child, &status, WNOHANG);
        if (r == child)
            endStatus = status;
        // An error other than an interrupted call, such as a child already reaped, also counts as
        // ended, with no status.
        if (r == child || (r < 0 && errno != EINTR))
            exited = true;
        else if (Clock::now() >= deadline)
            return false;
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

} // namespace mup::bench
