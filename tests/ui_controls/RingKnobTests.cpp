// The ring knob: its value mapping and snapping, the gestures a user makes on it, when it reports,
// and what it shows in the theme of the moment.
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/RingKnob.h"
#include "ui/controls/ValueEntry.h"

#include <cmath>

namespace mup::test::ui
{
using mup::ui::RingKnob;

namespace
{

// Fixture holding one RingKnob labelled "Cutoff"; every value the knob passes to onValueChange is
// appended to reported, in order.
class Knob : public UiTest
{
protected:
    /** A normal-layout knob of 72 × 92: a 58-pixel ring, the value text at y 60 to 76. */
    void makeKnob (double min, double max, double step, bool log, double value)
    {
        knob.setRange (min, max, step, log);
        knob.setValue (value, juce::dontSendNotification);
        knob.setSize (72, 92);
        // The callback is attached after the initial setValue, so reported always starts empty.
        knob.onValueChange = [this] (double v) { reported.push_back (v); };
    }

    // The ring and the value text are separate hit regions, so gestures are aimed at the centre of
    // one or the other.
    juce::Point<float> ringCentre() const { return knob.ringBounds().getCentre(); }
    juce::Point<float> valueTextPoint() const { return knob.valueBounds().getCentre(); }

    RingKnob knob { "Cutoff" };
    std::vector<double> reported;
};

} // namespace

TEST_F (Knob, RangesAreRepairedAndLogarithmicOnlyAboveZero)
{
    knob.setRange (1.0, 1.0, 0.0, false);
    // An empty range is widened by 1e-9, so the maximum always stays above the minimum.
    EXPECT_EQ (knob.getMaximum(), 1.0 + 1e-9);

    knob.setRange (0.0, 10.0, 0.0, true);
    // A logarithmic range is refused when the minimum is not above zero, and a negative step is
    // stored as 0, meaning continuous.
    EXPECT_FALSE (knob.isLogarithmic());
    knob.setRange (20.0, 20000.0, -1.0, true);
    EXPECT_TRUE (knob.isLogarithmic());
    EXPECT_EQ (knob.getStep(), 0.0);

    // The default value is clamped into a new range, not snapped.
    knob.defaultValue = 1.3;
    knob.setRange (0.0, 1.0, 0.25, false);
    // 1.3 is clamped to the new maximum, while 0.3 is kept even though step 0.25 would snap it to
    // 0.25.
    EXPECT_EQ (knob.defaultValue, 1.0);
    knob.defaultValue = 0.3;
    knob.setRange (0.0, 1.0, 0.25, false);
    EXPECT_EQ (knob.defaultValue, 0.3);
}

TEST_F (Knob, ValuesSnapToTheStepFromTheMinimumThenClamp)
{
    struct Case
    {
        double min, max, step, set, expected;
    };
    // The value snaps to the nearest step counted from the minimum, and then it is clamped: 10
    // snaps to 9; 11 snaps to 12 and is clamped to 10; a tie at 1.5 goes up to 3; with min 1, 5.4
    // gives offset 4.4, which snaps to 3, so the value is 4, and 5.6 gives 7; a step of 0 leaves
    // the value unsnapped and only clamps it.
    for (const auto& c : { Case { 0, 10, 3, 10, 9 }, Case { 0, 10, 3, 11, 10 }, Case { 0, 10, 3, 1.5, 3 },
                           Case { 1, 10, 3, 5.4, 4 }, Case { 1, 10, 3, 5.6, 7 }, Case { 0, 1, 0, 0.123, 0.123 },
                           Case { 0, 1, 0, -2, 0 } })
    {
        knob.setRange (c.min, c.max, c.step, false);
        knob.setValue (c.set, juce::dontSendNotification);
        EXPECT_DOUBLE_EQ (knob.getValue(), c.expected) << c.min << ".." << c.max << " step " << c.step << " set " << c.set;
    }
}

TEST_F (Knob, DefaultTextShowsTwoDecimalsOrAWholeNumberRoundedHalfToEven)
{
    knob.setRange (0.0, 1.0, 0.0, false);
    knob.setValue (0.5, juce::dontSendNotification);
    // A continuous range shows two decimals; a whole-number step shows no decimals.
    EXPECT_EQ (knob.valueText(), "0.50");

    knob.setRange (0.0, 10.0, 1.0, false);
    knob.setValue (3.0, juce::dontSendNotification);
    EXPECT_EQ (knob.valueText(), "3");

    knob.setRange (0.5, 10.5, 1.0, false);
    // Halves round to the even neighbour: 2.5 shows "2" and 3.5 shows "4".
    EXPECT_EQ (knob.textFor (2.5), "2");
    EXPECT_EQ (knob.textFor (3.5), "4");

    // A formatter replaces the default text completely.
    knob.setFormatter ([] (double v) { return juce::String (v * 100.0, 0) + " %"; });
    EXPECT_EQ (knob.textFor (0.5), "50 %");
}

TEST_F (Knob, LogarithmicMappingPutsTheGeometricMeanInTheMiddle)
{
    makeKnob (20.0, 20000.0, 0.0, true, 20.0);
    // The middle is sqrt (20 × 20000) ≈ 632.456; 2000 sits at log (100) / log (1000) = 2/3 of the
    // travel, and a proportion above 1 clamps to the maximum.
    EXPECT_NEAR (knob.fromProportion (0.5), 632.456, 1e-3);
    EXPECT_NEAR (knob.proportionOf (2000.0), 2.0 / 3.0, 1e-12);
    EXPECT_EQ (knob.fromProportion (1.5), 20000.0);
}

TEST_F (Knob, SettersReportOnlyWhenAskedAndOnlyOnChange)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    knob.setValue (0.7, juce::dontSendNotification);
    knob.setValue (0.7, juce::sendNotificationSync);
    knob.setRange (0.0, 0.5, 0.0, false); // moves the value to 0.5 silently
    knob.setValue (0.2, juce::sendNotificationSync);
    knob.setProportion (0.8, juce::sendNotificationAsync);
    // Traced: the silent 0.7 reports nothing; the second 0.7 changes nothing; setRange clamps the
    // value to 0.5 silently; 0.2 is reported; proportion 0.8 of 0..0.5 is 0.4.
    EXPECT_EQ (reported, (std::vector<double> { 0.2, 0.4 }));
}

