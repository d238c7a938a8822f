// The FX page over a synthesizer and a Sound page: every card edit and every chain change reaches
// the synthesizer and the stored sound, shown sounds set the cards without echoing back, the live
// feed's waveform and note hits, heights, the page painted in two themes, and its animations after
// the window was minimised and restored.
#include "SoundTestSupport.h"
#include "ui/DisplayConnection.h"
#include "ui/sound/FxPane.h"

namespace mup::test
{
namespace
{

using mup::ui::FxPane;

// Fixture that builds an FxPane over the base fixture's core and Sound page; a test that wants to
// step frames by hand calls manualFrames before makeFx.
class FxPage : public SoundTest
{
protected:
    void TearDown() override
    {
        // The pane goes first, while frameClock (which its timers run on, see the field) still
        // exists; then the clock, then the base fixture's own teardown.
        fx.reset();
        frameClock.reset();
        SoundTest::TearDown();
    }

    /** A frame clock in the test's hands for the page made next. */
    ManualFrameClock& manualFrames()
    {
        // Assigning here destroys any clock made earlier in the test, so call it once, before the
        // pane that should use it.
        frameClock = std::make_unique<ManualFrameClock>();
        return *frameClock;
    }

    FxPane& makeFx()
    {
        // A fresh page is made each time; tests that build several panes in a loop reset fx at the
        // end of each pass.
        makePage();
        fx = std::make_unique<FxPane> (core(), *page);
        return *fx;
    }

    // Read anew at each call, so a check made right after an edit sees the edited preset.
    const mup::SynthPreset& preset() { return page->getPreset(); }

