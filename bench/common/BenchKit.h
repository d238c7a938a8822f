// What the benchmarks share: a temporary home folder, JUCE started once per process, and the
// interface set up as the application sets it up (embedded fonts and themes, look-and-feel, theme).
#pragma once

#include "theme/MupTheme.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mup::bench
{

/** A new empty folder as HOME, with XDG_CONFIG_HOME unset, for as long as this lives; then the
    previous HOME comes back and the folder is removed. A benchmark never reads or writes the files
    of the person running it. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
    std::optional<std::string> previousHome, previousConfigHome;
};

/** A temporary HOME and JUCE's GUI side with its message manager on this thread, once for the
    process; both end when the process does. */
void needFramework();

/** needFramework(), then what the main window does at start-up: the embedded fonts and built-in
    themes through the start-up seam, the user themes read, and the application look-and-feel made
    the default in the given theme (modern_lab, a dark one, unless said otherwise). The first call
    picks the theme; later calls return the same look-and-feel. */
MupLookAndFeel& needInterface (std::string_view theme = "modern_lab");

} // namespace mup::bench
