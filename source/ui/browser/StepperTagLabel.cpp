/*
 * Draws a label as its name at the left and, when a hint is set, the hint in a smaller font inside
 * an outlined badge after the name. The Label's own text holds the name plus the padded hint only
 * so that measuring the label covers both. paint does not draw that text; it draws the name and
 * the badge itself. Both paint and hintBounds get their layout from nameAreaWidth and hintFont, so
 * the hit area and the drawing agree.
 */
#include "ui/browser/StepperTagLabel.h"

#include "theme/MupDesign.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup::ui
{

StepperTagLabel::StepperTagLabel()
{
    setJustificationType (juce::Justification::centredLeft);
    // Clicks pass through the label to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

void StepperTagLabel::setNameAndHint (const juce::String& newName, const juce::String& newHint)
{
    name = newName;
    hintText = newHint;
    // The stored text is updated without notifying listeners; repaint is called because paint
    // draws the name and hint fields, not the label text.
    setText (hintText.isNotEmpty() ? name + "  " + hintText + "  " : name, juce::dontSendNotification);
    repaint();
}

juce::Font StepperTagLabel::hintFont() const
{
    const auto font = getFont();
    // The hint uses 80% of the label font's height.
    return font.withHeight (font.getHeight() * 0.8f);
}

float StepperTagLabel::nameAreaWidth() const
{
    // The name area is capped at the label's width, so a long name cannot push the badge out of
    // bounds by this measure.
    return std::min (controls::stringWidth (getFont(), name) + 2.0f, (float) getWidth());
}

juce::Rectangle<float> StepperTagLabel::hintBounds() const
{
    if (hintText.isEmpty())
        return {};
    const float w = (float) getWidth();
    const float c = nameAreaWidth();
    const auto font = hintFont();
    const float boxWidth = controls::stringWidth (font, hintText) + 8.0f;
    const float boxHeight = font.getHeight() + 4.0f;
    // The gap is at most 6 and shrinks to the room left after the name, never below zero, because
    // the name area never exceeds the width.
    const float gap = std::min (w - c, 6.0f);
    // Without room for the whole badge it moves left by half of what is missing.
    const float x = c + gap + (std::min (w - c - gap, boxWidth) - boxWidth) / 2.0f;
    return { x, ((float) getHeight() - boxHeight) / 2.0f, boxWidth, boxHeight };
}

void StepperTagLabel::paint (juce::Graphics& g)
{
    const auto font = getFont();
    g.setFont (font);
    g.setColour (MUPColors::COLOR_TEXT);
    g.drawText (name, juce::Rectangle<float> (0.0f, 0.0f, nameAreaWidth(), (float) getHeight()),
                juce::Justification::centredLeft, false);

    const auto badge = hintBounds();
    // An empty badge means no hint is set, so only the name is drawn.
    if (badge.isEmpty())
        return;
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.drawRect (badge, 1.0f);
    g.setFont (hintFont());
    g.drawText (hintText, badge, juce::Justification::centred, false);
}

} // namespace mup::ui
