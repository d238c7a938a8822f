#include "IdleMeasurement.h"

#include "IdleProcess.h"
#include "PrivateDisplay.h"

#include <juce_core/juce_core.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace mup::bench
{
namespace
{
using Clock = std::chrono::steady_clock;

/** Start-up, the first paints and the timers that start-up arms (the preference write, one-shot
    delays) are over by then. */
constexpr auto kSettle = std::chrono::seconds (6);
/** After keys (another page shown): its first paints and the timers they start. */
constexpr auto kSettleAfterKeys = std::chrono::seconds (3);
constexpr auto kWindow = std::chrono::seconds (20);
constexpr auto kQuitTimeout = std::chrono::seconds (20);
constexpr int kLaunches = 3;
/** A launch that met another instance started meanwhile only hands over and ends; it is tried again. */
constexpr int kSpareLaunches = 3;
constexpr auto kSettlePoll = std::chrono::milliseconds (100);

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/** Why a launch that ended during its settling did not run: the program's own end, with its status
    and the last lines it printed. Its name and output are bytes from outside: when they are not
    UTF-8, those beyond ASCII show as '?'. */
std::string endedAtStart (const std::filesystem::path& executable, const IdleProcess& app)
{
    auto text = executable.filename().string() + " ended at start";
    if (const auto status = app.exitStatus())
    {
        if (WIFEXITED (*status))
            text += " with status " + std::to_string (WEXITSTATUS (*status));
        else if (WIFSIGNALED (*status))
            text += " on signal " + std::to_string (WTERMSIG (*status)) + " (" + ::strsignal (WTERMSIG (*status)) + ")";
    }
    text += "; its last lines:\n" + app.outputTail();
    while (text.back() == '\n')
        text.pop_back();
    if (! juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size()))
    {
        const auto notAscii = [] (char c) { return (unsigned char) c >= 0x80; };
        std::replace_if (text.begin(), text.end(), notAscii, '?');
    }
    return text;
}

} // namespace

void measureIdle (benchmark::State& state, const std::filesystem::path& executable, const std::string& lockName,
                  const std::string& preferences)
{
    IdleSetup setup;
    setup.preferences = preferences;
    measureIdle (state, executable, lockName, setup);
}

void measureIdle (benchmark::State& state, const std::filesystem::path& executable, const std::string& lockName,
                  const IdleSetup& setup)
{
    const bool ownDisplay = setup.screenWidth > 0 && setup.screenHeight > 0;
    const char* display = std::getenv ("DISPLAY");
    if (! ownDisplay && (display == nullptr || *display == '\0'))
    {
        state.SkipWithError ("no X display: run the benchmark under scripts/with-displays");
        return;
    }
    if (! setup.keys.empty() && ! ownDisplay)
    {
        state.SkipWithError ("keys are sent on a private display only: give the setup a screen size");
        return;
    }
    if (! std::filesystem::exists (executable))
    {
        state.SkipWithError ((executable.string() + " is not built").c_str());
        return;
    }

    std::vector<double> percent, wakes, mainWakes, timerWakes, load;
    std::pair<int, int> windowSize { 0, 0 };
    std::string failure;
    for (auto _ : state)
    {
        for (int attempt = 0; (int) percent.size() < kLaunches && attempt < kLaunches + kSpareLaunches; ++attempt)
        {
            std::optional<PrivateDisplay> screen;
            auto environment = setup.environment;
            if (ownDisplay)
            {
                screen.emplace (setup.screenWidth, setup.screenHeight);
                if (! screen->failure().empty())
                {
                    failure = screen->failure();
                    break;
                }
                const auto entries = screen->environment();
                environment.insert (environment.end(), entries.begin(), entries.end());
            }
            IdleProcess app (executable, lockName, setup.preferences, environment);
            if (! app.failure().empty())
            {
                failure = app.failure();
                break;
            }
            // Watched while it settles, so that the end of one that does not run is seen at once.
            for (const auto settled = Clock::now() + kSettle; app.running() && Clock::now() < settled;)
                std::this_thread::sleep_for (kSettlePoll);
            if (! app.running())
            {
                // Builds that allowed one instance per machine hand over to an instance that took
                // the framework's lock after the launch found it free, and end with status 0; such
                // a launch is tried again. Any other end is the program's own.
                if (app.exitStatus() == 0 && IdleProcess::lockHeld (lockName))
                    continue;
                failure = endedAtStart (executable, app);
                break;
            }
            if (screen)
            {
                if (! setup.keys.empty())
                {
                    if (! screen->sendKeys (setup.windowName, setup.keys))
                    {
                        failure = "the keys did not reach the window \"" + setup.windowName + "\"";
                        break;
                    }
                    std::this_thread::sleep_for (kSettleAfterKeys);
                }
                if (const auto size = screen->windowSize (setup.windowName.empty() ? lockName : setup.windowName))
                    windowSize = *size;
            }

            const double loadBefore = IdleProcess::machineLoad();
            const auto before = app.cpuTicks();
            const auto wakesBefore = app.wakeups();
            const auto from = Clock::now();
            std::this_thread::sleep_for (kWindow);
            const auto after = app.cpuTicks();
            const auto wakesAfter = app.wakeups();
            const double seconds = std::chrono::duration<double> (Clock::now() - from).count();
            if (! before || ! after || ! wakesBefore || ! wakesAfter || ! app.running())
            {
                failure = "the application ended while it was measured: " + app.outputTail();
                break;
            }
            percent.push_back (100.0 * (double) (*after - *before) / (double) IdleProcess::ticksPerSecond() / seconds);
            wakes.push_back ((double) (wakesAfter->all - wakesBefore->all) / seconds);
            mainWakes.push_back ((double) (wakesAfter->main - wakesBefore->main) / seconds);
            timerWakes.push_back ((double) (wakesAfter->timer - wakesBefore->timer) / seconds);
            load.push_back ((loadBefore + IdleProcess::machineLoad()) / 2.0);
            if (! app.quit (kQuitTimeout))
            {
                failure = "the application did not quit on SIGTERM";
                break;
            }
        }
        if (failure.empty() && (int) percent.size() < kLaunches)
            failure = "the launches kept meeting another instance";
        if (! failure.empty())
        {
            state.SkipWithError (failure.c_str());
            return;
        }
        state.SetIterationTime (median (percent) / 100.0);
    }
    state.counters["cpu_pct"] = median (percent);
    state.counters["cpu_pct_min"] = *std::min_element (percent.begin(), percent.end());
    state.counters["cpu_pct_max"] = *std::max_element (percent.begin(), percent.end());
    state.counters["wakes_per_s"] = median (wakes);
    state.counters["main_wakes_per_s"] = median (mainWakes);
    state.counters["timer_wakes_per_s"] = median (timerWakes);
    state.counters["load1"] = median (load);
    if (ownDisplay)
    {
        state.counters["window_w"] = windowSize.first;
        state.counters["window_h"] = windowSize.second;
    }
}

} // namespace mup::bench