    std::unique_ptr<ManualFrameClock> frameClock; // outlives the page's timers
    std::unique_ptr<FxPane> fx;
};

TEST_F (FxPage, CardEditsReachTheSoundAndTheSynthesizer)
{
    auto& pane = makeFx();
    // Sync notifications run the change handlers before setValue returns, which the checks below
    // rely on; percentage knobs are stored as fractions (80 gives 0.8, 45 gives 0.45), while the
    // decay keeps its value of 4.
    pane.reverb.decayKnob.setValue (4.0, juce::sendNotificationSync);
    pane.reverb.sizeKnob.setValue (80.0, juce::sendNotificationSync);
    pane.digitalDelay.feedbackKnob.setValue (70.0, juce::sendNotificationSync);
    pane.analogDelay.warmthKnob.setValue (90.0, juce::sendNotificationSync);
    pane.chorus.setVoices (4, juce::sendNotificationSync);
    pane.chorus.mixKnob.setValue (45.0, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (preset().reverb_decay, 4.0f);
    EXPECT_FLOAT_EQ (preset().reverb_size, 0.8f);
    EXPECT_FLOAT_EQ (preset().delay_feedback, 0.7f);
    EXPECT_FLOAT_EQ (preset().analog_warmth, 0.9f);
    EXPECT_EQ (preset().chorus_voices, 4);
    EXPECT_FLOAT_EQ (preset().chorus_mix, 0.45f);
    // An edit also leaves the page with a save pending.
    EXPECT_TRUE (page->isPersistPending());

    // The engine's values are read only after a render, so the checks see settings the render has
    // taken up.
    synth.render();
    EXPECT_FLOAT_EQ (core().fx.reverb().getDecay(), 4.0f);
    EXPECT_FLOAT_EQ (core().fx.reverb().getSize(), 0.8f);
    EXPECT_FLOAT_EQ (core().fx.digitalDelay().getFeedback(), 0.7f);
    EXPECT_FLOAT_EQ (core().fx.analogDelay().getWarmth(), 0.9f);
    EXPECT_EQ (core().fx.chorus().getVoices(), 4);
    EXPECT_FLOAT_EQ (core().fx.chorus().getMix(), 0.45f);
}

TEST_F (FxPage, DelayTimeStoresDivisionOrSecondsAndLeavesTheOther)
{
    auto& pane = makeFx();
    // Kept so the synced edit below can be shown to leave the stored seconds alone.
    const float time = preset().delay_time;
    // Switching the mode without notification stores nothing; only the knob edit that follows
    // writes, here division 5.
    pane.digitalDelay.setSync (true, juce::dontSendNotification);
    pane.digitalDelay.timeKnob.setValue (5.0, juce::sendNotificationSync);
    EXPECT_TRUE (preset().delay_sync);
    EXPECT_EQ (preset().delay_division, 5);
    EXPECT_FLOAT_EQ (preset().delay_time, time);

    pane.digitalDelay.setSync (false, juce::dontSendNotification);
    // In free mode the knob is in milliseconds: 250 is stored as 0.25 s, and division 5 from the
    // synced edit stays.
    pane.digitalDelay.timeKnob.setValue (250.0, juce::sendNotificationSync);
    EXPECT_FALSE (preset().delay_sync);
    EXPECT_FLOAT_EQ (preset().delay_time, 0.25f);
    EXPECT_EQ (preset().delay_division, 5);
}

TEST_F (FxPage, AStoredFreeDelayTimeSurvivesASyncRoundTrip)
{
    // 0.8 s lies nearest "1/4 D" (0.75 s at 120 BPM); coming back from synced mode must not
    // settle for that.
    struct Case
    {
        const char* what;
        bool storedSynced;
    };
    // From stored free, the knob goes to synced and back (two right-clicks); from stored synced,
    // it starts synced and needs one click back to free.
    for (const auto& c : { Case { "stored free", false }, Case { "stored synced, free time kept", true } })
    {
        auto& pane = makeFx();
        auto& p = page->getPreset();
        p.delay_sync = c.storedSynced;
        p.delay_division = 6;
        p.delay_time = 0.8f;
        pane.showSound();
        // The "1/4 D" expectation holds only at this tempo: a quarter is 0.5 s, dotted 0.75 s, the
        // division nearest 0.8 s.
        ASSERT_DOUBLE_EQ (core().tempoBpm, 120.0) << c.what;

        auto& time = pane.digitalDelay.timeKnob;
        if (! c.storedSynced)
        {
            EXPECT_NEAR (time.getValue(), 800.0, 1e-3) << c.what;
            time.onRightClick(); // to synced
            EXPECT_EQ (time.valueText(), "1/4 D") << c.what;
        }
        // Coming back must give 800 ms again, not the 750 ms of the division it passed through.
        time.onRightClick(); // back to free
        EXPECT_FALSE (pane.digitalDelay.isSynced()) << c.what;
        EXPECT_NEAR (time.getValue(), 800.0, 1e-3) << c.what;
        EXPECT_NEAR (preset().delay_time, 0.8f, 1e-6f) << c.what;
        // Frees the pane before the next pass builds a new page and pane.
        fx.reset();
    }
}

TEST_F (FxPage, ChainChangesReachTheSoundAndTheSynthesizer)
{
    auto& pane = makeFx();
    pane.setSize (1100, pane.heightForWidth (1100));
    int heightChanges = 0;
    pane.onHeightChange = [&] { ++heightChanges; };
    // Traced: {0}, then addToChain (3, -1) appends to give {0, 3}, then addToChain (1, 0) puts 1
    // in front to give {1, 0, 3}; only the two adds count as height changes.
    pane.rack.setChain ({ 0 }, false);
    pane.rack.addToChain (3, -1);
    pane.rack.addToChain (1, 0);
    EXPECT_EQ (preset().fx_rack, (std::vector<int> { 1, 0, 3 }));
    EXPECT_EQ (heightChanges, 2);
    synth.render();
    // chain fills out with at most kMaxChain entries and returns how many it wrote; id 1 comes out
    // as DigitalDelay and id 3 as Chorus.
    mup::dsp::MixFx out[mup::dsp::FxRack::kMaxChain] {};
    const int n = core().fx.chain (out);
    ASSERT_EQ (n, 3);
    EXPECT_EQ (out[0], mup::dsp::MixFx::DigitalDelay);
    EXPECT_EQ (out[2], mup::dsp::MixFx::Chorus);

    // The argument is an id, not a position: from {1, 0, 3} it removes the 0 in the middle,
    // leaving {1, 3}.
    pane.rack.removeFromChain (0);
    EXPECT_EQ (preset().fx_rack, (std::vector<int> { 1, 3 }));
}

TEST_F (FxPage, ShowingASoundSetsTheCardsWithoutEchoing)
{
    auto& pane = makeFx();
    pane.setSize (1100, pane.heightForWidth (1100));
    auto& p = page->getPreset();
    // A first show with one card sets the starting height that the second show is compared
    // against.
    p.fx_rack = { 0 };
    pane.showSound();
    p.reverb_mix = 0.5f;
    p.chorus_voices = 2;
    p.fx_rack = { 0, 3 };
    p.delay_sync = true;
    p.delay_division = 2;
    int heightChanges = 0;
    pane.onHeightChange = [&] { ++heightChanges; };
    // A copy, to prove that showing a sound writes nothing back into the preset.
    const auto before = p;
    pane.showSound();
    EXPECT_DOUBLE_EQ (pane.reverb.mixKnob.getValue(), 50.0);
    EXPECT_EQ (pane.chorus.voices(), 2);
    // Synced division 2 is displayed as "1/8".
    EXPECT_EQ (pane.digitalDelay.timeKnob.valueText(), "1/8");
    EXPECT_EQ (pane.rack.getChain(), (std::vector<int> { 0, 3 }));
    // Orders count from 1 along the chain {0, 3}: reverb first, chorus second.
    EXPECT_EQ (pane.reverb.getOrder(), 1);
    EXPECT_EQ (pane.chorus.getOrder(), 2);
    EXPECT_EQ (p.fx_rack, before.fx_rack);
    EXPECT_FALSE (page->isPersistPending()) << "a shown sound is not an edit";
    EXPECT_EQ (heightChanges, 0) << "[0] and [0, 3] both end in a row of height 332";

    // Four cards no longer fit the single row, so the height changes once.
    p.fx_rack = { 3, 2, 1, 0 };
    pane.showSound();
    EXPECT_EQ (heightChanges, 1);
    EXPECT_DOUBLE_EQ (pane.chorus.mixKnob.defaultValue, 35.0);
}

TEST_F (FxPage, LiveFeedSendsWavesOnlyToAChainedAnalogDelayAndHitsToAll)
{
    auto& pane = makeFx();
    // Id 2, the analog delay, is left out of this chain, so it must keep its built-in waveform.
    page->getPreset().fx_rack = { 0, 1, 3 };
    pane.showSound();
    pane.push();
    const auto builtIn = pane.analogDelay.getInputWave();
    synth.playChord();
    // 4800 samples, rendered after the chord is played so the next tick sees a note start.
    synth.render (48000 / 10);
    pane.tick();
    EXPECT_EQ (pane.analogDelay.getInputWave(), builtIn) << "not in the chain: no waveform";
    EXPECT_EQ (pane.digitalDelay.getHits().size(), 1u);
    EXPECT_EQ (pane.analogDelay.getHits().size(), 1u);
    EXPECT_GT (pane.chorus.getHitLevel(), 0.0f);

    // Appending id 2 puts the analog delay in the chain; the held chord gives a steady level, so
    // no second hit follows.
    pane.rack.addToChain (2, -1);
    synth.render (48000 / 20);
    pane.tick();
    EXPECT_NE (pane.analogDelay.getInputWave(), builtIn);
    EXPECT_EQ (pane.digitalDelay.getHits().size(), 1u) << "a steady level is no new note";
}

TEST_F (FxPage, HeightAtAVeryNarrowWidth)
{
    auto& pane = makeFx();
    // At a very narrow width the pane is the rack at width 1 plus 11 pixels.
    EXPECT_EQ (pane.heightForWidth (20), pane.rack.heightForWidth (1) + 11);
}

TEST_F (FxPage, PagePaintedInTwoThemes)
{
    auto& pane = makeFx();
    // All four cards chained, the reverb in its bloom view and a digital hit, so every card has
    // something drawn in its plot.
    page->getPreset().fx_rack = { 0, 1, 2, 3 };
    page->getPreset().reverb_enabled = true;
    pane.showSound();
    pane.setSize (1100, pane.heightForWidth (1100));
    pane.reverb.setView (mup::ui::ReverbCard::View::Bloom, juce::dontSendNotification);
    pane.digitalDelay.noteHit (1.0f);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = ui::paint (pane);
        ui::savePng (image, juce::String ("fx-page-") + theme);
        // x 4 lies left of every card, so the window colour shows there.
        EXPECT_TRUE (near (ui::colourAt (image, 4, 300), MUPColors::COLOR_WINDOW, 4)) << theme;
        for (const juce::Component* card : { (juce::Component*) &pane.reverb, (juce::Component*) &pane.digitalDelay,
                                             (juce::Component*) &pane.analogDelay, (juce::Component*) &pane.chorus })
        {
            // Card bounds are in rack coordinates; adding the rack's position gives the pane's,
            // which the image uses.
            const auto at = card->getBounds() + pane.rack.getPosition();
            EXPECT_TRUE (near (ui::colourAt (image, at.getX() + 6, at.getY() + 6), MUPColors::COLOR_SURFACE, 4)) << theme;
        }
        const auto plot = [&] (const juce::Rectangle<int>& r, const juce::Component& card) {
            return r + card.getPosition() + pane.rack.getPosition();
        };
        // The first echo bar is drawn in the delay's curve colour over the plot panel.
        const auto echo = pane.digitalDelay.echoes().front();
        // The pixel checked is 20 pixels below the time handle, at the x of the first echo.
        const auto bar = juce::Point<float> (pane.digitalDelay.xForSeconds (echo.seconds),
                                             pane.digitalDelay.timeHandle().y + 20.0f)
                             .toInt()
                         + pane.digitalDelay.getPosition() + pane.rack.getPosition();
        const auto barColour = ui::colourAt (image, bar.x, bar.y);
        // Passes when the bar colour is nearer the curve colour than half the distance from the
        // panel colour to it.
        EXPECT_LT (ui::colourDistance (barColour, MUPColors::COLOR_DELAY_CURVE),
                   ui::colourDistance (MUPColors::COLOR_SURFACE_HIGHER, MUPColors::COLOR_DELAY_CURVE) / 2)
            << theme;
        EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_CHORUS_CURVE, 40, plot (pane.chorus.getPlotBounds(), pane.chorus)))
            << theme;
    }
}

