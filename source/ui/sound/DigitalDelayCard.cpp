#include "ui/sound/DigitalDelayCard.h"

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
const char* const kDivNames[] = { "1/16", "1/8 T", "1/8", "1/4 T", "1/8 D", "1/4", "1/4 D", "1/2" };
constexpr double kDivBeats[] = { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0 };

constexpr double kMinFreeMs = 20.0, kMaxFreeMs = 1500.0, kFreeResetMs = 375.0;
constexpr int kSyncedReset = 4;
constexpr double kGlowTau = 0.14, kGlowWindow = 0.56;
constexpr double kHitMemory = 4.0, kAnimateFor = 3.6;

int clampDivision (int i)
{
    return std::clamp (i, 0, DigitalDelayCard::kDivisions - 1);
}
} // namespace

DigitalDelayCard::DigitalDelayCard()
    : EffectCard ("Digital Delay")
    , syncSwitch ("Sync")
    , pingPongSwitch ("Ping Pong")
    , timeKnob ("Time")
    , feedbackKnob ("Feedback")
    , toneKnob ("Tone")
    , mixKnob ("Mix")
{
    timeKnob.setRange (0.0, 7.0, 1.0, false);
    timeKnob.setFormatter ([this] (double v) {
        return isSynced() ? divisionName ((int) std::lround (v)) : sound::fmtMs (v);
    });
    timeKnob.setValue (kSyncedReset, juce::dontSendNotification);
    timeKnob.defaultValue = kSyncedReset;
    timeKnob.setHubLit (true);
    timeKnob.onRightClick = [this] { setSync (! syncSwitch.getToggleState(), juce::sendNotificationSync); };

    feedbackKnob.setRange (0.0, 95.0, 1.0, false);
    feedbackKnob.setFormatter (sound::fmtPercent);
    feedbackKnob.setValue (50.0, juce::dontSendNotification);
    feedbackKnob.defaultValue = 50.0;

    toneKnob.setRange (1200.0, 16000.0, 0.0, true);
    toneKnob.setFormatter (sound::fmtHz);
    toneKnob.setValue (5000.0, juce::dontSendNotification);
    toneKnob.defaultValue = 5000.0;

    mixKnob.setRange (0.0, 100.0, 1.0, false);
    mixKnob.setFormatter (sound::fmtPercent);
    mixKnob.setValue (40.0, juce::dontSendNotification);
    mixKnob.defaultValue = 40.0;

    for (auto* knob : { &timeKnob, &feedbackKnob, &toneKnob, &mixKnob })
    {
        knob->setArcColourSource ([] { return MUPColors::COLOR_DELAY_CURVE; });
        knob->onValueChange = [this] (double) { edited(); };
        addAndMakeVisible (*knob);
    }

    syncSwitch.setToggleState (true, juce::dontSendNotification);
    pingPongSwitch.setToggleState (true, juce::dontSendNotification);
    powerSwitch.onClick = [this] { edited(); };
    pingPongSwitch.onClick = [this] { edited(); };
    syncSwitch.onClick = [this] { setSync (syncSwitch.getToggleState(), juce::sendNotificationSync); };

    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (pingPongSwitch);
    addChildComponent (syncSwitch);
    addAndMakeVisible (orderHandle);
    setOrder (1);
    setSize (440, 332);
}

DigitalDelayCard::~DigitalDelayCard()
{
    stopTimer();
}

juce::String DigitalDelayCard::divisionName (int i)
{
    return kDivNames[clampDivision (i)];
}

double DigitalDelayCard::divisionBeats (int i)
{
    return kDivBeats[clampDivision (i)];
}

double DigitalDelayCard::timeSeconds() const
{
    if (isSynced())
        return divisionBeats ((int) std::lround (timeKnob.getValue())) * 60.0 / tempoBpm;
    return timeKnob.getValue() / 1000.0;
}

void DigitalDelayCard::setTempo (double bpm)
{
    tempoBpm = std::clamp (bpm, 20.0, 400.0);
    repaint();
}

