// A round-arrow icon button: a click (or `trigger` from code) fires its callback and spins the
// arrow through one full turn, so a re-scan visibly happened.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class RefreshButton : public juce::Component
    , public juce::SettableTooltipClient
    , private juce::Timer
{
public:
    RefreshButton();
    ~RefreshButton() override;

    std::function<void()> onClick;

    /** Restarts the spin from 0, then calls `onClick`. */
    void trigger();

    float getAngle() const { return angle; }
    bool isHovered() const { return hovered; }
    bool isSpinning() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void timerCallback() override;

    float angle = 0.0f;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefreshButton)
};

} // namespace mup::ui
