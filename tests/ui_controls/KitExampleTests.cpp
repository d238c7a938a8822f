// How interface tests use the kit: a themed fixture, a component in a window, input sent as a user
// would, a menu chosen by its text, and a picture read for its colours. Copy these patterns.
#include "theme/MupDesign.h"
#include "theme/MupPalette.h"
#include "ui/UiTestKit.h"

namespace mup::test::ui
{

namespace
{

class KitExample : public UiTest
{
};

/** Records what reaches it, as a widget's handlers would see it. */
class Recorder final : public juce::Component
{
public:
    // Without keyboard focus the click would not take the focus, and the check at the end of the
    // mouse test would fail.
    Recorder() { setWantsKeyboardFocus (true); }

    void mouseDown (const juce::MouseEvent& e) override { log.add ("down " + position (e) + buttons (e)); }
    // Keeps only the latest vertical distance from the drag's start. It is negative for an upward
    // drag.
    void mouseDrag (const juce::MouseEvent& e) override { lastDrag = e.getDistanceFromDragStartY(); }
    // mouseWasClicked tells a click from a drag, so the log's last word shows which gesture ended.
    void mouseUp (const juce::MouseEvent& e) override { log.add ("up " + position (e) + (e.mouseWasClicked() ? " click" : " drag")); }
    void mouseDoubleClick (const juce::MouseEvent&) override { log.add ("double"); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { log.add ("wheel " + juce::String (w.deltaY)); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        log.add ("key " + key.getTextDescription());
        // Returning true consumes the key, so pressKey reports it as handled.
        return true;
    }

    static juce::String position (const juce::MouseEvent& e) { return juce::String (e.x) + "," + juce::String (e.y); }
    // A right-click counts as a popup-menu click, which adds " menu" to its down entry.
    static juce::String buttons (const juce::MouseEvent& e) { return e.mods.isPopupMenu() ? " menu" : ""; }

    juce::StringArray log;
    int lastDrag = 0;
};

} // namespace

TEST_F (KitExample, TheContrastingThemesAreOneDarkAndOneLight)
{
    useTheme (kDarkTheme);
    // A dark window colour is below 0.1 relative luminance and a light one above 0.5. This proves
    // the two themes differ in brightness and not just in hue.
    EXPECT_LT (mup::ui::relativeLuminance (MUPColors::COLOR_WINDOW), 0.1f);
    useTheme (kLightTheme);
    EXPECT_GT (mup::ui::relativeLuminance (MUPColors::COLOR_WINDOW), 0.5f);
}

TEST_F (KitExample, MouseGesturesArriveAsTheyWouldFromAUser)
{
    Recorder recorder;
    TestWindow window (recorder, 200, 200);

    click (recorder, { 10, 20 });
    rightClick (recorder, { 30, 40 });
    doubleClick (recorder, { 50, 50 });
    drag (recorder, { 100, 150 }, { 100, 70 });
    wheel (recorder, { 5, 5 }, 1.0f);

    // A double-click arrives as two complete down/up clicks followed by "double". The drag logs
    // only its end points, and the wheel logs its deltaY.
    EXPECT_EQ (recorder.log.joinIntoString (" | "),
               juce::String ("down 10,20 | up 10,20 click | down 30,40 menu | up 30,40 click | down 50,50 | "
                             "up 50,50 click | down 50,50 | up 50,50 click | double | down 100,150 | up 100,70 drag | wheel 1"));
    // The drag goes from y 150 to y 70, which gives 70 − 150 = −80.
    EXPECT_EQ (recorder.lastDrag, -80);
    EXPECT_EQ (focusedComponent(), &recorder); // the click took the focus, as a click does
}

TEST_F (KitExample, KeysGoToTheFocusedComponentAndTextCanBeTyped)
{
    juce::TextEditor editor;
    juce::StringArray returned;
    // The handler copies the text at the moment Return is pressed.
    editor.onReturnKey = [&] { returned.add (editor.getText()); };
    TestWindow window (editor, 200, 30);

    click (editor, centreOf (editor));
    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    typeText ("250 Ms");
    EXPECT_TRUE (pressKey (juce::KeyPress::returnKey));
    EXPECT_EQ (returned, juce::StringArray ("250 Ms"));

    // After typing, the caret sits at the end. Shift with cursor left selects the last character,
    // the "s" of "Ms".
    EXPECT_TRUE (pressShortcut ("shift + cursor left"));
    EXPECT_EQ (editor.getHighlightedText(), "s");
}

TEST_F (KitExample, MenusAreReadAndChosenByTheirText)
{
    juce::TextButton button ("Open");
    int chosen = -1;
    button.onClick = [&] {
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        // The two flags mark the item enabled and ticked.
        menu.addItem (2, "Two", true, true);
        menu.addSeparator();
        menu.addItem (3, "Three", false);
        // The callback runs later, once an item is picked. chosen lives until the test ends, so
        // capturing it by reference holds for the test's length.
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button), [&] (int result) { chosen = result; });
    };
    TestWindow window (button, 120, 30);

    click (button, centreOf (button));
    ASSERT_NE (openMenu(), nullptr);
    const auto entries = menuEntries();
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].text, "One");
    EXPECT_TRUE (entries[1].ticked);
    EXPECT_FALSE (entries[2].enabled);

    EXPECT_FALSE (chooseMenuItem ("Three")); // disabled items cannot be chosen
    EXPECT_TRUE (chooseMenuItem ("Two"));
    EXPECT_EQ (chosen, 2);
    // Choosing an item closes the menu, so none is left open.
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (KitExample, PicturesAreReadForTheirColours)
{
    juce::Label label ({}, "Colours");
    label.setSize (120, 30);
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // The colours are set again for each theme, because useTheme changes the MUPColors values
        // the label was given.
        label.setColour (juce::Label::backgroundColourId, MUPColors::COLOR_ACCENT);
        label.setColour (juce::Label::textColourId, MUPColors::COLOR_TEXT);
        const auto image = paint (label);
        savePng (image, juce::String ("kit-label-") + theme);

        EXPECT_EQ (dominantColour (image), MUPColors::COLOR_ACCENT) << theme;
        // A tolerance of 0 counts only exact accent pixels. More than half of the picture must be
        // the background.
        EXPECT_GT (fractionNear (image, MUPColors::COLOR_ACCENT, 0), 0.5f) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 40)) << theme;
        // The text must lie at least 4 pixels inside every edge of the label.
        EXPECT_TRUE (label.getLocalBounds().reduced (4).contains (boundsOfColour (image, MUPColors::COLOR_TEXT, 40))) << theme;
    }
}

} // namespace mup::test::ui
