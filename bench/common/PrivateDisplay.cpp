/*
 * Starts a private Xvfb server and runs helper programs against it. The constructor makes a
 * cookie, then a server authority file, then Xvfb itself, whose number comes back over a pipe,
 * then a client authority file for that number. A failed step sets problem and returns, leaving
 * number at -1. run spawns a program and polls it until it ends or its deadline passes; sendKeys
 * and windowSize chain xdotool runs through it.
 */
#include "PrivateDisplay.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace mup::bench
{
namespace
{
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr auto kServerStartTimeout = std::chrono::seconds (20);

std::string readFile (const fs::path& file)
{
    std::ifstream in (file);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

} // namespace

PrivateDisplay::PrivateDisplay (int width, int height)
{
    if (folder.path().empty())
    {
        problem = "cannot create a folder for the display's cookie";
        return;
    }
    const auto serverAuth = folder.path() / "server";
    const auto clientAuth = folder.path() / "client";
    std::string cookie;
    // A failed run or output shorter than 32 characters stops here.
    if (run ({ "mcookie" }, std::chrono::seconds (10), &cookie) != 0 || cookie.size() < 32)
    {
        problem = "mcookie could not make a cookie (scripts/setup installs it)";
        return;
    }
    // Keeps exactly 32 characters, dropping the line end before the cookie goes on xauth's command
    // line.
    cookie = cookie.substr (0, 32);
    std::ofstream (serverAuth).flush();
    if (run ({ "xauth", "-q", "-f", serverAuth.string(), "add", ":0", ".", cookie }, std::chrono::seconds (10)) != 0)
    {
        problem = "xauth could not write the display's cookie (scripts/setup installs it)";
        return;
    }

    // -displayfd lets the server pick a free number itself and write it to the pipe.
    int pipeFds[2];
    if (::pipe (pipeFds) != 0)
    {
        problem = "cannot make a pipe for the display's number";
        return;
    }
    const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
    server = spawnChild ({ "Xvfb", "-displayfd", "3", "-auth", serverAuth.string(), "-screen", "0", screen, "-dpi", "96", "-nolisten",
                           "tcp", "-noreset" },
                         environmentWith ({}), folder.path() / "server.log", pipeFds[1]);
    ::close (pipeFds[1]);
    // A pid of zero or less counts as a failed start.
    if (server <= 0)
    {
        ::close (pipeFds[0]);
        problem = "Xvfb could not start (scripts/setup installs it)";
        return;
    }

    std::string text;
    const auto deadline = Clock::now() + kServerStartTimeout;
    ::fcntl (pipeFds[0], F_SETFL, O_NONBLOCK);
    // Reads until a full line arrives or 20 s pass. The parent's write end is already closed, so a
    // server that exits without writing makes read return 0 and ends the loop early. EAGAIN and
    // EINTR are retried after 20 ms.
    while (text.find ('\n') == std::string::npos && Clock::now() < deadline)
    {
        char buffer[32];
        const auto n = ::read (pipeFds[0], buffer, sizeof (buffer));
        if (n > 0)
            text.append (buffer, (size_t) n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            break;
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    ::close (pipeFds[0]);
    try
    {
        // stoi reads the leading digits, so a line "1" followed by a line end gives 1; empty or
        // non-numeric text throws and becomes -1.
        number = std::stoi (text);
    }
    catch (...)
    {
        number = -1;
    }
    if (number < 0)
    {
        problem = "Xvfb gave no display number: " + readFile (folder.path() / "server.log");
        return;
    }

    std::ofstream (clientAuth).flush();
    // The same cookie, now filed under the real display, e.g. ":1" when Xvfb wrote 1; clients read
    // this file through XAUTHORITY.
    if (run ({ "xauth", "-q", "-f", clientAuth.string(), "add", ":" + std::to_string (number), ".", cookie },
             std::chrono::seconds (10))
        != 0)
        problem = "xauth could not write the client's cookie";
}

PrivateDisplay::~PrivateDisplay()
{
    endChild (server);
}

std::vector<std::string> PrivateDisplay::environment() const
{
    // For number 3 this gives DISPLAY=:3, with XAUTHORITY pointing at the client file written in
    // the constructor.
    return { "DISPLAY=:" + std::to_string (number), "XAUTHORITY=" + (folder.path() / "client").string() };
}

std::optional<int> PrivateDisplay::run (const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                                        std::string* output) const
{
    const auto outputFile = folder.path() / "run.log";
    // Before a number exists, children get no display variables.
    const pid_t pid = spawnChild (argv, environmentWith (number >= 0 ? environment() : std::vector<std::string> {}), outputFile);
    if (pid <= 0)
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    for (;;)
    {
        // WNOHANG returns 0 while the child still runs, so the loop polls every 10 ms.
        const pid_t r = ::waitpid (pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return std::nullopt;
        // On timeout the child is ended and nothing is returned; its output is not read.
        if (Clock::now() > deadline)
        {
            endChild (pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    if (output != nullptr)
        *output = readFile (outputFile);
    return WIFEXITED (status) ? std::optional<int> (WEXITSTATUS (status)) : std::nullopt;
}

bool PrivateDisplay::sendKeys (const std::string& windowName, const std::vector<std::string>& keys) const
{
    std::string found;
    // The name becomes a pattern anchored at both ends, so only an exact title matches. --sync
    // makes xdotool wait for the window, within the 20 s given.
    if (run ({ "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + windowName + "$" }, std::chrono::seconds (20), &found)
        != 0)
        return false;
    const auto window = found.substr (0, found.find ('\n'));
    if (window.empty() || run ({ "xdotool", "windowfocus", "--sync", window }, std::chrono::seconds (10)) != 0)
        return false;
    std::vector<std::string> argv { "xdotool", "key", "--delay", "80" };
    argv.insert (argv.end(), keys.begin(), keys.end());
    return run (argv, std::chrono::seconds (10)) == 0;
}

std::optional<std::pair<int, int>> PrivateDisplay::windowSize (const std::string& windowName) const
{
    std::string found;
    // No --sync here, so a window not yet shown gives nothing at once.
    if (run ({ "xdotool", "search", "--onlyvisible", "--name", "^" + windowName + "$" }, std::chrono::seconds (10), &found) != 0)
        return std::nullopt;
    const auto window = found.substr (0, found.find ('\n'));
    std::string geometry;
    if (window.empty() || run ({ "xdotool", "getwindowgeometry", "--shell", window }, std::chrono::seconds (10), &geometry) != 0)
        return std::nullopt;
    int width = -1, height = -1;
    std::istringstream lines (geometry);
    for (std::string line; std::getline (lines, line);)
    {
        // rfind with position 0 tests the prefix only, so "WIDTH=640" gives 640. A missing line
        // leaves -1, and the size is refused below.
        if (line.rfind ("WIDTH=", 0) == 0)
            width = std::atoi (line.c_str() + 6);
        else if (line.rfind ("HEIGHT=", 0) == 0)
            height = std::atoi (line.c_str() + 7);
    }
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return std::pair<int, int> { width, height };
}

} // namespace mup::bench
