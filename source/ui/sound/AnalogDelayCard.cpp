#include "ui/sound/AnalogDelayCard.h"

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
constexpr double kAnalogHitMemory = 16.0;
constexpr int kWavePoints = 150;
constexpr float kWaveGain = 0.85f;

float peakOf (const std::vector<float>& v)
{
    float peak = 0.0f;
    for (float s : v)
        peak = std::max (peak, std::abs (s));
    return peak;
}

/** The front wave before any input arrives: a short A minor triad of sawtooth waves. */
std::vector<float> builtInWave()
{
    std::vector<float> w ((size_t) AnalogDelayCard::kWaveSamples);
    auto saw = [] (double x) { return 2.0 * (x - std::floor (x)) - 1.0; };
    for (int n = 0; n < AnalogDelayCard::kWaveSamples; ++n)
    {
        const double t = n / 48000.0;
        w[(size_t) n] = (float) ((1.0 - std::exp (-n / 30.0)) * std::exp (-n / 900.0) * 0.3
                                 * (saw (220.0 * t) + saw (261.6 * t) + saw (329.6 * t)));
    }
    const float peak = peakOf (w);
    for (auto& s : w)
        s *= kWaveGain / peak;
    return w;
}
} // namespace

AnalogDelayCard::AnalogDelayCard()
    : EffectCard ("Analog Delay")
    , freezeSwitch ("Freeze")
    , timeKnob ("Time")
    , feedbackKnob ("Feedback")
    , warmthKnob ("Warmth")
    , wobbleKnob ("Wobble")
    , mixKnob ("Mix")
    , inputWave (builtInWave())
{
    timeKnob.setRange (40.0, 1000.0, 0.0, true);
    timeKnob.setFormatter (sound::fmtMs);
    timeKnob.setValue (280.0, juce::dontSendNotification);
    timeKnob.defaultValue = 280.0;

    struct Percent
    {
        RingKnob* knob;
        double max, initial;
    };
    for (const auto& [knob, max, initial] : { Percent { &feedbackKnob, 110.0, 60.0 }, Percent { &warmthKnob, 100.0, 55.0 },
                                              Percent { &wobbleKnob, 100.0, 35.0 }, Percent { &mixKnob, 100.0, 45.0 } })
    {
        knob->setRange (0.0, max, 1.0, false);
        knob->setFormatter (sound::fmtPercent);
        knob->setValue (initial, juce::dontSendNotification);
        knob->defaultValue = initial;
    }

    for (auto* knob : { &timeKnob, &feedbackKnob, &warmthKnob, &wobbleKnob, &mixKnob })
    {
        knob->setArcColourSource ([] { return MUPColors::COLOR_ANALOG_DELAY_CURVE; });
        knob->onValueChange = [this] (double) { edited(); };
        addAndMakeVisible (*knob);
    }

    powerSwitch.onClick = [this] { edited(); };
    freezeSwitch.onClick = [this] { edited(); };
    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (freezeSwitch);
    addAndMakeVisible (orderHandle);
    setOrder (2);
    setSize (440, 332);
}

AnalogDelayCard::~AnalogDelayCard()
{
    stopTimer();
}

double AnalogDelayCard::nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void AnalogDelayCard::setInputWave (const float* samples, int count)
{
    if (samples == nullptr || count <= 15)
        return;
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    if (peak < 0.02f)
        return;
    inputWave.resize ((size_t) kWaveSamples);
    for (int i = 0; i < kWaveSamples; ++i)
        inputWave[(size_t) i] = samples[(size_t) ((std::int64_t) i * count / kWaveSamples)] * kWaveGain / peak;
    waveDirty = true;
    repaint (plotBounds);
}

void AnalogDelayCard::noteHit (float level)
{
    const double now = nowSeconds();
    hits.push_back ({ now, std::clamp (level, 0.0f, 1.0f) });
    while (! hits.empty() && now - hits.front().seconds > kAnalogHitMemory)
        hits.erase (hits.begin());
    if (hits.size() > (size_t) kMaxHits)
        hits.erase (hits.begin());
    updateTimer();
    repaint (plotBounds);
}

void AnalogDelayCard::setAnimated (bool shouldAnimate)
{
    animated = shouldAnimate;
    updateTimer();
}

void AnalogDelayCard::setBusTag (const juce::String& text)
{
    if (text == busTag)
        return;
    busTag = text;
    resized();
    repaint();
}

void AnalogDelayCard::edited()
{
    updateTimer();
    changed();
}

void AnalogDelayCard::updateTimer()
{
    bool shouldRun = false;
    if (isShowing())
    {
        const bool recentHit = ! hits.empty() && nowSeconds() - hits.back().seconds < 13.0 * timeKnob.getValue() / 1000.0 + 1.0;
        shouldRun = (animated && wobbleKnob.getValue() > 0.0) || recentHit;
    }
    if (! shouldRun)
        stopTimer();
    else if (! isTimerRunning())
    {
        lastTickMs = juce::Time::getMillisecondCounterHiRes();
        startTimerHz (60);
    }
}

