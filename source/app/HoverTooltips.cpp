#include "app/HoverTooltips.h"

namespace mup::app
{

HoverTooltips::HoverTooltips (juce::Component& watchedComponent, int delay)
    : watched (watchedComponent)
    , delayMs (delay)
{
    watched.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    stopTimer();
    watched.removeMouseListener (this);
    tipWindow.reset();
}

void HoverTooltips::pointerMoved()
{
    if (tipWindow == nullptr)
        tipWindow = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
    // Restarted by every movement: the countdown runs from the last one.
    startTimer (kRetireAfterMs);
}

void HoverTooltips::timerCallback()
{
    // A tip on screen stays until the pointer moves on, which the tooltip window itself watches.
    if (tipWindow != nullptr && tipWindow->isVisible())
        return;
    stopTimer();
    tipWindow.reset();
}

} // namespace mup::app
