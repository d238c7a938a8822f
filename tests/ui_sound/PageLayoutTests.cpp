// The page's card grid and the voice-stage drag: the columns at a wide and a narrow width, the
// height the scroll page gets, and dragging the Distortion card over the Filter card.
#include "SoundTestSupport.h"

namespace mup::test
{
namespace
{

using PageLayout = SoundTest;

TEST_F (PageLayout, ColumnsAt1100)
{
    auto& pane = makePage();
    // Content width is 1100 minus 16 on each side, 1068; the list gives the stage ids in
    // processing order, so it decides which stage slot lands left.
    const auto layout = pane.layoutFor (1100, { 0, 1, 2 });
    EXPECT_EQ (layout.presetCard, juce::Rectangle<int> (16, 0, 1068, 56));
    // The left column is max((1068 - 16) * 2 / 3, 642) = 701; the right column gets the remaining
    // 1068 - 701 - 16 = 351 and starts at 16 + 701 + 16 = 733.
    EXPECT_EQ (layout.oscillators, juce::Rectangle<int> (16, 72, 701, 308)); // L = 701
    EXPECT_EQ (layout.play.getX(), 733);
    EXPECT_EQ (layout.play.getWidth(), 351);
    EXPECT_EQ (layout.play, juce::Rectangle<int> (733, 72, 351, 114));
    // Play and glide stack in the right column with a 16 gap: 72 + 114 + 16 = 202, and 202 + 178 =
    // 380 matches the oscillators' bottom.
    EXPECT_EQ (layout.glide, juce::Rectangle<int> (733, 202, 351, 178));
    // The two envelopes split the left column's 701 as 342 + 16 + 343, one row below 380 + 16.
    EXPECT_EQ (layout.volumeEnvelope, juce::Rectangle<int> (16, 396, 342, 178));
    EXPECT_EQ (layout.filterEnvelope, juce::Rectangle<int> (374, 396, 343, 178));
    EXPECT_EQ (layout.scope, juce::Rectangle<int> (733, 396, 351, 178));
    // The stages row starts at 396 + 178 + 16 = 590, and two cards of 526 share 1068 with one 16
    // gap; stage 2 gets no rectangle.
    EXPECT_EQ (layout.stages[0], juce::Rectangle<int> (16, 590, 526, 326)); // processed first: left
    EXPECT_EQ (layout.stages[1], juce::Rectangle<int> (558, 590, 526, 326));
    EXPECT_TRUE (layout.stages[2].isEmpty());
    // The total is the stages' bottom, 590 + 326; the page's own height adds a bottom margin of 16
    // on top of it.
    EXPECT_EQ (layout.totalHeight, 916);

    // Swapping the first two ids swaps only the stage cards' x positions, not their size or row.
    const auto swapped = pane.layoutFor (1100, { 1, 0, 2 });
    EXPECT_EQ (swapped.stages[1].getX(), 16);
    EXPECT_EQ (swapped.stages[0].getX(), 558);

    // The height the layout computes holds, at the natural width too.
    EXPECT_EQ (pane.heightForWidth (1100), 932);
    EXPECT_EQ (pane.naturalHeight(), 932);
}

TEST_F (PageLayout, NarrowPageStacksTheOscillatorsInsteadOfSqueezingThem)
{
    auto& pane = makePage();
    for (const int width : { 591, 560, 400 })
    {
        // At 591 the card width is 559, one under the 560 needed for side-by-side panels.
        const auto layout = pane.layoutFor (width, { 1, 0, 2 });
        const int cw = width - 32;
        EXPECT_EQ (layout.oscillators.getWidth(), cw) << width;
        EXPECT_EQ (layout.oscillators.getHeight(), 602) << width; // both panels, one above the other
        // With the oscillators stacked, one 178-high row sits between them and the stages, so the
        // first stage (id 1 here) starts at 884.
        EXPECT_EQ (layout.stages[1].getY(), 72 + 602 + 16 + 178 + 16) << width;
        // The play card may end up with a zero or odd x here, but never a negative right edge.
        EXPECT_GE (layout.play.getX() + layout.play.getWidth(), 0);
    }
    // From a card width of 560 on, the panels stand side by side again.
    pane.setSize (592, pane.heightForWidth (592));
    // pane.setSize lays out the real child components, so these checks go through the oscillator
    // panels' own layout rather than layoutFor.
    EXPECT_EQ (pane.oscillators.getWidth(), 560);
    EXPECT_EQ (pane.oscillators.osc2.getY(), pane.oscillators.osc1.getY());
    EXPECT_LT (pane.oscillators.getHeight(), 602);

    pane.setSize (500, pane.heightForWidth (500));
    // Stacked panels keep equal widths and a 14-pixel gap, narrower than the page's 16.
    EXPECT_EQ (pane.oscillators.osc2.getY(), pane.oscillators.osc1.getBottom() + 14);
    EXPECT_EQ (pane.oscillators.osc1.getWidth(), pane.oscillators.osc2.getWidth());
}

TEST_F (PageLayout, PlayCardTakesTwoRowsWhenItsSwitchesDoNotFit)
{
    auto& pane = makePage();
    // Just wide enough for the left column's minimum: the right column is too narrow for one row.
    const auto layout = pane.layoutFor (940, { 1, 0, 2 });
    const int cw = 940 - 32;
    // At 940 the card width is 908 and (908 - 16) * 2 / 3 = 594, so the 642 minimum wins and the
    // right column is left with 250.
    const int left = std::max ((cw - 16) * 2 / 3, 642);
    // The switches must fit in the right column less 44 of padding, 222 here, with 24 between
    // them; the assert guards that this width really forces two rows.
    const bool twoRows = pane.play.rootBass.naturalWidth() + pane.play.limitVoices.naturalWidth() + 24 > cw - left - 44;
    ASSERT_TRUE (twoRows);
    EXPECT_EQ (layout.play.getHeight(), 126);
    // The left column grows to match the right one: the two-row play card (126) plus the 16 gap
    // and the 178 glide, so 320 instead of 308.
    EXPECT_EQ (layout.oscillators.getHeight(), 126 + 194);
    // 916 + (320 - 308) = 928: only the first row grows, and every row below moves down by 12.
    EXPECT_EQ (layout.totalHeight, 928);

    pane.play.setSize (layout.play.getWidth(), layout.play.getHeight());
    // On its own the two-row play card puts the second switch 34 below the first.
    EXPECT_EQ (pane.play.limitVoices.getY(), pane.play.rootBass.getY() + 34);
}

TEST_F (PageLayout, CardsAreShadowedButThePresetBarIsNot)
{
    useTheme (kDarkTheme);
    auto& pane = makePage();
    pane.setSize (1100, pane.heightForWidth (1100));
    juce::Component bar;
    pane.setPresetBar (&bar);
    // The bar is the preset card (16, 0, 1068, 56) inset by 14 on every side, and it is marked so
    // that it casts no shadow of its own.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (30, 14, 1040, 28));
    EXPECT_TRUE ((bool) bar.getProperties()["noShadow"]);

    auto image = ui::paint (pane);
    const auto glide = pane.glide.getBounds();
    // The flat shadow shows to the right of and below each card.
    EXPECT_TRUE (near (ui::colourAt (image, glide.getRight() + 2, glide.getY() + 20), MUPColors::COLOR_BORDER, 6));
    EXPECT_TRUE (near (ui::colourAt (image, glide.getX() + 20, glide.getBottom() + 2), MUPColors::COLOR_BORDER, 6));
    EXPECT_TRUE (near (ui::colourAt (image, 1, 1), MUPColors::COLOR_WINDOW, 4));
    // The preset card is drawn under the bar with its shadow.
    EXPECT_TRUE (near (ui::colourAt (image, 20, 48), MUPColors::COLOR_SURFACE, 4));
    // 1086 is two pixels past the preset card's right edge at 1084, where its flat shadow lies.
    EXPECT_TRUE (near (ui::colourAt (image, 1086, 30), MUPColors::COLOR_BORDER, 6));

    pane.setPresetBar (nullptr);
    // Taking the bar away also removes it from the page, and the preset card is then not painted
    // at all.
    EXPECT_EQ (bar.getParentComponent(), nullptr);
    image = ui::paint (pane);
    EXPECT_TRUE (near (ui::colourAt (image, 20, 48), MUPColors::COLOR_WINDOW, 4)); // no chrome without a bar
}

class StageDrag : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        auto& pane = makePage();
        pane.loadSynthPrefs();
        // The stored prefs are loaded first, then forced to the default order and written at once,
        // so no save is pending when a test starts.
        auto p = pane.capturePresetState();
        p.fx_order = { 0, 1, 2 };
        pane.applyPresetState (p);
        pane.persistNow();
        pane.setSize (1100, 932);
        // A real window is needed for mouse events and animations; TearDown drops it before the
        // base class tears down the page.
        window = std::make_unique<ui::TestWindow> (pane, 1100, 932);
        synth.render();
    }

