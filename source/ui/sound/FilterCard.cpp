/*
 * Shows the filter effect as a magnitude-response plot with a draggable cutoff handle, plus knobs
 * for cutoff, resonance and mix and selectors for type and style. The curve is computed by the
 * preview filter, set up from the knobs' live values, so modulated values show while they change.
 * Dragging on the plot moves the cutoff with x and the resonance with y through the knobs
 * themselves, so knob callbacks stay the single path for changes. resized picks a full layout,
 * with key tracking and captioned selectors under the plot, or a compact one with the selectors in
 * the header; both set plotBounds, which painting and hit testing read.
 */
#include "ui/sound/FilterCard.h"

#include "persistence/SynthPresetRanges.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
using sound::kSelectorRowHeight;

/** Selector index to filter type and back (the table is its own inverse). */
constexpr int kTypes[3] = { 0, 2, 1 };

// The plot spans 54 dB, from +18 at the top to -36 at the bottom.
constexpr float kTopDb = 18.0f;
constexpr float kBottomDb = -36.0f;
constexpr float kLowestHz = 20.0f;
// A frequency ratio, not a count: log(hz / 20) / log(1000) maps 20 Hz..20 kHz onto 0..1.
constexpr float kDecades = 1000.0f; // 20 Hz to 20 kHz
// 201 points give 200 straight segments across the plot.
constexpr int kCurvePoints = 201;
// The preview runs at this fixed rate for drawing only.
constexpr float kFilterPreviewRate = 48000.0f;
// Heights from this value up get the full layout.
constexpr int kFilterFullLayoutHeight = 306;
constexpr float kBoxHeight = 20.0f;

// The plot's inset: a share of its width on each side, fixed heights above and below the curve.
constexpr float kPlotSideShare = 0.06f;
constexpr float kPlotTopInset = 12.0f;
constexpr float kPlotBottomInset = 24.0f;

// The full layout's row of selectors under the plot.
constexpr int kSelectorGap = 8;
constexpr int kStyleWidestWidth = 130;

// The compact layout: both selectors in the header, right of the power switch.
constexpr int kFilterCompactHeaderWidest = 304;
constexpr int kFilterCompactSelectorInset = 64;
constexpr int kCompactStyleInset = 70;
constexpr int kCompactSelectorGap = 6;

// Linear gain to decibels: 1 gives 0 dB and 0.5 about -6 dB. The 1e-6 floor (-120 dB) avoids the
// log of zero before clamping to the plot's range.
float gainToPlotDb (float mixedGain)
{
    return std::clamp (20.0f * std::log10 (std::max (mixedGain, 1e-6f)), kBottomDb, kTopDb);
}

} // namespace

FilterCard::FilterCard()
    : EffectCard ("Filter")
    , keyTrackingSwitch ("Key Tracking")
    , typeSelector ({ "Low Pass", "High Pass", "Band Pass" }, 0)
    , cutoffKnob ("Cutoff")
    , resonanceKnob ("Resonance")
    , mixKnob ("Mix")
{
    const auto& ranges = kSynthPresetRanges;
    const auto curveColour = [] { return MUPColors::COLOR_FILTER_CURVE; };

    // Cutoff opens at 2000 Hz, which is also its default.
    cutoffKnob.setRange (ranges.filter_cutoff.min, ranges.filter_cutoff.max, 0.0, true);
    cutoffKnob.setValue (2000.0, juce::dontSendNotification);
    cutoffKnob.defaultValue = 2000.0;
    cutoffKnob.setFormatter (sound::fmtHz);

    resonanceKnob.setRange (ranges.filter_resonance.min, kMaxResonance, 0.0, true);
    resonanceKnob.setValue (1.2, juce::dontSendNotification);
    resonanceKnob.defaultValue = 0.71; // a flat response, though the card opens with a little resonance
    resonanceKnob.setFormatter ([] (double q) { return sound::withDecimals (q, 2); });

    // Mix is shown in percent, up to the preset maximum times 100.
    mixKnob.setRange (0.0, ranges.filter_mix.max * 100.0, 1.0, false);
    mixKnob.setValue (100.0, juce::dontSendNotification);
    mixKnob.defaultValue = 100.0;
    mixKnob.setFormatter (sound::fmtPercent);

    // The three knobs share the curve colour for their arcs; a modulation change only repaints the
    // plot.
    for (auto* knob : { &cutoffKnob, &resonanceKnob, &mixKnob })
    {
        knob->setArcColourSource (curveColour);
        knob->onValueChange = [this] (double) { changed(); };
        knob->onModulationChange = [this] { repaint (plotBounds); };
        addAndMakeVisible (*knob);
    }

    keyTrackingSwitch.setToggleState (true, juce::dontSendNotification);
    typeSelector.setCompact (true);
    // Style IDs run 1..4, matching style() and setStyle; ID 2, the second style, is selected at
    // first.
    styleSelector.addItemList ({ "Ladder", "Dual Stage", "Precision", "Smooth" }, 1);
    styleSelector.setSelectedId (2, juce::dontSendNotification);

    powerSwitch.onClick = [this] { changed(); };
    keyTrackingSwitch.onClick = [this] { changed(); };
    typeSelector.onChange = [this] (int) { changed(); };
    styleSelector.onChange = [this] { changed(); };

    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (keyTrackingSwitch);
    addAndMakeVisible (typeSelector);
    addAndMakeVisible (styleSelector);
    addAndMakeVisible (orderHandle);
    setOrder (2);

    preview.prepare (kFilterPreviewRate);
    setSize (400, 326);
}

