// What the benchmarks share: a temporary home folder, JUCE started once per process, the interface
// set up as the application sets it up (embedded fonts and themes, look-and-feel, theme), and the
// path of a program a benchmark starts.
#pragma once

#include "TemporaryHome.h"
#include "theme/MupTheme.h"

#include <filesystem>
#include <string_view>

namespace mup::bench
{

/** A temporary HOME and JUCE's GUI side with its message manager on this thread, once for the
    process; both end when the process does. */
void needFramework();

/** needFramework(), then what the main window does at start-up: the embedded fonts and built-in
    themes through the start-up seam, the user themes read, and the application look-and-feel made
    the default in the given theme (modern_lab, a dark one, unless said otherwise). The first call
    picks the theme; later calls return the same look-and-feel. */
MupLookAndFeel& needInterface (std::string_view theme = "modern_lab");

/** The program a benchmark starts: the one the environment variable names when it is set (to time
    another build), otherwise the one this build made. */
std::filesystem::path programPath (const char* variable, const std::filesystem::path& built);

} // namespace mup::bench
