#include "ui/controls/ChordHeader.h"

#include "theme/MupTheme.h"
#include "ui/controls/Metrics.h"

namespace mup::ui::controls
{

float drawKeyHint (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour colour)
{
    if (text.isEmpty())
        return 0.0f;

    const auto font = getDefaultFont (10.0f);
    const float badgeWidth = std::max (stringWidth (font, text) + 8.0f, 16.0f);
    const juce::Rectangle<float> badge (area.getX(), area.getY() + area.getHeight() * 0.5f - 7.5f, badgeWidth, 15.0f);

    g.setColour (colour);
    g.drawRect (badge, 1.5f);
    g.setFont (font);
    g.drawText (text, badge, juce::Justification::centred, false);
    return badgeWidth;
}

} // namespace mup::ui::controls
