/*
 * Runs the reverb card: six knobs, a Waterfall/Bloom/Room view selector, a draggable plot and the
 * impulse study the plot draws. A knob edit marks the study dirty. Painting the Waterfall or Bloom
 * view calls refreshAnalysis, which either runs computeAnalysis at once on the message thread or
 * hands a Request to a worker thread started on first use; the worker's result returns through
 * MessageManager::callAsync to resultArrived. Only the Room view animates, on a frame beat that
 * runs while the card is showing with that view selected. The destructor stops and joins the
 * worker before members are destroyed.
 */
#include "ui/sound/ReverbCard.h"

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
#include <sstream>
#include <system_error>

namespace mup::ui
{
// When this flag is set, startWorker throws the std::system_error that a failed thread start would
// throw, so studies take the synchronous path.
std::atomic<bool> ReverbCard::failWorkerStartForTesting { false };

namespace
{
using sound::kKnobRowHeight;
using sound::kSelectorHeight;
// When the content is narrower than this, every knob goes mini and the knobs are laid out three to
// a row in two rows.
constexpr int kMiniBelow = 480;
// In the Waterfall view, this many pixels of drag to the right doubles the decay, and the same
// distance to the left halves it.
constexpr float kDragDoubling = 150.0f;
constexpr float kPlotSideInset = 14.0f;
constexpr int kMiniKnobHeight = 34;
// A 42 px step under 34 px knobs leaves 8 px between the two mini rows.
constexpr int kMiniKnobRowStep = 42;
// The waterfall's slices recede up and to the right: the oldest sits this share of the plot's
// width and height away from the newest.
constexpr float kRecedeWidthShare = 0.16f;
constexpr float kRecedeHeightShare = 0.42f;
// The room as drawn: half its length, half its depth and its height (in metres) at scale 1.
constexpr float kRoomHalfLength = 6.0f;
constexpr float kRoomHalfDepth = 4.0f;
constexpr float kRoomHeight = 4.5f;
constexpr float kSpeedOfSound = 343.0f;

/** The default stream form of a number: general notation, six significant digits, no trailing zeros. */
juce::String streamForm (double v)
{
    // For example, 15 prints as "15", 7.5 as "7.5" and 12.3456789 as "12.3457".
    std::ostringstream out;
    out << v;
    return out.str();
}

juce::String decayText (double seconds)
{
    // Below 10 s the decay shows one decimal, so 2.5 gives "2.5 s". From 10 s up the stream form
    // drops trailing zeros, so 10 gives "10 s".
    return (seconds < 10.0 ? sound::withDecimals (seconds, 1) : streamForm (seconds)) + " s";
}

/** A perspective view of room coordinates (metres): turned by a yaw, tilted by a pitch, seen from
    a fixed distance and scaled onto the plot around a centre. */
struct Projection
{
    float centreX, centreY, scale;
    juce::Point<float> operator() (float x, float y, float z) const
    {
        // The yaw (0.6 rad) and pitch (0.42 rad) are fixed, so their sines and cosines are
        // computed once as function statics.
        static const float cosYaw = std::cos (0.6f), sinYaw = std::sin (0.6f), cosPitch = std::cos (0.42f),
                           sinPitch = std::sin (0.42f);
        const float across = x * cosYaw - y * sinYaw;
        const float along = x * sinYaw + y * cosYaw;
        // The viewer sits 34 m back along the turned depth axis. Dividing by depth gives the
        // perspective, so points with larger depth shrink toward the centre.
        const float depth = along * cosPitch - z * sinPitch + 34.0f;
        return { centreX + scale * across / depth, centreY - scale * (along * sinPitch + z * cosPitch) / depth };
    }
};
} // namespace

ReverbCard::ReverbCard()
    : EffectCard ("Reverb")
    , viewSelector ({ "Waterfall", "Bloom", "Room" }, 0)
    , sizeKnob ("Size")
    , decayKnob ("Decay")
    , preDelayKnob ("Pre-Delay")
    , dampingKnob ("Damping")
    , lowCutKnob ("Low Cut")
    , mixKnob ("Mix")
    , selfRef (this)
{
    // Each row sets up one knob: its range, its step (0 means continuous), whether it is
    // logarithmic, and its starting value, which also becomes its defaultValue. It also sets the
    // text formatter.
    struct KnobSetup
    {
        RingKnob* knob;
        double min, max, step;
        bool log;
        double initial;
        std::function<juce::String (double)> text;
    };
    const KnobSetup setups[] = {
        { &sizeKnob, 0.0, 100.0, 1.0, false, 60.0, sound::fmtPercent },
        { &decayKnob, (double) dsp::Reverb::kMinDecaySec, 20.0, 0.0, true, 2.5, decayText },
        { &preDelayKnob, 0.0, 250.0, 1.0, false, 20.0, sound::fmtMs },
        { &dampingKnob, 1000.0, 20000.0, 0.0, true, 7000.0, sound::fmtHz },
        { &lowCutKnob, 20.0, 1000.0, 0.0, true, 120.0, sound::fmtHz },
        { &mixKnob, 0.0, 100.0, 1.0, false, 25.0, sound::fmtPercent },
    };
    for (const auto& setup : setups)
    {
        setup.knob->setRange (setup.min, setup.max, setup.step, setup.log);
        setup.knob->setFormatter (setup.text);
        setup.knob->setValue (setup.initial, juce::dontSendNotification);
        setup.knob->defaultValue = setup.initial;
        setup.knob->setArcColourSource ([] { return MUPColors::COLOR_REVERB_CURVE; });
        // Any knob, Mix included, marks the study dirty and reports the change with changed().
        setup.knob->onValueChange = [this] (double) { knobEdited(); };
        addAndMakeVisible (*setup.knob);
    }

    viewSelector.setCompact (true);
    // A view change can start or stop the Room animation, so the frame beat is rechecked before
    // listeners hear of the change.
    viewSelector.onChange = [this] (int) {
        updateTimer();
        changed();
    };
    powerSwitch.onClick = [this] {
        updateTimer();
        changed();
    };

    addAndMakeVisible (powerSwitch);
    addAndMakeVisible (orderHandle);
    addAndMakeVisible (viewSelector);
    setOrder (3);

    // previewReverb is the message thread's own reverb for synchronous studies. The worker gets a
    // separate workerReverb, because computeAnalysis changes the reverb it is given.
    previewReverb = std::make_unique<dsp::Reverb>();
    previewReverb->prepare (kAnalysisRate);
    // The room starts at its target size, so it does not ease in from another value.
    roomScale = targetScale (sizeKnob.getValue());
    setSize (820, 336);
}

ReverbCard::~ReverbCard()
{
    // The worker must be gone before any member it could touch; a study in progress runs to its end
    // and its result, finding no card behind `selfRef`, is dropped.
    {
        // Both flags change under the mutex, so the woken worker sees them before it looks for
        // work. Clearing requestPending keeps it from starting a study that was queued.
        const std::lock_guard<std::mutex> lock (workerMutex);
        stopWorker = true;
        requestPending = false;
    }
    workerWake.notify_all();
    // join waits for any study in progress to finish. The frame beat stops only after that.
    if (worker.joinable())
        worker.join();
    frames.stop();
}

//==============================================================================
ReverbCard::View ReverbCard::view() const
{
    // The index is clamped, so any selector index outside 0..2 still maps to a view; −1 maps to
    // Waterfall.
    return static_cast<View> (std::clamp (viewSelector.getSelectedIndex(), 0, 2));
}

void ReverbCard::setView (View v, juce::NotificationType notification)
{
    viewSelector.setSelectedIndex ((int) v, notification);
    updateTimer();
    repaint();
}

void ReverbCard::setBusTag (const juce::String& text)
{
    if (text == busTag)
        return;
    // Equal text returns early without relayout. New text triggers a relayout and then a repaint
    // of the whole card.
    busTag = text;
    resized();
    repaint();
}

void ReverbCard::setModulationTag (const juce::String& text)
{
    modulationTag = text;
    repaint (plotBounds);
}

void ReverbCard::knobEdited()
{
    analysisDirty = true;
    changed();
}

void ReverbCard::settingsChanged()
{
    knobEdited();
}

ReverbCard::Settings ReverbCard::settings() const
{
    return { sizeKnob.getValue(), decayKnob.getValue(), preDelayKnob.getValue(), dampingKnob.getValue(),
             lowCutKnob.getValue() };
}

float ReverbCard::graphSeconds() const
{
    // During a drag, the span captured on mouseDown is kept, so the time axis does not rescale
    // under the pointer as the decay changes.
    if (dragging && dragSeconds > 0.0f)
        return dragSeconds;
    // Otherwise the span is 1.25 × decay plus the pre-delay, held between 1.5 and 14 s. Decay 2.5
    // s with 20 ms pre-delay gives 3.145 s, and decay 20 s gives 14 s.
    return std::clamp ((float) (decayKnob.getValue() * 1.25 + preDelayKnob.getValue() / 1000.0), 1.5f, 14.0f);
}

float ReverbCard::targetScale (double size)
{
    // Size 0 gives 0.25, size 60 gives 1.0 and size 100 gives 1.5.
    return (float) size / 100.0f * 1.25f + 0.25f;
}

std::array<float, 3> ReverbCard::roomMetres() const
{
    const float scale = targetScale (sizeKnob.getValue());
    // Length and depth scale linearly, and height scales with the square root. Size 60 gives about
    // 12 × 8 × 4.5 m, and size 100 gives 18 × 12 × about 5.51 m.
    return { 12.0f * scale, 8.0f * scale, 4.5f * std::sqrt (scale) };
}

juce::String ReverbCard::roomText() const
{
    const float scale = targetScale (sizeKnob.getValue());
    // The height gets one decimal and the other sides get the stream form, so size 100 reads "18 x
    // 12 x 5.5 m".
    return streamForm (12.0f * scale) + " x " + streamForm (8.0f * scale) + " x "
           + sound::withDecimals (4.5 * std::sqrt (scale), 1) + " m";
}

juce::Rectangle<float> ReverbCard::plotArea() const
{
    const auto plot = plotBounds.toFloat();
    // The area is inset 14 px on each side, 8 px at the top and 18 px at the bottom for the time
    // labels. Width and height never go negative.
    return { plot.getX() + kPlotSideInset, plot.getY() + 8.0f, std::max (plot.getWidth() - 2.0f * kPlotSideInset, 0.0f),
             std::max (std::max (plot.getHeight() - 16.0f, 0.0f) - 10.0f, 0.0f) };
}

float ReverbCard::xForSeconds (float t) const
{
    // Maps 0..graphSeconds onto the plot width minus both side insets. A 600 px plot with a 3.145
    // s span gives about 181.9 px per second, starting from x + 14.
    return (float) plotBounds.getX() + kPlotSideInset
           + t * std::max ((float) plotBounds.getWidth() - 2.0f * kPlotSideInset, 0.0f) / graphSeconds();
}

juce::Point<float> ReverbCard::decayHandle() const
{
    // The handle marks where the decay ends, counted from the impulse, so the pre-delay is added.
    // Decay 2.5 s with 20 ms pre-delay puts it at 2.52 s.
    return { xForSeconds ((float) (decayKnob.getValue() + preDelayKnob.getValue() / 1000.0)), plotArea().getCentreY() };
}

//==============================================================================
// Analysis.

bool ReverbCard::isStale() const
{
    // The study is stale when a knob move or a drag has marked it dirty, or when the knobs no
    // longer match the settings it was made for.
    return analysisDirty || settings() != analysedSettings;
}

void ReverbCard::analyse()
{
    // Runs the study on the message thread and applies it at once. Clearing lastRequestValid lets
    // the next asynchronous request go out even if it equals the last one.
    analysisDirty = false;
    lastRequestValid = false;
    ++syncStudies;
    apply (computeAnalysis (*previewReverb, settings(), graphSeconds()));
}

// The vectors are taken by move. The recorded settings and span drive isStale and the Bloom column
// widths.
void ReverbCard::apply (Analysis result)
{
    analysedSettings = result.settings;
    analysedSeconds = result.seconds;
    envelopeLeft = std::move (result.envelopeLeft);
    envelopeRight = std::move (result.envelopeRight);
    brightness = std::move (result.brightness);
    slices = std::move (result.slices);
    hasAnalysis = true;
}

bool ReverbCard::startWorker()
{
    // A running worker is reused. After one failed start, no new worker is ever tried.
    if (worker.joinable())
        return true;
    if (workerFailed)
        return false;
    try
    {
        // std::thread reports a failed start by throwing std::system_error, which the catch block
        // handles.
        if (failWorkerStartForTesting.load())
            throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
        workerReverb = std::make_unique<dsp::Reverb>();
        workerReverb->prepare (kAnalysisRate);
        worker = std::thread ([this] { workerLoop(); });
        return true;
    }
    catch (const std::system_error&)
    {
        // Without a worker every study runs on the message thread; the card keeps working.
        workerFailed = true;
        workerReverb.reset();
        return false;
    }
}

void ReverbCard::refreshAnalysis()
{
    if (! isStale())
        return;
    // The first study, a card that is off screen and a card whose worker failed all take the
    // synchronous path. So the first paint always has data to draw.
    if (hasAnalysis && isShowing() && ! workerFailed)
    {
        const Request request { settings(), graphSeconds() };
        // A request identical to the one already sent is not sent again, so repeated paints while
        // a study runs queue nothing.
        if (lastRequestValid && request == lastRequest)
            return;
        if (startWorker())
        {
            lastRequest = request;
            lastRequestValid = true;
            {
                const std::lock_guard<std::mutex> lock (workerMutex);
                // Only the newest request is kept. A request the worker has not yet taken is
                // overwritten.
                pendingRequest = request;
                requestPending = true;
            }
            workerWake.notify_one();
            return;
        }
    }
    // This is reached when the worker cannot be used, and the study then runs inside this call.
    analyse();
}

void ReverbCard::workerLoop()
{
    // The lock is held except while a study runs. A wait may return with nothing pending, so the
    // loop checks again. Releasing the lock around computeAnalysis lets the message thread post
    // the next request meanwhile.
    std::unique_lock<std::mutex> lock (workerMutex);
    while (! stopWorker)
    {
        if (! requestPending)
        {
            workerWake.wait (lock);
            continue;
        }
        const Request request = pendingRequest;
        requestPending = false;
        lock.unlock();
        auto result = computeAnalysis (*workerReverb, request.settings, request.seconds);
        asyncStudies.fetch_add (1);
        // The result is held in a shared_ptr, so the posted lambda can be copied without copying
        // the vectors. If the card has been deleted, selfRef yields no card and the result is
        // dropped.
        juce::MessageManager::callAsync ([card = selfRef, r = std::make_shared<Analysis> (std::move (result))]() mutable {
            if (auto* c = card.getComponent())
                c->resultArrived (std::move (*r));
        });
        lock.lock();
    }
}

void ReverbCard::resultArrived (Analysis result)
{
    // A result that answers the outstanding request clears it, so the same settings can be
    // requested again later.
    if (lastRequestValid && lastRequest == Request { result.settings, result.seconds })
        lastRequestValid = false;
    // These settings are kept before the move, so the card can tell afterwards whether the knobs
    // have moved on.
    const auto answered = result.settings;
    apply (std::move (result));
    // A result overtaken by further knob moves leaves the card stale; the next paint asks again.
    analysisDirty = settings() != answered;
    repaint (plotBounds);
}

float ReverbCard::tailDb (float seconds)
{
    if (isStale())
        analyse();
    // Returns −200 dB when no study exists or its span is zero.
    if (envelopeLeft.empty() || analysedSeconds <= 0.0f)
        return -200.0f;
    // A time maps to an envelope point by its share of the analysed span, clamped to the first or
    // last point; half the span gives the middle point. The louder channel's level is returned.
    const int point = std::clamp ((int) (seconds / analysedSeconds * (float) kEnvelopePoints), 0, kEnvelopePoints - 1);
    return std::max (envelopeLeft[(size_t) point], envelopeRight[(size_t) point]);
}

const std::vector<std::vector<float>>& ReverbCard::waterfall()
{
    // A stale study is redone synchronously here, so the caller always gets slices for the current
    // knobs.
    if (isStale())
        analyse();
    return slices;
}

//==============================================================================
void ReverbCard::updateTimer()
{
    if (sound::detail::isShowing (*this) && view() == View::Room)
    {
        if (! frames.isRunning())
        {
            // The clock is read when the beat starts, so the first frame's step does not include
            // the time the beat was stopped.
            lastTickMs = mup::platform::wallClock().millisecondCounter();
            frames.start (pacer);
        }
    }
    else
    {
        frames.stop();
    }
}

void ReverbCard::visibilityChanged()
{
    updateTimer();
}

void ReverbCard::nextFrame()
{
    MUP_TRACE_SCOPE ("ReverbCard::nextFrame");
    // The beat stops itself once the card is no longer showing.
    if (! sound::detail::isShowing (*this))
    {
        frames.stop();
        return;
    }
    const double now = mup::platform::wallClock().millisecondCounter();
    // The step is capped at 0.1 s, so a late frame does not jump the wave forward.
    const double step = std::clamp ((now - lastTickMs) / 1000.0, 0.0, 0.1);
    lastTickMs = now;
    // The size eases 15% of the remaining distance each frame. Going from 1.0 toward 1.5, the
    // first frame gives 1.075.
    roomScale += (targetScale (sizeKnob.getValue()) - roomScale) * 0.15f;
    // The wave restarts every 1.2 × decay seconds, held between 2.2 and 6 s. Decay 2.5 s gives a 3
    // s cycle.
    roomPhase = std::fmod (roomPhase + step, std::clamp (decayKnob.getValue() * 1.2, 2.2, 6.0));
    repaint (plotBounds);
}

//==============================================================================
void ReverbCard::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ReverbCard::mouseDown");
    // The span is captured on every press, but graphSeconds uses it only while dragging.
    dragSeconds = graphSeconds();
    dragStartX = e.position.x;
    dragStartDecay = (float) decayKnob.getValue();
    // Only a press inside the plot starts a drag, and the press itself already sets a value.
    dragging = plotBounds.contains (e.getPosition());
    if (dragging)
        dragTo (e.position.x);
}

