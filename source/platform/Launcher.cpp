// The launcher seam and its two implementations.
#include "platform/Launcher.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mup::platform
{
namespace
{
Launcher*& launcherOverride()
{
    static Launcher* current = nullptr;
    return current;
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// Everything between fork and exec may only make async-signal-safe calls: this process has other
// threads, and one of them may hold a lock of the allocator at the moment of the fork. So argument
// lists are laid out, and programs found in PATH, before the fork, and the children below use
// system calls only.
struct Argv
{
    explicit Argv (const juce::StringArray& arguments)
    {
        storage.reserve ((size_t) arguments.size());
        for (const auto& a : arguments)
            storage.push_back (a.toStdString());
        for (auto& s : storage)
            pointers.push_back (s.data());
        pointers.push_back (nullptr);
        if (! storage.empty())
            path = findProgram (storage[0]);
    }

    // Nothing that could be executed: no program, or a name not found in PATH.
    bool empty() const { return path.empty(); }
    const char* file() const { return path.c_str(); }
    char* const* get() { return pointers.data(); }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
    std::string path;

private:
    // A name with a slash is the program's path. A bare name is looked up in PATH as a shell would,
    // but here, so that exec is given a path and exec's own lookup, which hands a file without a
    // recognised header to /bin/sh, never runs.
    static std::string findProgram (const std::string& name)
    {
        if (name.empty() || name.find ('/') != std::string::npos)
            return name;
        const char* variable = std::getenv ("PATH");
        const std::string folders = variable != nullptr && *variable != 0 ? variable : "/usr/local/bin:/usr/bin:/bin";
        for (size_t start = 0; start <= folders.size();)
        {
            const auto end = std::min (folders.find (':', start), folders.size());
            const auto folder = folders.substr (start, end - start);
            start = end + 1;
            // An empty entry means the working folder, a relative one depends on it: neither is
            // where a program the user meant is found.
            if (folder.empty() || folder[0] != '/')
                continue;
            const auto candidate = folder + "/" + name;
            struct stat info
            {
            };
            if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }
};

int descriptorLimit()
{
    const long limit = sysconf (_SC_OPEN_MAX);
    return limit > 0 && limit < (1L << 20) ? (int) limit : (1 << 20);
}

void closeRange (int from, int to, int limit)
{
    if (from > to)
        return;
#if defined(SYS_close_range)
    if (syscall (SYS_close_range, (unsigned int) from, (unsigned int) to, 0u) == 0)
        return;
#endif
    for (int fd = from; fd <= to && fd < limit; ++fd)
        close (fd);
}

// The program started must not hold this process's files, sockets or pipes open (the framework
// opens files without close-on-exec), so everything above the standard streams goes, but `keep`:
// the report pipe, which closes by itself on exec.
void closeDescriptorsAbove2 (int keep, int limit)
{
    closeRange (3, keep - 1, limit);
    closeRange (keep + 1, std::numeric_limits<int>::max(), limit);
}

void becomeDetached (int keep, int limit)
{
    const int devNull = open ("/dev/null", O_RDWR);
    if (devNull >= 0)
    {
        dup2 (devNull, 0);
        dup2 (devNull, 1);
        dup2 (devNull, 2);
    }
    closeDescriptorsAbove2 (keep, limit);

    // Ignored signals and the signal mask survive exec; the new program starts with neither.
    signal (SIGPIPE, SIG_DFL);
    signal (SIGCHLD, SIG_DFL);
    sigset_t none;
    sigemptyset (&none);
    sigprocmask (SIG_SETMASK, &none, nullptr);
}

// What the report pipe carries when a start failed: one record, written in one piece (a pipe
// never splits so small a write). The first record tells: a failed exec is reported before the
// installer's supervisor reports that it ended.
struct Report
{
    int kind = 0; // a StartFailure::Kind
    int error = 0;
};

void report (int fd, StartFailure::Kind kind, int error)
{
    if (fd >= 0)
    {
        const Report record { (int) kind, error };
        [[maybe_unused]] auto n = write (fd, &record, sizeof (record));
    }
}

[[noreturn]] void execOrReport (Argv& argv, int reportFd)
{
    execv (argv.file(), argv.get());
    report (reportFd, StartFailure::Kind::cannotRun, errno == 0 ? ENOEXEC : errno);
    _exit (127);
}

std::int64_t monotonicMs()
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (std::int64_t) now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

void sleepMs (int ms)
{
    timespec pause { ms / 1000, (long) (ms % 1000) * 1000000L };
    while (nanosleep (&pause, &pause) != 0 && errno == EINTR)
    {
    }
}

enum class Start
{
    Failed, // not executed, or ended with a failure within the settling time
    Ended,  // ended successfully within the settling time
    Running // still running when the settling time ended
};

// Runs `program` as a child of this (detached) process and waits at most `settleMs` to see whether
// it failed. A failed exec reaches `reportFd` as errno when one is given.
Start runAndSettle (Argv& program, int settleMs, int reportFd, pid_t& child)
{
    const auto deadline = monotonicMs() + settleMs;
    child = fork();
    if (child < 0)
        return Start::Failed;
    if (child == 0)
        execOrReport (program, reportFd);

    for (;;)
    {
        int status = 0;
        const pid_t got = waitpid (child, &status, WNOHANG);
        if (got == child)
            return WIFEXITED (status) && WEXITSTATUS (status) == 0 ? Start::Ended : Start::Failed;
        if (got < 0 && errno != EINTR)
            return Start::Running;
        if (monotonicMs() >= deadline)
            return Start::Running;
        sleepMs (10);
    }
}

// Runs the installer as a child of this (detached) process and tells the starter, through the
// report pipe, whether it failed within the settling time; then waits for it to end and runs what
// comes afterwards.
[[noreturn]] void superviseInstaller (Argv& program, Argv& afterwards, int settleMs, int pauseMs, int reportFd)
{
    pid_t installer = 0;
    const auto start = runAndSettle (program, settleMs, reportFd, installer);
    if (start == Start::Failed)
    {
        if (installer < 0)
            report (reportFd, StartFailure::Kind::noProcess, errno);
        else
            report (reportFd, StartFailure::Kind::failed, 0);
        _exit (1);
    }
    close (reportFd);

    for (bool ended = start == Start::Ended; ! ended;)
    {
        int status = 0;
        const pid_t got = waitpid (installer, &status, 0);
        ended = got == installer || (got < 0 && errno != EINTR);
    }
    if (afterwards.empty())
        _exit (0);
    sleepMs (pauseMs);
    execv (afterwards.file(), afterwards.get());
    _exit (127);
}

// Waits for process `pid` to go, then starts the replacement; `previous` (may be empty) is the
// program it replaced: deleted once the replacement has started, put back and started when it has
// not.
[[noreturn]] void replaceWhenGone (pid_t pid, Argv& program, const std::string& previous, int settleMs, int reportFd)
{
    close (reportFd);
    constexpr int kStepMs = 200, kLimitMs = 60000;
    for (int waited = 0; waited < kLimitMs; waited += kStepMs)
    {
        if (kill (pid, 0) != 0 && errno == ESRCH)
            break;
        sleepMs (kStepMs);
    }
    if (previous.empty())
        execOrReport (program, -1);

    pid_t child = 0;
    if (runAndSettle (program, settleMs, -1, child) != Start::Failed)
    {
        unlink (previous.c_str());
        _exit (0);
    }
    if (rename (previous.c_str(), program.file()) != 0)
        _exit (1);
    execv (program.file(), program.get());
    _exit (127);
}

int makeReportPipe (int ends[2])
{
#if JUCE_MAC
    // No pipe2 here: the ends are marked as soon as they exist.
    if (pipe (ends) != 0)
        return -1;
    fcntl (ends[0], F_SETFD, FD_CLOEXEC);
    fcntl (ends[1], F_SETFD, FD_CLOEXEC);
    return 0;
#else
    return pipe2 (ends, O_CLOEXEC);
#endif
}

enum class Mode
{
    Now,
    Installer,
    WhenGone
};

// Double fork: the grandchild is adopted by init, so nothing is left to reap. A close-on-exec pipe
// carries errno back when exec fails (or a code when the installer failed while settling) and
// reaches its end without a byte once the program runs.
bool spawnDetached (StartFailure& failure, Mode mode, const juce::StringArray& arguments, const juce::StringArray& then = {},
                    int settleMs = 0, int pauseMs = 0, pid_t waitFor = 0, const std::string& previous = {})
{
    const auto fail = [&failure] (StartFailure::Kind kind, int error) {
        failure = { kind, error };
        return false;
    };
    Argv program (arguments), afterwards (then);
    if (program.empty() || (! then.isEmpty() && afterwards.empty()))
        return fail (StartFailure::Kind::cannotRun, ENOENT);
    const int limit = descriptorLimit();

    // Close-on-exec from the start: a program another thread starts meanwhile must not hold the
    // write end, or this read would wait for that program to end.
    int pipeEnds[2];
    if (makeReportPipe (pipeEnds) != 0)
        return fail (StartFailure::Kind::noProcess, errno);

    const pid_t child = fork();
    if (child < 0)
    {
        const int error = errno;
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        return fail (StartFailure::Kind::noProcess, error);
    }
    if (child == 0)
    {
        close (pipeEnds[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0)
        {
            report (pipeEnds[1], StartFailure::Kind::noProcess, errno);
            _exit (1);
        }
        if (grandchild > 0)
            _exit (0);

        becomeDetached (pipeEnds[1], limit);
        switch (mode)
        {
            case Mode::Now:
                execOrReport (program, pipeEnds[1]);
            case Mode::Installer:
                superviseInstaller (program, afterwards, settleMs, pauseMs, pipeEnds[1]);
            case Mode::WhenGone:
                replaceWhenGone (waitFor, program, previous, settleMs, pipeEnds[1]);
        }
        _exit (1);
    }

    close (pipeEnds[1]);
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    Report record;
    ssize_t got;
    do
        got = read (pipeEnds[0], &record, sizeof (record));
    while (got < 0 && errno == EINTR);
    close (pipeEnds[0]);
    if (got == (ssize_t) sizeof (record))
        return fail ((StartFailure::Kind) record.kind, record.error);
    if (got != 0 || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return fail (StartFailure::Kind::noProcess, 0);
    failure = {};
    return true;
}

// A program that can only be tried once this process has gone is checked as far as can be now:
// 0 when it is an executable file given by its full path, else the error exec would give.
int whyNotExecutable (const juce::String& path)
{
    struct stat info
    {
    };
    const auto raw = path.toStdString();
    if (! juce::File::isAbsolutePath (path))
        return ENOENT;
    if (stat (raw.c_str(), &info) != 0)
        return errno;
    if (! S_ISREG (info.st_mode))
        return EACCES;
    return access (raw.c_str(), X_OK) == 0 ? 0 : errno;
}
#endif
} // namespace

Launcher& launcher()
{
    if (auto* replacement = launcherOverride())
        return *replacement;
    static SystemLauncher system;
    return system;
}

bool isWebLink (const juce::String& url)
{
    const auto lower = url.trim().toLowerCase();
    return (lower.startsWith ("https://") || lower.startsWith ("http://")) && ! url.containsAnyOf ("\r\n");
}

juce::StringArray SystemLauncher::openerArguments (const juce::String& target)
{
#if JUCE_MAC
    return { "open", target };
#else
    return { "xdg-open", target };
#endif
}

bool SystemLauncher::openFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return false;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    StartFailure unused;
    return spawnDetached (unused, Mode::Now, openerArguments (file.getFullPathName()));
#else
    return file.startAsProcess();
#endif
}

bool SystemLauncher::openLink (const juce::String& url)
{
    if (! isWebLink (url))
        return false;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    StartFailure unused;
    return spawnDetached (unused, Mode::Now, openerArguments (url.trim()));
#else
    return juce::URL (url.trim()).launchInDefaultBrowser();
#endif
}

bool SystemLauncher::revealFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    StartFailure unused;
#endif
#if JUCE_MAC
    return spawnDetached (unused, Mode::Now, { "open", "-R", file.getFullPathName() });
#elif JUCE_LINUX || JUCE_BSD
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return spawnDetached (unused, Mode::Now, openerArguments (folder.getFullPathName()));
#else
    file.revealToUser();
    return true;
#endif
}

bool SystemLauncher::startProgram (const juce::StringArray& arguments, StartFailure* failure)
{
    StartFailure unused;
    auto& why = failure != nullptr ? *failure : unused;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return spawnDetached (why, Mode::Now, arguments);
#else
    juce::ChildProcess process;
    if (process.start (arguments, 0))
        return true;
    why = { StartFailure::Kind::cannotRun, 0 };
    return false;
#endif
}

bool SystemLauncher::startInstaller (const InstallerStart& start, StartFailure* failure)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    StartFailure unused;
    return spawnDetached (failure != nullptr ? *failure : unused, Mode::Installer, start.program, start.afterwards,
                          std::max (0, start.settleMs), std::max (0, start.pauseMs));
#else
    return startProgram (start.program, failure);
#endif
}

bool SystemLauncher::startWhenGone (const ReplacementStart& start, StartFailure* failure)
{
    StartFailure unused;
    auto& why = failure != nullptr ? *failure : unused;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto previous = start.previous.getFullPathName();
    if (start.waitFor <= 0 || (previous.isNotEmpty() && ! juce::File::isAbsolutePath (previous)))
    {
        why = { StartFailure::Kind::noProcess, EINVAL };
        return false;
    }
    if (const int error = start.program.isEmpty() ? ENOENT : whyNotExecutable (start.program[0]); error != 0)
    {
        why = { StartFailure::Kind::cannotRun, error };
        return false;
    }
    return spawnDetached (why, Mode::WhenGone, start.program, {}, std::max (0, start.settleMs), 0, (pid_t) start.waitFor,
                          previous.toStdString());
#else
    juce::ignoreUnused (start);
    why = { StartFailure::Kind::noProcess, 0 };
    return false;
#endif
}

bool RecordingLauncher::record (Request request, StartFailure* failureOut)
{
    request.thread = std::this_thread::get_id();
    requests.push_back (std::move (request));
    if (failureOut != nullptr)
        *failureOut = result ? StartFailure() : failure;
    return result;
}

bool RecordingLauncher::openFile (const juce::File& file) { return record ({ Kind::OpenFile, { file.getFullPathName() } }); }
bool RecordingLauncher::openLink (const juce::String& url) { return record ({ Kind::OpenLink, { url } }); }
bool RecordingLauncher::revealFile (const juce::File& file) { return record ({ Kind::RevealFile, { file.getFullPathName() } }); }

bool RecordingLauncher::startProgram (const juce::StringArray& arguments, StartFailure* failureOut)
{
    return record ({ Kind::StartProgram, arguments }, failureOut);
}

bool RecordingLauncher::startInstaller (const InstallerStart& start, StartFailure* failureOut)
{
    return record ({ Kind::StartInstaller, start.program, start.afterwards, start.settleMs }, failureOut);
}

bool RecordingLauncher::startWhenGone (const ReplacementStart& start, StartFailure* failureOut)
{
    return record ({ Kind::StartWhenGone, start.program, {}, start.settleMs, start.waitFor, start.previous }, failureOut);
}

ScopedLauncher::ScopedLauncher (Launcher& replacement)
    : previous (launcherOverride())
{
    launcherOverride() = &replacement;
}

ScopedLauncher::~ScopedLauncher() { launcherOverride() = previous; }
} // namespace mup::platform