void AnalogDelayCard::timerCallback()
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::timerCallback");
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = (now - lastTickMs) / 1000.0;
    lastTickMs = now;
    if (animated)
        wobblePhase = std::fmod (wobblePhase + juce::MathConstants<double>::twoPi * 0.55 * std::clamp (dt, 0.0, 0.1),
                                 2000.0 * juce::MathConstants<double>::pi);
    repaint (plotBounds);
    updateTimer();
}

//==============================================================================
std::vector<float> AnalogDelayCard::repeatLevels() const
{
    const double f = freezeSwitch.getToggleState() ? 1.0 : feedbackKnob.getValue() / 100.0;
    std::vector<float> levels { 1.0f };
    double x = 1.0;
    for (int k = 0; k < 13; ++k)
    {
        x = std::tanh (1.15 * f * x) / 1.15;
        if (x < 0.04)
            break;
        levels.push_back ((float) x);
    }
    return levels;
}

void AnalogDelayCard::rebuild()
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::rebuild");
    const double warmth = warmthKnob.getValue(), feedback = feedbackKnob.getValue();
    const double freeze = freezeSwitch.getToggleState() ? 1.0 : 0.0;
    if (warmth == lastWarmth && feedback == lastFeedback && freeze == lastFreeze && ! waveDirty && ! repeatSamples.empty())
        return;
    lastWarmth = warmth;
    lastFeedback = feedback;
    lastFreeze = freeze;
    waveDirty = false;

    const auto levels = repeatLevels();
    const float pk = peakOf (inputWave);
    repeatSamples.assign (levels.size(), {});
    if (inputWave.empty())
        return;

    const float w = (float) warmth / 100.0f;
    const int passes = (int) std::nearbyint (2.0f * w) + 1; // halves go to the even neighbour
    const float coefficient = 1.0f - 0.82f * w;
    const float g = 1.0f + 1.6f * w;
    auto b = inputWave;
    repeatSamples[0] = b;
    for (size_t k = 1; k < levels.size(); ++k)
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            float y = b[0];
            for (auto& s : b)
            {
                y += coefficient * (s - y);
                s = y;
            }
        }
        for (auto& s : b)
            s = std::tanh (g * s) / g;
        const float peak = peakOf (b);
        if (peak > 1e-6f)
            for (auto& s : b)
                s *= pk / peak;
        repeatSamples[k] = b;
    }
}

const std::vector<std::vector<float>>& AnalogDelayCard::repeatWaves()
{
    rebuild();
    return repeatSamples;
}

juce::Colour AnalogDelayCard::repeatColour (int i, int count) const
{
    const auto active = MUPColors::COLOR_CONTROL_ACTIVE;
    if (i <= 0)
        return active;
    const auto analog = MUPColors::COLOR_ANALOG_DELAY_CURVE, reverb = MUPColors::COLOR_REVERB_CURVE;
    const juce::Colour stops[] = { active, active.interpolatedWith (analog, 0.55f), analog,
                                   analog.interpolatedWith (reverb, 0.5f), reverb, MUPColors::COLOR_CHORUS_CURVE };
    const float g = std::min ((float) i / (float) std::max (count - 1, 2), 1.0f)
                    * (0.55f + 0.45f * (float) warmthKnob.getValue() / 100.0f) * 5.0f;
    const int s = std::clamp ((int) std::floor (g), 0, 4);
    return stops[s].interpolatedWith (stops[s + 1], std::clamp (g - (float) s, 0.0f, 1.0f));
}

//==============================================================================
void AnalogDelayCard::resized()
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::resized");
    const auto f = layoutFrame();
    freezeSwitch.setBounds (rightInHeader (f, freezeSwitch.naturalWidth(), 24));
    const int rest = f.height - f.headerHeight;
    const int g1 = std::min (rest, 10);
    const int top = f.y0 + f.headerHeight + g1;
    const int r = rest - g1;
    const int ph = r < 145 ? std::min (r, 40) : r - 104;
    plotBounds = { f.x0, top, f.width, ph };
    const int r2 = r - ph;
    const int g2 = std::min (r2, 12);
    sound::layoutKnobsEven ({ &timeKnob, &feedbackKnob, &warmthKnob, &wobbleKnob, &mixKnob },
                            { f.x0, top + ph + g2, f.width, std::min (r2 - g2, 92) });
}

void AnalogDelayCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::paint");
    const float titleRight = paintFrame (g);
    sound::drawTitleTag (g, busTag, titleRight + 8.0f, titleBounds());
    sound::drawPlotPanel (g, plotBounds);
    if (plotBounds.getHeight() >= 40 && plotBounds.getWidth() >= 80)
        paintRepeats (g);
}

