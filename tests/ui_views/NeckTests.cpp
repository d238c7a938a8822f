// The twelve-fret neck: real fret spacing, the windowed neck, hit testing before the nut and along
// the neck, inlays, highlights and owner sizing.
#include "ViewsTestSupport.h"
#include "ui/views/FretboardWidget.h"

namespace mup::test
{
namespace
{

// The fixture uses an 800 × 140 horizontal neck for every test; the expected pixel positions
// follow from that size.
class NeckTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        neck.setSize (800, 140);
    }

    FretboardWidget neck;
};

TEST_F (NeckTest, RealFretSpacing)
{
    const auto n = neck.geometry();
    // The strings sit at the centres of six equal bands in the 112 px between y 14 and 126, so the
    // spacing is 112 / 6.
    EXPECT_NEAR (n.stringSpacing, 18.667f, 0.001f);
    EXPECT_FLOAT_EQ (n.nut, 60.0f);
    EXPECT_FLOAT_EQ (n.playable, 720.0f);
    // Fret 12 ends the 720 px playable length after the nut at 60.
    EXPECT_NEAR (n.fretLine (12), 780.0f, 0.01f);
    // The expectations fit the equal-tempered rule with fret 12 at half the scale: 60 + 1440 · (1
    // − 2^(−1/12)) ≈ 140.8.
    EXPECT_NEAR (n.fretLine (1), 140.8f, 0.05f);
    EXPECT_FLOAT_EQ (n.fretLine (0), 60.0f);
    EXPECT_FLOAT_EQ (n.cellCentre (1), (60.0f + n.fretLine (1)) / 2.0f);
    // Low E at the bottom of the horizontal neck.
    EXPECT_NEAR (n.stringPosition (0, false), 14.0f + 5.5f * 18.667f, 0.01f);
    EXPECT_GT (n.stringPosition (0, false), n.stringPosition (5, false));

    // One centre is listed per fret from 1 to 12, so index 11 is fret 12.
    const auto centres = neck.fretCenters();
    ASSERT_EQ (centres.size(), 12u);
    EXPECT_FLOAT_EQ (centres[11].second, n.cellCentre (12));
    // The nominal fret width is the 720 px playable length shared over 12 cells.
    EXPECT_NEAR (neck.layout().fretWidth, 60.0f, 0.001f);
}

TEST_F (NeckTest, HitTestAlongAndAcrossTheNeck)
{
    const auto n = neck.geometry();
    const float e = n.stringPosition (0, false);
    struct Case
    {
        juce::Point<float> point;
        std::optional<int> string, fret;
    };
    // Before the nut the fret reads 0. Ten pixels past the fret-12 line at 780 there is no fret.
    // Above the top string there is a fret but no string.
    const Case cases[] {
        { { n.cellCentre (1), e }, 0, 1 },
        { { n.cellCentre (12), n.stringPosition (5, false) }, 5, 12 },
        { { n.cellCentre (7) + 10, n.stringPosition (3, false) + 5 }, 3, 7 },
        { { n.markerLine, e }, 0, 0 },                // before the nut, no fret near: fret 0
        { { 790, e }, 0, std::nullopt },              // past fret 12's tolerance
        { { n.cellCentre (5), 2 }, std::nullopt, 5 }, // beyond the top string
    };
    for (const auto& c : cases)
    {
        const auto hit = neck.pointHitTest (c.point);
        EXPECT_EQ (hit.string, c.string) << c.point.toString();
        EXPECT_EQ (hit.fret, c.fret) << c.point.toString();
    }

    neck.setViewOptions ({ 0, 1 }); // mirrored: the same place is the other string
    // Mirrored, the y of the low string belongs to string 5.
    EXPECT_EQ (neck.pointHitTest ({ n.cellCentre (1), e }).string, 5);
}

TEST_F (NeckTest, VerticalNeck)
{
    // Vertically the neck runs down y: fret 12 is again at 780, and the low string lies near the
    // right edge.
    neck.setSize (140, 800);
    neck.setViewOptions ({ 1, 0 });
    const auto n = neck.geometry();
    EXPECT_TRUE (n.vertical);
    EXPECT_NEAR (n.fretLine (12), 780.0f, 0.01f);
    const float lowE = n.stringPosition (0, false); // at the right
    EXPECT_GT (lowE, 100.0f);
    // The vertical hit test takes the string from x and the fret from y.
    const auto hit = neck.pointHitTestVertical ({ lowE, n.cellCentre (3) });
    EXPECT_EQ (hit.string, 0);
    EXPECT_EQ (hit.fret, 3);
    EXPECT_EQ (neck.fretCentersVertical()[2].second, n.cellCentre (3));
}

