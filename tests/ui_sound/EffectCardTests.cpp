// The Filter and Distortion cards on their own: selector tables, the plotted response and its
// clamps, the plot drag, the lazily rendered distortion preview and the shared frame's layouts.
#include "SoundTestSupport.h"

#include <cmath>

namespace mup::test
{
namespace
{

using mup::ui::DistortionCard;
using mup::ui::FilterCard;
using EffectCards = SoundTest;

// Type and style map to selector entries in both directions, and values out of range are handled.
TEST_F (EffectCards, FilterTypeAndStyleTables)
{
    FilterCard card;
    // The band-pass type is at selector index 2.
    card.setType (dsp::FilterType::BandPass, juce::dontSendNotification);
    EXPECT_EQ (card.typeSelector.getSelectedIndex(), 2);
    card.typeSelector.setSelectedIndex (1, juce::dontSendNotification); // "High Pass"
    EXPECT_EQ (card.type(), dsp::FilterType::HighPass);
    // A type value of 3 leaves the selector at index 1.
    card.setType (static_cast<dsp::FilterType> (3), juce::dontSendNotification);
    EXPECT_EQ (card.typeSelector.getSelectedIndex(), 1);

    card.setStyle (dsp::FilterStyle::Ladder, juce::dontSendNotification);
    EXPECT_EQ (card.styleSelector.getSelectedId(), 1);
    EXPECT_EQ (card.style(), dsp::FilterStyle::Ladder);
    card.setStyle (dsp::FilterStyle::Smooth, juce::dontSendNotification);
    EXPECT_EQ (card.style(), dsp::FilterStyle::Smooth);
    // An unknown style clears the selection to id 0, and style() then reports Ladder.
    card.setStyle (static_cast<dsp::FilterStyle> (7), juce::dontSendNotification);
    EXPECT_EQ (card.styleSelector.getSelectedId(), 0);
    EXPECT_EQ (card.style(), dsp::FilterStyle::Ladder);
}

// The plotted response blends the filter's curve with the dry signal by the mix. It is clamped to
// the range the plot draws.
TEST_F (EffectCards, FilterResponseMixesAndClamps)
{
    FilterCard card;
    card.cutoffKnob.setValue (1000.0, juce::dontSendNotification);
    card.resonanceKnob.setValue (10.0, juce::dontSendNotification);

    // At zero mix only the dry signal is left, so the response is flat at 0 dB.
    card.mixKnob.setValue (0.0, juce::dontSendNotification);
    for (const float hz : { 20.0f, 1000.0f, 19000.0f })
        EXPECT_NEAR (card.responseDb (hz), 0.0f, 1e-4f) << hz;

    // A deep notch of the band-pass is lifted to at most −6 dB at half mix.
    card.setType (dsp::FilterType::BandPass, juce::dontSendNotification);
    card.mixKnob.setValue (50.0, juce::dontSendNotification);
    // With the wet part near zero, half mix leaves 0.5 of the dry signal. 20 × log10(0.5) ≈ −6.02
    // dB, which falls between the two bounds.
    EXPECT_GE (card.responseDb (20.0f), -6.03f);
    EXPECT_LT (card.responseDb (20.0f), -5.9f);

    // Full mix: a resonant peak is drawn at +18 dB at most, the far skirt at −36 dB at least.
    card.mixKnob.setValue (100.0, juce::dontSendNotification);
    card.setType (dsp::FilterType::LowPass, juce::dontSendNotification);
    card.setStyle (dsp::FilterStyle::Ladder, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (card.responseDb (1000.0f), 18.0f);
    EXPECT_FLOAT_EQ (card.responseDb (19000.0f), -36.0f);
}

// Where the filter clamps its frequency, the response follows the clamped value, but the drag
// handle stays at the knob's frequency.
TEST_F (EffectCards, FilterHandleStaysAtTheKnobsFrequencyWhereTheFilterClamps)
{
    FilterCard card;
    card.setSize (400, 326);
    card.resonanceKnob.setValue (2.0, juce::dontSendNotification);

    // A band-pass cannot go below 40 Hz: at a 20-Hz knob the curve peaks at 40 Hz, the handle at the edge.
    card.setType (dsp::FilterType::BandPass, juce::dontSendNotification);
    card.cutoffKnob.setValue (20.0, juce::dontSendNotification);
    // A 20 Hz knob sits at the plot area's left edge.
    EXPECT_FLOAT_EQ (card.cutoffPoint().x, card.plotArea().getX());
    EXPECT_GT (card.responseDb (40.0f), card.responseDb (20.0f) + 3.0f);

    // A high-pass stops at 0.35 of 48 kHz.
    card.setType (dsp::FilterType::HighPass, juce::dontSendNotification);
    card.cutoffKnob.setValue (19000.0, juce::dontSendNotification);
    // The handle stays at 19 kHz even though the curve's corner is at 16.8 kHz.
    EXPECT_NEAR (card.cutoffPoint().x, card.xForHz (19000.0f), 1e-3f);
    // The resonant corner (gain Q = 2, +6 dB) sits at 16.8 kHz, not at 19 kHz.
    EXPECT_NEAR (card.responseDb (16800.0f), 20.0f * std::log10 (2.0f), 0.05f);
}

// The plot's corners reach the ends of both knobs. A press outside the plot changes nothing.
TEST_F (EffectCards, FilterPlotEdgesMapToTheKnobsEnds)
{
    FilterCard card;
    card.setSize (400, 326);
    int changes = 0;
    card.onChange = [&] { ++changes; };
    const auto a = card.plotArea();
    // A press followed by a release at the same point sets both knobs from that point.
    const auto press = [&] (juce::Point<float> p) {
        card.mouseDown (mouseAt (card, p, leftButton));
        card.mouseUp (mouseAt (card, p));
    };
    // The top-left corner gives the lowest cutoff and the highest resonance. The bottom-right
    // corner gives the highest cutoff and the lowest resonance.
    press ({ a.getX(), a.getY() });
    EXPECT_DOUBLE_EQ (card.cutoffKnob.getValue(), 20.0);
    EXPECT_NEAR (card.resonanceKnob.getValue(), 10.0, 1e-9);
    press ({ a.getRight(), a.getBottom() });
    EXPECT_NEAR (card.cutoffKnob.getValue(), 20000.0, 1e-6);
    EXPECT_NEAR (card.resonanceKnob.getValue(), 0.1, 1e-8);
    // The two presses raise onChange four times in all.
    EXPECT_EQ (changes, 4);

    // Outside the plot a press does nothing and a drag after it is ignored.
    card.mouseDown (mouseAt (card, { 5.0f, 5.0f }, leftButton));
    EXPECT_FALSE (card.isDragging());
    // The drag to the plot's centre is ignored because no drag began. The cutoff stays at 20 kHz.
    card.mouseDrag (mouseAt (card, a.getCentre(), leftButton, { 5.0f, 5.0f }, true));
    EXPECT_NEAR (card.cutoffKnob.getValue(), 20000.0, 1e-6);
}

// Layout numbers at the cards' own starting size. The frame keeps a 14-px margin, a 372-px-wide
// plot 94 px high from y 54, and rows below it at fixed offsets.
TEST_F (EffectCards, FrameLayoutsAtNaturalAndCompactSizes)
{
    FilterCard filter;
    // resized() is called by hand so the bounds are laid out before they are read.
    filter.resized();
    EXPECT_EQ (filter.orderHandle.getBounds(), juce::Rectangle<int> (14, 18, 34, 22));
    EXPECT_EQ (filter.powerSwitch.getBounds(), juce::Rectangle<int> (58, 17, 34, 24));
    EXPECT_EQ (filter.getPlotBounds(), juce::Rectangle<int> (14, 54, 372, 94));
    EXPECT_EQ (filter.keyTrackingSwitch.getRight(), 386);
    EXPECT_EQ (filter.cutoffKnob.getY(), 54 + 94 + 21);
    EXPECT_EQ (filter.getCaptionBounds(), juce::Rectangle<int> (14, 148 + 116, 372, 18));
    EXPECT_EQ (filter.styleSelector.getRight(), 386);
    EXPECT_EQ (filter.styleSelector.getY(), 148 + 134);
    EXPECT_EQ (filter.typeSelector.getX(), 14);
    // The title starts after the order handle and the power switch: 14 + 34 + 10 + 34 + 10 = 102,
    // that is 14 + 88.
    EXPECT_FLOAT_EQ (filter.titleBounds().getX(), 14.0f + 88.0f);

    // When the handle is hidden, the power switch moves to the margin and the title to 14 + 34 +
    // 10.
    filter.orderHandle.setVisible (false); // the handle's slot goes to the title
    EXPECT_EQ (filter.powerSwitch.getX(), 14);
    EXPECT_FLOAT_EQ (filter.titleBounds().getX(), 14.0f + 44.0f);

    DistortionCard distortion;
    distortion.resized();
    EXPECT_EQ (distortion.getPlotBounds(), juce::Rectangle<int> (14, 54, 372, 94));
    EXPECT_EQ (distortion.driveKnob.getY(), 54 + 94 + 21);
    // The distortion card has a full-width style selector 30 px high, below the caption row that
    // ends at 148 + 116 + 18.
    EXPECT_EQ (distortion.styleSelector.getBounds(), juce::Rectangle<int> (14, 148 + 116 + 18, 372, 30));

    // Lower than 306 with the header switch hidden: the selector joins the header, no caption.
    distortion.autoLevelSwitch.setVisible (false);
    distortion.setSize (400, 220);
    EXPECT_TRUE (distortion.getCaptionBounds().isEmpty());
    EXPECT_EQ (distortion.styleSelector.getY(), 14);
    EXPECT_EQ (distortion.styleSelector.getRight(), 386);
    filter.keyTrackingSwitch.setVisible (false);
    filter.setSize (400, 220);
    EXPECT_TRUE (filter.getCaptionBounds().isEmpty());
    EXPECT_EQ (filter.styleSelector.getRight(), 386);
    EXPECT_EQ (filter.typeSelector.getY(), 14);
    // At 220 px high, the filter's plot shrinks to 50 px.
    EXPECT_EQ (filter.getPlotBounds().getHeight(), 152 - 102);
}

// When the title would run under the control at the header's right, it is given only the room up
// to 8 px before that control. The paint then keeps text out of that gap.
TEST_F (EffectCards, NarrowCardsShortenTheTitleInsteadOfPaintingUnderTheHeaderControls)
{
    // The light theme fixes the text colour that the paint checks look for.
    useTheme (kLightTheme);
    DistortionCard distortion;
    FilterCard filter;
    struct Case
    {
        mup::ui::EffectCard& card;
        juce::Component& rightmost; // the header control right of the title
        int width, height;
    };
    // Each card is paired with the control right of its title, at a width where the full title
    // would not fit.
    const Case cases[] = { { distortion, distortion.autoLevelSwitch, 256, 326 }, { filter, filter.keyTrackingSwitch, 256, 326 } };
    for (const auto& c : cases)
    {
        c.card.setSize (c.width, c.height);
        const auto title = c.card.titleBounds();
        // The assertion shows that this width really needs shortening; otherwise the later checks
        // would prove nothing.
        ASSERT_GT (title.getRight(), (float) c.rightmost.getX()) << c.card.getTitle(); // would run under it
        EXPECT_FLOAT_EQ (c.card.titleRoom(), (float) c.rightmost.getX() - 8.0f - title.getX());

        const auto image = ui::paint (c.card);
        // A 6-px strip just left of the control, at the title's height, must hold no text colour.
        // The first 20 px of the title must hold it.
        const juce::Rectangle<int> gap (c.rightmost.getX() - 6, (int) title.getY(), 6, (int) title.getHeight());
        EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_TEXT, 40, gap)) << c.card.getTitle();
        EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_TEXT, 40, title.withWidth (20.0f).toNearestInt()))
            << c.card.getTitle();
    }

    // At the natural size the whole title is drawn.
    distortion.setSize (400, 326);
    // When the title fits, its room is its full width.
    EXPECT_FLOAT_EQ (distortion.titleRoom(), distortion.titleBounds().getWidth());
}

