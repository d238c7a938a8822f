/*
 * Builds the chorus card and animates its preview. Every knob, the voice selector and the power
 * switch report edits through edited(), which restarts or stops the frame timer and then calls
 * changed(). The preview's moving state is lfoPhase and hitLevel. On each frame, nextFrame
 * advances the phase by the elapsed time times Rate while the card runs, lets hitLevel decay,
 * repaints only getAnimatedArea() and asks updateTimer whether to continue. resized places the
 * header selector, its caption, the plot and the knob row. paint draws the card frame only when
 * paintsInsidePanel answers false, then the panel, then paintVoices. VoicesGeometry is shared by
 * paintVoices and getAnimatedArea, so the repainted strip matches where the traces end.
 */
#include "ui/sound/ChorusCard.h"

#include "platform/Clock.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"
#include "ui/sound/detail/FrameBeat.h"
#include "ui/sound/detail/ShowingCheck.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
using sound::kBelowPlot;
using sound::kKnobRowHeight;
using sound::kLeastRoomForPlot;
using sound::kSelectorHeight;
// hitLevel falls by 2.5 per second of frames, so a full hit of 1.0 is gone after 0.4 s.
constexpr float kHitDecayPerSecond = 2.5f;
// A trace has kTracePoints + 1 = 161 points, because the loop includes both ends.
constexpr int kTracePoints = 160;
// The VOICES caption takes at most 64 px of the header and is drawn only when it gets at least 41
// px.
constexpr int kCaptionWidest = 64;
constexpr int kCaptionLeastWidth = 41;
// The pan meter is 16 px wide, and its travel is 12 px shorter at each end than the plot's inner
// height.
constexpr float kMeterWidth = 16.0f;
constexpr float kMeterInset = 12.0f; // above and below the meter's travel
// A voice's trace spans this many LFO cycles, the newest at the right edge.
constexpr double kTraceCycles = 3.0;
// The widest a trace's glow is drawn (at a full hit), and the largest dot with its outline.
constexpr float kWidestGlow = 3.5f + 4.0f + 6.0f;
// The largest dot's radius at a full hit is 6 + 3 = 9, plus half of the 2-px outline, giving 10.
// kWidestGlow is the full-hit line of 3.5 + 4 plus the 6-px glow widening, giving 13.5.
constexpr float kLargestDotReach = 6.0f + 3.0f + 1.0f;
// The traces end this far left of the pan meter.
constexpr float kTraceEndBeforeMeter = 18.0f;

/** The preview's geometry for a plot rectangle. */
struct VoicesGeometry
{
    // Takes 10-px margins left and right and 8-px margins top and bottom. Example for a 400×200
    // plot at the origin: left 10, top 8, height 184, right 390, meterX 374, traceRight 356,
    // middleY 100. The clamps keep a tiny plot from getting a negative height or width.
    explicit VoicesGeometry (juce::Rectangle<int> plotBounds)
    {
        const auto plot = plotBounds.toFloat();
        left = plot.getX() + 10.0f;
        top = plot.getY() + 8.0f;
        height = std::max (plot.getHeight() - 16.0f, 0.0f);
        const float right = left + std::max (plot.getWidth() - 20.0f, 0.0f);
        meterX = right - kMeterWidth;
        traceRight = meterX - kTraceEndBeforeMeter;
        middleY = top + 0.5f * height;
    }
    float left, top, height, meterX, traceRight, middleY;
};
} // namespace