TEST_F (NeckTest, WindowedNeck)
{
    const auto muted = std::optional<int>();
    struct Case
    {
        FretShape shape;
        FretRange range;
    };
    // The window keeps the highest fret and spans at least 4 frets from the nut or from the lowest
    // fretted note. Unplayed strings are ignored. With frets 2 and 9 the 5-fret window ends at 9,
    // so fret 2 falls outside it.
    const Case cases[] {
        { {}, { 0, 5 } },
        { { { 0, 0 }, { 1, 3 } }, { 0, 4 } },
        { { { 0, 0 }, { 1, 4 } }, { 0, 5 } },
        { { { 0, 0 }, { 1, 7 } }, { 3, 5 } },
        { { { 0, muted }, { 1, 5 }, { 2, 7 } }, { 5, 4 } },
        { { { 1, 2 }, { 2, 9 } }, { 5, 5 } },
    };
    for (const auto& c : cases)
    {
        neck.setChordShape (c.shape, std::nullopt);
        EXPECT_EQ (neck.fretRange(), c.range) << c.range.start;
    }

    neck.setChordShape ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }, 9);
    // A 4-fret limit starts the window at fret 5. Each cell is 720 / 4 = 180 px wide, so fret 5's
    // centre is 60 + 90.
    neck.setMaxFrets (4);
    const auto n = neck.geometry();
    EXPECT_EQ (n.windowStart, 5);
    EXPECT_EQ (n.cells, 4);
    EXPECT_FLOAT_EQ (n.fretWidth, 180.0f);
    EXPECT_FLOAT_EQ (n.cellCentre (5), 60.0f + 90.0f);
    EXPECT_TRUE (n.showsFret (8));
    // Frets 5 to 8 fill the window.
    EXPECT_FALSE (n.showsFret (9)); // one past the last cell would lie off the neck
    EXPECT_EQ (neck.pointHitTest ({ n.cellCentre (7), n.stringPosition (2, false) }).fret, 7);

    const auto image = ui::paint (neck);
    // A window that does not start at the nut draws its first line without the nut colour.
    EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_NUT, 3, { 55, 20, 10, 100 })) << "a plain first line";
    // Clearing the limit returns the full, unwindowed neck.
    neck.setMaxFrets (std::nullopt);
    EXPECT_FALSE (neck.geometry().windowed);
}

TEST_F (NeckTest, InlaysOnlyOnTheFullNeck)
{
    const auto n = neck.geometry();
    // The centre line lies midway between the middle two strings, three spacings below the top
    // margin of 14.
    const float centre = 14.0f + 3.0f * n.stringSpacing;
    auto image = ui::paint (neck);
    EXPECT_TRUE (colourIs (image, (int) n.cellCentre (5), (int) centre, MUPColors::COLOR_FRET_MARKER));
    // The fret-12 pair straddles the centre line.
    EXPECT_TRUE (colourIs (image, (int) n.cellCentre (12), (int) (centre - 0.5f * n.stringSpacing), MUPColors::COLOR_FRET_MARKER_DOUBLE));
    EXPECT_TRUE (colourIs (image, (int) n.cellCentre (12), (int) (centre + 0.5f * n.stringSpacing), MUPColors::COLOR_FRET_MARKER_DOUBLE));

    // With a limit of 5 frets from the nut, fret 3's cell shows bare wood at the centre line.
    neck.setMaxFrets (5); // windowed from the nut: neither inlays nor a start number
    image = ui::paint (neck);
    const auto w = neck.geometry();
    EXPECT_TRUE (colourIs (image, (int) w.cellCentre (3), (int) centre, MUPColors::COLOR_FRETBOARD_WOOD));
}