FilterCard::~FilterCard() = default;

// The index is clamped to 0..2 before the kTypes lookup, so an out-of-range index still maps to a
// type.
dsp::FilterType FilterCard::type() const
{
    const int index = std::clamp (typeSelector.getSelectedIndex(), 0, 2);
    return static_cast<dsp::FilterType> (kTypes[index]);
}

// An ID of 0 or below gives Ladder, and IDs above 4 give the fourth style.
dsp::FilterStyle FilterCard::style() const
{
    const int id = styleSelector.getSelectedId();
    if (id <= 0)
        return dsp::FilterStyle::Ladder;
    return static_cast<dsp::FilterStyle> (std::min (id - 1, 3));
}

// Type values above 2 leave the selector unchanged.
void FilterCard::setType (dsp::FilterType t, juce::NotificationType notification)
{
    const int value = static_cast<int> (t);
    if (value > 2)
        return;
    typeSelector.setSelectedIndex (kTypes[value], notification);
}

void FilterCard::setStyle (dsp::FilterStyle s, juce::NotificationType notification)
{
    styleSelector.setSelectedId (static_cast<int> (s) + 1, notification);
}

void FilterCard::setModulationTag (const juce::String& tag)
{
    modulationTag = tag;
    repaint (plotBounds);
}

// Reconfigures the preview on each call. The mix blends the filtered magnitude with the unfiltered
// signal: at 50% mix a magnitude of 0 still gives 0.5, about -6 dB.
float FilterCard::responseDb (float hz) const
{
    preview.type = type();
    preview.style = style();
    preview.setCutoff ((float) cutoffKnob.liveValue());
    preview.setResonance ((float) resonanceKnob.liveValue());
    const float mix = (float) mixKnob.liveValue() / 100.0f;
    return gainToPlotDb (mix * preview.magnitudeResponse (hz) + 1.0f - mix);
}

// The drawing area inside the plot: 6% of the width on each side and fixed insets above and below.
// A 300 px plot leaves 264 px starting 18 px in.
juce::Rectangle<float> FilterCard::plotArea() const
{
    const auto plot = plotBounds.toFloat();
    const float width = std::max (plot.getWidth() - 2.0f * kPlotSideShare * plot.getWidth(), 0.0f);
    const float height = std::max (std::max (plot.getHeight() - kPlotBottomInset, 0.0f) - kPlotTopInset, 0.0f);
    return { plot.getX() + kPlotSideShare * plot.getWidth(), plot.getY() + kPlotTopInset, width, height };
}

// 20 Hz sits at the left edge, 20 kHz at the right, and about 632 Hz, the geometric middle, in the
// centre.
float FilterCard::xForHz (float hz) const
{
    const auto area = plotArea();
    return area.getX() + std::log (hz / kLowestHz) * area.getWidth() / std::log (kDecades);
}

// 0 dB falls one third of the way down, since 18 of the 54 dB lie above it.
float FilterCard::yForDb (float db) const
{
    const auto area = plotArea();
    return area.getY() + (kTopDb - db) * area.getHeight() / (kTopDb - kBottomDb);
}

