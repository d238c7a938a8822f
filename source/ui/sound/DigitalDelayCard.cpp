/*
 * Builds the delay card: Sync and Ping Pong switches (Sync starts hidden), Time, Feedback, Tone
 * and Mix knobs, and a plot of the echo train that can be dragged to set Time and Feedback. Time
 * has two meanings. While synced it is an index 0–7 into the division tables; otherwise it is
 * milliseconds from 20 to 1500. setSync converts the current length between the two, and
 * lastFreeMs remembers the free time. echoes() derives the train from Time, Feedback and Ping
 * Pong, and is read by paint, echoGlow and timeHandle. noteHit stores timestamped hits, whose
 * fading glow is replayed at each echo's delay. The frame timer repaints the plot until
 * kAnimateFor seconds after the last hit.
 */
#include "ui/sound/DigitalDelayCard.h"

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
// Names and lengths in beats, in the same order and sorted by length: for example, "1/8 T" is 1/3
// beat and "1/4 D" is 1.5 beats.
const char* const kDivNames[] = { "1/16", "1/8 T", "1/8", "1/4 T", "1/8 D", "1/4", "1/4 D", "1/2" };
constexpr double kDivBeats[] = { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0 };

constexpr double kMinFreeMs = 20.0, kMaxFreeMs = 1500.0, kFreeResetMs = 375.0;
// The synced reset is index 4, "1/8 D". The free reset is 375 ms.
constexpr int kSyncedReset = 4;
// A hit's glow decays with a 0.14-s time constant and is cut off after 0.56 s, four time
// constants, where e^−4 ≈ 0.018.
constexpr double kGlowTau = 0.14, kGlowWindow = 0.56;
// Hits older than 4 s are forgotten. Frames stop 3.6 s after the newest hit.
constexpr double kHitMemory = 4.0, kAnimateFor = 3.6;
constexpr int kSwitchGap = 14;
constexpr int kHeaderNeedsExtra = 22; // the title's own gaps when the switches share the header
constexpr int kSwitchRowGap = 6;
// Where the echoes' envelope and bars reach on a lane: the dry hit, then a full-level echo.
constexpr float kDryReach = 0.98f;
constexpr float kEchoReach = 0.92f;

// Any index is pulled into 0..kDivisions − 1, so every table read stays in bounds.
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
    // The card starts synced: steps of 1 over 0–7, one per division. The formatter checks the mode
    // at each call, so the same knob shows "1/4" or milliseconds.
    timeKnob.setRange (0.0, 7.0, 1.0, false);
    timeKnob.setFormatter ([this] (double v) {
        return isSynced() ? divisionName ((int) std::lround (v)) : sound::fmtMs (v);
    });
    timeKnob.setValue (kSyncedReset, juce::dontSendNotification);
    timeKnob.defaultValue = kSyncedReset;
    timeKnob.setHubLit (true);
    // A right-click on Time flips the sync mode through the same path as the switch.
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

    // Both switches start on, matching the synced range set on timeKnob above.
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
    // Example: index 5 ("1/4") at 120 BPM gives 1 × 60/120 = 0.5 s. A free value of 375 gives
    // 0.375 s.
    if (isSynced())
        return divisionBeats ((int) std::lround (timeKnob.getValue())) * 60.0 / tempoBpm;
    return timeKnob.getValue() / 1000.0;
}

void DigitalDelayCard::setTempo (double bpm)
{
    // The clamp keeps the beat length finite and positive for every division.
    tempoBpm = std::clamp (bpm, 20.0, 400.0);
    repaint();
}

