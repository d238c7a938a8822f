// What every end-to-end test of MUP Chords needs: the program's argument list, its window, keys
// typed into it as a user would, and waiting for a condition with a time limit.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace mup::app::e2e
{

/** The application's argument list: the program followed by `args`. */
juce::StringArray app (const juce::StringArray& args);

juce::File home();
juce::File prefsFile();
juce::var readPrefs();
void seedPrefs (const juce::String& json);

/** The id of the application's visible main window, waiting up to 30 s (scaled) for it; empty
    when none. */
juce::String windowId();

/** The id of the application's visible main window at this moment; empty when there is none. */
juce::String visibleWindowId();

/** Gives the window the keyboard focus; false when it cannot have it. When the window is gone, the
    application's window of this moment takes its place (at start the application may replace its
    first window), and `window` names it from then on. */
bool focusWindow (juce::String& window);

/** Focuses the window and types the keys (xdotool key names) with the X test extension. */
bool sendKeys (juce::String& window, const juce::StringArray& keys);

/** Focuses the window and presses or lets go of one key, so that the application sees it held. */
bool keyDown (juce::String& window, const juce::String& key);
bool keyUp (juce::String& window, const juce::String& key);

/** Focuses the window and clicks the left mouse button at a point of it. */
bool clickAt (juce::String& window, juce::Point<int> point);

/** The window's size; empty when it cannot be asked. */
juce::Rectangle<int> windowSize (const juce::String& window);

/** Polls `done` every 25 ms until it holds or `timeoutMs` passes; returns whether it held. The
    time limit only bounds a hang: it grows with MUP_TEST_TIME_SCALE, and the default leaves a busy
    machine ample time. */
bool waitFor (const std::function<bool()>& done, int timeoutMs = 30000);

} // namespace mup::app::e2e