juce::Point<float> FilterCard::cutoffPoint() const
{
    // The handle stays at the knob's frequency even where the filter clamps its cutoff.
    const float hz = (float) cutoffKnob.liveValue();
    // The handle's height is the response at its own frequency, so it sits on the drawn curve.
    return { xForHz (hz), yForDb (responseDb (hz)) };
}

// Horizontal position sets the cutoff knob's proportion and height above the plot's bottom sets
// resonance's, so the knobs' own ranges decide the values. Synchronous notifications let their
// callbacks run at once, and a zero-size axis is skipped.
void FilterCard::dragTo (juce::Point<float> position)
{
    const auto area = plotArea();
    if (area.getWidth() > 0.0f)
        cutoffKnob.setProportion (std::clamp ((position.x - area.getX()) / area.getWidth(), 0.0f, 1.0f),
                                  juce::sendNotificationSync);
    if (area.getHeight() > 0.0f)
        resonanceKnob.setProportion (std::clamp ((area.getBottom() - position.y) / area.getHeight(), 0.0f, 1.0f),
                                     juce::sendNotificationSync);
}

void FilterCard::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("FilterCard::mouseDown");
    // Only a press inside the plot starts a drag, and the handle jumps to the pointer at once.
    dragging = plotBounds.contains (e.getPosition());
    if (dragging)
    {
        dragTo (e.position);
        repaint (plotBounds);
    }
}

void FilterCard::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("FilterCard::mouseDrag");
    if (dragging)
        dragTo (e.position);
}

void FilterCard::mouseUp (const juce::MouseEvent&)
{
    MUP_TRACE_SCOPE ("FilterCard::mouseUp");
    // A full repaint clears the dragging highlight from the value boxes and handle.
    dragging = false;
    repaint();
}

void FilterCard::resized()
{
    MUP_TRACE_SCOPE ("FilterCard::resized");
    const auto content = layoutFrame();
    const int bodyHeight = content.height - content.headerHeight;
    const int plotGap = std::min (bodyHeight, 10);
    const int plotTop = content.y0 + content.headerHeight + plotGap;
    const int room = bodyHeight - plotGap;
    const std::vector<RingKnob*> knobs { &cutoffKnob, &resonanceKnob, &mixKnob };

    // The full layout is used when the card is tall enough or key tracking is shown.
    if (getHeight() >= kFilterFullLayoutHeight || keyTrackingSwitch.isVisible())
    {
        keyTrackingSwitch.setBounds (rightInHeader (content, keyTrackingSwitch.naturalWidth(), controls::kSwitchHeight));

        const auto column = sound::layoutFullPlotColumn (content.x0, content.width, plotTop, room);
        plotBounds = column.plot;
        sound::layoutKnobsEven (knobs, column.knobRow);
        captionBounds = column.caption;

        // Style gets a third of the width, at most 130 px, or half the width less the gap when the
        // type selector would not fit at its natural width. Type takes the rest minus the gap: at
        // 360 px, style 120 and type 232.
        int styleWidth = std::min (content.width / 3, kStyleWidestWidth);
        if (content.width - kSelectorGap - styleWidth < typeSelector.naturalWidth())
            styleWidth = (content.width - kSelectorGap) / 2;
        styleWidth = std::clamp (styleWidth, 0, content.width);
        const auto selectors = column.selectorRow;
        styleSelector.setBounds (selectors.withLeft (selectors.getRight() - styleWidth));
        typeSelector.setBounds (selectors.withWidth (content.width - styleWidth - std::min (content.width - styleWidth, kSelectorGap)));
    }
    else
    {
        // Compact: the selectors share at most 304 px of header room, less a 64 px inset.
        const int headerRoom = std::min (content.headerLeft, kFilterCompactHeaderWidest);
        const int selectorsWidth = std::max (headerRoom - kFilterCompactSelectorInset, 0);
        const int styleWidth = std::clamp ((headerRoom - kCompactStyleInset) / 2, 0, selectorsWidth);
        const int shownWidth = std::min (content.headerLeft, selectorsWidth);
        const int selectorsX = content.x0 + content.width - shownWidth + (shownWidth - selectorsWidth) / 2;
        // The selector row is centred on the header's height.
        const int selectorTop = content.y0 - (kSelectorRowHeight - content.headerHeight) / 2;
        styleSelector.setBounds (selectorsX + selectorsWidth - styleWidth, selectorTop, styleWidth, kSelectorRowHeight);
        typeSelector.setBounds (selectorsX, selectorTop,
                                selectorsWidth - styleWidth - std::min (selectorsWidth - styleWidth, kCompactSelectorGap),
                                kSelectorRowHeight);

        const auto column = sound::layoutCompactPlotColumn (content.x0, content.width, plotTop, room);
        plotBounds = column.plot;
        sound::layoutKnobsEven (knobs, column.knobRow);
        // No caption space in compact mode, so paint skips the captions.
        captionBounds = {};
    }
}

void FilterCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("FilterCard::paint");
    paintFrame (g);

    // The Type and Style captions are aligned with their selectors' x positions and widths.
    if (captionBounds.getWidth() > 0 && captionBounds.getHeight() > 0)
    {
        const auto captions = captionBounds.toFloat();
        sound::drawCaption (g, "Type", captions.withWidth ((float) typeSelector.getWidth()));
        sound::drawCaption (g, "Style",
                            captions.withX ((float) styleSelector.getX()).withWidth ((float) styleSelector.getWidth()));
    }

    sound::drawPlotPanel (g, plotBounds);
    // The plot content is drawn only when the plot is at least 40 px tall.
    if (plotBounds.getHeight() >= 40)
        paintPlot (g);
}

// The tag goes at the top right of the plot, inset 4 px, and moves to the left edge when it would
// cover the handle's 18 px square. An empty tag gives an empty rectangle, which paintPlot skips.
juce::Rectangle<float> FilterCard::tagBounds (juce::Point<float> handle) const
{
    if (modulationTag.isEmpty())
        return {};
    const auto plot = plotBounds.toFloat();
    const float labelsLeft = plot.getX() + 4.0f, labelsTop = plot.getY() + 4.0f;
    const float labelsWidth = std::max (plot.getWidth() - 8.0f, 0.0f);
    const float tagWidth = sound::valueBoxWidth (modulationTag);
    const auto handleSquare = juce::Rectangle<float> (18.0f, 18.0f).withCentre (handle);
    const juce::Rectangle<float> right (labelsLeft + labelsWidth - tagWidth, labelsTop, tagWidth, kBoxHeight);
    return right.intersects (handleSquare) ? right.withX (labelsLeft) : right;
}

// Tries above, below, right and left of the handle in that order, and takes the first box that
// lies fully inside the plot's inset area and overlaps neither the handle's square nor the tag.
juce::Rectangle<float> FilterCard::valuePairBounds (juce::Point<float> handle, float w, juce::Rectangle<float> tag) const
{
    const auto plot = plotBounds.toFloat();
    const juce::Rectangle<float> labels (plot.getX() + 4.0f, plot.getY() + 4.0f, std::max (plot.getWidth() - 8.0f, 0.0f),
                                         std::max (plot.getHeight() - 8.0f, 0.0f));
    const float left = labels.getX(), top = labels.getY(), width = labels.getWidth(), height = labels.getHeight();
    const auto handleSquare = juce::Rectangle<float> (18.0f, 18.0f).withCentre (handle);

    const float centredX = std::clamp (handle.x - w / 2.0f, left, std::max (left, left + width - w));
    const float sideY = std::clamp (handle.y - 10.0f, top, std::max (top, top + height - kBoxHeight));
    const juce::Rectangle<float> candidates[] = {
        { centredX, handle.y - 32.0f, w, kBoxHeight }, // above
        { centredX, handle.y + 12.0f, w, kBoxHeight }, // below
        { handle.x + 14.0f, sideY, w, kBoxHeight },    // right
        { handle.x - 14.0f - w, sideY, w, kBoxHeight } // left
    };
    for (const auto& candidate : candidates)
        if (labels.contains (candidate) && ! candidate.intersects (handleSquare)
            && (tag.isEmpty() || ! candidate.intersects (tag)))
            return candidate;

    // Fallback: the corner across the plot from the handle, so a handle in the upper left puts the
    // box at the lower right.
    const float x = handle.x < left + width / 2.0f ? left + width - w : left;
    const float y = handle.y < top + height / 2.0f ? top + height - kBoxHeight : top;
    return { x, y, w, kBoxHeight };
}

