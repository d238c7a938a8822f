#include "ui/sound/ChorusCard.h"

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
constexpr float kHitDecayPerSecond = 2.5f;
constexpr int kTracePoints = 160;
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

ChorusCard::~ChorusCard()
{
    stopTimer();
}

int ChorusCard::voices() const
{
    return std::clamp (voicesSelector.getSelectedIndex(), 0, 2) + 2;
}

void ChorusCard::setVoices (int n, juce::NotificationType notification)
{
    voicesSelector.setSelectedIndex (std::clamp (n, 2, 4) - 2, notification);
    repaint();
}

float ChorusCard::voicePan (int i) const
{
    const float n = (float) voices();
    return (2.0f * (float) i / (n - 1.0f) - 1.0f) * (float) widthKnob.getValue() / 100.0f;
}

float ChorusCard::voiceSwing (int i) const
{
    return (float) std::sin (juce::MathConstants<double>::twoPi * (lfoPhase + (double) i / voices()));
}

void ChorusCard::setPhase (double x)
{
    lfoPhase = x - std::floor (x);
    repaint (plotBounds);
}

void ChorusCard::setAnimated (bool shouldAnimate)
{
    animated = shouldAnimate;
    updateTimer();
}

bool ChorusCard::running() const
{
    return animated && powerSwitch.getToggleState();
}

void ChorusCard::noteHit (float level)
{
    hitLevel = std::max (hitLevel, std::clamp (level, 0.0f, 1.0f));
    updateTimer();
    repaint (plotBounds);
}

void ChorusCard::edited()
{
    updateTimer();
    changed();
}

void ChorusCard::updateTimer()
{
    if (! isShowing())
    {
        stopTimer();
        return;
    }
    const bool shouldRun = running() || hitLevel > 0.0f;
    if (! shouldRun)
        stopTimer();
    else if (! isTimerRunning())
    {
        lastTickMs = juce::Time::getMillisecondCounterHiRes();
        startTimerHz (60);
    }
}

void ChorusCard::timerCallback()
{
    MUP_TRACE_SCOPE ("ChorusCard::timerCallback");
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = std::clamp ((now - lastTickMs) / 1000.0, 0.0, 0.1);
    lastTickMs = now;
    if (running())
    {
        const double next = lfoPhase + dt * rateKnob.getValue();
        lfoPhase = next - std::floor (next);
    }
    hitLevel = std::max (hitLevel - kHitDecayPerSecond * (float) dt, 0.0f);
    repaint (plotBounds);
    updateTimer();
}

void ChorusCard::resized()
{
    MUP_TRACE_SCOPE ("ChorusCard::resized");
    const auto f = layoutFrame();
    const int nw = voicesSelector.naturalWidth();
    const int sw = std::min (f.headerLeft, nw);
    const int slotX = f.x0 + f.width - sw;
    voicesSelector.setBounds (slotX + (sw - nw) / 2, f.y0 + (f.headerHeight - 26) / 2, nw, 26);
    const int cw = std::max (std::min (f.headerLeft - sw, 64), 0);
    captionBounds = { slotX - cw, f.y0, cw, f.headerHeight };

    const int rest = f.height - f.headerHeight;
    const int g1 = std::min (rest, 10);
    const int top = f.y0 + f.headerHeight + g1;
    const int r = rest - g1;
    const int ph = r <= 144 ? std::min (r, 40) : r - 104;
    plotBounds = { f.x0, top, f.width, ph };
    const int r2 = r - ph;
    const int g2 = std::min (r2, 12);
    sound::layoutKnobsEven ({ &rateKnob, &depthKnob, &widthKnob, &mixKnob },
                            { f.x0, top + ph + g2, f.width, std::min (r2 - g2, 92) });
}

void ChorusCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ChorusCard::paint");
    paintFrame (g);
    if (captionBounds.getWidth() >= 41)
    {
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.setFont (getDefaultFont (11.0f).withExtraKerningFactor (0.08f));
        g.drawText ("VOICES", captionBounds.withWidth (std::max (captionBounds.getWidth() - 8, 0)),
                    juce::Justification::centredRight, false);
    }
    sound::drawPlotPanel (g, plotBounds);
    if (plotBounds.getHeight() < 40 || plotBounds.getWidth() < 100)
        return;

    const auto p = plotBounds.toFloat();
    const float xl = p.getX() + 10.0f, yt = p.getY() + 8.0f;
    const float e = std::max (p.getHeight() - 16.0f, 0.0f);
    const float xr = xl + std::max (p.getWidth() - 20.0f, 0.0f);
    const float xm = xr - 16.0f, xe = xm - 18.0f, ym = yt + 0.5f * e;

    g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.12f));
    for (const float q : { 0.25f, 0.5f, 0.75f })
        g.fillRect (xl, std::floor (yt + q * e), xe - xl, 1.0f);
    g.setColour (MUPColors::COLOR_TEXT.withMultipliedAlpha (0.35f));
    sound::drawDashedHorizontal (g, xl, xe, std::floor (ym) + 0.5f, 1.0f, 3.0f, 4.0f);

    const juce::Rectangle<float> meter (xm, yt + 12.0f, 16.0f, std::max (e - 24.0f, 0.0f));
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRect (meter);
    g.setColour (MUPColors::COLOR_TEXT);
    g.drawRect (meter, 2.0f);
    g.setFont (getDefaultFont (10.0f));
    g.drawText ("L", juce::Rectangle<float> (xm, yt - 2.0f, 16.0f, 12.0f), juce::Justification::centred, false);
    g.drawText ("R", juce::Rectangle<float> (xm, yt + e - 10.0f, 16.0f, 12.0f), juce::Justification::centred, false);

    const int n = voices();
    const float u = 0.36f * e * (0.08f + 0.92f * (float) depthKnob.getValue() / 5.0f);
    const float a = powerSwitch.getToggleState() ? 1.0f : 0.4f;
    const float at = a * (0.3f + 0.7f * (float) mixKnob.getValue() / 100.0f);
    const float w = 3.5f + 4.0f * hitLevel;
    const auto base = MUPColors::COLOR_CHORUS_CURVE;
    const juce::Colour colours[] = { base.darker (0.6f), base, base.brighter (0.35f), base.brighter (0.7f) };
    const double rate = rateKnob.getValue();
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    for (int v = 0; v < n; ++v)
    {
        const float pan = voicePan (v);
        const float yc = ym + 0.22f * e * pan;
        const float k = 0.55f + 0.45f * (1.0f - 0.4f * std::abs (pan));
        trace.clear();
        trace.preallocateSpace (3 * (kTracePoints + 1));
        for (int j = 0; j <= kTracePoints; ++j)
        {
            const double s = (double) j / kTracePoints;
            const float x = xl + (float) s * (xe - xl);
            const float y = yc + u * k * (float) std::sin (twoPi * ((double) v / n + (1.0 - s) * -3.0 * rate + lfoPhase));
            if (j == 0)
                trace.startNewSubPath (x, y);
            else
                trace.lineTo (x, y);
        }
        const auto colour = colours[v];
        g.setColour (colour.withMultipliedAlpha (at).withMultipliedAlpha (0.25f));
        sound::strokeWithScratch (g, stroked, trace,
                                  juce::PathStrokeType (w + 6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withMultipliedAlpha (at));
        sound::strokeWithScratch (g, stroked, trace,
                                  juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        const float rd = 6.0f + 3.0f * hitLevel;
        const float dy = yc + u * k * (float) std::sin (twoPi * (lfoPhase + (double) v / n));
        const auto dot = juce::Rectangle<float> (2.0f * rd, 2.0f * rd).withCentre ({ xe, dy });
        g.setColour (colour.withMultipliedAlpha (a));
        g.fillEllipse (dot);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawEllipse (dot, 2.0f);

        const juce::Rectangle<float> marker (xm + 2.0f, yt + 12.0f + (pan + 1.0f) / 2.0f * (e - 24.0f) - 4.0f, 12.0f, 8.0f);
        g.setColour (colour);
        g.fillRect (marker);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawRect (marker, 1.5f);
    }
}

} // namespace mup::ui
