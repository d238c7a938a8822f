/*
 * Draws a square toggle as a floppy-disk glyph on the shared glyph-button face. Each click flips
 * the state, which picks the face ink and the disk colour: the accent colour when on, the inactive
 * control colour when off. The button takes no keyboard focus and shows no text.
 */
#include "ui/views/SaveToggleButton.h"

#include "theme/MupDesign.h"
#include "ui/views/LockSaveGlyphs.h"
#include "ui/views/detail/GlyphButtonFace.h"

namespace mup
{

SaveToggleButton::SaveToggleButton()
{
    setButtonText ({});
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true);
    setTooltip ("Save this chord's voicing (disable auto-inversion)");
}

void SaveToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const auto square = detail::glyphButtonSquare (getLocalBounds());
    const auto ink = detail::paintGlyphButtonFace (g, square, on);
    const auto face = on ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_CONTROL_INACTIVE;

    // The disk spans 66 % of the square, centred, with a stroke 6 % of the side.
    const float side = square.getWidth();
    const float d = 0.66f * side;
    detail::drawDiskGlyph (g, square.getX() + (side - d) / 2.0f, square.getY() + (side - d) / 2.0f, d, 0.06f * side, ink,
                           face, face);
}

} // namespace mup
