/*
 * Builds the environment a child gets, starts children with posix_spawnp and ends them. spawnChild
 * and endChild work on the pid alone, and environmentWith reads the global environ.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace mup::bench
{

std::vector<std::string> environmentWith (const std::vector<std::string>& replacements, const std::vector<std::string>& dropped)
{
    std::vector<std::string> out;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        // The name keeps its '=', so a replacement for HOME= does not match HOMEDIR=.
        const auto name = entry.substr (0, entry.find ('=') + 1);
        bool left = false;
        for (const auto& r : replacements)
            left = left || r.rfind (name, 0) == 0;
        for (const auto& d : dropped)
            left = left || name == d + "=";
        if (! left)
            out.push_back (entry);
    }
    // The replacements are appended after the kept entries, whether or not the name was there
    // before.
    out.insert (out.end(), replacements.begin(), replacements.end());
    return out;
}

pid_t spawnChild (const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::filesystem::path& outputFile, int extraFd)
{
    if (argv.empty())
        return -1;
    // The copies give writable buffers for the char* arrays posix_spawnp takes; both arrays end
    // with a null.
    std::vector<std::string> args (argv), env (environment);
    std::vector<char*> argp, envp;
    for (auto& a : args)
        argp.push_back (a.data());
    argp.push_back (nullptr);
    for (auto& e : env)
        envp.push_back (e.data());
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const auto out = outputFile.empty() ? std::filesystem::path ("/dev/null") : outputFile;
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in order, so errors go to the file stdout was just opened on.
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2 (&actions, extraFd, 3);
    pid_t pid = -1;
    // After a failed spawn pid is not to be relied on, so it is reset to -1.
    if (posix_spawnp (&pid, args.front().c_str(), &actions, nullptr, argp.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

void endChild (pid_t pid, std::chrono::milliseconds grace)
{
    // Non-positive pids are skipped, since kill would then signal a process group or every
    // process.
    if (pid <= 0)
        return;
    ::kill (pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (::waitpid (pid, nullptr, WNOHANG) == 0)
    {
        // Polled every 10 ms; past the deadline the child is killed and reaped with a blocking
        // wait.
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

} // namespace mup::bench
