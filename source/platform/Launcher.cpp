// The launcher seam and its two implementations.
#include "platform/Launcher.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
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
// Double fork: the grandchild runs the program and is adopted by init, so nothing is left to reap;
// a close-on-exec pipe carries errno back when exec fails, and stays silent when it succeeds.
bool spawnDetached (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    std::vector<std::string> storage;
    storage.reserve ((size_t) arguments.size());
    for (const auto& a : arguments)
        storage.push_back (a.toStdString());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    int report[2];
    if (pipe (report) != 0)
        return false;
    fcntl (report[1], F_SETFD, FD_CLOEXEC);

    const pid_t child = fork();
    if (child < 0)
    {
        close (report[0]);
        close (report[1]);
        return false;
    }
    if (child == 0)
    {
        close (report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0)
        {
            const int error = errno;
            [[maybe_unused]] auto n = write (report[1], &error, sizeof (error));
            _exit (1);
        }
        if (grandchild > 0)
            _exit (0);

        const int devNull = open ("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            dup2 (devNull, 0);
            dup2 (devNull, 1);
            dup2 (devNull, 2);
        }
        execvp (argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] auto n = write (report[1], &error, sizeof (error));
        _exit (127);
    }

    close (report[1]);
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    int error = 0;
    ssize_t got;
    do
        got = read (report[0], &error, sizeof (error));
    while (got < 0 && errno == EINTR);
    close (report[0]);
    return got == 0 && WIFEXITED (status) && WEXITSTATUS (status) == 0;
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
    return spawnDetached (openerArguments (file.getFullPathName()));
#else
    return file.startAsProcess();
#endif
}

bool SystemLauncher::openLink (const juce::String& url)
{
    if (! isWebLink (url))
        return false;
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return spawnDetached (openerArguments (url.trim()));
#else
    return juce::URL (url.trim()).launchInDefaultBrowser();
#endif
}

bool SystemLauncher::revealFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
#if JUCE_MAC
    return spawnDetached ({ "open", "-R", file.getFullPathName() });
#elif JUCE_LINUX || JUCE_BSD
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return spawnDetached (openerArguments (folder.getFullPathName()));
#else
    file.revealToUser();
    return true;
#endif
}

bool SystemLauncher::startProgram (const juce::StringArray& arguments)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return spawnDetached (arguments);
#else
    juce::ChildProcess process;
    return process.start (arguments, 0);
#endif
}

bool RecordingLauncher::record (Kind kind, juce::StringArray arguments)
{
    requests.push_back ({ kind, std::move (arguments) });
    return result;
}

bool RecordingLauncher::openFile (const juce::File& file) { return record (Kind::OpenFile, { file.getFullPathName() }); }
bool RecordingLauncher::openLink (const juce::String& url) { return record (Kind::OpenLink, { url }); }
bool RecordingLauncher::revealFile (const juce::File& file) { return record (Kind::RevealFile, { file.getFullPathName() }); }
bool RecordingLauncher::startProgram (const juce::StringArray& arguments) { return record (Kind::StartProgram, arguments); }

ScopedLauncher::ScopedLauncher (Launcher& replacement)
    : previous (launcherOverride())
{
    launcherOverride() = &replacement;
}

ScopedLauncher::~ScopedLauncher() { launcherOverride() = previous; }
} // namespace mup::platform
