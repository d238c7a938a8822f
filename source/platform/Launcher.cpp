// The launcher seam and its two implementations.
#include "platform/Launcher.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <cstdint>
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
// lists are laid out before the fork, and the children below use system calls only.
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
    }

    bool empty() const { return storage.empty() || storage[0].empty(); }
    char* const* get() { return pointers.data(); }

    std::vector<std::string> storage;
    std::vector<char*> pointers;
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

void report (int fd, int code)
{
    [[maybe_unused]] auto n = write (fd, &code, sizeof (code));
}

[[noreturn]] void execOrReport (Argv& argv, int reportFd)
{
    execvp (argv.get()[0], argv.get());
    report (reportFd, errno == 0 ? ENOEXEC : errno);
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

// Runs the installer as a child of this (detached) process and tells the starter, through the
// report pipe, whether it failed within the settling time; then waits for it to end and runs what
// comes afterwards.
[[noreturn]] void superviseInstaller (Argv& program, Argv& afterwards, int settleMs, int pauseMs, int reportFd)
{
    const auto deadline = monotonicMs() + settleMs;
    const pid_t installer = fork();
    if (installer < 0)
    {
        report (reportFd, errno);
        _exit (1);
    }
    if (installer == 0)
        execOrReport (program, reportFd);

    int status = 0;
    bool ended = false;
    for (;;)
    {
        const pid_t got = waitpid (installer, &status, WNOHANG);
        if (got == installer || (got < 0 && errno != EINTR))
        {
            ended = got == installer;
            break;
        }
        if (monotonicMs() >= deadline)
            break;
        sleepMs (10);
    }
    if (ended && ! (WIFEXITED (status) && WEXITSTATUS (status) == 0))
    {
        report (reportFd, ECHILD);
        _exit (1);
    }
    close (reportFd);

    while (! ended)
    {
        const pid_t got = waitpid (installer, &status, 0);
        ended = got == installer || (got < 0 && errno != EINTR);
    }
    if (afterwards.empty())
        _exit (0);
    sleepMs (pauseMs);
    execvp (afterwards.get()[0], afterwards.get());
    _exit (127);
}

[[noreturn]] void waitForThenExec (pid_t pid, Argv& program, int reportFd)
{
    close (reportFd);
    constexpr int kStepMs = 200, kLimitMs = 60000;
    for (int waited = 0; waited < kLimitMs; waited += kStepMs)
    {
        if (kill (pid, 0) != 0 && errno == ESRCH)
            break;
        sleepMs (kStepMs);
    }
    execvp (program.get()[0], program.get());
    _exit (127);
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
bool spawnDetached (Mode mode, const juce::StringArray& arguments, const juce::StringArray& then = {},
                    int settleMs = 0, int pauseMs = 0, pid_t waitFor = 0)
{
    Argv program (arguments), afterwards (then);
    if (program.empty())
        return false;
    const int limit = descriptorLimit();

    int pipeEnds[2];
    if (pipe (pipeEnds) != 0)
        return false;
    fcntl (pipeEnds[0], F_SETFD, FD_CLOEXEC);
    fcntl (pipeEnds[1], F_SETFD, FD_CLOEXEC);

    const pid_t child = fork();
    if (child < 0)
    {
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        return false;
    }
    if (child == 0)
    {
        close (pipeEnds[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0)
        {
            report (pipeEnds[1], errno);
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
                waitForThenExec (waitFor, program, pipeEnds[1]);
        }
        _exit (1);
    }

    close (pipeEnds[1]);
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    int error = 0;
    ssize_t got;
    do
        got = read (pipeEnds[0], &error, sizeof (error));
    while (got < 0 && errno == EINTR);
    close (pipeEnds[0]);
    return got == 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// A program that can only be tried once this process has gone is checked as far as can be now.
bool isExecutableFile (const juce::String& path)
{
    struct stat info
    {
    };
    const auto raw = path.toStdString();
    return juce::File::isAbsolutePath (path) && stat (raw.c_str(), &info) == 0 && S_ISREG (info.st_mode)
           && access (raw.c_str(), X_OK) == 0;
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
    return spawnDetached (Mode::Now, openerArguments (file.getFullPathName()));
#else
    return file.startAsProcess();
#endif
}

bool SystemLauncher::openLink (const juce::String& url)
{
    if (! isWebLink (url))
        return false;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return spawnDetached (Mode::Now, openerArguments (url.trim()));
#else
    return juce::URL (url.trim()).launchInDefaultBrowser();
#endif
}

bool SystemLauncher::revealFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
#if JUCE_MAC
    return spawnDetached (Mode::Now, { "open", "-R", file.getFullPathName() });
#elif JUCE_LINUX || JUCE_BSD
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return spawnDetached (Mode::Now, openerArguments (folder.getFullPathName()));
#else
    file.revealToUser();
    return true;
#endif
}

bool SystemLauncher::startProgram (const juce::StringArray& arguments)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return spawnDetached (Mode::Now, arguments);
#else
    juce::ChildProcess process;
    return process.start (arguments, 0);
#endif
}

bool SystemLauncher::startInstaller (const InstallerStart& start)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return spawnDetached (Mode::Installer, start.program, start.afterwards, std::max (0, start.settleMs),
                          std::max (0, start.pauseMs));
#else
    return startProgram (start.program);
#endif
}

bool SystemLauncher::startWhenGone (int pid, const juce::StringArray& arguments)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    if (pid <= 0 || arguments.isEmpty() || ! isExecutableFile (arguments[0]))
        return false;
    return spawnDetached (Mode::WhenGone, arguments, {}, 0, 0, (pid_t) pid);
#else
    juce::ignoreUnused (pid, arguments);
    return false;
#endif
}

bool RecordingLauncher::record (Request request)
{
    requests.push_back (std::move (request));
    return result;
}

bool RecordingLauncher::openFile (const juce::File& file) { return record ({ Kind::OpenFile, { file.getFullPathName() } }); }
bool RecordingLauncher::openLink (const juce::String& url) { return record ({ Kind::OpenLink, { url } }); }
bool RecordingLauncher::revealFile (const juce::File& file) { return record ({ Kind::RevealFile, { file.getFullPathName() } }); }
bool RecordingLauncher::startProgram (const juce::StringArray& arguments) { return record ({ Kind::StartProgram, arguments }); }

bool RecordingLauncher::startInstaller (const InstallerStart& start)
{
    return record ({ Kind::StartInstaller, start.program, start.afterwards, start.settleMs });
}

bool RecordingLauncher::startWhenGone (int pid, const juce::StringArray& arguments)
{
    return record ({ Kind::StartWhenGone, arguments, {}, 0, pid });
}

ScopedLauncher::ScopedLauncher (Launcher& replacement)
    : previous (launcherOverride())
{
    launcherOverride() = &replacement;
}

ScopedLauncher::~ScopedLauncher() { launcherOverride() = previous; }
} // namespace mup::platform
