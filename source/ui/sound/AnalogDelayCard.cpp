/*
 * Draws the tape delay card's picture of repeats and runs its animation. The input wave, built in
 * until setInputWave supplies one, is turned by rebuild into one waveform per repeat. Each repeat
 * is smoothed and saturated once more than the last according to Warmth, while repeatLevels
 * derives the repeats' heights from Feedback or Freeze. paintRepeats draws the repeats back to
 * front, shrunk, shifted right and up, and swayed by wobblePhase, and a repeat glows while the
 * echo of a noted hit reaches it. A frame timer runs only while the card is showing and either the
 * wobble animates or a hit's echoes may still be sounding. Each frame advances wobblePhase and
 * repaints only the inside of the plot.
 */
#include "ui/sound/AnalogDelayCard.h"

#include "platform/Clock.h"
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"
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
// Hits older than this many seconds are dropped in noteHit.
constexpr double kAnalogHitMemory = 16.0;
// Segments per drawn wave; each path has one more point than this.
constexpr int kWavePoints = 150;
// Every wave is normalised to this peak, the built-in one and any wave passed to setInputWave
// alike.
constexpr float kWaveGain = 0.85f;
// Each repeat is drawn this much smaller than the one before it.
constexpr float kRepeatShrink = 0.93f;
// How far a full wobble shifts a repeat sideways, per repeat.
constexpr float kWobbleShift = 2.4f;

// Returns the largest absolute sample, or 0 for an empty vector.
float peakOf (const std::vector<float>& v)
{
    float peak = 0.0f;
    for (float sample : v)
        peak = std::max (peak, std::abs (sample));
    return peak;
}

/** The front wave before any input arrives: a short A minor triad of sawtooth waves. */
std::vector<float> builtInWave()
{
    std::vector<float> wave ((size_t) AnalogDelayCard::kWaveSamples);
    auto saw = [] (double x) { return 2.0 * (x - std::floor (x)) - 1.0; };
    for (int n = 0; n < AnalogDelayCard::kWaveSamples; ++n)
    {
        // Samples are spaced as at 48 kHz. The envelope rises with a time constant of 30 samples
        // and decays with one of 900.
        const double t = n / 48000.0;
        wave[(size_t) n] = (float) ((1.0 - std::exp (-n / 30.0)) * std::exp (-n / 900.0) * 0.3
                                    * (saw (220.0 * t) + saw (261.6 * t) + saw (329.6 * t)));
    }
    const float peak = peakOf (wave);
    for (auto& sample : wave)
        sample *= kWaveGain / peak;
    return wave;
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
    // Feedback can go past unity to 110; the tanh in repeatLevels keeps the levels bounded even
    // then.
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
        // Every knob change goes through edited, so turning Wobble to 0 can stop the animation and
        // the change is reported.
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

double AnalogDelayCard::nowSeconds()
{
    return mup::platform::wallClock().millisecondCounter() / 1000.0;
}

juce::Rectangle<int> AnalogDelayCard::getAnimatedArea() const
{
    return plotBounds.reduced (sound::kPlotPanelBorder);
}

void AnalogDelayCard::setInputWave (const float* samples, int count)
{
    // A wave needs at least 16 samples. Near silence (peak below 0.02) is ignored rather than
    // being amplified to full height.
    if (samples == nullptr || count <= 15)
        return;
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    if (peak < 0.02f)
        return;
    inputWave.resize ((size_t) kWaveSamples);
    // Resampling takes the sample at the index rounded down from i*count/1024, computed in 64 bits
    // so the product cannot overflow. For example, 2048 samples keep every second one and 512
    // repeat each one twice.
    for (int i = 0; i < kWaveSamples; ++i)
        inputWave[(size_t) i] = samples[(size_t) ((std::int64_t) i * count / kWaveSamples)] * kWaveGain / peak;
    waveDirty = true;
    repaint (getAnimatedArea());
}

void AnalogDelayCard::noteHit (float level)
{
    const double now = nowSeconds();
    hits.push_back ({ now, std::clamp (level, 0.0f, 1.0f) });
    // After pruning by age, at most one more hit is dropped. That is enough to hold the cap,
    // because each call adds only one hit.
    while (! hits.empty() && now - hits.front().seconds > kAnalogHitMemory)
        hits.erase (hits.begin());
    if (hits.size() > (size_t) kMaxHits)
        hits.erase (hits.begin());
    updateTimer();
    repaint (getAnimatedArea());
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
    if (sound::detail::isShowing (*this))
    {
        // A hit counts as recent for 13 repeats of the delay time plus 1 s, matching repeatLevels'
        // limit of 13 repeats. At 280 ms, for example, the window is 4.64 s.
        const bool recentHit = ! hits.empty() && nowSeconds() - hits.back().seconds < 13.0 * timeKnob.getValue() / 1000.0 + 1.0;
        shouldRun = (animated && wobbleKnob.getValue() > 0.0) || recentHit;
    }
    if (! shouldRun)
        frames.stop();
    else if (! frames.isRunning())
    {
        // The tick baseline is reset on start, so the first frame's step does not include the time
        // spent idle.
        lastTickMs = mup::platform::wallClock().millisecondCounter();
        frames.start (pacer);
    }
}

void AnalogDelayCard::nextFrame()
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::nextFrame");
    const double now = mup::platform::wallClock().millisecondCounter();
    const double step = (now - lastTickMs) / 1000.0;
    lastTickMs = now;
    if (animated)
        wobblePhase = std::fmod (wobblePhase + juce::MathConstants<double>::twoPi * 0.55 * std::clamp (step, 0.0, 0.1),
                                 2000.0 * juce::MathConstants<double>::pi);
    repaint (getAnimatedArea());
    // The timer check runs after every frame, so the animation stops by itself once a hit's window
    // has passed.
    updateTimer();
}

