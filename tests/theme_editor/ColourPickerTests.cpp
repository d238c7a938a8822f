// The colour sidebar, the picker panel and its suggestions.
#include "EditorTestSupport.h"

#include "theme/MupDesign.h"
#include "theme/MupThemeJson.h"
#include "theme_editor/ColorSidebar.h"
#include "theme_editor/ColourPickerOverlay.h"
#include "theme_editor/ColourTheory.h"
#include "theme_editor/ThemeColourPickerPanel.h"

#include <cmath>
#include <set>

namespace mup::test::ui
{

namespace
{

// Every pick the panel reports through its callback is stored in picked, in order.
class ColourPicker : public EditorTest
{
protected:
    std::vector<juce::Colour> picked;

    // The palette is rebuilt before the panel is sized, so tests can read swatches and bounds
    // without showing the panel.
    std::unique_ptr<theme_editor::ThemeColourPickerPanel> makePanel (juce::Colour initial)
    {
        auto panel = std::make_unique<theme_editor::ThemeColourPickerPanel> (initial, "Accent", [this] (juce::Colour c) { picked.push_back (c); });
        panel->rebuildPalette();
        panel->setSize (theme_editor::ThemeColourPickerPanel::panelWidth, theme_editor::ThemeColourPickerPanel::panelHeight);
        return panel;
    }

