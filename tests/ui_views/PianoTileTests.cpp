// The piano's tile mode: the edge-to-edge layout, tile slots and looks, the press that may become a
// drag, the drop rules and the dragging-hand cursor.
#include "ViewsTestSupport.h"
#include "ui/views/PianoWidget.h"

namespace mup::test
{
namespace
{

using Piano = mup::PianoWidget;

/** The page that provides the drag container, as the Palette tab does. */
struct DragHost : juce::Component
    , juce::DragAndDropContainer
{
};

class PianoTileTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        host.setSize (700, 200);
        host.addAndMakeVisible (piano);
        piano.setStartMidi (60);
        piano.setKeyCount (17);
        piano.setTileMode (true);
        piano.setSize (700, 200);
        piano.onTileMove = [this] (int from, int to) { moves.emplace_back (from, to); };
        piano.onTileDrop = [this] (int key, juce::Component* source) { drops.emplace_back (key, source); };
        piano.onKeyClick = [this] (int midi, juce::String) { clicks.push_back (midi); };
        for (const int key : { 60, 61, 64 })
            piano.setKeyTile (key, { "C" + juce::String (key), "I", juce::Colour (0xFF3070C0) });
    }

    Piano::SourceDetails fromPiano (int key)
    {
        return { Piano::tileDragDescription, &piano, piano.keyRect (key).getCentre().toInt() + piano.keyboardBoundsInComponent().getPosition() };
    }

    /** Press on a key's tile and drag it `distance` px to the right. */
    void pressAndDrag (int key, float distance)
    {
        const auto from = piano.tileSlot (key).getCentre();
        piano.mouseDown (mouseAt (piano, from, leftButton));
        piano.mouseDrag (mouseAt (piano, from + juce::Point<float> (distance, 0), leftButton, from));
    }

    DragHost host;
    Piano piano;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<int, juce::Component*>> drops;
    std::vector<int> clicks;
};

TEST_F (PianoTileTest, KeysFillTheComponent)
{
    const auto& k = piano.getLayout();
    ASSERT_EQ (k.whiteX.size(), 10u);
    EXPECT_EQ (k.whiteWidth[0], 68); // (700 − 2 − 9) / 10
    EXPECT_EQ (k.whiteKeyHeight, 198);
    EXPECT_EQ (k.blackKeyWidth, 42);   // 0.62 × 68 = 42.16
    EXPECT_EQ (k.blackKeyHeight, 111); // 0.56 × 198 = 110.88
    EXPECT_EQ (k.totalWidth, 691);
    EXPECT_EQ (k.offsetX, 4);
    EXPECT_EQ (k.offsetY, 0);
    EXPECT_EQ (piano.keyboardBoundsInComponent(), piano.getLocalBounds());

    piano.setTileMode (false); // back to the design aspect
    EXPECT_EQ (piano.getLayout().blackKeyWidth, (int) std::floor (30.0f * 0.8f));
}

TEST_F (PianoTileTest, TileSlots)
{
    const auto c = piano.keyRect (60); // (5, 1, 68, 198)
    EXPECT_EQ (piano.tileSlot (60), juce::Rectangle<float> (c.getX() + 4, c.getBottom() - 70 - 3, c.getWidth() - 6, 70));
    const auto cs = piano.keyRect (61);
    const float t = 46.0f + 3.0f; // 0.42 × 111 = 46.62, capped at 46
    EXPECT_EQ (piano.tileSlot (61), juce::Rectangle<float> (cs.getX() + 3, cs.getBottom() - t - 3, cs.getWidth() - 5, t));
    EXPECT_TRUE (piano.tileSlot (59).isEmpty());
    EXPECT_EQ (Piano::whiteTileSlot ({ 0, 0, 48, 240 }), juce::Rectangle<float> (4, 240 - 70 - 3, 42, 70)); // capped at 66 + 4
}

TEST_F (PianoTileTest, PressOnATileMayStartADragPressBesideItIsJustAClick)
{
    const auto slot = piano.tileSlot (64);
    piano.mouseDown (mouseAt (piano, { slot.getX() + 5, slot.getY() + 5 }, leftButton));
    EXPECT_EQ (piano.getPressedTileKey(), 64);
    EXPECT_EQ (clicks, std::vector<int> { 64 }); // still an ordinary click
    piano.mouseUp (mouseAt (piano, { slot.getX() + 5, slot.getY() + 5 }));
    EXPECT_EQ (piano.getPressedTileKey(), -1);

    const juce::Point<float> beside (slot.getX() + 5, slot.getY() - 3); // on the key, above the tile
    piano.mouseDown (mouseAt (piano, beside, leftButton));
    EXPECT_EQ (piano.getPressedTileKey(), -1);
    EXPECT_EQ (clicks, (std::vector<int> { 64, 64 }));

    const auto empty = piano.tileSlot (62); // a key without a tile
    piano.mouseDown (mouseAt (piano, empty.getCentre(), leftButton));
    EXPECT_EQ (piano.getPressedTileKey(), -1);

    piano.mouseDown (mouseAt (piano, slot.getCentre(), rightButton));
    EXPECT_EQ (piano.getPressedTileKey(), -1);
}