TEST_F (Knob, DraggingUpOneHundredAndSixtyPixelsCoversTheWholeRange)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.0);
    TestWindow window (knob, 72, 92);

    // 160 pixels up covers the whole travel, so 40 pixels down is 1 − 40/160 = 0.75; the last
    // argument is the number of drag steps.
    drag (knob, ringCentre(), ringCentre() + juce::Point<float> (0, -160), 16);
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);

    drag (knob, ringCentre(), ringCentre() + juce::Point<float> (0, 40), 4);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.75);
}

TEST_F (Knob, DragPastTheEndStopsThereAndReportsNothingMore)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    TestWindow window (knob, 72, 92);

    mouseDown (knob, ringCentre());
    mouseDragTo (knob, ringCentre() + juce::Point<float> (0, -40));
    mouseDragTo (knob, ringCentre() + juce::Point<float> (0, -80));
    // Moving 40 and then 80 pixels up from 0.5 gives 0.75 and then the clamped 1.0, one report
    // each.
    EXPECT_DOUBLE_EQ (knob.getValue(), 1.0);
    const auto reportsAtTheEnd = reported.size();
    mouseDragTo (knob, ringCentre() + juce::Point<float> (0, -120));
    // Any further drag past the end, sideways movement included, reports nothing more, and the
    // press has given the knob keyboard focus.
    mouseDragTo (knob, ringCentre() + juce::Point<float> (10, -200));
    mouseUp (knob, ringCentre() + juce::Point<float> (10, -200));

    EXPECT_EQ (reported.size(), reportsAtTheEnd);
    EXPECT_EQ (reported, (std::vector<double> { 0.75, 1.0 }));
    EXPECT_TRUE (knob.hasKeyboardFocus (false));
}