// Distortion style values map to selector entries in both directions. An out-of-range style is
// also tried.
TEST_F (EffectCards, DistortionStyleTable)
{
    DistortionCard card;
    card.setStyle (dsp::DistortionStyle::SoftClip, juce::dontSendNotification);
    EXPECT_EQ (card.styleSelector.getSelectedIndex(), 2);
    card.styleSelector.setSelectedIndex (0, juce::dontSendNotification);
    EXPECT_EQ (card.style(), dsp::DistortionStyle::Overdrive);
    // A style value of 5 leaves the selector at index 0.
    card.setStyle (static_cast<dsp::DistortionStyle> (5), juce::dontSendNotification);
    EXPECT_EQ (card.styleSelector.getSelectedIndex(), 0);
    card.setStyle (dsp::DistortionStyle::BitCrusher, juce::dontSendNotification);
    EXPECT_EQ (card.style(), dsp::DistortionStyle::BitCrusher);
}

// The wet preview follows the level knob only below full level. The dry preview keeps a fixed peak
// and length. Auto level previews as full level.
TEST_F (EffectCards, DistortionPreviewLevels)
{
    DistortionCard card;
    card.autoLevelSwitch.setToggleState (false, juce::dontSendNotification);
    // At zero mix the wet wave is just the leveled input, so its peak shows the level directly.
    card.mixKnob.setValue (0.0, juce::dontSendNotification); // the wet wave is the leveled input

    const auto peakOf = [] (const std::vector<float>& wave) {
        float peak = 0.0f;
        for (const float v : wave)
            peak = std::max (peak, std::abs (v));
        return peak;
    };
    card.levelKnob.setValue (100.0, juce::dontSendNotification);
    const auto at100 = card.wetWave();
    card.levelKnob.setValue (50.0, juce::dontSendNotification);
    EXPECT_EQ (card.wetWave(), at100); // the processor stops at full level
    card.levelKnob.setValue (25.0, juce::dontSendNotification);
    // Level 25 halves the wet peak, matching the 0.5 level the synthesizer gets for 25.
    EXPECT_NEAR (peakOf (card.wetWave()), 0.5f * peakOf (at100), 0.01f);
    EXPECT_NEAR (peakOf (card.dryWave()), 0.4f, 0.01f);
    EXPECT_EQ ((int) card.dryWave().size(), DistortionCard::kPreviewSamples);

    card.autoLevelSwitch.setToggleState (true, juce::dontSendNotification);
    // With auto level on, the settings carry −1 in place of a level.
    EXPECT_EQ (card.settings().level, -1.0);
    EXPECT_EQ (card.wetWave(), at100); // auto level previews at full level

    card.mixKnob.setValue (100.0, juce::dontSendNotification);
    card.driveKnob.setValue (5.0, juce::dontSendNotification);
    // The graph's range has a floor of 1.15 and at least 8 % headroom over the wet wave's peak.
    EXPECT_GE (card.graphRange(), 1.15f);
    EXPECT_GE (card.graphRange(), 1.08f * peakOf (card.wetWave()) - 1e-6f);
}

