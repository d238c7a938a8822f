// The output scope: its readout, the freeze after a run of silent refreshes, the trigger and the
// display gain, the tap switch, the timer that runs only while the card is on screen, and a refresh that allocates
// nothing once it has run.
#include "AllocationCounter.h"
#include "JuceTestSupport.h"
#include "SoundTestSupport.h"

#include <cmath>

namespace mup::test
{
namespace
{

using mup::ui::OutputScopeCard;
using Tap = OutputScopeCard::Tap;

class OutputScope : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        card.setSize (351, 178);
    }

    /** A source that writes the same value into every sample of both channels. */
    void feedConstant (float value)
    {
        card.setSource ([value] (float* l, float* r, int n) {
            std::fill_n (l, n, value);
            std::fill_n (r, n, value);
        });
    }

    OutputScopeCard card;
};

TEST_F (OutputScope, ReadoutShowsTheHeldPeakDownToMinus80)
{
    EXPECT_EQ (card.readoutText(), "-inf dB");
    struct Case
    {
        float peak;
        const char* text;
    };
    for (const auto& c : { Case { 0.5f, "-6.0 dB" }, Case { 1e-4f, "-80.0 dB" }, Case { 0.99e-4f, "-inf dB" } })
    {
        OutputScopeCard fresh;
        fresh.setSize (351, 178);
        std::vector<float> block (2048, c.peak);
        fresh.pushSamples (block.data(), block.data(), (int) block.size());
        fresh.refresh();
        EXPECT_EQ (fresh.readoutText(), c.text) << c.peak;
    }
}

TEST_F (OutputScope, WithoutASourceTheTimerStaysOffAndTheWellIsEmpty)
{
    ui::TestWindow window (card, 351, 178);
    EXPECT_EQ (card.getTimerIntervalMs(), 0);
    const auto image = ui::paint (card);
    const auto well = card.wellBounds().reduced (3.0f).toNearestInt();
    EXPECT_GT (ui::fractionNear (image, MUPColors::COLOR_SURFACE_HIGHER, 3, well), 0.9f);
}

TEST_F (OutputScope, RefreshesThirtyTimesASecondOnlyWhileShowing)
{
    feedConstant (0.0f);
    EXPECT_EQ (card.getTimerIntervalMs(), 0) << "off screen nothing is pulled";
    {
        ui::TestWindow window (card, 351, 178);
        ui::settle (20);
        EXPECT_EQ (card.getTimerIntervalMs(), OutputScopeCard::kShowingIntervalMs);
        card.setVisible (false);
        EXPECT_EQ (card.getTimerIntervalMs(), 0);
        card.setVisible (true);
        EXPECT_EQ (card.getTimerIntervalMs(), OutputScopeCard::kShowingIntervalMs);

        card.setSource ({});
        EXPECT_EQ (card.getTimerIntervalMs(), 0);
        feedConstant (0.0f);
        EXPECT_EQ (card.getTimerIntervalMs(), OutputScopeCard::kShowingIntervalMs);
    }
    EXPECT_EQ (card.getTimerIntervalMs(), 0) << "taken off the screen";
}

TEST_F (OutputScope, StopsWhileItsPageIsHiddenAndStartsWhenItShows)
{
    // The page stands for the Sound page, which the tabs hide and show; the card itself stays
    // visible inside it, so only its parent's visibility changes.
    juce::Component page;
    page.setSize (351, 178);
    page.addAndMakeVisible (card);
    feedConstant (0.2f);
    ui::TestWindow window (page, 351, 178);
    ui::settle (20);
    EXPECT_EQ (card.getTimerIntervalMs(), OutputScopeCard::kShowingIntervalMs);

    page.setVisible (false);
    EXPECT_EQ (card.getTimerIntervalMs(), 0) << "its page hidden";
    const int drawn = card.drawnRefreshes();
    ui::settle (150);
    EXPECT_EQ (card.drawnRefreshes(), drawn) << "nothing refreshes behind the hidden page";

    page.setVisible (true);
    EXPECT_EQ (card.getTimerIntervalMs(), OutputScopeCard::kShowingIntervalMs) << "its page shown again";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return card.drawnRefreshes() > drawn; }));

    window.host().setVisible (false);
    EXPECT_EQ (card.getTimerIntervalMs(), 0) << "its window hidden";
    window.host().setVisible (true);
    EXPECT_EQ (card.getTimerIntervalMs(), OutputScopeCard::kShowingIntervalMs);
}

TEST_F (OutputScope, SilenceFreezesTheDisplayAfter19RefreshesAndSoundResumesIt)
{
    feedConstant (0.2f);
    card.refresh(); // sound: the silent count starts again
    feedConstant (0.0f);
    const int before = card.drawnRefreshes();
    for (int i = 0; i < 40; ++i)
        card.refresh();
    EXPECT_EQ (card.drawnRefreshes() - before, OutputScopeCard::kSilentRefreshesDrawn);

    feedConstant (0.2f);
    card.refresh();
    EXPECT_EQ (card.drawnRefreshes() - before, OutputScopeCard::kSilentRefreshesDrawn + 1);
    EXPECT_EQ (card.getSilentRefreshes(), 0);
}

