// Palette cells: face and grip geometry, font sizes, ink, what each look paints, and the drag ghost.
#include "ui/controls/Metrics.h"
#include "ui/controls/PaletteCell.h"

#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <gtest/gtest.h>

using mup::ui::PaletteCell;
namespace mup::test::ui
{

namespace
{

using Rect = juce::Rectangle<float>;

} // namespace

TEST (PaletteCellGeometry, FaceAndGrip)
{
    struct Case
    {
        Rect cell;
        bool compact;
        Rect face;
        Rect grip; // of the face
    };
    const Case cases[] = {
        { { 0, 0, 3, 3 }, false, { 0, 0, 0, 0 }, { -17, -17, 12, 12 } },
        { { 10, 20, 100, 60 }, true, { 10, 20, 97, 57 }, { 94, 64, 9, 9 } },
        { { 10, 20, 100, 60 }, false, { 10, 20, 96, 56 }, { 89, 59, 12, 12 } },
        { { 0, 0, 2, 2 }, true, { 0, 0, 0, 0 }, { -13, -13, 9, 9 } },
    };
    for (const auto& c : cases)
    {
        const auto face = PaletteCell::faceBounds (c.cell, c.compact);
        EXPECT_EQ (face, c.face) << c.cell.toString() << (c.compact ? " compact" : "");
        EXPECT_EQ (PaletteCell::gripBounds (face, c.compact), c.grip) << c.cell.toString();
    }
}

TEST (PaletteCellGeometry, NumeralHeights)
{
    struct Case
    {
        float faceHeight;
        bool compact;
        float expected;
    };
    const Case cases[] = {
        { 100, false, 16 },
        { 20, false, 11 },
        { 40, false, 13.2f },
        { 0, false, 11 },
        { 100, true, 12 },
        { 20, true, 9 },
        { 40, true, 10 },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (PaletteCell::numeralHeight (c.faceHeight, c.compact), c.expected) << c.faceHeight;
}

class PaletteCellPaint : public UiTest
{
};

TEST_F (PaletteCellPaint, NameHeightFitsTheWidth)
{
    // Faces of height 100 and 20 give 20 and 13 when the name fits.
    EXPECT_FLOAT_EQ (PaletteCell::nameHeight ("C", { 0, 0, 200, 104 }, false), 20.0f);
    EXPECT_FLOAT_EQ (PaletteCell::nameHeight ("C", { 0, 0, 200, 24 }, false), 13.0f);
    EXPECT_FLOAT_EQ (PaletteCell::nameHeight ("C", { 0, 0, 200, 104 }, true), 14.0f);

    // A long name in a narrow cell bottoms out at 9 (and is then cut at its box, not ellipsised).
    EXPECT_FLOAT_EQ (PaletteCell::nameHeight ("Cmaj13#11 add9", { 0, 0, 40, 60 }, false), 9.0f);

    // A name that only fits a few sizes down stops at the first size that fits.
    const juce::String name ("Bbm7b5");
    const float h = PaletteCell::nameHeight (name, { 0, 0, 70, 104 }, false);
    EXPECT_LT (h, 20.0f);
    EXPECT_GT (h, 9.0f);
    const float available = 70.0f - 4.0f - 14.0f;
    EXPECT_LE (mup::ui::controls::stringWidth (getDefaultFont (h).boldened(), name), available);
    EXPECT_GT (mup::ui::controls::stringWidth (getDefaultFont (h + 1.0f).boldened(), name), available);
}

TEST_F (PaletteCellPaint, InkFollowsContrast)
{
    // The theme's text colour wins whenever it reads at 4.5:1.
    MUPColors::COLOR_TEXT = juce::Colour (0xFF202020);
    EXPECT_EQ (PaletteCell::inkOn (juce::Colours::white), juce::Colour (0xFF202020));

    // Otherwise the more contrasting of the fill's two framework contrast colours.
    struct Case
    {
        juce::Colour text;
        juce::Colour fill;
    };
    const Case cases[] = {
        { juce::Colour (0xFF777777), juce::Colours::white },      // 4.48:1, just short
        { juce::Colour (0xFF999999), juce::Colour (0xFF808080) }, // grey on grey
        { juce::Colour (0xFFE8E8F2), juce::Colour (0xFFFDC91F) }, // light text on yellow
    };
    for (const auto& c : cases)
    {
        MUPColors::COLOR_TEXT = c.text;
        const auto ink = PaletteCell::inkOn (c.fill);
        const auto a = c.fill.contrasting (0.95f);
        const auto b = c.fill.contrasting (0.05f);
        EXPECT_TRUE (ink == a || ink == b) << hex (ink);
        EXPECT_GE (MUPColors::contrastRatio (ink, c.fill), MUPColors::contrastRatio (ink == a ? b : a, c.fill)) << hex (c.fill);
    }
}

TEST_F (PaletteCellPaint, LooksDrawTheirOutlinesAndShadow)
{
    for (const char* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto border = MUPColors::COLOR_BORDER;
        const auto fill = juce::Colour (0xFF3070C0);
        const PaletteCell cell { "G7", "V7", fill };
        const Rect r { 0, 0, 120, 70 }; // face 116 x 66

        struct Case
        {
            const char* name;
            PaletteCell::Look look;
            int outline; // solid outline width in pixels, 0 for dashed
            bool shadow;
        };
        const Case cases[] = {
            { "plain", {}, 2, false },
            { "hovered", { false, false, false, false, true }, 4, false },
            { "selected", { false, true, false, false, false }, 3, true },
            { "selected and hovered", { false, true, false, false, true }, 4, true },
            { "drop target wins over hover", { false, false, true, false, true }, 0, false },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto image = paintImage (120, 70, [&] (juce::Graphics& g) { cell.paint (g, r, c.look); });

            // A clear patch of the face, below the texts and left of the grip.
            EXPECT_TRUE (near (image.getPixelAt (12, 60), fill)) << hex (image.getPixelAt (12, 60));
            if (c.outline > 0)
            {
                EXPECT_TRUE (near (image.getPixelAt (c.outline - 1, 40), border));
                EXPECT_TRUE (near (image.getPixelAt (c.outline, 40), fill)) << hex (image.getPixelAt (c.outline, 40));
            }
            else
            {
                // Dashes along the top edge: both border and face show there.
                const int dashed = countColour (image, { 0, 1, 116, 1 }, border, 40);
                EXPECT_GT (dashed, 30);
                EXPECT_LT (dashed, 100);
            }
            // The hard shadow shows right of and below the face.
            const auto shadowPixel = image.getPixelAt (118, 68);
            if (c.shadow)
                EXPECT_TRUE (near (shadowPixel, border)) << hex (shadowPixel);
            else
                EXPECT_EQ (shadowPixel.getAlpha(), 0);
        }
    }
}

TEST_F (PaletteCellPaint, TextInkAndLiftedPlaceholder)
{
    for (const char* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        const auto fill = juce::Colour (0xFFFDC91F);
        const PaletteCell cell { "Dm7", "ii7", fill };
        const auto ink = PaletteCell::inkOn (fill);

        const auto image = paintImage (120, 70, [&] (juce::Graphics& g) { cell.paint (g, { 0, 0, 120, 70 }, {}); });
        EXPECT_GT (countColour (image, { 7, 5, 60, 24 }, ink, 10), 20) << "name in " << hex (ink);
        EXPECT_GT (countColour (image, { 7, 30, 60, 20 }, ink, 40), 5) << "numeral";
        EXPECT_GT (countColour (image, { 99, 49, 12, 12 }, fill.overlaidWith (ink.withAlpha (0.55f)), 10), 6) << "grip";

        // Lifted: only a translucent face and faint dashes, no text, whatever else is set.
        PaletteCell::Look lifted;
        lifted.lifted = true;
        lifted.selected = true;
        lifted.hovered = true;
        const auto ghost = paintImage (120, 70, [&] (juce::Graphics& g) { cell.paint (g, { 0, 0, 120, 70 }, lifted); });
        const auto face = ghost.getPixelAt (40, 40);
        EXPECT_NEAR (face.getAlpha(), 77, 2);
        EXPECT_EQ (countColour (ghost, { 7, 5, 60, 24 }, ink, 10), 0);
        EXPECT_EQ (ghost.getPixelAt (118, 68).getAlpha(), 0);
    }
}

TEST_F (PaletteCellPaint, EmptySlots)
{
    useTheme (kDarkTheme);
    const auto base = MUPColors::COLOR_BORDER;
    const Rect r { 0, 0, 80, 60 }; // slot (1, 1, 74, 54)
    struct Case
    {
        const char* name;
        PaletteCell::Look look;
        bool tinted;
        bool solid;
    };
    const Case cases[] = {
        { "idle", {}, false, false },
        { "selected", { false, true, false, false, false }, false, true },
        { "drop target", { false, false, true, false, false }, true, false },
        { "selected drop target: no solid outline", { false, true, true, false, false }, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintImage (80, 60, [&] (juce::Graphics& g) { PaletteCell::paintEmpty (g, r, c.look); });
        const auto inside = image.getPixelAt (15, 15);
        if (c.tinted)
            EXPECT_TRUE (near (inside, base.withAlpha (0.14f), 4)) << hex (inside);
        else
            EXPECT_EQ (inside.getAlpha(), 0);

        // The solid outline is 3 pixels deep inside the slot's top edge; the dashes are thinner.
        const int onEdge = countColour (image, { 5, 3, 65, 1 }, base, 60);
        EXPECT_EQ (onEdge, c.solid ? 65 : 0);
    }
}

TEST_F (PaletteCellPaint, DragGhostScaleAndGrabOffset)
{
    const auto fill = juce::Colour (0xFF10A5B4);
    const PaletteCell cell { "", "", fill };
    const Rect r { 30, 40, 100, 60 };
    const juce::Point<float> grab { 20, 20 };

    struct Case
    {
        float scale;
        double applied;
    };
    const Case cases[] = { { 1.0f, 1.0 }, { 2.0f, 2.0 }, { 10.0f, 8.0 }, { 0.1f, 0.25 } };
    std::optional<juce::Point<int>> firstOffset;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        const auto ghost = cell.dragGhost (r, false, grab, c.scale);
        EXPECT_DOUBLE_EQ (ghost.image.getScale(), c.applied);
        EXPECT_EQ (ghost.image.getImage().getWidth(), juce::roundToInt (116.0 * c.applied));
        EXPECT_EQ (ghost.image.getImage().getHeight(), juce::roundToInt (76.0 * c.applied));

        // The same offset at every scale, close to the untilted one.
        if (! firstOffset)
            firstOffset = ghost.offset;
        EXPECT_EQ (ghost.offset, *firstOffset);
        EXPECT_NEAR (ghost.offset.x, -28, 2);
        EXPECT_NEAR (ghost.offset.y, -28, 2);

        // The grabbed point of the face sits under the mouse: at minus the offset in the image.
        if (c.applied >= 1.0)
        {
            const auto under = ghost.image.getImage().getPixelAt (juce::roundToInt (-ghost.offset.x * c.applied),
                                                                  juce::roundToInt (-ghost.offset.y * c.applied));
            EXPECT_TRUE (near (under, fill)) << hex (under);
        }
    }

    // Untilted drag image: the cell at its own size, shadow included.
    const auto image = cell.dragImage (r, true);
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 100, 60));
    EXPECT_TRUE (near (image.getPixelAt (98, 58), MUPColors::COLOR_BORDER));
    EXPECT_TRUE (near (image.getPixelAt (20, 20), fill));
}

} // namespace mup::test::ui
