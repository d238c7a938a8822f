// The FX cards' animation frames: what a frame repaints (only the inside of a plot, the card alone,
// not the page behind it), that a frame painted over the previous picture gives the picture a whole
// paint gives, in two themes, at the window's own scale and at a reduced one with a fractional
// origin, the beat the animations keep and the clock that calls them on it. The pictures are saved
// for a person to look at (build/test-pictures/fx-frame-*.png).
#include "SoundTestSupport.h"
#include "platform/Clock.h"
#include "ui/sound/AnalogDelayCard.h"
#include "ui/sound/ChorusCard.h"
#include "ui/sound/DigitalDelayCard.h"
#include "ui/sound/detail/FrameBeat.h"
#include "ui/sound/detail/ShowingCheck.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mup::test
{
namespace
{

using FxFrames = ui::UiTest;
using mup::ui::AnalogDelayCard;
using mup::ui::ChorusCard;
using mup::ui::DigitalDelayCard;

/** How the window maps a card: its scale and where its origin falls (a fraction of a pixel off when
    the window shrinks the page). */
struct Placement
{
    const char* name;
    float scale;
    juce::Point<float> origin;
};
const Placement kPlacements[] = { { "scale-1", 1.0f, { 0.0f, 0.0f } }, { "scale-0.8", 0.7958f, { 0.37f, 0.61f } } };

juce::AffineTransform transformOf (const Placement& p)
{
    return juce::AffineTransform::scale (p.scale).translated (p.origin);
}

/** The whole card painted as the window would paint it at that placement. */
juce::Image wholePaint (juce::Component& card, const Placement& p)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) card.getWidth() * p.scale) + 1,
                       (int) std::ceil ((float) card.getHeight() * p.scale) + 1, true);
    juce::Graphics g (image);
    g.addTransform (transformOf (p));
    card.paintEntireComponent (g, false);
    return image;
}

/** A frame as the window paints it: the area's pixels cleared on the previous picture, then the
    card painted with that area as its clip. */
juce::Image framePaint (juce::Component& card, juce::Rectangle<int> area, const juce::Image& previous, const Placement& p)
{
    auto image = previous.createCopy();
    const auto device = area.toFloat().transformedBy (transformOf (p)).getSmallestIntegerContainer();
    image.clear (device);
    juce::Graphics g (image);
    g.reduceClipRegion (device);
    g.addTransform (transformOf (p));
    card.paintEntireComponent (g, false);
    return image;
}

/** Paints the card whole at each placement, lets `change` move its picture on, then paints a frame
    of `area` over each picture and compares it with a whole paint of the new state. */
void expectFramesLikeWholePaints (juce::Component& card, const std::function<juce::Rectangle<int>()>& areaOf,
                                  const std::function<void()>& change, const juce::String& what)
{
    std::vector<juce::Image> previous;
    for (const auto& p : kPlacements)
        previous.push_back (wholePaint (card, p));
    // A whole paint is all there: the card's surface and its frame.
    EXPECT_TRUE (ui::near (ui::colourAt (previous[0], 6, 6), MUPColors::COLOR_SURFACE, 4)) << what;
    EXPECT_TRUE (ui::near (ui::colourAt (previous[0], 1, card.getHeight() / 2), MUPColors::COLOR_BORDER, 4)) << what;
    change();
    for (size_t i = 0; i < std::size (kPlacements); ++i)
    {
        const auto& p = kPlacements[i];
        const auto whole = wholePaint (card, p);
        const auto frame = framePaint (card, areaOf(), previous[i], p);
        const auto difference = ui::differenceOf (frame, whole, 0);
        EXPECT_EQ (difference.share, 0.0) << what << " at " << p.name << ": differs in " << difference.bounds.toString();
        EXPECT_GT (ui::differenceOf (previous[i], whole, 0).share, 0.0) << what << " at " << p.name << ": the picture did not move";
    }
}

