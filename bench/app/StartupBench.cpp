// The application as a user starts it, measured from outside the process: from exec to the first
// frame on the X display, and the peak resident memory after start-up and after every page was
// built and painted once (the snapshot run visits all eight tabs). Each launch gets a home folder of
// its own, so no run sees the user's settings or another run's.
//
// The first frame is read off the display itself, not reported by the application: a window whose
// top strip holds many colours has been painted (before its first paint it shows one colour, or the
// background pattern behind it, which has two). The window is found as it is mapped on the root, so
// the display is a bare one, as xvfb-run gives, with no window manager reparenting it. The
// application runs once per data folder, and each launch has a data folder of its own, so no launch
// meets another instance.
#include "BenchKit.h"
#include "ChildProcess.h"
#include "TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

/** How long the application may run after its first frame before its resident set is read: long
    enough for what it starts at launch (timers, the update check's schedule) to settle. */
constexpr auto kSettleAfterFirstFrame = std::chrono::seconds (1);
constexpr auto kLaunchTimeout = std::chrono::seconds (60);
constexpr auto kQuitTimeout = std::chrono::seconds (20);
/** Rows at the top of the window that are checked for paint: the toolbar, full of text. */
constexpr int kStripHeight = 64;
/** Distinct pixel values that only a painted frame shows (antialiased text gives dozens). */
constexpr size_t kPaintedColours = 16;

constexpr const char* kNoDisplay =
    "no X display (DISPLAY is unset): run the benchmark under xvfb-run -a -s \"-screen 0 1600x1200x24\" or scripts/with-displays";

fs::path applicationPath()
{
    return mup::bench::programPath ("MUP_CHORDS_APP", MUP_CHORDS_APP_PATH);
}

/** MUP Chords as a child process with its own home folder; its output goes to a log file there. A
    launch still running when it goes out of scope is killed. */
class Launch
{
public:
    Launch (const std::vector<std::string>& arguments, const fs::path& home)
        : log (home / "output.log")
    {
        // The settings folders follow HOME alone, so no run sees the user's files.
        const auto env = mup::bench::environmentWith ({ "HOME=" + home.string() }, { "XDG_CONFIG_HOME", "XDG_DATA_HOME" });
        std::vector<std::string> args { applicationPath().string() };
        args.insert (args.end(), arguments.begin(), arguments.end());
        started = Clock::now();
        child = mup::bench::spawnChild (args, env, log);
    }

    ~Launch()
    {
        if (running())
        {
            ::kill (child, SIGKILL);
            reap (Clock::now() + std::chrono::seconds (10));
        }
    }

    bool spawned() const { return child > 0; }
    pid_t pid() const { return child; }
    Clock::time_point startTime() const { return started; }

    bool running()
    {
        if (child <= 0 || exited)
            return false;
        return ! reap (Clock::now());
    }

    /** Waits for the exit until the deadline, reading the peak resident set as it goes; false when
        the process still runs. */
    bool reap (Clock::time_point deadline)
    {
        while (! exited)
        {
            samplePeak();
            const pid_t r = ::waitpid (child, &status, WNOHANG);
            if (r == child || (r < 0 && errno != EINTR))
                exited = true;
            else if (Clock::now() >= deadline)
                return false;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return true;
    }

    /** The orderly quit a user's close would give (the application turns SIGTERM into it). */
    bool quit (std::chrono::seconds timeout)
    {
        if (! running())
            return true;
        ::kill (child, SIGTERM);
        return reap (Clock::now() + timeout);
    }

    bool exitedCleanly() const { return exited && WIFEXITED (status) && WEXITSTATUS (status) == 0; }

    std::string describeExit() const
    {
        if (! exited)
            return "still running";
        if (WIFSIGNALED (status))
            return "killed by signal " + std::to_string (WTERMSIG (status));
        return "exit code " + std::to_string (WEXITSTATUS (status));
    }

    /** The peak resident set of the process so far (after its exit: as last read while it ran). */
    long peakResidentKiB()
    {
        samplePeak();
        return peakKiB;
    }

    /** The end of what the application printed, for an error message. */
    std::string outputTail() const
    {
        std::ifstream file (log);
        std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        if (text.size() > 600)
            text = "..." + text.substr (text.size() - 600);
        return text.empty() ? "(no output)" : text;
    }

private:
    /** The kernel's high-water mark of the process's own memory. Not the rusage of its exit, which
        also counts the memory of the process that launched it, as it stood before the exec. */
    void samplePeak()
    {
        if (child <= 0 || exited)
            return;
        std::ifstream file ("/proc/" + std::to_string (child) + "/status");
        for (std::string line; std::getline (file, line);)
            if (line.rfind ("VmHWM:", 0) == 0)
                peakKiB = std::max (peakKiB, std::strtol (line.c_str() + 6, nullptr, 10));
    }

    fs::path log;
    pid_t child = -1;
    Clock::time_point started;
    bool exited = false;
    int status = 0;
    long peakKiB = 0;
};

int ignoreXError (Display*, XErrorEvent*)
{
    // A window can go away between the event and the grab; the grab then simply fails.
    return 0;
}

/** Watches the display for the first painted frame of one process's window. Connects and starts
    listening before the launch, so the window's mapping cannot be missed. */
class FirstFrameWatch
{
public:
    FirstFrameWatch()
        : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        previousHandler = XSetErrorHandler (ignoreXError);
        XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
        pidAtom = XInternAtom (display, "_NET_WM_PID", False);
        XSync (display, False);
    }

