/*
 * Fills the square with the accent or inactive colour, outlines it in the border colour, and
 * returns the ink the caller draws its glyph with.
 */
#include "ui/views/detail/GlyphButtonFace.h"

#include "theme/MupDesign.h"
#include "theme/MupTokens.h"

namespace mup::detail
{

juce::Colour paintGlyphButtonFace (juce::Graphics& g, juce::Rectangle<float> square, bool on)
{
    g.setColour (on ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_CONTROL_INACTIVE);
    g.fillRect (square);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (square, 2.0f);
    return on ? mup::ui::ThemeRegistry::instance().resolve ("text.onActive") : MUPColors::COLOR_TEXT;
}

} // namespace mup::detail
