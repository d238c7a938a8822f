// The restyled framework controls: select box, ruled button and switch toggle.
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"
#include "ui/controls/RuledButton.h"
#include "ui/controls/SelectBox.h"
#include "ui/controls/SwitchToggle.h"

namespace mup::test::ui
{
using mup::ui::RuledButton;
using mup::ui::SelectBox;
using mup::ui::SwitchToggle;

namespace
{

// Adds nothing to UiTest; it only names these cases' group.
class Controls : public UiTest
{
};

// Resolves the text.onActive token through the registry on every call, so it gives the value for
// the theme installed at that moment.
juce::Colour onActive()
{
    return mup::ui::ThemeRegistry::instance().resolve ("text.onActive");
}

} // namespace

//==============================================================================
TEST_F (Controls, SelectBoxShowsItsPlaceholderDimmedUntilSomethingIsChosen)
{
    SelectBox box;
    // IDs count up from 1, so IAC Bus 1 is 1 and Network is 2.
    box.addItemList ({ "IAC Bus 1", "Network" }, 1);
    box.setTextWhenNothingSelected ("Choose a port");
    box.setSize (180, 28);
    // The text area stays clear of the outline and ends at 152, before the divider at 180 - 25 =
    // 155.
    const juce::Rectangle<int> textArea (4, 1, 148, 26);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // ID 0 selects nothing, which brings up the placeholder.
        box.setSelectedId (0, juce::dontSendNotification);
        auto image = paint (box);
        savePng (image, juce::String ("select-placeholder-") + theme);
        // The inactive fill outweighs the dim placeholder ink, so it is the commonest colour
        // there.
        EXPECT_EQ (dominantColour (image, textArea), MUPColors::COLOR_CONTROL_INACTIVE) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 30, textArea)) << theme;

        box.setSelectedId (2, juce::dontSendNotification);
        image = paint (box);
        savePng (image, juce::String ("select-chosen-") + theme);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 30, textArea)) << theme;
        // The divider before the chevron, and the outline.
        EXPECT_EQ (colourAt (image, 180 - 25, 14), MUPColors::COLOR_CONTROL_BORDER) << theme;
        EXPECT_EQ (colourAt (image, 0, 14), MUPColors::COLOR_CONTROL_BORDER) << theme;
    }
}

TEST_F (Controls, SelectBoxMenuMarksTheCurrentItemWithAFilledBarAndChoosingReports)
{
    SelectBox box;
    box.addItemList ({ "Up", "Down", "Random" }, 1);
    // Down, ID 2, is current, so the second menu entry must be ticked.
    box.setSelectedId (2, juce::dontSendNotification);
    int changes = 0;
    box.onChange = [&] { ++changes; };
    TestWindow window (box, 160, 28);

    box.showPopup();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_TRUE (entries[1].ticked);

    const auto image = paint (*menu);
    savePng (image, "select-menu");
    EXPECT_EQ (colourAt (image, 1, 1), MUPColors::COLOR_CONTROL_BORDER);
    // One bar of the active colour, across the menu, behind the current item only.
    const auto bar = boundsOfColour (image, MUPColors::COLOR_CONTROL_ACTIVE, 0);
    ASSERT_FALSE (bar.isEmpty());
    // Nearly the menu's full width, under half its height so it covers a single entry, and
    // starting more than 4 pixels down, as it belongs to the second entry.
    EXPECT_GE (bar.getWidth(), menu->getWidth() - 10);
    EXPECT_LT (bar.getHeight(), menu->getHeight() / 2);
    EXPECT_GT (bar.getY(), 4);
    // The current item's text is drawn in the on-active ink over the bar.
    EXPECT_TRUE (containsColourNear (image, onActive(), 40, bar));

    ASSERT_TRUE (chooseMenuItem ("Random"));
    // Random is ID 3, and choosing it fires onChange exactly once.
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (changes, 1);
}