void FilterCard::paintPlot (juce::Graphics& g)
{
    const auto bounds = plotBounds.toFloat();
    const auto curveArea = plotArea();

    const auto dim = MUPColors::COLOR_TEXT_DIM;
    g.setFont (getDefaultFont (11.0f));
    // Grid lines at 100 Hz, 1 kHz and 10 kHz, with labels along the bottom inset.
    for (const auto& [hz, label] : { std::pair<float, const char*> { 100.0f, "100" }, { 1000.0f, "1k" }, { 10000.0f, "10k" } })
    {
        const float x = xForHz (hz);
        g.setColour (dim.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (x - 0.75f, bounds.getY() + 4.0f, 1.5f, std::max (bounds.getHeight() - 8.0f, 0.0f)));
        g.setColour (dim);
        g.drawText (label, juce::Rectangle<float> (x + 4.0f, bounds.getBottom() - 18.0f, 40.0f, 14.0f),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (dim.withMultipliedAlpha (0.6f));
    // Dashed reference line at 0 dB.
    sound::drawDashedHorizontal (g, curveArea.getX(), curveArea.getRight(), yForDb (0.0f), 1.0f, 3.0f, 4.0f);

    // The filter is configured once; each point then only asks for its magnitude.
    preview.type = type();
    preview.style = style();
    preview.setCutoff ((float) cutoffKnob.liveValue());
    preview.setResonance ((float) resonanceKnob.liveValue());
    const float mix = (float) mixKnob.liveValue() / 100.0f;
    // Repeats the xForHz and yForDb mapping with scales computed once for the loop.
    const float dbScale = curveArea.getHeight() / (kTopDb - kBottomDb);
    const float xScale = curveArea.getWidth() / std::log (kDecades);

    curve.clear();
    curve.preallocateSpace (3 * kCurvePoints + 8);
    for (int k = 0; k < kCurvePoints; ++k)
    {
        // Points are evenly spaced on the log axis: share 0.5 gives about 632 Hz.
        const float share = (float) k / (float) (kCurvePoints - 1);
        const float hz = kLowestHz * std::pow (kDecades, share);
        const float db = gainToPlotDb (mix * preview.magnitudeResponse (hz) + 1.0f - mix);
        const juce::Point<float> point (curveArea.getX() + std::log (hz / kLowestHz) * xScale, curveArea.getY() + (kTopDb - db) * dbScale);
        if (k == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    // The fill is the curve closed down to both bottom corners of the drawing area.
    area = curve;
    area.lineTo (curveArea.getRight(), curveArea.getBottom());
    area.lineTo (curveArea.getX(), curveArea.getBottom());
    area.closeSubPath();

    const auto curveColour = MUPColors::COLOR_FILTER_CURVE;
    g.setColour (curveColour.withAlpha (0.18f));
    g.fillPath (area);
    // The stroke is dimmed while the filter is switched off; the fill is not.
    g.setColour (curveColour.withAlpha (powerSwitch.getToggleState() ? 1.0f : 0.35f));
    sound::strokeWithScratch (g, stroked, curve, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    const auto handle = cutoffPoint();
    // The tag is placed first so the cutoff and Q boxes can avoid it.
    const auto tag = tagBounds (handle);
    if (! tag.isEmpty())
        sound::drawValueBox (g, modulationTag, tag, false);

    const auto cutoffText = cutoffKnob.valueText();
    const auto qText = "Q " + resonanceKnob.valueText();
    const float cutoffWidth = sound::valueBoxWidth (cutoffText);
    const float qWidth = sound::valueBoxWidth (qText);
    // Both boxes are placed as one pair, the cutoff box on the left and the Q box 4 px to its
    // right.
    const auto pair = valuePairBounds (handle, cutoffWidth + 4.0f + qWidth, tag);
    sound::drawValueBox (g, cutoffText, pair.withWidth (cutoffWidth), dragging);
    sound::drawValueBox (g, qText, pair.withTrimmedLeft (cutoffWidth + 4.0f), dragging);

    const auto circle = juce::Rectangle<float> (14.0f, 14.0f).withCentre (handle);
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillEllipse (circle);
    // The handle ring switches to the accent colour while dragging.
    g.setColour (dragging ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_TEXT);
    g.drawEllipse (circle, 2.5f);
}

} // namespace mup::ui
