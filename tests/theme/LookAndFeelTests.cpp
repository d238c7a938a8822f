// The application look-and-feel: the framework colour table after a theme change, the re-styling
// walk, and what the overridden painters put on screen.
#include "ThemeSystemFixture.h"

namespace
{

using mup::test::ThemeSystemTest;

// One expected entry of the framework colour table: the id, a readable name used only in failure
// messages, and either a design constant or a fixed colour.
struct TableRow
{
    int id;
    const char* name;
    const juce::Colour* expected; // null: a fixed colour given below
    juce::Colour fixed;
};

// The framework colour ids that a theme change writes, with the design constant each one takes.
std::vector<TableRow> themedColourTable()
{
    using namespace MUPColors;
    // The two fixed colours used by rows whose expected pointer is null.
    const auto white = juce::Colours::white;
    const auto clear = juce::Colours::transparentBlack;
    // Expected values are pointers to the MUPColors constants, so each row compares against
    // whatever those constants hold when the check runs, after a theme has been applied.
    return {
        { juce::ResizableWindow::backgroundColourId, "ResizableWindow::background", &COLOR_WINDOW, {} },
        { juce::Slider::thumbColourId, "Slider::thumb", &COLOR_SLIDER_THUMB, {} },
        { juce::Slider::trackColourId, "Slider::track", &COLOR_SLIDER_TRACK, {} },
        { juce::Slider::backgroundColourId, "Slider::background", &COLOR_SURFACE, {} },
        { juce::Slider::textBoxTextColourId, "Slider::textBoxText", &COLOR_TEXT, {} },
        { juce::Slider::textBoxBackgroundColourId, "Slider::textBoxBackground", &COLOR_CONTROL_INACTIVE, {} },
        { juce::Slider::textBoxHighlightColourId, "Slider::textBoxHighlight", &COLOR_ACCENT, {} },
        { juce::Slider::textBoxOutlineColourId, "Slider::textBoxOutline", nullptr, clear },
        { juce::Slider::rotarySliderFillColourId, "Slider::rotarySliderFill", &COLOR_KNOB, {} },
        { juce::Slider::rotarySliderOutlineColourId, "Slider::rotarySliderOutline", &COLOR_KNOB_TRACK, {} },
        { juce::ComboBox::backgroundColourId, "ComboBox::background", &COLOR_CONTROL_INACTIVE, {} },
        { juce::ComboBox::textColourId, "ComboBox::text", &COLOR_TEXT, {} },
        { juce::ComboBox::outlineColourId, "ComboBox::outline", &COLOR_CONTROL_BORDER, {} },
        { juce::ComboBox::arrowColourId, "ComboBox::arrow", &COLOR_ACCENT, {} },
        { juce::ComboBox::buttonColourId, "ComboBox::button", &COLOR_CONTROL_INACTIVE, {} },
        { juce::ComboBox::focusedOutlineColourId, "ComboBox::focusedOutline", &COLOR_ACCENT, {} },
        { juce::PopupMenu::backgroundColourId, "PopupMenu::background", &COLOR_SURFACE, {} },
        { juce::PopupMenu::textColourId, "PopupMenu::text", &COLOR_TEXT, {} },
        { juce::PopupMenu::headerTextColourId, "PopupMenu::headerText", &COLOR_TEXT_DIM, {} },
        { juce::PopupMenu::highlightedBackgroundColourId, "PopupMenu::highlightedBackground", &COLOR_ACCENT, {} },
        { juce::PopupMenu::highlightedTextColourId, "PopupMenu::highlightedText", nullptr, white },
        { juce::ToggleButton::textColourId, "ToggleButton::text", &COLOR_TEXT, {} },
        { juce::ToggleButton::tickColourId, "ToggleButton::tick", &COLOR_ACCENT, {} },
        { juce::ToggleButton::tickDisabledColourId, "ToggleButton::tickDisabled", &COLOR_CHORD_BORDER, {} },
        { juce::TextButton::buttonColourId, "TextButton::button", &COLOR_CONTROL_INACTIVE, {} },
        { juce::TextButton::buttonOnColourId, "TextButton::buttonOn", &COLOR_CONTROL_ACTIVE, {} },
        { juce::TextButton::textColourOffId, "TextButton::textOff", &COLOR_TEXT, {} },
        { juce::TextEditor::backgroundColourId, "TextEditor::background", &COLOR_CONTROL_INACTIVE, {} },
        { juce::TextEditor::textColourId, "TextEditor::text", &COLOR_TEXT, {} },
        { juce::TextEditor::highlightColourId, "TextEditor::highlight", &COLOR_SELECTION, {} },
        { juce::TextEditor::highlightedTextColourId, "TextEditor::highlightedText", nullptr, white },
        { juce::TextEditor::outlineColourId, "TextEditor::outline", &COLOR_BORDER, {} },
        { juce::TextEditor::focusedOutlineColourId, "TextEditor::focusedOutline", &COLOR_ACCENT, {} },
        { juce::Label::textColourId, "Label::text", &COLOR_TEXT, {} },
        { juce::Label::textWhenEditingColourId, "Label::textWhenEditing", &COLOR_TEXT, {} },
        { juce::Label::outlineWhenEditingColourId, "Label::outlineWhenEditing", &COLOR_ACCENT, {} },
        { juce::TabbedComponent::backgroundColourId, "TabbedComponent::background", &COLOR_WINDOW, {} },
        { juce::TabbedComponent::outlineColourId, "TabbedComponent::outline", &COLOR_BORDER, {} },
        { juce::TabbedButtonBar::tabOutlineColourId, "TabbedButtonBar::tabOutline", &COLOR_BORDER, {} },
        { juce::TabbedButtonBar::frontOutlineColourId, "TabbedButtonBar::frontOutline", &COLOR_ACCENT, {} },
        { juce::TabbedButtonBar::tabTextColourId, "TabbedButtonBar::tabText", &COLOR_TEXT_DIM, {} },
        { juce::TabbedButtonBar::frontTextColourId, "TabbedButtonBar::frontText", &COLOR_ACCENT, {} },
        { juce::GroupComponent::outlineColourId, "GroupComponent::outline", &COLOR_BORDER, {} },
        { juce::GroupComponent::textColourId, "GroupComponent::text", &COLOR_ACCENT, {} },
        { juce::ScrollBar::backgroundColourId, "ScrollBar::background", &COLOR_SCROLLBAR_BG, {} },
        { juce::ScrollBar::thumbColourId, "ScrollBar::thumb", &COLOR_SCROLLBAR_HANDLE, {} },
        { juce::ScrollBar::trackColourId, "ScrollBar::track", &COLOR_SCROLLBAR_BG, {} },
        { juce::TableHeaderComponent::textColourId, "TableHeader::text", &COLOR_TEXT, {} },
        { juce::TableHeaderComponent::backgroundColourId, "TableHeader::background", &COLOR_SURFACE, {} },
        { juce::TableHeaderComponent::outlineColourId, "TableHeader::outline", &COLOR_BORDER, {} },
        { juce::TableHeaderComponent::highlightColourId, "TableHeader::highlight", &COLOR_ACCENT, {} },
        { juce::AlertWindow::backgroundColourId, "AlertWindow::background", &COLOR_SURFACE, {} },
        { juce::AlertWindow::textColourId, "AlertWindow::text", &COLOR_TEXT, {} },
        { juce::AlertWindow::outlineColourId, "AlertWindow::outline", &COLOR_BORDER, {} },
        { juce::TooltipWindow::backgroundColourId, "TooltipWindow::background", &COLOR_SURFACE, {} },
        { juce::TooltipWindow::textColourId, "TooltipWindow::text", &COLOR_TEXT, {} },
        { juce::TooltipWindow::outlineColourId, "TooltipWindow::outline", &COLOR_BORDER, {} },
        { juce::DirectoryContentsDisplayComponent::textColourId, "DirectoryContents::text", &COLOR_TEXT, {} },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, "DirectoryContents::highlight", &COLOR_CONTROL_ACTIVE, {} },
        { juce::FileChooserDialogBox::titleTextColourId, "FileChooserDialogBox::titleText", &COLOR_TEXT, {} },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, "FileBrowser::currentPathBoxBackground", &COLOR_CONTROL_INACTIVE, {} },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, "FileBrowser::currentPathBoxText", &COLOR_TEXT, {} },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, "FileBrowser::currentPathBoxArrow", &COLOR_ACCENT, {} },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, "FileBrowser::filenameBoxBackground", &COLOR_CONTROL_INACTIVE, {} },
        { juce::FileBrowserComponent::filenameBoxTextColourId, "FileBrowser::filenameBoxText", &COLOR_TEXT, {} },
        { juce::ListBox::backgroundColourId, "ListBox::background", &COLOR_SURFACE, {} },
        { juce::ListBox::textColourId, "ListBox::text", &COLOR_TEXT, {} },
        { juce::ListBox::outlineColourId, "ListBox::outline", &COLOR_BORDER, {} },
        { juce::CaretComponent::caretColourId, "Caret::caret", &COLOR_TEXT, {} },
    };
}

