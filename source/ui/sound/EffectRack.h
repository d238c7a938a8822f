// The body of the FX page: a shelf of tiles, one per registered effect, above a grid of the cards of
// the effects in the chain, in processing order. A click on a tile appends its effect, a tile dragged
// into the grid is inserted where the dashed placeholder shows, a card dragged by its order handle
// reorders the chain, and the remove button at a card's corner or a drop on the shelf takes it out.
// The rack knows nothing about sound: it reports a new chain through `onChainChange` and shows a
// chain it is given with `setChain`. The cards belong to the page; the rack shows, hides and moves them.
#pragma once

#include "ui/sound/OrderHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace mup::ui
{

class EffectRack : public juce::Component
    , private juce::ComponentListener
{
public:
    /** One registered effect. */
    struct Effect
    {
        int id = -1; // ≥ 0; −1 is the placeholder
        juce::String name;
        int icon = 0;                         // 0 envelope, 1 bars, 2 stacked waves, 3 three phases
        std::function<juce::Colour()> colour; // empty: the accent
        juce::Component* card = nullptr;
        OrderHandle* handle = nullptr;
        std::function<void (int)> setOrder;
        int span = 1;
        int height = 332;
    };

    struct Layout
    {
        juce::Rectangle<int> shelf;
        std::map<int, juce::Rectangle<int>> cards; // by effect id, −1 for the placeholder
        int totalHeight = 0;
    };

    /** Pointer y below which a point is over the shelf. */
    static constexpr int kShelfLimit = 76;
    static constexpr int kShelfHeight = 68;
    static constexpr int kMoveMs = 140;

    EffectRack();
    ~EffectRack() override;

    std::function<void (const std::vector<int>&)> onChainChange;
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paintShadow;

    void addEffect (Effect e);
    /** Shows a chain given from outside; unregistered ids and repeats are dropped; no callback. */
    void setChain (std::vector<int> ids, bool animate);
    const std::vector<int>& getChain() const { return chain; }
    const std::vector<int>& getShownChain() const { return shownChain; }

    int heightForWidth (int width) const;
    void setBackdropMargin (int margin);
    int getBackdropMargin() const { return backdropMargin; }

    const Effect* find (int id) const;
    int indexOf (int id) const;
    bool contains (int id) const;

    void addToChain (int id, int index);
    void removeFromChain (int id);
    void moveInChain (int id, int index);
    void commit (std::vector<int> newChain);
    void showChain (std::vector<int> ids, bool animate);
    void updateRemoveButtons();
    static bool overShelf (juce::Point<int> p) { return p.y < kShelfLimit; }
    void setHover (int id);
    int getHover() const { return hover; }
    void updateBadges();

    void cardDragStart (int id, const juce::MouseEvent& e);
    void cardDrag (const juce::MouseEvent& e);
    void cardDragEnd (const juce::MouseEvent& e);
    void tileDragStart (int id, const juce::MouseEvent& e);
    void tileDrag (const juce::MouseEvent& e);
    void tileDragEnd (const juce::MouseEvent& e, bool moved);
    int getCardDrag() const { return draggedCard; }
    int getTileDrag() const { return draggedTile; }
    bool isCardOverShelf() const { return cardOverShelf; }

    Layout layoutFor (int width, const std::vector<int>& ids) const;
    std::vector<int> bestChainFor (int id, const std::vector<int>& rest, juce::Point<float> point) const;
    int tileWidth() const;
    juce::Rectangle<int> tileBounds (int id) const;
    juce::Rectangle<int> removeBounds (int id) const;

    /** The tile and remove button of an effect, for tests and the page's pictures. */
    juce::Component* tileFor (int id) const;
    juce::Component* removeButtonFor (int id) const;

    /** The tile face: shared by the tiles and the ghost of a dragged tile. */
    void paintTileFace (juce::Graphics& g, const Effect& e, juce::Rectangle<float> area, bool highlighted) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    class Tile;
    class RemoveButton;

private:
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void place (juce::Component& card, juce::Rectangle<int> target, bool animate);
    static void jumpTo (juce::Component& card, juce::Rectangle<int> target);

    std::vector<Effect> effects;
    /** The registered cards as weak references: a card may be destroyed before the rack. */
    std::vector<juce::Component::SafePointer<juce::Component>> cardRefs;
    std::vector<std::unique_ptr<Tile>> tiles;
    std::vector<std::unique_ptr<RemoveButton>> removeButtons;
    std::map<juce::Component*, juce::Rectangle<int>> lastBounds;
    std::vector<int> chain;
    std::vector<int> shownChain;
    int draggedCard = -1;
    juce::Point<int> dragOffset;
    juce::Point<int> tileDragPos;
    int draggedTile = -1;
    bool cardOverShelf = false;
    int hover = -1;
    int backdropMargin = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRack)
};

} // namespace mup::ui
