/*
 * Decides whether a component is on screen by walking its parents for visibility on every call,
 * but asking the window whether it is minimised at most once per kWindowAnswerMs for the same
 * window. The default constructor wires in the real peer query and millisecond clock; the other
 * takes both as functions. The free isShowing shares one function-local instance, so every caller
 * shares its cached answer and last window.
 */
#include "ui/sound/detail/ShowingCheck.h"

namespace mup::ui::sound::detail
{
namespace
{
/** The window of a component that is visible all the way up to it; nothing otherwise. */
juce::ComponentPeer* windowShowing (const juce::Component& component)
{
    const juce::Component* top = &component;
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return nullptr;
        top = c;
    }
    return top->getPeer();
}
} // namespace

ShowingCheck::ShowingCheck()
    : ShowingCheck ([] (juce::ComponentPeer& peer) { return peer.isMinimised(); },
                    [] { return juce::Time::getMillisecondCounter(); })
{
}

ShowingCheck::ShowingCheck (std::function<bool (juce::ComponentPeer&)> ask, std::function<juce::uint32()> clock)
    : askMinimised (std::move (ask))
    , nowMs (std::move (clock))
{
}

bool ShowingCheck::isShowing (const juce::Component& component)
{
    auto* peer = windowShowing (component);
    if (peer == nullptr)
        return false;

    const auto now = nowMs();
    // The unsigned subtraction keeps the age right across a wrap of the millisecond counter, and a
    // different window always asks again.
    if (peer != lastPeer || now - askedAtMs >= kWindowAnswerMs)
    {
        minimised = askMinimised (*peer);
        lastPeer = peer;
        askedAtMs = now;
    }
    return ! minimised;
}

bool isShowing (const juce::Component& component)
{
    static ShowingCheck check;
    return check.isShowing (component);
}

bool showsWhileItsWindowDoes (const juce::Component& component)
{
    return windowShowing (component) != nullptr;
}

} // namespace mup::ui::sound::detail
