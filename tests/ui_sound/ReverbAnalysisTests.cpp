// The reverb card's study of its impulse response, and its worker: render lengths and result shapes,
// the first picture studied at once, knob sweeps that coalesce into few studies ending at the final
// settings, the synchronous fallback when no thread can be started, and a card destroyed while its
// worker studies (run under a sanitizer too).
#include "SoundTestSupport.h"
#include "ui/sound/ReverbCard.h"

#include <chrono>
#include <thread>

namespace mup::test
{
namespace
{

using mup::ui::ReverbCard;
using ReverbAnalysis = ui::UiTest;

/** Runs the message loop until the card's results match its knobs, or a generous time has passed. */
bool waitUntilCurrent (ReverbCard& card)
{
    return ui::settleUntil ([&] { return ! card.isWaitingForResult() && ! card.isStale(); });
}

TEST_F (ReverbAnalysis, RenderLengthsAndResultShapes)
{
    mup::dsp::Reverb reverb;
    reverb.prepare (ReverbCard::kAnalysisRate);
    struct Case
    {
        ReverbCard::Settings settings;
        float seconds;
        int samples;
    };
    const Case cases[] = {
        { { 60.0, 20.0, 250.0, 7000.0, 120.0 }, 14.0f, 482048 },
        { { 60.0, 0.3, 0.0, 7000.0, 120.0 }, 1.5f, 38048 },
        { { 60.0, 2.5, 20.0, 7000.0, 120.0 }, 3.145f, (int) (3.77f * 24000.0f) + 2048 },
    };
    for (const auto& c : cases)
    {
        const auto a = ReverbCard::computeAnalysis (reverb, c.settings, c.seconds);
        EXPECT_EQ (a.renderedSamples, c.samples) << c.settings.decaySeconds;
        ASSERT_EQ (a.envelopeLeft.size(), 240u);
        ASSERT_EQ (a.envelopeRight.size(), 240u);
        ASSERT_EQ (a.brightness.size(), 240u);
        ASSERT_EQ (a.slices.size(), 24u);
        float loudest = -1000.0f, loudestBand = -1000.0f;
        for (size_t i = 0; i < 240; ++i)
        {
            loudest = std::max ({ loudest, a.envelopeLeft[i], a.envelopeRight[i] });
            EXPECT_GE (a.brightness[i], 0.0f);
            EXPECT_LE (a.brightness[i], 1.0f);
        }
        EXPECT_FLOAT_EQ (loudest, 0.0f) << "the envelopes are relative to the loudest window";
        for (const auto& slice : a.slices)
        {
            ASSERT_EQ (slice.size(), 56u);
            for (float v : slice)
                loudestBand = std::max (loudestBand, v);
        }
        EXPECT_LE (loudestBand, 0.0f);
        EXPECT_GT (loudestBand, -3.0f) << "smoothing takes at most a little off the loudest band";
        // The tail is louder after 1.5 s than at 20 s.
        EXPECT_GT (a.slices[12][20], a.slices.back()[20]);
    }

    // A short render leaves the last slice (at 20 s) silent: one flat level.
    const auto shortTail = ReverbCard::computeAnalysis (reverb, cases[1].settings, cases[1].seconds);
    const auto& last = shortTail.slices.back();
    for (float v : last)
        EXPECT_FLOAT_EQ (v, last.front());
    EXPECT_NEAR (ReverbCard::waterfallSliceSeconds (23), 20.0f, 1e-4f);
    EXPECT_NEAR (ReverbCard::waterfallSliceSeconds (1), 0.026f, 0.001f);
}

TEST_F (ReverbAnalysis, FirstPictureIsStudiedAtOnceAndLaterOnesOnTheWorker)
{
    ReverbCard card;
    ui::TestWindow window (card, 820, 336);
    ui::paint (card);
    EXPECT_EQ (card.synchronousStudies(), 1);
    EXPECT_TRUE (card.hasResults());
    EXPECT_FALSE (card.isStale());
    EXPECT_FALSE (card.isWorkerRunning());

    card.decayKnob.setValue (5.0, juce::sendNotificationSync);
    ui::paint (card);
    EXPECT_TRUE (card.isWorkerRunning());
    EXPECT_EQ (card.synchronousStudies(), 1);
    ASSERT_TRUE (waitUntilCurrent (card));
    EXPECT_EQ (card.getAnalysedSettings().decaySeconds, 5.0);
    EXPECT_GE (card.workerStudies(), 1);
}

TEST_F (ReverbAnalysis, KnobSweepCoalescesAndEndsAtTheFinalSettings)
{
    ReverbCard card;
    ui::TestWindow window (card, 820, 336);
    card.refreshAnalysis();
    constexpr int kChanges = 60;
    for (int i = 0; i < kChanges; ++i)
    {
        card.decayKnob.setValue (2.0 + 0.25 * i, juce::sendNotificationSync);
        card.refreshAnalysis();
    }
    ASSERT_TRUE (waitUntilCurrent (card));
    EXPECT_LT (card.workerStudies(), kChanges / 4) << "requests made during a study collapse";
    EXPECT_EQ (card.getAnalysedSettings(), card.settings()) << "the last settings are always studied";
    EXPECT_EQ (card.synchronousStudies(), 1);
}

TEST_F (ReverbAnalysis, NotShowingStudiesAtOnce)
{
    ReverbCard card;
    card.setSize (820, 336);
    card.refreshAnalysis();
    card.sizeKnob.setValue (20.0, juce::dontSendNotification);
    EXPECT_TRUE (card.isStale()) << "values shown without notification still differ from the study";
    ui::paint (card);
    EXPECT_EQ (card.synchronousStudies(), 2);
    EXPECT_FALSE (card.isStale());
    EXPECT_FALSE (card.isWorkerRunning());
}

TEST_F (ReverbAnalysis, WithoutAWorkerEveryStudyRunsAtOnce)
{
    ReverbCard::failWorkerStartForTesting = true;
    {
        ReverbCard card;
        ui::TestWindow window (card, 820, 336);
        card.refreshAnalysis();
        for (int i = 0; i < 3; ++i)
        {
            card.decayKnob.setValue (3.0 + i, juce::sendNotificationSync);
            card.refreshAnalysis();
            EXPECT_FALSE (card.isStale()) << i;
            EXPECT_FALSE (card.isWaitingForResult());
        }
        EXPECT_FALSE (card.isWorkerRunning());
        EXPECT_EQ (card.synchronousStudies(), 4);
        EXPECT_EQ (card.getAnalysedSettings().decaySeconds, 5.0);
    }
    ReverbCard::failWorkerStartForTesting = false;
}

TEST_F (ReverbAnalysis, DestroyedWhileTheWorkerStudiesLeavesNothingBehind)
{
    for (int round = 0; round < 3; ++round)
    {
        auto card = std::make_unique<ReverbCard>();
        {
            ui::TestWindow window (*card, 820, 336);
            card->refreshAnalysis();
            // The longest study there is, then gone while it runs.
            card->decayKnob.setValue (20.0, juce::sendNotificationSync);
            card->preDelayKnob.setValue (250.0, juce::sendNotificationSync);
            card->refreshAnalysis();
            ASSERT_TRUE (card->isWorkerRunning());
            std::this_thread::sleep_for (std::chrono::milliseconds (round * 5));
            card.reset();
        }
        // Any result posted after the card went finds no card.
        ui::settle (50);
    }
}

} // namespace
} // namespace mup::test