//==============================================================================
std::vector<float> AnalogDelayCard::repeatLevels() const
{
    // Freeze holds the loop gain at exactly 1, whatever Feedback is set to.
    const double gain = freezeSwitch.getToggleState() ? 1.0 : feedbackKnob.getValue() / 100.0;
    std::vector<float> levels { 1.0f };
    double level = 1.0;
    for (int k = 0; k < 13; ++k)
    {
        // Each level is tanh(1.15·gain·previous)/1.15. At Feedback 60 the first repeat is
        // tanh(0.69)/1.15 ≈ 0.52. The loop stops below 0.04, so the result has the front wave plus
        // at most 13 repeats.
        level = std::tanh (1.15 * gain * level) / 1.15;
        if (level < 0.04)
            break;
        levels.push_back ((float) level);
    }
    return levels;
}

void AnalogDelayCard::rebuild()
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::rebuild");
    const double warmth = warmthKnob.getValue(), feedback = feedbackKnob.getValue();
    const double freeze = freezeSwitch.getToggleState() ? 1.0 : 0.0;
    // The rebuild is skipped only when nothing it depends on has changed and a previous result
    // exists.
    if (warmth == lastWarmth && feedback == lastFeedback && freeze == lastFreeze && ! waveDirty && ! repeatSamples.empty())
        return;
    lastWarmth = warmth;
    lastFeedback = feedback;
    lastFreeze = freeze;
    waveDirty = false;

    const auto levels = repeatLevels();
    const float inputPeak = peakOf (inputWave);
    // One slot is made per level even with no input wave, so the sizes still match what
    // paintRepeats reads.
    repeatSamples.assign (levels.size(), {});
    if (inputWave.empty())
        return;

    const float warmthShare = (float) warmth / 100.0f;
    // The number of passes runs from 1 to 3. Warmth 25 gives nearbyint(0.5) = 0, so 1 pass; Warmth
    // 75 gives nearbyint(1.5) = 2, so 3 passes.
    const int passes = (int) std::nearbyint (2.0f * warmthShare) + 1; // halves go to the even neighbour
    // This is a one-pole smoother: a coefficient of 1 (Warmth 0) leaves the wave unchanged, and
    // 0.18 (Warmth 100) smooths it most.
    const float coefficient = 1.0f - 0.82f * warmthShare;
    const float saturation = 1.0f + 1.6f * warmthShare;
    auto repeat = inputWave;
    repeatSamples[0] = repeat;
    for (size_t k = 1; k < levels.size(); ++k)
    {
        for (int pass = 0; pass < passes; ++pass)
        {
            // The smoother is seeded with the first sample so that it does not ramp up from zero.
            float smoothed = repeat[0];
            for (auto& sample : repeat)
            {
                smoothed += coefficient * (sample - smoothed);
                sample = smoothed;
            }
        }
        for (auto& sample : repeat)
            sample = std::tanh (saturation * sample) / saturation;
        const float peak = peakOf (repeat);
        // Each repeat is scaled back to the input's peak, so only its shape changes; its height
        // comes from the levels when it is painted. The filtering builds up from repeat to repeat,
        // because each one starts from the last.
        if (peak > 1e-6f)
            for (auto& sample : repeat)
                sample *= inputPeak / peak;
        repeatSamples[k] = repeat;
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
    // The front wave always keeps the active colour.
    if (i <= 0)
        return active;
    const auto analog = MUPColors::COLOR_ANALOG_DELAY_CURVE, reverb = MUPColors::COLOR_REVERB_CURVE;
    const juce::Colour stops[] = { active, active.interpolatedWith (analog, 0.55f), analog,
                                   analog.interpolatedWith (reverb, 0.5f), reverb, MUPColors::COLOR_CHORUS_CURVE };
    // The divisor is at least 2, so with only two waves the repeat goes halfway along. As an
    // example, with 5 waves, i = 4 and Warmth 100, the position is 5: stop 4 blended fully, giving
    // the last colour. At Warmth 0 the same repeat is at 2.75, the analog colour three quarters of
    // the way toward the next stop.
    const float position = std::min ((float) i / (float) std::max (count - 1, 2), 1.0f)
                           * (0.55f + 0.45f * (float) warmthKnob.getValue() / 100.0f) * 5.0f;
    const int stop = std::clamp ((int) std::floor (position), 0, 4);
    return stops[stop].interpolatedWith (stops[stop + 1], std::clamp (position - (float) stop, 0.0f, 1.0f));
}

