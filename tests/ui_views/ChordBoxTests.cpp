// The fret windows of a shape, and the chord box: layout, hit testing, mirroring, click editing,
// hover text and what its dots and markers look like.
#include "ViewsTestSupport.h"
#include "ui/views/Fret5Widget.h"

namespace mup::test
{
namespace
{

FretShape shapeOf (std::initializer_list<std::pair<const int, std::optional<int>>> strings)
{
    return FretShape (strings);
}

const auto muted = std::optional<int>();

// Each case pairs a shape with the start fret the chord box window is expected to pick. With open
// string and fret 7, the start is 7 − 3 = 4, so frets 4 to 7 fit. With frets 1 and 8 the start is
// 8 − 3 = 5, which leaves fret 1 outside. With frets 2 and 5 the span fits, so the window starts
// at the lowest fretted 2.
TEST (FretWindows, ChordBoxWindowRule)
{
    struct Case
    {
        FretShape shape;
        int start;
    };
    const Case cases[] {
        { {}, 0 },
        { shapeOf ({ { 0, muted }, { 1, 0 } }), 0 },                                     // nothing fretted
        { shapeOf ({ { 0, 3 }, { 1, 2 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 3 } }), 0 }, // open G
        { shapeOf ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }), 5 }, // barre A at 5
        { shapeOf ({ { 0, 0 }, { 3, 7 } }), 4 },                                         // open string and fret 7
        { shapeOf ({ { 1, 1 }, { 2, 8 } }), 5 },                                         // wider than the window
        { shapeOf ({ { 1, 2 }, { 2, 5 } }), 2 },                                         // 5 − 2 < 4
        { shapeOf ({ { 1, -3 }, { 2, 2 } }), 2 },                                        // negative frets are ignored
    };
    // Printing the shape's size on failure tells apart cases that would otherwise report only two
    // numbers.
    for (const auto& c : cases)
        EXPECT_EQ (chordBoxStartFret (c.shape), c.start) << ::testing::PrintToString (c.shape.size());
}

// computeFretRange takes a shape and a window width in frets and returns a start and a count. The
// count can fall below the window: frets 5 and 8 give 5 to 8, a count of 4. Frets 1 and 9 give the
// top five, 5 to 9, dropping fret 1. A window of 2 around fret 3 gives 3 to 4.
TEST (FretWindows, ComputeFretRange)
{
    struct Case
    {
        FretShape shape;
        int window;
        FretRange range;
    };
    const Case cases[] {
        { {}, 5, { 0, 5 } },
        { shapeOf ({ { 0, 0 }, { 1, 5 } }), 5, { 1, 5 } },
        { shapeOf ({ { 1, 5 }, { 2, 8 } }), 5, { 5, 4 } },
        { shapeOf ({ { 0, 0 }, { 1, 4 } }), 5, { 0, 5 } },                                             // highest fret 4 with an open string
        { shapeOf ({ { 0, muted }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }), 5, { 0, 4 } }, // open C
        { shapeOf ({ { 1, 1 }, { 2, 9 } }), 5, { 5, 5 } },
        { shapeOf ({ { 1, 3 } }), 2, { 3, 2 } }, // a window narrower than four frets
    };
    for (const auto& c : cases)
        EXPECT_EQ (computeFretRange (c.shape, c.window), c.range) << c.range.start << "/" << c.range.count;
}

// Pitch classes count from C = 0 in standard tuning: the open low E is 4, the A string at fret 3
// is C = 0, and the high E at fret 12 wraps back to 4. A string index of 6 or a negative fret
// yields −1 rather than a class.
TEST (FretWindows, PitchClasses)
{
    EXPECT_EQ (fretPitchClass (0, 0), 4);
    EXPECT_EQ (fretPitchClass (1, 3), 0);
    EXPECT_EQ (fretPitchClass (5, 12), 4);
    EXPECT_EQ (fretPitchClass (6, 0), -1);
    EXPECT_EQ (fretPitchClass (0, -1), -1);
}

