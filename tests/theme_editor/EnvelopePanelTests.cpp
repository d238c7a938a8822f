// Knob rows, reset sliders and the envelope card.
#include "EditorTestSupport.h"

#include "theme/MupDesign.h"
#include "theme_editor/ADSREnvelopePanel.h"

namespace mup::test::ui
{

namespace
{

// Adds a helper that commits a typed value through a knob's value label.
class EnvelopePanel : public EditorTest
{
protected:
    /** Types a text into a knob's value label as a user would after a double click. */
    static void typeValue (theme_editor::KnobRow& row, const juce::String& text)
    {
        auto& label = row.getValueLabel();
        // Opens the inline editor a double click would open. If none appears, the assertion ends
        // the helper before it can use a null editor.
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (text, false);
        label.hideEditor (false); // commits, as Return or a click elsewhere does
    }
};

} // namespace

TEST_F (EnvelopePanel, TypedValuesAreParsedSnappedAndClamped)
{
    theme_editor::ADSREnvelopePanel panel ("ADSR 1");
    panel.setBounds (0, 0, 400, 240);
    // Knob 3 is the release, in milliseconds, with a top of 3000.
    auto& release = panel.getKnob (3);
    std::vector<float> reported;
    release.onValueChange = [&reported] (float v) { reported.push_back (v); };

    struct Case
    {
        const char* typed;
        float expected;
    };
    // Unit suffix and spaces are ignored, and 450.4 snaps to 450. Text with no number gives 0,
    // 5000 clamps to 3000, and -20 clamps to 0.
    const Case cases[] = {
        { "1200 ms", 1200.0f },
        { "  700ms ", 700.0f },
        { "450.4", 450.0f },
        { "abc", 0.0f },
        { "5000", 3000.0f },
        { "-20", 0.0f },
    };
    for (const auto& c : cases)
    {
        typeValue (release, c.typed);
        EXPECT_FLOAT_EQ (release.getValue(), c.expected) << c.typed;
        ASSERT_FALSE (reported.empty());
        // Every commit is reported through onValueChange with the clamped value.
        EXPECT_FLOAT_EQ (reported.back(), c.expected) << c.typed;
        // After a commit the label shows the formatted value, for example "3000 ms" for 3000.
        EXPECT_EQ (release.getValueLabel().getText(), release.valueText (c.expected));
    }
    EXPECT_EQ (release.valueText (3000.0), "3000 ms");
}

TEST_F (EnvelopePanel, TypedKnobValuesReachTheEnvelope)
{
    theme_editor::ADSREnvelopePanel panel ("ADSR 1");
    panel.setBounds (0, 0, 400, 240);
    int changes = 0;
    panel.onEnvelopeChanged = [&changes] (float, float, float, float) { ++changes; };

    typeValue (panel.getKnob (0), "250");
    typeValue (panel.getKnob (2), "40 %");
    // The knobs show milliseconds and percent, while the panel stores seconds and fractions. So
    // 250 ms becomes 0.25 and 40 % becomes 0.4, and the curve follows both.
    EXPECT_FLOAT_EQ (panel.getAttack(), 0.25f);
    EXPECT_FLOAT_EQ (panel.getSustain(), 0.4f);
    EXPECT_FLOAT_EQ (panel.getCurve().getAttack(), 0.25f);
    EXPECT_FLOAT_EQ (panel.getCurve().getSustain(), 0.4f);
    // One change is reported per typed value.
    EXPECT_EQ (changes, 2);

    // Setting the envelope from outside moves the knobs without reporting a change.
    panel.setEnvelope (0.3f, 0.4f, 0.5f, 0.6f);
    // 0.3 s shows as 300, 0.5 as 50 % and 0.6 s as 600 ms.
    EXPECT_FLOAT_EQ (panel.getKnob (0).getValue(), 300.0f);
    EXPECT_FLOAT_EQ (panel.getKnob (2).getValue(), 50.0f);
    EXPECT_FLOAT_EQ (panel.getKnob (3).getValue(), 600.0f);
    EXPECT_EQ (changes, 2);
}

TEST_F (EnvelopePanel, DoubleClickResetsAKnobAndRightClickOffersTheReset)
{
    theme_editor::ADSREnvelopePanel panel ("ADSR 1");
    TestWindow window (panel, 400, 240);
    panel.setEnvelope (0.3f, 0.4f, 0.5f, 0.6f);

    auto& sustain = panel.getKnob (2).getKnob();
    // A double click returns sustain to its default of 100 %, which is 1.0 on the panel.
    doubleClick (sustain, centreOf (sustain));
    EXPECT_FLOAT_EQ (panel.getKnob (2).getValue(), 100.0f);
    EXPECT_FLOAT_EQ (panel.getSustain(), 1.0f);

    auto& attack = panel.getKnob (0).getKnob();
    rightClick (attack, centreOf (attack));
    settle (20);
    // The right-click menu has a single entry; choosing it sets the attack back to 0.
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].text, "Reset to Default");
    ASSERT_TRUE (chooseMenuItem ("Reset to Default"));
    EXPECT_FLOAT_EQ (panel.getKnob (0).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (panel.getAttack(), 0.0f);
}

