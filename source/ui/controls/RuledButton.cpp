/*
 * Paints a text button flat with a 2-pixel outline, using a nested look-and-feel that each button
 * owns and installs on itself. The look works out its colours at every paint from four states:
 * enabled, active (primary or toggled on), pressed and hovered. Because of that, setPrimary only
 * has to store the flag and repaint. The constructor installs the look and the destructor removes
 * it, so the base component never keeps a pointer to the owned look after it is destroyed.
 */
#include "ui/controls/RuledButton.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "ui/controls/Metrics.h"

#include <cmath>

namespace mup::ui
{
namespace
{

juce::Font buttonFont()
{
    // The same font is used to measure the width and to draw the text, so naturalWidth matches the
    // painted label.
    return getDefaultFont (13.0f).boldened();
}

bool isActive (const juce::Button& button)
{
    // The look receives any juce::Button, so the primary flag is read only when the button really
    // is a RuledButton; any other button counts as active only while toggled on.
    const auto* ruled = dynamic_cast<const RuledButton*> (&button);
    return (ruled != nullptr && ruled->isPrimary()) || button.getToggleState();
}

} // namespace

RuledButton::RuledButton (const juce::String& text)
    : juce::TextButton (text)
{
    setWantsKeyboardFocus (false);
    setLookAndFeel (&look);
}

RuledButton::~RuledButton()
{
    setLookAndFeel (nullptr);
}

void RuledButton::setPrimary (bool shouldBePrimary)
{
    if (primary == shouldBePrimary)
        return;
    primary = shouldBePrimary;
    repaint();
}

int RuledButton::naturalWidth() const
{
    // The text width is rounded up and 28 pixels of padding are added; for example, text measuring
    // 60.2 pixels gives 61 + 28 = 89.
    return (int) std::ceil (controls::stringWidth (buttonFont(), getButtonText())) + 28;
}

void RuledButton::Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isHighlighted, bool isDown)
{
    const bool enabled = button.isEnabled();
    // A disabled button is never active, so the disabled colours win even for a primary or toggled
    // button.
    const bool active = enabled && isActive (button);
    const auto bounds = button.getLocalBounds().toFloat();

    if (! enabled)
        g.setColour (MUPColors::COLOR_CHORD_BG);
    else if (active)
        g.setColour (MUPColors::COLOR_CONTROL_ACTIVE);
    else if (isDown)
        g.setColour (MUPColors::COLOR_CONTROL_ACTIVE.darker (0.2f));
    else if (isHighlighted)
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    else
        g.setColour (MUPColors::COLOR_CONTROL_INACTIVE);
    g.fillRect (bounds);

    // The active fill ignores hover and press, so a translucent text-coloured wash shows them
    // instead: 0.16 alpha while pressed, 0.08 while hovered.
    if (active && (isDown || isHighlighted))
    {
        g.setColour (MUPColors::COLOR_TEXT.withAlpha (isDown ? 0.16f : 0.08f));
        g.fillRect (bounds);
    }

    if (! enabled)
        g.setColour (MUPColors::COLOR_CHORD_BORDER);
    else
        g.setColour (button.hasKeyboardFocus (false) ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_CONTROL_BORDER);
    g.drawRect (bounds, 2.0f);
}

void RuledButton::Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    if (! button.isEnabled())
        g.setColour (MUPColors::COLOR_TEXT_DIM);
    else if (isActive (button))
        g.setColour (ThemeRegistry::instance().resolve ("text.onActive"));
    else
        g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (buttonFont());
    // The text area is inset 4 pixels on each side, and the final false means over-long text is
    // not shortened with an ellipsis.
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat().reduced (4.0f, 0.0f),
                juce::Justification::centred, false);
}

} // namespace mup::ui
