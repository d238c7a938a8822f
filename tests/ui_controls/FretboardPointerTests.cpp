// The fretboard under the mouse and in pictures: hover notes and rings, clicks that toggle dots,
// clicking disabled, and dot, root and highlight colours in both themes.
#include "ui/controls/Fretboard.h"

#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"

#include <cmath>

using mup::ui::Fretboard;
namespace mup::test::ui
{

namespace
{

/** A horizontal neck of 600 x 160 with room around it for the mouse to leave. */
class NeckPage final : public juce::Component
{
public:
    NeckPage() { addAndMakeVisible (neck); }
    void resized() override { neck.setBounds (20, 20, 600, 160); }

    Fretboard neck;
};

class FretboardPointer : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        page.neck.onHoverNote = [this] (const juce::String& note) { notes.add (note.isEmpty() ? "-" : note); };
        page.neck.onNoteClick = [this] (int s, int f, int pc) { noteClicks.add (juce::String (s) + "/" + juce::String (f) + "/" + juce::String (pc)); };
    }

    /** The centre of a position on the neck: before the nut for fret 0. */
    juce::Point<float> at (int string, int fret) const
    {
        const auto& n = page.neck;
        return { fret == 0 ? n.labelCentreX() : n.dotX (fret), n.stringYDisplay (string) };
    }

    NeckPage page;
    juce::StringArray notes;
    juce::StringArray noteClicks;
};

/** Pixels that differ between two pictures inside an area. */
int differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    area = area.getIntersection (a.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 8)
                ++count;
    return count;
}

/** Hover rings need the display's own pointer over the neck, as the framework asks the display
    where the pointer is; the event then arrives as the window would send it. */
void pointTo (juce::Component& target, juce::Point<float> position)
{
    juce::Desktop::setMousePosition (target.localPointToGlobal (position).roundToInt());
    mouseMove (target, position);
}

juce::Rectangle<int> boxAround (juce::Point<float> centre, float half)
{
    return juce::Rectangle<float> (2.0f * half, 2.0f * half).withCentre (centre).getSmallestIntegerContainer();
}

} // namespace

TEST_F (FretboardPointer, HoverReportsTheNoteOnEveryMoveAndOnceOnLeaving)
{
    TestWindow window (page, 640, 200);
    auto& neck = page.neck;
    notes.clear(); // laying the neck out reported "no note"

    mouseMove (neck, at (0, 3));
    mouseMove (neck, at (0, 3) + juce::Point<float> (3, 2)); // same position: reported again
    mouseMove (neck, at (1, 1));
    EXPECT_EQ (neck.getHoverString(), 1);
    EXPECT_EQ (neck.getHoverFret(), 1);
    mouseMove (neck, { 300, 157 }); // below the outer string: no position
    mouseMove (page, { 630, 190 }); // off the neck
    EXPECT_EQ (notes.joinIntoString (" "), "G G A" + musicalSharpGlyph() + " - -");
    EXPECT_FALSE (neck.getHoverString().has_value());
    EXPECT_FALSE (neck.getHoverFret().has_value());

    // The style change re-reports the hovered note in its new spelling.
    notes.clear();
    mouseMove (neck, at (1, 1));
    neck.setAccidentalStyle ("flat");
    EXPECT_EQ (notes.joinIntoString (" "), "A" + musicalSharpGlyph() + " B" + musicalFlatGlyph());
}

TEST_F (FretboardPointer, HoverRingsMarkEveryPositionOfThatPitchClass)
{
    TestWindow window (page, 640, 200);
    auto& neck = page.neck;

    for (const char* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        pointTo (page, { 630, 190 });
        const auto idle = paint (neck);
        pointTo (neck, at (0, 3)); // G
        const auto hovered = paint (neck);
        savePng (hovered, juce::String ("fretboard-hover-") + theme);

        // Every G from the nut to fret 12, the open G string at its letter, and nothing else.
        const std::pair<int, int> gs[] = { { 0, 3 }, { 1, 10 }, { 2, 5 }, { 3, 0 }, { 3, 12 }, { 4, 8 }, { 5, 3 } };
        for (const auto& [string, fret] : gs)
            EXPECT_GT (differences (idle, hovered, boxAround (at (string, fret), 10.0f)), 10) << string << "/" << fret;
        const std::pair<int, int> others[] = { { 0, 4 }, { 2, 4 }, { 3, 2 }, { 5, 7 }, { 1, 0 } };
        for (const auto& [string, fret] : others)
            EXPECT_EQ (differences (idle, hovered, boxAround (at (string, fret), 6.0f)), 0) << string << "/" << fret;

        // Leaving removes the rings.
        pointTo (page, { 630, 190 });
        EXPECT_EQ (differences (idle, paint (neck), neck.getLocalBounds()), 0);
    }
}

TEST_F (FretboardPointer, ClicksToggleDots)
{
    TestWindow window (page, 640, 200);
    auto& neck = page.neck;
    using Shape = Fretboard::Shape;

    click (neck, at (0, 3));
    EXPECT_EQ (neck.getShape(), (Shape { { 0, 3 } }));
    click (neck, at (0, 5));
    EXPECT_EQ (neck.getShape(), (Shape { { 0, 5 } })) << "another fret moves the dot";
    click (neck, at (0, 5));
    EXPECT_EQ (neck.getShape(), Shape {}) << "the same fret removes it";

    click (neck, at (5, 0));
    EXPECT_EQ (neck.getShape(), (Shape { { 5, 0 } })) << "before the nut: open";
    click (neck, at (5, 0));
    EXPECT_EQ (neck.getShape(), (Shape { { 5, std::nullopt } })) << "then muted, still in the shape";
    click (neck, at (5, 0));
    EXPECT_EQ (neck.getShape(), (Shape { { 5, 0 } }));

    rightClick (neck, at (2, 2));
    click (neck, { 300, 157 }); // no string there
    EXPECT_EQ (neck.getShape(), (Shape { { 5, 0 } }));
    EXPECT_EQ (noteClicks.joinIntoString (" "), "0/3/7 0/5/9 0/5/9 5/0/4 5/0/4 5/0/4");
}