class ChordBoxTest : public ViewsTest
{
protected:
    Fret5Widget box; // 230 × 220: scale 1
};

TEST_F (ChordBoxTest, DesignLayout)
{
    const auto l = box.layout();
    EXPECT_FLOAT_EQ (l.scale, 1.0f);
    // Six strings 28 apart span 5 × 28 = 140, the 140 in the grid start below; 45 + 140 gives the
    // grid end of 185.
    EXPECT_FLOAT_EQ (l.stringSpacing, 28.0f);
    EXPECT_FLOAT_EQ (l.dotRadius, 11.05f);
    EXPECT_EQ (l.dotFontSize, 9);
    EXPECT_EQ (l.headerFontSize, 16);
    EXPECT_FLOAT_EQ (l.gridStart, 45.0f); // (230 − 140) / 2
    EXPECT_FLOAT_EQ (l.gridEnd, 185.0f);
    // The grid top is 8 + 2 × 11.05 = 30.1 and the marker row is at 4 + 11.05 = 15.05, so the open
    // and muted markers sit above the grid, inside the box.
    EXPECT_FLOAT_EQ (l.gridTop, 8.0f + 2.0f * 11.05f);
    EXPECT_FLOAT_EQ (l.markerRowY, 4.0f + 11.05f);
    EXPECT_FLOAT_EQ (l.gridBottom, 210.0f);
    // An empty shape shows the nut window: start fret 0 with four fret cells.
    EXPECT_EQ (box.fretRange(), (FretRange { 0, 4 }));

    box.setSize (460, 220); // wider: the box stays 230 wide, centred
    // The centred 230-wide box starts at (460 − 230) / 2 = 115.
    EXPECT_FLOAT_EQ (box.layout().boxX, 115.0f);
}

TEST_F (ChordBoxTest, HitTestFindsStringsAndFrets)
{
    const auto l = box.layout(); // strings at x = 45 + 28k; nut at ~30.1; frets every ~45
    struct Case
    {
        juce::Point<float> point;
        std::optional<int> string, fret;
    };
    const float cell1 = l.cellCentre (1);
    // A point resolves string and fret separately, so a miss on one axis empties only that member,
    // as at x = 5 or y = 219. Only a point outside the box, at y = 221, loses both. In the
    // between-strings case, x = 59 is 14 from both string 0 and string 1, and the tie goes to
    // string 0.
    const Case cases[] {
        { { 45, cell1 }, 0, 1 },
        { { 185, l.cellCentre (3) }, 5, 3 },
        { { 45 + 28 * 2 + 13.9f, cell1 }, 2, 1 },     // nearer string 2 than 3
        { { 45 + 14, cell1 }, 0, 1 },                 // exactly between 0 and 1: the lower string
        { { 20, cell1 }, std::nullopt, 1 },           // 25 from string 0, beyond 0.45·28 + 9.8 = 22.4
        { { 101, l.markerRowY }, 2, 0 },              // the marker row is fret 0
        { { 101, l.cellCentre (4) }, 2, 4 },          // with the nut shown, frets 1 to 4
        { { 101, 219 }, 2, std::nullopt },            // below the last cell's tolerance
        { { 5, l.cellCentre (2) }, std::nullopt, 2 }, // inside the box, far from any string
        { { 101, 221 }, std::nullopt, std::nullopt }, // below the box
    };
    for (const auto& c : cases)
    {
        // The layout is passed in, so points built from it are tested against the same geometry.
        const auto hit = box.pointHitTest (l, c.point);
        EXPECT_EQ (hit.string, c.string) << c.point.toString();
        EXPECT_EQ (hit.fret, c.fret) << c.point.toString();
    }
}

