// The FX page's cards on their own: the digital delay's synced and free times and echoes, the plot
// drag; the analog delay's repeat levels and input waves; the chorus voices; the reverb's texts,
// plot drags and room; how their animations are paced.
#include "SoundTestSupport.h"
#include "platform/Clock.h"
#include "ui/controls/FramePacer.h"
#include "ui/sound/AnalogDelayCard.h"
#include "ui/sound/ChorusCard.h"
#include "ui/sound/DigitalDelayCard.h"
#include "ui/sound/ReverbCard.h"

#include <limits>

namespace mup::test
{
namespace
{

using FxCards = ui::UiTest;
using mup::ui::DigitalDelayCard;

// A new digital delay is synced. Its 0.375 s time is what a dotted eighth lasts at 120 BPM.
TEST_F (FxCards, DelayNewCardIsSyncedWithSevenEchoes)
{
    DigitalDelayCard card;
    EXPECT_TRUE (card.isSynced());
    EXPECT_EQ (card.timeKnob.valueText(), "1/8 D");
    EXPECT_DOUBLE_EQ (card.timeSeconds(), 0.375);
    const auto echoes = card.echoes();
    ASSERT_EQ (echoes.size(), 7u);
    // Echo k sits at (k + 1) × 0.375 s, so the seventh is at 2.625 s. Its level 0.015625 is 1/64,
    // two to the minus sixth.
    EXPECT_FLOAT_EQ (echoes[0].seconds, 0.375f);
    EXPECT_FLOAT_EQ (echoes[6].seconds, 2.625f);
    EXPECT_FLOAT_EQ (echoes[6].level, 0.015625f);
    EXPECT_FALSE (echoes[0].right);
    EXPECT_TRUE (echoes[1].right) << "ping-pong puts the even echoes right";

    // Zero feedback leaves only the first echo.
    card.feedbackKnob.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (card.echoes().size(), 1u);
    // At the highest feedback the echoes stop no later than 3 s.
    card.feedbackKnob.setValue (95.0, juce::dontSendNotification);
    EXPECT_LE (card.echoes().back().seconds, 3.0f);
    EXPECT_GT (card.echoes().back().seconds, 2.6f);

    // At 20 BPM a beat lasts 3 s, so the first echo at 6 s already lies outside and no echo is
    // listed.
    card.setTempo (20.0);
    card.timeKnob.setValue (7.0, juce::dontSendNotification);
    EXPECT_TRUE (card.echoes().empty()) << "1/2 at 20 BPM lasts 6 s";
}

// Leaving sync keeps the current time as the free time. A later trip through sync gives it back
// unchanged.
TEST_F (FxCards, DelaySyncRoundTripKeepsTheFreeTime)
{
    DigitalDelayCard card;
    int changes = 0;
    card.onChange = [&] { ++changes; };
    // A right click on the time knob leaves sync, puts the synced 375 ms on the knob and reports
    // one change.
    card.timeKnob.onRightClick();
    EXPECT_FALSE (card.isSynced());
    EXPECT_DOUBLE_EQ (card.timeKnob.getValue(), 375.0);
    EXPECT_EQ (changes, 1);

    // At 60 BPM an eighth triplet lasts 1/3 s. 0.375 s is 1.125 times that.
    card.setTempo (60.0);
    card.setSync (true, juce::dontSendNotification);
    EXPECT_EQ (card.timeKnob.valueText(), "1/8 T") << "the nearest division on a logarithmic scale";
    EXPECT_NEAR (card.timeSeconds(), 1.0 / 3.0, 1e-9);
    card.setSync (false, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (card.timeKnob.getValue(), 375.0);
    // The quiet setSync calls add no change.
    EXPECT_EQ (changes, 1);
}

// A drag outside the plot clamps both time and feedback. Free time runs from 20 ms at the left
// edge to 1500 ms at the right.
TEST_F (FxCards, DelayPlotDragSetsTimeAndWholeFeedback)
{
    DigitalDelayCard card;
    card.setSize (440, 332);
    const auto area = card.plotArea();
    // The point above and right of the plot sets the longest time and the top feedback of 95.
    card.dragTo ({ area.getRight() + 50.0f, area.getY() - 40.0f });
    EXPECT_EQ (card.timeKnob.valueText(), "1/2") << "synced: the nearest division in seconds to 1.5 s";
    EXPECT_DOUBLE_EQ (card.feedbackKnob.getValue(), 95.0);

    card.setSync (false, juce::dontSendNotification);
    card.dragTo ({ area.getX() - 20.0f, area.getCentreY() });
    EXPECT_DOUBLE_EQ (card.timeKnob.getValue(), 20.0);
    card.dragTo ({ area.getRight(), area.getCentreY() });
    EXPECT_DOUBLE_EQ (card.timeKnob.getValue(), 1500.0);
    // A drag leaves the feedback a whole number.
    EXPECT_EQ (card.feedbackKnob.getValue(), std::round (card.feedbackKnob.getValue()));
}

// No more than 32 hits are kept. An echo glows only once its delay has passed since a hit.
TEST_F (FxCards, DelayHitsAreCappedAndGlowWanesWithAge)
{
    DigitalDelayCard card;
    for (int i = 0; i < 33; ++i)
        card.noteHit (0.8f);
    EXPECT_EQ (card.getHits().size(), 32u);
    // Index 0 glows at once with the fresh hits' 0.8.
    EXPECT_NEAR (card.echoGlow (0), 0.8f, 0.05f);
    EXPECT_FLOAT_EQ (card.echoGlow (1), 0.0f) << "the first echo is still 0.375 s away";
    // An index past the echoes gives no glow.
    EXPECT_FLOAT_EQ (card.echoGlow (99), 0.0f);
}

// Repeat levels start at 1 and fall faster at lower feedback. Freeze slows the fall. At 110 % the
// levels settle instead of dying away. No case lists more than 14 levels.
TEST_F (FxCards, AnalogRepeatLevelsFollowFeedbackAndFreeze)
{
    mup::ui::AnalogDelayCard card;
    struct Case
    {
        double feedback;
        bool freeze;
        std::vector<float> first;
        size_t count;
    };
    // Each row gives a feedback, a freeze state, the leading levels and the number of levels
    // expected.
    const Case cases[] = {
        { 0.0, false, { 1.0f }, 1 },
        { 50.0, false, { 1.0f, 0.451f, 0.221f, 0.110f, 0.055f }, 5 },
        { 60.0, false, { 1.0f, 0.520f, 0.299f, 0.177f, 0.106f, 0.063f }, 6 },
        { 60.0, true, { 1.0f, 0.711f, 0.586f }, 14 },
        { 110.0, false, { 1.0f }, 14 },
    };
    for (const auto& c : cases)
    {
        card.feedbackKnob.setValue (c.feedback, juce::dontSendNotification);
        card.freezeSwitch.setToggleState (c.freeze, juce::dontSendNotification);
        const auto levels = card.repeatLevels();
        ASSERT_EQ (levels.size(), c.count) << c.feedback;
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_NEAR (levels[i], c.first[i], 0.001f) << c.feedback << " level " << i;
    }
    // Freeze is cleared while the feedback is still 110 from the last row.
    card.freezeSwitch.setToggleState (false, juce::dontSendNotification);
    EXPECT_NEAR (card.repeatLevels().back(), 0.45f, 0.02f) << "110 % settles instead of dying away";
}

// An input wave replaces the built-in one only if it is present, long enough and loud enough. A
// wave that is taken is halved to 1024 samples and scaled to a peak of 0.85.
TEST_F (FxCards, AnalogInputWaveIsResampledAndRejectsQuietOrShortInput)
{
    mup::ui::AnalogDelayCard card;
    const auto builtIn = card.getInputWave();
    std::vector<float> quiet (512, 0.01f), shortInput (8, 0.5f);
    // A null pointer, 8 samples and a level of 0.01 are each rejected, so the built-in wave stays.
    card.setInputWave (nullptr, 1024);
    card.setInputWave (shortInput.data(), 8);
    card.setInputWave (quiet.data(), 512);
    EXPECT_EQ (card.getInputWave(), builtIn);

    std::vector<float> ramp (2048);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 2048.0f;
    card.setInputWave (ramp.data(), 2048);
    ASSERT_EQ (card.getInputWave().size(), 1024u);
    // The scale comes from the input's own peak, ramp[2047]. The kept samples stop at ramp[2046],
    // so their peak stays just under 0.85.
    const float scale = 0.85f / ramp.back();
    EXPECT_FLOAT_EQ (card.getInputWave()[1], ramp[2] * scale) << "every second sample";
    EXPECT_FLOAT_EQ (card.getInputWave()[1023], ramp[2046] * scale);

    // Repeats are renormalised to the front wave's peak.
    const auto& waves = card.repeatWaves();
    ASSERT_GT (waves.size(), 1u);
    auto peakOf = [] (const std::vector<float>& wave) {
        float peak = 0.0f;
        for (float s : wave)
            peak = std::max (peak, std::abs (s));
        return peak;
    };
    EXPECT_NEAR (peakOf (waves.back()), peakOf (waves.front()), 1e-4f);
}

// The chorus holds 2 to 4 voices, spread evenly between pans of −0.7 and 0.7 in proportion to
// width. Its phase wraps into [0, 1).
TEST_F (FxCards, ChorusVoicesPansAndPhase)
{
    mup::ui::ChorusCard card;
    EXPECT_EQ (card.voices(), 3);
    // Asking for 1 voice gives 2, and asking for 9 gives 4.
    card.setVoices (1, juce::dontSendNotification);
    EXPECT_EQ (card.voices(), 2);
    EXPECT_FLOAT_EQ (card.voicePan (0), -0.7f);
    EXPECT_FLOAT_EQ (card.voicePan (1), 0.7f);
    card.setVoices (9, juce::dontSendNotification);
    EXPECT_EQ (card.voices(), 4);
    // Four voices step by 1.4 / 3 ≈ 0.4667 from −0.7, so the middle two sit at ∓0.2333.
    EXPECT_NEAR (card.voicePan (1), -0.2333f, 1e-4f);
    EXPECT_NEAR (card.voicePan (2), 0.2333f, 1e-4f);
    card.widthKnob.setValue (0.0, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (card.voicePan (3), 0.0f);

    // 2.25 wraps to 0.25, and −0.25 wraps to 0.75.
    card.setPhase (2.25);
    EXPECT_DOUBLE_EQ (card.getPhase(), 0.25);
    card.setPhase (-0.25);
    EXPECT_DOUBLE_EQ (card.getPhase(), 0.75);
}

// The animation advances by the clock's time since the last tick, not by the number of ticks. One
// step counts for at most 0.1 s.
TEST_F (FxCards, ChorusAnimationStepsWithTheClock)
{
    mup::platform::ManualClock clock;
    // The manual clock is installed for this scope, so time moves only when the test advances it.
    mup::platform::ScopedClock steppedClock { clock };
    mup::ui::ChorusCard card;
    // The window puts the card on screen so its animation timer can tick.
    ui::TestWindow window (card, 440, 332);
    card.rateKnob.setValue (0.5, juce::dontSendNotification);
    card.setPhase (0.0);
    card.setAnimated (true);
    ASSERT_TRUE (card.isAnimating());

    ui::settle (60);
    EXPECT_DOUBLE_EQ (card.getPhase(), 0.0) << "ticks while no time passes leave the phase";

    // The next tick after each step of the clock takes the whole step.
    clock.advanceMilliseconds (40.0);
    ASSERT_TRUE (ui::settleUntil ([&] { return card.getPhase() != 0.0; })) << "no tick";
    // 0.04 s at 0.5 Hz adds 0.02 of a cycle.
    EXPECT_NEAR (card.getPhase(), 0.02, 1e-9) << "40 ms at 0.5 Hz";

    card.noteHit (1.0f);
    clock.advanceMilliseconds (1000.0);
    ASSERT_TRUE (ui::settleUntil ([&] { return card.getPhase() > 0.03; })) << "no tick";
    // The 1000 ms step counts as 0.1 s: 0.1 × 0.5 = 0.05, which added to 0.02 gives 0.07.
    EXPECT_NEAR (card.getPhase(), 0.07, 1e-9) << "a stall counts as a tenth of a second at most";
    EXPECT_NEAR (card.getHitLevel(), 0.75f, 1e-6f) << "the hit fades by the same step";
}

// The animated cards keep their own rate while their paint is cheap and slow down when it is dear,
// so that a slow paint cannot keep the message thread from the window's keys and clicks.
TEST_F (FxCards, AnimationFramesWaitLongerWhenPaintingIsDear)
{
    // Each row lists paint times in ms, given in order, and the frame interval the pacer should
    // then choose.
    struct Case
    {
        const char* what;
        std::vector<double> paints;
        int expectedMs;
    };
    // At 60 frames a second the base interval is 16 ms. In the rows that slow down, the results
    // are eight times 5 ms and 75 ms, and the 2000 ms ceiling when paints take 900 ms.
    const Case cases[] = {
        { "never painted", {}, 16 },
        { "cheap paints", { 2.0, 3.0, 2.5 }, 16 },
        { "a quarter of a frame", { 4.0, 4.0 }, 16 },
        { "one dear paint among cheap ones", { 3.0, 70.0 }, 16 },
        { "the first paint of the page, then cheap ones", { 70.0, 3.0 }, 16 },
        { "dear paints", { 75.0, 80.0 }, 600 },
        { "dear, then cheap again", { 75.0, 80.0, 3.0, 3.0 }, 16 },
        { "just over a quarter", { 5.0, 5.0 }, 40 },
        { "paints slower than any frame", { 900.0, 900.0 }, 2000 },
        { "a broken reading is ignored", { 3.0, 3.0, -1.0, std::numeric_limits<double>::quiet_NaN() }, 16 },
    };
    for (const auto& c : cases)
    {
        mup::ui::controls::FramePacer pacer (60);
        for (const double ms : c.paints)
            pacer.notePaint (ms);
        EXPECT_EQ (pacer.intervalMs(), c.expectedMs) << c.what;
    }

    // An empty timer whose interval the pacer can set.
    struct Ticker : juce::Timer
    {
        void timerCallback() override {}
    } ticker;
    mup::ui::controls::FramePacer pacer (60);
    // pace() does nothing to a timer that is not running.
    pacer.pace (ticker);
    EXPECT_FALSE (ticker.isTimerRunning()) << "a stopped timer stays stopped";
    pacer.start (ticker);
    EXPECT_EQ (ticker.getTimerInterval(), 16);
    pacer.notePaint (50.0);
    pacer.notePaint (50.0);
    pacer.pace (ticker);
    // Two 50 ms paints stretch the running timer to 400 ms.
    EXPECT_EQ (ticker.getTimerInterval(), 400);
    pacer.notePaint (2.0);
    // One cheap paint brings it back to the base 16 ms.
    pacer.pace (ticker);
    EXPECT_EQ (ticker.getTimerInterval(), 16);
}

// Quiet setters never raise onChange, and each notifying edit raises it exactly once.
TEST_F (FxCards, ChorusEditsReportOnceAndQuietSetsNever)
{
    mup::ui::ChorusCard card;
    int changes = 0;
    card.onChange = [&] { ++changes; };
    card.rateKnob.setValue (1.0, juce::dontSendNotification);
    card.setVoices (4, juce::dontSendNotification);
    EXPECT_EQ (changes, 0);
    card.rateKnob.setValue (2.0, juce::sendNotificationSync);
    card.setVoices (2, juce::sendNotificationSync);
    EXPECT_EQ (changes, 2);
}

// Decay text drops the decimal at 12 s. Room text gives three dimensions in metres for a size, and
// targetScale starts at 0.25 for size 0.
TEST_F (FxCards, ReverbTexts)
{
    mup::ui::ReverbCard card;
    card.decayKnob.setValue (2.5, juce::dontSendNotification);
    EXPECT_EQ (card.decayKnob.valueText(), "2.5 s");
    card.decayKnob.setValue (12.0, juce::dontSendNotification);
    EXPECT_EQ (card.decayKnob.valueText(), "12 s");
    card.sizeKnob.setValue (60.0, juce::dontSendNotification);
    EXPECT_EQ (card.roomText(), "12 x 8 x 4.5 m");
    card.sizeKnob.setValue (33.0, juce::dontSendNotification);
    EXPECT_TRUE (card.roomText().startsWith ("7.95 x ")) << card.roomText();
    EXPECT_FLOAT_EQ (mup::ui::ReverbCard::targetScale (0.0), 0.25f);
}

// In the waterfall view, decay scales by two for every 150 px of drag. The offsets count from the
// press point, not from the last drag.
TEST_F (FxCards, ReverbPlotDrags)
{
    mup::ui::ReverbCard card;
    card.setSize (820, 336);
    int changes = 0;
    card.onChange = [&] { ++changes; };
    const auto plot = card.getPlotBounds().toFloat();
    const auto start = plot.getCentre();

    // Waterfall: every 150 px doubles or halves the decay.
    card.decayKnob.setValue (2.5, juce::dontSendNotification);
    card.mouseDown (mouseAt (card, start, leftButton));
    card.mouseDrag (mouseAt (card, start + juce::Point<float> (150.0f, 0.0f), leftButton, start, true));
    EXPECT_NEAR (card.decayKnob.getValue(), 5.0, 1e-9);
    // 300 px to the left is two halvings: 2.5 / 4 = 0.625.
    card.mouseDrag (mouseAt (card, start - juce::Point<float> (300.0f, 0.0f), leftButton, start, true));
    EXPECT_NEAR (card.decayKnob.getValue(), 0.625, 1e-9);
    // 3000 px would be twenty halvings, so the decay clamps at the knob's minimum.
    card.mouseDrag (mouseAt (card, start - juce::Point<float> (3000.0f, 0.0f), leftButton, start, true));
    EXPECT_NEAR (card.decayKnob.getValue(), card.decayKnob.getMinimum(), 1e-6);
    card.mouseUp (mouseAt (card, start, leftButton, start, true));
    EXPECT_GE (changes, 3);

    // Room: Size follows the pointer across the plot.
    card.setView (mup::ui::ReverbCard::View::Room, juce::dontSendNotification);
    // A press at the plot's right edge alone sets size 100.
    card.mouseDown (mouseAt (card, { plot.getRight() - 1.0f, start.y }, leftButton));
    EXPECT_DOUBLE_EQ (card.sizeKnob.getValue(), 100.0);
    card.mouseUp (mouseAt (card, start, leftButton));

    // A press outside the plot starts no drag.
    card.mouseDown (mouseAt (card, { 5.0f, 5.0f }, leftButton));
    EXPECT_FALSE (card.isDragging());
}

// Below some width the reverb switches to mini knobs and stacks them 42 px apart instead of in one
// row.
TEST_F (FxCards, ReverbLaysOutMiniKnobsWhenNarrow)
{
    mup::ui::ReverbCard card;
    card.setSize (820, 336);
    EXPECT_EQ (card.sizeKnob.getY(), card.mixKnob.getY());
    EXPECT_FALSE (card.sizeKnob.isMini());
    card.setSize (507, 336);
    EXPECT_TRUE (card.sizeKnob.isMini());
    EXPECT_EQ (card.dampingKnob.getY() - card.sizeKnob.getY(), 42);
}

} // namespace
} // namespace mup::test
