// The effect rack on its own, with plain components as cards: the grid geometry at one and two
// columns, the page height that keeps room for a drop, chains given from outside, tile clicks,
// card drags onto the shelf and back into place, and the remove button's visibility.
#include "SoundTestSupport.h"
#include "ui/sound/EffectRack.h"

namespace mup::test
{
namespace
{

using mup::ui::EffectRack;

/** A rack with the FX page's four effects (Reverb span 2 and 336 high, the others 332) and margin 5. */
struct RackFixture
{
    RackFixture()
    {
        const char* names[] = { "Reverb", "Digital Delay", "Analog Delay", "Chorus" };
        for (int id = 0; id < 4; ++id)
        {
            EffectRack::Effect e;
            e.id = id;
            e.name = names[id];
            e.icon = id;
            e.card = &cards[(size_t) id];
            e.handle = &handles[(size_t) id];
            e.setOrder = [this, id] (int order) { orders[(size_t) id] = order; };
            e.span = id == 0 ? 2 : 1;
            e.height = id == 0 ? 336 : 332;
            rack.addEffect (e);
        }
        rack.setBackdropMargin (5);
        rack.onChainChange = [this] (const std::vector<int>& chain) { reported.push_back (chain); };
    }

    EffectRack rack;
    std::array<juce::Component, 4> cards;
    std::array<mup::ui::OrderHandle, 4> handles;
    std::array<int, 4> orders {};
    std::vector<std::vector<int>> reported;
};

using EffectRackTest = ui::UiTest;

TEST_F (EffectRackTest, GridGeometryAtOneAndTwoColumns)
{
    RackFixture f;
    // Rack width 780, margin 5: one column, cards stacked.
    const auto one = f.rack.layoutFor (780, { 3, 2, 0 });
    EXPECT_EQ (one.shelf, juce::Rectangle<int> (0, 0, 775, 68));
    EXPECT_EQ (one.cards.at (3), juce::Rectangle<int> (0, 84, 775, 332));
    EXPECT_EQ (one.cards.at (2), juce::Rectangle<int> (0, 432, 775, 332));
    EXPECT_EQ (one.cards.at (0), juce::Rectangle<int> (0, 780, 775, 336));
    EXPECT_EQ (one.totalHeight, 1121);

    // e = 1000: two columns with a pitch of 508; the reverb takes a row of its own.
    const auto two = f.rack.layoutFor (1005, { 3, 2, 0 });
    EXPECT_EQ (two.cards.at (3), juce::Rectangle<int> (0, 84, 492, 332));
    EXPECT_EQ (two.cards.at (2), juce::Rectangle<int> (508, 84, 492, 332));
    EXPECT_EQ (two.cards.at (0), juce::Rectangle<int> (0, 432, 1000, 336));
    EXPECT_EQ (two.totalHeight, 773);

    // The column count changes at rack widths 781 and 1177.
    struct Case
    {
        int width, columns;
    };
    for (const auto& c : { Case { 780, 1 }, Case { 781, 2 }, Case { 1176, 2 }, Case { 1177, 3 } })
    {
        const auto layout = f.rack.layoutFor (c.width, { 1, 2, 3 });
        int columns = 0;
        for (const auto& [id, r] : layout.cards)
            columns += r.getY() == 84 ? 1 : 0;
        EXPECT_EQ (columns, c.columns) << c.width;
    }
}

TEST_F (EffectRackTest, HeightKeepsRoomForADrop)
{
    RackFixture f;
    EXPECT_EQ (f.rack.layoutFor (780, {}).totalHeight, 5 + 68);
    // Nothing chained: one placeholder slot is reserved.
    EXPECT_EQ (f.rack.heightForWidth (780), 5 + 84 + 332);
    f.rack.setChain ({ 0, 1, 2, 3 }, false);
    EXPECT_EQ (f.rack.heightForWidth (1005), f.rack.layoutFor (1005, { 0, 1, 2, 3 }).totalHeight);
}

TEST_F (EffectRackTest, ChainFromOutsideDropsRepeatsAndStrangersWithoutACallback)
{
    RackFixture f;
    f.rack.setSize (1005, 800);
    f.rack.setChain ({ 0, 0, 7, 1 }, false);
    EXPECT_EQ (f.rack.getChain(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (f.orders[0], 1);
    EXPECT_EQ (f.orders[1], 2);
    EXPECT_TRUE (f.cards[0].isVisible());
    EXPECT_TRUE (f.cards[1].isVisible());
    EXPECT_FALSE (f.cards[2].isVisible());
    EXPECT_TRUE (f.reported.empty());
    EXPECT_EQ (f.cards[1].getBounds(), juce::Rectangle<int> (0, 436, 492, 332));
}

TEST_F (EffectRackTest, BestChainFollowsThePoint)
{
    RackFixture f;
    f.rack.setSize (1005, 800);
    // Two columns: a point in the right column of the first row puts the id second.
    EXPECT_EQ (f.rack.bestChainFor (2, { 3, 1 }, { 750.0f, 250.0f }), (std::vector<int> { 3, 2, 1 }));
    EXPECT_EQ (f.rack.bestChainFor (2, { 3, 1 }, { 10.0f, 90.0f }), (std::vector<int> { 2, 3, 1 }));
    EXPECT_EQ (f.rack.bestChainFor (2, { 3, 1 }, { 200.0f, 700.0f }), (std::vector<int> { 3, 1, 2 }));
}

TEST_F (EffectRackTest, TileClickAppendsAndAChainedTileDoesNothing)
{
    RackFixture f;
    f.rack.setSize (1005, 800);
    f.rack.setChain ({ 3 }, false);
    auto* tile = f.rack.tileFor (1);
    tile->mouseDown (mouseAt (*tile, { 20.0f, 20.0f }, leftButton));
    tile->mouseUp (mouseAt (*tile, { 20.0f, 20.0f }, leftButton));
    ASSERT_EQ (f.reported.size(), 1u);
    EXPECT_EQ (f.reported[0], (std::vector<int> { 3, 1 }));
    EXPECT_TRUE (f.cards[1].isVisible());

    auto* chained = f.rack.tileFor (3);
    chained->mouseDown (mouseAt (*chained, { 20.0f, 20.0f }, leftButton));
    chained->mouseUp (mouseAt (*chained, { 20.0f, 20.0f }, leftButton));
    EXPECT_EQ (f.reported.size(), 1u);
    EXPECT_EQ (f.rack.getChain(), (std::vector<int> { 3, 1 }));
}

TEST_F (EffectRackTest, TileDraggedIntoTheGridIsInsertedAtThePlaceholder)
{
    RackFixture f;
    f.rack.setSize (1005, 800);
    f.rack.setChain ({ 3, 1 }, false);
    auto* tile = f.rack.tileFor (0);
    const auto start = juce::Point<float> (20.0f, 20.0f);
    tile->mouseDown (mouseAt (*tile, start, leftButton));
    // Into the top-left slot of the grid.
    const auto target = juce::Point<float> (100.0f, 150.0f) - tile->getPosition().toFloat();
    tile->mouseDrag (mouseAt (*tile, target, leftButton, start, true));
    EXPECT_EQ (f.rack.getShownChain().front(), -1);
    tile->mouseUp (mouseAt (*tile, target, leftButton, start, true));
    ASSERT_EQ (f.reported.size(), 1u);
    EXPECT_EQ (f.reported[0], (std::vector<int> { 0, 3, 1 }));
    EXPECT_EQ (f.rack.getTileDrag(), -1);
}

TEST_F (EffectRackTest, CardDroppedOnTheShelfIsRemovedAndDroppedInPlaceChangesNothing)
{
    RackFixture f;
    f.rack.setSize (1005, 800);
    f.rack.setChain ({ 3, 2, 1 }, false);
    auto& handle = f.handles[2];
    f.cards[2].addAndMakeVisible (handle);
    handle.setBounds (10, 10, 34, 22);

    // Back where it started: an unchanged chain, no callback.
    f.rack.cardDragStart (2, mouseAt (handle, { 5.0f, 5.0f }, leftButton));
    f.rack.cardDrag (mouseAt (handle, { 6.0f, 6.0f }, leftButton, { 5.0f, 5.0f }, true));
    f.rack.cardDragEnd (mouseAt (handle, { 6.0f, 6.0f }, leftButton, { 5.0f, 5.0f }, true));
    EXPECT_TRUE (f.reported.empty());
    EXPECT_EQ (f.rack.getChain(), (std::vector<int> { 3, 2, 1 }));

    // Over the shelf: the card dims, and the drop removes it.
    f.rack.cardDragStart (2, mouseAt (handle, { 5.0f, 5.0f }, leftButton));
    const auto shelf = juce::Point<float> (600.0f, 30.0f) - (handle.getPosition() + f.cards[2].getPosition()).toFloat();
    f.rack.cardDrag (mouseAt (handle, shelf, leftButton, { 5.0f, 5.0f }, true));
    EXPECT_TRUE (f.rack.isCardOverShelf());
    EXPECT_NEAR (f.cards[2].getAlpha(), 0.45f, 0.01f);
    f.rack.cardDragEnd (mouseAt (handle, shelf, leftButton, { 5.0f, 5.0f }, true));
    ASSERT_EQ (f.reported.size(), 1u);
    EXPECT_EQ (f.reported[0], (std::vector<int> { 3, 1 }));
    EXPECT_FALSE (f.cards[2].isVisible());
    EXPECT_FLOAT_EQ (f.cards[2].getAlpha(), 1.0f);
}

TEST_F (EffectRackTest, RemoveButtonOnlyForTheHoveredChainedCardAndNeverDuringADrag)
{
    RackFixture f;
    f.rack.setSize (1005, 800);
    f.rack.setChain ({ 3, 2 }, false);
    f.rack.setHover (2);
    auto* button = f.rack.removeButtonFor (2);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->getBounds(), f.rack.removeBounds (2));
    EXPECT_FALSE (f.rack.removeButtonFor (3)->isVisible());

    f.rack.cardDragStart (3, mouseAt (f.cards[3], { 5.0f, 5.0f }, leftButton));
    EXPECT_FALSE (button->isVisible());
    f.rack.cardDragEnd (mouseAt (f.cards[3], { 5.0f, 5.0f }, leftButton, { 5.0f, 5.0f }, true));

    f.rack.setHover (-1);
    f.rack.setHover (2);
    button->mouseUp (mouseAt (*button, { 8.0f, 8.0f }, leftButton));
    EXPECT_EQ (f.rack.getChain(), (std::vector<int> { 3 }));
    EXPECT_EQ (f.rack.getHover(), -1);
    EXPECT_FALSE (button->isVisible());
}

} // namespace
} // namespace mup::test
