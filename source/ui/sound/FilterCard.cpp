#include "ui/sound/FilterCard.h"

#include "persistence/SynthPresetRanges.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{

/** Selector index to filter type and back (the table is its own inverse). */
constexpr int kTypes[3] = { 0, 2, 1 };

constexpr float kTopDb = 18.0f;
constexpr float kBottomDb = -36.0f;
constexpr float kLowestHz = 20.0f;
constexpr float kDecades = 1000.0f; // 20 Hz to 20 kHz
constexpr int kCurvePoints = 201;
constexpr float kFilterPreviewRate = 48000.0f;
constexpr int kFilterFullLayoutHeight = 306;
constexpr float kBoxHeight = 20.0f;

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

    cutoffKnob.setRange (ranges.filter_cutoff.min, ranges.filter_cutoff.max, 0.0, true);
    cutoffKnob.setValue (2000.0, juce::dontSendNotification);
    cutoffKnob.defaultValue = 2000.0;
    cutoffKnob.setFormatter (sound::fmtHz);

    resonanceKnob.setRange (ranges.filter_resonance.min, kMaxResonance, 0.0, true);
    resonanceKnob.setValue (1.2, juce::dontSendNotification);
    resonanceKnob.defaultValue = 0.71; // a flat response, though the card opens with a little resonance
    resonanceKnob.setFormatter ([] (double q) { return sound::withDecimals (q, 2); });

    mixKnob.setRange (0.0, ranges.filter_mix.max * 100.0, 1.0, false);
    mixKnob.setValue (100.0, juce::dontSendNotification);
    mixKnob.defaultValue = 100.0;
    mixKnob.setFormatter (sound::fmtPercent);

    for (auto* knob : { &cutoffKnob, &resonanceKnob, &mixKnob })
    {
        knob->setArcColourSource (curveColour);
        knob->onValueChange = [this] (double) { changed(); };
        knob->onModulationChange = [this] { repaint (plotBounds); };
        addAndMakeVisible (*knob);
    }

    keyTrackingSwitch.setToggleState (true, juce::dontSendNotification);
    typeSelector.setCompact (true);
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

dsp::FilterType FilterCard::type() const
{
    const int index = std::clamp (typeSelector.getSelectedIndex(), 0, 2);
    return static_cast<dsp::FilterType> (kTypes[index]);
}

dsp::FilterStyle FilterCard::style() const
{
    const int id = styleSelector.getSelectedId();
    if (id <= 0)
        return dsp::FilterStyle::Ladder;
    return static_cast<dsp::FilterStyle> (std::min (id - 1, 3));
}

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

float FilterCard::responseDb (float hz) const
{
    preview.type = type();
    preview.style = style();
    preview.setCutoff ((float) cutoffKnob.liveValue());
    preview.setResonance ((float) resonanceKnob.liveValue());
    const float mix = (float) mixKnob.liveValue() / 100.0f;
    return gainToPlotDb (mix * preview.magnitudeResponse (hz) + 1.0f - mix);
}

juce::Rectangle<float> FilterCard::plotArea() const
{
    const auto g = plotBounds.toFloat();
    const float w = std::max (g.getWidth() - 0.12f * g.getWidth(), 0.0f);
    const float h = std::max (std::max (g.getHeight() - 24.0f, 0.0f) - 12.0f, 0.0f);
    return { g.getX() + 0.06f * g.getWidth(), g.getY() + 12.0f, w, h };
}

float FilterCard::xForHz (float hz) const
{
    const auto a = plotArea();
    return a.getX() + std::log (hz / kLowestHz) * a.getWidth() / std::log (kDecades);
}

float FilterCard::yForDb (float db) const
{
    const auto a = plotArea();
    return a.getY() + (kTopDb - db) * a.getHeight() / (kTopDb - kBottomDb);
}

juce::Point<float> FilterCard::cutoffPoint() const
{
    // The handle stays at the knob's frequency even where the filter clamps its cutoff.
    const float hz = (float) cutoffKnob.liveValue();
    return { xForHz (hz), yForDb (responseDb (hz)) };
}

void FilterCard::dragTo (juce::Point<float> position)
{
    const auto a = plotArea();
    if (a.getWidth() > 0.0f)
        cutoffKnob.setProportion (std::clamp ((position.x - a.getX()) / a.getWidth(), 0.0f, 1.0f),
                                  juce::sendNotificationSync);
    if (a.getHeight() > 0.0f)
        resonanceKnob.setProportion (std::clamp ((a.getBottom() - position.y) / a.getHeight(), 0.0f, 1.0f),
                                     juce::sendNotificationSync);
}