TEST_F (ChordBoxTest, HighWindowAdmitsAFifthCell)
{
    // The second argument is the root pitch class, here 9. The barre at 5 to 7 moves the window
    // off the nut.
    box.setChordShape (shapeOf ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }), 9);
    const auto l = box.layout();
    EXPECT_EQ (l.startFret, 5);
    // Without a nut the first cell's centre is half a fret spacing below the grid top.
    EXPECT_FLOAT_EQ (l.cellCentre (5), l.gridTop + 0.5f * l.fretSpacing);
    EXPECT_GT (l.cellCentre (9), l.bottom); // the fifth cell lies past the box, its tolerance reaches in
    // The grid's bottom edge divides fret 8, the fourth cell, from fret 9, the fifth. Points 6
    // pixels either side of it land in different cells.
    EXPECT_EQ (box.pointHitTest (l, { 45, l.gridBottom + 6 }).fret, 9);
    EXPECT_EQ (box.pointHitTest (l, { 45, l.gridBottom - 6 }).fret, 8);
    EXPECT_EQ (box.pointHitTest (l, { 45, l.cellCentre (5) }).fret, 5);
}

TEST_F (ChordBoxTest, LeftHandedMirrorsOnlyWhereStringsAreDrawn)
{
    // The first option value selects the vertical chord box (1) or the tab view (0); the second
    // mirrors the strings.
    box.setViewOptions ({ 1, 1 });
    auto l = box.layout();
    // Passing true asks for the mirrored position, putting string 0 at the grid end, 185, instead
    // of the grid start, 45.
    EXPECT_FLOAT_EQ (l.stringPosition (0, true), 185.0f); // low E at the right
    EXPECT_EQ (box.pointHitTest (l, { 185, l.cellCentre (2) }).string, 0);
    EXPECT_EQ (box.pointHitTest (l, { 45, l.cellCentre (2) }).string, 5);

    // The tab view: low E at the bottom, unless mirrored.
    box.setViewOptions ({ 0, 0 });
    // The tab view uses the transposed size, 220 × 230, just as the vertical box uses 230 × 220.
    box.setSize (220, 230);
    l = box.layout();
    EXPECT_FALSE (l.vertical);
    EXPECT_FLOAT_EQ (l.gridStart, 42.1f);
    // Unmirrored, string 0 has the larger y, which places it lower on screen.
    EXPECT_GT (l.stringPosition (0, false), l.stringPosition (5, false));
    const auto bottom = l.stringPosition (0, false);
    EXPECT_EQ (box.pointHitTest (l, { l.cellCentre (1), bottom }).string, 0);
    EXPECT_EQ (box.pointHitTest (l, { l.cellCentre (1), bottom }).fret, 1);
    // In the tab view the marker column plays the part of the marker row and hits as fret 0.
    EXPECT_EQ (box.pointHitTest (l, { l.markerColumnX, bottom }).fret, 0);
    box.setViewOptions ({ 0, 1 });
    // The layout is fetched again after mirroring, while the point still comes from the unmirrored
    // layout. The same spot now hits string 5.
    EXPECT_EQ (box.pointHitTest (box.layout(), { l.cellCentre (1), bottom }).string, 5);
}

TEST_F (ChordBoxTest, OrientationChangeAsksTheOwnerToLayOut)
{
    // The owner counts its resized calls, since the box asks its parent to lay out only when the
    // orientation changes.
    struct Owner : juce::Component
    {
        int layouts = 0;
        void resized() override { ++layouts; }
    } owner;
    owner.addAndMakeVisible (box);
    // Counting restarts after the box is added, so only the view-option changes below are
    // measured.
    owner.layouts = 0;
    box.setViewOptions ({ 1, 1 }); // mirroring only
    EXPECT_EQ (owner.layouts, 0);
    box.setViewOptions ({ 0, 1 });
    EXPECT_EQ (owner.layouts, 1);
    box.setViewOptions ({ 0, 1 }); // unchanged: nothing
    EXPECT_EQ (owner.layouts, 1);
}

