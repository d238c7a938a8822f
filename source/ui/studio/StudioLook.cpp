// The theme studio's look-and-feel.
#include "ui/studio/StudioLook.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <utility>

namespace mup::ui::studio
{

bool StudioLook::isPrimary (const juce::Component& button)
{
    // False when the component has no primary property at all.
    return (bool) button.getProperties().getWithDefault (kPrimaryProperty, false);
}

// Reads the current theme colours each time, so it must be called again after the theme changes to
// pick them up.
bool StudioLook::followTheme()
{
    using namespace MUPColors;
    const std::pair<int, juce::Colour> table[] = {
        { juce::Slider::thumbColourId, COLOR_SLIDER_THUMB },
        { juce::Slider::trackColourId, COLOR_SLIDER_TRACK },
        { juce::Slider::backgroundColourId, COLOR_CONTROL_INACTIVE },
        { juce::Slider::textBoxTextColourId, COLOR_TEXT },
        { juce::Slider::textBoxBackgroundColourId, COLOR_SURFACE_HIGHER },
        { juce::Slider::textBoxHighlightColourId, COLOR_CONTROL_ACTIVE.withAlpha (0.5f) },
        { juce::Slider::textBoxOutlineColourId, COLOR_BORDER },
        { juce::Label::textColourId, COLOR_TEXT },
        { juce::Label::textWhenEditingColourId, COLOR_TEXT },
        { juce::Label::backgroundWhenEditingColourId, COLOR_SURFACE_HIGHER },
        { juce::Label::outlineWhenEditingColourId, COLOR_ACCENT },
        { juce::TextEditor::backgroundColourId, COLOR_SURFACE_HIGHER },
        { juce::TextEditor::textColourId, COLOR_TEXT },
        { juce::TextEditor::highlightColourId, COLOR_CONTROL_ACTIVE.withAlpha (0.5f) },
        { juce::TextEditor::highlightedTextColourId, COLOR_TEXT },
        { juce::TextEditor::outlineColourId, COLOR_BORDER },
        { juce::TextEditor::focusedOutlineColourId, COLOR_ACCENT },
        { juce::CaretComponent::caretColourId, COLOR_TEXT },
        { juce::ColourSelector::backgroundColourId, COLOR_SURFACE },
        { juce::ColourSelector::labelTextColourId, COLOR_TEXT_DIM },
        { juce::AlertWindow::backgroundColourId, COLOR_SURFACE },
        { juce::AlertWindow::textColourId, COLOR_TEXT },
        { juce::AlertWindow::outlineColourId, COLOR_BORDER },
    };

    bool changed = false;
    // Writes a colour only when it is unset or differs, and reports whether anything was written,
    // so a caller can skip a repaint when nothing changed.
    for (const auto& [id, colour] : table)
        if (! isColourSpecified (id) || findColour (id) != colour)
        {
            setColour (id, colour);
            changed = true;
        }
    return changed;
}

// Draws the thumb only, with no track, inset 2 px on the short side.
void StudioLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                bool isMouseDown)
{
    using namespace MUPColors;
    if (thumbSize <= 0)
        return;

    // Pressed 0.8, hovered 0.6, otherwise 0.4.
    const float alpha = isMouseDown ? 0.8f : (isMouseOver ? 0.6f : 0.4f);
    g.setColour (COLOR_BORDER.withAlpha (alpha));
    if (isScrollbarVertical)
        g.fillRect (x + 2, thumbStartPosition, width - 4, thumbSize);
    else
        g.fillRect (thumbStartPosition, y + 2, thumbSize, height - 4);
}

int StudioLook::getDefaultScrollbarWidth()
{
    // Matches the 8 px thickness the palette grid sets on its viewport.
    return 8;
}

void StudioLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    using namespace MUPColors;
    const auto bounds = button.getLocalBounds();
    const bool primary = isPrimary (button);

    // Non-primary buttons darken the active colour when pressed and use the higher surface when
    // hovered; primary buttons always keep the active fill.
    juce::Colour fill = COLOR_CONTROL_INACTIVE;
    if (primary)
        fill = COLOR_CONTROL_ACTIVE;
    else if (shouldDrawButtonAsDown)
        fill = COLOR_CONTROL_ACTIVE.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        fill = COLOR_SURFACE_HIGHER;
    g.setColour (fill);
    g.fillRect (bounds);

    // Primary buttons show hover and press as a text-coloured overlay instead, 0.08 when hovered
    // and 0.16 when pressed.
    if (primary && (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown))
    {
        g.setColour (COLOR_TEXT.withAlpha (shouldDrawButtonAsDown ? 0.16f : 0.08f));
        g.fillRect (bounds);
    }

    // The 2 px border turns accent while the button itself holds keyboard focus.
    g.setColour (button.hasKeyboardFocus (false) ? COLOR_ACCENT : COLOR_CONTROL_BORDER);
    g.drawRect (bounds, 2);
}

void StudioLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    using namespace MUPColors;
    // Primary buttons sit on the active fill, so their text comes from the text.onActive token
    // rather than the plain text colour.
    auto colour = isPrimary (button) ? mup::ui::ThemeRegistry::instance().resolve ("text.onActive") : COLOR_TEXT;
    // Disabled buttons halve the alpha of whichever colour was chosen.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    g.setFont (getDefaultFont (13.0f).boldened());
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (4, 0), juce::Justification::centred, 1);
}

void StudioLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                               juce::TextLayout& textLayout)
{
    using namespace MUPColors;
    // Uses the theme colours directly rather than the alert window's own colour ids, and draws
    // only the message text, with no icon.
    g.fillAll (COLOR_SURFACE);
    g.setColour (COLOR_BORDER);
    g.drawRect (alert.getLocalBounds(), 2);
    textLayout.draw (g, textArea.toFloat());
}

int StudioLook::getAlertWindowButtonHeight()
{
    return 28;
}

juce::Font StudioLook::getAlertWindowTitleFont()
{
    // Titles use an 18 pt bold font; messages and other alert text use 13 pt.
    return getDefaultFont (18.0f).boldened();
}

juce::Font StudioLook::getAlertWindowMessageFont()
{
    return getDefaultFont (13.0f);
}

juce::Font StudioLook::getAlertWindowFont()
{
    return getDefaultFont (13.0f);
}

// A chevron in the text colour replaces the plus-minus box: pointing down when open, right when
// closed, 7 px across and 3.5 px deep.
void StudioLook::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area, juce::Colour,
                                           bool isOpen, bool)
{
    using namespace MUPColors;
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    juce::Path chevron;
    if (isOpen)
    {
        chevron.startNewSubPath (cx - 3.5f, cy - 1.75f);
        chevron.lineTo (cx, cy + 1.75f);
        chevron.lineTo (cx + 3.5f, cy - 1.75f);
    }
    else
    {
        chevron.startNewSubPath (cx - 1.75f, cy - 3.5f);
        chevron.lineTo (cx + 1.75f, cy);
        chevron.lineTo (cx - 1.75f, cy + 3.5f);
    }
    g.setColour (COLOR_TEXT);
    g.strokePath (chevron, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
}

int StudioLook::getTreeViewIndentSize (juce::TreeView&)
{
    // Same 16 px indent at every tree level.
    return 16;
}

void StudioLook::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    using namespace MUPColors;
    // Fills the whole editor with the higher surface, ignoring the editor's background colour id.
    g.fillAll (COLOR_SURFACE_HIGHER);
}

void StudioLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    using namespace MUPColors;
    // Passing true counts focus held by the editor's children too, so the outline stays accent
    // while its inner text area is focused.
    g.setColour (editor.hasKeyboardFocus (true) ? COLOR_ACCENT : COLOR_BORDER);
    g.drawRect (0, 0, width, height, 2);
}

} // namespace mup::ui::studio