TEST_F (Knob, DisabledKnobIgnoresDragsKeysAndDoubleClicks)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    knob.defaultValue = 0.1;
    TestWindow window (knob, 72, 92);
    // The knob is disabled only after its window is up, so every gesture below reaches a disabled
    // knob.
    knob.setEnabled (false);

    drag (knob, ringCentre(), ringCentre() + juce::Point<float> (0, -80));
    doubleClick (knob, ringCentre());
    // false means the key was not used, so the key can travel on to other components.
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (knob.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (knob.getValue(), 0.5);
    EXPECT_TRUE (reported.empty());
}

TEST_F (Knob, ArrowKeysMoveByTheTravelOrAtLeastOneStep)
{
    struct Case
    {
        const char* what;
        double min, max, step;
        bool log;
        double from;
        const char* key;
        double expected;
    };
    // Each row gives the key, the starting value and the expected result; a step larger than the
    // key's increment moves one whole step, and from 9 with step 3 the next step (12) is clamped
    // to 10.
    const Case cases[] {
        { "continuous, 2 % of the travel", 0, 1, 0, false, 0.5, "cursor up", 0.52 },
        { "continuous, Shift: 10 %", 0, 1, 0, false, 0.5, "shift + cursor right", 0.6 },
        { "continuous, down", 0, 1, 0, false, 0.5, "cursor left", 0.48 },
        { "a step larger than the increment", 0, 1, 0.25, false, 0.5, "cursor up", 0.75 },
        { "a step larger than the Shift increment", 0, 1, 0.25, false, 0.5, "shift + cursor up", 0.75 },
        { "the last partial step reaches the end", 0, 10, 3, false, 9, "cursor up", 10 },
        { "down a step", 0, 10, 3, false, 9, "cursor down", 6 },
        { "at the end nothing moves", 0, 1, 0, false, 1, "cursor up", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RingKnob k;
        k.setRange (c.min, c.max, c.step, c.log);
        k.setValue (c.from, juce::dontSendNotification);
        int reports = 0;
        k.onValueChange = [&] (double) { ++reports; };
        // The key is reported as used even when the value is already at the end and does not move.
        EXPECT_TRUE (k.keyPressed (juce::KeyPress::createFromDescription (c.key))) << "arrow keys are always used";
        EXPECT_NEAR (k.getValue(), c.expected, 1e-12);
        // The knob reports exactly once when the value moved, and not at all otherwise.
        EXPECT_EQ (reports, k.getValue() != c.from ? 1 : 0);
    }

    // On a logarithmic knob a key moves by a constant ratio.
    RingKnob log;
    log.setRange (20.0, 20000.0, 0.0, true);
    log.setValue (100.0, juce::dontSendNotification);
    log.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    const double ratioLow = log.getValue() / 100.0;
    log.setValue (5000.0, juce::dontSendNotification);
    log.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (log.getValue() / 5000.0, ratioLow, 1e-9);
    // A 2 % move of the proportion over a range spanning a factor of 1000 multiplies the value by
    // 1000^0.02, whatever the starting value.
    EXPECT_NEAR (ratioLow, std::pow (1000.0, 0.02), 1e-9);
}

TEST_F (Knob, KeysReachAFocusedKnobInAWindow)
{
    makeKnob (0.0, 10.0, 1.0, false, 5.0);
    TestWindow window (knob, 72, 92);
    // The click gives the knob focus, so keys sent to the window reach it.
    click (knob, ringCentre());
    ASSERT_TRUE (knob.hasKeyboardFocus (false));

    EXPECT_TRUE (pressKey (juce::KeyPress::upKey));
    EXPECT_TRUE (pressKey (juce::KeyPress::rightKey));
    EXPECT_TRUE (pressKey (juce::KeyPress::downKey));
    EXPECT_FALSE (pressKey ('A'));
    // Up, then right acting as up, then down, by one step each: 6, 7, 6; 'A' is not used and
    // changes nothing.
    EXPECT_EQ (reported, (std::vector<double> { 6, 7, 6 }));
}

TEST_F (Knob, DoubleClickRestoresTheDefaultSnapped)
{
    makeKnob (0.0, 10.0, 2.0, false, 8.0);
    knob.defaultValue = 3.1;
    TestWindow window (knob, 72, 92);

    doubleClick (knob, ringCentre());
    // The default 3.1 snaps to step 2 from 0, giving 4; the second double click finds the value
    // already at 4 and reports nothing.
    EXPECT_EQ (knob.getValue(), 4.0);
    doubleClick (knob, ringCentre());
    EXPECT_EQ (reported, (std::vector<double> { 4.0 }));
}

TEST_F (Knob, AClickOnTheValueTextOpensTheEditorAndTheTypedValueIsSnapped)
{
    makeKnob (0.0, 10.0, 0.5, false, 2.0);
    TestWindow window (knob, 72, 92);

    click (knob, valueTextPoint());
    ASSERT_TRUE (mup::ui::ValueEntry::isOpen (&knob));
    auto* editor = mup::ui::ValueEntry::Editor::current_.getComponent();
    EXPECT_EQ (editor->getText(), "2.00");
    // The editor shows the current value in the default format and covers the value text, which
    // runs from y 60 to 76.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (4, 58, 64, 20));

    typeText ("7.3");
    pressKey (juce::KeyPress::returnKey);
    // 7.3 typed in is snapped to step 0.5, giving 7.5, and focus returns to the knob after the
    // commit.
    EXPECT_EQ (reported, (std::vector<double> { 7.5 }));
    EXPECT_TRUE (knob.hasKeyboardFocus (false));

    // Return opens it too; a text that does not parse changes nothing.
    pressKey (juce::KeyPress::returnKey);
    ASSERT_TRUE (mup::ui::ValueEntry::isOpen (&knob));
    typeText ("loud");
    pressKey (juce::KeyPress::returnKey);
    // Text that does not parse leaves the single earlier report as the only one.
    EXPECT_EQ (reported.size(), 1u);
}

TEST_F (Knob, ADragThatStartsOnTheValueTextMovesTheValueAndOpensNoEditor)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    TestWindow window (knob, 72, 92);

    // Two pixels: still a click.
    drag (knob, valueTextPoint(), valueTextPoint() + juce::Point<float> (0, -2), 2);
    // Movement of two pixels is still a click, so the editor opens and the value stays; cancelOpen
    // closes it before the next gesture.
    EXPECT_TRUE (mup::ui::ValueEntry::isOpen (&knob));
    EXPECT_TRUE (reported.empty());
    mup::ui::ValueEntry::cancelOpen();

    // Three pixels: a drag, measured from the press.
    drag (knob, valueTextPoint(), valueTextPoint() + juce::Point<float> (0, -3), 3);
    EXPECT_FALSE (mup::ui::ValueEntry::isOpen());
    ASSERT_EQ (reported.size(), 1u);
    // Three pixels count as a drag from the press point, moving the value by 3/160 of the travel.
    EXPECT_DOUBLE_EQ (reported[0], 0.5 + 3.0 / 160.0);
}

