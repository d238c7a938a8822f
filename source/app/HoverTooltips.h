// The tooltips of the main window, at no cost while the pointer rests. The framework's tooltip
// window looks for the pointer eight times a second and, by listening to every mouse event on the
// desktop, makes the desktop look ten times a second too, for as long as it exists. So it exists
// only from a pointer movement over the watched component until the pointer has been still for a
// while with no tip on screen. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mup::app
{

class HoverTooltips : private juce::MouseListener
    , private juce::Timer
{
public:
    /** Watches `watched` and everything inside it; tips appear after `delayMs` of stillness. */
    HoverTooltips (juce::Component& watched, int delayMs);
    ~HoverTooltips() override;

    /** How long a still pointer keeps the tooltip window when no tip shows. */
    static constexpr int kRetireAfterMs = 2000;

    /** The framework's tooltip window exists (and looks for the pointer). */
    bool isWatchingPointer() const { return tipWindow != nullptr; }
    juce::TooltipWindow* getTipWindow() const { return tipWindow.get(); }

private:
    void mouseMove (const juce::MouseEvent&) override { pointerMoved(); }
    void mouseEnter (const juce::MouseEvent&) override { pointerMoved(); }
    void mouseDrag (const juce::MouseEvent&) override { pointerMoved(); }
    void mouseDown (const juce::MouseEvent&) override { pointerMoved(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { pointerMoved(); }
    void timerCallback() override;
    void pointerMoved();

    juce::Component& watched;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tipWindow;
};

} // namespace mup::app