TEST_F (EnvelopePanel, TurningTheEnvelopeOffDimsEverythingButTheSwitch)
{
    theme_editor::ADSREnvelopePanel panel ("ADSR 2");
    TestWindow window (panel, 400, 240);
    std::vector<float> effective;
    panel.onEffectiveDepth = [&effective] (float d) { effective.push_back (d); };
    // A depth of -40 is set on the slider before the envelope is turned off.
    panel.getDepthSlider().setValue (-40.0, juce::sendNotificationSync);

    // Turning the switch off disables every listed part and dims it to 0.4 alpha. The switch
    // itself stays enabled at full alpha so it can be turned on again.
    click (panel.getEnableToggle(), centreOf (panel.getEnableToggle()));
    EXPECT_FALSE (panel.isEnvelopeEnabled());
    EXPECT_TRUE (panel.getEnableToggle().isEnabled());
    EXPECT_FLOAT_EQ (panel.getEnableToggle().getAlpha(), 1.0f);
    for (juce::Component* c : { (juce::Component*) &panel.getCurve(), (juce::Component*) &panel.getTitleLabel(),
                                (juce::Component*) &panel.getDepthSlider(), (juce::Component*) &panel.getDepthLabel(),
                                (juce::Component*) &panel.getKnob (1).getKnob(), (juce::Component*) &panel.getKnob (3).getValueLabel() })
    {
        EXPECT_FALSE (c->isEnabled());
        EXPECT_FLOAT_EQ (c->getAlpha(), 0.4f);
    }
    ASSERT_FALSE (effective.empty());
    // While the envelope is off, the reported effective depth is 0.
    EXPECT_FLOAT_EQ (effective.back(), 0.0f);

    click (panel.getEnableToggle(), centreOf (panel.getEnableToggle()));
    EXPECT_TRUE (panel.getCurve().isEnabled());
    // Turning it on again reports the slider's -40 as -0.4.
    EXPECT_FLOAT_EQ (effective.back(), -0.4f);
}

TEST_F (EnvelopePanel, LayoutLeavesTheDepthRowTwelvePixelsAt240)
{
    theme_editor::ADSREnvelopePanel panel ("ADSR 1");
    panel.setBounds (0, 0, 400, 240);
    // At 240 tall: a 24 pixel switch at (10, 8), the curve 100 tall from y 38, and four 95 wide
    // knobs from y 144 spanning 10 to 390.
    EXPECT_EQ (panel.getEnableToggle().getBounds(), juce::Rectangle<int> (10, 8, 24, 24));
    EXPECT_EQ (panel.getCurve().getBounds(), juce::Rectangle<int> (10, 38, 380, 100));
    EXPECT_EQ (panel.getKnob (0).getBounds(), juce::Rectangle<int> (10, 144, 95, 70));
    EXPECT_EQ (panel.getKnob (3).getBounds(), juce::Rectangle<int> (295, 144, 95, 70));
    // The depth row starts at y 220 and is squeezed to 12 pixels, ending 8 above the bottom.
    EXPECT_EQ (panel.getDepthSlider().getHeight(), 12);
    EXPECT_EQ (panel.getDepthLabel().getBounds(), juce::Rectangle<int> (10, 220, 40, 12));
    EXPECT_EQ (panel.getDepthSlider().getRight(), 382);

    panel.setSize (400, 300);
    // At 300 tall the depth slider grows to 22.
    EXPECT_EQ (panel.getDepthSlider().getHeight(), 22);
}

TEST_F (EnvelopePanel, DepthSliderDrawsItsZeroLineInTheMiddleOfItsTrack)
{
    theme_editor::DepthSlider slider;
    slider.setRange (-100.0, 100.0, 1.0);
    slider.setSize (239, 22);
    // The track runs from x 2 to 202, one pixel per unit across -100 to 100, so 0 lands at 102.
    EXPECT_FLOAT_EQ (slider.trackXForValue (-100.0), 2.0f);
    EXPECT_FLOAT_EQ (slider.trackXForValue (100.0), 202.0f);
    EXPECT_FLOAT_EQ (slider.trackXForValue (0.0), 102.0f);

    useTheme (kDarkTheme);
    slider.setValue (100.0, juce::dontSendNotification);
    // Painted on black so that any drawn pixel stands out.
    const auto image = paint (slider, 1.0f, juce::Colours::black);
    const auto black = juce::Colours::black;
    // The one-pixel line at x = 102 lies across pixels 101 and 102, from y = 5 down.
    const auto lineAt = [&] (int y) { return std::max (colourDistance (colourAt (image, 101, y), black), colourDistance (colourAt (image, 102, y), black)); };
    // At y 3 the zero line is absent, within 2 of black; by y 6 it shows. x 60, left of the line,
    // stays black at y 6.
    EXPECT_LE (lineAt (3), 2);
    EXPECT_GE (lineAt (6), 10);
    EXPECT_LE (colourDistance (colourAt (image, 60, 6), black), 2);
}

TEST_F (EnvelopePanel, HoveringAKnobEmphasisesItsStage)
{
    theme_editor::ADSREnvelopePanel panel ("ADSR 1");
    TestWindow window (panel, 400, 240);
    auto& decay = panel.getKnob (1).getKnob();
    mouseMove (decay, centreOf (decay));
    // Hovering knob 1, the decay, emphasises curve handle 2; moving off the knobs resets it to 0.
    EXPECT_EQ (panel.getCurve().getExternalHandle(), 2);
    mouseMove (panel, { 5.0f, 5.0f });
    EXPECT_EQ (panel.getCurve().getExternalHandle(), 0);
}

TEST_F (EnvelopePanel, PaintsInTheCurveColourInBothThemes)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        theme_editor::ADSREnvelopePanel panel ("ADSR 3");
        panel.setEnvelope (0.05f, 0.15f, 0.7f, 0.2f);
        panel.setCurveColour (MUPColors::COLOR_ADSR_3);
        panel.setSize (420, 240);
        const auto image = paint (panel);
        savePng (image, juce::String ("theme-editor-envelope-") + theme);
        // In each theme the window colour dominates, and the curve is drawn in the colour set for
        // it, within 16.
        EXPECT_EQ (dominantColour (image), MUPColors::COLOR_WINDOW) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ADSR_3, 16, panel.getCurve().getBounds())) << theme;
    }
}

} // namespace mup::test::ui