TEST_F (Knob, DeletingTheKnobWithItsEditorOpenReportsNothing)
{
    auto owned = std::make_unique<RingKnob> ("Gone");
    owned->setRange (0.0, 1.0, 0.0, false);
    bool called = false;
    owned->onValueChange = [&] (double) { called = true; };
    TestWindow window (*owned, 72, 92);

    click (*owned, owned->valueBounds().getCentre());
    ASSERT_TRUE (mup::ui::ValueEntry::isOpen (owned.get()));
    typeText ("0.9");
    // The knob is destroyed while its editor is open with text typed in; settle then pumps the
    // pending messages.
    owned.reset();
    settle();

    EXPECT_FALSE (called);
    EXPECT_FALSE (mup::ui::ValueEntry::isOpen());
}

TEST_F (Knob, RightClickCallsItsHandlerOnlyWhenEnabledAndTakesNoFocus)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    int rightClicks = 0;
    knob.onRightClick = [&] { ++rightClicks; };
    juce::Component other;
    other.setWantsKeyboardFocus (true);
    juce::Component panel;
    panel.addAndMakeVisible (knob);
    panel.addAndMakeVisible (other);
    other.setBounds (100, 0, 40, 40);
    TestWindow window (panel, 160, 92);
    other.grabKeyboardFocus();

    rightClick (knob, ringCentre());
    click (knob, ringCentre(), juce::ModifierKeys::ctrlModifier);
    // A right click and a Ctrl click both reach onRightClick, while the focus stays on the other
    // component and the value is untouched.
    EXPECT_EQ (rightClicks, 2);
    EXPECT_TRUE (other.hasKeyboardFocus (false));
    EXPECT_EQ (knob.getValue(), 0.5);

    knob.setEnabled (false);
    rightClick (knob, ringCentre());
    // Once the knob is disabled, a right click no longer calls the handler.
    EXPECT_EQ (rightClicks, 2);
}

