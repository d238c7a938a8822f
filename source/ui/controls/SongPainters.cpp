// The song widgets' font, tags and grid stepper.
#include "ui/controls/SongPainters.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/ChordTile.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup::ui::song
{

namespace
{

/** A bar `length` long and `thickness` thick centred on a point, across or upright. */
juce::Rectangle<float> bar (juce::Point<float> centre, float length, float thickness, bool upright)
{
    // `length` runs along the bar and `thickness` across it. For example, centre (10, 10), length
    // 8 and thickness 2 across give (6, 9, 8, 2).
    const float w = upright ? thickness : length;
    const float h = upright ? length : thickness;
    return { centre.x - w / 2.0f, centre.y - h / 2.0f, w, h };
}

} // namespace

juce::Font monoFont (float height, bool bold)
{
    return juce::Font (getMonoFontName(), height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Rectangle<float> drawTag (juce::Graphics& g, const juce::String& text, juce::Point<float> p, juce::Colour colour,
                                bool alignRight)
{
    // Text width plus 6 pixels of margin each side sets the tag width.
    const auto font = monoFont (10.0f, true).withExtraKerningFactor (0.1f);
    const float width = controls::stringWidth (font, text) + 12.0f;
    // The tag sits above p.y. With `alignRight`, its right edge is at p.x.
    const juce::Rectangle<float> tag { alignRight ? p.x - width : p.x, p.y - 16.0f, width, 16.0f };
    g.setColour (colour);
    g.fillRect (tag);
    // The ink is derived from the fill colour so the text stays readable on any tag colour.
    g.setColour (ChordTile::inkFor (colour));
    g.setFont (font);
    g.drawText (text, tag, juce::Justification::centred, false);
    return tag;
}

void drawGridStepper (juce::Graphics& g, juce::Rectangle<float> minus, juce::Rectangle<float> box, juce::Rectangle<float> plus,
                      const juce::String& label, bool canDecrement, bool canIncrement, int hover)
{
    const auto outline = minus.getUnion (box).getUnion (plus);
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRect (outline);
    // Only hover values 1 to 3 pick a part to highlight; any other value highlights none.
    if (hover >= 1 && hover <= 3)
    {
        const juce::Rectangle<float> parts[] = { minus, box, plus };
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
        g.fillRect (parts[hover - 1]);
    }

    const auto glyph = [&] (juce::Rectangle<float> r, bool enabled, bool withUpright) {
        // Glyph bars span 40% of the button's shorter side. For example, a 20 by 24 button gives
        // 8.
        const float length = 0.4f * std::min (r.getWidth(), r.getHeight());
        // A button that cannot step is drawn at 30% alpha.
        g.setColour (MUPColors::COLOR_TEXT.withMultipliedAlpha (enabled ? 1.0f : 0.3f));
        g.fillRect (bar (r.getCentre(), length, 2.5f, false));
        if (withUpright)
            g.fillRect (bar (r.getCentre(), length, 2.5f, true));
    };
    glyph (minus, canDecrement, false);
    glyph (plus, canIncrement, true);

    // The box's content area is inset 5 pixels on both sides. The arrow takes up to 8 pixels of it
    // and the label gets the rest. For example, a 60-wide box gives 50, 8 and 42.
    const float inner = std::max (box.getWidth() - 10.0f, 0.0f);
    const float arrow = std::min (inner, 8.0f);
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (monoFont (10.0f, true));
    g.drawText (label, juce::Rectangle<float> (box.getX() + 5.0f, box.getY(), inner - arrow, box.getHeight()),
                juce::Justification::centred, false);
    const float tx = box.getX() + 5.0f + inner - arrow;
    const float cy = box.getCentreY();
    juce::Path triangle;
    // A downward triangle in the arrow's slot at the right of the content area.
    triangle.addTriangle (tx, cy - 2.0f, tx + arrow, cy - 2.0f, tx + arrow / 2.0f, cy + 2.5f);
    g.fillPath (triangle);

    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (outline, 1.5f);
    // Dividers 1.5 pixels wide, centred on the box's left and right edges.
    g.fillRect (box.getX() - 0.75f, box.getY(), 1.5f, box.getHeight());
    g.fillRect (box.getRight() - 0.75f, box.getY(), 1.5f, box.getHeight());
}

} // namespace mup::ui::song
