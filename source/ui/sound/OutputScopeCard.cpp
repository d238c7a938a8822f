/*
 * Shows the synth's output as a triggered oscilloscope, a mid/side goniometer, a peak readout and
 * two level meters. Samples arrive either through pushSamples or, while a Source is set, pulled
 * into the buffers on each timer tick; refresh() measures peaks, finds a trigger point, adapts the
 * scope gain and turns the newer half of the buffer into the next of the rotating trail paths. The
 * timer only runs while a source is set and the card is showing, and the ShowingWatcher,
 * visibility, hierarchy changes and paint all call updateTimer() to keep that true. paint() draws
 * the newest trail with a glow and the older ones faint, from the state refresh() left.
 */
#include "ui/sound/OutputScopeCard.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/CardFrame.h"
#include "ui/controls/Metrics.h"
#include "ui/sound/CardPainters.h"
#include "ui/sound/Formatters.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{

using controls::kCardMargin;
// Peaks, the goniometer and the drawn trace all use only the newer half; the older half is
// searched for the trigger.
constexpr int kHalf = OutputScopeCard::kBufferSize / 2;
// Peaks below this, -80 dB, count as silence for the readout, held ticks and silent refreshes.
constexpr float kSilence = 0.0001f;
// Levels from this on, about -1 dB, turn the readout, trace and meters to the alert colour.
constexpr float kAlert = 0.89f;
constexpr float kHoldDecay = 0.92f; // about 22 dB per second at 30 refreshes a second
// The scope gain aims to bring the mid peak to this height of the half scope.
constexpr float kTargetLevel = 0.85f;
constexpr float kMinGain = 0.25f;
constexpr float kMaxGain = 40.0f;
// Fraction of the distance to the target gain covered per refresh.
constexpr float kGainStep = 0.25f;
constexpr float kMeterFloorDb = -48.0f;
constexpr int kTrailPoints = kHalf / 2 + 1; // every second sample of the newer half
const juce::String kOutputTitle ("Output");

// Maps a linear level to a bar fraction on a dB scale from -48 to 0: 0.5 is about -6 dB and gives
// 0.875, 1 gives 1, and anything at or below -48 dB gives 0.
float meterFraction (float level)
{
    if (level <= 0.0f)
        return 0.0f;
    return std::clamp ((std::max (20.0f * std::log10 (level), kMeterFloorDb) - kMeterFloorDb) / -kMeterFloorDb, 0.0f, 1.0f);
}

} // namespace

/** Tells the card when it or any parent (its page, behind a tab) is shown or hidden, or moves to
    another window. */
class OutputScopeCard::ShowingWatcher : public juce::ComponentMovementWatcher
{
public:
    // Watches the card through the movement watcher, which also follows its parents, so hiding the
    // page or changing windows reaches updateTimer().
    explicit ShowingWatcher (OutputScopeCard& cardToWatch)
        : juce::ComponentMovementWatcher (&cardToWatch)
        , card (cardToWatch)
    {
    }

    // Moves and resizes do not affect whether the card is showing, so they are ignored.
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { card.updateTimer(); }
    void componentVisibilityChanged() override { card.updateTimer(); }

private:
    OutputScopeCard& card;
};

OutputScopeCard::OutputScopeCard()
    : tapSelector ({ "Pre FX", "Post FX" }, 1)
{
    tapSelector.setCompact (true);
    tapSelector.setWantsKeyboardFocus (false);
    tapSelector.setMouseClickGrabsKeyboardFocus (false);
    tapSelector.onChange = [this] (int) { tapChanged (juce::sendNotification); };
    addAndMakeVisible (tapSelector);
    // The card itself lets clicks through while its children, the tap selector, still receive
    // them.
    setInterceptsMouseClicks (false, true);
    // Space is reserved up front so refresh() does not grow the paths while drawing.
    for (auto& trail : trails)
        trail.preallocateSpace (3 * kTrailPoints);
    showingWatcher = std::make_unique<ShowingWatcher> (*this);
}

// The timer stops before the watcher goes, so no tick or watcher callback runs on a card being
// destroyed.
OutputScopeCard::~OutputScopeCard()
{
    stopTimer();
    showingWatcher.reset();
}

// Setting an empty source stops polling; refresh then draws from whatever pushSamples left.
void OutputScopeCard::setSource (Source newSource)
{
    source = std::move (newSource);
    updateTimer();
}

