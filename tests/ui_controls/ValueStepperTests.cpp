// The value stepper: range, wrap and shift steps, its buttons, typed values, the value menu and its
// look.
#include "theme/MupDesign.h"
#include "theme/MupTokens.h"
#include "ui/UiTestKit.h"
#include "ui/controls/ValueEntry.h"
#include "ui/controls/ValueStepper.h"

namespace mup::test::ui
{
using mup::ui::ValueStepper;

namespace
{

// Each test starts from a stepper ranged 0 to 127 at 124 by 28 pixels, and every value it reports
// through onChange is recorded in changes in order, so tests can check both what was reported and
// how often.
class Stepper : public UiTest
{
protected:
    Stepper()
    {
        stepper.setRange (0, 127);
        stepper.setSize (124, 28);
        stepper.onChange = [this] (int v) { changes.push_back (v); };
    }

    // Clicks aim at the centres of the stepper's own decrement and increment areas, so the tests
    // follow its layout instead of fixed coordinates.
    juce::Point<float> minus() const { return stepper.decrementBounds().getCentre(); }
    juce::Point<float> plus() const { return stepper.incrementBounds().getCentre(); }

    ValueStepper stepper;
    std::vector<int> changes;
};

} // namespace

// A reversed range is put in order as 0 to 8, and the value 20 is pulled in to 8 without a report.
// A value width of 10 is raised to the floor of 24.
TEST_F (Stepper, RangeIsOrderedAndValueWidthHasAFloor)
{
    stepper.setValue (20, juce::dontSendNotification);
    stepper.setRange (8, 0);
    EXPECT_EQ (stepper.getMinimum(), 0);
    EXPECT_EQ (stepper.getMaximum(), 8);
    EXPECT_EQ (stepper.getValue(), 8);
    EXPECT_TRUE (changes.empty()); // clamping by a new range reports nothing

    stepper.setValueWidth (10);
    EXPECT_EQ (stepper.getValueWidth(), 24);
    EXPECT_EQ (stepper.naturalWidth(), 92);
}

// In the wrapping cases the value moves round the range size: on 0 to 9, which has ten values, 8 +
// 5 = 13 comes out as 3, and 1 - 23 = -22 comes out as 8 (-22 + 30). Without wrap the value is
// clamped to the ends.
TEST_F (Stepper, StepsWrapOrStopAtTheEnds)
{
    struct Case
    {
        const char* what;
        int min, max;
        bool wrap;
        int from, delta;
        int expected;
    };
    const Case cases[] {
        { "wrap up past the top", 0, 127, true, 127, 1, 0 },
        { "wrap down past the bottom", 0, 127, true, 0, -1, 127 },
        { "wrap by more than one", 0, 9, true, 8, 5, 3 },
        { "wrap down by more than the range", 0, 9, true, 1, -23, 8 },
        { "no wrap: stops at the top", 0, 127, false, 127, 1, 127 },
        { "no wrap: a big step is clamped", 0, 127, false, 120, 10, 127 },
        { "a single value never moves", 5, 5, true, 5, 1, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh stepper for each case, so no range, wrap flag or callback carries over from the
        // one before.
        ValueStepper s;
        s.setRange (c.min, c.max);
        s.wrap = c.wrap;
        // The start value is set without notification, and before onChange is attached, so reports
        // counts only the step itself: one report when the value moved and none when it stayed.
        s.setValue (c.from, juce::dontSendNotification);
        int reports = 0;
        s.onChange = [&] (int) { ++reports; };
        s.step (c.delta, juce::sendNotificationSync);
        EXPECT_EQ (s.getValue(), c.expected);
        EXPECT_EQ (reports, c.expected != c.from ? 1 : 0);
    }
}

TEST_F (Stepper, ButtonsStepAtOnceAndDimAtTheEnd)
{
    stepper.setRange (0, 3);
    stepper.setValue (2, juce::dontSendNotification);
    TestWindow window (stepper, 124, 28);

    // On a range of 0 to 3 starting at 2, the first plus gives 3, the second changes nothing at
    // the top end, and minus gives 2.
    click (stepper, plus());
    click (stepper, plus()); // at the end: nothing
    click (stepper, minus());
    EXPECT_EQ (changes, (std::vector<int> { 3, 2 }));

    // With the pointer over plus at the top end, the button keeps the inactive fill and draws its
    // glyph dim. The usable minus button, hovered, gets the active fill and the on-active text
    // colour.
    stepper.setValue (3, juce::dontSendNotification);
    mouseMove (stepper, plus());
    auto image = paint (stepper);
    savePng (image, "stepper-at-the-end");
    const auto plusArea = stepper.incrementBounds().getSmallestIntegerContainer();
    EXPECT_EQ (dominantColour (image, plusArea), MUPColors::COLOR_CONTROL_INACTIVE); // no hover fill
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 20, plusArea));