TEST_F (ChordBoxTest, ClicksEditTheShape)
{
    std::vector<std::tuple<int, int, int>> clicks;
    // Each report carries string, fret and pitch class. It is sent for removals and marker toggles
    // as well as for new dots.
    box.onNoteClick = [&] (int s, int f, int pc) { clicks.emplace_back (s, f, pc); };
    const auto l = box.layout();
    const auto marker = [&] (int string) { return juce::Point<float> (l.stringPosition (string, false), l.markerRowY); };
    const auto cell = [&] (int string, int fret) { return juce::Point<float> (l.stringPosition (string, false), l.cellCentre (fret)); };

    box.setChordShape (shapeOf ({ { 0, 0 }, { 1, 3 } }), 0);
    box.mouseDown (mouseAt (box, marker (0), leftButton)); // an open string becomes muted
    EXPECT_EQ (box.getShape(), shapeOf ({ { 0, muted }, { 1, 3 } }));
    box.mouseDown (mouseAt (box, marker (0), leftButton)); // and open again
    EXPECT_EQ (box.getShape(), shapeOf ({ { 0, 0 }, { 1, 3 } }));
    box.mouseDown (mouseAt (box, cell (1, 3), leftButton)); // a dot: the string's key goes
    EXPECT_EQ (box.getShape(), shapeOf ({ { 0, 0 } }));
    box.mouseDown (mouseAt (box, cell (2, 2), leftButton)); // an empty position: fretted there
    EXPECT_EQ (box.getShape(), shapeOf ({ { 0, 0 }, { 2, 2 } }));
    box.mouseDown (mouseAt (box, marker (4), leftButton)); // an absent string's marker: open
    EXPECT_EQ (box.getShape(), shapeOf ({ { 0, 0 }, { 2, 2 }, { 4, 0 } }));

    // The pitch classes follow fretPitchClass: low E open is 4, the A string at fret 3 is 0, the D
    // string at fret 2 is E = 4, and the B string open is 11. Both marker clicks on string 0
    // report fret 0, whether they mute or reopen the string.
    EXPECT_EQ (clicks, (std::vector<std::tuple<int, int, int>> { { 0, 0, 4 }, { 0, 0, 4 }, { 1, 3, 0 }, { 2, 2, 4 }, { 4, 0, 11 } }));

    box.mouseDown (mouseAt (box, cell (2, 2), rightButton)); // only the left button edits
    box.editable = false;
    box.mouseDown (mouseAt (box, cell (3, 1), leftButton)); // reported, not edited
    EXPECT_EQ (box.getShape(), shapeOf ({ { 0, 0 }, { 2, 2 }, { 4, 0 } }));
    // Six reports are the five edits plus the non-editable click, which shows the right click
    // produced none.
    EXPECT_EQ (clicks.size(), 6u);

    // Disabling clicks stops the reports as well as the edits, and the cursor returns to the
    // normal arrow.
    box.setClickEnabled (false);
    box.mouseDown (mouseAt (box, cell (3, 1), leftButton));
    EXPECT_EQ (clicks.size(), 6u);
    EXPECT_EQ (box.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (ChordBoxTest, HoverReportsTheNoteName)
{
    std::vector<juce::String> notes;
    box.onHoverNote = [&] (juce::String name) { notes.push_back (name); };
    const auto l = box.layout();
    // The A string at fret 1 is pitch class 10, named A-sharp under the default spelling.
    box.mouseMove (mouseAt (box, { l.stringPosition (1, false), l.cellCentre (1) })); // A string, fret 1
    EXPECT_EQ (box.getHoverString(), 1);
    EXPECT_EQ (box.getHoverFret(), 1);
    // The style comparison ignores case: "flat" after "FLAT" sends no new name, yet the stored
    // style becomes the text last given.
    box.setAccidentalStyle ("FLAT"); // the name changes with the spelling
    box.setAccidentalStyle ("flat"); // unchanged: not sent again
    // Leaving the box clears the hover and sends an empty name, the third notification.
    box.mouseExit (mouseAt (box, { 0, 0 }));
    const auto sharp = juce::String ("A") + musicalSharpGlyph();
    const auto flat = juce::String ("B") + musicalFlatGlyph();
    EXPECT_EQ (notes, (std::vector<juce::String> { sharp, flat, "" }));
    EXPECT_EQ (box.getAccidentalStyle(), "flat");
    EXPECT_FALSE (box.getHoverString().has_value());
}

TEST_F (ChordBoxTest, HoverRingsEveryPositionOfThePitch)
{
    // The box is shown in a window at its design size before any mouse events are sent.
    ui::TestWindow window (box, 230, 220);
    const auto l = box.layout();
    // A square 2.4 dot radii wide, slightly larger than a dot's diameter, so a ring drawn around a
    // position falls inside it.
    const auto around = [&] (juce::Point<float> centre) {
        return juce::Rectangle<float> (2.4f * l.dotRadius, 2.4f * l.dotRadius).withCentre (centre).toNearestInt();
    };
    // The A string at fret 2 is B (11), and so is the open B string, whose marker must get a ring.
    // The G string at fret 2 is A and must not.
    const auto cell = juce::Point<float> (l.stringPosition (1, false), l.cellCentre (2)); // B on the A string
    const auto bMarker = juce::Point<float> (l.stringPosition (4, false), l.markerRowY);
    const auto other = juce::Point<float> (l.stringPosition (3, false), l.cellCentre (2));

    // With an empty shape and no hover, the chord colour appears nowhere in the box.
    EXPECT_FALSE (ui::containsColourNear (ui::paint (box), MUPColors::COLOR_FRETBOARD_CHORD, 30));
    ui::mouseMove (box, cell);
    const auto image = ui::paint (box);
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_CHORD, 30, around (cell)));
    EXPECT_TRUE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_CHORD, 30, around (bMarker)));
    EXPECT_FALSE (ui::containsColourNear (image, MUPColors::COLOR_FRETBOARD_CHORD, 30, around (other)));

    ui::mouseMove (box, { 2.0f, 2.0f }); // off the board: no hover, no rings
    EXPECT_FALSE (ui::containsColourNear (ui::paint (box), MUPColors::COLOR_FRETBOARD_CHORD, 30));
}

