// A vertically scrolling host for a page taller than the window (Sound and FX): the page takes the
// viewport's width and the larger of its own height for that width and the viewport's height.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::app
{

class ScrollPage : public juce::Viewport
{
public:
    ScrollPage (juce::Component& page, std::function<int (int width)> heightForWidth);

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Sizes the page again (after its height for a width changed). */
    void layoutPage();

    juce::Component& page;

private:
    std::function<int (int)> heightForWidth;
};

} // namespace mup::app
