// Chord tiles as a user meets them: dragged out of a window that carries drags, clicked and
// right-clicked, and painted in the chord's function colour with hover, selection and badge.
#include "ui/controls/ChordTile.h"

#include "JuceTestSupport.h"
#include "PaintProbe.h"
#include "theme/MupDesign.h"
#include "ui/UiTestKit.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/PaletteCell.h"
#include "ui/controls/SectionLane.h"

using mup::ui::ChordHeader;
using mup::ui::ChordTile;
using mup::ui::LaneChord;
namespace mup::test::ui
{

namespace
{

// The id and start are non-zero, so DragCarriesTheChordsDescription can show that a drag leaves
// them out.
LaneChord dominantSeventh()
{
    LaneChord chord;
    chord.id = 5;
    chord.start = 4.0;
    chord.length = 2.0;
    chord.symbol = "G7";
    chord.roman = "V7";
    chord.function = ChordHeader::dominant;
    chord.tension = 0.6f;
    return chord;
}

/** A window content that carries drags, as the suggestion picker's page does, with one tile. */
class DragHost final : public juce::Component
    , public juce::DragAndDropContainer
{
public:
    // The host only adds the tile; resized places it, and the window sizes the host.
    explicit DragHost (ChordTile& t)
        : tile (t)
    {
        addAndMakeVisible (tile);
    }

    // The tile sits at (20, 20), 110 × 64, inside the 300 × 200 window.
    void resized() override { tile.setBounds (20, 20, 110, 64); }

    // Each drag start is counted, and the description is kept so the test can decode what the drag
    // carried.
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details) override
    {
        ++started;
        description = details.description;
    }

    ChordTile& tile;
    int started = 0;
    juce::var description;
};

// Every click on the fixture's tile is recorded as "click <symbol>", so tests compare gestures as
// lists of strings.
class ChordTileTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The handler is installed after the base SetUp, on a tile that already exists as a
        // member.
        tile.onClick = [this] (const LaneChord& c) { clicks.add ("click " + c.symbol); };
    }

    ChordTile tile { dominantSeventh() };
    juce::StringArray clicks;
};

} // namespace

