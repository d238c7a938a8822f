// The mini chord diagram: its window, marks, dot colours, mirroring, the single ink, the tight
// layout and its row layout.
#include "ViewsTestSupport.h"
#include "ui/views/MiniFretboardWidget.h"

namespace mup::test
{
namespace
{

// An empty optional marks a string that is not played.
const auto unplayed = std::optional<int>();
// Each entry pairs a string index with its fret; fret 0 is an open string.
const FretShape openC { { 0, unplayed }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } };
// A shape fretted between frets 5 and 7 with no open or unplayed strings.
const FretShape barreAt5 { { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } };

class MiniDiagramTest : public ViewsTest
{
protected:
    // The widget's own geometry and mirrored flag locate the pixel, so the same helper works on
    // left-handed layouts.
    juce::Colour dotAt (const juce::Image& image, int string, int fret) const
    {
        const auto d = mini.geometry();
        return ui::colourAt (image, (int) d.stringX (string, mini.getViewOptions().mirrored != 0), (int) d.dotY (fret));
    }

    /** The ink of a marker letter above a string. */
    bool markerIn (const juce::Image& image, int string, juce::Colour colour) const
    {
        const auto d = mini.geometry();
        const float x = d.stringX (string, mini.getViewOptions().mirrored != 0);
        // The box is 10 × 10, centred on the string and ending 1 px below the marker baseline. Its
        // colour tolerance of 60 allows for anti-aliased glyph edges.
        return ui::containsColourNear (image, colour, 60, juce::Rectangle<float> (x - 5, d.markerBaseline - 9, 10, 10).toNearestInt());
    }

    MiniFretboardWidget mini; // 115 × 90: unit 1
};

TEST_F (MiniDiagramTest, OpenChordInFretAndNoteMode)
{
    mini.setChordShape (openC, 0);
    // The highest fret is 3, so the window starts at the nut and spans 4 frets.
    EXPECT_EQ (mini.fretRange(), (FretRange { 0, 4 }));
    for (const auto* theme : kContrastingThemes)
    {
        useTheme (theme);
        mini.setMode ("fret");
        auto image = ui::paint (mini);
        // In fret mode the dots at (1, 3) and (4, 1) share the chord colour, while (2, 2) takes
        // the plain fret colour.
        EXPECT_TRUE (near (dotAt (image, 1, 3), MUPColors::COLOR_FRETBOARD_CHORD)) << theme;
        EXPECT_TRUE (near (dotAt (image, 4, 1), MUPColors::COLOR_FRETBOARD_CHORD)) << theme;
        EXPECT_TRUE (near (dotAt (image, 2, 2), MUPColors::COLOR_FRETBOARD_FRET)) << theme;
        // The unplayed string 0 gets a muted mark, and the open strings 3 and 5 get open marks.
        // The fretted string 1 gets no open mark.
        EXPECT_TRUE (markerIn (image, 0, MUPColors::COLOR_MUTED)) << theme;
        EXPECT_TRUE (markerIn (image, 3, MUPColors::COLOR_OPEN)) << theme;
        EXPECT_TRUE (markerIn (image, 5, MUPColors::COLOR_OPEN)) << theme;
        EXPECT_FALSE (markerIn (image, 1, MUPColors::COLOR_OPEN)) << theme;
        const auto d = mini.geometry();
        EXPECT_TRUE (colourIs (image, 60, (int) d.nutY, MUPColors::COLOR_FRETBOARD_NUT)) << theme;
        EXPECT_TRUE (colourIs (image, 2, 45, MUPColors::COLOR_FRETBOARD_WOOD)) << theme;

        mini.setMode ("note");
        image = ui::paint (mini);
        // In note mode the same dot at (1, 3) switches to the root colour; (2, 2) stays the fret
        // colour.
        EXPECT_TRUE (near (dotAt (image, 1, 3), MUPColors::COLOR_FRETBOARD_ROOT)) << theme;
        EXPECT_TRUE (near (dotAt (image, 2, 2), MUPColors::COLOR_FRETBOARD_FRET)) << theme;
    }
    mini.setMode ("Note"); // case matters
    // After the capitalised name, getMode still returns "note".
    EXPECT_EQ (mini.getMode(), "note");
}

TEST_F (MiniDiagramTest, HighShapeShowsItsStartFret)
{
    mini.setChordShape (barreAt5, 9);
    // With no open strings the window starts at the lowest fret, 5, and spans 4 frets.
    EXPECT_EQ (mini.fretRange(), (FretRange { 5, 4 }));
    const auto image = ui::paint (mini);
    const auto d = mini.geometry();
    // Away from the nut, no nut-coloured bar is drawn at the top line.
    EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_NUT, 3, { 40, (int) d.nutY - 2, 40, 4 }));
    // The start-fret number is drawn in the dim label colour, left of the first string.
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_LABEL_DIM, 60, { 0, (int) d.nutY - 12, (int) d.firstStringX, 16 }));
}

TEST_F (MiniDiagramTest, WindowFollowsTheHighestFret)
{
    // A highest fret of 4 widens the window to 5 frets from the nut, so fret 4 stays visible.
    mini.setChordShape ({ { 0, 0 }, { 1, 4 } }, std::nullopt);
    EXPECT_EQ (mini.fretRange(), (FretRange { 0, 5 }));
    const auto image = ui::paint (mini);
    EXPECT_TRUE (near (dotAt (image, 1, 4), MUPColors::COLOR_FRETBOARD_FRET)); // the fret-4 dot shows
    mini.setChordShape ({ { 0, 0 }, { 1, 5 } }, std::nullopt);
    // A highest fret of 5 no longer fits from the nut, so the window starts at fret 1.
    EXPECT_EQ (mini.fretRange().start, 1);
}