TEST_F (PianoTileTest, DropRules)
{
    // A tile of this piano dropped on its own key, on another enabled key, on no key.
    struct Case
    {
        int source;
        int target;
        std::vector<std::pair<int, int>> moves;
    };
    piano.setDisabledKeys ({ 65 });
    const Case cases[] {
        { 64, 64, {} },             // its own key: nothing
        { 64, 62, { { 64, 62 } } }, // an empty enabled key: a move
        { 64, 60, { { 64, 60 } } }, // a key with a tile: a move too (the owner swaps)
        { 64, 65, {} },             // a disabled key: nothing, and no drop-target look
    };
    for (const auto& c : cases)
    {
        moves.clear();
        piano.endTileDrag();
        pressAndDrag (c.source, 6.0f); // the pressed tile becomes the carried one
        ASSERT_EQ (piano.getDragSourceKey(), c.source);

        EXPECT_TRUE (piano.isInterestedInDragSource (fromPiano (c.target)));
        piano.itemDragEnter (fromPiano (c.target));
        EXPECT_EQ (piano.getDropTargetKey(), c.target == 65 ? -1 : c.target);
        piano.itemDropped (fromPiano (c.target));
        EXPECT_EQ (moves, c.moves) << c.source << " -> " << c.target;
        EXPECT_EQ (piano.getDragSourceKey(), -1);
        EXPECT_EQ (piano.getDropTargetKey(), -1);
    }
    EXPECT_TRUE (drops.empty());
}

TEST_F (PianoTileTest, TileDraggedThroughAWindowMovesToAnotherKey)
{
    std::vector<int> endedDrags;
    ui::TestWindow window (host, 700, 200);
    const auto from = piano.tileSlot (64).getCentre();
    const auto to = piano.tileSlot (62).getCentre();
    // The carried picture of a dropped tile fades out and goes on a timer of the framework's; until
    // it has gone, no new drag can start, and the next gesture would test nothing.
    const auto dragEnded = [this] { return ! host.isDragAndDropActive(); };

    ui::drag (piano, from, to, 12);
    ui::settle (20);
    EXPECT_EQ (moves, (std::vector<std::pair<int, int>> { { 64, 62 } }));
    EXPECT_TRUE (drops.empty());
    EXPECT_EQ (piano.getDragSourceKey(), -1);
    EXPECT_EQ (piano.getDropTargetKey(), -1);
    ASSERT_TRUE (ui::settleUntil (dragEnded));

    moves.clear();
    ui::drag (piano, from, from + juce::Point<float> (3, 30), 6); // dropped back on its own key
    ui::settle (20);
    EXPECT_TRUE (moves.empty());
    ASSERT_TRUE (ui::settleUntil (dragEnded));

    ui::drag (piano, from + juce::Point<float> (0, -80), to, 6); // a press beside the tile is no drag
    ui::settle (20);
    EXPECT_TRUE (moves.empty());
}

TEST_F (PianoTileTest, DragStartsPastFourPixels)
{
    pressAndDrag (64, 4.0f);
    EXPECT_EQ (piano.getDragSourceKey(), -1);
    EXPECT_EQ (piano.getPressedTileKey(), 64);
    pressAndDrag (64, 5.0f);
    EXPECT_EQ (piano.getDragSourceKey(), 64);
    EXPECT_EQ (piano.getPressedTileKey(), -1);

    piano.endTileDrag(); // the owner ends it wherever the drag ended
    EXPECT_EQ (piano.getDragSourceKey(), -1);

    // No drag without a container among the parents.
    host.removeChildComponent (&piano);
    pressAndDrag (64, 20.0f);
    EXPECT_EQ (piano.getDragSourceKey(), -1);
}

TEST_F (PianoTileTest, CarriedTileLeavesAPlaceholder)
{
    const auto before = ui::paint (piano);
    pressAndDrag (64, 10.0f);
    const auto during = ui::paint (piano);
    const auto slot = piano.tileSlot (64).toNearestInt();
    const juce::Colour tile (0xFF3070C0);
    EXPECT_GT (countNear (before, slot, tile), slot.getWidth() * slot.getHeight() / 2);
    EXPECT_EQ (countNear (during, slot, tile), 0); // only a translucent placeholder is left
}

