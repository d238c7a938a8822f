// Opening files and links and starting programs, always from an argument list: a file name or a
// link never passes through a shell, whatever characters it holds.
#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace mup::platform
{
/** An installer to start: `program` runs at once; once it has ended, `afterwards` (when not empty)
    runs `pauseMs` later. A program that ends with a failure within `settleMs` was not started, and
    then nothing runs afterwards. */
struct InstallerStart
{
    juce::StringArray program;
    juce::StringArray afterwards;
    int settleMs = 0;
    int pauseMs = 0;
};

/** A program that replaces the running one: `program` starts once process `waitFor` has ended (a
    minute at most), since it would find this one running and quit. `previous` is the program it
    replaced, kept aside under another name: once `program` has started it is deleted; when
    `program` cannot be executed, or ends with a failure within `settleMs`, `previous` is put back in
    its place and started instead. */
struct ReplacementStart
{
    int waitFor = 0;
    juce::StringArray program;
    juce::File previous;
    int settleMs = 0;
};

/** Why a program was not started. */
struct StartFailure
{
    enum class Kind
    {
        none,
        cannotRun, // the program could not be executed; `error` says why (ENOENT: there is none)
        noProcess, // the system made no process for it; `error` says why, when it told
        failed     // it ran, and ended with a failure within its settling time
    };

    Kind kind = Kind::none;
    int error = 0;
};

class Launcher
{
public:
    virtual ~Launcher() = default;

    // Opens a file with the system's default application (xdg-open on Linux, open on macOS).
    virtual bool openFile (const juce::File& file) = 0;
    // Opens an http or https link in the default browser. Any other scheme is refused.
    virtual bool openLink (const juce::String& url) = 0;
    // Shows the file in the system's file manager (its folder on Linux).
    virtual bool revealFile (const juce::File& file) = 0;
    // Starts a program detached: arguments[0] is the program (a path, or a name looked up in PATH),
    // the rest its arguments. True only once the program's own process runs: a program that cannot
    // be executed gives false. A file is executed as it is, never handed to a shell. Whatever
    // starts a program says why it did not, in `failure` when given.
    virtual bool startProgram (const juce::StringArray& arguments, StartFailure* failure = nullptr) = 0;
    // Starts an installer detached. True only once the installer's own process runs and has not
    // failed within the settling time (the caller waits that long at most).
    virtual bool startInstaller (const InstallerStart& start, StartFailure* failure = nullptr) = 0;
    // Starts a replacement of the running program detached. True when the program is an
    // executable file given by its full path and the waiting process runs.
    virtual bool startWhenGone (const ReplacementStart& start, StartFailure* failure = nullptr) = 0;
};

// The launcher the program uses; tests swap in a RecordingLauncher with ScopedLauncher.
Launcher& launcher();

// Starts programs for real: fork and exec from an argument list, detached from this process, with
// a failed exec reported as false. A program named without a folder is looked up in PATH first;
// exec never falls back to a shell for a file it does not recognise. A started program inherits no
// open file of this process but its standard streams, which lead to /dev/null.
class SystemLauncher final : public Launcher
{
public:
    bool openFile (const juce::File& file) override;
    bool openLink (const juce::String& url) override;
    bool revealFile (const juce::File& file) override;
    bool startProgram (const juce::StringArray& arguments, StartFailure* failure = nullptr) override;
    bool startInstaller (const InstallerStart& start, StartFailure* failure = nullptr) override;
    bool startWhenGone (const ReplacementStart& start, StartFailure* failure = nullptr) override;

    // The argument list openFile/openLink/revealFile would start, for the tests of this class.
    static juce::StringArray openerArguments (const juce::String& target);
};

// Records every request and starts nothing; answers with `result`, and a start that fails says
// `failure`.
class RecordingLauncher final : public Launcher
{
public:
    enum class Kind
    {
        OpenFile,
        OpenLink,
        RevealFile,
        StartProgram,
        StartInstaller,
        StartWhenGone
    };

    struct Request
    {
        Kind kind;
        juce::StringArray arguments;  // the file's full path, the link, or the program and its arguments
        juce::StringArray afterwards; // an installer's: what runs once it has ended
        int settleMs = 0;             // an installer's or a replacement's settling time
        int waitsFor = 0;             // StartWhenGone: the process that must end first
        juce::File previous;          // StartWhenGone: the replaced program, kept aside
        std::thread::id thread;       // the thread that asked
    };

    bool openFile (const juce::File& file) override;
    bool openLink (const juce::String& url) override;
    bool revealFile (const juce::File& file) override;
    bool startProgram (const juce::StringArray& arguments, StartFailure* failure = nullptr) override;
    bool startInstaller (const InstallerStart& start, StartFailure* failure = nullptr) override;
    bool startWhenGone (const ReplacementStart& start, StartFailure* failure = nullptr) override;

    std::vector<Request> requests;
    bool result = true;
    StartFailure failure { StartFailure::Kind::cannotRun, ENOENT };

private:
    bool record (Request request, StartFailure* failureOut = nullptr);
};

// Makes `replacement` the program's launcher for the scope's lifetime.
class ScopedLauncher
{
public:
    explicit ScopedLauncher (Launcher& replacement);
    ~ScopedLauncher();

    ScopedLauncher (const ScopedLauncher&) = delete;
    ScopedLauncher& operator= (const ScopedLauncher&) = delete;

private:
    Launcher* previous;
};

bool isWebLink (const juce::String& url);
} // namespace mup::platform
