#include "ui/sound/detail/ShowingCheck.h"

namespace mup::ui::sound::detail
{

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
    const juce::Component* top = &component;
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;
        top = c;
    }
    auto* peer = top->getPeer();
    if (peer == nullptr)
        return false;

    const auto now = nowMs();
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

} // namespace mup::ui::sound::detail