void ReverbCard::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ReverbCard::mouseDrag");
    if (dragging)
        dragTo (e.position.x);
}

void ReverbCard::mouseUp (const juce::MouseEvent&)
{
    MUP_TRACE_SCOPE ("ReverbCard::mouseUp");
    dragging = false;
    // On release, the span goes back to the knob-based one, so the study is marked dirty to be
    // redone over that span.
    analysisDirty = true;
    repaint();
}

void ReverbCard::dragTo (float x)
{
    const float width = std::max ((float) plotBounds.getWidth() - 2.0f * kPlotSideInset, 0.0f);
    // The pointer's position is taken as a share, 0..1, of the plot width past the left inset. A
    // plot of zero width gives 0.
    const float share = width > 0.0f ? std::clamp ((x - ((float) plotBounds.getX() + kPlotSideInset)) / width, 0.0f, 1.0f)
                                     : 0.0f;
    switch (view())
    {
        case View::Waterfall:
            // This drag is relative: decay = start × 2^(dx / 150), clamped to the knob's range.
            // From 2.5 s, +150 px gives 5 s and −300 px gives 0.625 s. The synchronous
            // notification marks the study dirty at once.
            decayKnob.setValue (std::clamp ((double) dragStartDecay * std::pow (2.0, (x - dragStartX) / kDragDoubling),
                                            decayKnob.getMinimum(), decayKnob.getMaximum()),
                                juce::sendNotificationSync);
            break;
        case View::Bloom:
            // This drag is absolute: the time under the pointer minus the pre-delay becomes the
            // decay, so the handle follows the pointer. Span 3.145 s, share 0.5 and 20 ms
            // pre-delay give 1.5525 s.
            decayKnob.setValue (std::clamp ((double) (share * graphSeconds()) - preDelayKnob.getValue() / 1000.0,
                                            decayKnob.getMinimum(), decayKnob.getMaximum()),
                                juce::sendNotificationSync);
            break;
        case View::Room:
            // The share sets the size percent, rounded to a whole number.
            sizeKnob.setValue (std::round (share * 100.0f), juce::sendNotificationSync);
            break;
    }
}