TEST_F (ChordBoxTest, ModesAndHighlights)
{
    box.setMode ("note");
    // setMode is case-sensitive: "Note" is rejected and the earlier mode stays.
    box.setMode ("Note"); // case matters: ignored
    EXPECT_EQ (box.getMode(), "note");

    // Highlights given a fully transparent colour are stored in the chord colour. They cover only
    // frets 0 to 3, so E appears at the open low E and at the D string's fret 2.
    box.highlightNotes ({ 4 }, juce::Colour (0x00000000));
    for (const auto& [position, colour] : box.getHighlights())
    {
        EXPECT_LE (position.second, 3); // never above fret 3
        EXPECT_EQ (fretPitchClass (position.first, position.second), 4);
        EXPECT_EQ (colour, MUPColors::COLOR_FRETBOARD_CHORD);
    }
    EXPECT_EQ (box.getHighlights().count ({ 0, 0 }), 1u);
    EXPECT_EQ (box.getHighlights().count ({ 2, 2 }), 1u);
    // Highlights accumulate: G at low E fret 3 is added while the E highlights stay.
    box.highlightNotes ({ 7 }, juce::Colours::blue); // added to what is there
    EXPECT_EQ (box.getHighlights().count ({ 0, 3 }), 1u);
    EXPECT_EQ (box.getHighlights().count ({ 0, 0 }), 1u);

    box.setChordShape (shapeOf ({ { 0, 5 }, { 1, 7 }, { 7, 3 } }), 9); // key 7 is dropped
    EXPECT_EQ (box.getShape().size(), 2u);
    // hasDot reflects the shape's frets: the A string is fretted at 7, not 5, in this shape.
    EXPECT_TRUE (box.hasDot (1, 7));
    EXPECT_FALSE (box.hasDot (1, 5));
    // Positions that fretPitchClass rejects, string 6 or a negative fret, get an empty label.
    EXPECT_EQ (box.noteLabelAt (6, 0), "");
    EXPECT_EQ (box.noteLabelAt (0, -1), "");
}