    mouseMove (stepper, minus());
    image = paint (stepper);
    const auto minusArea = stepper.decrementBounds().getSmallestIntegerContainer();
    EXPECT_EQ (dominantColour (image, minusArea), MUPColors::COLOR_CONTROL_ACTIVE);
    EXPECT_TRUE (containsColourNear (image, mup::ui::ThemeRegistry::instance().resolve ("text.onActive"), 20, minusArea));
}

TEST_F (Stepper, ShiftStepsByTheShiftStep)
{
    stepper.shiftStep = 10;
    stepper.setValue (60, juce::dontSendNotification);
    TestWindow window (stepper, 124, 28);

    // With a shift step of 10 from 60: shift-click plus gives 70, two shift-downs give 60 and 50,
    // and a plain right arrow moves by the ordinary step of 1, giving 51.
    click (stepper, plus(), juce::ModifierKeys::shiftModifier);
    stepper.grabKeyboardFocus();
    pressShortcut ("shift + cursor down");
    pressShortcut ("shift + cursor down");
    pressKey (juce::KeyPress::rightKey);
    EXPECT_EQ (changes, (std::vector<int> { 70, 60, 50, 51 }));

    // A shift step of 0 turns shift stepping off. The shifted key is still consumed, but neither
    // it nor a shift-click reports anything, so changes keeps its four entries.
    stepper.shiftStep = 0;
    EXPECT_TRUE (pressShortcut ("shift + cursor up"));
    click (stepper, plus(), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (changes.size(), 4u);
}

TEST_F (Stepper, ArrowsAreUsedEvenAtTheEndOtherKeysAreNot)
{
    stepper.setValue (127, juce::dontSendNotification);
    TestWindow window (stepper, 124, 28);
    stepper.grabKeyboardFocus();
    // At 127 the up key is still consumed even though the value cannot move. An unrelated key is
    // passed on.
    EXPECT_TRUE (pressKey (juce::KeyPress::upKey));
    EXPECT_FALSE (pressKey ('X'));
    EXPECT_TRUE (changes.empty());

    // A disabled stepper consumes neither the arrows nor Return.
    stepper.setEnabled (false);
    EXPECT_FALSE (stepper.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FALSE (stepper.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST_F (Stepper, TypedValuesAreRoundedAndClamped)
{
    stepper.setRange (0, 10);
    stepper.setValue (1, juce::dontSendNotification);
    stepper.setFormatter ([] (int v) { return "Bank " + juce::String (v); });
    TestWindow window (stepper, 124, 28);

    // A click on the value opens the inline editor, which shows the formatter's text and sits over
    // the value area.
    click (stepper, centreOf (stepper));
    auto* editor = mup::ui::ValueEntry::Editor::current_.getComponent();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "Bank 1");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (35, 1, 54, 26));
    // 3.6 is rounded to 4, the formatter's label "bank 9" is read in any case as 9, and 99 is
    // clamped to the top end of 10. Return on the focused stepper opens the editor again between
    // entries.
    typeText ("3.6");
    pressKey (juce::KeyPress::returnKey);

    pressKey (juce::KeyPress::returnKey); // Return opens it again
    typeText ("bank 9");                  // the formatter's own text, any case
    pressKey (juce::KeyPress::returnKey);

    pressKey (juce::KeyPress::returnKey);
    typeText ("99");
    pressKey (juce::KeyPress::returnKey);
    EXPECT_EQ (changes, (std::vector<int> { 4, 9, 10 }));
}

TEST_F (Stepper, ValueMenuListsEveryValueAndChoosingReports)
{
    stepper.setRange (1, 4);
    stepper.setValue (2, juce::dontSendNotification);
    stepper.setValueMenu (true);
    TestWindow window (stepper, 124, 28);

    // With the value menu on, a click opens a menu instead of the editor. The menu has one entry
    // for each value from 1 to 4, and the current value, 2, is ticked.
    click (stepper, centreOf (stepper));
    ASSERT_NE (openMenu(), nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_EQ (entries[0].text, "1");
    EXPECT_TRUE (entries[1].ticked);
    EXPECT_FALSE (mup::ui::ValueEntry::isOpen());

    ASSERT_TRUE (chooseMenuItem ("4"));
    EXPECT_EQ (stepper.getValue(), 4);
    EXPECT_EQ (changes, (std::vector<int> { 4 }));
}

TEST_F (Stepper, AMenuChoiceAfterTheStepperIsGoneIsIgnored)
{
    auto owned = std::make_unique<ValueStepper>();
    owned->setRange (0, 5);
    owned->setValueMenu (true);
    bool called = false;
    owned->onChange = [&] (int) { called = true; };
    juce::Component panel;
    panel.addAndMakeVisible (*owned);
    owned->setBounds (0, 0, 124, 28);
    TestWindow window (panel, 124, 28);

    click (*owned, centreOf (*owned));
    ASSERT_NE (openMenu(), nullptr);
    // The stepper is destroyed while its menu is still showing. The choice made afterwards, and
    // anything posted while the message loop settles, must not reach the callback.
    owned.reset();
    chooseMenuItem ("3");
    settle (20);
    EXPECT_FALSE (called);
}

TEST_F (Stepper, DeletingTheStepperWithItsEditorOpenReportsNothing)
{
    auto owned = std::make_unique<ValueStepper>();
    bool called = false;
    owned->onChange = [&] (int) { called = true; };
    TestWindow window (*owned, 124, 28);
    click (*owned, centreOf (*owned));
    ASSERT_TRUE (mup::ui::ValueEntry::isOpen (owned.get()));
    typeText ("7");
    // The owner goes while its editor holds typed text, and settling the message loop must not
    // commit that text.
    owned.reset();
    settle();
    EXPECT_FALSE (called);
}

TEST_F (Stepper, ModulatedPositionIgnoresChangesBelowHalfAPixel)
{
    stepper.setRange (0, 100);
    stepper.setModulationSource ([] { return juce::Colours::magenta; });
    // On the 0 to 100 range, a move of 2 is 0.88 px on the 44-px track, which is above the
    // half-pixel threshold, so 52 is taken. A modulated value is drawn in the source's colour,
    // never reports a change, and, once cleared, gives back the stepped value.
    stepper.setModulatedValue (50.0);
    EXPECT_DOUBLE_EQ (stepper.liveValue(), 50.0);
    stepper.setModulatedValue (50.5); // 0.22 px on a 44-px track
    EXPECT_DOUBLE_EQ (stepper.liveValue(), 50.0);
    stepper.setModulatedValue (52.0);
    EXPECT_DOUBLE_EQ (stepper.liveValue(), 52.0);

    const auto image = paint (stepper);
    EXPECT_TRUE (containsColourNear (image, juce::Colours::magenta, 8, stepper.modTrackBounds().getSmallestIntegerContainer()));
    stepper.clearModulatedValue();
    EXPECT_DOUBLE_EQ (stepper.liveValue(), stepper.getValue());
    EXPECT_TRUE (changes.empty());
}

TEST_F (Stepper, PaintsItsValueAndOutlineInEveryTheme)
{
    stepper.setValue (64, juce::dontSendNotification);
    // Both glyph styles are painted in every contrasting theme. Each must show the text colour in
    // the value and increment areas, and the border colour at the two fixed pixels.
    for (const auto glyphs : { ValueStepper::PlusMinus, ValueStepper::Chevrons })
    {
        ValueStepper s (glyphs);
        s.setRange (0, 127);
        s.setValue (64, juce::dontSendNotification);
        s.setSize (124, 28);
        for (const auto* theme : kContrastingThemes)
        {
            useTheme (theme);
            const auto image = paint (s);
            savePng (image, juce::String ("stepper-") + (glyphs == ValueStepper::Chevrons ? "chevrons-" : "plus-") + theme);
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, s.valueBounds().getSmallestIntegerContainer()))
                << theme;
            EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, s.incrementBounds().getSmallestIntegerContainer()))
                << theme;
            EXPECT_EQ (colourAt (image, 60, 0), MUPColors::COLOR_CONTROL_BORDER) << theme;
            EXPECT_EQ (colourAt (image, 32, 14), MUPColors::COLOR_CONTROL_BORDER) << theme;
        }
    }
}

} // namespace mup::test::ui