    ~FirstFrameWatch()
    {
        if (display == nullptr)
            return;
        XCloseDisplay (display);
        XSetErrorHandler (previousHandler);
    }

    bool connected() const { return display != nullptr; }

    struct Sighting
    {
        Clock::time_point mapped;  // the window appeared
        Clock::time_point painted; // its first frame was on the display
    };

    /** When the launch's window appeared and when its first frame was seen; nothing, with the
        reason, when the process ended or the deadline passed first. */
    std::optional<Sighting> waitForFirstFrame (Launch& app, Clock::time_point deadline, std::string& failure)
    {
        std::vector<Window> windows;
        Clock::time_point mapped;
        while (Clock::now() < deadline)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);
                if (event.type == MapNotify && windowPid (event.xmap.window) == app.pid())
                {
                    if (windows.empty())
                        mapped = Clock::now();
                    windows.push_back (event.xmap.window);
                }
            }
            for (const auto window : windows)
                if (painted (window))
                    return Sighting { mapped, Clock::now() };
            if (! app.running())
            {
                failure = "MUP Chords exited before its first frame (" + app.describeExit() + "): " + app.outputTail();
                return std::nullopt;
            }
            // Woken by the next event at once. A window waiting for its paint is checked every other
            // millisecond: finer than the launch's spread, and light on the display server, which
            // serves the application's paint too.
            pollfd fd { ConnectionNumber (display), POLLIN, 0 };
            ::poll (&fd, 1, windows.empty() ? 5 : 2);
        }
        failure = "no painted window within " + std::to_string (kLaunchTimeout.count()) + " s";
        return std::nullopt;
    }

private:
    long windowPid (Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                &remaining, &data)
                == Success
            && data != nullptr)
        {
            if (format == 32 && count == 1)
                pid = *reinterpret_cast<const long*> (data);
            XFree (data);
        }
        return pid;
    }

    bool painted (Window window)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return false;
        const int height = std::min (attributes.height, kStripHeight);
        XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                                   static_cast<unsigned> (height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        std::vector<unsigned long> colours;
        for (int y = 0; y < height && colours.size() < kPaintedColours; ++y)
            for (int x = 0; x < attributes.width && colours.size() < kPaintedColours; ++x)
                if (const auto pixel = XGetPixel (image, x, y); std::find (colours.begin(), colours.end(), pixel) == colours.end())
                    colours.push_back (pixel);
        XDestroyImage (image);
        return colours.size() >= kPaintedColours;
    }

    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
    Atom pidAtom = 0;
};

bool checkLaunchable (benchmark::State& state)
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        state.SkipWithError (kNoDisplay);
        return false;
    }
    if (! fs::exists (applicationPath()))
    {
        state.SkipWithError (("MUP Chords is not built at " + applicationPath().string()
                              + " (build the mup_chords target, or set MUP_CHORDS_APP)")
                                 .c_str());
        return false;
    }
    return true;
}

struct FirstFrame
{
    std::unique_ptr<Launch> app; // still running
    double mappedMs = 0;         // exec to the window's appearance
    double paintedMs = 0;        // exec to its first frame on the display
};

double millisecondsBetween (Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli> (to - from).count();
}

/** Launches the application in the home folder and waits for its first frame; nothing, with the
    reason, when it failed. */
std::optional<FirstFrame> launchToFirstFrame (const fs::path& home, std::string& failure)
{
    FirstFrameWatch watch;
    if (! watch.connected())
    {
        failure = "cannot connect to the X display";
        return std::nullopt;
    }
    auto app = std::make_unique<Launch> (std::vector<std::string> {}, home);
    if (! app->spawned())
    {
        failure = "could not start " + applicationPath().string();
        return std::nullopt;
    }
    const auto seen = watch.waitForFirstFrame (*app, app->startTime() + kLaunchTimeout, failure);
    if (! seen)
        return std::nullopt;
    const auto start = app->startTime();
    return FirstFrame { std::move (app), millisecondsBetween (start, seen->mapped), millisecondsBetween (start, seen->painted) };
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** The launches one measurement takes; the figure is their median. */
constexpr int kLaunches = 10;

/** Exec to the first painted frame, the median of ten launches, each a second longer to read the
    peak resident set. The first launch of a new user (saved:0; it also starts the daily update
    check), and a launch with the settings that such a first launch saved (saved:1). Counters: the
    fastest and slowest launch, exec to the window's appearance (the rest is the first paint), and
    the peak resident set, all medians but the extremes. The CPU column is this process's. */
void AppLaunchToFirstFrame (benchmark::State& state)
{
    if (! checkLaunchable (state))
        return;
    const bool savedSettings = state.range (0) != 0;
    std::vector<double> painted, mapped, peakMiB;
    std::string failure;
    for (auto _ : state)
    {
        for (int i = 0; i < kLaunches && failure.empty(); ++i)
        {
            mup::bench::TemporaryFolder home ("mup-startup-bench");
            if (savedSettings)
            {
                auto firstRun = launchToFirstFrame (home.path(), failure);
                if (! firstRun)
                    break;
                std::this_thread::sleep_for (kSettleAfterFirstFrame);
                if (! firstRun->app->quit (kQuitTimeout))
                    failure = "MUP Chords did not quit on SIGTERM";
            }
            if (! failure.empty())
                break;
            auto run = launchToFirstFrame (home.path(), failure);
            if (! run)
                break;
            painted.push_back (run->paintedMs);
            mapped.push_back (run->mappedMs);
            std::this_thread::sleep_for (kSettleAfterFirstFrame);
            peakMiB.push_back (static_cast<double> (run->app->peakResidentKiB()) / 1024.0);
            if (! run->app->quit (kQuitTimeout))
                failure = "MUP Chords did not quit on SIGTERM";
        }
        if (! failure.empty())
        {
            state.SkipWithError (failure.c_str());
            return;
        }
        state.SetIterationTime (median (painted) / 1000.0);
    }
    if (painted.empty())
        return;
    state.counters["fastest_ms"] = *std::min_element (painted.begin(), painted.end());
    state.counters["slowest_ms"] = *std::max_element (painted.begin(), painted.end());
    state.counters["window_shown_ms"] = median (mapped);
    state.counters["peak_rss_MiB"] = median (peakMiB);
}
BENCHMARK (AppLaunchToFirstFrame)
    ->ArgName ("saved")
    ->Arg (0)
    ->Arg (1)
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond);

/** The snapshot run: start-up, each of the eight tabs shown and painted, a picture of each written,
    the quit; the median of three. Its peak resident set is the application's after every page was
    built and drawn. The time includes the fixed wait the snapshot mode makes before its pictures;
    the CPU column is this process's. */
void AppSnapshotAllTabs (benchmark::State& state)
{
    if (! checkLaunchable (state))
        return;
    std::vector<double> times, peakMiB;
    std::string failure;
    for (auto _ : state)
    {
        while (times.size() < 3 && failure.empty())
        {
            mup::bench::TemporaryFolder home ("mup-startup-bench");
            const auto pictures = home.path() / "pictures";
            Launch app ({ "--snapshots", pictures.string() }, home.path());
            if (! app.spawned())
            {
                failure = "could not start " + applicationPath().string();
                break;
            }
            if (! app.reap (app.startTime() + kLaunchTimeout))
            {
                failure = "the snapshot run did not end within " + std::to_string (kLaunchTimeout.count()) + " s";
                break;
            }
            const double ms = millisecondsBetween (app.startTime(), Clock::now());
            std::error_code error;
            const auto written = std::distance (fs::directory_iterator (pictures, error), fs::directory_iterator());
            if (! app.exitedCleanly() || written != 8)
            {
                failure = "the snapshot run failed (" + app.describeExit() + ", " + std::to_string (written)
                          + " pictures): " + app.outputTail();
                break;
            }
            times.push_back (ms);
            peakMiB.push_back (static_cast<double> (app.peakResidentKiB()) / 1024.0);
        }
        if (! failure.empty())
        {
            state.SkipWithError (failure.c_str());
            return;
        }
        state.SetIterationTime (median (times) / 1000.0);
    }
    state.counters["peak_rss_MiB"] = median (peakMiB);
}
BENCHMARK (AppSnapshotAllTabs)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