TEST_F (PianoTileTest, DropsFromOtherComponentsAskFirst)
{
    juce::Component outside;
    const Piano::SourceDetails onKey62 { "anything", &outside, piano.keyRect (62).getCentre().toInt() };

    EXPECT_FALSE (piano.isInterestedInDragSource (onKey62)); // canDropTile unset refuses
    piano.canDropTile = [&] (juce::Component* source) { return source == &outside; };
    EXPECT_TRUE (piano.isInterestedInDragSource (onKey62)); // the description is not examined

    piano.itemDragMove (onKey62);
    EXPECT_EQ (piano.getDropTargetKey(), 62);
    piano.itemDropped (onKey62);
    ASSERT_EQ (drops.size(), 1u);
    EXPECT_EQ (drops[0].first, 62);
    EXPECT_EQ (drops[0].second, &outside);
    EXPECT_TRUE (moves.empty());

    piano.itemDragMove (onKey62);
    piano.itemDragExit (onKey62);
    piano.itemDropped (onKey62); // left the piano first: no target
    EXPECT_EQ (drops.size(), 1u);

    piano.setTileMode (false);
    EXPECT_FALSE (piano.isInterestedInDragSource (onKey62));
}

TEST_F (PianoTileTest, OwnDragsNeedAMoveCallback)
{
    const Piano::SourceDetails own { Piano::tileDragDescription, &piano, { 10, 150 } };
    EXPECT_FALSE (piano.isInterestedInDragSource (own)); // no drag of ours is running
    piano.onTileMove = nullptr;
    pressAndDrag (64, 20.0f);
    EXPECT_EQ (piano.getDragSourceKey(), -1);
    EXPECT_FALSE (piano.isInterestedInDragSource (own));
}

TEST_F (PianoTileTest, CursorShowsADraggableTile)
{
    const auto slot = piano.tileSlot (64);
    piano.mouseMove (mouseAt (piano, slot.getCentre()));
    EXPECT_EQ (piano.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    piano.mouseMove (mouseAt (piano, piano.tileSlot (62).getCentre())); // an empty slot
    EXPECT_EQ (piano.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    piano.mouseMove (mouseAt (piano, slot.getCentre()));
    piano.mouseExit (mouseAt (piano, slot.getCentre()));
    EXPECT_EQ (piano.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    piano.onTileMove = nullptr; // tiles that cannot be dragged keep the normal cursor
    piano.mouseMove (mouseAt (piano, slot.getCentre()));
    EXPECT_EQ (piano.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (PianoTileTest, PlayingKeyIsTintedTowardItsTile)
{
    const auto tileColour = juce::Colour (0xFF3070C0);
    piano.setPlayingTileKey (64);
    EXPECT_EQ (piano.playingKeyFill (64, juce::Colours::white, false), juce::Colours::white.interpolatedWith (tileColour, 0.42f));
    piano.setPlayingTileKey (61);
    EXPECT_EQ (piano.playingKeyFill (61, juce::Colours::black, true), juce::Colours::black.interpolatedWith (tileColour, 0.6f));
    piano.setPlayingTileKey (62); // no tile: toward the border colour
    EXPECT_EQ (piano.playingKeyFill (62, juce::Colours::white, false),
               juce::Colours::white.interpolatedWith (MUPColors::COLOR_BORDER, 0.42f));
    EXPECT_EQ (piano.playingKeyFill (64, juce::Colours::white, false), juce::Colours::white);

    const auto image = ui::paint (piano);
    const auto key = piano.keyRect (62);
    const auto expected = MUPColors::COLOR_PIANO_WHITE_KEY.interpolatedWith (MUPColors::COLOR_BORDER, 0.42f);
    EXPECT_TRUE (colourIs (image, (int) key.getCentreX(), (int) key.getY() + piano.getLayout().blackKeyHeight + 8, expected));

    piano.setTileMode (false); // no blend outside tile mode
    EXPECT_EQ (piano.playingKeyFill (62, juce::Colours::white, false), juce::Colours::white);
}

TEST_F (PianoTileTest, TilesReplaceHighlightsButNotScaleTones)
{
    piano.highlightNote (62, Piano::noColour);
    piano.setScalePcs ({ 0, 2, 3, 5, 7, 8, 10 });
    const auto image = ui::paint (piano);
    const auto d = piano.keyRect (62);
    const int y = (int) d.getY() + piano.getLayout().blackKeyHeight + 8;
    EXPECT_TRUE (colourIs (image, (int) d.getCentreX(), y, MUPColors::COLOR_PIANO_SCALE_TONE));
    const auto e = piano.keyRect (64);
    EXPECT_TRUE (colourIs (image, (int) e.getCentreX(), y, MUPColors::COLOR_PIANO_WHITE_KEY));
    const auto tile = piano.tileSlot (64);
    EXPECT_TRUE (colourIs (image, (int) tile.getX() + 12, (int) tile.getBottom() - 8, juce::Colour (0xFF3070C0)));
}

} // namespace
} // namespace mup::test