TEST_F (Knob, ContextMenuShowsWhatTheOwnerAddsAndNothingWhenEmpty)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    TestWindow window (knob, 72, 92);
    int chosen = 0;
    bool fill = false;
    knob.onContextMenu = [&] (juce::PopupMenu& menu) {
        if (fill)
            menu.addItem ("Sync to tempo", [&] { ++chosen; });
    };

    rightClick (knob, ringCentre());
    // The owner added nothing, so no menu is shown at all.
    EXPECT_EQ (openMenu(), nullptr);

    fill = true;
    rightClick (knob, ringCentre());
    ASSERT_NE (openMenu(), nullptr);
    ASSERT_TRUE (chooseMenuItem ("Sync to tempo"));
    // The choice runs through the message loop, so messages are pumped before the count is
    // checked.
    settle (20);
    EXPECT_EQ (chosen, 1);
}

TEST_F (Knob, AMenuChoiceAfterTheKnobIsGoneRunsNothing)
{
    auto owned = std::make_unique<RingKnob> ("Time");
    int chosen = 0;
    owned->onContextMenu = [&] (juce::PopupMenu& menu) { menu.addItem ("Sync to tempo", [&] { ++chosen; }); };
    juce::Component panel;
    panel.addAndMakeVisible (*owned);
    owned->setBounds (0, 0, 72, 92);
    TestWindow window (panel, 72, 92);

    rightClick (*owned, owned->ringBounds().getCentre());
    ASSERT_NE (openMenu(), nullptr);
    // The knob is deleted while its menu is still open; choosing the item afterwards must not run
    // the added action.
    owned.reset();
    chooseMenuItem ("Sync to tempo");
    settle (20);
    EXPECT_EQ (chosen, 0);
}

TEST_F (Knob, TheWheelScrollsThePageAndLeavesTheKnobAlone)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.5);
    juce::Component page;
    page.setSize (72, 400);
    page.addAndMakeVisible (knob);
    knob.setTopLeftPosition (0, 100);
    juce::Viewport viewport;
    viewport.setViewedComponent (&page, false);
    viewport.setViewPosition (0, 60);
    TestWindow window (viewport, 90, 200);

    wheel (knob, ringCentre(), 1.0f);
    EXPECT_EQ (knob.getValue(), 0.5);
    EXPECT_TRUE (reported.empty());
    // A wheel over the knob leaves its value alone and moves the viewport up from its view
    // position of 60.
    EXPECT_LT (viewport.getViewPositionY(), 60);
}

TEST_F (Knob, ModulatedPositionReportsOncePerVisibleChange)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.2);
    int changes = 0;
    knob.onModulationChange = [&] { ++changes; };

    knob.setModulatedValue (0.6);
    knob.setModulatedValue (0.6001);
    // 0.6001 is too close to 0.6 to change what is shown, so only the first call reports.
    EXPECT_EQ (changes, 1);
    EXPECT_NEAR (knob.modulatedProportion(), 0.6, 1e-12);
    EXPECT_NEAR (knob.liveValue(), 0.6, 1e-12);
    // The live value follows the modulation while the stored value stays 0.2.
    EXPECT_EQ (knob.getValue(), 0.2);

    knob.setModulatedValue (0.7);
    knob.clearModulatedValue();
    knob.clearModulatedValue();
    // 0.7 reports, the first clear reports, and the second clear has nothing to clear.
    EXPECT_EQ (changes, 3);
    EXPECT_EQ (knob.liveValue(), 0.2);
    EXPECT_NEAR (knob.modulatedProportion(), 0.2, 1e-12);
}

