// The envelope editor: clamping, handle geometry and hit testing, handle drags, the live state
// taken from the synthesizer's envelope, the external emphasis and the trigger flash.
#include "ViewsTestSupport.h"
#include "synth/dsp/Envelope.h"
#include "ui/views/ADSRWidget.h"

namespace mup::test
{
namespace
{

class EnvelopeEditorTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Every test starts from a 316 × 136 widget. That size is what the hand-computed handle
        // positions and pixel coordinates below assume.
        adsr.setSize (316, 136); // plot 300 × 120 at (8, 8): seg = 77
        // Each onChange call appends one entry, so changes.size() counts the notifications and
        // changes.back() holds the latest four values.
        adsr.onChange = [this] (float a, float d, float s, float r) { changes.push_back ({ a, d, s, r }); };
    }

    ADSRWidget adsr;
    std::vector<std::array<float, 4>> changes;
};

// Out-of-range input is clamped: attack 5 becomes 2, decay −1 becomes 0, sustain 2 becomes 1 and
// release 10 becomes 3. Setting values this way raises no callback.
TEST_F (EnvelopeEditorTest, SetEnvelopeClampsAndStaysQuiet)
{
    adsr.setEnvelope (5.0f, -1.0f, 2.0f, 10.0f);
    EXPECT_EQ (adsr.getAttack(), 2.0f);
    EXPECT_EQ (adsr.getDecay(), 0.0f);
    EXPECT_EQ (adsr.getSustain(), 1.0f);
    EXPECT_EQ (adsr.getRelease(), 3.0f);
    EXPECT_TRUE (changes.empty());
    // Only notify() reports, once, and it carries the clamped values rather than the ones passed
    // in.
    adsr.notify();
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0], (std::array<float, 4> { 2.0f, 0.0f, 1.0f, 3.0f }));
}

TEST_F (EnvelopeEditorTest, Geometry)
{
    adsr.setEnvelope (1.0f, 2.0f, 0.5f, 1.5f);
    EXPECT_EQ (adsr.plot(), juce::Rectangle<float> (8, 8, 300, 120));
    // Attack 1 is half of its 2-second range, so its handle sits half a segment (38.5) right of
    // the plot's left edge at 8, plus 3 px.
    EXPECT_FLOAT_EQ (adsr.attackX(), 8.0f + 0.5f * 77.0f + 3.0f);
    // Decay 2 here spans a whole 77 px segment plus the same 3 px gap, measured from the attack
    // handle rather than the plot edge.
    EXPECT_FLOAT_EQ (adsr.decayX(), adsr.attackX() + 77.0f + 3.0f);
    // The sustain plateau spans 60 px here, so the release segment starts 60 px after the decay
    // handle.
    EXPECT_FLOAT_EQ (adsr.sustainStartX(), adsr.decayX() + 60.0f);
    // Release 1.5 is half of its 3-second maximum, hence half a segment plus 3 px.
    EXPECT_FLOAT_EQ (adsr.releaseX(), adsr.sustainStartX() + 0.5f * 77.0f + 3.0f);
    // Sustain 0.5 at depth 1: a quarter of the plot above the centre line, three quarters up.
    EXPECT_FLOAT_EQ (adsr.sustainY(), 128.0f - 0.75f * 120.0f);

    adsr.depth = -1.0f; // the curve hangs below the centre line
    // The centre line is at 8 + 60 = 68. Sustain 0.5 at depth −1 hangs a quarter of the 120 px
    // height, 30 px, below it.
    EXPECT_FLOAT_EQ (adsr.sustainY(), 68.0f + 30.0f);

    // A 20 px wide widget leaves a 4 px plot, and the segment shrinks to 1 px. Attack 1 then lands
    // at 8 + 0.5 + 3, and the handles still keep their left-to-right order.
    adsr.setSize (20, 40); // a plot 4 px wide still places its handles
    EXPECT_FLOAT_EQ (adsr.attackX(), 8.0f + 0.5f * 1.0f + 3.0f);
    EXPECT_GT (adsr.releaseX(), adsr.sustainStartX());
}

