/*
 * Paints the label's text with musical accidentals at its stored height and boldness, in the theme
 * colour its ink picks. It ignores mouse clicks.
 */
#include "ui/browser/ChordDetailsHeaderLabel.h"

#include "theme/MupDesign.h"

namespace mup::ui
{

ChordDetailsHeaderLabel::ChordDetailsHeaderLabel (Ink labelInk)
    : ink (labelInk)
{
    setInterceptsMouseClicks (false, false);
}

juce::Colour ChordDetailsHeaderLabel::inkColour() const
{
    switch (ink)
    {
        case accent: return MUPColors::COLOR_ACCENT;
        case text: return MUPColors::COLOR_TEXT;
        // The dim ink falls through to the dim colour below.
        case dim: break;
    }
    return MUPColors::COLOR_TEXT_DIM;
}

void ChordDetailsHeaderLabel::paint (juce::Graphics& g)
{
    drawTextWithMusicalAccidentals (g, getText(), getLocalBounds(), getJustificationType(), height, bold, inkColour());
}

} // namespace mup::ui
