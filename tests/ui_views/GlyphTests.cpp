// The contrast ink rule, the lock and save marks and the glyph buttons.
#include "ViewsTestSupport.h"
#include "theme/MupTokens.h"
#include "ui/views/ContrastInk.h"
#include "ui/views/GlyphActionButton.h"
#include "ui/views/LockSaveGlyphs.h"
#include "ui/views/LockToggleButton.h"
#include "ui/views/SaveToggleButton.h"

namespace mup::test
{
namespace
{

// The fixture adds no state; the tests use the theme and paint helpers of ViewsTest.
class GlyphTest : public ViewsTest
{
};

TEST_F (GlyphTest, ContrastInkRule)
{
    // For each contrasting theme, the ink for the window colour must be the theme's own text
    // colour. The ink for the text colour itself must differ from it and contrast at least as well
    // as both contrasting(0.05) and contrasting(0.95).
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto text = MUPColors::COLOR_TEXT;
        const auto window = MUPColors::COLOR_WINDOW; // the theme's text reads on its own window
        // The rule only applies when the text reaches 4.5:1 on the window, so a theme failing that
        // stops the loop here.
        ASSERT_GE (MUPColors::contrastRatio (text, window), 4.5f) << theme;
        EXPECT_EQ (contrastInk (window), text) << theme;
        // On the text colour itself the text cannot read: the better partner of the fill wins.
        const auto ink = contrastInk (text);
        EXPECT_NE (ink, text);
        EXPECT_GE (MUPColors::contrastRatio (ink, text), MUPColors::contrastRatio (text.contrasting (0.05f), text));
        EXPECT_GE (MUPColors::contrastRatio (ink, text), MUPColors::contrastRatio (text.contrasting (0.95f), text));
    }
}

TEST_F (GlyphTest, ContrastInkThresholdIsFourAndAHalf)
{
    // White text: #767676 reaches 4.54, #777777 only 4.48.
    MUPColors::COLOR_TEXT = juce::Colours::white;
    // At #767676 white text still reaches 4.5:1, so the text colour is kept as the ink.
    EXPECT_EQ (contrastInk (juce::Colour (0xFF767676)), juce::Colours::white);
    const auto below = juce::Colour (0xFF777777);
    const auto ink = contrastInk (below);
    EXPECT_NE (ink, juce::Colours::white);
    // Below the threshold the ink is whichever of contrasting(0.95) and contrasting(0.05) gives
    // the higher ratio on the fill. On a tie contrasting(0.95) wins, because the comparison uses
    // >=.
    EXPECT_EQ (ink, MUPColors::contrastRatio (below.contrasting (0.95f), below) >= MUPColors::contrastRatio (below.contrasting (0.05f), below)
                        ? below.contrasting (0.95f)
                        : below.contrasting (0.05f));
    useTheme (kLightTheme); // the design constants back as the theme has them
}

TEST_F (GlyphTest, MarksNeedFivePixels)
{
    const auto background = juce::Colours::white;
    // Both drawers share one signature, so the same size threshold is checked for each through a
    // function pointer.
    for (const auto draw : { &drawLockIndicator, &drawSaveIndicator })
    {
        const auto small = ui::paint (
            30, 30, [&] (juce::Graphics& g) { draw (g, 15.0f, 5.0f, 4.9f, background); }, background);
        // With a size of 4.9 nothing is drawn: every pixel stays exactly the background.
        EXPECT_FLOAT_EQ (ui::fractionNear (small, background, 0), 1.0f);
        const auto drawn = ui::paint (
            30, 30, [&] (juce::Graphics& g) { draw (g, 15.0f, 5.0f, 5.0f, background); }, background);
        // At 5.0 some pixel differs from the background.
        EXPECT_LT (ui::fractionNear (drawn, background, 0), 1.0f);
    }
}

TEST_F (GlyphTest, MarksUseTheInkOfTheirBackground)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        // The three fills are light grey, near black and mid blue, so the ink has to switch
        // between light and dark.
        for (const auto fill : { juce::Colour (0xFFF0F0F0), juce::Colour (0xFF101010), juce::Colour (0xFF3070C0) })
        {
            const auto ink = contrastInk (fill);
            const auto lock = ui::paint (
                40, 40, [&] (juce::Graphics& g) { drawLockIndicator (g, 20.0f, 4.0f, 30.0f, fill); }, fill);
            // The lock body at (20, 30) is painted in contrastInk of the fill, with no tolerance.
            EXPECT_TRUE (colourIs (lock, 20, 30, ink)) << theme << " body";
            const auto save = ui::paint (
                40, 40, [&] (juce::Graphics& g) { drawSaveIndicator (g, 20.0f, 4.0f, 30.0f, fill); }, fill);
            // The disk is 19.8 wide from 10.1; its label cut-out shows the background.
            EXPECT_TRUE (colourIs (save, 11, 19, ink)) << theme << " disk";
            EXPECT_TRUE (colourIs (save, 20, 26, fill)) << theme << " label";
        }
    }
}

