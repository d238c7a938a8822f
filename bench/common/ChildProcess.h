// Starting and ending the programs a benchmark runs beside itself: the application it measures, a
// virtual display and the small tools run against it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace mup::bench
{

/** This process's environment with the NAME=value entries of `replacements` in place of those of
    the same name, and without the variables named in `dropped` (names without '='). */
std::vector<std::string> environmentWith (const std::vector<std::string>& replacements,
                                          const std::vector<std::string>& dropped = {});

/** Starts `argv` (a program found on PATH unless the name holds a '/') with exactly `environment`;
    its standard input reads nothing, its output and errors go to `outputFile` (or nowhere when
    empty), and `extraFd`, when not negative, is its file descriptor 3. -1 when it could not start. */
pid_t spawnChild (const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const std::filesystem::path& outputFile, int extraFd = -1);

/** Ends a child with SIGTERM, then SIGKILL when it is still there after `grace`, and reaps it. */
void endChild (pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds (5));

} // namespace mup::bench