ChorusCard::ChorusCard()
    : EffectCard ("Chorus")
    , voicesSelector ({ "2", "3", "4" }, 1)
    , rateKnob ("Rate")
    , depthKnob ("Depth")
    , widthKnob ("Width")
    , mixKnob ("Mix")
{
    rateKnob.setRange (0.05, 5.0, 0.0, true);
    rateKnob.setFormatter (sound::fmtHz);
    rateKnob.setValue (0.4, juce::dontSendNotification);
    rateKnob.defaultValue = 0.4;

    depthKnob.setRange (0.0, 5.0, 0.1, false);
    depthKnob.setFormatter ([] (double v) { return sound::withDecimals (v, 1) + " ms"; });
    depthKnob.setValue (2.5, juce::dontSendNotification);
    depthKnob.defaultValue = 2.5;

    widthKnob.setRange (0.0, 100.0, 1.0, false);
    widthKnob.setFormatter (sound::fmtPercent);
    widthKnob.setValue (70.0, juce::dontSendNotification);
    widthKnob.defaultValue = 70.0;

    mixKnob.setRange (0.0, 100.0, 1.0, false);
    mixKnob.setFormatter (sound::fmtPercent);
    mixKnob.setValue (50.0, juce::dontSendNotification);
    mixKnob.defaultValue = 50.0;

    // All four knobs share the chorus arc colour and send every value change through edited().
    for (auto* knob : { &rateKnob, &depthKnob, &widthKnob, &mixKnob })
    {
        knob->setArcColourSource ([] { return MUPColors::COLOR_CHORUS_CURVE; });
        knob->onValueChange = [this] (double) { edited(); };
        addAndMakeVisible (*knob);
    }

    voicesSelector.setCompact (true);
    voicesSelector.onChange = [this] (int) { edited(); };
    powerSwitch.onClick = [this] { edited(); };

    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (voicesSelector);
    addAndMakeVisible (orderHandle);
    setOrder (3);
    setSize (440, 332);
}

int ChorusCard::voices() const
{
    // Maps selector indices 0, 1 and 2 to 2, 3 and 4 voices. Any index outside that range falls
    // back to 2 or 4.
    return std::clamp (voicesSelector.getSelectedIndex(), 0, 2) + 2;
}

void ChorusCard::setVoices (int n, juce::NotificationType notification)
{
    // Does the inverse of voices(): for example, 5 clamps to 4, which selects index 2. The repaint
    // covers a notification-free call.
    voicesSelector.setSelectedIndex (std::clamp (n, 2, 4) - 2, notification);
    repaint();
}

// Spreads the voices evenly from −1 (L) to +1 (R), then scales them by Width. Example with 3
// voices at Width 70: −0.7, 0 and 0.7. Since voices() is at least 2, count − 1 is never zero.
float ChorusCard::voicePan (int i) const
{
    const float count = (float) voices();
    return (2.0f * (float) i / (count - 1.0f) - 1.0f) * (float) widthKnob.getValue() / 100.0f;
}

float ChorusCard::voiceSwing (int i) const
{
    // Each voice's LFO is offset by i/voices of a cycle: with 4 voices, they sit a quarter cycle
    // apart.
    return (float) std::sin (juce::MathConstants<double>::twoPi * (lfoPhase + (double) i / voices()));
}

juce::Rectangle<int> ChorusCard::getAnimatedArea() const
{
    // Everything that moves is drawn inside the frame and ends left of the meter: the right ends
    // of the traces and the dots reach no further than the largest dot.
    const auto inside = plotBounds.reduced (sound::kPlotPanelBorder);
    const VoicesGeometry geometry (plotBounds);
    // The right edge is the trace end plus the larger of the dot reach (10) and half the widest
    // glow (6.75), rounded up, plus 1 px. It is then clamped inside the frame, so the meter to the
    // right is never repainted by a frame.
    const int right = (int) std::ceil (geometry.traceRight + std::max (kLargestDotReach, kWidestGlow / 2.0f)) + 1;
    return inside.withRight (std::clamp (right, inside.getX(), inside.getRight()));
}

void ChorusCard::setPhase (double x)
{
    // Wraps any value into [0, 1): 2.3 becomes 0.3 and −0.25 becomes 0.75. An unchanged phase
    // costs no repaint.
    const double phase = x - std::floor (x);
    if (phase == lfoPhase)
        return;
    lfoPhase = phase;
    // While the card animates, its next frame (at most a 60th of a second away) shows the new
    // phase; a repaint now would paint the preview a second time between two frames.
    if (! frames.isRunning())
        repaint (getAnimatedArea());
}