// A running timer is left alone, so repeated calls do not reset its interval.
void OutputScopeCard::updateTimer()
{
    // Hidden, nothing is pulled: whatever shows the card again (its page, its window, a restored
    // minimised window) either notifies the watcher or paints the card, and both come back here.
    if (! source || ! isShowing())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (kShowingIntervalMs);
}

// The timer is checked again first, so a card hidden since the last tick stops without refreshing.
void OutputScopeCard::timerCallback()
{
    MUP_TRACE_SCOPE ("OutputScopeCard::timerCallback");
    updateTimer();
    if (isTimerRunning())
        refresh();
}

void OutputScopeCard::visibilityChanged()
{
    updateTimer();
}

void OutputScopeCard::parentHierarchyChanged()
{
    updateTimer();
}

// Any selector index other than 0 reads as post-FX.
OutputScopeCard::Tap OutputScopeCard::tap() const
{
    return tapSelector.getSelectedIndex() != 0 ? Tap::PostFx : Tap::PreFx;
}

// The selector is set quietly so its onChange does not fire, and tapChanged below runs once with
// the caller's notification.
void OutputScopeCard::setTap (Tap newTap, juce::NotificationType notification)
{
    if (newTap == tap())
        return;
    tapSelector.setSelectedIndex (static_cast<int> (newTap), juce::dontSendNotification);
    tapChanged (notification);
}

// Trails, held peaks and the silence count are cleared so nothing from the previous tap stays on
// screen.
void OutputScopeCard::tapChanged (juce::NotificationType notification)
{
    clearTrails();
    heldPeak = {};
    silentRefreshes = 0;
    refresh();
    repaint();
    if (notification != juce::dontSendNotification && onTapChange)
        onTapChange (tap());
}

// Post-FX uses the reverb curve colour and pre-FX the theme's graph curve colour.
juce::Colour OutputScopeCard::traceColour (Tap t)
{
    return t == Tap::PostFx ? MUPColors::COLOR_REVERB_CURVE : ThemeRegistry::instance().resolve ("graph.curve");
}

void OutputScopeCard::clearTrails()
{
    for (auto& trail : trails)
        trail.clear();
}

// Null pointers or a non-positive count are ignored. The buffers act as a sliding window: old
// samples move toward the front by the new count and the newest samples fill the end, so with
// three new samples, elements 3 onward move to 0 onward and the three land in the last slots.
void OutputScopeCard::pushSamples (const float* left, const float* right, int count)
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    // A block longer than the buffer only keeps its last kBufferSize samples, which then replace
    // the whole buffer.
    const int kept = std::min (count, kBufferSize);
    std::copy (leftSamples.begin() + kept, leftSamples.end(), leftSamples.begin());
    std::copy (rightSamples.begin() + kept, rightSamples.end(), rightSamples.begin());
    std::copy (left + count - kept, left + count, leftSamples.end() - kept);
    std::copy (right + count - kept, right + count, rightSamples.end() - kept);
}

// Fills both buffers with a moving stereo test signal, then refreshes as if real samples had
// arrived.
void OutputScopeCard::simulate (double t)
{
    const double balance = std::sin (0.7 * t);
    for (int n = 0; n < kBufferSize; ++n)
    {
        // The angle covers six cycles of the fundamental across the buffer; t moves the phase over
        // time.
        const double angle = n * 12.0 * juce::MathConstants<double>::pi / kBufferSize;
        const double mid = std::sin (angle + t) + 0.6 * std::sin (1.5 * angle + 0.4) + 0.4 * std::sin (2.5 * angle + 0.3 * t);
        const double side = 0.3 * std::sin (1.5 * angle + 1.1);
        // Left and right share the mid sum and differ by the side term, while the slow sine of 0.7
        // t swings the balance by up to 40 %.
        leftSamples[(size_t) n] = (float) (0.3 * (mid + side) * (1.0 - 0.4 * balance));
        rightSamples[(size_t) n] = (float) (0.3 * (mid - side) * (1.0 + 0.4 * balance));
    }
    silentRefreshes = 0;
    refresh();
}