// Compares every table row with the look-and-feel's findColour, then checks the two ids coloured
// from the registry's text.onActive token rather than from a MUPColors constant.
void expectTableMatchesTheActiveTheme (const MupLookAndFeel& lookAndFeel, const std::string& theme)
{
    const auto table = themedColourTable();
    // With the title colour and the two token-coloured texts below, all 72 ids.
    ASSERT_EQ (table.size() + 3, 72u);
    for (const auto& row : table)
    {
        // A row uses its fixed colour only when it has no constant pointer.
        const auto expected = row.expected != nullptr ? *row.expected : row.fixed;
        EXPECT_EQ (lookAndFeel.findColour (row.id), expected) << theme << ": " << row.name;
    }
    const auto onActive = mup::ui::ThemeRegistry::instance().resolve ("text.onActive");
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), onActive) << theme;
    EXPECT_EQ (lookAndFeel.findColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId), onActive) << theme;
}

// Renders the component and its children into a cleared ARGB image of the component's size;
// passing false to paintEntireComponent keeps the component's own alpha level in effect.
juce::Image paint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// Counts pixels in the area whose red, green and blue each lie within tolerance of the colour and
// whose alpha is above 200, so transparent pixels and faint antialiased edges are not counted.
// Callers pass 0 for exact fills and larger tolerances for antialiased strokes.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 2)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance && p.getAlpha() > 200)
                ++count;
        }
    return count;
}

} // namespace