TEST_F (ChordBoxTest, BoundsForArea)
{
    // Vertical areas with room get the 230 × 220 design size at the area's top-left corner.
    // Horizontal areas get the transposed 220 × 230, and a zero-width area comes back as given.
    EXPECT_EQ (Fret5Widget::boundsForArea ({ 10, 20, 600, 220 }, FretOrientation::Vertical), juce::Rectangle<int> (10, 20, 230, 220));
    EXPECT_EQ (Fret5Widget::boundsForArea ({ 0, 0, 100, 400 }, FretOrientation::Vertical), juce::Rectangle<int> (0, 0, 150, 143));
    EXPECT_EQ (Fret5Widget::boundsForArea ({ 0, 0, 220, 460 }, FretOrientation::Horizontal), juce::Rectangle<int> (0, 0, 220, 230));
    EXPECT_EQ (Fret5Widget::boundsForArea ({ 0, 0, 0, 5 }, FretOrientation::Horizontal), juce::Rectangle<int> (0, 0, 0, 5));
}

TEST_F (ChordBoxTest, DotsAreColouredByRootAndMode)
{
    // Open C with root C: the C dots (A string fret 3, B string fret 1) and the E dot (D string fret 2).
    box.setChordShape (shapeOf ({ { 0, muted }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }), 0);
    const auto l = box.layout();
    // The pixel is taken 0.7 radii left of the dot's centre, on the string's cell row.
    const auto at = [&] (const juce::Image& image, int string, int fret) {
        // Left of the dot's centre, clear of its label.
        return image.getPixelAt ((int) (l.stringPosition (string, false) - 0.7f * l.dotRadius), (int) l.cellCentre (fret));
    };
    // Theme colours resolve per theme, so each contrasting theme is painted and checked.
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        // In "fret" mode the root's dots take the chord colour and other chord tones the fret
        // colour. In "note" mode the root's dots switch to the root colour.
        box.setMode ("fret");
        auto image = ui::paint (box);
        EXPECT_TRUE (near (at (image, 1, 3), MUPColors::COLOR_FRETBOARD_CHORD)) << theme;
        EXPECT_TRUE (near (at (image, 4, 1), MUPColors::COLOR_FRETBOARD_CHORD)) << theme;
        EXPECT_TRUE (near (at (image, 2, 2), MUPColors::COLOR_FRETBOARD_FRET)) << theme;
        box.setMode ("note");
        image = ui::paint (box);
        EXPECT_TRUE (near (at (image, 1, 3), MUPColors::COLOR_FRETBOARD_ROOT)) << theme;
        EXPECT_TRUE (near (at (image, 2, 2), MUPColors::COLOR_FRETBOARD_FRET)) << theme;
        // The nut is drawn; the wood shows between strings.
        EXPECT_TRUE (colourIs (image, 60, (int) l.gridTop, MUPColors::COLOR_FRETBOARD_NUT)) << theme;
        // The corner pixel at 5, 5 lies outside the grid, where only the board's wood shows.
        EXPECT_TRUE (colourIs (image, 5, 5, MUPColors::COLOR_FRETBOARD_WOOD)) << theme;
    }
}