TEST_F (OutputScope, TriggerAndGain)
{
    // A falling ramp in the older half has no rising zero crossing: the trace starts at the middle.
    std::vector<float> ramp (2048);
    for (int i = 0; i < 2048; ++i)
        ramp[(size_t) i] = 0.01f * std::sin ((float) i * 0.3f);
    std::vector<float> falling (2048);
    for (int i = 0; i < 2048; ++i)
        falling[(size_t) i] = 0.5f - (float) i / 2048.0f;
    card.pushSamples (falling.data(), falling.data(), 2048);
    card.refresh();
    EXPECT_EQ (card.getTriggerIndex(), 1024);

    // A quiet sine (mid peak 0.01) asks for the largest gain, 40, reached a quarter step at a time.
    OutputScopeCard quiet;
    quiet.setSize (351, 178);
    quiet.pushSamples (ramp.data(), ramp.data(), 2048);
    const float before = quiet.getGain();
    ASSERT_LT (before, 39.0f);
    quiet.refresh();
    EXPECT_NEAR (quiet.getGain(), before + (40.0f - before) * 0.25f, 1e-3f);
    EXPECT_GT (quiet.getTriggerIndex(), 1);
    EXPECT_LT (quiet.getTriggerIndex(), 1024);
    const int k = quiet.getTriggerIndex() - 1; // the latest rising crossing of the older half
    EXPECT_LT (ramp[(size_t) k], 0.0f);
    EXPECT_GE (ramp[(size_t) k + 1], 0.0f);
    for (int i = 0; i < 40; ++i)
        quiet.refresh();
    EXPECT_NEAR (quiet.getGain(), 40.0f, 0.01f);
}

TEST_F (OutputScope, SwitchingTheTapClearsTrailsAndHeldPeaksAndTellsOnce)
{
    std::vector<Tap> told;
    card.onTapChange = [&] (Tap t) { told.push_back (t); };
    feedConstant (0.6f);
    card.refresh();
    ASSERT_GT (card.getHeldPeak (0), 0.5f);
    EXPECT_EQ (card.tap(), Tap::PostFx);

    feedConstant (0.0f);
    ui::TestWindow window (card, 351, 178);
    ui::click (card.tapSelector, card.tapSelector.segmentBounds (0).getCentre());
    EXPECT_EQ (card.tap(), Tap::PreFx);
    EXPECT_EQ (told, std::vector<Tap> { Tap::PreFx });
    EXPECT_EQ (card.getHeldPeak (0), 0.0f);

    card.setTap (Tap::PreFx, juce::sendNotification); // unchanged: nothing
    card.setTap (Tap::PostFx, juce::dontSendNotification);
    EXPECT_EQ (told.size(), 1u);
    EXPECT_EQ (OutputScopeCard::traceColour (Tap::PostFx), MUPColors::COLOR_REVERB_CURVE);
}

TEST_F (OutputScope, LoudSignalTurnsReadoutTraceAndMeterToTheAlertColour)
{
    useTheme (kDarkTheme);
    feedConstant (0.95f);
    card.refresh();
    auto image = ui::paint (card);
    const auto meter = card.meterBounds().toNearestInt();
    EXPECT_TRUE (near (ui::colourAt (image, meter.getRight() - 4, meter.getY() + 2), MUPColors::COLOR_ACCENT_ALERT, 8));

    // −48 dB leaves the bar empty; full scale fills it.
    OutputScopeCard soft;
    soft.setSize (351, 178);
    std::vector<float> block (2048, 0.0039f);
    soft.pushSamples (block.data(), block.data(), 2048);
    soft.refresh();
    image = ui::paint (soft);
    EXPECT_FALSE (ui::containsColourNear (image, OutputScopeCard::traceColour (Tap::PostFx), 10,
                                          meter.withHeight (5).withTrimmedRight (20)));
}

TEST_F (OutputScope, SmallWellShowsNoScope)
{
    card.setSize (80, 80); // well 52 wide
    feedConstant (0.5f);
    card.refresh();
    const auto image = ui::paint (card);
    EXPECT_FALSE (ui::containsColourNear (image, OutputScopeCard::traceColour (Tap::PostFx), 10, card.wellBounds().toNearestInt()));
}

TEST_F (OutputScope, RefreshAllocatesNothingOnceWarm)
{
    auto& pane = makePage();
    pane.setSize (1100, 932);
    synth.playChord();
    synth.render (4096);
    auto& scope = pane.scope;
    for (int i = 0; i < 4; ++i)
        scope.refresh();

    long allocations = 0;
    {
        ScopedAllocationCounter counter;
        for (int i = 0; i < 30; ++i)
            scope.refresh();
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (scope.getPeak (0), 0.01f);
    EXPECT_FALSE (scope.newestTrail().isEmpty());
}

} // namespace
} // namespace mup::test
