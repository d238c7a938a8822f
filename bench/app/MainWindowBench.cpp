// The main window's constructor, which is the application's start-up, timed step by step in this
// process: the whole constructor is the benchmark's time, each step's share is a counter in
// milliseconds, and the destructor (the shut-down) is one more. The engines are the platform's own,
// as in the application. The whole launch, from exec to the first frame, is AppLaunchToFirstFrame's.
#include "BenchKit.h"
#include "WindowDisplay.h"
#include "app/MainWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::vector<std::pair<std::string, Clock::time_point>> stepEnds;

void recordStepEnd (const char* step)
{
    stepEnds.emplace_back (step, Clock::now());
}

/** A step's counter: "audio engine", the fifth, gives "05_audio_engine_ms"; the number keeps the
    steps in their order in the listing, which sorts counters by name. */
std::string counterName (size_t index, std::string step)
{
    for (auto& c : step)
        if (c == ' ' || c == '-')
            c = '_';
    const auto number = std::to_string (index + 1);
    return (number.size() < 2 ? "0" : "") + number + "_" + step + "_ms";
}

double milliseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::milli> (d).count();
}

/** Builds and closes one window per iteration: the constructor is the time, its steps and the
    destructor are counters. With warmUp an untimed window comes first. */
void timeWindows (benchmark::State& state, bool warmUp)
{
    if (const char* name = std::getenv ("DISPLAY"); name == nullptr || *name == '\0')
    {
        state.SkipWithError ("no X display (DISPLAY is unset): run the benchmark under xvfb-run -a -s \"-screen 0 1600x1200x24\" or scripts/with-displays");
        return;
    }
    mup::bench::prepareDisplayForWindows();
    mup::bench::TemporaryHome home; // the settings the windows save, removed afterwards
    juce::ScopedJuceInitialiser_GUI juce;
    if (warmUp)
    {
        mup::app::MainWindow firstWindow ("MUP Chords");
    }

    std::vector<std::pair<std::string, double>> steps; // in the order the constructor runs them
    double shutdownMs = 0;
    mup::app::MainWindow::onStartupStep = recordStepEnd;
    for (auto _ : state)
    {
        stepEnds.clear();
        const auto start = Clock::now();
        auto window = std::make_unique<mup::app::MainWindow> ("MUP Chords");
        const auto built = Clock::now();
        window.reset();
        shutdownMs += milliseconds (Clock::now() - built);
        state.SetIterationTime (std::chrono::duration<double> (built - start).count());
        // What the window posted (repaints, the tab change) is handled before the next one, as the
        // application's loop would, so messages do not pile up across iterations.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        auto from = start;
        for (size_t i = 0; i < stepEnds.size(); ++i)
        {
            if (steps.size() <= i)
                steps.emplace_back (stepEnds[i].first, 0.0);
            steps[i].second += milliseconds (stepEnds[i].second - from);
            from = stepEnds[i].second;
        }
    }
    mup::app::MainWindow::onStartupStep = nullptr;

    for (size_t i = 0; i < steps.size(); ++i)
        state.counters[counterName (i, steps[i].first)] = benchmark::Counter (steps[i].second, benchmark::Counter::kAvgIterations);
    state.counters["shutdown_ms"] = benchmark::Counter (shutdownMs, benchmark::Counter::kAvgIterations);
}

/** Set once a benchmark of this file has built a window in this process. */
bool windowBuilt = false;

/** The process's first window, as in the application, where nothing was loaded before it: fonts,
    themes, the audio and MIDI systems all start cold, and the home folder is new. One sample only,
    so noisy; it runs first because this file is the first of the executable's sources. */
void MainWindowFirstStartup (benchmark::State& state)
{
    if (std::exchange (windowBuilt, true))
    {
        state.SkipWithError ("not the first window of this process: run this benchmark alone, once");
        return;
    }
    timeWindows (state, false);
}
BENCHMARK (MainWindowFirstStartup)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

/** Later windows of a warm process, with the settings the first one saved. */
void MainWindowStartup (benchmark::State& state)
{
    windowBuilt = true;
    timeWindows (state, true);
}
BENCHMARK (MainWindowStartup)->Iterations (20)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace
