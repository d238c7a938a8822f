// One colour-theory suggestion in the picker: a swatch, the suggestion's key, label and hex.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
class TheorySuggestionRow : public juce::Component
{
public:
    TheorySuggestionRow (juce::String key, juce::String label, juce::Colour colour, int index,
                         std::function<void (juce::Colour)> onClick);

    const juce::String key;
    const juce::String label;
    const juce::Colour colour;
    const int index;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    std::function<void (juce::Colour)> onClick;
};

} // namespace mup::theme_editor