//==============================================================================
TEST_F (Controls, RuledButtonFillFollowsItsState)
{
    RuledButton button ("Send");
    button.setSize (100, 28);
    const juce::Rectangle<int> inside (4, 4, 10, 10); // clear of the outline and the text

    struct Case
    {
        const char* what;
        bool primary, enabled;
        juce::Button::ButtonState state;
        std::function<juce::Colour()> fill;
    };
    // Primary hover and press are the active fill under a translucent wash of the text colour, at
    // 8 and 16 percent.
    const auto activeWithOverlay = [] (float alpha) {
        return MUPColors::COLOR_CONTROL_ACTIVE.overlaidWith (MUPColors::COLOR_TEXT.withAlpha (alpha));
    };
    // One row per look: its label, whether primary and enabled, the state forced, and the expected
    // fill, held as a function so it reads the theme installed when the check runs.
    const Case cases[] {
        { "idle", false, true, juce::Button::buttonNormal, [] { return MUPColors::COLOR_CONTROL_INACTIVE; } },
        { "hovered", false, true, juce::Button::buttonOver, [] { return MUPColors::COLOR_SURFACE_HIGHER; } },
        { "pressed", false, true, juce::Button::buttonDown, [] { return MUPColors::COLOR_CONTROL_ACTIVE.darker (0.2f); } },
        { "primary", true, true, juce::Button::buttonNormal, [] { return MUPColors::COLOR_CONTROL_ACTIVE; } },
        { "primary hovered", true, true, juce::Button::buttonOver, [=] { return activeWithOverlay (0.08f); } },
        { "primary pressed", true, true, juce::Button::buttonDown, [=] { return activeWithOverlay (0.16f); } },
        { "primary disabled", true, false, juce::Button::buttonNormal, [] { return MUPColors::COLOR_CHORD_BG; } },
    };
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        for (const auto& c : cases)
        {
            button.setPrimary (c.primary);
            button.setEnabled (c.enabled);
            button.setState (c.state);
            const auto image = paint (button);
            // The patch's commonest colour is compared, so stray edge pixels don't matter.
            EXPECT_LE (colourDistance (dominantColour (image, inside), c.fill()), 2) << theme << ": " << c.what;
            if (c.primary && c.enabled)
            {
                // An enabled primary button writes its label in the on-active ink somewhere in the
                // middle band.
                EXPECT_TRUE (containsColourNear (image, onActive(), 40, { 20, 6, 60, 16 })) << theme << ": " << c.what;
            }
            if (! c.enabled)
            {
                // Disabling swaps the outline at the left edge to the chord border colour.
                EXPECT_EQ (colourAt (image, 0, 14), MUPColors::COLOR_CHORD_BORDER) << theme;
            }
        }
        // Restores the primary idle look before saving the theme's picture, since the last case
        // leaves the button disabled.
        button.setPrimary (true);
        button.setEnabled (true);
        button.setState (juce::Button::buttonNormal);
        savePng (paint (button), juce::String ("ruled-primary-") + theme);
    }
}

TEST_F (Controls, RuledButtonClicksButTakesNoFocusAndMeasuresItsText)
{
    RuledButton button ("Panic");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // Hosted in a window so the simulated click is delivered.
    TestWindow window (button, 120, 28);
    click (button, centreOf (button));
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.hasKeyboardFocus (false));

    RuledButton longer ("Panic, all notes off");
    // The longer label adds more than 60 pixels, so the width follows the text.
    EXPECT_GT (longer.naturalWidth(), button.naturalWidth() + 60);
    // Even a short label needs at least 58 pixels.
    EXPECT_GE (button.naturalWidth(), 28 + 30);
}

//==============================================================================
TEST_F (Controls, SwitchNaturalWidthAddsLabelAndKeyHint)
{
    SwitchToggle bare ({});
    EXPECT_EQ (bare.naturalWidth(), 36);

    SwitchToggle labelled ("Strum");
    const int labelOnly = labelled.naturalWidth();
    // A label adds more than 8 + 30 to the bare 36.
    EXPECT_GT (labelOnly, 36 + 8 + 30);
    labelled.setKeyHint ("S");
    // A key hint then adds its badge and a 6-pixel gap: 16 + 6 = 22.
    EXPECT_EQ (labelled.naturalWidth(), labelOnly + 16 + 6); // a one-letter badge is 16 wide
}

