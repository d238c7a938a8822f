#include "E2eSupport.h"

#include "AppProcess.h"
#include "TimeLimits.h"

#include <optional>

namespace mup::app::e2e
{
namespace
{

/** The NAME=value lines of an xdotool command run with --shell; empty when it fails. */
juce::StringPairArray shellValues (const juce::StringArray& argv)
{
    juce::StringPairArray values;
    juce::String out;
    if (AppProcess::run (argv, 10000, &out) != 0)
        return values;
    for (const auto& line : juce::StringArray::fromLines (out))
        if (line.containsChar ('='))
            values.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    return values;
}

/** The X and Y that such a command prints (a window's place or the pointer's) on the screen. */
std::optional<juce::Point<int>> screenPoint (const juce::StringArray& argv)
{
    const auto values = shellValues (argv);
    if (! values.getAllKeys().contains ("X") || ! values.getAllKeys().contains ("Y"))
        return std::nullopt;
    return juce::Point<int> { values["X"].getIntValue(), values["Y"].getIntValue() };
}

} // namespace

juce::StringArray app (const juce::StringArray& args)
{
    juce::StringArray argv { MUP_CHORDS_EXE };
    argv.addArray (args);
    return argv;
}

juce::File home()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

juce::File prefsFile()
{
    return home().getChildFile (".config/MUP_Chords/preferences.json");
}

juce::var readPrefs()
{
    return juce::JSON::parse (prefsFile().loadFileAsString());
}

void seedPrefs (const juce::String& json)
{
    prefsFile().getParentDirectory().createDirectory();
    prefsFile().replaceWithText (json);
}

juce::String windowId()
{
    juce::String out;
    AppProcess::run ({ "xdotool", "search", "--sync", "--onlyvisible", "--name", "^MUP Chords$" }, 30000, &out);
    return out.trim().upToFirstOccurrenceOf ("\n", false, false);
}

juce::String visibleWindowId()
{
    juce::String out;
    AppProcess::run ({ "xdotool", "search", "--onlyvisible", "--name", "^MUP Chords$" }, 5000, &out);
    return out.trim().upToFirstOccurrenceOf ("\n", false, false);
}

bool focusWindow (juce::String& window)
{
    // A window that has only just appeared, or a busy X server, may not take the focus at once.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        if (AppProcess::run ({ "xdotool", "windowfocus", "--sync", window }) == 0)
            return true;
        juce::Thread::sleep (200);
        if (const auto current = visibleWindowId(); current.isNotEmpty())
            window = current;
    }
    return false;
}

bool sendKeys (juce::String& window, const juce::StringArray& keys)
{
    if (! focusWindow (window))
        return false;
    juce::StringArray argv { "xdotool", "key", "--delay", "80" };
    argv.addArray (keys);
    return AppProcess::run (argv) == 0;
}

bool keyDown (juce::String& window, const juce::String& key)
{
    return focusWindow (window) && AppProcess::run ({ "xdotool", "keydown", key }) == 0;
}

bool keyUp (juce::String& window, const juce::String& key)
{
    return focusWindow (window) && AppProcess::run ({ "xdotool", "keyup", key }) == 0;
}

bool clickAt (juce::String& window, juce::Point<int> point)
{
    if (! focusWindow (window))
        return false;
    const auto origin = screenPoint ({ "xdotool", "getwindowgeometry", "--shell", window });
    if (! origin)
        return false;

    // Not `mousemove --sync`: it waits for the pointer to leave where it was, so it never returns
    // when the pointer is already at the target, as it is once an earlier test on the same display
    // (in this process or another) has clicked there.
    const auto target = *origin + point;
    return AppProcess::run ({ "xdotool", "mousemove", juce::String (target.x), juce::String (target.y) }) == 0
           && waitFor ([&target] { return screenPoint ({ "xdotool", "getmouselocation", "--shell" }) == target; })
           && AppProcess::run ({ "xdotool", "click", "1" }) == 0;
}

juce::Rectangle<int> windowSize (const juce::String& window)
{
    const auto values = shellValues ({ "xdotool", "getwindowgeometry", "--shell", window });
    return { values["WIDTH"].getIntValue(), values["HEIGHT"].getIntValue() };
}

bool waitFor (const std::function<bool()>& done, int timeoutMs)
{
    return test::waitUntil (done, std::chrono::milliseconds (timeoutMs), std::chrono::milliseconds (25));
}

} // namespace mup::app::e2e
