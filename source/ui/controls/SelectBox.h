// The kit's drop-down: a framework combo box with the flat, ruled look of the other controls, and a
// pop-up menu that marks the current item with a filled bar instead of a tick.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui
{

class SelectBox : public juce::ComboBox
{
public:
    SelectBox();
    ~SelectBox() override;

    /** The look of the box, its text and its pop-up menu; reads the theme at every paint. */
    class Look : public juce::LookAndFeel_V4
    {
    public:
        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        int getPopupMenuBorderSize() override;

        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
        void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;
        void drawLabel (juce::Graphics& g, juce::Label& label) override;
    };

private:
    Look look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SelectBox)
};

} // namespace mup::ui