int DigitalDelayCard::nearestDivisionLog (double seconds) const
{
    int best = 0;
    double bestDistance = 0.0;
    for (int k = 0; k < kDivisions; ++k)
    {
        const double d = std::abs (std::log (kDivBeats[k] * 60.0 / tempoBpm / seconds));
        if (k == 0 || d < bestDistance)
        {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

int DigitalDelayCard::nearestDivisionLinear (double seconds) const
{
    int best = 0;
    double bestDistance = 0.0;
    for (int k = 0; k < kDivisions; ++k)
    {
        const double d = std::abs (kDivBeats[k] * 60.0 / tempoBpm - seconds);
        if (k == 0 || d < bestDistance)
        {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

void DigitalDelayCard::setSync (bool sync, juce::NotificationType notification)
{
    const double t = timeSeconds();
    syncSwitch.setToggleState (sync, juce::dontSendNotification);
    timeKnob.setHubLit (sync);
    if (sync)
    {
        timeKnob.setRange (0.0, 7.0, 1.0, false);
        timeKnob.defaultValue = kSyncedReset;
        timeKnob.setValue (nearestDivisionLog (t), juce::dontSendNotification);
    }
    else
    {
        timeKnob.setRange (kMinFreeMs, kMaxFreeMs, 0.0, true);
        timeKnob.defaultValue = kFreeResetMs;
        // A free time survives a trip through synced mode unless the tempo moved the synced length far away.
        const double ms = std::abs (t * 1000.0 - lastFreeMs) > lastFreeMs * 0.5 ? t * 1000.0 : lastFreeMs;
        timeKnob.setValue (std::clamp (ms, kMinFreeMs, kMaxFreeMs), juce::dontSendNotification);
    }
    if (notification == juce::dontSendNotification)
        repaint();
    else
        edited();
}

void DigitalDelayCard::showTime (bool sync, int division, double freeMs)
{
    lastFreeMs = std::clamp (freeMs, kMinFreeMs, kMaxFreeMs);
    setSync (sync, juce::dontSendNotification);
    timeKnob.setValue (sync ? (double) clampDivision (division) : lastFreeMs, juce::dontSendNotification);
}

void DigitalDelayCard::edited()
{
    if (! isSynced())
        lastFreeMs = timeKnob.getValue();
    changed();
}

std::vector<DigitalDelayCard::Echo> DigitalDelayCard::echoes() const
{
    std::vector<Echo> out;
    const double t0 = timeSeconds();
    const double f = feedbackKnob.getValue() / 100.0;
    const bool pingPong = pingPongSwitch.getToggleState();
    double level = 1.0;
    for (int i = 1; i < 64; ++i)
    {
        const double t = t0 * i;
        if (t > kPlotSeconds || level < 0.015)
            break;
        out.push_back ({ (float) t, (float) level, pingPong && i % 2 == 0 });
        level *= f;
    }
    return out;
}

double DigitalDelayCard::nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void DigitalDelayCard::noteHit (float level)
{
    const double now = nowSeconds();
    hits.push_back ({ now, std::clamp (level, 0.0f, 1.0f) });
    while (! hits.empty() && now - hits.front().seconds > kHitMemory)
        hits.erase (hits.begin());
    if (hits.size() > (size_t) kMaxHits)
        hits.erase (hits.begin());
    if (isShowing() && ! isTimerRunning())
        startTimerHz (60);
    repaint (plotBounds);
}

float DigitalDelayCard::glowAt (double offset) const
{
    const double now = nowSeconds();
    float glow = 0.0f;
    for (const auto& hit : hits)
    {
        const double a = now - hit.seconds - offset;
        if (a >= 0.0 && a < kGlowWindow)
            glow = std::max (glow, (float) std::exp (-a / kGlowTau) * hit.level);
    }
    return glow;
}

float DigitalDelayCard::echoGlow (int i) const
{
    if (i == 0)
        return glowAt (0.0);
    const auto list = echoes();
    if (i < 1 || i > (int) list.size())
        return 0.0f;
    return glowAt (list[(size_t) i - 1].seconds);
}

void DigitalDelayCard::setBusTag (const juce::String& text)
{
    if (text == busTag)
        return;
    busTag = text;
    resized();
    repaint();
}

//==============================================================================
juce::Rectangle<float> DigitalDelayCard::plotArea() const
{
    const auto p = plotBounds.toFloat();
    const float xl = p.getX() + 26.0f;
    const float xr = p.getX() + 10.0f + std::max (p.getWidth() - 20.0f, 0.0f);
    const float ph = std::max (std::max (p.getHeight() - 16.0f, 0.0f) - 12.0f, 0.0f);
    return { xl, p.getY() + 8.0f, std::max (xr - xl, 0.0f), ph };
}

float DigitalDelayCard::xForSeconds (float t) const
{
    const auto a = plotArea();
    return a.getX() + a.getWidth() * t / (float) kPlotSeconds;
}

float DigitalDelayCard::laneHeight() const
{
    const float ph = plotArea().getHeight();
    return pingPongSwitch.getToggleState() ? ph / 2.0f : ph;
}

float DigitalDelayCard::baseline() const
{
    return plotArea().getY() + laneHeight();
}

juce::Point<float> DigitalDelayCard::timeHandle() const
{
    const float lh = laneHeight();
    return { xForSeconds ((float) timeSeconds()),
             baseline() - (lh - 4.0f) * 0.92f * (float) feedbackKnob.getValue() / 95.0f };
}

void DigitalDelayCard::dragTo (juce::Point<float> position)
{
    const auto a = plotArea();
    const double t = a.getWidth() > 0.0f
                         ? std::clamp ((double) (position.x - a.getX()) / a.getWidth() * kPlotSeconds, 0.02, 1.5)
                         : 0.02;
    if (syncSwitch.getToggleState())
        timeKnob.setValue (nearestDivisionLinear (t), juce::sendNotificationSync);
    else
        timeKnob.setValue (t * 1000.0, juce::sendNotificationSync);
    const float scale = (laneHeight() - 4.0f) * 0.92f;
    const double amount = scale > 0.0f ? std::clamp ((double) (baseline() - position.y) / scale, 0.0, 1.0) : 0.0;
    feedbackKnob.setValue (amount * 95.0, juce::sendNotificationSync);
}

void DigitalDelayCard::mouseDown (const juce::MouseEvent& e)
{
    if (! plotBounds.contains (e.getPosition()))
        return;
    dragging = true;
    dragTo (e.position);
}

void DigitalDelayCard::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo (e.position);
}

void DigitalDelayCard::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint (plotBounds);
}

void DigitalDelayCard::visibilityChanged()
{
    if (! isShowing())
        stopTimer();
    else if (! hits.empty() && nowSeconds() - hits.back().seconds <= kAnimateFor)
        startTimerHz (60);
}

void DigitalDelayCard::timerCallback()
{
    MUP_TRACE_SCOPE ("DigitalDelayCard::timerCallback");
    if (! isShowing() || hits.empty() || nowSeconds() - hits.back().seconds > kAnimateFor)
        stopTimer();
    repaint (plotBounds);
}

//==============================================================================
void DigitalDelayCard::resized()
{
    MUP_TRACE_SCOPE ("DigitalDelayCard::resized");
    const auto f = layoutFrame();
    const int pw = pingPongSwitch.isVisible() ? pingPongSwitch.naturalWidth() : 0;
    const int sw = syncSwitch.isVisible() ? syncSwitch.naturalWidth() : 0;
    const float tw = controls::stringWidth (getDefaultFont (18.0f).boldened(), getTitle());
    const float tag = busTag.isNotEmpty() ? sound::titleTagWidth (busTag) + 8.0f : 0.0f;
    const int needed = pw + sw + (pw > 0 && sw > 0 ? 14 : 0) + (int) std::lround (tw + tag) + 22;

    juce::Rectangle<int> row;
    int top = f.y0 + f.headerHeight;
    int rest = f.height - f.headerHeight;
    if (f.headerLeft < needed)
    {
        const int gap = std::min (rest, 6);
        const int rh = std::min (rest - gap, 24);
        row = { f.x0, top + gap, f.width, rh };
        top += gap + rh;
        rest -= gap + rh;
    }
    else
    {
        row = { f.x0 + f.width - f.headerLeft, f.y0, f.headerLeft, f.headerHeight };
    }

    int width = row.getWidth();
    auto placeRight = [&] (SwitchToggle& s, int natural) {
        if (natural <= 0)
            return;
        const int k = std::min (width, natural);
        s.setBounds (row.getX() + width - k + (k - natural) / 2, row.getY() + (row.getHeight() - 24) / 2, natural, 24);
        width -= k + std::min (width - k, 14);
    };
    placeRight (pingPongSwitch, pw);
    placeRight (syncSwitch, sw);

    const int gap = std::min (rest, 10);
    const int plotTop = top + gap;
    const int r = rest - gap;
    const int ph = r < 145 ? std::min (r, 40) : r - 104;
    plotBounds = { f.x0, plotTop, f.width, ph };
    const int r2 = r - ph;
    const int gap2 = std::min (r2, 12);
    sound::layoutKnobsEven ({ &timeKnob, &feedbackKnob, &toneKnob, &mixKnob },
                            { f.x0, plotTop + ph + gap2, f.width, std::min (r2 - gap2, 92) });
}

void DigitalDelayCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("DigitalDelayCard::paint");
    const float titleRight = paintFrame (g);
    const auto header = titleBounds();
    sound::drawTitleTag (g, busTag, titleRight + 8.0f, header);
    sound::drawPlotPanel (g, plotBounds);
    if (plotBounds.getHeight() < 40 || plotBounds.getWidth() < 80)
        return;

    const auto p = plotBounds.toFloat();
    const auto area = plotArea();
    const float xl = area.getX(), pw = area.getWidth(), yt = area.getY(), ph = area.getHeight();
    const bool pingPong = pingPongSwitch.getToggleState();
    const float lh = laneHeight();
    const float yb = yt + lh;

    const auto c = MUPColors::COLOR_DELAY_CURVE.withMultipliedAlpha (powerSwitch.getToggleState() ? 1.0f : 0.4f);
    const auto glowColour = MUPColors::COLOR_CONTROL_ACTIVE;
    const float td = 1.0f - (float) toneKnob.proportion();
    const float d = std::pow (td, 0.8f);
    const float mix = (float) mixKnob.getValue() / 100.0f;

    // Beat grid.
    const double beat = 60.0 / tempoBpm;
    g.setFont (getDefaultFont (10.0f));
    for (int k = 0; k * beat <= kPlotSeconds + 1e-6; ++k)
    {
        const float xk = (float) std::lround (xForSeconds ((float) (k * beat))) + 0.5f;
        g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.12f));
        g.fillRect ((float) (int) xk, yt, 1.0f, ph);
        if (xk + 10.0f <= xl + pw)
        {
            g.setColour (MUPColors::COLOR_TEXT_DIM);
            g.drawText (juce::String (k + 1), juce::Rectangle<float> (xk + 3.0f, yt + ph, 24.0f, 12.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    g.setColour (MUPColors::COLOR_TEXT.withMultipliedAlpha (0.35f));
    sound::drawDashedHorizontal (g, xl, xl + pw, yb, 1.0f, 3.0f, 4.0f);

    if (pingPong)
    {
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawText ("L", juce::Rectangle<float> (p.getX() + 6.0f, yt, 12.0f, 12.0f), juce::Justification::centredLeft, false);
        g.drawText ("R", juce::Rectangle<float> (p.getX() + 6.0f, yt + ph - 12.0f, 12.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }

    const auto list = echoes();
    const float scale = lh - 4.0f;
    for (int lane = 0; lane < (pingPong ? 2 : 1); ++lane)
    {
        const float s = lane == 0 ? -1.0f : 1.0f;
        juce::Path envelope;
        envelope.startNewSubPath (xForSeconds (0.0f), yb);
        envelope.lineTo (xForSeconds (0.0f), yb + s * scale * 0.98f);
        float lastX = xForSeconds (0.0f);
        for (const auto& echo : list)
            if (echo.right == (lane == 1))
            {
                lastX = xForSeconds (echo.seconds);
                envelope.lineTo (lastX, yb + s * scale * echo.level * 0.92f);
            }
        envelope.lineTo (lastX, yb);
        envelope.closeSubPath();
        g.setColour (c.withMultipliedAlpha (0.13f));
        g.fillPath (envelope);
    }

    const float g0 = echoGlow (0);
    const float e0 = scale * 0.98f;
    const float hb = pingPong ? 2.0f * e0 : e0;
    const float x0 = xForSeconds (0.0f);
    if (g0 > 0.02f)
    {
        g.setColour (glowColour.withAlpha (std::min (g0, 1.0f)));
        g.fillRect (x0 - 7.0f, yb - e0, 14.0f, hb);
    }
    g.setColour (MUPColors::COLOR_TEXT);
    g.fillRect (x0 - 3.0f, yb - e0, 6.0f, hb);

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& echo = list[i];
        const float n = (float) i + 1.0f;
        const auto ci = c.interpolatedWith (MUPColors::COLOR_TEXT, 0.42f * d * std::min (n / 6.0f, 1.0f))
                            .withMultipliedAlpha (0.35f + 0.65f * mix);
        const float w = 8.0f + td * std::min (n, 8.0f) * 1.4f;
        const float x = xForSeconds (echo.seconds) - w / 2.0f;
        const float h = scale * echo.level * 0.92f;
        const float y = echo.right ? yb : yb - h;
        const float glow = echoGlow ((int) i + 1);
        if (glow > 0.02f)
        {
            g.setColour (glowColour.withAlpha (std::min (glow, 1.0f)));
            g.fillRect (x - 4.0f, y - 2.0f, w + 8.0f, h + 4.0f);
        }
        if (td > 0.05f)
        {
            const float a = td * n * 0.75f;
            g.setColour (ci.withMultipliedAlpha (0.22f));
            g.fillRect (x - a, y, w + 2.0f * a, h);
        }
        g.setColour (ci);
        g.fillRect (x, y, w, h);
    }

    if (! hits.empty())
    {
        const double u = nowSeconds() - hits.back().seconds;
        if (u >= 0.0 && u < kPlotSeconds)
        {
            g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.45f));
            g.fillRect (xForSeconds ((float) u) - 0.75f, yt, 1.5f, ph);
        }
    }

    if (! list.empty())
    {
        const auto hp = timeHandle();
        const auto circle = juce::Rectangle<float> (14.0f, 14.0f).withCentre (hp);
        g.setColour (dragging ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_SURFACE);
        g.fillEllipse (circle);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawEllipse (circle, 2.5f);
        g.setFont (getDefaultFont (10.0f));
        g.drawText (timeKnob.valueText(), juce::Rectangle<float> (hp.x + 11.0f, hp.y - 16.0f, 80.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }
}

} // namespace mup::ui