    // Returns HSB hue in 0 to 1, so 0.6 stands for 216 degrees.
    static float hueOf (juce::Colour c)
    {
        float h = 0, s = 0, v = 0;
        c.getHSB (h, s, v);
        return h;
    }
};

} // namespace

TEST_F (ColourPicker, SidebarListsTheSixtyOneSlotsInTheirGroups)
{
    theme_editor::ColorSidebar sidebar ([] (theme_editor::ColorSwatchRow&, juce::Rectangle<int>) {});
    // Every editable colour slot has one row; "Controls" heads two groups, so header names are not
    // unique.
    ASSERT_EQ (sidebar.rows().size(), 61u);

    juce::StringArray headers;
    for (const auto& h : sidebar.headers())
        headers.add (h->name);
    EXPECT_EQ (headers.joinIntoString (","), "App,Controls,Piano,Fretboard,ChordCell,ChordDetails,Controls,Modulation");

    // A header starts 4 px down and is 28 px high, and each 328-wide row is 32 px high, starting
    // at 34.
    EXPECT_EQ (sidebar.headers()[0]->getBounds(), juce::Rectangle<int> (0, 4, 328, 28));
    EXPECT_EQ (sidebar.rows()[0]->getBounds(), juce::Rectangle<int> (0, 34, 328, 32));
    EXPECT_EQ (sidebar.rows()[11]->getY(), 34 + 11 * 32);
    // Second header: 6 px of space, 28 high, rows 30 below its top.
    EXPECT_EQ (sidebar.headers()[1]->getY(), 34 + 12 * 32 + 6);
    // Rows under a header start 30 px below its top, 2 px under the 28 px header.
    EXPECT_EQ (sidebar.rows()[12]->getY(), sidebar.headers()[1]->getY() + 30);
    // The content ends 36 px below the last row's top: its 32 px height and 4 px under it.
    EXPECT_EQ (sidebar.getContent().getHeight(), sidebar.rows().back()->getY() + 36);
}

TEST_F (ColourPicker, ARowShowsItsColourAndHexAndReportsItsSwatchOnScreen)
{
    useTheme (kDarkTheme);
    juce::Rectangle<int> reported;
    theme_editor::ColorSwatchRow* clickedRow = nullptr;
    theme_editor::ColorSidebar sidebar ([&] (theme_editor::ColorSwatchRow& row, juce::Rectangle<int> swatch) {
        clickedRow = &row;
        reported = swatch;
    });
    TestWindow window (sidebar, 340, 600);

    auto* row = sidebar.rowFor ("shell.accent");
    ASSERT_NE (row, nullptr);
    const auto image = paint (*row);
    const auto swatch = row->swatchArea();
    // The 44 by 22 swatch sits 6 px in from the row's right edge and 5 px down.
    EXPECT_EQ (swatch, juce::Rectangle<int> (328 - 6 - 44, 5, 44, 22));
    EXPECT_LE (colourDistance (colourAt (image, swatch.getCentreX(), swatch.getCentreY()), MupDesign::editableColors().accent), 3);
    // Row backgrounds alternate, with odd indices on the higher surface colour.
    EXPECT_EQ (dominantColour (image), row->index % 2 == 1 ? MUPColors::COLOR_SURFACE_HIGHER : MUPColors::COLOR_SURFACE);

    click (*row, swatch.getCentre().toFloat());
    EXPECT_EQ (clickedRow, row);
    // The callback gets the swatch in screen coordinates, so the overlay can place the picker
    // beside it.
    EXPECT_EQ (reported, row->localAreaToGlobal (swatch));
}

TEST_F (ColourPicker, SettingAColourKeepsTheAlphaOfTheSlot)
{
    // The panel takes its starting colour as it is, alpha 0x80 included, without calling back.
    auto panel = makePanel (juce::Colour (0x80336699));
    EXPECT_EQ (panel->getColour(), juce::Colour (0x80336699));
    EXPECT_TRUE (picked.empty()); // the initial colour is not a pick

    // An opaque red with notification becomes 0x80FF0000, because the slot's alpha replaces the
    // one passed in.
    panel->setColour (juce::Colour (0xFFFF0000), true);
    EXPECT_EQ (panel->getColour(), juce::Colour (0x80FF0000));
    ASSERT_EQ (picked.size(), 1u);
    EXPECT_EQ (picked.back().getAlpha(), 0x80);

    // The same colour again is no pick.
    panel->setColour (juce::Colour (0x80FF0000), true);
    // A colour equal to the current one is not reported again.
    EXPECT_EQ (picked.size(), 1u);

    // Ring, square, swatch and suggestion picks all keep it.
    panel->getHueWheel().onHueChange (0.5f);
    EXPECT_EQ (picked.back().getAlpha(), 0x80);
    panel->getSaturationValueField().onChange (0.3f, 0.6f);
    EXPECT_EQ (picked.back().getAlpha(), 0x80);
    ASSERT_FALSE (panel->paletteSwatches().empty());
    panel->paletteSwatches()[0]->mouseDown (mouseAt (*panel->paletteSwatches()[0], { 5, 5 }, leftButton));
    EXPECT_EQ (picked.back().getAlpha(), 0x80);
    panel->theoryRows()[0]->mouseDown (mouseAt (*panel->theoryRows()[0], { 5, 5 }, leftButton));
    EXPECT_EQ (picked.back().getAlpha(), 0x80);

    // A fully transparent colour shown in a picker becomes opaque.
    auto clear = makePanel (juce::Colour (0x00123456));
    // Alpha 0 would hide every preview, so the panel turns it into 0xFF and keeps the RGB.
    EXPECT_EQ (clear->getColour(), juce::Colour (0xFF123456));
}

TEST_F (ColourPicker, InvertOfWhiteIsBlack)
{
    auto panel = makePanel (juce::Colours::white);
    panel->getInvertButton().triggerClick();
    settle();
    EXPECT_EQ (panel->getColour(), juce::Colour (0xFF000000));
    // The hex field shows six upper-case digits with no leading "#".
    EXPECT_EQ (panel->getHexField().getText(), "000000");
}

TEST_F (ColourPicker, HexFieldCommitsOnTheSixthDigitAndRejectsMalformedText)
{
    auto panel = makePanel (juce::Colour (0xFF101010));
    TestWindow window (*panel, panel->getWidth(), panel->getHeight());
    auto& field = panel->getHexField();
    click (field, centreOf (field));
    field.selectAll();

    // A leading "#" is accepted, and five digits do not commit yet.
    typeText ("#12ab3");
    EXPECT_TRUE (picked.empty());
    // The sixth digit commits the colour at once, as opaque 0xFF12AB34.
    typeText ("4");
    ASSERT_EQ (picked.size(), 1u);
    EXPECT_EQ (picked.back(), juce::Colour (0xFF12AB34));

    field.setText ("ABCDEF", false); // no text-change message: only Return commits it
    pressKey (juce::KeyPress::returnKey);
    EXPECT_EQ (panel->getColour(), juce::Colour (0xFFABCDEF));

    // Text that is not six hex digits is refused: the colour stays, and the field shows the
    // current colour's hex again.
    field.setText ("12g", false);
    panel->commitHexFromEditor();
    EXPECT_EQ (panel->getColour(), juce::Colour (0xFFABCDEF));
    EXPECT_EQ (field.getText(), "ABCDEF");
}

TEST_F (ColourPicker, AGreyStaysGreyOnTheRingAndStaysGreyWhenVivid)
{
    auto panel = makePanel (juce::Colour (0xFF808080));
    // Turning the ring on a grey changes nothing visible, because the saturation stays at 0.
    panel->getHueWheel().onHueChange (0.6f);
    EXPECT_EQ (panel->getColour().getSaturation(), 0.0f);
    EXPECT_NEAR (panel->getHueWheel().getHue(), 0.6f, 1e-6f); // the ring keeps the hue picked

    const auto suggestions = mup::theme_editor::theorySuggestions (juce::Colour (0xFF808080));
    EXPECT_EQ (suggestions[10].label, juce::String ("Vivid"));
    // The "Vivid" suggestion keeps a grey at saturation 0 rather than inventing a hue.
    EXPECT_EQ (suggestions[10].colour.getSaturation(), 0.0f);
}

TEST_F (ColourPicker, SuggestionsFollowTheirHueAndBrightnessRules)
{
    // Base hue 0.1, saturation 0.5, brightness 0.9, alpha 0.5; every suggestion must keep that
    // alpha.
    const auto base = juce::Colour::fromHSV (0.1f, 0.5f, 0.9f, 0.5f);
    const auto s = mup::theme_editor::theorySuggestions (base);
    ASSERT_EQ (s.size(), 11u);
    EXPECT_EQ (juce::String (s[0].key), "theory.complement");
    // The complement adds half a turn: 0.1 + 0.5 = 0.6.
    EXPECT_NEAR (hueOf (s[0].colour), 0.6f, 0.01f);
    EXPECT_NEAR (hueOf (s[3].colour), 0.1f - 1.0f / 12.0f, 0.01f);
    // 0.1 − 5/12 is below 0, so the hue wraps by adding 1, giving about 0.683.
    EXPECT_NEAR (hueOf (s[5].colour), 0.1f - 5.0f / 12.0f + 1.0f, 0.01f); // wrapped
    EXPECT_NEAR (s[7].colour.getBrightness(), 1.0f, 0.01f);               // 0.9 × 1.22, held at 1
    // 0.9 × 0.72 = 0.648.
    EXPECT_NEAR (s[8].colour.getBrightness(), 0.9f * 0.72f, 0.01f);
    EXPECT_NEAR (s[9].colour.getSaturation(), 0.25f, 0.01f);
    for (const auto& suggestion : s)
        EXPECT_EQ (suggestion.colour.getAlpha(), base.getAlpha()) << suggestion.key;
}

TEST_F (ColourPicker, PaletteHasOneSwatchPerDistinctColourNamedAfterItsFirstSlot)
{
    auto& colours = MupDesign::editableColors();
    // Giving two slots the same colour checks that duplicates share one swatch.
    colours.window = juce::Colour (0xFF010203);
    colours.card = juce::Colour (0xFF010203);
    auto panel = makePanel (juce::Colours::red);

    std::set<juce::uint32> distinct;
    for (const auto& slot : MupDesign::allColorSlots())
        distinct.insert (slot.cref (colours).getARGB());
    // One swatch per distinct ARGB value across all slots.
    ASSERT_EQ (panel->paletteSwatches().size(), distinct.size());
    auto& first = *panel->paletteSwatches()[0];
    EXPECT_EQ (first.colour, juce::Colour (0xFF010203));
    // The merged swatch takes its tooltip from the first slot that holds that colour.
    EXPECT_EQ (first.getTooltip(), "Window background");
    ASSERT_GE (panel->paletteSwatches().size(), 13u);
    EXPECT_EQ (panel->paletteSwatches()[12]->getBounds(), juce::Rectangle<int> (25, 25, 22, 22));
}

TEST_F (ColourPicker, OverlayPlacesThePanelBesideTheSwatch)
{
    struct Case
    {
        juce::Rectangle<int> anchor;
        juce::Point<int> expected;
    };
    // In a 900 by 1000 area, the panel sits 8 px past the swatch's right edge, so 324 + 8 = 332.
    // When there is no room on the right, it goes to the swatch's left. When it would pass an
    // edge, it is held 8 px inside, as with y = 8 near the top and x = 8 when neither side fits.
    const Case cases[] = {
        { { 280, 400, 44, 22 }, { 332, 91 } }, // room on the right
        { { 700, 400, 44, 22 }, { 252, 91 } }, // near the right edge: to its left
        { { 300, 20, 44, 22 }, { 352, 8 } },   // near the top: at 8
        { { 450, 900, 44, 22 }, { 8, 352 } },  // no room either side; held above the bottom
    };
    for (const auto& c : cases)
        EXPECT_EQ (theme_editor::ColourPickerOverlay::panelBoundsFor (c.anchor, 900, 1000).getPosition(), c.expected) << c.anchor.toString();
}

TEST_F (ColourPicker, PanelPaintsInBothThemes)
{
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        auto panel = makePanel (MUPColors::COLOR_ACCENT);
        const auto image = paint (*panel);
        savePng (image, juce::String ("theme-editor-picker-") + theme);
        // The top 440 by 60 strip is mostly the surface colour in both themes, so the panel
        // follows the theme.
        EXPECT_EQ (dominantColour (image, { 0, 0, 440, 60 }), MUPColors::COLOR_SURFACE) << theme;
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_ACCENT, 4, { 10, 38, 72, 40 })) << theme;
        // The hue ring must show fully saturated cyan at hue 0.5, whichever theme is active.
        EXPECT_TRUE (containsColourNear (image, juce::Colour::fromHSV (0.5f, 1.0f, 1.0f, 1.0f), 8, panel->getHueWheel().getBounds()));
    }
}

} // namespace mup::test::ui