TEST_F (EnvelopeEditorTest, HitTestPrefersTimeHandles)
{
    adsr.setEnvelope (1.0f, 1.0f, 0.5f, 1.5f);
    const float ys = adsr.sustainY();
    // A time handle wins over the sustain line where the two overlap.
    EXPECT_EQ (adsr.hitHandle ({ adsr.attackX(), ys }), ADSRWidget::attackHandle); // where the attack guide crosses the sustain line
    // The time handles are found by x alone, within a few pixels, at any height in the plot.
    EXPECT_EQ (adsr.hitHandle ({ adsr.attackX() + 6.0f, 20.0f }), ADSRWidget::attackHandle);
    EXPECT_EQ (adsr.hitHandle ({ adsr.decayX() - 5.0f, 120.0f }), ADSRWidget::decayHandle);
    EXPECT_EQ (adsr.hitHandle ({ adsr.releaseX(), 10.0f }), ADSRWidget::releaseHandle);
    // The sustain line can be grabbed 6 px off its y anywhere across the width; 7 px misses
    // everything.
    EXPECT_EQ (adsr.hitHandle ({ 290.0f, ys + 6.0f }), ADSRWidget::sustainHandle); // the whole width
    EXPECT_EQ (adsr.hitHandle ({ 290.0f, ys + 7.0f }), ADSRWidget::noHandle);
}

