// What the program asks of the operating system: its name, the name of its command key, the user's
// region and the program's own file.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mup::platform
{
// "linux", "mac" or "windows".
juce::String osName();

// The key that the framework's command modifier stands for, named as shortcut texts print it: "Cmd"
// on macOS, "Ctrl" elsewhere (where the Command or Super key is another modifier).
juce::String commandKeyName();

// The value of the environment variable `name` as text; empty when it is unset, and when its bytes
// are not UTF-8, which no text holds as they are (it counts as unset).
juce::String environmentVariable (const char* name);

// The user's region as an upper-case two-letter code ("US", "DE"), or empty when unknown. On Linux
// it comes from the locale (LC_ALL, then LC_PAPER, then LANG: "en_US.UTF-8" gives "US"; one that is
// not UTF-8 counts as unset).
juce::String regionCode();

// The region code a locale name such as "en_US.UTF-8" or "de_DE@euro" carries, or empty.
juce::String regionOfLocale (const juce::String& locale);

// The file of the program that is running, links resolved (/proc/self/exe on Linux, the loader's
// path on macOS); none when the system cannot tell, or when the path is not UTF-8 (the framework's
// files cannot name it). Not the framework's current executable, which
// on Linux is the first command-line argument taken relative to the working folder: a program
// started through PATH from another folder would seem to live in that folder.
juce::File runningExecutable();

// Tests set the region for a scope.
class ScopedRegion
{
public:
    explicit ScopedRegion (juce::String code);
    ~ScopedRegion();

    ScopedRegion (const ScopedRegion&) = delete;
    ScopedRegion& operator= (const ScopedRegion&) = delete;

private:
    std::optional<juce::String> previous;
};
} // namespace mup::platform