void FilterCard::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("FilterCard::mouseDown");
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
    dragging = false;
    repaint();
}

void FilterCard::resized()
{
    MUP_TRACE_SCOPE ("FilterCard::resized");
    const auto f = layoutFrame();
    const int rest = f.height - f.headerHeight;
    const int gap = std::min (rest, 10);
    const int yp = f.y0 + f.headerHeight + gap;
    const int r = rest - gap;
    const std::vector<RingKnob*> knobs { &cutoffKnob, &resonanceKnob, &mixKnob };

    if (getHeight() >= kFilterFullLayoutHeight || keyTrackingSwitch.isVisible())
    {
        keyTrackingSwitch.setBounds (rightInHeader (f, keyTrackingSwitch.naturalWidth(), 24));

        const int ph = std::min (r, std::clamp (r, 204, 260) - 164);
        plotBounds = { f.x0, yp, f.width, ph };
        const int yb = yp + ph;
        const int r2 = r - ph;
        const int sh = std::min (r2, 30);
        const int r3 = r2 - sh;
        const int ch = std::min (r3, 18);
        const int r4 = r3 - ch;

        const int m = std::max (r4 - 92, 0);
        const int o = std::clamp ((r4 - 74) / 2, std::min (m, 14), m);
        sound::layoutKnobsEven (knobs, { f.x0, yb + o, f.width, 92 });
        captionBounds = { f.x0, yb + r4, f.width, ch };

        int bw = std::min (f.width / 3, 130);
        if (f.width - 8 - bw < typeSelector.naturalWidth())
            bw = (f.width - 8) / 2;
        bw = std::clamp (bw, 0, f.width);
        const int y = yb + r3;
        styleSelector.setBounds (f.x0 + f.width - bw, y, bw, sh);
        typeSelector.setBounds (f.x0, y, f.width - bw - std::min (f.width - bw, 8), sh);
    }
    else
    {
        const int v = std::min (f.headerLeft, 304);
        const int gw = std::max (v - 64, 0);
        const int bw = std::clamp ((v - 70) / 2, 0, gw);
        const int k = std::min (f.headerLeft, gw);
        const int gx = f.x0 + f.width - k + (k - gw) / 2;
        const int y = f.y0 - (30 - f.headerHeight) / 2;
        styleSelector.setBounds (gx + gw - bw, y, bw, 30);
        typeSelector.setBounds (gx, y, gw - bw - std::min (gw - bw, 6), 30);

        const int ph = r < 143 ? std::min (r, 40) : r - 102;
        plotBounds = { f.x0, yp, f.width, ph };
        const int r2 = r - ph;
        const int gap2 = std::min (r2, 10);
        sound::layoutKnobsEven (knobs, { f.x0, yp + ph + gap2, f.width, std::min (r2 - gap2, 92) });
        captionBounds = {};
    }
}

void FilterCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("FilterCard::paint");
    paintFrame (g);

    if (captionBounds.getWidth() > 0 && captionBounds.getHeight() > 0)
    {
        const auto c = captionBounds.toFloat();
        sound::drawCaption (g, "Type", c.withWidth ((float) typeSelector.getWidth()));
        sound::drawCaption (g, "Style", c.withX ((float) styleSelector.getX()).withWidth ((float) styleSelector.getWidth()));
    }

    sound::drawPlotPanel (g, plotBounds);
    if (plotBounds.getHeight() >= 40)
        paintPlot (g);
}

juce::Rectangle<float> FilterCard::tagBounds (juce::Point<float> handle) const
{
    if (modulationTag.isEmpty())
        return {};
    const auto g = plotBounds.toFloat();
    const float lx = g.getX() + 4.0f, ly = g.getY() + 4.0f, lw = std::max (g.getWidth() - 8.0f, 0.0f);
    const float tw = sound::valueBoxWidth (modulationTag);
    const auto handleSquare = juce::Rectangle<float> (18.0f, 18.0f).withCentre (handle);
    const juce::Rectangle<float> right (lx + lw - tw, ly, tw, kBoxHeight);
    return right.intersects (handleSquare) ? right.withX (lx) : right;
}

