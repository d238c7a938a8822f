/*
 * Edits the glide setting with a power switch, a Time knob from 1 to 2000 ms and a Constant or Key
 * Scaled mode, and plots the glide. The plot is drawn in a 300 by 64 design space that `toLocal`
 * stretches onto `curveArea`, which `resized` computes. A line at C4 bends up to G4 over a length
 * that grows with the time, and Key Scaled adds a dashed, shorter glide to a nearer note. Every
 * control change goes through `changed`, which repaints and calls `onChange`, and clicking the
 * title toggles the power.
 */
#include "ui/sound/GlideCard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"

#include <algorithm>

namespace mup::ui
{
namespace
{

using controls::kCardMargin;
// Design-space units; y grows downward, so G4 at 14 lies above C4 at 46.
constexpr float kGlideDesignWidth = 300.0f;
constexpr float kGlideDesignHeight = 64.0f;
constexpr float kG4 = 14.0f;
constexpr float kC4 = 46.0f;
// The target of Key Scaled's dashed glide, between G4 and C4.
constexpr float kNearNote = 34.0f;
constexpr float kLineStart = 30.0f;
constexpr float kLineEnd = 292.0f;
constexpr float kGlideStart = 70.0f;
// The longest glide drawn: 170 design units at 500 ms or more.
constexpr float kFullGlide = 170.0f;
constexpr float kFullGlideMs = 500.0f;
constexpr float kTimeBarY = 58.0f;
const juce::String kGlideTitle ("Glide");

} // namespace

GlideCard::GlideCard()
    : power (juce::String())
    , time ("Time")
    , mode ({ "Constant", "Key Scaled" }, 0)
{
    time.setRange (1.0, 2000.0, 0.0, true);
    time.setValue (150.0, juce::dontSendNotification);
    time.defaultValue = 150.0;
    time.setFormatter (sound::fmtMs);
    mode.setCompact (true);

    // All three controls route through `changed`, so each edit repaints before `onChange` runs.
    power.onClick = [this] { changed(); };
    time.onValueChange = [this] (double) { changed(); };
    mode.onChange = [this] (int) { changed(); };

    addAndMakeVisible (power);
    addAndMakeVisible (time);
    addAndMakeVisible (mode);
    setSize (380, 178);
}

GlideCard::~GlideCard() = default;

void GlideCard::changed()
{
    repaint();
    if (onChange)
        onChange();
}

void GlideCard::setKeyHint (const juce::String& hint)
{
    keyHint = hint;
    repaint();
}

juce::Rectangle<int> GlideCard::titleBounds() const
{
    // The header is up to 30 pixels high; the title starts after the 34-pixel switch and a
    // 10-pixel gap. Its width is the text width plus 2, rounded up, so the click area in `mouseUp`
    // covers the text alone.
    const int header = std::min (std::max (getHeight() - 2 * kCardMargin, 0), 30);
    return { kCardMargin + 34 + 10, kCardMargin, (int) std::ceil (controls::stringWidth (card::titleFont(), kGlideTitle) + 2.0f), header };
}

float GlideCard::glideLength() const
{
    // Off gives 0; on gives the time over 500 ms, capped at 1, times 170. For example, 150 ms
    // gives 0.3 and 51 units, and 800 ms gives 170.
    const float share = power.getToggleState() ? (float) time.getValue() / kFullGlideMs : 0.0f;
    return std::min (share, 1.0f) * kFullGlide;
}

void GlideCard::resized()
{
    MUP_TRACE_SCOPE ("GlideCard::resized");
    const int x = kCardMargin;
    const int w = std::max (getWidth() - 2 * kCardMargin, 0);
    const int h = std::max (getHeight() - 2 * kCardMargin, 0);
    const int header = std::min (h, 30);
    power.setBounds (x, kCardMargin + (header - controls::kSwitchHeight) / 2, 34, controls::kSwitchHeight);

    // Each size is clamped by what is left, so a very small card still gets non-negative bounds.
    int rest = h - header;
    const int gap = std::min (10, rest);
    rest -= gap;
    const int top = kCardMargin + header + gap;

    const int column = std::min (w, 84);
    const int knobHeight = std::min (rest, 92);
    // The knob is 72 pixels wide, centred in a column of up to 84, and up to 92 high, centred in
    // the rows below the header.
    time.setBounds (x + (column - 72) / 2, top + (rest - knobHeight) / 2, 72, knobHeight);

    const int columnGap = std::min (10, w - column);
    const int rightX = x + column + columnGap;
    const int rightWidth = w - column - columnGap;
    const int modeHeight = std::min (rest, 30);
    // The mode selector sits at the bottom of the right column; the plot takes the space above it,
    // less a gap of up to 8 pixels.
    mode.setBounds (rightX, top + rest - modeHeight, rightWidth, modeHeight);
    const int aboveMode = rest - modeHeight;
    curveArea = { rightX, top, rightWidth, aboveMode - std::min (aboveMode, 8) };
}

// The axes scale independently, so the plot stretches with the card instead of keeping its aspect.
juce::Point<float> GlideCard::toLocal (float x, float y) const
{
    const auto area = curveArea.toFloat();
    return { area.getX() + x * area.getWidth() / kGlideDesignWidth, area.getY() + y * area.getHeight() / kGlideDesignHeight };
}

// Flat at C4 from 30 to 70, then a cubic whose control points both sit at the glide's midpoint,
// giving an S-shaped bend, then flat at the target up to 292. With length 0 the bend is a vertical
// step at 70.
void GlideCard::buildGlide (juce::Path& path, float length, float targetY) const
{
    path.clear();
    path.startNewSubPath (toLocal (kLineStart, kC4));
    path.lineTo (toLocal (kGlideStart, kC4));
    path.cubicTo (toLocal (kGlideStart + length / 2.0f, kC4), toLocal (kGlideStart + length / 2.0f, targetY),
                  toLocal (kGlideStart + length, targetY));
    path.lineTo (toLocal (kLineEnd, targetY));
}

void GlideCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("GlideCard::paint");
    sound::drawCardBackground (g, getLocalBounds());
    const auto title = titleBounds().toFloat();
    const float titleWidth = card::drawTitle (g, kGlideTitle, title);
    controls::drawKeyHint (g, juce::Rectangle<float> (title.getX() + titleWidth + 8.0f, title.getY(), 0.0f, title.getHeight()),
                           keyHint, MUPColors::COLOR_TEXT_DIM);