TEST_F (Controls, SwitchTogglesOnAClickAndShowsItsKeyHint)
{
    SwitchToggle toggle ("Glide");
    toggle.setKeyHint ("G");
    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };
    TestWindow window (toggle, 160, 24);

    // (16, 12) lands on the track; the second click, well to the right, lands on the label.
    click (toggle, { 16, 12 });
    EXPECT_TRUE (toggle.getToggleState());
    click (toggle, { 60, 12 }); // the label is part of the switch
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (clicks, 2);

    const auto image = paint (toggle);
    savePng (image, "switch-key-hint");
    const auto labelEnd = boundsOfColour (image, MUPColors::COLOR_TEXT, 40).getRight();
    // The badge is sought only right of the label, in the dim text colour.
    const auto badge = boundsOfColour (image, MUPColors::COLOR_TEXT_DIM, 30, { labelEnd + 1, 0, 160 - labelEnd - 1, 24 });
    EXPECT_GE (badge.getX(), labelEnd + 4);
    EXPECT_NEAR (badge.getHeight(), 15, 1); // 15 high, on half pixels
}

TEST_F (Controls, SwitchKnobKeepsItsColourOnlyWhereItStandsOut)
{
    using C = juce::Colour;
    struct Case
    {
        C track, preferred, expected;
    };
    // Each case holds a track colour, a preferred knob colour and what to expect; a transparent
    // expectation means only the contrast rule is checked.
    const Case cases[] {
        { C (0xff202020), C (0xffffffff), C (0xffffffff) }, // white on dark: kept
        { C (0xfff0f0f0), C (0xffffffff), C (0xff202020) }, // white on near white: replaced, dark side
        { C (0xff1a1a1a), C (0xff202020), {} },             // dark on dark: replaced, light side
    };
    for (const auto& c : cases)
    {
        const auto knob = SwitchToggle::knobColourOn (c.track, c.preferred);
        // The default Colour is transparent, marking the case with no exact colour to expect.
        if (c.expected.isTransparent())
            EXPECT_GE (MUPColors::contrastRatio (knob, c.track), 3.0f);
        else if (c.expected == c.preferred)
            EXPECT_EQ (knob, c.preferred);
        else
            EXPECT_LT (knob.getPerceivedBrightness(), 0.2f);
        // Every case, kept or replaced, must reach a 3:1 contrast with its track.
        EXPECT_GE (MUPColors::contrastRatio (knob, c.track), 3.0f);
    }
}

TEST_F (Controls, SwitchKnobFollowsTheContrastRuleInEveryTheme)
{
    SwitchToggle toggle ("Sync");
    toggle.setSize (120, 24);
    // Sample points at the off and on knob centres, and a point of track just right of the off
    // knob.
    const juce::Point<int> knobOff (10, 12), knobOn (24, 12), trackOff (25, 12);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        for (const bool on : { false, true })
        {
            toggle.setToggleState (on, juce::dontSendNotification);
            const auto image = paint (toggle);
            savePng (image, juce::String ("switch-") + (on ? "on-" : "off-") + theme);
            const auto track = on ? MUPColors::COLOR_CONTROL_ACTIVE : MUPColors::COLOR_CONTROL_INACTIVE;
            const auto knob = on ? knobOn : knobOff;
            // The painted knob must equal knobColourOn for the current state's track and the
            // checkbox mark colour.
            EXPECT_EQ (colourAt (image, knob.x, knob.y), SwitchToggle::knobColourOn (track, MUPColors::COLOR_CHECKBOX_MARK))
                << theme << (on ? " on" : " off");
            if (! on)
            {
                // Checked only when off, since the on knob covers x = 25.
                EXPECT_EQ (colourAt (image, trackOff.x, trackOff.y), track) << theme;
            }
        }
    }

    // A theme whose active colour is close to the knob colour: the knob turns black or white.
    MUPColors::COLOR_CONTROL_ACTIVE = MUPColors::COLOR_CHECKBOX_MARK.darker (0.05f);
    // Painting with the altered active colour shows whether the knob colour is swapped.
    toggle.setToggleState (true, juce::dontSendNotification);
    const auto knob = colourAt (paint (toggle), knobOn.x, knobOn.y);
    EXPECT_NE (knob, MUPColors::COLOR_CHECKBOX_MARK);
    EXPECT_GE (MUPColors::contrastRatio (knob, MUPColors::COLOR_CONTROL_ACTIVE), 3.0f);
}

} // namespace mup::test::ui
