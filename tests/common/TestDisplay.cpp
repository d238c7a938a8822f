#include "TestDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace mup::test
{
namespace
{

std::string lockPathFor (const std::string& display)
{
    std::string name;
    for (const char c : display)
        if (c != ':')
            name += c;
    const char* tmp = std::getenv ("TMPDIR");
    return std::string (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/mup-test-display-" + name + ".lock";
}

/** Opens the display's lock file and takes its lock; the descriptor stays open (and the lock held)
    until the process ends. */
bool takeDisplay (const std::string& display, bool wait)
{
    const int fd = ::open (lockPathFor (display).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock (fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
    {
        ::close (fd);
        return false;
    }
    ::setenv ("DISPLAY", display.c_str(), 1);
    return true;
}

/** A display without a window manager lacks the atoms a manager would have made; the framework
    looks some of them up without creating them and then fails on the first window. Making them
    first lets windows open on a bare virtual display. The connection stays open for the life of
    the process: a server that starts afresh when its last client leaves (as xvfb-run's does) would
    otherwise forget the atoms before the framework connects. */
void primeWindowManagerAtoms()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
        return;
    static ::Display* connection = XOpenDisplay (nullptr);
    if (connection != nullptr)
    {
        char* names[] = { const_cast<char*> ("WM_PROTOCOLS"), const_cast<char*> ("WM_TAKE_FOCUS"),
                          const_cast<char*> ("WM_DELETE_WINDOW"), const_cast<char*> ("_NET_WM_PING"),
                          const_cast<char*> ("WM_STATE"), const_cast<char*> ("WM_CHANGE_STATE") };
        Atom atoms[std::size (names)];
        XInternAtoms (connection, names, (int) std::size (names), False, atoms);
    }
}

void takeDisplayFromPool()
{
    const char* pool = std::getenv ("MUP_TEST_DISPLAYS");
    if (pool == nullptr)
        return;

    std::vector<std::string> displays;
    std::istringstream words (pool);
    for (std::string word; words >> word;)
        displays.push_back (word);
    if (displays.empty())
        return;

    for (const auto& display : displays)
        if (takeDisplay (display, false))
            return;

    // More test processes than displays (a larger ctest -j than the pool): queue on one of them.
    takeDisplay (displays[(std::size_t)::getpid() % displays.size()], true);
}

} // namespace

void claimTestDisplay()
{
    takeDisplayFromPool();

    // Processes this one starts (a death test running this binary again, the application under
    // test) stay on its display: one queueing for the display its parent holds would wait for ever.
    ::unsetenv ("MUP_TEST_DISPLAYS");

    primeWindowManagerAtoms();
}

std::string unusedDisplayName()
{
    for (int number = 4093;; ++number)
    {
        const auto n = std::to_string (number);
        if (access (("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0 && access (("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0)
            return ":" + n;
    }
}

} // namespace mup::test
