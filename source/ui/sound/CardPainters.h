// What every Sound and FX card draws the same way: an even row of knobs, the caption under a group
// of controls, the small tag after a card title, the framed value box of a plot and the value tag
// in a plot's corner. Colours and fonts are read at each call, so a theme change needs a repaint only.
#pragma once

#include "ui/controls/RingKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace mup::ui::sound
{

/** The height of a card's row of full-size knobs: the most layoutKnobsEven gives one. */
inline constexpr int kKnobRowHeight = 92;
/** A plot card's room under its plot: the knob row and the gaps around it. The plot shrinks to a
    40-pixel strip when less than kLeastRoomForPlot is left for both. */
inline constexpr int kBelowPlot = 104;
inline constexpr int kLeastRoomForPlot = 145;
/** The height of a selector in a card's header. */
inline constexpr int kSelectorHeight = 26;
/** The alpha of a control that its switch has turned off. */
inline constexpr float kDimmedAlpha = 0.45f;

/** The full layout of a card whose plot has selectors (the filter, the distortion): the plot grows
    from its least height to its most as the card's room grows from kFullPlotGrowthStart to
    kFullPlotGrowthEnd, and the selectors' row with its captions and the knob row sit under it. */
inline constexpr int kFullPlotGrowthStart = 204;
inline constexpr int kFullPlotGrowthEnd = 260;
inline constexpr int kFullBelowPlot = 164;
inline constexpr int kSelectorRowHeight = 30;
inline constexpr int kSelectorCaptionHeight = 18;
inline constexpr int kKnobRowNaturalTop = 74;
inline constexpr int kKnobRowLeastOffset = 14;
/** Its compact layout, selectors in the header: the plot shrinks to a strip when less than
    kCompactLeastRoomForPlot is left for it and the knobs. */
inline constexpr int kCompactLeastRoomForPlot = 143;
inline constexpr int kCompactBelowPlot = 102;
inline constexpr int kCompactKnobGap = 10;

/** Where a plot card with selectors (the filter, the distortion) places its parts under the header,
    given the body's left edge and width, the plot's top and the room from there to the bottom. */
struct PlotCardColumn
{
    juce::Rectangle<int> plot, knobRow, caption, selectorRow;
};

/** The full layout: the plot, the knob row, the selectors' captions and the selector row. */
PlotCardColumn layoutFullPlotColumn (int x, int width, int plotTop, int room);

/** The compact layout, selectors in the header: the plot and the knob row; no caption or selectors. */
PlotCardColumn layoutCompactPlotColumn (int x, int width, int plotTop, int room);

/** The visible knobs, in order, centred in equal slots of the row: each at most its natural width
    wide and at most 92 (34 in the mini layout) high. Nothing moves when no knob is visible. */
void layoutKnobsEven (const std::vector<RingKnob*>& knobs, juce::Rectangle<int> row);

/** Upper-cased dimmed 11-px text with wide spacing, at the bottom left of the area. */
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);

/** The width `drawTitleTag` gives a text: 0 for an empty one. */
float titleTagWidth (const juce::String& text);

/** A tag 18 high starting at x, centred on the row's height; nothing for an empty text. */
void drawTitleTag (juce::Graphics& g, const juce::String& text, float x, juce::Rectangle<float> row);

/** A framed value label; filled with the accent while `highlighted`. */
void drawValueBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, bool highlighted);

/** The width `drawValueBox` needs for a text. */
float valueBoxWidth (const juce::String& text);

/** A small value tag 16 high whose top-right corner is `topRight`. */
void drawTag (juce::Graphics& g, const juce::String& text, juce::Point<float> topRight);

/** The width of a plot panel's frame. */
inline constexpr int kPlotPanelBorder = 2;

/** The plot panel of a card: the higher surface framed 2 px in the border colour. */
void drawPlotPanel (juce::Graphics& g, juce::Rectangle<int> area);

/** The panel of a card: the surface inside a 3-px border. */
void drawCardBackground (juce::Graphics& g, juce::Rectangle<int> bounds);

/** A horizontal dashed line (`on` painted, `off` skipped) from x1 to x2 centred on y, drawn as
    rectangles: unlike a stroked dash it allocates nothing, which matters in 30-Hz paints. */
void drawDashedHorizontal (juce::Graphics& g, float x1, float x2, float y, float thickness, float on, float off);

/** Strokes a path through a caller-owned scratch path, so repeated paints reuse its storage. */
void strokeWithScratch (juce::Graphics& g, juce::Path& scratch, const juce::Path& path, const juce::PathStrokeType& stroke);

/** A colour with its alpha multiplied. */
inline juce::Colour faded (juce::Colour colour, float alpha)
{
    return colour.withMultipliedAlpha (alpha);
}

} // namespace mup::ui::sound