// The preview is rendered when painting needs it, and only again after a setting has changed.
TEST_F (EffectCards, DistortionRendersOnlyWhenASettingChanged)
{
    DistortionCard card;
    (void) ui::paint (card);
    // The first paint renders once, and a repeat paint with no change reuses that render.
    const int renders = card.renderCount();
    EXPECT_EQ (renders, 1);
    (void) ui::paint (card);
    EXPECT_EQ (card.renderCount(), renders);
    // Even a quiet setting change marks the preview for rendering again on the next paint.
    card.driveKnob.setValue (1.0, juce::dontSendNotification);
    (void) ui::paint (card);
    EXPECT_EQ (card.renderCount(), renders + 1);
}

// The level knob is dimmed to about 0.45 alpha while auto level is on, but it stays enabled. A
// notifying toggle raises onChange once.
TEST_F (EffectCards, LevelKnobDimsWhileAutoLevelDecidesHoweverTheSwitchWasSet)
{
    DistortionCard card;
    // A new card starts with auto level on, so the knob starts dimmed.
    EXPECT_NEAR (card.levelKnob.getAlpha(), 0.45f, 0.01f);
    card.autoLevelSwitch.setToggleState (false, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (card.levelKnob.getAlpha(), 1.0f);
    int changes = 0;
    card.onChange = [&] { ++changes; };
    card.autoLevelSwitch.setToggleState (true, juce::sendNotification);
    EXPECT_NEAR (card.levelKnob.getAlpha(), 0.45f, 0.01f);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (card.levelKnob.isEnabled());
}

// With the power off, the distortion curve covers at most a third of the pixels it covered with
// the power on. The dim-coloured clean wave covers the same share within 1 %.
TEST_F (EffectCards, SwitchedOffDistortionDimsItsCurveButNotTheCleanWave)
{
    // The dark theme fixes the curve and dim-text colours the pixel counts look for.
    useTheme (kDarkTheme);
    DistortionCard card;
    card.driveKnob.setValue (5.0, juce::dontSendNotification);
    const auto plot = card.getPlotBounds();
    const auto on = ui::paint (card);
    card.powerSwitch.setToggleState (false, juce::dontSendNotification);
    const auto off = ui::paint (card);
    const auto curve = MUPColors::COLOR_DISTORTION_CURVE;
    EXPECT_GT (ui::fractionNear (on, curve, 20, plot), 3.0f * ui::fractionNear (off, curve, 20, plot));
    EXPECT_NEAR (ui::fractionNear (on, MUPColors::COLOR_TEXT_DIM, 40, plot), ui::fractionNear (off, MUPColors::COLOR_TEXT_DIM, 40, plot),
                 0.01f);

    // A plot lower than 30 px keeps only its panel.
    card.setSize (400, 96);
    card.autoLevelSwitch.setVisible (false);
    card.resized();
    const auto tiny = ui::paint (card);
    EXPECT_FALSE (ui::containsColourNear (tiny, curve, 10, card.getPlotBounds()));
}

} // namespace
} // namespace mup::test