    sound::drawPlotPanel (g, curveArea);
    // Below 24 pixels only the empty panel is drawn.
    if (curveArea.getHeight() < 24)
        return;

    // The scale comes from the width alone and sizes the label offsets and the dash lengths.
    const float designScale = (float) curveArea.getWidth() / kGlideDesignWidth;
    const auto dim = MUPColors::COLOR_TEXT_DIM;
    g.setColour (dim.withMultipliedAlpha (0.5f));
    for (const float y : { kG4, kC4 })
        sound::drawDashedHorizontal (g, toLocal (kLineStart, y).x, toLocal (kLineEnd, y).x, toLocal (kLineStart, y).y, 1.0f, 3.0f, 4.0f);

    g.setColour (dim);
    g.setFont (getDefaultFont (10.0f));
    for (const auto& [label, y] : { std::pair<const char*, float> { "G4", kG4 }, { "C4", kC4 } })
    {
        const auto line = toLocal (0.0f, y);
        g.drawText (label, juce::Rectangle<float> (line.x + 4.0f * designScale, line.y - 7.0f, 24.0f, 14.0f),
                    juce::Justification::centredLeft, false);
    }

    const float length = glideLength();
    const auto curveColour = ThemeRegistry::instance().resolve ("envelope.1");
    buildGlide (glide, length, kG4);
    g.setColour (curveColour);
    g.strokePath (glide, juce::PathStrokeType (3.0f));

    if (mode.getSelectedIndex() == 1)
    {
        buildGlide (glide, 0.45f * length, kNearNote);
        const float glideDashes[] = { 5.0f * designScale, 4.0f * designScale };
        juce::PathStrokeType (2.0f).createDashedStroke (dashed, glide, glideDashes, 2);
        g.setColour (curveColour.withAlpha (0.7f));
        g.fillPath (dashed);
    }

    g.setColour (MUPColors::COLOR_TEXT);
    const auto barStart = toLocal (kGlideStart, kTimeBarY);
    // The time bar is at least 1 design unit long, so it stays visible when the glide is off.
    const auto barEnd = toLocal (kGlideStart + std::max (length, 1.0f), kTimeBarY);
    g.fillRect (juce::Rectangle<float> (barStart.x, barStart.y - 1.0f, barEnd.x - barStart.x, 2.0f));

    const auto valueRight = toLocal (kLineEnd, kTimeBarY);
    g.setFont (getDefaultFont (10.0f).boldened());
    g.drawText (power.getToggleState() ? time.valueText() : juce::String ("Off"),
                juce::Rectangle<float> (valueRight.x - 70.0f, valueRight.y - 8.0f, 70.0f, 14.0f), juce::Justification::centredRight,
                false);
}

void GlideCard::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("GlideCard::mouseUp");
    // Acts only on a release inside the title while the switch is enabled. The toggle is silent
    // and `onClick` is called by hand, so `changed` runs once.
    if (! titleBounds().contains (e.getPosition()) || ! power.isEnabled())
        return;
    power.setToggleState (! power.getToggleState(), juce::dontSendNotification);
    if (power.onClick)
        power.onClick();
}

} // namespace mup::ui
