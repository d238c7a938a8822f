/*
 * Layout and drawing helpers shared by the effect cards. Two column layouts split a card's height
 * below the plot top between the plot, a knob row and, in the full layout, a caption and a
 * selector row. layoutKnobsEven spaces the visible knobs across a row. The remaining helpers paint
 * tags, value boxes, dashes and the framed plot panel with the theme's colours. The tag, value box
 * and label widths are measured with the same fonts used to draw them, so the boxes fit their
 * text.
 */
#include "ui/sound/CardPainters.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"

#include <algorithm>

namespace mup::ui::sound
{
namespace
{

juce::Font tagFont()
{
    return getDefaultFont (11.0f).boldened();
}

juce::Font valueBoxFont()
{
    return getDefaultFont (12.0f).boldened();
}

} // namespace

PlotCardColumn layoutFullPlotColumn (int x, int width, int plotTop, int room)
{
    PlotCardColumn column;
    // The plot takes all of the room minus kFullBelowPlot while the room is between the growth
    // bounds. Past the upper bound the plot stops growing and the extra room goes below it; below
    // the lower bound the plot is capped at the room itself.
    const int plotHeight = std::min (room, std::clamp (room, kFullPlotGrowthStart, kFullPlotGrowthEnd) - kFullBelowPlot);
    column.plot = { x, plotTop, width, plotHeight };
    const int plotBottom = plotTop + plotHeight;
    const int belowPlot = room - plotHeight;
    const int selectorHeight = std::min (belowPlot, kSelectorRowHeight);
    const int belowSelectors = belowPlot - selectorHeight;
    const int captionHeight = std::min (belowSelectors, kSelectorCaptionHeight);
    const int knobRoom = belowSelectors - captionHeight;
    const int knobSlack = std::max (knobRoom - kKnobRowHeight, 0);
    // The knob row is centred in its space, measured from its natural top, and clamped between a
    // small least offset and the slack, so it never runs into the caption.
    const int knobOffset = std::clamp ((knobRoom - kKnobRowNaturalTop) / 2, std::min (knobSlack, kKnobRowLeastOffset), knobSlack);
    column.knobRow = { x, plotBottom + knobOffset, width, kKnobRowHeight };
    // The caption sits directly above the selector row, and the selector row ends at the bottom of
    // the room.
    column.caption = { x, plotBottom + knobRoom, width, captionHeight };
    column.selectorRow = { x, plotBottom + belowSelectors, width, selectorHeight };
    return column;
}

PlotCardColumn layoutCompactPlotColumn (int x, int width, int plotTop, int room)
{
    PlotCardColumn column;
    // With less room than kCompactLeastRoomForPlot the plot gets at most 40 px.
    const int plotHeight = room < kCompactLeastRoomForPlot ? std::min (room, 40) : room - kCompactBelowPlot;
    column.plot = { x, plotTop, width, plotHeight };
    const int belowPlot = room - plotHeight;
    const int knobGap = std::min (belowPlot, kCompactKnobGap);
    column.knobRow = { x, plotTop + plotHeight + knobGap, width, std::min (belowPlot - knobGap, kKnobRowHeight) };
    return column;
}

void layoutKnobsEven (const std::vector<RingKnob*>& knobs, juce::Rectangle<int> row)
{
    std::vector<RingKnob*> visible;
    visible.reserve (knobs.size());
    for (auto* knob : knobs)
        if (knob != nullptr && knob->isVisible())
            visible.push_back (knob);
    if (visible.empty())
        return;

    // The slot width is rounded down, so a 400 px row of three knobs gets 133 px slots and 1 px is
    // left over at the right.
    const int slot = row.getWidth() / (int) visible.size();
    for (size_t i = 0; i < visible.size(); ++i)
    {
        auto& knob = *visible[i];
        const int w = std::min (knob.naturalWidth(), slot);
        // Mini knobs are 34 px tall and the rest take a full knob row, both limited to the row's
        // height.
        const int h = std::min (knob.isMini() ? 34 : kKnobRowHeight, row.getHeight());
        // Each knob is centred in its slot, and any knob wider than its slot is narrowed to fit.
        knob.setBounds (row.getX() + (int) i * slot + (slot - w) / 2, row.getY(), w, h);
    }
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (11.0f).withExtraKerningFactor (0.08f));
    g.drawText (text.toUpperCase(), area, juce::Justification::bottomLeft, false);
}

float titleTagWidth (const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    // The width is the text width plus 14 px of padding, which drawTitleTag reuses for its box.
    return controls::stringWidth (tagFont(), text) + 14.0f;
}

void drawTitleTag (juce::Graphics& g, const juce::String& text, float x, juce::Rectangle<float> row)
{
    if (text.isEmpty())
        return;
    // The tag is 18 px tall and centred vertically on the title row.
    const juce::Rectangle<float> tag (x, row.getY() + row.getHeight() / 2.0f - 9.0f, titleTagWidth (text), 18.0f);
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (tag);
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.drawRect (tag, 1.5f);
    g.setFont (tagFont());
    g.drawText (text, tag, juce::Justification::centred, false);
}

void drawValueBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, bool highlighted)
{
    g.setColour (highlighted ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_SURFACE);
    g.fillRect (box);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (box, 1.5f);
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (valueBoxFont());
    g.drawText (text, box, juce::Justification::centred, false);
}

float valueBoxWidth (const juce::String& text)
{
    return controls::stringWidth (valueBoxFont(), text) + 14.0f;
}

void drawTag (juce::Graphics& g, const juce::String& text, juce::Point<float> topRight)
{
    const auto font = getDefaultFont (10.0f).boldened();
    const float width = controls::stringWidth (font, text) + 12.0f;
    const juce::Rectangle<float> tag (topRight.x - width, topRight.y, width, 16.0f);
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRect (tag);
    g.setColour (MUPColors::COLOR_TEXT);
    g.drawRect (tag, 1.5f);
    g.setFont (font);
    g.drawText (text, tag, juce::Justification::centred, false);
}

void drawDashedHorizontal (juce::Graphics& g, float x1, float x2, float y, float thickness, float on, float off)
{
    // A step that is not positive would never advance x, so nothing is drawn.
    if (on <= 0.0f || on + off <= 0.0f)
        return;
    // The last dash is cut short at x2.
    for (float x = x1; x < x2; x += on + off)
        g.fillRect (juce::Rectangle<float> (x, y - thickness / 2.0f, std::min (on, x2 - x), thickness));
}

void strokeWithScratch (juce::Graphics& g, juce::Path& scratch, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    // The stroked outline is built into the caller's scratch path, so the same Path object is
    // reused from paint to paint.
    stroke.createStrokedPath (scratch, path);
    g.fillPath (scratch);
}

void drawPlotPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (area);
    // A frame of a plot's animation repaints only the inside of the panel; the framework builds a
    // table as tall as the panel for its outline, so the outline is left out where none of it shows.
    if (area.reduced (kPlotPanelBorder).contains (g.getClipBounds()))
        return;
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (area.toFloat(), (float) kPlotPanelBorder);
}

void drawCardBackground (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    card::drawCard (g, bounds.toFloat());
}

} // namespace mup::ui::sound
