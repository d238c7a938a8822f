// A page that is not part of this build yet: its caption and one line saying so, in theme colours.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::app
{

class PlaceholderPage : public juce::Component
{
public:
    PlaceholderPage (juce::String title, juce::String note);

    void paint (juce::Graphics& g) override;

    static void paintCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                              const juce::String& note);

private:
    juce::String title;
    juce::String note;
};

} // namespace mup::app