// The peaks and held peaks update before the silence check, so meters fall even while drawing
// stops.
void OutputScopeCard::refresh()
{
    MUP_TRACE_SCOPE ("OutputScopeCard::refresh");
    // With a source set, the whole buffer is filled from it on every refresh.
    if (source)
        source (leftSamples.data(), rightSamples.data(), kBufferSize);

    // The mid peak is the average of both channels and drives the scope gain; the channel peaks
    // feed the meters and readout.
    float midPeak = 0.0f, leftPeak = 0.0f, rightPeak = 0.0f;
    for (int n = kHalf; n < kBufferSize; ++n)
    {
        const float leftSample = leftSamples[(size_t) n], rightSample = rightSamples[(size_t) n];
        midPeak = std::max (midPeak, std::abs ((leftSample + rightSample) * 0.5f));
        leftPeak = std::max (leftPeak, std::abs (leftSample));
        rightPeak = std::max (rightPeak, std::abs (rightSample));
    }
    peak = { leftPeak, rightPeak };
    // Each refresh the held peak decays by kHoldDecay unless the new peak is higher.
    for (size_t channel = 0; channel < 2; ++channel)
        heldPeak[channel] = std::max (heldPeak[channel] * kHoldDecay, peak[channel]);

    if (leftPeak < kSilence && rightPeak < kSilence)
    {
        // The first kSilentRefreshesDrawn silent refreshes still draw, letting the trace settle
        // flat; after that refresh returns before touching the trails, so paint keeps the last
        // picture and no repaint is asked for.
        if (silentRefreshes++ >= kSilentRefreshesDrawn)
            return;
    }
    else
    {
        silentRefreshes = 0;
    }

    // The latest rising zero crossing in the older half keeps a steady wave standing still.
    triggerIndex = kHalf;
    // The search runs backward from the middle and stops at the first rising crossing of the
    // summed channels; with none found the trace starts at the middle.
    for (int k = kHalf - 1; k >= 1; --k)
    {
        const float mid = leftSamples[(size_t) k] + rightSamples[(size_t) k];
        const float next = leftSamples[(size_t) k + 1] + rightSamples[(size_t) k + 1];
        if (mid < 0.0f && next >= 0.0f)
        {
            triggerIndex = k + 1;
            break;
        }
    }

    // Quiet signals are limited by the 0.02 floor and the 40x cap: a mid peak of 0.1 gives a
    // target of 8.5, and from a gain of 1 one refresh moves it to 2.875.
    const float target = std::clamp (kTargetLevel / std::max (midPeak, 0.02f), kMinGain, kMaxGain);
    gain += (target - gain) * kGainStep;

    // The oldest trail slot is reused for the new trace, so the ring always holds the latest
    // traces.
    trailIndex = (trailIndex + 1) % (int) trails.size();
    auto& trail = trails[(size_t) trailIndex];
    trail.clear();
    // A scope 4 px or smaller leaves the trail empty, and paint skips empty trails.
    if (scope.getWidth() > 4.0f && scope.getHeight() > 4.0f)
    {
        trail.preallocateSpace (3 * kTrailPoints);
        const float centreY = scope.getCentreY();
        const float halfHeight = scope.getHeight() / 2.0f;
        // Every second sample across half a buffer, starting at the trigger, makes kTrailPoints
        // points spread over the full scope width.
        for (int i = 0; i <= kHalf; i += 2)
        {
            // The trigger is at most kHalf, so only the last point can run past the end and is
            // clamped to the final sample.
            const int n = std::min (triggerIndex + i, kBufferSize - 1);
            const float level = gain * (leftSamples[(size_t) n] + rightSamples[(size_t) n]) * 0.5f;
            // Levels are clipped to the scope height after the gain is applied.
            const juce::Point<float> point (scope.getX() + scope.getWidth() * (float) i / (float) kHalf,
                                            centreY - std::clamp (level, -1.0f, 1.0f) * halfHeight);
            if (i == 0)
                trail.startNewSubPath (point);
            else
                trail.lineTo (point);
        }
    }
    ++drawn;
    repaint();
}

// The readout uses the louder held peak, so it falls gradually after a loud passage.
juce::String OutputScopeCard::readoutText() const
{
    const float held = std::max (heldPeak[0], heldPeak[1]);
    // Held peaks below -80 dB read as minus infinity; 0.5 reads as "-6.0 dB".
    if (held < kSilence)
        return "-inf dB";
    return sound::withDecimals (std::max (20.0 * std::log10 ((double) held), -80.0), 1) + " dB";
}