TEST_F (FxFrames, AFrameOfEachAnimationPaintsWhatAWholePaintPaints)
{
    mup::platform::ManualClock clock;
    mup::platform::ScopedClock steppedClock { clock };

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);

        struct ChorusState
        {
            const char* what;
            int width, voices;
            double rate, depth, spread, mix;
            bool on;
            float hit;
        };
        // The start sound's chorus, a quiet one, one switched off, and the deepest and widest, whose
        // traces and dots would reach over the preview's frame.
        const ChorusState choruses[] = {
            { "start sound", 574, 4, 2.0, 2.7, 100.0, 35.0, true, 0.0f },
            { "two slow voices", 440, 2, 0.4, 2.5, 70.0, 50.0, true, 0.0f },
            { "switched off", 574, 3, 1.0, 1.0, 40.0, 80.0, false, 0.0f },
            { "a note hit", 574, 4, 2.0, 2.7, 100.0, 35.0, true, 0.8f },
            { "deepest and widest", 440, 2, 5.0, 5.0, 100.0, 100.0, true, 1.0f },
        };
        for (const auto& c : choruses)
        {
            ChorusCard card;
            card.setSize (c.width, 332);
            card.setVoices (c.voices, juce::dontSendNotification);
            card.rateKnob.setValue (c.rate, juce::dontSendNotification);
            card.depthKnob.setValue (c.depth, juce::dontSendNotification);
            card.widthKnob.setValue (c.spread, juce::dontSendNotification);
            card.mixKnob.setValue (c.mix, juce::dontSendNotification);
            card.powerSwitch.setToggleState (c.on, juce::dontSendNotification);
            card.setPhase (0.1);
            if (c.hit > 0.0f)
                card.noteHit (c.hit);
            for (const double phase : { 0.13, 0.42, 0.97 })
                expectFramesLikeWholePaints (
                    card, [&] { return card.getAnimatedArea(); }, [&] { card.setPhase (phase); },
                    juce::String ("chorus, ") + c.what + ", phase " + juce::String (phase) + ", " + theme);
            ui::savePng (wholePaint (card, kPlacements[0]), juce::String ("fx-frame-chorus-") + c.what + "-" + theme);
        }

        // The tape delay sways with the clock; hits light its repeats; Freeze and runaway feedback
        // add their badges.
        for (const bool freeze : { false, true })
        {
            AnalogDelayCard card;
            ui::TestWindow window (card, 574, 332, false);
            card.mixKnob.setValue (35.0, juce::dontSendNotification);
            card.freezeSwitch.setToggleState (freeze, juce::dontSendNotification);
            card.feedbackKnob.setValue (freeze ? 60.0 : 110.0, juce::dontSendNotification);
            card.setAnimated (true);
            ASSERT_TRUE (card.isAnimating());
            const auto sway = [&] (double ms) {
                const double before = card.getWobblePhase();
                clock.advanceMilliseconds (ms);
                ASSERT_TRUE (ui::settleUntil ([&] { return card.getWobblePhase() != before; })) << "no tick";
            };
            const auto what = juce::String ("tape delay") + (freeze ? ", frozen, " : ", runaway, ") + theme;
            expectFramesLikeWholePaints (
                card, [&] { return card.getAnimatedArea(); }, [&] { sway (37.0); }, what);
            expectFramesLikeWholePaints (
                card, [&] { return card.getAnimatedArea(); },
                [&] {
                    card.noteHit (0.9f);
                    sway (60.0);
                },
                what + ", a hit");
            expectFramesLikeWholePaints (
                card, [&] { return card.getAnimatedArea(); }, [&] { sway (80.0); }, what + ", later");
            ui::savePng (wholePaint (card, kPlacements[0]), juce::String ("fx-frame-tape-") + (freeze ? "frozen-" : "runaway-") + theme);
        }

        // The digital delay animates while hits are recent, repainting its plot.
        {
            DigitalDelayCard card;
            card.setSize (574, 332);
            card.noteHit (1.0f);
            expectFramesLikeWholePaints (
                card, [&] { return card.getPlotBounds(); }, [&] { clock.advanceMilliseconds (200.0); },
                juce::String ("digital delay, ") + theme);
        }
    }
}