TEST_F (FxPage, TheCardsAndTheFeedShareOneWakeUpAFrameOnTheBeat)
{
    auto& frames = manualFrames();
    auto& pane = makeFx();
    pane.setSize (1100, pane.heightForWidth (1100));
    ui::TestWindow window (pane, 1100, pane.getHeight(), false);
    pane.pageShown();
    // The start sound's chorus and tape delay animate and the pane is feeding, so both rates have
    // timers running.
    ASSERT_TRUE (pane.chorus.isAnimating() && pane.analogDelay.isAnimating() && pane.isFeeding())
        << "the start sound's chorus and tape delay move";

    // A second of frames from a frame of both rates: 60 of each card and 30 of the feed, woken
    // together. Each framework timer of their own would wake its thread for every call.
    const auto requestsBefore = frames.source->requests.size();
    const auto start = frames.source->now;
    const auto woken = frames.runUntil (start + 1000);
    ASSERT_EQ (woken.size(), 60u);
    for (size_t i = 0; i < woken.size(); ++i)
        EXPECT_EQ (woken[i], start + ((std::int64_t) i * 1000 + 1059) / 60) << "frame " << i + 1 << " off the 60-Hz beat";
    // 60 calls from each of the two cards plus 30 from the feed: 150.
    EXPECT_EQ (frames.clock.framesCalled(), 150);
    EXPECT_EQ (frames.source->requests.size() - requestsBefore, 60u) << "one wake-up asked for each frame";
}