TEST_F (MiniDiagramTest, EmptyShapeDrawsTheBareNeck)
{
    // A widget with no shape uses the default window of 5 frets from the nut.
    EXPECT_EQ (mini.fretRange(), (FretRange { 0, 5 }));
    const auto image = ui::paint (mini);
    for (int string = 0; string < 6; ++string)
    {
        EXPECT_FALSE (markerIn (image, string, MUPColors::COLOR_MUTED)) << "no marks";
        EXPECT_FALSE (markerIn (image, string, MUPColors::COLOR_OPEN)) << "no marks";
    }
    const auto d = mini.geometry();
    EXPECT_EQ (d.fretCount, 5);
    // Down a column between two strings: the nut and five fret lines cross it.
    const int x = (int) (d.firstStringX + 0.5f * d.stringSpacing);
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const bool wood = near (ui::colourAt (image, x, y), MUPColors::COLOR_FRETBOARD_WOOD, 8);
        // A line is counted each time the column leaves the wood, so each drawn bar counts once
        // however thick it is.
        lines += (! wood && ! inLine) ? 1 : 0;
        inLine = ! wood;
    }
    EXPECT_EQ (lines, 6);
}

TEST_F (MiniDiagramTest, FitsItsDesignIntoTheBounds)
{
    mini.setSize (230, 90);
    const auto d = mini.geometry();
    // At 230 × 90 the height keeps the scale at 1. The 115 px design is centred: (230 − 115) / 2 =
    // 57.5, and the first string sits 27.5 px into it.
    EXPECT_FLOAT_EQ (d.x0, 57.5f);
    EXPECT_FLOAT_EQ (d.drawnWidth, 115.0f);
    EXPECT_FLOAT_EQ (d.firstStringX, 57.5f + 27.5f);

    mini.setSize (230, 400); // tall: centred vertically, or at the bottom
    // At 230 × 400 the width allows scale 2, so the diagram is 180 px high and centred 110 px
    // down.
    EXPECT_FLOAT_EQ (mini.geometry().y0, (400.0f - 180.0f) / 2.0f);
    mini.setAlignDiagramToBottom (true);
    // Aligned to the bottom, y0 = 400 − 180.
    EXPECT_FLOAT_EQ (mini.geometry().y0, 220.0f);

    mini.setDiagramInsetScales (3.0f, -1.0f); // clamped to 0..1
    EXPECT_EQ (mini.getTopInsetScale(), 1.0f);
    EXPECT_EQ (mini.getBottomInsetScale(), 0.0f);
}

TEST_F (MiniDiagramTest, LeftHandedPutsTheLowStringAtTheRight)
{
    mini.setChordShape (openC, 0);
    // The options come back as { 1, 1 }: the first field is forced to 1 and mirroring is kept.
    mini.setViewOptions ({ 0, 1 }); // the orientation is ignored: always vertical
    EXPECT_EQ (mini.getViewOptions(), (FretViewOptions { 1, 1 }));
    const auto image = ui::paint (mini);
    const auto d = mini.geometry();
    // When mirrored, string 0 moves to the last position, five spacings right of the first.
    EXPECT_FLOAT_EQ (d.stringX (0, true), d.firstStringX + 5 * d.stringSpacing);
    EXPECT_TRUE (markerIn (image, 0, MUPColors::COLOR_MUTED));
    EXPECT_TRUE (near (dotAt (image, 1, 3), MUPColors::COLOR_FRETBOARD_CHORD));
}

TEST_F (MiniDiagramTest, InkDrawsEverythingInOneColourWithoutBackground)
{
    mini.setChordShape (openC, 0);
    mini.setInk (juce::Colours::magenta);
    // With an ink set, no wood is painted, so the black paint background shows through.
    const auto image = ui::paint (mini, 1.0f, juce::Colours::black);
    EXPECT_TRUE (colourIs (image, 2, 45, juce::Colours::black)); // no wood
    // Chord and plain fret dots both take the single ink, and no nut colour appears anywhere.
    EXPECT_TRUE (near (dotAt (image, 1, 3), juce::Colours::magenta));
    EXPECT_TRUE (near (dotAt (image, 2, 2), juce::Colours::magenta));
    EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_NUT, 10));

    mini.setTightLayout (true);
    mini.setSize (120, 100);
    const auto d = mini.geometry();
    // The tight layout at 120 × 100 puts the first string at x 14 and spreads the six strings over
    // 102 px. The 4-fret window is spread over 85 px.
    EXPECT_FLOAT_EQ (d.firstStringX, 14.0f);
    EXPECT_FLOAT_EQ (d.stringSpacing, 102.0f / 5.0f);
    EXPECT_FLOAT_EQ (d.fretSpacing, 85.0f / 4.0f);
    EXPECT_TRUE (near (dotAt (ui::paint (mini, 1.0f, juce::Colours::black), 1, 3), juce::Colours::magenta));
}

TEST_F (MiniDiagramTest, RowLayoutAndClicks)
{
    std::vector<juce::Rectangle<int>> placed;
    MiniFretboardWidget::layoutRowInArea ({ 5, 5, 50, 40 }, 2, [&] (int, juce::Rectangle<int> r) { placed.push_back (r); });
    // At least 86 high and 110 wide, whatever the area's width.
    EXPECT_EQ (placed, (std::vector<juce::Rectangle<int>> { { 5, 5, 110, 86 }, { 5 + 110 + 15, 5, 110, 86 } }));

    int clicks = 0;
    mini.onClick = [&] { ++clicks; };
    ui::TestWindow window (mini, 115, 90);
    // A left click and a right click each call onClick, giving 2.
    ui::click (mini, { 50, 50 });
    ui::rightClick (mini, { 50, 50 });
    EXPECT_EQ (clicks, 2);
}

} // namespace
} // namespace mup::test
