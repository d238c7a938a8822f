// Starts a program from an argument list (never a shell), waits for it with a time limit, and
// sends it signals; a program still running when the object goes is killed.
#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace mup::app::e2e
{

class AppProcess
{
public:
    /** Output goes to files in `logFolder` (stdout.txt, stderr.txt). */
    AppProcess (const juce::StringArray& argv, const juce::File& logFolder);
    /** The same from bytes as they stand, for arguments that are no text (not UTF-8) and that no
        reading of text may change on the way. */
    AppProcess (const std::vector<std::string>& argv, const juce::File& logFolder);
    ~AppProcess();

    bool started() const noexcept { return pid > 0; }
    bool running();
    /** The exit status, or nothing when it had not ended within the time (or ended by a signal).
        The time limit only bounds a hang: it grows with MUP_TEST_TIME_SCALE, and the default
        leaves a busy machine ample time. */
    std::optional<int> waitForExit (int timeoutMs = 30000);
    void sendSignal (int signal);
    juce::String errors() const;

    /** Runs a short helper program to its end; its exit status (-1 when it could not start or
        did not end within the time). */
    static int run (const juce::StringArray& argv, int timeoutMs = 10000, juce::String* output = nullptr);

private:
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
    juce::File logs;
};

} // namespace mup::app::e2e
