// What the benchmarks share: a temporary home folder, JUCE started once per run, the interface set
// up as the application sets it up (embedded fonts and themes, look-and-feel, theme), objects kept
// for the whole run, and the path of a program a benchmark starts.
#pragma once

#include "TemporaryHome.h"
#include "theme/MupTheme.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

namespace mup::bench
{

namespace detail
{
/** Hands `object` to the run, which deletes it at its end. */
void keepForTheRun (std::shared_ptr<void> object);
} // namespace detail

/** One T for the whole run, made from `args` on the first call (later calls ignore them) and
    deleted when the run ends: after the last benchmark, in the reverse order of making, and before
    the framework shuts down. So a T that holds windows or components goes while JUCE still runs,
    and JUCE shuts down while the process is whole: from a static destructor its shut-down would
    find some of its own statics already gone. The kit's benchmark main ends the run. */
template <typename T, typename... Args>
T& forTheRun (Args&&... args)
{
    static T* const object = [&] {
        auto made = std::make_shared<T> (std::forward<Args> (args)...);
        detail::keepForTheRun (made);
        return made.get();
    }();
    return *object;
}

/** Deletes what the run kept, the framework last. The kit's benchmark main calls it once the
    benchmarks are done. */
void endRun();

/** A temporary HOME and JUCE's GUI side with its message manager on this thread, once for the
    run; both end with it. */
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
