// The frame that the filter, distortion and delay cards share: a 14-px inset, a header row with the
// order handle, the power switch and the drawn title, a plot panel and a knob row. A card derives
// from it, adds its own controls and places what follows the power switch right-aligned in the
// header. The owner reads the public controls when `onChange` fires and writes them without
// notification when it shows a stored sound.
//
// A card paints every pixel of its bounds, so it tells the framework it is opaque (while its surface
// colour is): a frame of its plot's animation then repaints the card alone, not the page, rack and
// window behind it.
#pragma once

#include "ui/controls/SwitchToggle.h"
#include "ui/sound/OrderHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::ui
{

class EffectCard : public juce::Component
{
public:
    /** The geometry of the frame for the card's current bounds. */
    struct Frame
    {
        int x0 = 0, y0 = 0; // content origin
        int width = 0, height = 0;
        int headerHeight = 0;
        int headerLeft = 0; // header width left after the handle and the power switch
    };

    explicit EffectCard (const juce::String& title);
    ~EffectCard() override;

    /** After every user edit; the owner then reads the controls. */
    std::function<void()> onChange;

    SwitchToggle powerSwitch;
    OrderHandle orderHandle;

    /** The processing-order number, passed on to the handle. */
    void setOrder (int newOrder);
    int getOrder() const { return order; }

    const juce::String& getTitle() const { return title; }

    void lookAndFeelChanged() override;

    /** The content area and header of the current bounds, without placing anything. */
    Frame frame() const;

    /** The title's rectangle in the header (it moves right while the handle is visible). */
    juce::Rectangle<float> titleBounds() const;
    /** How wide the title may be drawn: its own width, or less when controls placed in the header
        to its right would cover it (a narrow card); the title is then shortened with an ellipsis. */
    float titleRoom() const;

protected:
    /** Places the handle and the power switch; returns the frame for the rest of the layout. */
    Frame layoutFrame();

    /** A component `naturalWidth` wide and `height` high, right-aligned in the header's rest. */
    static juce::Rectangle<int> rightInHeader (const Frame& content, int naturalWidth, int height);

    /** Fills and outlines the card and draws the title; returns the title's right edge (as drawn,
        so a tag placed after it stays clear of the header's controls). */
    float paintFrame (juce::Graphics& g) const;

    /** Repaints and tells the owner. */
    void changed();

    /** Whether a paint lies wholly inside `panel`, a plot panel (which covers its area opaquely
        while its colour is opaque): a frame of the plot's animation, for which nothing of the card
        around the panel needs painting. */
    bool paintsInsidePanel (const juce::Graphics& g, juce::Rectangle<int> panel) const;

private:
    /** Opaque exactly while the surface colour is: a theme with a see-through surface lets the
        page show through, and the framework must then paint it. */
    void followSurfaceOpacity();

    juce::String title;
    int order = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};

} // namespace mup::ui
