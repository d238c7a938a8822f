// Whether a component shows on the screen, for animation timers that ask at every tick. The
// framework's isShowing() asks the display server whether the window is minimised on every call,
// a round trip that wakes the program each time; here the window's answer is kept for a quarter of
// a second. What lies inside the window (a page hidden behind another tab, a card taken out of
// the rack) is looked at on every call.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui::sound::detail
{

class ShowingCheck
{
public:
    static constexpr juce::uint32 kWindowAnswerMs = 250;

    /** Asks the window itself; `askMinimised` and `nowMs` stand in for the window and the clock in
        tests. */
    ShowingCheck();
    ShowingCheck (std::function<bool (juce::ComponentPeer&)> askMinimised, std::function<juce::uint32()> nowMs);

    /** The answer of juce::Component::isShowing(), but for a window minimised or restored within
        the last quarter of a second. */
    bool isShowing (const juce::Component& component);

private:
    std::function<bool (juce::ComponentPeer&)> askMinimised;
    std::function<juce::uint32()> nowMs;
    const juce::ComponentPeer* lastPeer = nullptr;
    juce::uint32 askedAtMs = 0;
    bool minimised = false;
};

/** The check the FX page and its cards share (message thread only). */
bool isShowing (const juce::Component& component);

/** Whether the component and all that holds it are visible in a window: it shows whenever the
    window does, minimised or not. */
bool showsWhileItsWindowDoes (const juce::Component& component);

} // namespace mup::ui::sound::detail