//==============================================================================
void ReverbCard::resized()
{
    MUP_TRACE_SCOPE ("ReverbCard::resized");
    const auto content = layoutFrame();
    const int naturalWidth = viewSelector.naturalWidth();
    const int shownWidth = std::min (content.headerLeft, naturalWidth);
    // The selector is right-aligned in the header when it fits. When headerLeft is narrower, it is
    // centred on that space and spills over both sides equally.
    viewSelector.setBounds (content.x0 + content.width - shownWidth + (shownWidth - naturalWidth) / 2,
                            content.y0 + (content.headerHeight - kSelectorHeight) / 2, naturalWidth, kSelectorHeight);

    const bool mini = content.width < kMiniBelow;
    const std::vector<RingKnob*> knobs { &sizeKnob, &decayKnob, &preDelayKnob, &dampingKnob, &lowCutKnob, &mixKnob };
    for (auto* knob : knobs)
        knob->setMini (mini);

    const int bodyHeight = content.height - content.headerHeight;
    const int plotGap = std::min (bodyHeight, 10);
    const int plotTop = content.y0 + content.headerHeight + plotGap;
    const int room = bodyHeight - plotGap;
    // The plot gets what remains after 88 px (mini) or 104 px are kept for the knobs. It is at
    // least 40 px but never more than the space available: room 250 gives 146 px, and room 100
    // gives 40 px.
    const int plotHeight = std::min (room, std::max (room - (mini ? 88 : 104), 40));
    plotBounds = { content.x0, plotTop, content.width, plotHeight };
    const int belowPlot = room - plotHeight;
    const int knobGap = std::min (belowPlot, 12);
    const int knobTop = plotTop + plotHeight + knobGap;
    if (! mini)
    {
        // Full-size knobs share one row evenly, with the row's height capped at kKnobRowHeight.
        sound::layoutKnobsEven (knobs, { content.x0, knobTop, content.width, std::min (belowPlot - knobGap, kKnobRowHeight) });
        return;
    }
    // Mini knobs go in three columns and two rows. Each knob takes the widest natural width,
    // capped at the column width, and is centred in its column; a content width of 420 gives 140
    // px columns.
    const int column = content.width / 3;
    int natural = 0;
    for (auto* knob : knobs)
        natural = std::max (natural, knob->naturalWidth());
    const int knobWidth = std::min (column, std::max (0, natural));
    const int left = content.x0 + (column - knobWidth) / 2;
    // Knob i goes to column i % 3 and row i / 3, so Size, Decay and Pre-Delay form the first row.
    for (int i = 0; i < 6; ++i)
        knobs[(size_t) i]->setBounds (left + (i % 3) * column, knobTop + (i / 3) * kMiniKnobRowStep, knobWidth, kMiniKnobHeight);
}