// Every theme is applied to one look-and-feel in turn, and the table is checked after each switch,
// so a colour left over from an earlier theme would show as a failure.
TEST_F (ThemeSystemTest, EveryThemeRecoloursTheFrameworkColourTable)
{
    MupLookAndFeel lookAndFeel;
    for (const auto& row : MupDesign::allThemes())
    {
        MupDesign::setActiveTheme (row.id, &lookAndFeel);
        expectTableMatchesTheActiveTheme (lookAndFeel, row.id);
    }
}

TEST_F (ThemeSystemTest, WindowTitleUsesTheAccentOnlyWhenItReadsOnTheWindow)
{
    MupLookAndFeel lookAndFeel;
    // The window constant is written directly rather than through a theme, so the test controls
    // the contrast that the title rule sees.
    const auto window = juce::Colour (0xFF808080);
    MUPColors::COLOR_WINDOW = window;

    // Find grey accents just below and at or above a contrast of 3 against the window.
    juce::Colour below, atLeast;
    // Greys are scanned upward from 128, where contrast against mid grey grows with v. below ends
    // as the last grey under 3, and atLeast takes the first grey at or above 3. The comparison
    // with juce::Colour() works because that value is transparent black, which no opaque grey
    // equals.
    for (int v = 128; v < 256; ++v)
    {
        const auto c = juce::Colour ((juce::uint8) v, (juce::uint8) v, (juce::uint8) v);
        const float ratio = MUPColors::contrastRatio (c, window);
        if (ratio < 3.0f)
            below = c;
        else if (atLeast == juce::Colour())
            atLeast = c;
    }
    // below must sit just under the threshold, above 2.8, so the fallback is tested near its edge.
    ASSERT_GT (MUPColors::contrastRatio (below, window), 2.8f);

    // An accent with a contrast of at least 3 against the window is used unchanged as the title
    // colour.
    MUPColors::COLOR_ACCENT = atLeast;
    lookAndFeel.applyThemeColours();
    EXPECT_EQ (lookAndFeel.findColour (juce::DocumentWindow::textColourId), atLeast);

    // Below 3 the title falls back to whichever of window.contrasting(0.95) and
    // window.contrasting(0.05) has more contrast with the window. The title must also read at
    // least as well as the accent that was rejected.
    MUPColors::COLOR_ACCENT = below;
    lookAndFeel.applyThemeColours();
    const auto title = lookAndFeel.findColour (juce::DocumentWindow::textColourId);
    const auto a = window.contrasting (0.95f);
    const auto b = window.contrasting (0.05f);
    EXPECT_EQ (title, MUPColors::contrastRatio (a, window) >= MUPColors::contrastRatio (b, window) ? a : b);
    EXPECT_GE (MUPColors::contrastRatio (title, window), MUPColors::contrastRatio (below, window));

    // Applies the natural theme again, replacing the constants this test set by hand.
    MupDesign::setActiveTheme ("natural", &lookAndFeel);
}

