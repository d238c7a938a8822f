// The drag grip with the processing-order badge that the effect and voice-stage cards carry in
// their header. It only reports the gesture; the page or rack that owns the cards reorders them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class OrderHandle : public juce::Component
{
public:
    OrderHandle();

    std::function<void (const juce::MouseEvent&)> onDragStart;
    std::function<void (const juce::MouseEvent&)> onDrag;
    std::function<void (const juce::MouseEvent&)> onDragEnd;

    /** The number in the badge; repaints only when it changes. */
    void setOrder (int newOrder);
    int getOrder() const { return order; }

    bool isHovered() const { return hover; }
    bool isPressed() const { return pressed; }

    /** The badge: the rightmost 22 px at full height. */
    juce::Rectangle<float> badgeBounds() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    /** The active outline reaches 3 px past the badge, so the parent repaints that margin too. */
    void repaintWithOutline();

    int order = 1;
    bool hover = false;
    bool pressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrderHandle)
};

namespace sound
{
/** The order badge: the area filled with the text colour, the number centred in the surface colour. */
void drawOrderBadge (juce::Graphics& g, juce::Rectangle<float> area, int order);
} // namespace sound

} // namespace mup::ui