TEST_F (FretboardPointer, ClickingDisabled)
{
    TestWindow window (page, 640, 200);
    auto& neck = page.neck;
    EXPECT_TRUE (neck.getMouseCursor() == juce::MouseCursor::PointingHandCursor);
    neck.setClickEnabled (false);
    EXPECT_TRUE (neck.getMouseCursor() == juce::MouseCursor::NormalCursor);

    click (neck, at (0, 3));
    EXPECT_TRUE (neck.getShape().empty());
    EXPECT_TRUE (noteClicks.isEmpty());

    pointTo (neck, at (4, 1));
    EXPECT_EQ (notes[notes.size() - 1], "C");
    const auto hovered = paint (neck);
    pointTo (page, { 630, 190 });
    EXPECT_GT (differences (hovered, paint (neck), boxAround (at (1, 3), 10.0f)), 10) << "rings still show";
}

TEST_F (FretboardPointer, DotsRootsAndHighlightsInBothThemes)
{
    for (const char* theme : kContrastingThemes)
    {
        SCOPED_TRACE (theme);
        useTheme (theme);
        Fretboard neck;
        neck.setSize (600, 160);
        const auto chord = juce::Colour (0xFF2E7DDB);
        neck.setChordColour (chord);
        neck.setChordShape ({ { 0, std::nullopt }, { 1, 3 }, { 2, 2 }, { 3, 0 }, { 4, 1 }, { 5, 0 } }, 0); // open C
        const auto image = paint (neck);
        savePng (image, juce::String ("fretboard-c-") + theme);
        const float r = 0.4f * 22.0f;

        const auto inner = [&] (int string, int fret) {
            const juce::Point<float> c { neck.dotX (fret), neck.stringYDisplay (string) };
            return colourAt (image, juce::roundToInt (c.x - r + 3.5f), juce::roundToInt (c.y));
        };
        // Roots (C on the A and B strings) filled in the text colour, the E in the chord colour.
        EXPECT_LE (colourDistance (inner (1, 3), MUPColors::COLOR_TEXT), 3);
        EXPECT_LE (colourDistance (inner (4, 1), MUPColors::COLOR_TEXT), 3);
        EXPECT_LE (colourDistance (inner (2, 2), chord), 3);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_SURFACE, 20, boxAround ({ neck.dotX (3), neck.stringYDisplay (1) }, 3.0f)))
            << "a root's label reads in the surface colour";
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT, 20, boxAround ({ neck.dotX (2), neck.stringYDisplay (2) }, 3.0f)));

        // The neck, and the dim "X" of the muted low string before the nut.
        EXPECT_LE (colourDistance (colourAt (image, 100, 80), MUPColors::COLOR_SURFACE), 3);
        EXPECT_TRUE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 30, boxAround ({ neck.labelCentreX(), neck.stringYDisplay (0) }, 6.0f)));

        // Highlights look the same whatever colour they were stored with.
        neck.highlightNotes ({ 0, 4, 7 }, juce::Colours::red);
        const auto red = paint (neck);
        neck.clearHighlights();
        neck.highlightNotes ({ 0, 4, 7 }, juce::Colours::blue);
        EXPECT_EQ (differences (red, paint (neck), neck.getLocalBounds()), 0);
        EXPECT_GT (differences (image, red, neck.getLocalBounds()), 100);
    }
}

TEST_F (FretboardPointer, WindowShowsItsOwnCells)
{
    Fretboard neck;
    neck.setSize (600, 160);
    neck.setMaxFrets (4);
    const auto chord = juce::Colour (0xFF2E7DDB);
    neck.setChordColour (chord);
    // A barre at 5: cells for frets 5 to 8, 130 pixels each after the nut at 60.
    neck.setChordShape ({ { 0, 5 }, { 1, 7 }, { 2, 7 }, { 3, 6 }, { 4, 5 }, { 5, 5 } }, 9);
    const auto image = paint (neck);
    savePng (image, "fretboard-window");

    const float r = 8.8f;
    EXPECT_LE (colourDistance (colourAt (image, juce::roundToInt (60 + 65 - r + 3.5f), 135), MUPColors::COLOR_TEXT), 3) << "root A at 5 in cell 1";
    EXPECT_LE (colourDistance (colourAt (image, juce::roundToInt (60 + 325 - r + 3.5f), 113), chord), 3) << "E at 7 in cell 3";
    EXPECT_LE (colourDistance (colourAt (image, juce::roundToInt (60 + 195 - r + 3.5f), 69), chord), 3) << "C# at 6 in cell 2";
    // No inlays and no fret numbers under a window: below the neck stays the window colour.
    EXPECT_FALSE (containsColourNear (image, MUPColors::COLOR_TEXT_DIM, 30, { 60, 142, 540, 16 }));
}

} // namespace mup::test::ui