// The threshold is the straight-line distance from the press. A 3, 3 move is about 4.24 and starts
// nothing, while 3, 4 is exactly 5 and starts a drag, just as 5 pixels along one axis does.
TEST_F (ChordTileTest, FivePixelsStartADragFourDoNot)
{
    DragHost host (tile);
    TestWindow window (host, 300, 200);

    struct Case
    {
        const char* name;
        juce::Point<float> move;
        bool drags;
    };
    const Case cases[] = {
        { "2 px wobble", { 2, 0 }, false },
        { "4 px right", { 4, 0 }, false },
        { "5 px right", { 5, 0 }, true },
        { "4 px up", { 0, -4 }, false },
        { "5 px up", { 0, -5 }, true },
        { "3, 3 diagonal (4.2 px)", { 3, 3 }, false },
        { "3, 4 diagonal (5 px)", { 3, 4 }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        host.started = 0;
        clicks.clear();
        const juce::Point<float> from { 40, 30 };

        advanceTime (600);
        mouseMove (tile, from);
        mouseDown (tile, from);
        mouseDragTo (tile, from + c.move);
        // The drag must already be active after the one move that crosses the threshold.
        EXPECT_EQ (host.isDragAndDropActive(), c.drags);
        auto to = from + c.move;
        if (c.drags)
        {
            to += c.move * 4.0f; // later moves of the gesture start nothing new
            mouseDragTo (tile, to);
        }
        // However far the gesture goes on, it starts exactly one drag.
        EXPECT_EQ (host.started, c.drags ? 1 : 0);
        mouseUp (tile, to);
        settle();

        // A drag never counts as a click. From 4 px on the framework no longer counts the press as
        // a click either, though the tile starts its drag only at 5.
        EXPECT_EQ (clicks.size(), c.move.getDistanceFromOrigin() < 4.0f ? 1 : 0) << clicks.joinIntoString (", ");
        // The dropped ghost flies back and goes.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! host.isDragAndDropActive(); }));
        EXPECT_FALSE (host.isDragAndDropActive());
    }
}

TEST_F (ChordTileTest, DragCarriesTheChordsDescription)
{
    DragHost host (tile);
    TestWindow window (host, 300, 200);

    drag (tile, { 40, 30 }, { 140, 90 });
    ASSERT_EQ (host.started, 1);
    const auto carried = mup::ui::SectionLane::chordFromDescription (host.description);
    ASSERT_TRUE (carried.has_value());
    EXPECT_EQ (carried->symbol, "G7");
    EXPECT_EQ (carried->roman, "V7");
    EXPECT_EQ (carried->function, ChordHeader::dominant);
    EXPECT_FLOAT_EQ (carried->tension, 0.6f);
    EXPECT_EQ (carried->length, 2.0);
    EXPECT_EQ (carried->id, 0);
    // The description carries what the chord is but not where it was, so the id and start come
    // back as 0 while the length survives.
    EXPECT_EQ (carried->start, 0.0);
    EXPECT_TRUE (clicks.isEmpty());

    // The next press is a fresh gesture: a click again.
    click (tile, { 40, 30 });
    // A single press, with no move, reaches onClick again after a drag.
    EXPECT_EQ (clicks, juce::StringArray ("click G7"));
}

TEST_F (ChordTileTest, NotDraggableStillClicks)
{
    DragHost host (tile);
    TestWindow window (host, 300, 200);
    // With dragging off, a 50-pixel move starts nothing and is still too far to count as a click.
    tile.draggable = false;

    drag (tile, { 40, 30 }, { 90, 30 });
    EXPECT_EQ (host.started, 0);
    EXPECT_TRUE (clicks.isEmpty()) << "moved too far for a click";

    click (tile, { 40, 30 });
    EXPECT_EQ (clicks, juce::StringArray ("click G7"));
}

// No ancestor is a DragAndDropContainer, so the moved press starts no drag and is still not a
// click; a plain click works as usual.
TEST_F (ChordTileTest, NoDragWithoutAContainer)
{
    juce::Component plainParent;
    plainParent.addAndMakeVisible (tile);
    tile.setBounds (20, 20, 110, 64);
    TestWindow window (plainParent, 300, 200);

    drag (tile, { 40, 30 }, { 90, 30 });
    EXPECT_TRUE (clicks.isEmpty());
    click (tile, { 40, 30 });
    EXPECT_EQ (clicks.size(), 1);
}

TEST_F (ChordTileTest, ClicksAndRightClicks)
{
    TestWindow window (tile, 110, 64);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // Only a plain callback: a right click acts as a plain click.
    rightClick (tile, { 30, 30 });
    EXPECT_EQ (clicks, juce::StringArray ("click G7"));

    // From here on right clicks and control clicks have a handler of their own.
    tile.onRightClick = [this] (const LaneChord& c) { clicks.add ("right " + c.symbol); };
    struct Case
    {
        const char* name;
        std::function<void()> gesture;
        const char* expected;
    };
    // A press held 800 ms before release gives neither callback.
    const Case cases[] = {
        { "left click", [&] { click (tile, { 30, 30 }); }, "click G7" },
        { "right click", [&] { rightClick (tile, { 30, 30 }); }, "right G7" },
        { "control click", [&] { click (tile, { 30, 30 }, ctrl); }, "right G7" },
        { "held too long", [&] {
             advanceTime (600);
             mouseMove (tile, { 30, 30 });
             mouseDown (tile, { 30, 30 });
             advanceTime (800);
             mouseUp (tile, { 30, 30 });
             settle();
         },
          "" },
    };
    for (const auto& c : cases)
    {
        clicks.clear();
        c.gesture();
        EXPECT_EQ (clicks.joinIntoString (","), c.expected) << c.name;
    }
}

// The handler destroys the tile during its own click and reads the chord afterwards. This passes
// only if the tile hands over a chord that outlives it and touches nothing of itself once the
// callback returns.
TEST_F (ChordTileTest, ClickHandlerMayDeleteTheTile)
{
    auto owned = std::make_unique<ChordTile> (dominantSeventh());
    juce::Component parent;
    parent.addAndMakeVisible (*owned);
    owned->setBounds (0, 0, 110, 64);
    TestWindow window (parent, 110, 64);

    juce::String seen;
    // The raw pointer is kept for the click, because owned is null once the handler has run.
    auto* raw = owned.get();
    owned->onClick = [&] (const LaneChord& c) {
        owned.reset(); // the picker rebuilds its tiles on a pick
        seen = c.symbol;
    };
    click (*raw, { 30, 30 });
    EXPECT_EQ (seen, "G7");
    EXPECT_EQ (owned, nullptr);
}

TEST_F (ChordTileTest, PaintedInTheFunctionColour)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        for (int function = 0; function < 4; ++function)
        {
            SCOPED_TRACE (std::string (theme) + " function " + std::to_string (function));
            auto chord = dominantSeventh();
            chord.function = function;
            ChordTile t (chord);
            t.setSize (110, 64);
            const auto image = paint (t);
            const auto fill = ChordHeader::functionColour (static_cast<ChordHeader::Function> (function));
            // (12, 52) lies inside the tile near its bottom-left corner and must be the fill; x 1
            // must be the border.
            EXPECT_LE (colourDistance (colourAt (image, 12, 52), fill), 3) << hex (colourAt (image, 12, 52));
            EXPECT_LE (colourDistance (colourAt (image, 1, 30), MUPColors::COLOR_BORDER), 3);
            // The name in the cell's ink.
            EXPECT_TRUE (containsColourNear (image, mup::ui::PaletteCell::inkOn (fill), 10, { 7, 5, 60, 24 }));
        }
    }
}