    void TearDown() override
    {
        window.reset();
        SoundTest::TearDown();
    }

    /** Waits until the card animations have finished. */
    static void settleAnimations()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        EXPECT_TRUE (ui::settleUntil ([&] { return ! animator.isAnimating(); })) << "the cards never came to rest";
    }

    /** Drags a stage card by its order handle, in page coordinates. */
    void dragHandle (int stage, juce::Point<int> by)
    {
        // The drag starts from the order handle's centre, mapped into page coordinates, and moves
        // in ten equal steps before the release.
        auto& handle = page->fxCard (stage).orderHandle;
        const auto from = page->getLocalPoint (&handle, handle.getLocalBounds().getCentre()).toFloat();
        ui::mouseMove (*page, from);
        ui::mouseDown (*page, from);
        for (int step = 1; step <= 10; ++step)
            ui::mouseDragTo (*page, from + by.toFloat() * ((float) step / 10.0f));
        ui::mouseUp (*page, from + by.toFloat());
    }

    std::unique_ptr<ui::TestWindow> window;
};

TEST_F (StageDrag, DistortionDraggedOverFilterGoesFirst)
{
    ASSERT_EQ (page->filter.getX(), 16);
    ASSERT_EQ (page->distortion.getX(), 558);
    ASSERT_EQ (page->filter.getOrder(), 1);
    ASSERT_FALSE (page->isPersistPending());

    // 16 - 558 = -542 moves the Distortion handle exactly onto the Filter card's slot.
    dragHandle (1, { -542, 0 });
    settleAnimations();

    EXPECT_EQ (page->getShownOrder(), (std::array<int, 3> { 1, 0, 2 }));
    // Card orders count from 1, while the shown order uses the stage ids 0, 1 and 2.
    EXPECT_EQ (page->distortion.getOrder(), 1);
    EXPECT_EQ (page->filter.getOrder(), 2);
    EXPECT_EQ (page->distortion.orderHandle.getOrder(), 1);
    EXPECT_EQ (page->distortion.getBounds(), juce::Rectangle<int> (16, 590, 526, 326));
    EXPECT_EQ (page->filter.getBounds(), juce::Rectangle<int> (558, 590, 526, 326)); // slid right

    EXPECT_EQ (page->getPreset().fx_order, (std::array<int, 3> { 1, 0, 2 }));
    EXPECT_FALSE (page->getPreset().chain_filter_first);
    EXPECT_FALSE (core().filterBeforeDistortion);
    EXPECT_EQ (core().effectOrder[0], dsp::FxStage::Distortion);
    EXPECT_EQ (core().effectOrder[1], dsp::FxStage::Filter);
    synth.render();
    const auto& stages = dsp::VoiceBankProbe::getStageOrder (core().bank);
    // Only after another rendered block does the voice bank itself report the new stage order.
    EXPECT_EQ (stages, (std::array<dsp::FxStage, 3> { dsp::FxStage::Distortion, dsp::FxStage::Filter, dsp::FxStage::VoiceSum }));
    // The new order is written (the wait may already be over on a slow machine).
    EXPECT_TRUE (ui::settleUntil ([&] { return ! page->isPersistPending(); }));
    const auto stored = pref ("sound_state");
    ASSERT_TRUE (stored.has_value());
    mup::SynthPreset written;
    ASSERT_TRUE (mup::deserializeSynthPreset (std::get<std::string> (*stored), written));
    EXPECT_EQ (written.fx_order, (std::array<int, 3> { 1, 0, 2 }));
}