TEST_F (NeckTest, HighlightsAndDots)
{
    // Every E is highlighted from the open string up to fret 12 on each string.
    neck.highlightNotes ({ 4 }, {}); // every E, frets 0 to 12
    EXPECT_EQ (neck.getHighlights().count ({ 0, 12 }), 1u);
    EXPECT_EQ (neck.getHighlights().count ({ 0, 0 }), 1u);
    const auto n = neck.geometry();
    const auto withHighlights = ui::paint (neck);
    neck.clearHighlights();
    const auto without = ui::paint (neck);
    // Fret 0 is never shaded: the open string's marker area is the same.
    const auto marker = juce::Rectangle<float> (30, 30).withCentre ({ n.markerLine, n.stringPosition (0, false) }).toNearestInt();
    // Comparing the counts of exact wood pixels shows whether any shading was drawn in each area.
    EXPECT_EQ (countNear (withHighlights, marker, MUPColors::COLOR_FRETBOARD_WOOD, 0), countNear (without, marker, MUPColors::COLOR_FRETBOARD_WOOD, 0));
    const auto fret12 = juce::Rectangle<float> (20, 12).withCentre ({ n.cellCentre (12), n.stringPosition (0, false) }).toNearestInt();
    EXPECT_LT (countNear (withHighlights, fret12, MUPColors::COLOR_FRETBOARD_WOOD, 0), countNear (without, fret12, MUPColors::COLOR_FRETBOARD_WOOD, 0));

    // The shape adds fretted dots at (1, 3) and (2, 2), and 0 is passed as the root before
    // clearAll.
    neck.setChordShape ({ { 1, 3 }, { 2, 2 } }, 0);
    neck.highlightNotes ({ 0 }, {});
    neck.clearAll(); // highlights and root go, the dots stay
    EXPECT_TRUE (neck.getHighlights().empty());
    EXPECT_FALSE (neck.getRootPc().has_value());
    EXPECT_TRUE (neck.hasDot (1, 3));
    const auto image = ui::paint (neck);
    // The sample lies left of the cell centre, on the dot but off anything drawn over its middle.
    // It must show the plain fret colour.
    EXPECT_TRUE (near (ui::colourAt (image, (int) (n.cellCentre (3) - 0.7f * 7.0f), (int) n.stringPosition (1, false)), MUPColors::COLOR_FRETBOARD_FRET));
}

TEST_F (NeckTest, NoRoomShowsOnlyWood)
{
    neck.setSize (79, 140); // along − M − 20 ≤ 0
    // When there is no room, the fret width is 0 and only wood is painted.
    EXPECT_EQ (neck.layout().fretWidth, 0.0f);
    const auto image = ui::paint (neck);
    EXPECT_FLOAT_EQ (ui::fractionNear (image, MUPColors::COLOR_FRETBOARD_WOOD, 0), 1.0f);
}

TEST_F (NeckTest, ClicksEditAndHoverReportsWithoutSendingOnPress)
{
    std::vector<juce::String> hovered;
    neck.onHoverNote = [&] (juce::String name) { hovered.push_back (name); };
    ui::TestWindow window (neck, 800, 140);
    const auto n = neck.geometry();
    const juce::Point<float> g3 (n.cellCentre (3), n.stringPosition (0, false)); // G on the low E string
    // Moving over fret 3 of the low string reports the note name through onHoverNote.
    ui::mouseMove (neck, g3);
    EXPECT_EQ (hovered.back(), "G");
    const auto count = hovered.size();
    ui::click (neck, g3);
    // A click toggles a dot at the hit string and fret.
    EXPECT_TRUE (neck.hasDot (0, 3));
    EXPECT_EQ (hovered.size(), count) << "a press clears the hover without reporting it";
    EXPECT_FALSE (neck.getHoverString().has_value());
}

TEST_F (NeckTest, BoundsForArea)
{
    // The bounds keep a 480:140 shape, anchored at the area's top-left. A 1000 × 100 area still
    // yields 480 × 140. A 960-wide area yields 960 × 280, and a vertical neck swaps the sides.
    EXPECT_EQ (FretboardWidget::boundsForArea ({ 3, 4, 1000, 100 }, FretOrientation::Horizontal), juce::Rectangle<int> (3, 4, 480, 140));
    EXPECT_EQ (FretboardWidget::boundsForArea ({ 0, 0, 960, 400 }, FretOrientation::Horizontal), juce::Rectangle<int> (0, 0, 960, 280));
    EXPECT_EQ (FretboardWidget::boundsForArea ({ 0, 0, 100, 100 }, FretOrientation::Vertical), juce::Rectangle<int> (0, 0, 140, 480));
    // With zero width, the area comes back unchanged.
    EXPECT_EQ (FretboardWidget::boundsForArea ({ 0, 0, 0, 100 }, FretOrientation::Vertical), juce::Rectangle<int> (0, 0, 0, 100));
}

} // namespace
} // namespace mup::test
