/*
 * Builds the distortion preview and lays out the card. render() feeds a sine of amplitude 0.8
 * through a private dsp::Distortion configured from the card's controls, then keeps the
 * level-scaled dry input, the wet output and a plot range derived from the wet peak. The wave
 * accessors and paintPreview all call render() first, and render() returns early while Settings is
 * unchanged, so a repaint with the same controls costs no DSP. The full layout shows the Auto
 * Level switch and a captioned selector row; the compact one puts the selector in the header.
 */
#include "ui/sound/DistortionCard.h"

#include "persistence/SynthPresetRanges.h"
#include "synth/dsp/ParamRanges.h"
#include "theme/MupDesign.h"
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
using sound::kDimmedAlpha;
using sound::kSelectorRowHeight;

/** Selector index to distortion style and back (the table is its own inverse). */
constexpr int kStyles[5] = { 2, 1, 0, 3, 4 };

constexpr float kPreviewRate = 48000.0f;
constexpr int kSettleSamples = 8192; // lets the smoothing and the filters settle
constexpr int kCycleSamples = 4096;  // ten cycles of the test sine
constexpr float kTestAmplitude = 0.8f;
constexpr float kMinFullScale = 1.15f;
constexpr float kHeadroom = 1.08f;
// At this height or more, or while Auto Level is visible, resized() uses the full layout.
constexpr int kFullLayoutHeight = 306;

// The compact layout: the style selector in the header, right of the power switch.
constexpr int kCompactHeaderWidest = 260;
constexpr int kCompactSelectorInset = 110;

} // namespace

DistortionCard::DistortionCard()
    : EffectCard ("Distortion")
    , autoLevelSwitch ("Auto Level")
    , styleSelector ({ "Overdrive", "Hard Clip", "Soft Clip", "Foldback", "BitCrusher" }, 0)
    , driveKnob ("Drive")
    , levelKnob ("Level")
    , mixKnob ("Mix")
{
    const auto& ranges = kSynthPresetRanges;
    driveKnob.setRange (dsp::ranges::distortionDrive.min, dsp::ranges::distortionDrive.max, 0.05, false);
    driveKnob.setFormatter ([] (double drive) { return sound::withDecimals (drive, 1); });
    driveKnob.setValue (2.0, juce::dontSendNotification);
    driveKnob.defaultValue = 2.0;

    // The knob shows the stored level × 50, so a stored level of 1 reads 50 and the default is
    // that level.
    levelKnob.setRange (0.0, ranges.dist_level.max * kLevelScale, 1.0, false);
    levelKnob.setFormatter (sound::fmtPercent);
    levelKnob.setValue (50.0, juce::dontSendNotification);
    levelKnob.defaultValue = 50.0;

    mixKnob.setRange (0.0, ranges.dist_mix.max * 100.0, 1.0, false);
    mixKnob.setFormatter (sound::fmtPercent);
    mixKnob.setValue (100.0, juce::dontSendNotification);
    mixKnob.defaultValue = 100.0;

    for (auto* knob : { &driveKnob, &levelKnob, &mixKnob })
    {
        knob->setArcColourSource ([] { return MUPColors::COLOR_DISTORTION_CURVE; });
        knob->onValueChange = [this] (double) { edited(); };
        // A modulation change only repaints the plot, because settings() reads the live drive and
        // mix and render() notices the difference on the next paint.
        knob->onModulationChange = [this] { repaint (plotBounds); };
        addAndMakeVisible (*knob);
    }

    autoLevelSwitch.setToggleState (true, juce::dontSendNotification);
    // The toggle callback keeps the Level knob's dimming right even when the state changes without
    // a click.
    autoLevelSwitch.onToggleStateChange = [this] { syncLevelOpacity(); };
    styleSelector.setCompact (true);

    powerSwitch.onClick = [this] { edited(); };
    autoLevelSwitch.onClick = [this] { edited(); };
    styleSelector.onChange = [this] (int) { edited(); };

    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (autoLevelSwitch);
    addAndMakeVisible (styleSelector);
    addAndMakeVisible (orderHandle);
    setOrder (1);

    syncLevelOpacity();
    preview.prepare (kPreviewRate);
    setSize (400, 326);
}

DistortionCard::~DistortionCard() = default;

dsp::DistortionStyle DistortionCard::style() const
{
    // The index is clamped to 0–4 so that an out-of-range selection still reads from the table.
    return static_cast<dsp::DistortionStyle> (kStyles[std::clamp (styleSelector.getSelectedIndex(), 0, 4)]);
}

void DistortionCard::setStyle (dsp::DistortionStyle s, juce::NotificationType notification)
{
    const int value = static_cast<int> (s);
    if (value > 4)
        return;
    styleSelector.setSelectedIndex (kStyles[value], notification);
}