TEST_F (ChordBoxTest, MarkersShowOpenMutedAndFretted)
{
    const auto l = box.layout();
    // A square one dot wide, centred where a string meets the marker row.
    const auto markerArea = [&] (int string) {
        return juce::Rectangle<float> (2 * l.dotRadius, 2 * l.dotRadius).withCentre ({ l.stringPosition (string, false), l.markerRowY }).toNearestInt();
    };
    auto image = ui::paint (box); // an empty shape: "X" on every string
    for (int string = 0; string < 6; ++string)
        EXPECT_GT (countNear (image, markerArea (string), MUPColors::COLOR_MUTED, 40), 5) << string;

    // Open G with root 7: the fretted low E shows its string name in place of an "X", and the open
    // D string shows a disc.
    box.setChordShape (shapeOf ({ { 0, 3 }, { 1, 2 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 3 } }), 7);
    image = ui::paint (box);
    EXPECT_EQ (countNear (image, markerArea (0), MUPColors::COLOR_MUTED, 40), 0);
    EXPECT_GT (countNear (image, markerArea (0), MUPColors::COLOR_FRETBOARD_LABEL, 40), 5); // the string's name
    // The expected disc colour is the open colour at 25% alpha composited over the wood, matched
    // within a tolerance of 3.
    const auto openFill = MUPColors::COLOR_OPEN.withAlpha (0.25f);
    const auto disc = MUPColors::COLOR_FRETBOARD_WOOD.overlaidWith (openFill);
    EXPECT_GT (countNear (image, markerArea (2), disc, 3), 20);
    EXPECT_EQ (countNear (image, markerArea (0), disc, 3), 0);
}

TEST_F (ChordBoxTest, HighStartShowsItsFretNumberAndNoNut)
{
    box.setChordShape (shapeOf ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }), 9);
    const auto image = ui::paint (box);
    const auto l = box.layout();
    // A thin strip at the grid top, checked with zero tolerance, must hold no nut colour once the
    // window starts above the nut.
    EXPECT_EQ (countNear (image, juce::Rectangle<float> (l.gridStart + 5, l.gridTop - 1, 10, 3).toNearestInt(), MUPColors::COLOR_FRETBOARD_NUT, 0), 0);
    // The start fret's number is drawn left of the grid, level with its top edge, in the dim label
    // colour.
    const juce::Rectangle<int> numberArea (0, (int) l.gridTop - 14, (int) (l.gridStart - 10), 28);
    EXPECT_GT (countNear (image, numberArea, MUPColors::COLOR_FRETBOARD_LABEL_DIM, 60), 10);
}

TEST_F (ChordBoxTest, ShadingOnlyInsideTheWindow)
{
    box.highlightNotes ({ 9 }, {});                          // A: string 0 fret... none ≤ 3 on E; D string fret... (2 + 7); G string fret 2
    box.setChordShape (shapeOf ({ { 0, 5 }, { 1, 7 } }), 2); // window from 5: frets ≤ 3 are outside
    const auto withShading = ui::paint (box);
    box.clearHighlights();
    const auto without = ui::paint (box);
    // Highlights outside the window change no pixels: the exact wood-pixel counts match the
    // painting without highlights.
    EXPECT_EQ (countNear (withShading, box.getLocalBounds(), MUPColors::COLOR_FRETBOARD_WOOD, 0),
               countNear (without, box.getLocalBounds(), MUPColors::COLOR_FRETBOARD_WOOD, 0));

    // An open A string shape keeps the window at the nut, so A highlights fall inside and their
    // shading covers some wood.
    box.setChordShape (shapeOf ({ { 1, 0 } }), 2);
    box.highlightNotes ({ 9 }, {});
    const auto shaded = ui::paint (box);
    EXPECT_LT (countNear (shaded, box.getLocalBounds(), MUPColors::COLOR_FRETBOARD_WOOD, 0),
               countNear (without, box.getLocalBounds(), MUPColors::COLOR_FRETBOARD_WOOD, 0));
}

} // namespace
} // namespace mup::test
