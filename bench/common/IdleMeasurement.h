// The processor time an application takes while it sits idle: started with a fresh home folder
// under the benchmark's display, left to settle, then its user and system time read from /proc over
// twenty seconds, three launches and their median. The machine is shared, so its load is reported too.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mup::bench
{

/** How each launch of a measurement is set up. */
struct IdleSetup
{
    /** The preferences file each launch starts with (as `{"animate_laser_graphs": false}`); none
        when empty. */
    std::string preferences;
    /** NAME=value entries the application gets in place of the benchmark's own. */
    std::vector<std::string> environment;
    /** A private display of this size for each launch (instead of the benchmark's DISPLAY) when
        both are positive. */
    int screenWidth = 0, screenHeight = 0;
    /** Keys typed into the window of this name once the application has settled (xdotool's names,
        "ctrl+8"), on the private display; the measurement starts a while after them. */
    std::string windowName;
    std::vector<std::string> keys;
};

/** Runs the measurement for one benchmark. The time column is the processor time taken per second
    of idling (10 ms is 1 % of a core); counters: cpu_pct (median of the launches), its lowest and
    highest, wakes_per_s, main_wakes_per_s and timer_wakes_per_s (how often the whole process, its
    message thread and the framework's timer thread were woken, as context switches per second;
    medians), load1, the machine's one-minute load
    average during the runs, and, on a private display, window_w and window_h, the size the window
    took there. */
void measureIdle (benchmark::State& state, const std::filesystem::path& executable, const std::string& lockName,
                  const IdleSetup& setup);

/** The same with the preferences file alone. */
void measureIdle (benchmark::State& state, const std::filesystem::path& executable, const std::string& lockName,
                  const std::string& preferences = {});

} // namespace mup::bench