TEST_F (StageDrag, ReleasedWhereItStartedNothingChanges)
{
    // A move of 120 left and 30 down stays inside the Distortion card's own slot, so the drop puts
    // it back and nothing is saved.
    dragHandle (1, { -120, 30 }); // not far enough to pass the filter's slot
    settleAnimations();
    EXPECT_EQ (page->getShownOrder(), (std::array<int, 3> { 0, 1, 2 }));
    EXPECT_EQ (page->distortion.getBounds(), juce::Rectangle<int> (558, 590, 526, 326));
    EXPECT_EQ (page->getPreset().fx_order, (std::array<int, 3> { 0, 1, 2 }));
    EXPECT_FALSE (page->isPersistPending());
    EXPECT_EQ (page->getDragStage(), -1);
}

TEST_F (StageDrag, LayoutLeavesTheDraggedCardUnderTheMouse)
{
    auto& handle = page->distortion.orderHandle;
    const auto from = page->getLocalPoint (&handle, handle.getLocalBounds().getCentre()).toFloat();
    ui::mouseDown (*page, from);
    ui::mouseDragTo (*page, from + juce::Point<float> (-100.0f, -40.0f));
    const auto held = page->distortion.getBounds();
    // The held card follows the mouse exactly: 558 - 100 and 590 - 40.
    EXPECT_EQ (held.getPosition(), juce::Point<int> (458, 550));
    page->resized();
    // A relayout during the drag leaves the dragged card where the mouse put it instead of
    // snapping it back to its slot.
    EXPECT_EQ (page->distortion.getBounds(), held);
    ui::mouseUp (*page, from + juce::Point<float> (-100.0f, -40.0f));
    settleAnimations();
    EXPECT_EQ (page->distortion.getPosition(), juce::Point<int> (558, 590));
}

TEST_F (StageDrag, InvalidOrdersAreNotShown)
{
    // An order that repeats an id is rejected, and the shown order stays as it was.
    page->showFxOrder ({ 0, 0, 2 }, false);
    EXPECT_EQ (page->getShownOrder(), (std::array<int, 3> { 0, 1, 2 }));
    // fxDrag and fxDragEnd with no drag started are ignored and change nothing.
    page->fxDrag (mouseAt (*page, { 10, 10 })); // no drag running
    page->fxDragEnd();
    EXPECT_EQ (page->getShownOrder(), (std::array<int, 3> { 0, 1, 2 }));
}

} // namespace
} // namespace mup::test