void AnalogDelayCard::paintRepeats (juce::Graphics& g)
{
    rebuild();
    const auto levels = repeatLevels();
    const auto p = plotBounds.toFloat();
    const int n = (int) std::min (repeatSamples.size(), levels.size());
    if (n == 0 || repeatSamples[0].empty())
        return;
    const float m = (float) std::max (n - 1, 1);
    const float ts = (float) timeKnob.getValue() / 1000.0f;
    const float wb = (float) wobbleKnob.getValue() / 100.0f;
    const float mix = (float) mixKnob.getValue() / 100.0f;
    const float F = std::max (p.getHeight() - 16.0f, 0.0f);
    const float A = 0.3f * F;
    const float D = F * (44.0f * ts + 8.0f) / 180.0f;
    const float dy = std::min (std::max (0.42f * F, 0.0f) / m, 0.82f * D);
    const float B = std::max (p.getWidth() - 20.0f, 0.0f);
    const float E = B - 16.0f - 2.4f * wb * m;
    const float dx = std::min (0.6f * E / m, 1.55f * D);
    const float v = (E - m * dx) / std::pow (0.93f, m);
    const float wf = v < 0.3f * B ? 0.3f * B : std::min (v, B - 16.0f);
    const float pf = powerSwitch.getToggleState() ? 1.0f : 0.4f;
    const double now = nowSeconds();
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<int> ((int) std::lround (p.getX() + 2.0f), (int) std::lround (p.getY() + 2.0f),
                                                  (int) std::lround (std::max (p.getWidth() - 4.0f, 0.0f)),
                                                  (int) std::lround (std::max (p.getHeight() - 4.0f, 0.0f))));
        for (int i = n - 1; i >= 0; --i)
        {
            const auto& samples = repeatSamples[(size_t) i];
            if (samples.empty())
                continue;
            const float fi = (float) i;
            const float si = std::pow (0.93f, fi);
            const float wi = wf * si;
            const float xi = p.getX() + 18.0f + fi * dx + fi * 2.4f * wb * (float) std::sin (0.9 * i + wobblePhase);
            const float yi = p.getY() + 8.0f + 0.72f * F - fi * dy;
            const float ai = A * si * levels[(size_t) i];

            wave.clear();
            wave.preallocateSpace (453);
            for (int j = 0; j <= kWavePoints; ++j)
            {
                const float u = (float) j / (float) kWavePoints;
                const float qf = 1023.0f * u + 40.0f * wb * (float) std::sin (twoPi * 1.2f * u + 1.3 * wobblePhase + i);
                const int q = (int) std::clamp (qf, 0.0f, 1023.0f);
                const juce::Point<float> point (xi + u * wi, yi - samples[(size_t) q] * ai);
                if (j == 0)
                    wave.startNewSubPath (point);
                else
                    wave.lineTo (point);
            }
            auto closed = wave;
            closed.lineTo (xi + wi, yi);
            closed.lineTo (xi, yi);
            closed.closeSubPath();

            const auto ci = repeatColour (i, n).withMultipliedAlpha (pf);
            g.setColour (i == 0 ? MUPColors::COLOR_SURFACE : MUPColors::COLOR_SURFACE_HIGHER);
            g.fillPath (closed);
            const float topAlpha = i == 0 ? 0.45f : 0.75f * (0.55f + 0.45f * mix);
            g.setGradientFill (juce::ColourGradient (ci.withMultipliedAlpha (topAlpha), xi, yi - ai,
                                                     ci.withMultipliedAlpha (0.22f), xi, yi, false));
            g.fillPath (closed);

            const float wl = i == 0 ? 2.0f : 2.4f - std::min (0.08f * fi, 1.0f);
            float glow = 0.0f;
            for (const auto& hit : hits)
            {
                const double z = (now - hit.seconds) - i * (double) ts;
                if (z >= 0.0 && z < 0.6)
                    glow = std::max (glow, (float) std::exp (-z / 0.15) * hit.level);
            }
            if (glow > 0.05f)
            {
                g.setColour (MUPColors::COLOR_CONTROL_ACTIVE.withMultipliedAlpha (0.55f * glow));
                sound::strokeWithScratch (g, stroked, wave, juce::PathStrokeType (wl + 6.0f * glow));
            }
            g.setColour (i == 0 ? MUPColors::COLOR_TEXT : ci.withMultipliedAlpha (0.6f + 0.4f * mix));
            sound::strokeWithScratch (g, stroked, wave,
                                      juce::PathStrokeType (wl, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.25f));
            g.fillRect (xi, (float) (int) yi, wi, 1.0f);
        }
    }

    if (freezeSwitch.getToggleState())
    {
        const juce::Rectangle<float> box (p.getRight() - 32.0f, p.getY() + 8.0f, 22.0f, 22.0f);
        g.setColour (MUPColors::COLOR_DELAY_CURVE);
        g.fillRect (box);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawRect (box, 2.0f);
        const auto c = box.getCentre();
        g.drawLine (c.x - 7.0f, c.y, c.x + 7.0f, c.y, 1.8f);
        g.drawLine (c.x + 3.5f, c.y + 6.062f, c.x - 3.5f, c.y - 6.062f, 1.8f);
        g.drawLine (c.x - 3.5f, c.y + 6.062f, c.x + 3.5f, c.y - 6.062f, 1.8f);
    }
    else if (feedbackKnob.getValue() > 100.0)
    {
        g.setColour (MUPColors::COLOR_ANALOG_DELAY_CURVE);
        g.fillRect (p.getX() + 10.0f, p.getY() + 10.0f, 8.0f, 8.0f);
    }
}

} // namespace mup::ui
