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
    if (! runToEnd ({ "xkbcomp", "-w", "0", "-xkb", displayName(), saved.getFile().getFullPathName() }))
        return;
    set = runToEnd ({ "setxkbmap", "-display", displayName(), "-layout", layout });
}

ScopedKeyboardLayout::~ScopedKeyboardLayout()
{
    if (saved.getFile().existsAsFile())
        runToEnd ({ "xkbcomp", "-w", "0", saved.getFile().getFullPathName(), displayName() });
}

juce::String ScopedKeyboardLayout::currentKeymap()
{
    juce::String keymap;
    runToEnd ({ "xkbcomp", "-w", "0", "-xkb", displayName(), "-" }, &keymap);
    return keymap;
}

} // namespace mup::app::test
