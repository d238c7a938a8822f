// One large sample of the selected colour, over a checkerboard when it is not opaque.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui::studio
{

class ColourSwatch : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    /** Written by the owner, followed by a repaint; fully transparent draws nothing. */
    juce::Colour colour;
};

} // namespace mup::ui::studio