void ReverbCard::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ReverbCard::paint");
    const controls::FramePacer::PaintTimer timed (pacer);
    // A frame of the room's animation repaints the plot only: the card around it stays.
    if (! paintsInsidePanel (g, plotBounds))
    {
        // paintFrame returns where the title ends, and the bus tag is drawn 8 px after it.
        const float titleRight = paintFrame (g);
        const auto content = frame();
        sound::drawTitleTag (g, busTag, titleRight + 8.0f,
                             juce::Rectangle<int> (content.x0, content.y0, content.width, content.headerHeight).toFloat());
    }
    sound::drawPlotPanel (g, plotBounds);
    // A plot under 40 px tall shows only its empty panel.
    if (plotBounds.getHeight() < 40)
        return;

    {
        const juce::Graphics::ScopedSaveState state (g);
        const auto inset = plotBounds.reduced (2);
        // Drawing is clipped 2 px inside the panel, so no view covers the panel's border.
        g.reduceClipRegion (inset);
        const bool off = ! powerSwitch.getToggleState();
        // With the power off, the whole view is drawn at 35% opacity. The layer ends inside the
        // saved state, before the clip is restored.
        if (off)
            g.beginTransparencyLayer (0.35f);
        const auto inner = juce::Rectangle<float> ((float) plotBounds.getX() + 2.0f, (float) plotBounds.getY() + 2.0f,
                                                   std::max ((float) plotBounds.getWidth() - 4.0f, 0.0f),
                                                   std::max ((float) plotBounds.getHeight() - 4.0f, 0.0f));
        switch (view())
        {
            case View::Waterfall: paintWaterfall (g, inner); break;
            // Bloom gets plotArea, whose x range matches xForSeconds. The other views get the
            // panel minus its 2 px border.
            case View::Bloom: paintBloom (g, plotArea()); break;
            case View::Room: paintRoom (g, inner); break;
        }
        if (off)
            g.endTransparencyLayer();
    }
    if (modulationTag.isNotEmpty())
    {
        g.setColour (MUPColors::COLOR_TEXT);
        g.setFont (getDrawFont (12.0f).boldened());
        g.drawText (modulationTag,
                    juce::Rectangle<int> (plotBounds.getRight() - 90, plotBounds.getY() + 6, 82, 16),
                    juce::Justification::centredRight, false);
    }
}