TEST_F (ThemeSystemTest, RefreshDropsPerComponentColoursSoTheNewThemeShows)
{
    MupLookAndFeel lookAndFeel;
    MupDesign::setActiveTheme ("natural", &lookAndFeel);

    juce::Component root;
    root.setLookAndFeel (&lookAndFeel);
    juce::Label label;
    juce::TextButton button;
    juce::ToggleButton toggle;
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    // The tab content is created with new and true is passed, which gives the tabbed component
    // ownership of it. The red tab colour given here is expected to be replaced by the window
    // colour after the refresh.
    tabs.addTab ("One", juce::Colours::red, new juce::Component(), true);
    for (auto* c : std::initializer_list<juce::Component*> { &label, &button, &toggle, &tabs })
        root.addAndMakeVisible (c);

    // Colours set on a component take precedence over the look-and-feel, so without the refresh
    // these three would stay red after the switch.
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::red);

    MupDesign::setActiveTheme ("juicy", &lookAndFeel);
    // refreshThemedControls walks the tree from root and removes these per-component colours, so
    // later lookups fall through to the look-and-feel and the new theme.
    refreshThemedControls (root);

    EXPECT_FALSE (label.isColourSpecified (juce::Label::textColourId));
    EXPECT_FALSE (button.isColourSpecified (juce::TextButton::buttonColourId));
    EXPECT_FALSE (toggle.isColourSpecified (juce::ToggleButton::tickColourId));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), MUPColors::COLOR_TEXT);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), MUPColors::COLOR_CONTROL_INACTIVE);
    EXPECT_EQ (tabs.getTabBackgroundColour (0), MUPColors::COLOR_WINDOW);

    // Painting now shows the new theme's colours.
    button.setBounds (0, 0, 60, 24);
    const auto image = paint (button);
    EXPECT_GT (countPixels (image, { 10, 8, 40, 8 }, MUPColors::COLOR_CONTROL_INACTIVE), 200);

    root.setLookAndFeel (nullptr);
}