//==============================================================================
void AnalogDelayCard::resized()
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::resized");
    const auto content = layoutFrame();
    freezeSwitch.setBounds (rightInHeader (content, freezeSwitch.naturalWidth(), controls::kSwitchHeight));
    const int bodyHeight = content.height - content.headerHeight;
    const int plotGap = std::min (bodyHeight, 10);
    const int plotTop = content.y0 + content.headerHeight + plotGap;
    const int room = bodyHeight - plotGap;
    // When there is too little room for the plot it gets at most 40 px, and whatever is left goes
    // below it.
    const int plotHeight = room < kLeastRoomForPlot ? std::min (room, 40) : room - kBelowPlot;
    plotBounds = { content.x0, plotTop, content.width, plotHeight };
    const int belowPlot = room - plotHeight;
    const int knobGap = std::min (belowPlot, 12);
    sound::layoutKnobsEven ({ &timeKnob, &feedbackKnob, &warmthKnob, &wobbleKnob, &mixKnob },
                            { content.x0, plotTop + plotHeight + knobGap, content.width,
                              std::min (belowPlot - knobGap, kKnobRowHeight) });
}

void AnalogDelayCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("AnalogDelayCard::paint");
    const controls::FramePacer::PaintTimer timed (pacer);
    // A frame of the animation repaints the inside of the plot only: the card around it stays.
    if (! paintsInsidePanel (g, plotBounds))
    {
        // The frame and bus tag are painted only when the clip reaches outside the plot panel.
        const float titleRight = paintFrame (g);
        sound::drawTitleTag (g, busTag, titleRight + 8.0f, titleBounds());
    }
    sound::drawPlotPanel (g, plotBounds);
    // Repeats are skipped on plots smaller than 80 by 40.
    if (plotBounds.getHeight() >= 40 && plotBounds.getWidth() >= 80)
        paintRepeats (g);
}