TEST_F (Knob, NaturalWidthIsFixedNormallyAndFollowsTheTextsWhenMini)
{
    // Normal layout uses a fixed width of 72; in mini layout the width grows with the label text.
    EXPECT_EQ (knob.naturalWidth(), 72);
    knob.setMini (true);
    const int shortLabel = knob.naturalWidth();
    knob.setLabel ("A much longer label");
    EXPECT_GT (knob.naturalWidth(), shortLabel + 40);
}

TEST_F (Knob, PaintsTheValueTextTheArcAndTheFocusInEveryTheme)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.75);
    TestWindow window (knob, 72, 92);
    const auto valueBox = knob.valueBounds().getSmallestIntegerContainer();
    const auto ring = knob.ringBounds().getSmallestIntegerContainer();

    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // Focus is given away first, so the first paint shows the knob unfocused.
        knob.giveAwayKeyboardFocus();
        auto image = paint (knob);
        savePng (image, juce::String ("knob-") + theme);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40, valueBox)) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 8, ring)) << theme;

        // The arc ends at the value: the upper right of the ring is lit, the lower right is not.
        const auto centre = ring.getCentre();
        // At 0.75 the accent appears in the upper right of the ring but not in the lower right,
        // showing that the arc stops at the value.
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 8, { centre.x + 12, ring.getY(), 14, 14 })) << theme;
        EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_ACCENT, 8, { centre.x + 10, centre.y + 14, 12, 12 })) << theme;

        // Focus outlines the hub in the accent colour.
        knob.grabKeyboardFocus();
        image = paint (knob);
        savePng (image, juce::String ("knob-focused-") + theme);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 8, ring.withSizeKeepingCentre (20, 20))) << theme;
    }
}

TEST_F (Knob, ArcColourComesFromTheSourceThenTheFixedColourThenTheAccent)
{
    makeKnob (0.0, 1.0, 0.0, false, 1.0);
    const auto ring = knob.ringBounds().getSmallestIntegerContainer();
    knob.setArcColour (juce::Colours::blue);
    // A fixed arc colour is used when no colour source is set.
    EXPECT_GT (fractionNear (paint (knob), juce::Colours::blue, 8, ring), 0.1f);

    juce::Colour fromOwner = juce::Colours::lime;
    knob.setArcColourSource ([&] { return fromOwner; });
    // A source takes priority over the fixed colour.
    EXPECT_FALSE (containsColourNear (paint (knob), juce::Colours::blue, 8, ring));
    fromOwner = juce::Colours::red; // asked again at every paint
    EXPECT_GT (fractionNear (paint (knob), juce::Colours::red, 8, ring), 0.1f);

    knob.setEnabled (false);
    const auto disabled = paint (knob);
    savePng (disabled, "knob-disabled");
    // When disabled, the arc is drawn desaturated, so nothing stays near the red, even at a
    // tolerance of 40.
    EXPECT_FALSE (containsColourNear (disabled, juce::Colours::red, 40, ring)); // desaturated
}

TEST_F (Knob, LiveModulationDrawsOutsideTheRingInItsSourceColour)
{
    makeKnob (0.0, 1.0, 0.0, false, 0.25);
    knob.setModulationSource ([] { return juce::Colours::magenta; });
    const auto before = fractionNear (paint (knob), juce::Colours::magenta, 8);
    knob.setModulatedValue (0.9);
    const auto image = paint (knob);
    savePng (image, "knob-modulated");
    // A live modulation at 0.9 adds at least half again as many magenta pixels as the unmodulated
    // knob had.
    EXPECT_GT (fractionNear (image, juce::Colours::magenta, 8), before * 1.5f);
}

TEST_F (Knob, ARingSmallerThanFivePixelsDrawsOnlyText)
{
    makeKnob (0.0, 1.0, 0.0, false, 1.0);
    knob.setSize (72, 38); // ring size 4
    const auto image = paint (knob);
    // The ring is below five pixels, so no accent is drawn, but the text still is.
    EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_ACCENT, 8));
    EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40));
}

} // namespace mup::test::ui