DistortionCard::Settings DistortionCard::settings() const
{
    // Drive and mix use live (modulated) values, but level uses the knob's own value, and it is −1
    // under Auto Level so that moving the hidden knob does not force a render.
    return { static_cast<int> (style()), driveKnob.liveValue(), autoLevelSwitch.getToggleState() ? -1.0 : levelKnob.getValue(),
             mixKnob.liveValue() };
}

void DistortionCard::syncLevelOpacity()
{
    levelKnob.setAlpha (autoLevelSwitch.getToggleState() ? kDimmedAlpha : 1.0f);
}

void DistortionCard::edited()
{
    syncLevelOpacity();
    changed();
}

void DistortionCard::render()
{
    MUP_TRACE_SCOPE ("DistortionCard::render");
    const auto current = settings();
    // An empty wetSamples means the first call, so the default Settings of −1 values cannot be
    // mistaken for a cached result.
    if (current == lastSettings && ! wetSamples.empty())
        return;
    lastSettings = current;
    ++renders;

    // With Auto Level on, the preview uses unity level; otherwise a knob reading of 25 gives 0.5.
    const float level = autoLevelSwitch.getToggleState() ? 1.0f : (float) (levelKnob.getValue() / kLevelScale);
    // Reset first so that filter and smoothing state from the previous settings cannot leak into
    // this run.
    preview.reset();
    preview.style = style();
    preview.setDrive ((float) driveKnob.liveValue());
    preview.setMix ((float) mixKnob.liveValue() / 100.0f);
    preview.setLevel (level);
    // Before the next sample the smoothed level has jumped to the clamped target.
    const float heldLevel = std::clamp (level, dsp::ranges::distortionLevel.min, dsp::ranges::distortionLevel.max);

    drySamples.assign ((size_t) kPreviewSamples, 0.0f);
    wetSamples.assign ((size_t) kPreviewSamples, 0.0f);
    float peak = 0.0f;
    const float step = 20.0f * juce::MathConstants<float>::pi / (float) kCycleSamples;
    // Because 8192 settle samples are two full 4096-sample blocks of ten cycles, the kept part
    // starts at phase zero and covers 819 samples, about two cycles of 409.6 samples each.
    for (int i = 0; i < kSettleSamples + kPreviewSamples; ++i)
    {
        // The modulo is seamless because exactly ten cycles fit in 4096 samples.
        const float input = kTestAmplitude * std::sin ((float) (i % kCycleSamples) * step);
        const float output = preview.process (input);
        if (i >= kSettleSamples)
        {
            drySamples[(size_t) (i - kSettleSamples)] = heldLevel * input;
            wetSamples[(size_t) (i - kSettleSamples)] = output;
            peak = std::max (peak, std::abs (output));
        }
    }
    // The peak counts only kept samples, so a transient during settling cannot widen the plot.
    fullScale = std::max (kHeadroom * peak, kMinFullScale);
}

const std::vector<float>& DistortionCard::dryWave()
{
    render();
    return drySamples;
}

const std::vector<float>& DistortionCard::wetWave()
{
    render();
    return wetSamples;
}

float DistortionCard::graphRange()
{
    render();
    return fullScale;
}

void DistortionCard::resized()
{
    MUP_TRACE_SCOPE ("DistortionCard::resized");
    const auto content = layoutFrame();
    const int bodyHeight = content.height - content.headerHeight;
    const int plotGap = std::min (bodyHeight, 10);
    const int plotTop = content.y0 + content.headerHeight + plotGap;
    const int room = bodyHeight - plotGap;
    const std::vector<RingKnob*> knobs { &driveKnob, &levelKnob, &mixKnob };

    // Once the Auto Level switch is visible the card stays in the full layout even below the
    // height threshold.
    if (getHeight() >= kFullLayoutHeight || autoLevelSwitch.isVisible())
    {
        autoLevelSwitch.setBounds (rightInHeader (content, autoLevelSwitch.naturalWidth(), controls::kSwitchHeight));
        const auto column = sound::layoutFullPlotColumn (content.x0, content.width, plotTop, room);
        plotBounds = column.plot;
        sound::layoutKnobsEven (knobs, column.knobRow);
        captionBounds = column.caption;
        styleSelector.setBounds (column.selectorRow);
    }
    else
    {
        // The selector gets the header room left after the power switch, capped at 260 and less
        // 110 for the title: 300 px left gives 150 px, and under 110 px gives 0.
        const int selectorWidth = std::max (std::min (content.headerLeft, kCompactHeaderWidest) - kCompactSelectorInset, 0);
        auto selector = rightInHeader (content, selectorWidth, kSelectorRowHeight);
        // The selector row is taller than the header, so it is moved up by half the difference to
        // sit centred on the header.
        styleSelector.setBounds (selector.withY (content.y0 - (kSelectorRowHeight - content.headerHeight) / 2));
        const auto column = sound::layoutCompactPlotColumn (content.x0, content.width, plotTop, room);
        plotBounds = column.plot;
        sound::layoutKnobsEven (knobs, column.knobRow);
        // Cleared so that paint() draws no caption in the compact layout.
        captionBounds = {};
    }
}

void DistortionCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("DistortionCard::paint");
    paintFrame (g);
    if (captionBounds.getWidth() > 0 && captionBounds.getHeight() > 0)
        sound::drawCaption (g, "Style", captionBounds.toFloat());
    sound::drawPlotPanel (g, plotBounds);
    // Below 30 px the inset drawing area (height minus 16) is too small for a readable wave, so
    // only the empty panel is drawn.
    if (plotBounds.getHeight() >= 30)
        paintPreview (g);
}

void DistortionCard::buildWave (juce::Path& path, const std::vector<float>& wave, bool reverse, bool continuePath) const
{
    const auto plot = plotBounds.toFloat();
    const float left = plot.getX() + 10.0f;
    const float top = plot.getY() + 8.0f;
    const float width = std::max (plot.getWidth() - 20.0f, 0.0f);
    const float height = std::max (plot.getHeight() - 16.0f, 0.0f);
    const float centreY = top + height / 2.0f;
    const float range = fullScale;
    const int count = (int) wave.size();
    for (int k = 0; k < count; ++k)
    {
        const int i = reverse ? count - 1 - k : k;
        // Clamping to the plot range keeps every point inside the drawing area even if a sample
        // exceeds the range.
        const float value = std::clamp (wave[(size_t) i], -range, range);
        // Samples are spread evenly from the left to the right inset edge, and +fullScale maps to
        // the top of the area.
        const juce::Point<float> point (left + width * (float) i / (float) (count - 1), centreY - (height / 2.0f) * value / range);
        // With continuePath the first point joins the previous wave, which lets the wet wave,
        // traced in reverse, close the dry wave into one outline.
        if (k == 0 && ! continuePath)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
}

void DistortionCard::paintPreview (juce::Graphics& g)
{
    render();
    const auto plot = plotBounds.toFloat();
    const float left = plot.getX() + 10.0f;
    const float width = std::max (plot.getWidth() - 20.0f, 0.0f);
    const float height = std::max (plot.getHeight() - 16.0f, 0.0f);
    const float centreY = plot.getY() + 8.0f + height / 2.0f;
    // When the effect is switched off the curve and its shading fade to 35% opacity.
    const auto curveColour = MUPColors::COLOR_DISTORTION_CURVE.withMultipliedAlpha (powerSwitch.getToggleState() ? 1.0f : 0.35f);
    const auto dim = MUPColors::COLOR_TEXT_DIM;

    shade.clear();
    // Room for both waves' points plus the closing segment, so that building the shade does not
    // reallocate on every paint.
    shade.preallocateSpace (3 * 2 * kPreviewSamples + 4);
    buildWave (shade, drySamples, false, false);
    // The dry wave runs left to right and the wet wave returns right to left, so closing the
    // sub-path makes one polygon whose fill is the area between them.
    buildWave (shade, wetSamples, true, true);
    shade.closeSubPath();
    g.setColour (curveColour.withMultipliedAlpha (0.22f));
    g.fillPath (shade);

    g.setColour (dim.withAlpha (0.45f));
    g.fillRect (juce::Rectangle<float> (left, centreY - 0.75f, width, 1.5f));

    // The dashed ±1 lines appear only when the range exceeds 1.2, that is, when the wet peak is
    // above roughly 1.11 and so clips past unity.
    if (fullScale > 1.2f)
    {
        g.setColour (curveColour.withMultipliedAlpha (0.4f));
        for (const float level : { 1.0f, -1.0f })
            sound::drawDashedHorizontal (g, left, left + width, centreY - (height / 2.0f) * level / fullScale, 1.2f, 6.0f, 4.0f);
    }

    dryPath.clear();
    dryPath.preallocateSpace (3 * kPreviewSamples);
    buildWave (dryPath, drySamples, false, false);
    const float dryDashes[] = { 3.0f, 4.0f };
    // The dry wave is drawn as dashes of 3 px with 4 px gaps, reusing the dashed path member.
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, dryPath, dryDashes, 2);
    g.setColour (dim.withAlpha (0.8f));
    g.fillPath (dashed);

    wetPath.clear();
    wetPath.preallocateSpace (3 * kPreviewSamples);
    buildWave (wetPath, wetSamples, false, false);
    g.setColour (curveColour);
    sound::strokeWithScratch (g, stroked, wetPath,
                              juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace mup::ui
