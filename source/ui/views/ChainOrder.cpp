/*
 * A two-box switch for the order of the filter and distortion stages. A click anywhere flips
 * filterFirst, repaints and reports the new order through onChange, while setFilterFirst changes
 * the order silently. resized splits the width into two equal boxes with a 36 px arrow gap, and
 * paint draws the labels in order with an arrow between them.
 */
#include "ui/views/ChainOrder.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"

namespace mup
{

ChainOrder::ChainOrder()
{
    // The component takes clicks itself and its children take none.
    setInterceptsMouseClicks (true, false);
}

void ChainOrder::setFilterFirst (bool on)
{
    // A repeat value does nothing, and unlike mouseUp this setter never calls onChange.
    if (on == filterFirst)
        return;
    filterFirst = on;
    repaint();
}

juce::StringArray ChainOrder::labels() const
{
    return filterFirst ? juce::StringArray { "Filter", "Distortion" } : juce::StringArray { "Distortion", "Filter" };
}

void ChainOrder::mouseUp (const juce::MouseEvent&)
{
    // The order toggles wherever the mouse is released within the component.
    filterFirst = ! filterFirst;
    repaint();
    if (onChange)
        onChange (filterFirst);
}

void ChainOrder::resized()
{
    const auto inner = getLocalBounds().reduced (4);
    // Example: width 200 gives (192 − 36) / 2 = 78 per box, so the first box spans 4..82 and the
    // second 118..196.
    const int boxWidth = (juce::jmax (getWidth() - 8, 0) - 36) / 2;
    const int boxHeight = juce::jmax (getHeight() - 8, 0);
    firstBox = { inner.getX(), inner.getY(), boxWidth, boxHeight };
    secondBox = firstBox.withX (firstBox.getRight() + 36);
}

void ChainOrder::paint (juce::Graphics& g)
{
    const auto names = labels();
    g.setFont (getDefaultFont (13.0f));
    for (int i = 0; i < 2; ++i)
    {
        const auto box = (i == 0 ? firstBox : secondBox).toFloat();
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (box.getWidth() - 1.0f, 0.0f),
                                juce::jmax (box.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawText (names[i], box, juce::Justification::centred, false);
    }

    const float y = (float) getHeight() / 2.0f;
    g.setColour (MUPColors::COLOR_ACCENT);
    // The arrow spans the 36 px gap, leaving 4 px clear at each box.
    g.drawArrow ({ (float) firstBox.getRight() + 4.0f, y, (float) secondBox.getX() - 4.0f, y }, 1.5f, 8.0f, 8.0f);
}

} // namespace mup