// In a 40 × 20 button the face is a 20 × 20 square from x 10 to 30. Outside it the window colour
// shows, and the border runs along its left edge.
TEST_F (GlyphTest, LockButtonFaceIsACentredSquare)
{
    LockToggleButton lock;
    lock.setSize (40, 20);
    auto image = ui::paint (lock);
    EXPECT_TRUE (colourIs (image, 5, 10, MUPColors::COLOR_WINDOW));  // left of the face
    EXPECT_TRUE (colourIs (image, 10, 10, MUPColors::COLOR_BORDER)); // its left edge at 10
    // Off, the face is filled with the inactive control colour and the glyph is in the text
    // colour.
    EXPECT_TRUE (colourIs (image, 13, 3, MUPColors::COLOR_CONTROL_INACTIVE));
    EXPECT_TRUE (colourIs (image, 35, 10, MUPColors::COLOR_WINDOW));
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_TEXT, 30, { 10, 0, 20, 20 })) << "the glyph when off";

    lock.setToggleState (true, juce::dontSendNotification);
    image = ui::paint (lock);
    // On, the face takes the accent colour and the glyph takes the theme's text.onActive token.
    EXPECT_TRUE (colourIs (image, 13, 3, MUPColors::COLOR_ACCENT));
    EXPECT_TRUE (ui::containsColourNear (image, mup::ui::ThemeRegistry::instance().resolve ("text.onActive"), 30, { 10, 0, 20, 20 }));
    EXPECT_EQ (lock.getTooltip(), "Lock this chord's voicing (disable auto-inversion)");
    EXPECT_FALSE (lock.getWantsKeyboardFocus());
}

TEST_F (GlyphTest, RightClickNeverTogglesTheLock)
{
    LockToggleButton lock;
    int clicks = 0;
    lock.onClick = [&] { ++clicks; };
    ui::TestWindow window (lock, 30, 30, false);

    // With no onRightClick set, a right click neither toggles nor calls onClick.
    ui::rightClick (lock, { 15, 15 }); // nothing set: nothing happens
    EXPECT_FALSE (lock.getToggleState());

    int rightClicks = 0;
    lock.onRightClick = [&] { ++rightClicks; };
    // A right click and a right-button press, drag and release each call onRightClick once, giving
    // 2. The toggle and onClick stay untouched.
    ui::rightClick (lock, { 15, 15 });
    ui::mouseDown (lock, { 15, 15 }, {}, juce::ModifierKeys::rightButtonModifier); // a right drag and release
    ui::mouseDragTo (lock, { 16, 16 }, {}, juce::ModifierKeys::rightButtonModifier);
    ui::mouseUp (lock, { 16, 16 });
    EXPECT_EQ (rightClicks, 2);
    EXPECT_FALSE (lock.getToggleState());
    EXPECT_EQ (clicks, 0);

    // A left click with ctrl held still toggles the button and calls onClick once.
    ui::click (lock, { 15, 15 }, juce::ModifierKeys::ctrlModifier); // only the right button is special
    EXPECT_TRUE (lock.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST_F (GlyphTest, SaveButtonTogglesAndShowsItsState)
{
    SaveToggleButton save;
    ui::TestWindow window (save, 24, 24, false);
    // At (2, 12), near the left edge, the fill shows the inactive colour while off and the accent
    // once toggled on.
    EXPECT_TRUE (colourIs (ui::paint (save), 2, 12, MUPColors::COLOR_CONTROL_INACTIVE));
    ui::click (save, { 12, 12 });
    EXPECT_TRUE (save.getToggleState());
    const auto image = ui::paint (save);
    EXPECT_TRUE (colourIs (image, 2, 12, MUPColors::COLOR_ACCENT));
    // Once on, the glyph appears in text.onActive somewhere in the whole button.
    EXPECT_TRUE (ui::containsColourNear (image, mup::ui::ThemeRegistry::instance().resolve ("text.onActive"), 30));
    EXPECT_EQ (save.getTooltip(), "Save this chord's voicing (disable auto-inversion)");
}

TEST_F (GlyphTest, ActionButtonsDrawTheirGlyphAndNeverToggle)
{
    // For each of the four glyph kinds, the idle glyph shows text-coloured ink in the central 20 ×
    // 20 area. A click calls onClick exactly once and leaves the toggle off, and the label given
    // to the constructor becomes the tooltip.
    for (const auto glyph : { GlyphActionButton::Apply, GlyphActionButton::Dice, GlyphActionButton::Delete, GlyphActionButton::Other })
    {
        GlyphActionButton button (glyph, "Do it");
        int clicks = 0;
        button.onClick = [&] { ++clicks; };
        ui::TestWindow window (button, 32, 32, false);
        const auto idle = ui::paint (button);
        EXPECT_TRUE (ui::containsColourNear (idle, MUPColors::COLOR_TEXT, 40, { 6, 6, 20, 20 })) << (int) glyph;
        ui::click (button, { 16, 16 });
        EXPECT_EQ (clicks, 1);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (button.getTooltip(), "Do it");
    }
}

} // namespace
} // namespace mup::test