TEST_F (ThemeSystemTest, SliderFillUsesItsOwnColourElseTheFillConstant)
{
    MupLookAndFeel lookAndFeel;
    // modern_lab is used because its fill and track colours differ, as the assertion checks, so
    // fill pixels can be told from track pixels.
    MupDesign::setActiveTheme ("modern_lab", &lookAndFeel);
    ASSERT_NE (MUPColors::COLOR_SLIDER_FILL, MUPColors::COLOR_SLIDER_TRACK);

    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setRange (0.0, 1.0);
    // A value of 0.9 puts the thumb near the right end, so the fill covers x 20 to 120 left of it,
    // and row 15 is the middle of the 30-pixel height.
    slider.setValue (0.9);
    slider.setBounds (0, 0, 200, 30);

    // The fill runs left of the thumb, on the track's middle row.
    const juce::Rectangle<int> fillArea (20, 15, 100, 1);
    // More than 90 of the 100 sampled pixels must be the fill constant.
    EXPECT_GT (countPixels (paint (slider), fillArea, MUPColors::COLOR_SLIDER_FILL), 90);

    // Once trackColourId is set on the slider itself, the fill must use that colour instead of
    // COLOR_SLIDER_FILL.
    const auto own = juce::Colour (0xFF00FF00);
    slider.setColour (juce::Slider::trackColourId, own);
    EXPECT_GT (countPixels (paint (slider), fillArea, own), 90);
    slider.setLookAndFeel (nullptr);
}

TEST_F (ThemeSystemTest, NarrowToggleShiftsItsBoxLeft)
{
    MupLookAndFeel lookAndFeel;
    // natural is used because its checkbox mark differs from the active control colour, so tick
    // pixels are not confused with the box fill.
    MupDesign::setActiveTheme ("natural", &lookAndFeel);
    ASSERT_NE (MUPColors::COLOR_CHECKBOX_MARK, MUPColors::COLOR_CONTROL_ACTIVE);

    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setToggleState (true, juce::dontSendNotification);

    // The tick's lowest point lies 9 pixels right of the box's left edge: find it.
    const auto tickBottomX = [&toggle] (int width) {
        toggle.setBounds (0, 0, width, 24);
        const auto image = paint (toggle);
        for (int y = 23; y >= 0; --y)
            for (int x = 0; x < std::min (width, 20); ++x)
                if (countPixels (image, { x, y, 1, 1 }, MUPColors::COLOR_CHECKBOX_MARK, 24) > 0)
                    return x;
        return -1;
    };

    // At width 120 the tick's lowest point is about 9 pixels from the left; at width 10 it must
    // sit about 4 pixels further left.
    const int wide = tickBottomX (120);
    const int narrow = tickBottomX (10);
    EXPECT_NEAR (wide, 9, 1);
    EXPECT_NEAR (narrow, wide - 4, 1);
    toggle.setLookAndFeel (nullptr);
}

TEST_F (ThemeSystemTest, TabBarOfNoHeightDrawsNoBottomLine)
{
    MupLookAndFeel lookAndFeel;
    MupDesign::setActiveTheme ("natural", &lookAndFeel);
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);

    juce::Image image (juce::Image::ARGB, 50, 10, true);
    {
        juce::Graphics g (image);
        // A bar of zero height must draw no pixel exactly in the border colour.
        bar.setBounds (0, 0, 50, 0);
        lookAndFeel.drawTabbedButtonBarBackground (bar, g);
    }
    EXPECT_EQ (countPixels (image, image.getBounds(), MUPColors::COLOR_BORDER, 0), 0);

    {
        juce::Graphics g (image);
        // The same image is drawn on again without clearing; at height 10 the whole bottom row, y
        // 9 across all 50 pixels, must be exactly the border colour.
        bar.setBounds (0, 0, 50, 10);
        lookAndFeel.drawTabbedButtonBarBackground (bar, g);
    }
    EXPECT_EQ (countPixels (image, { 0, 9, 50, 1 }, MUPColors::COLOR_BORDER, 0), 50);
}