void ReverbCard::paintWaterfall (juce::Graphics& g, juce::Rectangle<float> area)
{
    MUP_TRACE_SCOPE ("ReverbCard::paintWaterfall");
    // This call may hand the study to the worker, so the slices drawn may be the previous study's
    // until the new result arrives.
    refreshAnalysis();
    if (slices.empty())
        return;
    const float recedeX = kRecedeWidthShare * area.getWidth(), recedeY = kRecedeHeightShare * area.getHeight();
    const float left = area.getX() + 30.0f;
    const float sliceWidth = area.getWidth() - kRecedeWidthShare * area.getWidth() - 54.0f;
    const float base = area.getBottom() - 22.0f;
    const auto dull = MUPColors::COLOR_REVERB_CURVE.darker (0.9f);
    const auto bright = MUPColors::COLOR_REVERB_CURVE.brighter (0.9f);
    const int count = (int) slices.size();
    for (int i = 0; i < count; ++i)
    {
        // Slice 0 (time 0) sits farthest back and up and is drawn first; later slices overlap it
        // toward the front. A single slice is drawn at the front.
        const float age = count > 1 ? (float) i / (float) (count - 1) : 1.0f;
        const float x = left + (1.0f - age) * recedeX;
        const float y = base - (1.0f - age) * recedeY;
        juce::Path outline;
        outline.startNewSubPath (x, y);
        const auto& levels = slices[(size_t) i];
        // Band j sits at j / 55 of the slice width. A level of 0 dB rises the full recede height,
        // and −70 dB or below lies flat on the slice's base.
        for (int j = 0; j < (int) levels.size(); ++j)
            outline.lineTo (x + sliceWidth * (float) j / 55.0f,
                            y - kRecedeHeightShare * area.getHeight() * std::clamp (levels[(size_t) j] / 70.0f + 1.0f, 0.0f, 1.0f));
        outline.lineTo (x + sliceWidth, y);
        outline.closeSubPath();
        // The colour runs from bright at time 0 to dull at the last slice.
        g.setColour (bright.interpolatedWith (dull, std::min (age, 1.0f)));
        g.fillPath (outline);
        g.setColour (MUPColors::COLOR_SURFACE_HIGHER.withAlpha (0.7f));
        g.strokePath (outline, juce::PathStrokeType (1.2f));
    }

    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.setFont (getDefaultFont (11.0f));
    for (const auto& [hz, text] : { std::pair { 100.0f, "100" }, std::pair { 1000.0f, "1k" }, std::pair { 10000.0f, "10k" } })
    {
        // The labels follow the bands' log spacing from 40 Hz over a factor of 250, so 1 kHz lands
        // at ln 25 / ln 250, about 0.583 of the width.
        const float labelX = left + sliceWidth * std::log (hz / 40.0f) / std::log (250.0f);
        g.drawText (text, juce::Rectangle<float> (labelX - 20.0f, base + 4.0f, 40.0f, 14.0f), juce::Justification::centred,
                    false);
    }
    // 0.5478488 is 1 − ln 11 / ln 201. Slice times are (201^(i/23) − 1) × 0.1 s, which reach 1 s
    // when i / 23 = ln 11 / ln 201, and one minus that ratio is that slice's recede.
    for (const auto& [recede, text] : { std::pair { 1.0f, "0 s" }, std::pair { 0.5478488f, "1 s" }, std::pair { 0.0f, "20 s" } })
        g.drawText (text,
                    juce::Rectangle<float> (left + sliceWidth + recede * recedeX + 4.0f, base - recede * recedeY - 7.0f, 50.0f, 14.0f),
                    juce::Justification::centredLeft, false);

    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDrawFont (12.0f).boldened());
    g.drawText ("Decay " + decayKnob.valueText(),
                juce::Rectangle<float> (area.getX() + 10.0f, area.getY() + 6.0f, 140.0f, 16.0f),
                juce::Justification::centredLeft, false);
}

