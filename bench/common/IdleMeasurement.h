// The processor time an application takes while it sits idle: started with a fresh home folder
// under the benchmark's display, left to settle, then its user and system time read from /proc over
// twenty seconds, three launches and their median. The machine is shared, so its load is reported too.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace mup::bench
{

/** Runs the measurement for one benchmark. The time column is the processor time taken per second
    of idling (10 ms is 1 % of a core); counters: cpu_pct (median of the launches), its lowest and
    highest, wakes_per_s and main_wakes_per_s (how often the whole process and its message thread
    were woken, as context switches per second; medians), and load1, the machine's one-minute load
    average during the runs. `preferences`, when not empty, is the preferences file each launch
    starts with (as `{"animate_laser_graphs": false}`). */
void measureIdle (benchmark::State& state, const std::filesystem::path& executable, const std::string& lockName,
                  const std::string& preferences = {});

} // namespace mup::bench
