/*
 * Paints a push button's face through the shared detail helpers, then strokes one small glyph in
 * the ink colour those helpers return for the highlighted or pressed state. The glyph is chosen
 * from the stored value, and every size is a multiple of one unit taken from the face's width.
 */
#include "ui/views/GlyphActionButton.h"

#include "ui/views/detail/GlyphButtonFace.h"

namespace mup
{

GlyphActionButton::GlyphActionButton (Glyph glyphToDraw, const juce::String& tooltip)
    : juce::Button ({})
    , glyph (glyphToDraw)
{
    // No keyboard focus and no toggling, so each click is a plain momentary press.
    setWantsKeyboardFocus (false);
    setClickingTogglesState (false);
    setTooltip (tooltip);
}

void GlyphActionButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto square = detail::glyphButtonSquare (getLocalBounds());
    const auto ink = detail::paintGlyphButtonFace (g, square, highlighted || down);
    const auto c = square.getCentre();
    // gu is the glyph unit, so most glyphs span about 2·gu, roughly half the face. Example: a
    // 30-px square gives gu 7.8.
    const float gu = 0.26f * square.getWidth();
    g.setColour (ink);

    // Switching on the int value sends any value outside the named ones to the default glyph.
    switch (static_cast<int> (glyph))
    {
        case Apply:
        {
            // The shaft runs from c.y − gu down to c.y + 0.5·gu, the head's tip sits at c.y +
            // 0.6·gu, and the bar below is at c.y + gu.
            juce::Path arrow;
            arrow.startNewSubPath (c.x, c.y - gu);
            arrow.lineTo (c.x, c.y + 0.5f * gu);
            arrow.startNewSubPath (c.x - 0.5f * gu, c.y);
            arrow.lineTo (c.x, c.y + 0.6f * gu);
            arrow.lineTo (c.x + 0.5f * gu, c.y);
            arrow.startNewSubPath (c.x - gu, c.y + gu);
            arrow.lineTo (c.x + gu, c.y + gu);
            g.strokePath (arrow, juce::PathStrokeType (1.6f));
            break;
        }
        case Dice:
        {
            g.drawRoundedRectangle (c.x - gu, c.y - gu, 2.0f * gu, 2.0f * gu, 0.35f * gu, 1.4f);
            const float pip = 0.32f * gu;
            // i = −1, 0, 1 places three pips on the diagonal through the centre.
            for (int i = -1; i <= 1; ++i)
                g.fillEllipse (c.x + (float) i * 0.45f * gu - pip / 2.0f, c.y + (float) i * 0.45f * gu - pip / 2.0f, pip, pip);
            break;
        }
        case Delete:
        {
            // The parts, from top to bottom: the lid line, the short handle above it, the body,
            // and two slats inside the body.
            g.drawLine (c.x - 0.8f * gu, c.y - 0.55f * gu, c.x + 0.8f * gu, c.y - 0.55f * gu, 1.4f);
            g.drawLine (c.x - 0.28f * gu, c.y - 0.8f * gu, c.x + 0.28f * gu, c.y - 0.8f * gu, 1.4f);
            g.drawRoundedRectangle (c.x - 0.6f * gu, c.y - 0.4f * gu, 1.2f * gu, 1.5f * gu, 0.14f * gu, 1.4f);
            for (const float dx : { -0.22f, 0.22f })
                g.drawLine (c.x + dx * gu, c.y - 0.15f * gu, c.x + dx * gu, c.y + 0.85f * gu, 1.1f);
            break;
        }
        default:
        {
            // The default glyph is a circle of radius 0.62·gu with eight rays 45° apart out to
            // 1.05·gu, and three dots inside.
            const float r = 0.62f * gu;
            g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 1.4f);
            for (int i = 0; i < 8; ++i)
            {
                const float a = juce::MathConstants<float>::pi * 0.25f * (float) i;
                g.drawLine (c.x + r * std::cos (a), c.y + r * std::sin (a), c.x + 1.05f * gu * std::cos (a),
                            c.y + 1.05f * gu * std::sin (a), 1.2f);
            }
            const float dot = 0.3f * gu;
            for (const auto p : { juce::Point<float> (-0.28f, -0.1f), { 0.28f, -0.1f }, { 0.0f, 0.3f } })
                g.fillEllipse (c.x + p.x * gu - dot / 2.0f, c.y + p.y * gu - dot / 2.0f, dot, dot);
            break;
        }
    }
}

} // namespace mup