void ReverbCard::paintBloom (juce::Graphics& g, juce::Rectangle<float> area)
{
    MUP_TRACE_SCOPE ("ReverbCard::paintBloom");
    const float span = graphSeconds();
    refreshAnalysis();
    const auto plot = plotBounds.toFloat();

    // Grid lines fall every second over spans above 6 s and every half second otherwise.
    const float step = span > 6.0f ? 1.0f : 0.5f;
    g.setFont (getDefaultFont (11.0f));
    for (float t = step; t < span; t += step)
    {
        const float x = xForSeconds (t);
        g.setColour (MUPColors::COLOR_TEXT_DIM.withAlpha (0.35f));
        g.drawLine (x, plot.getY() + 4.0f, x, plot.getBottom() - 4.0f, 1.5f);
        // Only whole seconds get a label. The tolerance absorbs the error that builds up from
        // repeatedly adding step.
        if (std::abs (t - std::round (t)) < 0.001f)
        {
            g.setColour (MUPColors::COLOR_TEXT_DIM);
            g.drawText (juce::String ((int) std::round (t)) + " s",
                        juce::Rectangle<float> (x + 4.0f, plot.getBottom() - 18.0f, 40.0f, 14.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    const float centreY = area.getY() + area.getHeight() / 2.0f;
    // The envelope is drawn only once a study has filled both vectors to full length.
    if ((int) envelopeLeft.size() == kEnvelopePoints && (int) brightness.size() == kEnvelopePoints)
    {
        const auto dull = MUPColors::COLOR_REVERB_CURVE.darker (0.9f);
        const auto bright = MUPColors::COLOR_REVERB_CURVE.brighter (0.9f);
        float lo = 1.0f, hi = 0.0f;
        for (float share : brightness)
        {
            lo = std::min (lo, share);
            hi = std::max (hi, share);
        }
        // Brightness colours use this study's own range, so the dullest column is fully dull and
        // the brightest fully bright. The tiny term avoids division by zero when all shares are
        // equal.
        const float range = hi - lo + 1e-9f;
        // The columns cover the analysed span scaled into the current one. While a new study is
        // pending, a result computed for 3 s and shown over a 6 s span fills half the width.
        const float columnWidth = area.getWidth() * analysedSeconds / span / (float) kEnvelopePoints;
        const float halfHeight = area.getHeight() / 2.0f - 2.0f;
        juce::Path upper, lower;
        for (int i = 0; i < kEnvelopePoints; ++i)
        {
            const float x = area.getX() + columnWidth * (float) i;
            // The left channel is drawn upward and the right downward. 0 dB fills the half height,
            // and −60 dB or below draws nothing.
            const float up = halfHeight * std::clamp (envelopeLeft[(size_t) i] / 60.0f + 1.0f, 0.0f, 1.0f);
            const float down = halfHeight * std::clamp (envelopeRight[(size_t) i] / 60.0f + 1.0f, 0.0f, 1.0f);
            g.setColour (dull.interpolatedWith (bright, std::clamp ((brightness[(size_t) i] - lo) / range, 0.0f, 1.0f)));
            // The extra 0.6 px overlaps the next column, so no seams show between columns.
            g.fillRect (x, centreY - up, columnWidth + 0.6f, up + down);
            if (i == 0)
            {
                upper.startNewSubPath (x, centreY - up);
                lower.startNewSubPath (x, centreY + down);
            }
            else
            {
                upper.lineTo (x, centreY - up);
                lower.lineTo (x, centreY + down);
            }
        }
        g.setColour (MUPColors::COLOR_TEXT);
        g.strokePath (upper, juce::PathStrokeType (2.0f));
        g.strokePath (lower, juce::PathStrokeType (2.0f));
    }

    g.setColour (MUPColors::COLOR_TEXT_DIM.withMultipliedAlpha (0.6f));
    sound::drawDashedHorizontal (g, area.getX(), area.getRight(), centreY, 1.0f, 3.0f, 4.0f);

    const double preDelay = preDelayKnob.getValue();
    // The pre-delay marker and its label appear only from 40 ms up.
    if (preDelay >= 40.0)
    {
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.setFont (getDefaultFont (10.0f));
        g.drawText ("Pre " + preDelayKnob.valueText(), juce::Rectangle<float> (area.getX() + 2.0f, area.getY(), 90.0f, 12.0f),
                    juce::Justification::centredLeft, false);
        const float x = xForSeconds ((float) (preDelay / 1000.0));
        g.setColour (MUPColors::COLOR_TEXT_DIM.withAlpha (0.6f));
        g.fillRect (x, area.getY() + 14.0f, 1.0f, area.getBottom() - area.getY() - 14.0f);
    }

    const auto handle = decayHandle();
    juce::Path line, dashed;
    line.startNewSubPath (handle.x, plot.getY() + 4.0f);
    line.lineTo (handle.x, plot.getBottom() - 4.0f);
    const float dashes[] = { 4.0f, 4.0f };
    juce::PathStrokeType (1.5f).createDashedStroke (dashed, line, dashes, 2);
    g.setColour (MUPColors::COLOR_TEXT);
    g.fillPath (dashed);
    const auto circle = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ handle.x, centreY });
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillEllipse (circle);
    g.setColour (dragging ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_TEXT);
    g.drawEllipse (circle, 2.5f);
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDrawFont (12.0f).boldened());
    // The value label moves to the handle's left when it would come within 70 px of the plot's
    // right edge.
    if (handle.x + 70.0f > plot.getRight())
        g.drawText (decayKnob.valueText(), juce::Rectangle<float> (handle.x - 74.0f, area.getY(), 66.0f, 16.0f),
                    juce::Justification::centredRight, false);
    else
        g.drawText (decayKnob.valueText(), juce::Rectangle<float> (handle.x + 8.0f, area.getY(), 66.0f, 16.0f),
                    juce::Justification::centredLeft, false);
}

void ReverbCard::paintRoom (juce::Graphics& g, juce::Rectangle<float> area)
{
    MUP_TRACE_SCOPE ("ReverbCard::paintRoom");
    // Without the frame beat, the size snaps to its target; while the beat runs, nextFrame eases
    // it.
    if (! frames.isRunning())
        roomScale = targetScale (sizeKnob.getValue());
    const float scale = roomScale;
    const float halfLength = kRoomHalfLength * scale, halfDepth = kRoomHalfDepth * scale, height = kRoomHeight * std::sqrt (scale);
    // The room's origin goes at the horizontal centre, 66% down the area. The scale is the smaller
    // of 2.8 × height and 0.9 × width, so the room fits in either direction.
    const Projection at { area.getX() + area.getWidth() / 2.0f, area.getY() + 0.66f * area.getHeight(),
                          std::min (2.8f * area.getHeight(), 0.9f * area.getWidth()) };
    const auto curve = MUPColors::COLOR_REVERB_CURVE;
    // Wall opacity grows with decay: 0.06 plus 0.03 per second, capped at 0.5. So 2.5 s gives
    // 0.135, and anything from about 14.7 s up gives 0.5.
    const float wallAlpha = std::min (0.06f + 0.6f * (float) decayKnob.getValue() / 20.0f, 0.5f);

    auto quad = [&] (juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3, juce::Point<float> p4, float alpha) {
        juce::Path face;
        face.startNewSubPath (p1);
        face.lineTo (p2);
        face.lineTo (p3);
        face.lineTo (p4);
        face.closeSubPath();
        g.setColour (curve.withAlpha (alpha));
        g.fillPath (face);
    };
    // Faces are filled at y = +halfDepth, at x = −halfLength and on the floor. The last two are
    // dimmed to 70% and 45% of the wall opacity.
    quad (at (-halfLength, halfDepth, 0), at (halfLength, halfDepth, 0), at (halfLength, halfDepth, height), at (-halfLength, halfDepth, height), wallAlpha);
    quad (at (-halfLength, -halfDepth, 0), at (-halfLength, halfDepth, 0), at (-halfLength, halfDepth, height), at (-halfLength, -halfDepth, height), wallAlpha * 0.7f);
    quad (at (-halfLength, -halfDepth, 0), at (halfLength, -halfDepth, 0), at (halfLength, halfDepth, 0), at (-halfLength, halfDepth, 0), wallAlpha * 0.45f);

    g.setColour (curve.darker (0.6f).withAlpha (0.35f));
    auto line = [&] (juce::Point<float> p1, juce::Point<float> p2, float width) { g.drawLine ({ p1, p2 }, width); };
    // A one-metre grid on the floor and the two far walls.
    for (int metreX = -(int) std::floor (halfLength); (float) metreX <= halfLength; ++metreX)
    {
        // One line is drawn per whole metre from −floor(halfLength) to halfLength, so a half
        // length of 6 gives 13 lines. Each runs across the floor and up the wall at y =
        // +halfDepth.
        line (at ((float) metreX, -halfDepth, 0), at ((float) metreX, halfDepth, 0), 1.0f);
        line (at ((float) metreX, halfDepth, 0), at ((float) metreX, halfDepth, height), 1.0f);
    }
    for (int metreY = -(int) std::floor (halfDepth); (float) metreY <= halfDepth; ++metreY)
    {
        line (at (-halfLength, (float) metreY, 0), at (halfLength, (float) metreY, 0), 1.0f);
        line (at (-halfLength, (float) metreY, 0), at (-halfLength, (float) metreY, height), 1.0f);
    }
    // Horizontal lines cross both walls at each whole metre below the ceiling.
    if (height > 1.0f)
        for (int metreZ = 1; (float) metreZ < height; ++metreZ)
        {
            line (at (-halfLength, halfDepth, (float) metreZ), at (halfLength, halfDepth, (float) metreZ), 1.0f);
            line (at (-halfLength, -halfDepth, (float) metreZ), at (-halfLength, halfDepth, (float) metreZ), 1.0f);
        }

    g.setColour (MUPColors::COLOR_TEXT);
    // These are the twelve edges of the room box, four along each axis, drawn heavier.
    const float xs[] = { -halfLength, halfLength }, ys[] = { -halfDepth, halfDepth }, zs[] = { 0.0f, height };
    for (float y : ys)
        for (float z : zs)
            line (at (-halfLength, y, z), at (halfLength, y, z), 2.2f);
    for (float x : xs)
        for (float z : zs)
            line (at (x, -halfDepth, z), at (x, halfDepth, z), 2.2f);
    for (float x : xs)
        for (float y : ys)
            line (at (x, y, 0), at (x, y, height), 2.2f);

    // The source and listener sit at fixed shares of the room, so they move as the room scales.
    const float sourceX = -0.45f * halfLength, sourceY = -0.2f * halfDepth;
    if (powerSwitch.getToggleState())
    {
        // The pre-delay holds the wave back by 0.008 s of phase per millisecond, so 20 ms delays
        // it by 0.16 s.
        const auto sinceStart = (float) roomPhase - 0.008f * (float) preDelayKnob.getValue();
        if (sinceStart > 0.0f)
        {
            // The wave front fades linearly to nothing 1.1 × decay seconds after it starts.
            const float alpha = std::max (1.0f - sinceStart / (1.1f * (float) decayKnob.getValue()), 0.0f);
            // Sound travels forty times slower here than in air, so the wave front can be watched.
            const float radius = sinceStart * kSpeedOfSound / 40.0f;
            // Two fainter rings trail the front by 0.9 m and 1.8 m. A ring whose radius is not yet
            // above zero is skipped.
            const float radii[] = { radius, radius - 0.9f, radius - 1.8f };
            const float alphas[] = { alpha, 0.7f * alpha, 0.4f * alpha };
            for (int k = 0; k < 3; ++k)
            {
                if (radii[k] <= 0.0f)
                    continue;
                juce::Path ring;
                bool open = false;
                // The 73 points close the circle. Points outside the floor break the path, so the
                // ring is clipped to the floor as separate arcs.
                for (int i = 0; i <= 72; ++i)
                {
                    const float angle = (float) i * juce::MathConstants<float>::twoPi / 72.0f;
                    const float x = sourceX + radii[k] * std::cos (angle), y = sourceY + radii[k] * std::sin (angle);
                    if (std::abs (x) > halfLength || std::abs (y) > halfDepth)
                    {
                        open = false;
                        continue;
                    }
                    const auto pt = at (x, y, 0.02f);
                    if (! open)
                        ring.startNewSubPath (pt);
                    else
                        ring.lineTo (pt);
                    open = true;
                }
                g.setColour (curve.withAlpha (alphas[k]));
                g.strokePath (ring, juce::PathStrokeType (2.5f));
            }
        }
    }

    g.setFont (getDefaultFont (11.0f));
    const auto source = at (sourceX, sourceY, 0);
    g.setColour (curve);
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (source));
    const auto listener = at (0.35f * halfLength, 0.15f * halfDepth, 0);
    g.setColour (MUPColors::COLOR_TEXT);
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (listener));
    g.setColour (MUPColors::COLOR_TEXT_DIM);
    g.drawText ("Source", juce::Rectangle<float> (source.x + 9.0f, source.y - 6.0f, 60.0f, 12.0f),
                juce::Justification::centredLeft, false);
    g.drawText ("You", juce::Rectangle<float> (listener.x + 8.0f, listener.y - 6.0f, 40.0f, 12.0f),
                juce::Justification::centredLeft, false);

    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (getDrawFont (13.0f).boldened());
    g.drawText (roomText(), juce::Rectangle<float> (area.getX() + 10.0f, area.getY() + 6.0f, 200.0f, 16.0f),
                juce::Justification::centredLeft, false);
}

} // namespace mup::ui
