#include "E2eSupport.h"

#include "AppProcess.h"
#include "TimeLimits.h"

namespace mup::app::e2e
{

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
    return focusWindow (window)
           && AppProcess::run ({ "xdotool", "mousemove", "--sync", "--window", window, juce::String (point.x),
                                 juce::String (point.y), "click", "1" })
                  == 0;
}

juce::Rectangle<int> windowSize (const juce::String& window)
{
    juce::String out;
    if (AppProcess::run ({ "xdotool", "getwindowgeometry", "--shell", window }, 10000, &out) != 0)
        return {};
    int width = 0, height = 0;
    for (const auto& line : juce::StringArray::fromLines (out))
    {
        if (line.startsWith ("WIDTH="))
            width = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
        if (line.startsWith ("HEIGHT="))
            height = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
    }
    return { width, height };
}

bool waitFor (const std::function<bool()>& done, int timeoutMs)
{
    return test::waitUntil (done, std::chrono::milliseconds (timeoutMs), std::chrono::milliseconds (25));
}

} // namespace mup::app::e2e
