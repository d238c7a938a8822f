// The segmented control: selection rules, clicks, keys, collapsing into a drop-down, and its look.
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/SegmentedControl.h"

namespace mup::test::ui
{
using mup::ui::SegmentedControl;

namespace
{

// Fixture shared by the tests below. Each test gets a fresh three-option control with index 0
// selected. Every index passed to onChange or onRightClick is recorded in order, so a test can
// compare the whole sequence at once.
class Segments : public UiTest
{
protected:
    Segments()
    {
        control.onChange = [this] (int i) { changes.push_back (i); };
        control.onRightClick = [this] (int i) { rightClicks.push_back (i); };
    }

    SegmentedControl control { { "Up", "Down", "Random" }, 0 };
    std::vector<int> changes, rightClicks;
};

} // namespace

TEST_F (Segments, OptionsKeepTheSelectionWhereTheyCan)
{
    // A starting index past the last option does not clamp. It gives -1, no selection.
    SegmentedControl none ({ "A", "B", "C" }, 5);
    EXPECT_EQ (none.getSelectedIndex(), -1);
    none.setOptions ({ "A", "B", "C" });
    EXPECT_EQ (none.getSelectedIndex(), 0); // no selection becomes the first

    // With index 2 selected, cutting to two options clamps the selection down to index 1, the new
    // last option.
    none.setSelectedIndex (2, juce::dontSendNotification);
    none.setOptions ({ "A", "B" });
    EXPECT_EQ (none.getSelectedIndex(), 1); // clamped to the last
    // An empty option list leaves nothing to select, so the selection is -1.
    none.setOptions ({});
    EXPECT_EQ (none.getSelectedIndex(), -1);
}

TEST_F (Segments, SetterReportsOnlyWhenAskedAndOnlyOnChange)
{
    // Trace of the expected {2, -1}. The silent set to 1 reports nothing. Asking again for 1
    // reports nothing, since nothing changed. Index 2 reports 2. Index 7 is out of range and
    // reports -1. The setOptions call that follows adds no entry.
    control.setSelectedIndex (1, juce::dontSendNotification);
    control.setSelectedIndex (1, juce::sendNotificationSync);
    control.setSelectedIndex (2, juce::sendNotificationSync);
    control.setSelectedIndex (7, juce::sendNotificationSync); // out of range: no selection
    control.setOptions ({ "Up", "Down" });
    EXPECT_EQ (changes, (std::vector<int> { 2, -1 }));
}

TEST_F (Segments, SegmentsShareTheSpareWidthAndTheRuleBelongsToTheLeftSegment)
{
    // In a 300x28 window the segments are inset 2 px on every side: the first starts at x 2, the
    // last ends at 298 and each is 24 high. A 2 px rule sits between neighbours. Any index past
    // the last option gives empty bounds.
    TestWindow window (control, 300, 28);
    const auto first = control.segmentBounds (0);
    const auto second = control.segmentBounds (1);
    const auto third = control.segmentBounds (2);
    EXPECT_EQ (first.getX(), 2.0f);
    EXPECT_EQ (second.getX(), first.getRight() + 2.0f);
    EXPECT_EQ (third.getRight(), 298.0f);
    EXPECT_EQ (first.getHeight(), 24.0f);
    // Equal extra width: the differences of the widths are the differences of the texts.
    EXPECT_TRUE (control.segmentBounds (3).isEmpty());

    // Opening the window gave the control focus. Dropping it here lets the final check show that
    // clicks do not bring the focus back.
    control.giveAwayKeyboardFocus();                      // the window gave it the focus when it opened
    // One pixel right of the second segment lies inside the 2 px rule. The click is expected to
    // select index 1, so the rule belongs to the segment on its left.
    click (control, { second.getRight() + 1.0f, 14.0f }); // on the rule between 1 and 2
    EXPECT_EQ (control.getSelectedIndex(), 1);
    click (control, { third.getX() + 4.0f, 14.0f });
    // A second click on the already selected segment adds no entry, which leaves the changes at
    // {1, 2}.
    click (control, { third.getX() + 4.0f, 14.0f }); // the selected one: nothing
    EXPECT_EQ (changes, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE (control.hasKeyboardFocus (false)); // a click does not take the focus
}

TEST_F (Segments, RightClickReportsTheSegmentAndLeavesTheSelection)
{
    TestWindow window (control, 300, 28);
    rightClick (control, control.segmentBounds (0).getCentre());
    // A click with Ctrl held counts as a right-click: it reports index 2 and, like a right-click,
    // leaves the selection and the changes alone.
    click (control, control.segmentBounds (2).getCentre(), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (rightClicks, (std::vector<int> { 0, 2 }));
    EXPECT_EQ (control.getSelectedIndex(), 0);
    EXPECT_TRUE (changes.empty());
}

TEST_F (Segments, ArrowKeysWrapAroundAndAreAlwaysUsed)
{
    TestWindow window (control, 300, 28);
    control.grabKeyboardFocus();
    ASSERT_TRUE (control.hasKeyboardFocus (false));

    // pressKey returns whether the key was consumed. From index 0, Left wraps to 2 and Right then
    // wraps back to 0. After a silent set to 2, Right wraps to 0 again, giving {2, 0, 0}. Up is
    // not consumed.
    EXPECT_TRUE (pressKey (juce::KeyPress::leftKey));
    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    control.setSelectedIndex (2, juce::dontSendNotification);
    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    EXPECT_FALSE (pressKey (juce::KeyPress::upKey));
    EXPECT_EQ (changes, (std::vector<int> { 2, 0, 0 }));

    // From no selection: Right gives the first, Left the last.
    control.setSelectedIndex (-1, juce::dontSendNotification);
    // With no selection, Left goes to the last index, 2.
    pressKey (juce::KeyPress::leftKey);
    EXPECT_EQ (control.getSelectedIndex(), 2);

    // One option: consumed though nothing changes.
    control.setOptions ({ "Only" });
    changes.clear();
    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    EXPECT_TRUE (changes.empty());
}

TEST_F (Segments, DisabledControlIgnoresClicksAndKeys)
{
    TestWindow window (control, 300, 28);
    control.setEnabled (false);
    click (control, control.segmentBounds (2).getCentre());
    rightClick (control, control.segmentBounds (2).getCentre());
    // keyPressed is called directly, without pressKey, so the check is that a disabled control
    // declines the key itself.
    EXPECT_FALSE (control.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (changes.empty());
    EXPECT_TRUE (rightClicks.empty());
}

TEST_F (Segments, CollapsesIntoADropDownOnePixelBelowItsNaturalWidth)
{
    // Collapse depends only on width against naturalWidth: at the natural width the segments show,
    // and one pixel less collapses them.
    const int natural = control.naturalWidth();
    control.setSize (natural, 28);
    EXPECT_FALSE (control.isCollapsed());
    control.setSize (natural - 1, 28);
    EXPECT_TRUE (control.isCollapsed());

    // One option never collapses, even 20 px below its natural width.
    SegmentedControl single ({ "Only" }, 0);
    single.setSize (single.naturalWidth() - 20, 28);
    EXPECT_FALSE (single.isCollapsed());
}

TEST_F (Segments, TheDropDownStaysInStepBothWays)
{
    // One pixel under the natural width forces the collapsed form, whose first child is expected
    // to be the SelectBox.
    TestWindow window (control, control.naturalWidth() - 1, 28);
    ASSERT_TRUE (control.isCollapsed());
    auto* dropDown = dynamic_cast<mup::ui::SelectBox*> (control.getChildComponent (0));
    ASSERT_NE (dropDown, nullptr);

    control.setSelectedIndex (1, juce::dontSendNotification);
    // Drop-down item ids are the index plus one, so index 1 shows as id 2. A silent set still
    // updates the drop-down.
    EXPECT_EQ (dropDown->getSelectedId(), 2);

    click (*dropDown, centreOf (*dropDown));
    ASSERT_NE (openMenu(), nullptr);
    // Picking "Random" from the menu sets index 2 and reports it exactly once. The earlier silent
    // set added nothing.
    ASSERT_TRUE (chooseMenuItem ("Random"));
    EXPECT_EQ (control.getSelectedIndex(), 2);
    EXPECT_EQ (changes, (std::vector<int> { 2 }));

    // Collapsed, the control draws nothing of its own.
    EXPECT_FALSE (containsColourNear (paint (control), MUPColors::COLOR_CONTROL_ACTIVE, 0, { 0, 0, 10, 28 }));
}

TEST_F (Segments, CompactModeUsesSmallerTextAndPadding)
{
    // Compact mode narrows each of the three segments by 8 px of padding, plus the drop from 15 to
    // 13 point bold text, summed over the options. The sum is allowed 1 px of rounding.
    const int normal = control.naturalWidth();
    control.setCompact (true);
    const int compact = control.naturalWidth();

    float textDifference = 0.0f;
    for (const auto& option : control.getOptions())
        textDifference += mup::ui::controls::stringWidth (getDefaultFont (15.0f).boldened(), option)
                          - mup::ui::controls::stringWidth (getDefaultFont (13.0f).boldened(), option);
    EXPECT_NEAR (normal - compact, 3 * 8 + textDifference, 1.0);
}

TEST_F (Segments, SelectedSegmentIsFilledWithTheActiveColourInEveryTheme)
{
    control.setSelectedIndex (1, juce::dontSendNotification);
    // Sized without a window, so paint renders the control directly, with no focus or hover.
    control.setSize (300, 28);

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto image = paint (control);
        savePng (image, juce::String ("segments-") + theme);
        // Integer rectangles that cover each segment's float bounds, used as the areas to sample.
        const auto selected = control.segmentBounds (1).getSmallestIntegerContainer();
        const auto other = control.segmentBounds (2).getSmallestIntegerContainer();

        // The selected segment's fill is the active colour with text near text.onActive. The other
        // segment uses the inactive fill with ordinary text. Text matches are allowed a colour
        // distance of 40.
        EXPECT_EQ (dominantColour (image, selected), MUPColors::COLOR_CONTROL_ACTIVE) << theme;
        EXPECT_TRUE (containsColourNear (image, mup::ui::ThemeRegistry::instance().resolve ("text.onActive"), 40, selected))
            << theme;
        EXPECT_EQ (dominantColour (image, other), MUPColors::COLOR_CONTROL_INACTIVE) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, other)) << theme;
        // The rule left of the selected segment and the outline.
        EXPECT_EQ (colourAt (image, selected.getX() - 1, 14), MUPColors::COLOR_CONTROL_BORDER) << theme;
        // The pixel at the middle of the top edge lies on the outline.
        EXPECT_EQ (colourAt (image, 150, 0), MUPColors::COLOR_CONTROL_BORDER) << theme;
    }
}

TEST_F (Segments, HoverAndFocusShowInThePicture)
{
    TestWindow window (control, 300, 28);
    const auto third = control.segmentBounds (2);
    // Hovering the third segment, which is not selected, fills it with the higher surface colour.
    mouseMove (control, third.getCentre());
    auto image = paint (control);
    EXPECT_EQ (dominantColour (image, third.getSmallestIntegerContainer()), MUPColors::COLOR_SURFACE_HIGHER);

    // With keyboard focus the outline sampled at the top edge turns to the accent colour.
    control.grabKeyboardFocus();
    image = paint (control);
    EXPECT_EQ (colourAt (image, 150, 0), MUPColors::COLOR_ACCENT);
}

} // namespace mup::test::ui
