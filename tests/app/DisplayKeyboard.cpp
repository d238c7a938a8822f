// xdotool and the display's keyboard layout for the tests that type real key events.
#include "DisplayKeyboard.h"

namespace mup::app::test
{
namespace
{
juce::String displayName()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", ":0");
}

// Runs a program to its end, its output read as it comes so a talkative one never blocks.
bool runToEnd (const juce::StringArray& argv, juce::String* output = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (argv))
        return false;
    const auto text = process.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}
} // namespace

bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray argv { "xdotool" };
    argv.addArray (arguments);
    return runToEnd (argv);
}

ScopedKeyboardLayout::ScopedKeyboardLayout (const juce::String& layout)
{
    juce::String query;
    if (! runToEnd ({ "setxkbmap", "-display", displayName(), "-query" }, &query))
        return;
    // "rules:      evdev", one setting a line; the options separated by commas.
    juce::StringArray lines;
    lines.addLines (query);
    const auto setting = [&lines] (const char* name) {
        for (const auto& line : lines)
            if (line.startsWith (juce::String (name) + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim();
        return juce::String();
    };
    // The options stay as they are; a layout given without a variant takes none. The framework's
    // child processes drop empty arguments, so none is passed.
    previous = { "setxkbmap", "-display", displayName(), "-rules", setting ("rules"), "-model", setting ("model"),
                 "-layout", setting ("layout") };
    if (const auto variant = setting ("variant"); variant.isNotEmpty())
        previous.addArray (juce::StringArray { "-variant", variant });
    set = runToEnd ({ "setxkbmap", "-display", displayName(), "-layout", layout });
}

ScopedKeyboardLayout::~ScopedKeyboardLayout()
{
    if (! previous.isEmpty())
        runToEnd (previous);
}

juce::String ScopedKeyboardLayout::currentKeymap()
{
    juce::String keymap;
    runToEnd ({ "xkbcomp", "-w", "0", "-xkb", displayName(), "-" }, &keymap);
    return keymap;
}

} // namespace mup::app::test
