/*
 * A combo box drawn in the kit's flat style through a look-and-feel object that the box owns and
 * installs on itself. The look paints the closed box with a state-coloured fill, a 2-pixel rule
 * and a chevron at the right, and a focus-coloured border. It places the text label left of that
 * arrow area and draws the label and the empty-selection placeholder. For the pop-up menu it
 * paints a bordered background and items where the ticked one is a filled bar. All colours are
 * read from the theme at the moment of drawing. One 13-pixel bold font serves box, label and menu.
 */
#include "ui/controls/SelectBox.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"

namespace mup::ui
{
namespace
{

juce::Font boxFont()
{
    // Shared by box text, label and menu items so their text metrics agree.
    return getDefaultFont (13.0f).boldened();
}

} // namespace

SelectBox::SelectBox()
    : juce::ComboBox (juce::String())
{
    // The member `look` is fully constructed before the constructor body runs, so it can be
    // installed here.
    setLookAndFeel (&look);
}

SelectBox::~SelectBox()
{
    // `look` is destroyed after this body, so the box must stop pointing at it first.
    setLookAndFeel (nullptr);
}

void SelectBox::Look::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (MUPColors::COLOR_CONTROL_INACTIVE);
    g.setColour (MUPColors::COLOR_CONTROL_BORDER);
    // A 2-pixel frame, matching the border size reported by `getPopupMenuBorderSize`.
    g.drawRect (0, 0, width, height, 2);
}

void SelectBox::Look::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                         bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                         const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const float x = (float) area.getX(), y = (float) area.getY();
    const float w = (float) area.getWidth(), h = (float) area.getHeight();

    if (isSeparator)
    {
        // A 1-pixel line at 40% alpha, inset 6 pixels at each end.
        g.setColour (MUPColors::COLOR_CONTROL_BORDER.withAlpha (0.4f));
        g.fillRect (x + 6.0f, y + h * 0.5f, std::max (w - 12.0f, 0.0f), 1.0f);
        return;
    }

    // The current item shows as a filled bar; no tick, shortcut, icon or arrow is drawn.
    if (isTicked || (isActive && isHighlighted))
    {
        // A ticked item gets the active fill even when highlighted; highlight alone gets the hover
        // fill.
        g.setColour (isTicked ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_SURFACE_HIGHER);
        // Inset 2 pixels on each side to stay inside the menu's 2-pixel frame.
        g.fillRect (x + 2.0f, y, w - 4.0f, h);
    }

    // An inactive item is dim even when ticked. A ticked item uses the theme's on-active text
    // colour to stand out on the active fill.
    if (! isActive)
        g.setColour (MUPColors::COLOR_TEXT_DIM);
    else if (isTicked)
        g.setColour (ThemeRegistry::instance().resolve ("text.onActive"));
    else
        g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (boxFont());
    // Text runs from 12 pixels in to 12 pixels before the right edge. For example, w = 100 gives a
    // width of 76. Items narrower than 24 get zero width.
    g.drawText (text, juce::Rectangle<float> (x + 12.0f, y, std::max (w - 4.0f, 20.0f) - 20.0f, h),
                juce::Justification::centredLeft, true);
}

juce::Font SelectBox::Look::getPopupMenuFont()
{
    return boxFont();
}

int SelectBox::Look::getPopupMenuBorderSize()
{
    // Matches the 2-pixel frame in `drawPopupMenuBackground`.
    return 2;
}

void SelectBox::Look::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                    juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    const auto border = enabled ? MUPColors::COLOR_CONTROL_BORDER : MUPColors::COLOR_CHORD_BORDER;
    const float w = (float) width, h = (float) height;

    if (! enabled)
        g.setColour (MUPColors::COLOR_CHORD_BG);
    else if (isButtonDown || box.isMouseOver (true))
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    else
        g.setColour (MUPColors::COLOR_CONTROL_INACTIVE);
    g.fillAll();

    g.setColour (border);
    // The rule at 26 pixels from the right edge separates the arrow area from the text.
    g.fillRect (w - 26.0f, 0.0f, 2.0f, h);

    // A chevron 8 wide and 4 tall centred 13 pixels from the right edge.
    const juce::Point<float> c (w - 13.0f, h * 0.5f);
    juce::Path chevron;
    chevron.startNewSubPath (c.x - 4.0f, c.y - 2.0f);
    chevron.lineTo (c.x, c.y + 2.0f);
    chevron.lineTo (c.x + 4.0f, c.y - 2.0f);
    g.setColour (enabled ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
    g.strokePath (chevron, juce::PathStrokeType (2.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));

    // Counts child focus, so the ring also shows while the label has focus.
    g.setColour (box.hasKeyboardFocus (true) ? MUPColors::COLOR_ACCENT : border);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 2.0f);
}

juce::Font SelectBox::Look::getComboBoxFont (juce::ComboBox&)
{
    return boxFont();
}

void SelectBox::Look::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label stops 32 pixels short of the right edge, clear of the arrow area, and is inset 1
    // pixel top and bottom.
    label.setBounds (4, 1, box.getWidth() - 32, box.getHeight() - 2);
    label.setFont (boxFont());
    label.setJustificationType (juce::Justification::centredLeft);
}

void SelectBox::Look::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (boxFont());
    const auto area = label.getBounds().toFloat();
    // Placeholder text is inset 4 pixels on both sides within the label area.
    g.drawText (box.getTextWhenNothingSelected(), area.withTrimmedLeft (4.0f).withWidth (area.getWidth() - 8.0f),
                juce::Justification::centredLeft, true);
}

void SelectBox::Look::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While editing, the label's editor draws the text, so nothing is drawn underneath.
    if (label.isBeingEdited())
        return;
    g.setColour (label.isEnabled() ? MUPColors::COLOR_TEXT : MUPColors::COLOR_TEXT_DIM);
    g.setFont (boxFont());
    g.drawText (label.getText(), juce::Rectangle<float> (4.0f, 0.0f, (float) label.getWidth() - 8.0f, (float) label.getHeight()),
                juce::Justification::centredLeft, true);
}

} // namespace mup::ui
