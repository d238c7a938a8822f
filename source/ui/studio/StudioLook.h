// The theme studio's look for its tree, search field, grid, colour selector and dialogs: flat
// panels, thin scroll thumbs, a highlighted primary button and chevrons, in the theme's colours.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui::studio
{

class StudioLook : public juce::LookAndFeel_V4
{
public:
    /** The component property that marks a dialog's primary button. */
    static constexpr const char* kPrimaryProperty = "mupPrimary";

    static bool isPrimary (const juce::Component& button);

    /** Takes the theme's colours for what the studio's children draw with the framework's own
        painters (the colour selector's sliders and value boxes, labels, text fields); a fresh
        look-and-feel carries the framework's dark scheme, unreadable on a light theme. True when a
        colour changed, so the children that copy colours when created must be told. */
    bool followTheme();

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;
    int getTreeViewIndentSize (juce::TreeView&) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};

} // namespace mup::ui::studio