/** Records every area a component is asked to repaint, through the framework's cached-image hook
    (it keeps nothing and paints nothing). */
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c)
        : component (c)
    {
    }
    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, true); }
    bool invalidateAll() override
    {
        areas.push_back (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    std::vector<juce::Rectangle<int>> areas;
};

/** Records the card's repaints from now on; the card owns the recorder. */
RepaintRecorder& recordRepaints (juce::Component& card)
{
    auto* recorder = new RepaintRecorder (card);
    card.setCachedComponentImage (recorder); // repaints the card whole, which is not recorded
    recorder->areas.clear();
    return *recorder;
}

TEST_F (FxFrames, TheChorusRepaintsOnlyItsMovingPictureAndNotForAPhaseItAlreadyShows)
{
    ChorusCard card;
    card.setSize (574, 332);
    card.setVisible (true);
    auto& recorder = recordRepaints (card);

    // The area: inside the preview's frame, left of the pan meter, wide enough for the largest dot.
    const auto area = card.getAnimatedArea();
    const auto plot = card.getPlotBounds();
    EXPECT_TRUE (plot.reduced (2).contains (area)) << area.toString();
    EXPECT_EQ (area.getY(), plot.getY() + 2);
    EXPECT_EQ (area.getBottom(), plot.getBottom() - 2);
    const float meterX = (float) plot.getX() + 10.0f + (float) plot.getWidth() - 20.0f - 16.0f;
    const float traceEnd = meterX - 18.0f;
    EXPECT_LT ((float) area.getRight(), meterX) << "the meter stands still";
    EXPECT_GE ((float) area.getRight(), traceEnd + 10.0f) << "a dot of a full hit, with its outline";

    // Not animating (no window): a new phase repaints that area once; the phase it shows, however
    // it is written, nothing.
    ASSERT_FALSE (card.isAnimating());
    card.setPhase (0.25);
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], area);
    card.setPhase (1.25);
    card.setPhase (-0.75);
    EXPECT_EQ (recorder.areas.size(), 1u) << "the same phase again";

    recorder.areas.clear();
    card.noteHit (0.5f);
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], area);
    card.setCachedComponentImage (nullptr);
}

TEST_F (FxFrames, AnAnimatingChorusLeavesTheFedPhaseToItsNextFrame)
{
    mup::platform::ManualClock clock;
    mup::platform::ScopedClock steppedClock { clock };
    ChorusCard card;
    ui::TestWindow window (card, 574, 332, false);
    card.setAnimated (true);
    ASSERT_TRUE (card.isAnimating());
    auto& recorder = recordRepaints (card);

    // The page feeds the phase between the card's own frames: the phase is taken, and the next
    // frame paints it.
    card.setPhase (0.61);
    EXPECT_DOUBLE_EQ (card.getPhase(), 0.61);
    EXPECT_TRUE (recorder.areas.empty()) << "a repaint between two frames paints the preview twice";
    ASSERT_TRUE (ui::settleUntil ([&] { return ! recorder.areas.empty(); })) << "no frame";
    EXPECT_EQ (recorder.areas.front(), card.getAnimatedArea());
    card.setCachedComponentImage (nullptr);
}

TEST_F (FxFrames, TheTapeDelayRepaintsTheInsideOfItsPlot)
{
    AnalogDelayCard card;
    card.setSize (574, 332);
    card.setVisible (true);
    auto& recorder = recordRepaints (card);

    EXPECT_EQ (card.getAnimatedArea(), card.getPlotBounds().reduced (2));
    card.noteHit (0.5f);
    std::vector<float> wave (512);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.5f * std::sin (0.05f * (float) i);
    card.setInputWave (wave.data(), (int) wave.size());
    ASSERT_EQ (recorder.areas.size(), 2u);
    for (const auto& a : recorder.areas)
        EXPECT_EQ (a, card.getAnimatedArea());
    card.setCachedComponentImage (nullptr);
}

/** A page behind a card that counts its own paints. */
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (MUPColors::COLOR_WINDOW);
    }
    int paints = 0;
};

/** A chorus card that counts its paints. */
struct CountedChorus : ChorusCard
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        ChorusCard::paint (g);
    }
    int paints = 0;
};

TEST_F (FxFrames, AFramePaintsTheCardAloneWhileItsSurfaceIsOpaque)
{
    Backdrop page;
    CountedChorus card;
    page.addAndMakeVisible (card);
    card.setBounds (20, 20, 574, 332);
    ui::TestWindow window (page, 620, 380, false);
    ASSERT_TRUE (ui::settleUntil ([&] { return page.paints > 0 && card.paints > 0; }));
    EXPECT_TRUE (card.isOpaque());

    page.paints = 0;
    const int before = card.paints;
    card.noteHit (1.0f);
    ASSERT_TRUE (ui::settleUntil ([&] { return card.paints > before; })) << "no frame";
    EXPECT_EQ (page.paints, 0) << "the page behind the card was painted under its frame";

    // A theme whose surface lets the page show through: the page is painted under the card again.
    const auto surface = MUPColors::COLOR_SURFACE;
    MUPColors::COLOR_SURFACE = surface.withAlpha (0.5f);
    card.lookAndFeelChanged();
    EXPECT_FALSE (card.isOpaque());
    page.paints = 0;
    card.repaint();
    ASSERT_TRUE (ui::settleUntil ([&] { return page.paints > 0; })) << "the page did not show through";
    MUPColors::COLOR_SURFACE = surface;
    card.lookAndFeelChanged();
    EXPECT_TRUE (card.isOpaque());
}

