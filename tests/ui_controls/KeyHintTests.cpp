// The shortcut badge painter shared by the switch, the chord header and the glide card.
#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "ui/UiTestKit.h"
#include "ui/controls/ChordHeader.h"

namespace mup::test::ui
{
using mup::ui::controls::drawKeyHint;

namespace
{

class KeyHint : public UiTest
{
};

} // namespace

TEST_F (KeyHint, EmptyTextDrawsNothingAndTakesNoWidth)
{
    // Starts at −1 so that a result of zero shows drawKeyHint really returned zero, and not that
    // the lambda never ran.
    float width = -1.0f;
    const auto image = paint (60, 30, [&] (juce::Graphics& g) {
        width = drawKeyHint (g, { 0, 0, 60, 30 }, {}, juce::Colours::red);
    });
    EXPECT_EQ (width, 0.0f);
    // A tolerance of 60 means no reddish pixel may appear anywhere on the 60 × 30 picture.
    EXPECT_FALSE (containsColourNear (image, juce::Colours::red, 60));
}

TEST_F (KeyHint, BadgeIsAtLeastSixteenWideAndGrowsWithItsText)
{
    const auto widthOf = [] (const juce::String& text) {
        float width = 0.0f;
        // The area is zero wide, so the width returned depends only on the text.
        paint (100, 30, [&] (juce::Graphics& g) { width = drawKeyHint (g, { 0, 0, 0, 30 }, text, juce::Colours::red); });
        return width;
    };
    // A single dot is narrower than the minimum, so the result is exactly 16.
    EXPECT_EQ (widthOf ("."), 16.0f);
    const float wide = widthOf ("Shift+K");
    EXPECT_GT (wide, 30.0f);
    // For a wide text, the badge is the text's width in the 10-point default font plus 8, within
    // 1.5.
    EXPECT_NEAR (wide, getDefaultFont (10.0f).getStringWidthFloat ("Shift+K") + 8.0f, 1.5f);
}

TEST_F (KeyHint, BadgeIsFifteenHighCentredAtTheLeftOfItsArea)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        float width = 0.0f;
        const auto image = paint (80, 40, [&] (juce::Graphics& g) {
            width = drawKeyHint (g, { 10, 5, 20, 30 }, "G", MUPColors::COLOR_TEXT_DIM);
        });
        // One picture is written per theme so each look can be checked by eye.
        savePng (image, juce::String ("key-hint-") + theme);

        // The outline spans the badge: y 5 + 15 − 7.5 = 12.5 to 27.5, x 10 to 10 + width.
        const auto box = boundsOfColour (image, MUPColors::COLOR_TEXT_DIM, 60);
        EXPECT_NEAR (box.getX(), 10, 1) << theme;
        EXPECT_NEAR (box.getRight(), 10 + width, 1) << theme;
        EXPECT_NEAR (box.getY(), 12.5, 1) << theme;
        EXPECT_NEAR (box.getBottom(), 27.5, 1) << theme;
    }
}

} // namespace mup::test::ui