void ChorusCard::setAnimated (bool shouldAnimate)
{
    animated = shouldAnimate;
    updateTimer();
}

bool ChorusCard::running() const
{
    // The LFO moves only when animation is allowed and the power switch is on.
    return animated && powerSwitch.getToggleState();
}

void ChorusCard::noteHit (float level)
{
    // Keeps the stronger of the current glow and the new clamped level. updateTimer starts frames
    // so the hit can fade even on a card that isn't running.
    hitLevel = std::max (hitLevel, std::clamp (level, 0.0f, 1.0f));
    updateTimer();
    repaint (getAnimatedArea());
}

void ChorusCard::edited()
{
    updateTimer();
    changed();
}

void ChorusCard::updateTimer()
{
    // A card that isn't showing never ticks. visibilityChanged calls back here when it appears.
    if (! sound::detail::isShowing (*this))
    {
        frames.stop();
        return;
    }
    const bool shouldRun = running() || hitLevel > 0.0f;
    if (! shouldRun)
        frames.stop();
    else if (! frames.isRunning())
    {
        // The tick clock is reset at each start, so the first frame does not count the time the
        // timer was stopped.
        lastTickMs = mup::platform::wallClock().millisecondCounter();
        frames.start (pacer);
    }
}

void ChorusCard::nextFrame()
{
    MUP_TRACE_SCOPE ("ChorusCard::nextFrame");
    const double now = mup::platform::wallClock().millisecondCounter();
    // Elapsed time is clamped to 0–0.1 s. After a one-second stall, the phase moves only 0.1 s
    // worth, and a clock that steps back moves nothing.
    const double step = std::clamp ((now - lastTickMs) / 1000.0, 0.0, 0.1);
    lastTickMs = now;
    if (running())
    {
        // Example: at 0.4 Hz with a 1/60-s step, the phase advances by about 0.0067 cycles.
        const double next = lfoPhase + step * rateKnob.getValue();
        lfoPhase = next - std::floor (next);
    }
    // The hit decays whether or not the LFO runs. Once it reaches 0 on a stopped card, the
    // following updateTimer stops the frames.
    hitLevel = std::max (hitLevel - kHitDecayPerSecond * (float) step, 0.0f);
    repaint (getAnimatedArea());
    updateTimer();
}

void ChorusCard::resized()
{
    MUP_TRACE_SCOPE ("ChorusCard::resized");
    const auto content = layoutFrame();
    // The selector is right-aligned in the header. When headerLeft is narrower than the selector,
    // it is centred on the narrower slot and overhangs both sides equally.
    const int naturalWidth = voicesSelector.naturalWidth();
    const int shownWidth = std::min (content.headerLeft, naturalWidth);
    const int slotX = content.x0 + content.width - shownWidth;
    voicesSelector.setBounds (slotX + (shownWidth - naturalWidth) / 2, content.y0 + (content.headerHeight - kSelectorHeight) / 2,
                              naturalWidth, kSelectorHeight);
    // The caption gets what is left of the header beside the selector, up to 64 px, and never a
    // negative width.
    const int captionWidth = std::max (std::min (content.headerLeft - shownWidth, kCaptionWidest), 0);
    captionBounds = { slotX - captionWidth, content.y0, captionWidth, content.headerHeight };

    const int bodyHeight = content.height - content.headerHeight;
    const int plotGap = std::min (bodyHeight, 10);
    const int plotTop = content.y0 + content.headerHeight + plotGap;
    const int room = bodyHeight - plotGap;
    // The gap above the plot is at most 10 px. With less than 145 px of room, the plot becomes a
    // strip of at most 40 px; otherwise it keeps 104 px free below it. Example: room 250 gives a
    // plot of 146, then a 12-px gap and a 92-px knob row. Room 120 gives a plot of 40, a 12-px gap
    // and a 68-px row.
    const int plotHeight = room < kLeastRoomForPlot ? std::min (room, 40) : room - kBelowPlot;
    plotBounds = { content.x0, plotTop, content.width, plotHeight };
    const int belowPlot = room - plotHeight;
    const int knobGap = std::min (belowPlot, 12);
    sound::layoutKnobsEven ({ &rateKnob, &depthKnob, &widthKnob, &mixKnob },
                            { content.x0, plotTop + plotHeight + knobGap, content.width,
                              std::min (belowPlot - knobGap, kKnobRowHeight) });
}

void ChorusCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ChorusCard::paint");
    const controls::FramePacer::PaintTimer timed (pacer);
    // A frame of the animation repaints the inside of the preview only: the card around it stays.
    if (! paintsInsidePanel (g, plotBounds))
    {
        paintFrame (g);
        // The caption text stops 8 px before the selector's slot.
        if (captionBounds.getWidth() >= kCaptionLeastWidth)
        {
            g.setColour (MUPColors::COLOR_TEXT_DIM);
            g.setFont (getDefaultFont (11.0f).withExtraKerningFactor (0.08f));
            g.drawText ("VOICES", captionBounds.withWidth (std::max (captionBounds.getWidth() - 8, 0)),
                        juce::Justification::centredRight, false);
        }
    }
    sound::drawPlotPanel (g, plotBounds);
    // Below 40×100 only the empty panel is shown. A 40-px strip at least 100 px wide still gets
    // the preview.
    if (plotBounds.getHeight() < 40 || plotBounds.getWidth() < 100)
        return;
    paintVoices (g);
}

void ChorusCard::paintVoices (juce::Graphics& g)
{
    const VoicesGeometry geometry (plotBounds);
    const float left = geometry.left, top = geometry.top, height = geometry.height;
    const float meterX = geometry.meterX, traceRight = geometry.traceRight, middleY = geometry.middleY;

    g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.12f));
    // Faint lines at a quarter, a half and three quarters of the height, floored to whole pixels
    // so they stay one pixel sharp.
    for (const float share : { 0.25f, 0.5f, 0.75f })
        g.fillRect (left, std::floor (top + share * height), traceRight - left, 1.0f);
    g.setColour (MUPColors::COLOR_TEXT.withMultipliedAlpha (0.35f));
    sound::drawDashedHorizontal (g, left, traceRight, std::floor (middleY) + 0.5f, 1.0f, 3.0f, 4.0f);

    const juce::Rectangle<float> meter (meterX, top + kMeterInset, kMeterWidth, std::max (height - 2.0f * kMeterInset, 0.0f));
    // The meter and its markers stand still while the phase moves: a frame of the animation leaves
    // them out (the framework would build a table as tall as the meter for each outline).
    const bool meterShows = g.clipRegionIntersects (meter.withTop (top - 2.0f).withBottom (top + height + 2.0f).getSmallestIntegerContainer());
    if (meterShows)
    {
        g.setColour (MUPColors::COLOR_SURFACE);
        g.fillRect (meter);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawRect (meter, 2.0f);
        g.setFont (getDefaultFont (10.0f));
        g.drawText ("L", juce::Rectangle<float> (meterX, top - 2.0f, kMeterWidth, 12.0f), juce::Justification::centred, false);
        g.drawText ("R", juce::Rectangle<float> (meterX, top + height - 10.0f, kMeterWidth, 12.0f), juce::Justification::centred,
                    false);
    }

    const int voiceCount = voices();
    // Depth 0–5 ms scales the swing from 8% to 100% of 0.36 × height. Example: height 184 at depth
    // 2.5 gives 0.36 × 184 × 0.54 ≈ 35.8 px.
    const float swing = 0.36f * height * (0.08f + 0.92f * (float) depthKnob.getValue() / 5.0f);
    const float alpha = powerSwitch.getToggleState() ? 1.0f : 0.4f;
    // Power off dims everything to 0.4. Mix 0–100 sets the traces from 30% to 100% of that alpha.
    const float traceAlpha = alpha * (0.3f + 0.7f * (float) mixKnob.getValue() / 100.0f);
    const float thickness = 3.5f + 4.0f * hitLevel;
    const auto base = MUPColors::COLOR_CHORUS_CURVE;
    // Four shades, one per voice. voices() never exceeds 4, so colours[v] stays in range.
    const juce::Colour colours[] = { base.darker (0.6f), base, base.brighter (0.35f), base.brighter (0.7f) };
    const double rate = rateKnob.getValue();
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // At the deepest settings the traces and dots reach over the preview's frame; they are kept
    // inside it, where a frame of the animation repaints them.
    const juce::Graphics::ScopedSaveState state (g);
    // The vertical reach is the largest centre offset (0.22 × height at |pan| = 1), plus the
    // swing, plus half the wider of the glow stroke and the outlined dot. The clip is narrowed
    // only when this reach crosses the frame.
    const float reach = std::max (0.22f * height + swing + std::max (thickness + 6.0f, 2.0f * (6.0f + 3.0f * hitLevel) + 2.0f) / 2.0f,
                                  0.0f);
    const auto inside = plotBounds.reduced (sound::kPlotPanelBorder);
    if (middleY - reach < (float) inside.getY() || middleY + reach > (float) inside.getBottom())
        g.reduceClipRegion (inside);

    for (int v = 0; v < voiceCount; ++v)
    {
        const float pan = voicePan (v);
        // A negative (left) pan puts the voice above the middle, matching the meter's L at its
        // top.
        const float centreY = middleY + 0.22f * height * pan;
        // Centred voices swing fully, hard-panned ones less: |pan| = 1 gives 0.55 + 0.45 × 0.6 =
        // 0.82.
        const float panSwing = 0.55f + 0.45f * (1.0f - 0.4f * std::abs (pan));
        trace.clear();
        trace.preallocateSpace (3 * (kTracePoints + 1));
        for (int j = 0; j <= kTracePoints; ++j)
        {
            const double along = (double) j / kTracePoints;
            const float x = left + (float) along * (traceRight - left);
            const float y = centreY
                            + swing * panSwing
                                  * (float) std::sin (twoPi * ((double) v / voiceCount + (1.0 - along) * -kTraceCycles * rate + lfoPhase));
            if (j == 0)
                trace.startNewSubPath (x, y);
            else
                trace.lineTo (x, y);
        }
        const auto colour = colours[v];
        // A stroke 6 px wider at a quarter of the alpha is drawn first as the glow, then the line
        // on top of it.
        g.setColour (colour.withMultipliedAlpha (traceAlpha).withMultipliedAlpha (0.25f));
        sound::strokeWithScratch (g, stroked, trace,
                                  juce::PathStrokeType (thickness + 6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withMultipliedAlpha (traceAlpha));
        sound::strokeWithScratch (g, stroked, trace,
                                  juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        const float dotRadius = 6.0f + 3.0f * hitLevel;
        // Uses the same phase as the trace's last point, so each dot sits on its trace's right
        // end.
        const float dotY = centreY + swing * panSwing * (float) std::sin (twoPi * (lfoPhase + (double) v / voiceCount));
        const auto dot = juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre ({ traceRight, dotY });
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.fillEllipse (dot);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawEllipse (dot, 2.0f);

        if (meterShows)
        {
            // Pan −1 maps to the top of the meter's travel and +1 to its bottom. The 8-px marker
            // is centred on that point.
            const juce::Rectangle<float> marker (meterX + 2.0f,
                                                 top + kMeterInset + (pan + 1.0f) / 2.0f * (height - 2.0f * kMeterInset) - 4.0f,
                                                 12.0f, 8.0f);
            g.setColour (colour);
            g.fillRect (marker);
            g.setColour (MUPColors::COLOR_TEXT);
            g.drawRect (marker, 1.5f);
        }
    }
}

} // namespace mup::ui