void AnalogDelayCard::paintRepeats (juce::Graphics& g)
{
    rebuild();
    const auto levels = repeatLevels();
    const auto plot = plotBounds.toFloat();
    const int count = (int) std::min (repeatSamples.size(), levels.size());
    if (count == 0 || repeatSamples[0].empty())
        return;
    const float lastIndex = (float) std::max (count - 1, 1);
    const float timeSeconds = (float) timeKnob.getValue() / 1000.0f;
    const float wobble = (float) wobbleKnob.getValue() / 100.0f;
    const float mix = (float) mixKnob.getValue() / 100.0f;
    const float height = std::max (plot.getHeight() - 16.0f, 0.0f);
    const float amplitude = 0.3f * height;
    // Longer delays spread the repeats further apart.
    const float spacing = height * (44.0f * timeSeconds + 8.0f) / 180.0f;
    // The rise per repeat is capped at 0.82 of the spacing, so the stack never climbs faster than
    // it spreads.
    const float rise = std::min (std::max (0.42f * height, 0.0f) / lastIndex, 0.82f * spacing);
    const float width = std::max (plot.getWidth() - 20.0f, 0.0f);
    // room leaves out the margins and the largest sideways wobble that the backmost repeat can
    // reach.
    const float room = width - 16.0f - kWobbleShift * wobble * lastIndex;
    const float shift = std::min (0.6f * room / lastIndex, 1.55f * spacing);
    // This is the front width at which the backmost repeat, once shrunk and shifted, exactly fills
    // what is left of room. The result is then clamped between 30% of the width and the width less
    // 16.
    const float fittedWidth = (room - lastIndex * shift) / std::pow (kRepeatShrink, lastIndex);
    const float frontWidth = fittedWidth < 0.3f * width ? 0.3f * width : std::min (fittedWidth, width - 16.0f);
    // With the power off, every repeat is drawn at 40% alpha.
    const float powerAlpha = powerSwitch.getToggleState() ? 1.0f : 0.4f;
    const double now = nowSeconds();
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip is inset 2 px from the plot, so waves never draw over the panel's border.
        g.reduceClipRegion (juce::Rectangle<int> ((int) std::lround (plot.getX() + 2.0f), (int) std::lround (plot.getY() + 2.0f),
                                                  (int) std::lround (std::max (plot.getWidth() - 4.0f, 0.0f)),
                                                  (int) std::lround (std::max (plot.getHeight() - 4.0f, 0.0f))));
        // Repeats are drawn back to front so that nearer ones cover farther ones.
        for (int i = count - 1; i >= 0; --i)
        {
            const auto& samples = repeatSamples[(size_t) i];
            if (samples.empty())
                continue;
            const float index = (float) i;
            const float scale = std::pow (kRepeatShrink, index);
            const float waveWidth = frontWidth * scale;
            const float waveLeft = plot.getX() + 18.0f + index * shift
                                   + index * kWobbleShift * wobble * (float) std::sin (0.9 * i + wobblePhase);
            const float waveBase = plot.getY() + 8.0f + 0.72f * height - index * rise;
            const float waveHeight = amplitude * scale * levels[(size_t) i];

            wave.clear();
            wave.preallocateSpace (453);
            for (int j = 0; j <= kWavePoints; ++j)
            {
                const float along = (float) j / (float) kWavePoints;
                // Each point reads the wave at up to 40 samples to either side of its place. The
                // clamp keeps the index within the 1024 samples that every stored wave has.
                const float wobbled = 1023.0f * along
                                      + 40.0f * wobble * (float) std::sin (twoPi * 1.2f * along + 1.3 * wobblePhase + i);
                const int sample = (int) std::clamp (wobbled, 0.0f, 1023.0f);
                const juce::Point<float> point (waveLeft + along * waveWidth, waveBase - samples[(size_t) sample] * waveHeight);
                if (j == 0)
                    wave.startNewSubPath (point);
                else
                    wave.lineTo (point);
            }
            // The closed copy is used for the fill; the open path is used for the outline and the
            // glow.
            auto closed = wave;
            closed.lineTo (waveLeft + waveWidth, waveBase);
            closed.lineTo (waveLeft, waveBase);
            closed.closeSubPath();

            const auto colour = repeatColour (i, count).withMultipliedAlpha (powerAlpha);
            // An opaque surface is filled first, so the repeats behind are hidden under the
            // gradient.
            g.setColour (i == 0 ? MUPColors::COLOR_SURFACE : MUPColors::COLOR_SURFACE_HIGHER);
            g.fillPath (closed);
            const float topAlpha = i == 0 ? 0.45f : 0.75f * (0.55f + 0.45f * mix);
            g.setGradientFill (juce::ColourGradient (colour.withMultipliedAlpha (topAlpha), waveLeft, waveBase - waveHeight,
                                                     colour.withMultipliedAlpha (0.22f), waveLeft, waveBase, false));
            g.fillPath (closed);

            const float lineWidth = i == 0 ? 2.0f : 2.4f - std::min (0.08f * index, 1.0f);
            float glow = 0.0f;
            for (const auto& hit : hits)
            {
                // Repeat i echoes a hit i delay times later, then glows for 0.6 s with a decay of
                // 0.15 s. At 280 ms, for example, repeat 2 lights up 0.56 s after the hit.
                const double sinceEcho = (now - hit.seconds) - i * (double) timeSeconds;
                if (sinceEcho >= 0.0 && sinceEcho < 0.6)
                    glow = std::max (glow, (float) std::exp (-sinceEcho / 0.15) * hit.level);
            }
            if (glow > 0.05f)
            {
                g.setColour (MUPColors::COLOR_CONTROL_ACTIVE.withMultipliedAlpha (0.55f * glow));
                sound::strokeWithScratch (g, stroked, wave, juce::PathStrokeType (lineWidth + 6.0f * glow));
            }
            g.setColour (i == 0 ? MUPColors::COLOR_TEXT : colour.withMultipliedAlpha (0.6f + 0.4f * mix));
            sound::strokeWithScratch (g, stroked, wave,
                                      juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.25f));
            g.fillRect (waveLeft, (float) (int) waveBase, waveWidth, 1.0f);
        }
    }

    if (freezeSwitch.getToggleState())
    {
        const juce::Rectangle<float> box (plot.getRight() - 32.0f, plot.getY() + 8.0f, 22.0f, 22.0f);
        g.setColour (MUPColors::COLOR_DELAY_CURVE);
        g.fillRect (box);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawRect (box, 2.0f);
        // The Freeze badge is three 14 px strokes through the centre at 60° to each other.
        const auto centre = box.getCentre();
        g.drawLine (centre.x - 7.0f, centre.y, centre.x + 7.0f, centre.y, 1.8f);
        g.drawLine (centre.x + 3.5f, centre.y + 6.062f, centre.x - 3.5f, centre.y - 6.062f, 1.8f);
        g.drawLine (centre.x - 3.5f, centre.y + 6.062f, centre.x + 3.5f, centre.y - 6.062f, 1.8f);
    }
    else if (feedbackKnob.getValue() > 100.0)
    {
        // A small square marks Feedback above unity.
        g.setColour (MUPColors::COLOR_ANALOG_DELAY_CURVE);
        g.fillRect (plot.getX() + 10.0f, plot.getY() + 10.0f, 8.0f, 8.0f);
    }
}

} // namespace mup::ui