TEST_F (FxFrames, AnimationsKeepOneBeatOfExactly60And30Hz)
{
    using mup::ui::sound::detail::msToNextFrame;
    struct Case
    {
        const char* what;
        int rate, least;
        juce::uint32 now;
        int expected;
    };
    const Case cases[] = {
        { "60 Hz, on a frame", 60, 0, 1000, 17 },                // frames at 1000, 1017, 1034, 1050
        { "60 Hz, the next", 60, 0, 1017, 17 },                  //
        { "60 Hz, a 16-ms step", 60, 0, 1034, 16 },              //
        { "60 Hz, a tick 3 ms late", 60, 0, 1020, 14 },          // belongs to 1017: next 1034
        { "60 Hz, a tick 2 ms early", 60, 0, 1032, 18 },         // belongs to 1034: next 1050, not 1034 again
        { "30 Hz, on the same beat", 30, 0, 1000, 34 },          // 1000, 1034, 1067: every second 60-Hz frame
        { "30 Hz, the next", 30, 0, 1034, 33 },                  //
        { "slowed to 40 ms", 60, 40, 1000, 50 },                 // the first frame at least 40 ms away: 1050
        { "slowed to 600 ms", 60, 600, 1000, 600 },              // 1600 is a frame
        { "the counter near its wrap", 60, 0, 0xfffffff0u, 20 }, // frame 257698038 starts at 4294967300: no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ (msToNextFrame (c.rate, c.least, c.now), c.expected) << c.what;

    // Over a second each rate has its own number of frames, and every 30-Hz frame is a 60-Hz one.
    const auto framesFrom = [&] (int rate) {
        std::vector<juce::uint32> times;
        for (juce::uint32 t = 5000; t < 6000; t += (juce::uint32) msToNextFrame (rate, 0, t))
            times.push_back (t);
        return times;
    };
    const auto at60 = framesFrom (60), at30 = framesFrom (30);
    EXPECT_EQ (at60.size(), 60u);
    EXPECT_EQ (at30.size(), 30u);
    for (const auto t : at30)
        EXPECT_NE (std::find (at60.begin(), at60.end(), t), at60.end()) << "a 30-Hz frame at " << t << " between 60-Hz ones";
}

using mup::ui::sound::detail::FrameClock;
using mup::ui::sound::detail::FrameTimer;

/** The frames a clock called: when, and whose. */
struct FrameLog
{
    std::function<void()> note (std::string name)
    {
        return [this, name = std::move (name)] { calls.emplace_back (source->now, name); };
    }
    ManualFrameSource* source;
    std::vector<std::pair<std::int64_t, std::string>> calls;
};

TEST_F (FxFrames, TheClockCallsTheFramesDueOnTheBeatTogetherAndSleepsWithoutTimers)
{
    ManualFrameClock frames; // 1000 ms: a frame of 60 and of 30 Hz
    FrameLog log { frames.source, {} };
    mup::ui::controls::FramePacer slowed { 60 };
    slowed.notePaint (10.0);
    slowed.notePaint (10.0); // a 10-ms paint: 80 ms a frame at least
    FrameTimer at60 (log.note ("60")), at30 (log.note ("30")), paced (log.note ("paced"));
    EXPECT_TRUE (frames.source->requests.empty()) << "no timer running, no wake-up";

    at60.start (60);
    at30.start (30);
    paced.start (slowed);
    EXPECT_EQ (frames.source->asked(), 1017);
    const auto woken = frames.runUntil (1200);
    const std::vector<std::int64_t> beat = { 1017, 1034, 1050, 1067, 1084, 1100, 1117, 1134, 1150, 1167, 1184, 1200 };
    EXPECT_EQ (woken, beat) << "one wake-up a frame of 60 Hz, those of 30 Hz and of the slowed timer among them";
    EXPECT_EQ (frames.source->requests.size(), 1 + woken.size()) << "one wake-up asked for at each";

    std::vector<std::pair<std::int64_t, std::string>> expected;
    for (const auto t : beat)
    {
        expected.emplace_back (t, "60");
        if ((t - 1000) % 100 == 34 || (t - 1000) % 100 == 67 || (t - 1000) % 100 == 0)
            expected.emplace_back (t, "30");
        if (t == 1084 || t == 1167)
            expected.emplace_back (t, "paced"); // the first frames on the beat 80 ms on
    }
    EXPECT_EQ (log.calls, expected);
    EXPECT_EQ (frames.clock.wakeUps(), (int) beat.size());
    EXPECT_EQ (frames.clock.framesCalled(), (int) expected.size());

    at60.stop();
    at30.stop();
    EXPECT_NE (frames.source->asked(), std::nullopt) << "the slowed timer still runs";
    paced.stop();
    EXPECT_EQ (frames.source->asked(), std::nullopt) << "stopped timers leave the clock asleep";
    EXPECT_TRUE (frames.runUntil (3000).empty());
}

TEST_F (FxFrames, AFrameMayStartStopOrDestroyTimersAndAnEarlyWakeUpCallsNothing)
{
    ManualFrameClock frames;
    FrameLog log { frames.source, {} };
    auto doomed = std::make_unique<FrameTimer> (log.note ("doomed"));
    FrameTimer later (log.note ("later"));
    FrameTimer once ([&] {
        log.calls.emplace_back (frames.source->now, "once");
        once.stop();
    });
    FrameTimer first ([&] {
        log.calls.emplace_back (frames.source->now, "first");
        doomed.reset(); // due in the same pass, after this one
        later.start (60);
    });
    first.start (60);
    doomed->start (60);
    once.start (60);

    // A wake-up a millisecond early (the framework's timer may come so) calls nothing and asks
    // for the same frame again.
    frames.source->now = 1016;
    frames.clock.wake();
    EXPECT_TRUE (log.calls.empty());
    EXPECT_EQ (frames.source->asked(), 1017);

    frames.runUntil (1034);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        { 1017, "first" },
        { 1017, "once" },
        { 1034, "first" },
        { 1034, "later" },
    };
    EXPECT_EQ (log.calls, expected) << "a timer started in a pass runs from the next frame; one destroyed or stopped is not called";
    EXPECT_FALSE (once.isRunning());
    first.stop();
    later.stop();
    EXPECT_EQ (frames.source->asked(), std::nullopt);
}