TEST_F (EnvelopeEditorTest, DragsClampToTheirRanges)
{
    adsr.setEnvelope (1.0f, 1.0f, 0.5f, 1.5f);
    ui::TestWindow window (adsr, 316, 136);
    const auto p = adsr.plot();
    struct Case
    {
        juce::Point<float> from;
        juce::Point<float> to;
        int value; // which of attack, decay, sustain, release
        float expected;
    };
    // The time handles are grabbed at this height; only x decides which one is hit.
    const auto handleY = 100.0f;
    // Dragging far past either side clamps attack to 0..2 and release to at most 3. Sustain reads
    // 1 above the plot, 0 below it and 0.5 at the centre.
    const Case cases[] {
        { { adsr.attackX(), handleY }, { 1000.0f, handleY }, 0, 2.0f },
        { { adsr.attackX(), handleY }, { -50.0f, handleY }, 0, 0.0f },
        { { adsr.releaseX(), 20.0f }, { 2000.0f, 20.0f }, 3, 3.0f },
        { { 290.0f, adsr.sustainY() }, { 290.0f, p.getCentreY() }, 2, 0.5f }, // the middle of the plot is 0.5
        { { 290.0f, adsr.sustainY() }, { 290.0f, -40.0f }, 2, 1.0f },
        { { 290.0f, adsr.sustainY() }, { 290.0f, 400.0f }, 2, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Each drag moves the handles, so the start point is re-read for every case: attack and
        // release take their current x, and sustain takes its current y.
        const auto from = c.from.x < 0 ? c.from : juce::Point<float> (c.value == 0 ? adsr.attackX() : c.value == 3 ? adsr.releaseX()
                                                                                                                   : c.from.x,
                                                                      c.value == 2 ? adsr.sustainY() : c.from.y);
        ui::drag (adsr, from, c.to);
        // Every handled drag must have reported through onChange at least once.
        ASSERT_FALSE (changes.empty());
        EXPECT_FLOAT_EQ (changes.back()[(size_t) c.value], c.expected) << c.value << " to " << c.to.toString();
        // Releasing the mouse clears the handle being dragged, so the next press starts fresh.
        EXPECT_EQ (adsr.getDragHandle(), ADSRWidget::noHandle) << "released";
    }

    // The decay handle measures from the attack's end.
    adsr.setEnvelope (1.0f, 0.5f, 0.5f, 1.5f);
    changes.clear();
    // The target is the attack handle's x plus the 3 px gap plus half a segment. Half a segment
    // past the attack's end maps to decay 1.0.
    ui::drag (adsr, { adsr.decayX(), handleY }, { adsr.attackX() + 3.0f + 77.0f / 2.0f, handleY });
    ASSERT_FALSE (changes.empty());
    EXPECT_NEAR (changes.back()[1], 1.0f, 0.03f);

    // A press away from every handle drags nothing.
    changes.clear();
    // The press lands at the top right, away from every guide, so the sweep to the left changes
    // nothing.
    ui::drag (adsr, { 300.0f, 10.0f }, { 10.0f, 10.0f });
    EXPECT_TRUE (changes.empty());
}

// At depth −1, sustain 1.0 sits at the plot bottom (68 + 60). Dragging to the centre still reads
// 0.5, exactly as at depth 1, so the drag maps y over the full plot height whatever the depth.
TEST_F (EnvelopeEditorTest, SustainDragIgnoresDepth)
{
    adsr.depth = -1.0f;
    adsr.setEnvelope (0.5f, 0.5f, 1.0f, 0.5f);
    ui::TestWindow window (adsr, 316, 136);
    ui::drag (adsr, { 290.0f, adsr.sustainY() }, { 290.0f, adsr.plot().getCentreY() });
    ASSERT_FALSE (changes.empty());
    EXPECT_FLOAT_EQ (changes.back()[2], 0.5f);
}

// Hovering sets the hover handle and the cursor: time handles give a left-right resize cursor and
// the sustain line an up-down one. A point away from both, such as y 12, gives the normal cursor.
TEST_F (EnvelopeEditorTest, HoverSetsTheCursor)
{
    adsr.setEnvelope (1.0f, 1.0f, 0.5f, 1.5f);
    ui::TestWindow window (adsr, 316, 136);
    ui::mouseMove (adsr, { adsr.attackX(), 20.0f });
    EXPECT_EQ (adsr.getHoverHandle(), ADSRWidget::attackHandle);
    EXPECT_EQ (adsr.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    ui::mouseMove (adsr, { 290.0f, adsr.sustainY() });
    EXPECT_EQ (adsr.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    ui::mouseMove (adsr, { 290.0f, 12.0f });
    EXPECT_EQ (adsr.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (EnvelopeEditorTest, LiveStageFollowsTheSynthesizerEnvelope)
{
    dsp::Envelope envelope;
    // At 1000 samples per second, each 0.02 s stage time is 20 ticks. Attack and decay therefore
    // finish well before the note-off at tick 100, and release well before tick 200.
    envelope.setSampleRate (1000.0f);
    envelope.setAttackTime (0.02f);
    envelope.setDecayTime (0.02f);
    envelope.setSustainLevel (0.5f);
    envelope.setReleaseTime (0.02f);

    const auto follow = [&] {
        // The widget is fed the raw level and the stage as an int, which it maps through
        // stageFromSynth.
        adsr.followSynth (envelope.getLevel(), (int) envelope.getStage());
        return adsr.getLiveStage();
    };
    EXPECT_EQ (follow(), ADSRWidget::Stage::Idle);
    // Before any note the live level is negative, which stands for no level to show.
    EXPECT_LT (adsr.getLiveLevel(), 0.0f);

    envelope.noteOn();
    std::vector<ADSRWidget::Stage> seen;
    for (int i = 0; i < 200; ++i)
    {
        if (i == 100)
            envelope.noteOff();
        envelope.tick();
        const auto stage = follow();
        // Only changes are recorded, so seen lists each stage once, in the order it was entered.
        if (seen.empty() || seen.back() != stage)
            seen.push_back (stage);
        // On every tick the widget's stage must equal the static mapping of the synthesizer's
        // stage.
        EXPECT_EQ (stage, ADSRWidget::stageFromSynth ((int) envelope.getStage()));
    }
    using S = ADSRWidget::Stage;
    EXPECT_EQ (seen, (std::vector<S> { S::Attack, S::Decay, S::Sustain, S::Release, S::Idle }));

    // A retrigger while sounding fades first; that shows as the attack.
    envelope.noteOn();
    for (int i = 0; i < 50; ++i)
        envelope.tick();
    // After 50 ticks the note is sounding, so a second noteOn moves the envelope into its Fade
    // stage rather than restarting the attack.
    envelope.noteOn();
    envelope.tick();
    ASSERT_EQ (envelope.getStage(), dsp::EnvelopeStage::Fade);
    EXPECT_EQ (follow(), S::Attack);
}

TEST_F (EnvelopeEditorTest, LiveStageIsShaded)
{
    adsr.setEnvelope (1.0f, 1.0f, 0.5f, 1.5f);
    // Both sample points sit 4 px above the plot's centre line: one midway through the decay
    // segment, the other midway through the attack segment.
    const juce::Point<int> inDecay ((int) ((adsr.attackX() + adsr.decayX()) / 2.0f), (int) adsr.plot().getCentreY() - 4);
    const juce::Point<int> inAttack ((int) ((adsr.plot().getX() + adsr.attackX()) / 2.0f), (int) adsr.plot().getCentreY() - 4);
    // With a live Decay stage, the decay segment is shaded in its colour at alpha 0.3 and the
    // attack segment at 0.1, each over the surface colour and within a tolerance of 4.
    adsr.setLiveState (0.7f, ADSRWidget::Stage::Decay);
    const auto image = ui::paint (adsr);
    const auto base = MUPColors::COLOR_SURFACE_HIGHER;
    EXPECT_TRUE (colourIs (image, inDecay.x, inDecay.y, base.overlaidWith (ADSRWidget::decayColour.withAlpha (0.3f)), 4));
    EXPECT_TRUE (colourIs (image, inAttack.x, inAttack.y, base.overlaidWith (ADSRWidget::attackColour.withAlpha (0.1f)), 4));

    // Idle with level −1 drops the stage shading; the decay area shows the accent colour at alpha
    // 0.18 instead.
    adsr.setLiveState (-1.0f, ADSRWidget::Stage::Idle);
    EXPECT_TRUE (colourIs (ui::paint (adsr), inDecay.x, inDecay.y, base.overlaidWith (MUPColors::COLOR_ACCENT.withAlpha (0.18f)), 4));
}

TEST_F (EnvelopeEditorTest, ExternalHighlightEmphasisesAGuide)
{
    adsr.setEnvelope (1.0f, 1.0f, 0.5f, 1.5f);
    adsr.setCurveColour (juce::Colours::red);
    // This strip lies right of the release handle along the sustain line, past the curve's own
    // segments, so red there comes only from the emphasised guide.
    const juce::Rectangle<int> sustainGuide ((int) adsr.releaseX() + 10, (int) adsr.sustainY() - 2, 40, 4);
    EXPECT_FALSE (ui::containsColourNear (ui::paint (adsr), juce::Colours::red, 40, sustainGuide));
    // Highlighting the Sustain stage selects the sustain handle as the external handle and draws
    // its guide in the curve colour.
    adsr.setExternalHighlight (ADSRWidget::Stage::Sustain);
    EXPECT_EQ (adsr.getExternalHandle(), ADSRWidget::sustainHandle);
    EXPECT_TRUE (ui::containsColourNear (ui::paint (adsr), juce::Colours::red, 40, sustainGuide));
    // Idle maps back to no handle.
    adsr.setExternalHighlight (ADSRWidget::Stage::Idle);
    EXPECT_EQ (adsr.getExternalHandle(), ADSRWidget::noHandle);
}

TEST_F (EnvelopeEditorTest, TriggerFlashBrightens)
{
    useTheme (kDarkTheme);
    // The reference pixel near the top right of the plot is taken in the dark theme, before any
    // flash.
    const auto before = ui::colourAt (ui::paint (adsr), 300, 12);
    // The flash fades out over 300 ms of the wall clock. A paint that a loaded machine holds up for
    // more than half of that may find it too faint or gone, so that trial is made again.
    for (int trial = 0; trial < 100; ++trial)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        adsr.flashTrigger();
        const auto during = ui::colourAt (ui::paint (adsr), 300, 12);
        if (juce::Time::getMillisecondCounterHiRes() - start > 150.0)
            continue;
        EXPECT_GT (during.getBrightness(), before.getBrightness());
        return;
    }
    // After 100 trials that were all too slow, the test is skipped rather than failed, since the
    // delay says nothing about the widget.
    GTEST_SKIP() << "no paint finished within 150 ms of the trigger";
}

} // namespace
} // namespace mup::test
