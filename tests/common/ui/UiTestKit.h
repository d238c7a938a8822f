// The interface test kit: a themed fixture, real windows for tests that need focus, menus or drag
// and drop, mouse and keyboard input sent through the window as a user's would be, pop-up menus
// driven by their item texts, and components painted into images whose colours tests read.
//
//   class KnobTest : public mup::test::ui::UiTest {};
//   TEST_F (KnobTest, ...)
//   {
//       mup::ui::RingKnob knob;
//       TestWindow window (knob, 72, 92);              // on screen, focused
//       drag (knob, { 36, 30 }, { 36, -50 });           // 80 px upwards
//       pressKey (juce::KeyPress::upKey);               // to the focused component
//       useTheme (kDarkTheme);
//       const auto image = paint (knob);
//       EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT));
//       savePng (image, "knob-dark");                   // build/test-pictures/knob-dark.png
//   }
#pragma once

#include "theme/MupTheme.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace mup::test::ui
{

//==============================================================================
// Themes.

/** Two built-in themes far apart: a dark one and a light one. */
inline constexpr const char* kDarkTheme = "modern_lab";
inline constexpr const char* kLightTheme = "natural";
inline constexpr const char* kContrastingThemes[] = { kDarkTheme, kLightTheme };

/** The start-up seam (embedded fonts, built-in themes, the user themes file in the test's HOME, the
    theme preferences), as the application installs it at start. Each test starts without it. */
void installUiSeams();

/** Fixture of interface tests: the seam installed, the application look-and-feel as the default
    look-and-feel, the light theme active. Pending messages are dispatched on tear-down, so
    deferred deletions run while the test's objects still exist. */
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Activates a built-in theme as a theme change in the application does: registry, design
        constants, the look-and-feel's colours. Components read the new colours at their next paint. */
    void useTheme (std::string_view themeId);

    MupLookAndFeel& lookAndFeel() { return *lookAndFeelInstance; }

private:
    std::unique_ptr<MupLookAndFeel> lookAndFeelInstance;
};

//==============================================================================
// Windows.

/** Moves the display's real pointer to its far corner, out of the way of every test window. A
    window that opens under the pointer gets an enter event, and the display keeps the pointer
    where an earlier test process on it left it. TestWindow parks it itself; a test that opens
    windows of its own parks it first. */
void parkPointer();

/** Shows a component at a size in a window of its own on the (virtual) display. The component
    stays owned by the test; it may be deleted while the window is open. The window takes the
    keyboard focus unless asked not to, and the first focusable component inside gets it. */
class TestWindow
{
public:
    TestWindow (juce::Component& content, int width, int height, bool takeFocus = true);
    ~TestWindow();

    TestWindow (const TestWindow&) = delete;
    TestWindow& operator= (const TestWindow&) = delete;

    juce::Component& host() { return *window; }
    juce::ComponentPeer& peer();

    /** True once the window holds the display's keyboard focus. */
    bool hasFocus();

private:
    std::unique_ptr<juce::Component> window;
};

//==============================================================================
// Messages and time.

/** Runs the message loop for a moment (at least once), so posted calls and async updates run. */
void settle (int ms = 2);

/** Runs the message loop until `done` holds or `timeoutMs` pass; whether it holds. For a change
    that waits on a timer, which a slow or busy machine may fire late. The time limit only bounds a
    hang: it grows with MUP_TEST_TIME_SCALE, and the default leaves a busy machine ample time. */
bool settleUntil (const std::function<bool()>& done, int timeoutMs = 30000);

/** Moves the kit's event clock on (a long press, a pause longer than a double-click). Events are
    time-stamped from this clock, not the wall clock, so gestures are timed exactly. */
void advanceTime (int ms);

//==============================================================================
// Mouse. Positions are in the target component's own coordinates; the component must be showing
// in a window. Events enter through the window's peer, so hit testing, enter and exit, focus on
// click, drag thresholds and double-click counting work as for a user. `modifiers` adds keys
// (shift, ctrl, alt); the buttons come from the gesture.