TEST_F (FxFrames, EachSourceWakesTheClockThroughTheMessageLoopUntilItsTimersStop)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<FrameClock::Source> (*make)();
    };
    const Case cases[] = { { "the message loop's timer descriptor", mup::ui::sound::detail::makeDescriptorSource },
                           { "a framework timer", mup::ui::sound::detail::makeFrameworkTimerSource } };
    for (const auto& c : cases)
    {
        auto source = c.make();
        if (source == nullptr)
            continue; // no timer descriptors on this system
        FrameClock clock (std::move (source));
        int called = 0;
        FrameTimer timer ([&] { ++called; }, clock);
        timer.start (60);
        EXPECT_TRUE (ui::settleUntil ([&] { return called >= 3; })) << c.what;
        timer.stop();
        const int stoppedAt = called;
        ui::settle (50);
        EXPECT_EQ (called, stoppedAt) << c.what << ": a frame after the timer stopped";
    }
}

TEST_F (FxFrames, ShowingIsAnsweredWithoutAskingTheWindowAtEveryTick)
{
    int asked = 0;
    bool minimised = false;
    juce::uint32 now = 1000;
    mup::ui::sound::detail::ShowingCheck check (
        [&] (juce::ComponentPeer&) {
            ++asked;
            return minimised;
        },
        [&] { return now; });
    constexpr auto kAnswerMs = mup::ui::sound::detail::ShowingCheck::kWindowAnswerMs;

    juce::Component page, card;
    page.addAndMakeVisible (card);
    EXPECT_FALSE (check.isShowing (card)) << "on no window";
    ui::TestWindow window (page, 200, 100, false);
    EXPECT_TRUE (check.isShowing (card));
    for (int tick = 0; tick < 10; ++tick, now += 16)
        EXPECT_TRUE (check.isShowing (card));
    EXPECT_EQ (asked, 1) << "the window is asked at most every quarter of a second";

    minimised = true;
    now = 1000 + kAnswerMs - 1;
    EXPECT_TRUE (check.isShowing (card)) << "within the quarter second the old answer holds";
    now = 1000 + kAnswerMs;
    EXPECT_FALSE (check.isShowing (card)) << "then the window is asked again";
    EXPECT_EQ (asked, 2);

    // What lies inside the window counts at once.
    minimised = false;
    now += kAnswerMs;
    EXPECT_TRUE (check.isShowing (card));
    card.setVisible (false);
    EXPECT_FALSE (check.isShowing (card));
    card.setVisible (true);
    page.setVisible (false);
    EXPECT_FALSE (check.isShowing (card));
}

} // namespace
} // namespace mup::test