juce::Rectangle<float> FilterCard::valuePairBounds (juce::Point<float> handle, float w, juce::Rectangle<float> tag) const
{
    const auto g = plotBounds.toFloat();
    const juce::Rectangle<float> labels (g.getX() + 4.0f, g.getY() + 4.0f, std::max (g.getWidth() - 8.0f, 0.0f),
                                         std::max (g.getHeight() - 8.0f, 0.0f));
    const float lx = labels.getX(), ly = labels.getY(), lw = labels.getWidth(), lh = labels.getHeight();
    const float px = handle.x, py = handle.y;
    const auto handleSquare = juce::Rectangle<float> (18.0f, 18.0f).withCentre (handle);

    const float centredX = std::clamp (px - w / 2.0f, lx, std::max (lx, lx + lw - w));
    const float sideY = std::clamp (py - 10.0f, ly, std::max (ly, ly + lh - kBoxHeight));
    const juce::Rectangle<float> candidates[] = {
        { centredX, py - 32.0f, w, kBoxHeight }, // above
        { centredX, py + 12.0f, w, kBoxHeight }, // below
        { px + 14.0f, sideY, w, kBoxHeight },    // right
        { px - 14.0f - w, sideY, w, kBoxHeight } // left
    };
    for (const auto& c : candidates)
        if (labels.contains (c) && ! c.intersects (handleSquare) && (tag.isEmpty() || ! c.intersects (tag)))
            return c;

    const float x = px < lx + lw / 2.0f ? lx + lw - w : lx;
    const float y = py < ly + lh / 2.0f ? ly + lh - kBoxHeight : ly;
    return { x, y, w, kBoxHeight };
}

void FilterCard::paintPlot (juce::Graphics& g)
{
    const auto bounds = plotBounds.toFloat();
    const auto a = plotArea();

    const auto dim = MUPColors::COLOR_TEXT_DIM;
    g.setFont (getDefaultFont (11.0f));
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
    sound::drawDashedHorizontal (g, a.getX(), a.getRight(), yForDb (0.0f), 1.0f, 3.0f, 4.0f);

    // The filter is configured once; each point then only asks for its magnitude.
    preview.type = type();
    preview.style = style();
    preview.setCutoff ((float) cutoffKnob.liveValue());
    preview.setResonance ((float) resonanceKnob.liveValue());
    const float mix = (float) mixKnob.liveValue() / 100.0f;
    const float dbScale = a.getHeight() / (kTopDb - kBottomDb);
    const float xScale = a.getWidth() / std::log (kDecades);

    curve.clear();
    curve.preallocateSpace (3 * kCurvePoints + 8);
    for (int k = 0; k < kCurvePoints; ++k)
    {
        const float p = (float) k / (float) (kCurvePoints - 1);
        const float hz = kLowestHz * std::pow (kDecades, p);
        const float db = gainToPlotDb (mix * preview.magnitudeResponse (hz) + 1.0f - mix);
        const juce::Point<float> point (a.getX() + std::log (hz / kLowestHz) * xScale, a.getY() + (kTopDb - db) * dbScale);
        if (k == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    area = curve;
    area.lineTo (a.getRight(), a.getBottom());
    area.lineTo (a.getX(), a.getBottom());
    area.closeSubPath();

    const auto curveColour = MUPColors::COLOR_FILTER_CURVE;
    g.setColour (curveColour.withAlpha (0.18f));
    g.fillPath (area);
    g.setColour (curveColour.withAlpha (powerSwitch.getToggleState() ? 1.0f : 0.35f));
    sound::strokeWithScratch (g, stroked, curve, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    const auto handle = cutoffPoint();
    const auto tag = tagBounds (handle);
    if (! tag.isEmpty())
        sound::drawValueBox (g, modulationTag, tag, false);

    const auto cutoffText = cutoffKnob.valueText();
    const auto qText = "Q " + resonanceKnob.valueText();
    const float w1 = sound::valueBoxWidth (cutoffText);
    const float w2 = sound::valueBoxWidth (qText);
    const auto pair = valuePairBounds (handle, w1 + 4.0f + w2, tag);
    sound::drawValueBox (g, cutoffText, pair.withWidth (w1), dragging);
    sound::drawValueBox (g, qText, pair.withTrimmedLeft (w1 + 4.0f), dragging);

    const auto circle = juce::Rectangle<float> (14.0f, 14.0f).withCentre (handle);
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillEllipse (circle);
    g.setColour (dragging ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_TEXT);
    g.drawEllipse (circle, 2.5f);
}

} // namespace mup::ui
