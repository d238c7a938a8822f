// The kit's command button: a framework text button drawn flat with a 2-pixel outline; a primary
// button (or one toggled on) is filled with the active control colour.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class RuledButton : public juce::TextButton
{
public:
    explicit RuledButton (const juce::String& text);
    ~RuledButton() override;

    void setPrimary (bool shouldBePrimary);
    bool isPrimary() const { return primary; }

    int naturalWidth() const;

    /** Draws a ruled button's face and text; reads the theme at every paint. */
    class Look : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool isHighlighted, bool isDown) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool isDown) override;
    };

private:
    Look look;
    bool primary = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuledButton)
};

} // namespace mup::ui
