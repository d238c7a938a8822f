/*
 * Measures a text's width by laying it out as a glyph arrangement; empty text returns zero without
 * building one.
 */
#include "ui/controls/Metrics.h"

namespace mup::ui::controls
{

float stringWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

} // namespace mup::ui::controls