int DigitalDelayCard::nearestDivisionLog (double seconds) const
{
    int best = 0;
    double bestDistance = 0.0;
    for (int k = 0; k < kDivisions; ++k)
    {
        // Compares ratios, not differences. Example at 120 BPM for 0.62 s: "1/4" (0.5 s) is |ln
        // 0.806| ≈ 0.215 away and "1/4 D" (0.75 s) is |ln 1.21| ≈ 0.190 away, so "1/4 D" wins. On
        // a tie the earlier, shorter division stays, because the comparison is strict.
        const double distance = std::abs (std::log (kDivBeats[k] * 60.0 / tempoBpm / seconds));
        if (k == 0 || distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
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
        // Plain distance in seconds, matching the plot's linear time axis. For the same 0.62 s
        // this picks "1/4" (0.12 s away) over "1/4 D" (0.13 s).
        const double distance = std::abs (kDivBeats[k] * 60.0 / tempoBpm - seconds);
        if (k == 0 || distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

void DigitalDelayCard::setSync (bool sync, juce::NotificationType notification)
{
    // The length is read before the switch flips, so it reflects the mode being left.
    const double seconds = timeSeconds();
    syncSwitch.setToggleState (sync, juce::dontSendNotification);
    timeKnob.setHubLit (sync);
    if (sync)
    {
        timeKnob.setRange (0.0, 7.0, 1.0, false);
        timeKnob.defaultValue = kSyncedReset;
        timeKnob.setValue (nearestDivisionLog (seconds), juce::dontSendNotification);
    }
    else
    {
        timeKnob.setRange (kMinFreeMs, kMaxFreeMs, 0.0, true);
        timeKnob.defaultValue = kFreeResetMs;
        // A free time survives a trip through synced mode unless the tempo moved the synced length far away.
        const double ms = std::abs (seconds * 1000.0 - lastFreeMs) > lastFreeMs * 0.5 ? seconds * 1000.0 : lastFreeMs;
        timeKnob.setValue (std::clamp (ms, kMinFreeMs, kMaxFreeMs), juce::dontSendNotification);
    }
    // A silent call only repaints. Otherwise edited() records the free time and reports the
    // change.
    if (notification == juce::dontSendNotification)
        repaint();
    else
        edited();
}

void DigitalDelayCard::showTime (bool sync, int division, double freeMs)
{
    // lastFreeMs is set before setSync, so a free show keeps this time, and a synced show
    // remembers it for a later switch to free. The setValue that follows overrides whatever
    // setSync chose.
    lastFreeMs = std::clamp (freeMs, kMinFreeMs, kMaxFreeMs);
    setSync (sync, juce::dontSendNotification);
    timeKnob.setValue (sync ? (double) clampDivision (division) : lastFreeMs, juce::dontSendNotification);
}

void DigitalDelayCard::edited()
{
    // Only free-mode values are remembered, because while synced the knob holds a division index.
    if (! isSynced())
        lastFreeMs = timeKnob.getValue();
    changed();
}

std::vector<DigitalDelayCard::Echo> DigitalDelayCard::echoes() const
{
    // Echo i sits at i × interval with level feedback^(i−1): the first echo is at full level. The
    // train stops past kPlotSeconds, below level 0.015, or after 63 echoes. Example: feedback 50%
    // gives 1, 0.5, 0.25 and so on. Feedback 0 gives a single echo. Under Ping Pong, even-numbered
    // echoes go to the right lane.
    std::vector<Echo> out;
    const double interval = timeSeconds();
    const double feedback = feedbackKnob.getValue() / 100.0;
    const bool pingPong = pingPongSwitch.getToggleState();
    double level = 1.0;
    for (int i = 1; i < 64; ++i)
    {
        const double seconds = interval * i;
        if (seconds > kPlotSeconds || level < 0.015)
            break;
        out.push_back ({ (float) seconds, (float) level, pingPong && i % 2 == 0 });
        level *= feedback;
    }
    return out;
}

double DigitalDelayCard::nowSeconds()
{
    return mup::platform::wallClock().millisecondCounter() / 1000.0;
}

void DigitalDelayCard::noteHit (float level)
{
    const double now = nowSeconds();
    // Old hits are dropped from the front. At most one more is dropped for the cap, which is
    // enough because each call adds only one.
    hits.push_back ({ now, std::clamp (level, 0.0f, 1.0f) });
    while (! hits.empty() && now - hits.front().seconds > kHitMemory)
        hits.erase (hits.begin());
    if (hits.size() > (size_t) kMaxHits)
        hits.erase (hits.begin());
    // Frames start only while the card is showing. visibilityChanged picks up recent hits later.
    if (sound::detail::isShowing (*this) && ! frames.isRunning())
        frames.start (pacer);
    repaint (plotBounds);
}

float DigitalDelayCard::glowAt (double offset) const
{
    const double now = nowSeconds();
    float glow = 0.0f;
    for (const auto& hit : hits)
    {
        // offset delays each hit, so an echo glows as the hit did, but offset seconds later.
        // Example: a level-1 hit 0.14 s past the offset glows e^−1 ≈ 0.37. The strongest hit wins.
        const double age = now - hit.seconds - offset;
        if (age >= 0.0 && age < kGlowWindow)
            glow = std::max (glow, (float) std::exp (-age / kGlowTau) * hit.level);
    }
    return glow;
}

float DigitalDelayCard::echoGlow (int i) const
{
    // Index 0 is the dry hit and 1..n are the echoes in echoes() order. Any other index has no
    // glow.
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
    // The tag's width changes how much the header needs, so the switches are laid out again.
    busTag = text;
    resized();
    repaint();
}

//==============================================================================
juce::Rectangle<float> DigitalDelayCard::plotArea() const
{
    // Leaves 26 px on the left for the L/R labels and 12 px at the bottom for the beat numbers.
    // Example for a 400×200 plot at the origin: x 26, y 8, width 364, height 172.
    const auto plot = plotBounds.toFloat();
    const float left = plot.getX() + 26.0f;
    const float right = plot.getX() + 10.0f + std::max (plot.getWidth() - 20.0f, 0.0f);
    const float height = std::max (std::max (plot.getHeight() - 16.0f, 0.0f) - 12.0f, 0.0f);
    return { left, plot.getY() + 8.0f, std::max (right - left, 0.0f), height };
}

float DigitalDelayCard::xForSeconds (float t) const
{
    const auto area = plotArea();
    // Linear in time: t = kPlotSeconds lands on the right edge.
    return area.getX() + area.getWidth() * t / (float) kPlotSeconds;
}

float DigitalDelayCard::laneHeight() const
{
    const float height = plotArea().getHeight();
    // Under Ping Pong, each lane takes half the height and the baseline sits in the middle.
    // Otherwise the baseline is at the bottom.
    return pingPongSwitch.getToggleState() ? height / 2.0f : height;
}

float DigitalDelayCard::baseline() const
{
    return plotArea().getY() + laneHeight();
}

juce::Point<float> DigitalDelayCard::timeHandle() const
{
    const float lane = laneHeight();
    // The handle sits at the delay time, raised by Feedback, so 95% reaches a full echo's height
    // on the lane.
    return { xForSeconds ((float) timeSeconds()),
             baseline() - (lane - 4.0f) * kEchoReach * (float) feedbackKnob.getValue() / 95.0f };
}

void DigitalDelayCard::dragTo (juce::Point<float> position)
{
    const auto area = plotArea();
    // The inverse of timeHandle: x gives seconds clamped to 0.02–1.5, and height above the
    // baseline gives Feedback 0–95. Both are set with notifications, so each step passes through
    // edited().
    const double seconds = area.getWidth() > 0.0f
                               ? std::clamp ((double) (position.x - area.getX()) / area.getWidth() * kPlotSeconds, 0.02, 1.5)
                               : 0.02;
    if (syncSwitch.getToggleState())
        timeKnob.setValue (nearestDivisionLinear (seconds), juce::sendNotificationSync);
    else
        timeKnob.setValue (seconds * 1000.0, juce::sendNotificationSync);
    const float scale = (laneHeight() - 4.0f) * kEchoReach;
    const double amount = scale > 0.0f ? std::clamp ((double) (baseline() - position.y) / scale, 0.0, 1.0) : 0.0;
    feedbackKnob.setValue (amount * 95.0, juce::sendNotificationSync);
}

void DigitalDelayCard::mouseDown (const juce::MouseEvent& e)
{
    // A drag starts only inside the plot.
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
    // On reappearing, frames resume only if the newest hit is still within kAnimateFor.
    if (! isShowing())
        frames.stop();
    else if (! hits.empty() && nowSeconds() - hits.back().seconds <= kAnimateFor)
        frames.start (pacer);
}

void DigitalDelayCard::nextFrame()
{
    MUP_TRACE_SCOPE ("DigitalDelayCard::nextFrame");
    // The stop check comes before the repaint, so the last frame still draws the settled plot.
    if (! sound::detail::isShowing (*this) || hits.empty() || nowSeconds() - hits.back().seconds > kAnimateFor)
        frames.stop();
    repaint (plotBounds);
}

//==============================================================================
void DigitalDelayCard::resized()
{
    MUP_TRACE_SCOPE ("DigitalDelayCard::resized");
    const auto content = layoutFrame();
    const int pingPongWidth = pingPongSwitch.isVisible() ? pingPongSwitch.naturalWidth() : 0;
    const int syncWidth = syncSwitch.isVisible() ? syncSwitch.naturalWidth() : 0;
    const float titleWidth = controls::stringWidth (getDefaultFont (18.0f).boldened(), getTitle());
    const float tagWidth = busTag.isNotEmpty() ? sound::titleTagWidth (busTag) + 8.0f : 0.0f;
    // The header must fit the visible switches, the gap between them, the title with its tag, and
    // the title's own 22 px. Otherwise the switches move to a row under the header.
    const int needed = pingPongWidth + syncWidth + (pingPongWidth > 0 && syncWidth > 0 ? kSwitchGap : 0)
                       + (int) std::lround (titleWidth + tagWidth) + kHeaderNeedsExtra;

    juce::Rectangle<int> row;
    int top = content.y0 + content.headerHeight;
    int rest = content.height - content.headerHeight;
    if (content.headerLeft < needed)
    {
        // The row takes a gap of up to 6 px and up to kSwitchHeight from the body, so the plot's
        // room shrinks by both.
        const int gap = std::min (rest, kSwitchRowGap);
        const int rowHeight = std::min (rest - gap, controls::kSwitchHeight);
        row = { content.x0, top + gap, content.width, rowHeight };
        top += gap + rowHeight;
        rest -= gap + rowHeight;
    }
    else
    {
        row = { content.x0 + content.width - content.headerLeft, content.y0, content.headerLeft, content.headerHeight };
    }

    int width = row.getWidth();
    // Places toggles from the right. One that doesn't fit keeps its natural width, centred on the
    // narrower slot. Then width loses the slot and up to kSwitchGap.
    auto placeRight = [&] (SwitchToggle& toggle, int natural) {
        if (natural <= 0)
            return;
        const int shown = std::min (width, natural);
        toggle.setBounds (row.getX() + width - shown + (shown - natural) / 2,
                          row.getY() + (row.getHeight() - controls::kSwitchHeight) / 2, natural, controls::kSwitchHeight);
        width -= shown + std::min (width - shown, kSwitchGap);
    };
    // Ping Pong goes rightmost, and Sync goes to its left when it is visible.
    placeRight (pingPongSwitch, pingPongWidth);
    placeRight (syncSwitch, syncWidth);

    const int plotGap = std::min (rest, 10);
    const int plotTop = top + plotGap;
    const int room = rest - plotGap;
    // Same split as the other plot cards: a strip of at most 40 px when room < 145, otherwise 104
    // px kept for the knobs.
    const int plotHeight = room < kLeastRoomForPlot ? std::min (room, 40) : room - kBelowPlot;
    plotBounds = { content.x0, plotTop, content.width, plotHeight };
    const int belowPlot = room - plotHeight;
    const int knobGap = std::min (belowPlot, 12);
    sound::layoutKnobsEven ({ &timeKnob, &feedbackKnob, &toneKnob, &mixKnob },
                            { content.x0, plotTop + plotHeight + knobGap, content.width,
                              std::min (belowPlot - knobGap, kKnobRowHeight) });
}

void DigitalDelayCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("DigitalDelayCard::paint");
    const controls::FramePacer::PaintTimer timed (pacer);
    // A frame of the hits' animation repaints the plot only: the card around it stays.
    if (! paintsInsidePanel (g, plotBounds))
    {
        const float titleRight = paintFrame (g);
        sound::drawTitleTag (g, busTag, titleRight + 8.0f, titleBounds());
    }
    sound::drawPlotPanel (g, plotBounds);
    // Below 40×80 only the empty panel is shown.
    if (plotBounds.getHeight() < 40 || plotBounds.getWidth() < 80)
        return;

    const auto plot = plotBounds.toFloat();
    const auto area = plotArea();
    const float left = area.getX(), width = area.getWidth(), top = area.getY(), height = area.getHeight();
    const bool pingPong = pingPongSwitch.getToggleState();
    const float lane = laneHeight();
    const float base = top + lane;

    const auto curve = MUPColors::COLOR_DELAY_CURVE.withMultipliedAlpha (powerSwitch.getToggleState() ? 1.0f : 0.4f);
    const auto glowColour = MUPColors::COLOR_CONTROL_ACTIVE;
    // Darkness is 1 minus Tone's proportion, so the lowest Tone gives the darkest, most smeared
    // echoes.
    const float darkness = 1.0f - (float) toneKnob.proportion();
    const float dullness = std::pow (darkness, 0.8f);
    const float mix = (float) mixKnob.getValue() / 100.0f;

    // Beat grid.
    const double beat = 60.0 / tempoBpm;
    g.setFont (getDefaultFont (10.0f));
    // One line per beat up to kPlotSeconds. The 1e-6 keeps a beat landing exactly on the end
    // despite rounding. Labels are 1-based and left out within 10 px of the right edge.
    for (int k = 0; k * beat <= kPlotSeconds + 1e-6; ++k)
    {
        const float beatX = (float) std::lround (xForSeconds ((float) (k * beat))) + 0.5f;
        g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.12f));
        g.fillRect ((float) (int) beatX, top, 1.0f, height);
        if (beatX + 10.0f <= left + width)
        {
            g.setColour (MUPColors::COLOR_TEXT_DIM);
            g.drawText (juce::String (k + 1), juce::Rectangle<float> (beatX + 3.0f, top + height, 24.0f, 12.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    g.setColour (MUPColors::COLOR_TEXT.withMultipliedAlpha (0.35f));
    sound::drawDashedHorizontal (g, left, left + width, base, 1.0f, 3.0f, 4.0f);

    if (pingPong)
    {
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawText ("L", juce::Rectangle<float> (plot.getX() + 6.0f, top, 12.0f, 12.0f), juce::Justification::centredLeft, false);
        g.drawText ("R", juce::Rectangle<float> (plot.getX() + 6.0f, top + height - 12.0f, 12.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }

    const auto list = echoes();
    const float scale = lane - 4.0f;
    for (int laneIndex = 0; laneIndex < (pingPong ? 2 : 1); ++laneIndex)
    {
        // The left (or only) lane fills upward from the baseline and the right lane downward. Each
        // envelope steps through its own lane's echoes and closes on the baseline under the last
        // one.
        const float direction = laneIndex == 0 ? -1.0f : 1.0f;
        juce::Path envelope;
        envelope.startNewSubPath (xForSeconds (0.0f), base);
        envelope.lineTo (xForSeconds (0.0f), base + direction * scale * kDryReach);
        float lastX = xForSeconds (0.0f);
        for (const auto& echo : list)
            if (echo.right == (laneIndex == 1))
            {
                lastX = xForSeconds (echo.seconds);
                envelope.lineTo (lastX, base + direction * scale * echo.level * kEchoReach);
            }
        envelope.lineTo (lastX, base);
        envelope.closeSubPath();
        g.setColour (curve.withMultipliedAlpha (0.13f));
        g.fillPath (envelope);
    }

    const float dryGlow = echoGlow (0);
    const float dryReach = scale * kDryReach;
    // Under Ping Pong the dry bar spans both lanes. Its glow is 14 px wide behind the 6-px bar.
    const float dryHeight = pingPong ? 2.0f * dryReach : dryReach;
    const float dryX = xForSeconds (0.0f);
    if (dryGlow > 0.02f)
    {
        g.setColour (glowColour.withAlpha (std::min (dryGlow, 1.0f)));
        g.fillRect (dryX - 7.0f, base - dryReach, 14.0f, dryHeight);
    }
    g.setColour (MUPColors::COLOR_TEXT);
    g.fillRect (dryX - 3.0f, base - dryReach, 6.0f, dryHeight);

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& echo = list[i];
        const float number = (float) i + 1.0f;
        // Later echoes, up to the sixth, blend further toward the text colour as the tone darkens.
        // Mix sets alpha from 0.35 to 1.
        const auto colour = curve.interpolatedWith (MUPColors::COLOR_TEXT, 0.42f * dullness * std::min (number / 6.0f, 1.0f))
                                .withMultipliedAlpha (0.35f + 0.65f * mix);
        // Bars widen with darkness up to the eighth echo: darkness 1 on echo 3 gives 8 + 3 × 1.4 =
        // 12.2 px.
        const float w = 8.0f + darkness * std::min (number, 8.0f) * 1.4f;
        const float x = xForSeconds (echo.seconds) - w / 2.0f;
        const float h = scale * echo.level * kEchoReach;
        // Right-lane echoes hang below the baseline.
        const float y = echo.right ? base : base - h;
        const float glow = echoGlow ((int) i + 1);
        if (glow > 0.02f)
        {
            g.setColour (glowColour.withAlpha (std::min (glow, 1.0f)));
            g.fillRect (x - 4.0f, y - 2.0f, w + 8.0f, h + 4.0f);
        }
        if (darkness > 0.05f)
        {
            // Example: darkness 0.5 on echo 4 smears 1.5 px to each side.
            const float smear = darkness * number * 0.75f;
            g.setColour (colour.withMultipliedAlpha (0.22f));
            g.fillRect (x - smear, y, w + 2.0f * smear, h);
        }
        g.setColour (colour);
        g.fillRect (x, y, w, h);
    }

    if (! hits.empty())
    {
        const double sinceHit = nowSeconds() - hits.back().seconds;
        // A playhead marks the time since the newest hit and disappears once it passes the plot.
        if (sinceHit >= 0.0 && sinceHit < kPlotSeconds)
        {
            g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.45f));
            g.fillRect (xForSeconds ((float) sinceHit) - 0.75f, top, 1.5f, height);
        }
    }

    // The handle is drawn only when there is an echo, with the Time value to its right.
    if (! list.empty())
    {
        const auto handle = timeHandle();
        const auto circle = juce::Rectangle<float> (14.0f, 14.0f).withCentre (handle);
        g.setColour (dragging ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_SURFACE);
        g.fillEllipse (circle);
        g.setColour (MUPColors::COLOR_TEXT);
        g.drawEllipse (circle, 2.5f);
        g.setFont (getDefaultFont (10.0f));
        g.drawText (timeKnob.valueText(), juce::Rectangle<float> (handle.x + 11.0f, handle.y - 16.0f, 80.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }
}

} // namespace mup::ui