TEST_F (ThemeSystemTest, WaveformItemsAreTallAndOtherItemsAreTheFrameworks)
{
    MupLookAndFeel lookAndFeel;
    // Each waveform name asks for an item height of 36 while the width passed in is left at 80.
    for (const char* name : { "Sine", "Triangle", "Sawtooth", "Square" })
    {
        int width = 80, height = 10;
        lookAndFeel.getIdealPopupMenuItemSize (name, false, 20, width, height);
        EXPECT_EQ (height, 36) << name;
        EXPECT_EQ (width, 80) << name;
    }

    int width = 80, height = 10;
    // The same text drawn as a separator must not get the tall waveform height.
    lookAndFeel.getIdealPopupMenuItemSize ("Sine", true, 20, width, height);
    EXPECT_NE (height, 36) << "a separator is the framework's";
}

TEST_F (ThemeSystemTest, WaveComboDrawsTheWaveformInsteadOfItsText)
{
    MupLookAndFeel lookAndFeel;
    MupDesign::setActiveTheme ("modern_lab", &lookAndFeel);
    juce::ComboBox box;
    // This component ID is what gives the combo box its waveform drawing in this test.
    box.setComponentID ("waveCombo");
    box.setLookAndFeel (&lookAndFeel);
    box.addItemList ({ "Triangle", "Sine", "Sawtooth", "Square" }, 1);
    // addItemList numbers items from 1, so id 2 selects Sine.
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (0, 0, 160, 40);

    // The label keeps the text but draws it transparent.
    juce::Label* label = nullptr;
    // The combo box's text is shown by a juce::Label child, found here by its type.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::transparentWhite);

    // Two sine cycles: the stroke crosses the centre line and reaches both peaks.
    const auto image = paint (box);
    const auto stroke = MUPColors::COLOR_TEXT;
    const int area = box.getWidth() - box.getHeight(); // the framework puts the arrow button on the right
    int top = 0, bottom = 0;
    for (int x = 4; x < area - 4; ++x)
        for (int y = 0; y < 40; ++y)
            if (countPixels (image, { x, y, 1, 1 }, stroke, 40) > 0)
            {
                top += y < 12 ? 1 : 0;
                bottom += y > 28 ? 1 : 0;
            }
    EXPECT_GT (top, 4);
    EXPECT_GT (bottom, 4);
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, WaveformPreviewPathsFollowTheirShapes)
{
    // A 200 x 100 area: amplitude min(60, 44) = 44 around the centre line at 50; x = 200 p.
    const struct
    {
        const char* wave;
        int x;
        float expectedY;
    } cases[] = {
        { "Sine", 25, 50.0f - 44.0f },    // p = 1/8: sin(pi/2) = 1
        { "Sine", 75, 50.0f + 44.0f },    // p = 3/8: -1
        { "Triangle", 1, 50.0f - 44.0f }, // starts at +1
        { "Triangle", 50, 50.0f + 44.0f },
        { "Square", 20, 50.0f - 44.0f },
        { "Square", 70, 50.0f + 44.0f },
        { "Sawtooth", 1, 50.0f },
        { "Sawtooth", 40, 50.0f - 0.8f * 44.0f },
    };

    // Each case draws a 2-pixel white stroke on a fresh image, so strokes from earlier cases
    // cannot be found.
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            MupLookAndFeel::drawWaveformPreview (g, { 0.0f, 0.0f, 200.0f, 100.0f }, c.wave, juce::Colours::white, 2.0f);
        }
        // The row with the highest alpha in column x is taken as the stroke's centre; the 3-pixel
        // tolerance allows for the stroke's width and antialiasing.
        int bestY = -1, bestAlpha = 0;
        for (int y = 0; y < 100; ++y)
            if (const int alpha = image.getPixelAt (c.x, y).getAlpha(); alpha > bestAlpha)
            {
                bestAlpha = alpha;
                bestY = y;
            }
        EXPECT_NEAR ((float) bestY, c.expectedY, 3.0f) << c.wave << " at x " << c.x;
    }
}