void OutputScopeCard::resized()
{
    MUP_TRACE_SCOPE ("OutputScopeCard::resized");
    const float left = (float) kCardMargin, top = (float) kCardMargin;
    const int innerWidth = std::max (getWidth() - 2 * kCardMargin, 0);
    const int innerHeight = std::max (getHeight() - 2 * kCardMargin, 0);
    const float width = (float) innerWidth, height = (float) innerHeight;

    // The title takes up to 64 px on the left and the readout up to 58 px on the right; the
    // selector is centred in what lies between.
    const int titleRow = std::min (innerHeight, 30);
    const int titleReserve = std::min (innerWidth, 64);
    // With a 300-px inner width this leaves 300 - 64 - 58 = 178 px; below 64 px it leaves none.
    const int selectorRoom = innerWidth - titleReserve - std::min (innerWidth - titleReserve, 58);
    const int selectorWidth = std::min (selectorRoom, tapSelector.naturalWidth());
    tapSelector.setBounds (kCardMargin + titleReserve + (selectorRoom - selectorWidth) / 2, kCardMargin + (titleRow - 26) / 2,
                           std::max (selectorWidth, 0), 26);

    // Below a 36-px header the well takes the height except for 21 px kept for the meters: an 8-px
    // gap and a 13-px meter.
    const float headerHeight = std::min (height, 36.0f);
    const float wellHeight = (height - headerHeight) - std::min (height - headerHeight, 21.0f);
    well = { left, top + headerHeight, width, wellHeight };
    meter = { left, top + headerHeight + wellHeight + 8.0f, width, 13.0f };
    const float wellInnerWidth = std::max (width - 4.0f, 0.0f);
    const float wellInnerHeight = std::max (wellHeight - 4.0f, 0.0f);
    // The goniometer is as wide as 40 % of the well or the well's height, whichever is smaller,
    // and sits on the right at full well height.
    const float gonioSide = std::min (wellInnerWidth, std::min (0.4f * wellInnerWidth, wellInnerHeight));
    gonio = { left + 2.0f + wellInnerWidth - gonioSide, top + headerHeight + 2.0f, gonioSide, wellInnerHeight };
    // The scope fills the rest of the well left of the goniometer, inset 8 px at the sides and 10
    // px at top and bottom.
    scope = { left + 2.0f + 8.0f, top + headerHeight + 2.0f + 10.0f, std::max (wellInnerWidth - gonioSide - 16.0f, 0.0f),
              std::max (wellInnerHeight - 20.0f, 0.0f) };

    // Old trails were built for the previous scope geometry, so they are dropped and one is
    // rebuilt at the new size at once.
    clearTrails();
    silentRefreshes = 0;
    refresh();
}

void OutputScopeCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("OutputScopeCard::paint");
    // Painting restarts polling when the card comes back into view without any watcher or
    // visibility callback.
    updateTimer();
    sound::drawCardBackground (g, getLocalBounds());
    const auto trace = traceColour (tap());
    const auto alert = MUPColors::COLOR_ACCENT_ALERT;
    const float held = std::max (heldPeak[0], heldPeak[1]);
    const float left = (float) kCardMargin, top = (float) kCardMargin;
    const float width = (float) std::max (getWidth() - 2 * kCardMargin, 0);

    card::drawTitle (g, kOutputTitle, { left, top, 0.0f, 30.0f });
    g.setColour (held >= kAlert ? alert : MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (10.0f));
    g.drawText (readoutText(), juce::Rectangle<float> (left, top, width, 30.0f), juce::Justification::centredRight, false);

    g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
    g.fillRect (well);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (well, 2.0f);
    // In a card too small for the scope and goniometer only the header and empty well are drawn.
    if (width < 60.0f || well.getHeight() < 30.0f)
        return;

    const auto& tokens = ThemeRegistry::instance();
    const auto grid = tokens.resolve ("graph.grid");
    g.setColour (grid.withMultipliedAlpha (0.5f));
    sound::drawDashedHorizontal (g, scope.getX(), scope.getRight(), scope.getCentreY(), 1.0f, 3.0f, 4.0f);

    const auto ink = held >= kAlert ? alert : trace;
    // Walking forward from the newest slot reaches the oldest trail first, so older traces get the
    // lowest alpha; the walk takes the ring as four slots.
    const float olderAlpha[] = { 0.0875f, 0.11666667f, 0.175f };
    for (int k = 1; k <= 3; ++k)
    {
        const auto& older = trails[(size_t) ((trailIndex + k) % 4)];
        if (older.isEmpty())
            continue;
        g.setColour (ink.withMultipliedAlpha (olderAlpha[k - 1]));
        sound::strokeWithScratch (g, stroked, older, juce::PathStrokeType (1.5f));
    }
    const auto& newest = trails[(size_t) trailIndex];
    if (! newest.isEmpty())
    {
        // The newest trace is stroked three times, wide and faint to thin and opaque, to build a
        // glow.
        const std::pair<float, float> glow[] = { { 7.0f, 0.14f }, { 3.5f, 0.3f }, { 1.8f, 1.0f } };
        for (const auto& [thickness, alpha] : glow)
        {
            g.setColour (ink.withMultipliedAlpha (alpha));
            sound::strokeWithScratch (g, stroked, newest,
                                      juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    g.setColour (MUPColors::COLOR_BORDER);
    // A 2-px divider separates the scope from the goniometer.
    g.fillRect (gonio.getX() - 2.0f, well.getY(), 2.0f, well.getHeight());
    const float side = gonio.getWidth();
    // The diagonal cross is inset by 14 % of the goniometer width on every side.
    const float inset = 0.14f * side;
    const float crossWidth = std::max (side - 0.28f * side, 0.0f);
    const float crossHeight = std::max (gonio.getHeight() - 0.28f * side, 0.0f);
    const juce::Rectangle<float> cross (gonio.getX() + inset, gonio.getY() + inset, crossWidth, crossHeight);
    g.setColour (grid);
    crossLines.clear();
    crossLines.addLineSegment ({ cross.getTopLeft(), cross.getBottomRight() }, 1.0f);
    crossLines.addLineSegment ({ cross.getBottomLeft(), cross.getTopRight() }, 1.0f);
    g.fillPath (crossLines);

    // The goniometer scales to the louder channel peak, floored at 0.05, so quiet signals still
    // fill the cross.
    const float gain = 0.9f / std::max ({ peak[0], peak[1], 0.05f }) / std::sqrt (2.0f);
    const auto centre = cross.getCentre();
    g.setColour (ink.withMultipliedAlpha (0.5f));
    for (int n = kHalf; n < kBufferSize; n += 2)
    {
        const float leftSample = leftSamples[(size_t) n], rightSample = rightSamples[(size_t) n];
        // Each dot places the side signal horizontally and the mid signal vertically, clipped to
        // 1.2 times the half cross; a mono signal draws a vertical line and a one-channel signal a
        // diagonal.
        const float sideLevel = std::clamp (gain * (leftSample - rightSample), -1.2f, 1.2f);
        const float midLevel = std::clamp (gain * (leftSample + rightSample), -1.2f, 1.2f);
        // The mid axis is scaled by the cross width too, so both axes share one scale even when
        // the cross is taller than wide.
        g.fillRect (centre.x + sideLevel * crossWidth / 2.0f - 1.0f, centre.y - midLevel * crossWidth / 2.0f - 1.0f, 2.0f,
                    2.0f);
    }

    // One 5-px bar per channel, the right channel 8 px below the left, filled on the dB scale of
    // meterFraction.
    for (int channel = 0; channel < 2; ++channel)
    {
        const juce::Rectangle<float> bar (meter.getX(), meter.getY() + 8.0f * (float) channel, width, 5.0f);
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER);
        g.fillRect (bar);
        const float level = peak[(size_t) channel];
        if (level > 0.0f)
        {
            g.setColour (level >= kAlert ? alert : trace);
            g.fillRect (bar.withWidth (width * meterFraction (level)));
        }
        const float heldLevel = heldPeak[(size_t) channel];
        // The held tick is a 2-px mark at the held level and is hidden once that level falls below
        // the silence floor.
        if (heldLevel > kSilence)
        {
            g.setColour (heldLevel >= kAlert ? alert : MUPColors::COLOR_TEXT);
            g.fillRect (meter.getX() + width * meterFraction (heldLevel) - 1.0f, bar.getY(), 2.0f, 5.0f);
        }
    }
}

} // namespace mup::ui
