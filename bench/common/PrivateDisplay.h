// A virtual display of a chosen size for one idle measurement (Xvfb, as scripts/with-displays starts
// them: its own number, 96 dpi, no network, a cookie only its clients know), and the small programs
// run against it: xdotool to send keys to a window. The server goes with the object.
#pragma once

#include "TemporaryFolder.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace mup::bench
{

class PrivateDisplay
{
public:
    PrivateDisplay (int width, int height);
    ~PrivateDisplay();

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    /** Empty when the display runs; otherwise why it does not. */
    const std::string& failure() const { return problem; }

    /** DISPLAY and XAUTHORITY for a client of this display, as NAME=value entries. */
    std::vector<std::string> environment() const;

    /** Runs a program against the display and waits for it (at most `timeout`); its exit status,
        or nothing when it could not start or did not end in time (it is then killed). Its output is
        kept and returned through `output` when given. */
    std::optional<int> run (const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                            std::string* output = nullptr) const;

    /** Waits for a visible window with this exact name, gives it the keyboard focus and types the
        keys into it (xdotool's key names, "ctrl+8"); false when any step failed. */
    bool sendKeys (const std::string& windowName, const std::vector<std::string>& keys) const;

    /** The size of the visible window with this exact name, or nothing. */
    std::optional<std::pair<int, int>> windowSize (const std::string& windowName) const;

private:
    TemporaryFolder folder { "mup-idle-display" };
    pid_t server = -1;
    int number = -1;
    std::string problem;
};

} // namespace mup::bench
