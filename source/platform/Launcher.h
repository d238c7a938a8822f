// Opening files and links and starting programs, always from an argument list: a file name or a
// link never passes through a shell, whatever characters it holds.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace mup::platform
{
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
    // Starts a program detached: arguments[0] is the program, the rest its arguments. Returns
    // false when the program could not be started.
    virtual bool startProgram (const juce::StringArray& arguments) = 0;
};

// The launcher the program uses; tests swap in a RecordingLauncher with ScopedLauncher.
Launcher& launcher();

// Starts programs for real: fork and exec from an argument list, detached from this process, with
// a failed exec reported as false.
class SystemLauncher final : public Launcher
{
public:
    bool openFile (const juce::File& file) override;
    bool openLink (const juce::String& url) override;
    bool revealFile (const juce::File& file) override;
    bool startProgram (const juce::StringArray& arguments) override;

    // The argument list openFile/openLink/revealFile would start, for the tests of this class.
    static juce::StringArray openerArguments (const juce::String& target);
};

// Records every request and starts nothing; answers with `result`.
class RecordingLauncher final : public Launcher
{
public:
    enum class Kind
    {
        OpenFile,
        OpenLink,
        RevealFile,
        StartProgram
    };

    struct Request
    {
        Kind kind;
        juce::StringArray arguments; // the file's full path, the link, or the program and its arguments
    };

    bool openFile (const juce::File& file) override;
    bool openLink (const juce::String& url) override;
    bool revealFile (const juce::File& file) override;
    bool startProgram (const juce::StringArray& arguments) override;

    std::vector<Request> requests;
    bool result = true;

private:
    bool record (Kind kind, juce::StringArray arguments);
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
