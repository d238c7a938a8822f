/*
 * Starts a child with posix_spawnp from raw argument bytes, its standard output and error
 * truncated into stdout.txt and stderr.txt of the log folder, and follows it by pid. running reaps
 * the child with a non-blocking waitpid and keeps its status, and waitForExit, sendSignal and the
 * destructor all build on it; once reaped, the pid is not polled again. run wraps the whole cycle
 * for a short helper inside a temporary folder.
 */
#include "AppProcess.h"

#include "TimeLimits.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace mup::app::e2e
{
namespace
{
std::vector<std::string> bytesOf (const juce::StringArray& argv)
{
    std::vector<std::string> args;
    for (const auto& a : argv)
        args.push_back (a.toStdString());
    return args;
}

pid_t spawn (std::vector<std::string> args, const juce::File& out, const juce::File& err)
{
    // The pointers point into `args`, which is taken by value and lives until posix_spawnp has
    // copied them; the list must end with nullptr.
    std::vector<char*> pointers;
    for (auto& a : args)
        pointers.push_back (a.data());
    pointers.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // Descriptors 1 and 2 are opened in the child only, so the test's own output is untouched.
    posix_spawn_file_actions_addopen (&actions, 1, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawnp searches PATH for the first argument; on failure pid stays -1, so started() and
    // running() are false.
    if (posix_spawnp (&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}
} // namespace

AppProcess::AppProcess (const juce::StringArray& argv, const juce::File& logFolder)
    : AppProcess (bytesOf (argv), logFolder)
{
}

AppProcess::AppProcess (const std::vector<std::string>& argv, const juce::File& logFolder)
    : logs (logFolder)
{
    logs.createDirectory();
    pid = spawn (argv, logs.getChildFile ("stdout.txt"), logs.getChildFile ("stderr.txt"));
}

AppProcess::~AppProcess()
{
    if (running())
    {
        ::kill (pid, SIGKILL);
        waitForExit (5000);
    }
}

bool AppProcess::running()
{
    if (pid <= 0 || ended)
        return false;
    int s = 0;
    // A result equal to pid means the child was reaped and its status kept; 0 means it still runs;
    // -1 returns false without setting `ended`, so waitForExit then gives nothing.
    const auto r = ::waitpid (pid, &s, WNOHANG);
    if (r == pid)
    {
        ended = true;
        status = s;
        return false;
    }
    return r == 0;
}

std::optional<int> AppProcess::waitForExit (int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (test::scaledMs (timeoutMs));
    while (running() && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (20);
    // A child ended by a signal is `ended` but not WIFEXITED, so it also gives nothing.
    if (! ended || ! WIFEXITED (status))
        return std::nullopt;
    return WEXITSTATUS (status);
}

void AppProcess::sendSignal (int signal)
{
    if (running())
        ::kill (pid, signal);
}

juce::String AppProcess::errors() const
{
    return logs.getChildFile ("stderr.txt").loadFileAsString();
}

int AppProcess::run (const juce::StringArray& argv, int timeoutMs, juce::String* output)
{
    // createTempFile only names a path; the constructor's createDirectory makes the folder.
    const auto folder = juce::File::createTempFile ("tool");
    AppProcess tool (argv, folder);
    const auto result = tool.waitForExit (timeoutMs);
    if (output != nullptr)
        *output = folder.getChildFile ("stdout.txt").loadFileAsString();
    folder.deleteRecursively();
    // -1 stands for a helper that could not start, ran past the time or died by a signal.
    return result.value_or (-1);
}

} // namespace mup::app::e2e