TEST_F (ChordTileTest, HoverAndSelectionOutlines)
{
    juce::Component parent;
    parent.addAndMakeVisible (tile);
    tile.setBounds (10, 10, 110, 64);
    TestWindow window (parent, 200, 100);
    const auto fill = ChordHeader::functionColour (ChordHeader::dominant);
    const auto border = MUPColors::COLOR_BORDER;

    auto image = paint (tile);
    // At rest the outline is 2 pixels, so x 3 already shows the fill.
    EXPECT_LE (colourDistance (colourAt (image, 3, 30), fill), 3) << "2-pixel outline at rest";

    mouseMove (tile, { 50, 30 });
    EXPECT_TRUE (tile.isHovered());
    image = paint (tile);
    EXPECT_LE (colourDistance (colourAt (image, 3, 30), border), 3) << "4-pixel outline under the mouse";

    // Moving over the parent far from the tile is what clears the hover.
    mouseMove (parent, { 180, 90 });
    EXPECT_FALSE (tile.isHovered());

    tile.setSelected (true);
    image = paint (tile);
    // A selected tile has a 3-pixel outline, so x 2 is border and x 3 is fill, and the
    // bottom-right corner shows the shadow in the border colour.
    EXPECT_LE (colourDistance (colourAt (image, 2, 30), border), 3) << "3-pixel outline when selected";
    EXPECT_LE (colourDistance (colourAt (image, 3, 30), fill), 3);
    EXPECT_LE (colourDistance (colourAt (image, 108, 62), border), 3) << "hard shadow";
    savePng (image, "chord-tile-selected");
}

TEST_F (ChordTileTest, KeyHintBadge)
{
    tile.setSize (110, 64);
    // With no key hint there is no badge.
    EXPECT_TRUE (tile.badgeBounds().isEmpty());
    const auto plain = paint (tile);

    tile.setKeyHint ("3");
    const auto badge = tile.badgeBounds();
    // The badge is 16 × 15 at y 6, and its left edge is 106 - 6 - 16 = 84.
    EXPECT_EQ (badge, juce::Rectangle<float> (106.0f - 6.0f - 16.0f, 6.0f, 16.0f, 15.0f));
    const auto image = paint (tile);
    const auto fill = ChordHeader::functionColour (ChordHeader::dominant);
    const auto ink = ChordTile::inkFor (fill);
    EXPECT_TRUE (containsColourNear (image, ink, 10, badge.getSmallestIntegerContainer()));
    // The plain paint must not already contain the badge's ink inside the badge area; the area is
    // shrunk by 2 so edge pixels don't count.
    EXPECT_FALSE (containsColourNear (plain, ink, 10, badge.getSmallestIntegerContainer().reduced (2)));

    tile.setKeyHint ("");
    EXPECT_TRUE (tile.badgeBounds().isEmpty());
}

// inkFor picks dark ink for bright fills and white for dark ones, as with the yellow and navy
// cases.
TEST_F (ChordTileTest, BadgeInkByBrightness)
{
    struct Case
    {
        juce::Colour fill;
        juce::Colour ink;
    };
    const Case cases[] = {
        { juce::Colour (0xFFFDC91F), juce::Colour (0xff121212) }, // yellow
        { juce::Colour (0xFFFFFFFF), juce::Colour (0xff121212) },
        { juce::Colour (0xFF1D2247), juce::Colours::white }, // navy
        { juce::Colour (0xFF7A7A7A), juce::Colours::white }, // 0.48 is the line: mid grey is dark
    };
    for (const auto& c : cases)
        EXPECT_EQ (ChordTile::inkFor (c.fill), c.ink) << hex (c.fill);
}

TEST_F (ChordTileTest, DragGhostsInBothThemes)
{
    for (const char* theme : kContrastingThemes)
    {
        useTheme (theme);
        const auto fill = ChordHeader::functionColour (ChordHeader::predominant);
        const mup::ui::PaletteCell cell { "Dm7", "ii7", fill };
        // The ghost is built straight from a PaletteCell at the tile's size, with the grab point
        // at (40, 30), so no drag gesture is needed.
        const auto ghost = cell.dragGhost ({ 0, 0, 110, 64 }, false, { 40, 30 }, 2.0f);
        const auto image = ghost.image.getImage();
        savePng (image, juce::String ("chord-tile-ghost-") + theme);
        // At least 30% of the ghost must be the fill, and at least 3% the border colour from the
        // outline and shadow.
        EXPECT_GT (fractionNear (image, fill, 3), 0.3f);
        EXPECT_GT (fractionNear (image, MUPColors::COLOR_BORDER, 3), 0.03f) << "outline and shadow";
        // Corners of the margin stay clear around the tilted cell.
        EXPECT_EQ (colourAt (image, 0, 0).getAlpha(), 0);
    }
}

} // namespace mup::test::ui
