// The painters of card-shaped areas: the panel, its bold title, the small upper-case captions over
// groups of controls and monospaced detail lines. Every card of every page draws with these, so
// all cards share one look; they read the theme's colours and fonts at each call.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mup::ui::card
{

/** The panel: the area filled with the surface colour inside a 3-pixel border. */
void drawCard (juce::Graphics& g, juce::Rectangle<float> area);

/** The font of a card's title, bold 18, for measuring a title before it is drawn. */
juce::Font titleFont();

/** The title, bold 18, left and vertically centred, never clipped to the area's width. Returns the
    title's width plus 2, so the caller can place a badge or a switch right after it. */
float drawTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

/** A caption, upper-cased, 11 with wide letter spacing, dimmed, left and vertically centred. */
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

/** The width `drawCaption` gives the text, plus 4. */
float captionWidth (const juce::String& text);

/** A small monospaced detail line (values, identifiers), dimmed. */
void drawDetail (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                 juce::Justification justification);

} // namespace mup::ui::card
