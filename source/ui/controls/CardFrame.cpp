/*
 * Draws the parts of a card-shaped panel in the theme's colours: the bordered surface, a bold
 * title, upper-cased captions and monospaced detail lines. Title and caption each take their font
 * from one helper, so drawing and measuring use the same font. captionWidth measures exactly the
 * upper-cased text that drawCaption draws, and drawTitle returns the width it drew, so callers can
 * place the next item right after either one.
 */
#include "ui/controls/CardFrame.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/Metrics.h"

namespace mup::ui::card
{
namespace
{

juce::Font captionFont()
{
    return getDefaultFont (11.0f).withExtraKerningFactor (0.08f);
}

} // namespace

juce::Font titleFont()
{
    return getDefaultFont (18.0f).boldened();
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRect (area);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (area, 3.0f);
}

float drawTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    const auto font = titleFont();
    // The drawn box and the returned value are both the measured width plus 2. Anything the caller
    // places at the area's x plus the returned value therefore starts where the title's box ends.
    const float width = controls::stringWidth (font, text) + 2.0f;
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (font);
    g.drawText (text, area.withWidth (std::max (width, 0.0f)), juce::Justification::centredLeft, false);
    return width;
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (captionFont());
    g.drawText (text.toUpperCase(), area, juce::Justification::centredLeft, false);
}

float captionWidth (const juce::String& text)
{
    return controls::stringWidth (captionFont(), text.toUpperCase()) + 4.0f;
}

void drawDetail (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification)
{
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (juce::Font (getMonoFontName(), 11.0f, juce::Font::plain));
    g.drawText (text, area, justification, false);
}

} // namespace mup::ui::card