TEST_F (FxPage, TheAnimationsStopWhileTheWindowIsMinimisedAndStartAgainWhenItIsRestored)
{
    auto& pane = makeFx();
    pane.setSize (1100, pane.heightForWidth (1100));
    ui::TestWindow window (pane, 1100, pane.getHeight(), false);
    pane.pageShown();
    const auto animating = [&] { return pane.chorus.isAnimating() && pane.analogDelay.isAnimating() && pane.isFeeding(); };
    ASSERT_TRUE (ui::settleUntil (animating)) << "the start sound's chorus and tape delay move";

    // The restore below is not told to the page; it must notice the window's state by itself.
    setWindowManagerState (window.peer(), true);
    EXPECT_TRUE (ui::settleUntil ([&] { return ! pane.chorus.isAnimating() && ! pane.analogDelay.isAnimating() && ! pane.isFeeding(); }))
        << "nothing is painted for a minimised window";

    setWindowManagerState (window.peer(), false);
    EXPECT_TRUE (ui::settleUntil (animating)) << "the window was restored and told the page nothing";

    // A page hidden behind another tab stops (the cards at their next frame), and for good, until
    // it is shown again: no look at the window starts it while it stays hidden.
    pane.setVisible (false);
    EXPECT_TRUE (ui::settleUntil ([&] { return ! pane.chorus.isAnimating() && ! pane.isFeeding(); }));
    // Two window-check intervals, so any check of the window would have run while the page stays
    // hidden.
    ui::settle (2 * FxPane::kWindowCheckMs);
    EXPECT_FALSE (pane.chorus.isAnimating());
    EXPECT_FALSE (pane.isFeeding());
}

} // namespace
} // namespace mup::test