void mouseMove (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {});
void mouseDown (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {},
                juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
void mouseDragTo (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {},
                  juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
void mouseUp (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {});

/** A quick press and release, after a pause long enough that it never joins an earlier click. */
void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {});
void rightClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {});
void doubleClick (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {});

/** Press at `from`, move in `steps` even steps to `to`, release there. */
void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to, int steps = 8,
           juce::ModifierKeys modifiers = {});

/** One wheel notch is 1.0 in the framework's units; positive y scrolls up (away from the user). */
void wheel (juce::Component& target, juce::Point<float> position, float deltaY, float deltaX = 0.0f);

/** The centre of a component in its own coordinates. */
juce::Point<float> centreOf (const juce::Component& component);

/** A mouse event for calling a handler directly, as the framework would deliver it, for logic tests
    that need no window. It presses where it is unless given `downPosition`. */
juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers = {},
                          juce::Point<float> downPosition = { -1.0f, -1.0f }, bool dragged = false);

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

//==============================================================================
// Keyboard. Keys go to the component with the keyboard focus (as the window would send them) and
// bubble up to its parents until one uses them; returns whether one did.

bool pressKey (const juce::KeyPress& key);
bool pressKey (int keyCode, juce::ModifierKeys modifiers = {});
bool pressShortcut (const juce::String& description); // "shift + cursor up", "ctrl + Z", "return"

/** Types each character as a key press. */
void typeText (const juce::String& text);

juce::Component* focusedComponent();

//==============================================================================
// Pop-up menus and modal components (real ones, on screen).

struct MenuEntry
{
    juce::String text;
    bool ticked = false;
    bool enabled = false; // a user can choose it
};

/** The top-most open pop-up menu window, or null. */
juce::Component* openMenu();

/** The items of the top-most open menu, in order, separators left out. */
std::vector<MenuEntry> menuEntries();

/** Chooses the first enabled item of the top-most menu with this text, as a user's click does, then
    lets the menu's result arrive. False when there is no such item. */
bool chooseMenuItem (const juce::String& text);

/** Closes every open menu without a choice and lets the result arrive. */
void dismissMenus();

juce::Component* modalComponent();

//==============================================================================
// Pictures.

/** Paints a component (with its children) into a new image, over `background` (the theme's window
    colour when transparent). The component needs no window. */
juce::Image paint (juce::Component& component, float scale = 1.0f, juce::Colour background = {});

/** Paints with a free painter into an image of the size. */
juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                   juce::Colour background = {});

/** The largest difference of one colour channel (alpha included) between two colours. */
int colourDistance (juce::Colour a, juce::Colour b);

/** True when two colours differ by at most `tolerance` in every channel (alpha included). */
bool near (juce::Colour a, juce::Colour b, int tolerance = 3);

juce::Colour colourAt (const juce::Image& image, int x, int y);

/** The most frequent colour of an area (the whole image when the area is empty). */
juce::Colour dominantColour (const juce::Image& image, juce::Rectangle<int> area = {});

/** The share of an area's pixels within `tolerance` of a colour, 0 to 1. */
float fractionNear (const juce::Image& image, juce::Colour colour, int tolerance = 24, juce::Rectangle<int> area = {});

bool containsColourNear (const juce::Image& image, juce::Colour colour, int tolerance = 24,
                         juce::Rectangle<int> area = {});

/** The smallest rectangle holding every pixel within `tolerance` of a colour; empty when none. */
juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 24,
                                     juce::Rectangle<int> area = {});

/** Where two pictures differ by more than `tolerance` in some channel: the share of differing
    pixels (0 to 1) and the rectangle around them. Pictures of different sizes differ everywhere. */
struct PictureDifference
{
    double share = 0.0;
    juce::Rectangle<int> bounds;
};
PictureDifference differenceOf (const juce::Image& a, const juce::Image& b, int tolerance);

/** Writes the image as PNG into the build's test-pictures folder and returns the file, so a person
    can look at it. */
juce::File savePng (const juce::Image& image, const juce::String& name);

} // namespace mup::test::ui
