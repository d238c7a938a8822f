// One colour of the theme in the picker's palette: a click picks it, its tooltip names the slot.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
class ClickableSwatch : public juce::Component
    , public juce::SettableTooltipClient
{
public:
    ClickableSwatch (juce::Colour colour, std::function<void (juce::Colour)> onClick);

    const juce::Colour colour;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::function<void (juce::Colour)> onClick;
};

} // namespace mup::theme_editor
