/*
 * Keeps a list of registered effects, each with a tile on the shelf and a remove button, and lays
 * the cards of the chained effects out in a grid below the shelf. `effects`, `tiles` and
 * `removeButtons` are parallel vectors indexed by registration order, so an effect's index also
 * finds its tile and button. `chain` is the committed order. `shownChain` is what is on screen:
 * during a drag it is a preview, and it may hold −1 for the dashed placeholder. Edits go through
 * `commit`, then `setChain`, then `showChain`; `onChainChange` fires only when the committed chain
 * actually changes.
 */
#include "ui/sound/EffectRack.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/Metrics.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{
namespace
{
// Below this inner width the grid uses one column; from it on, the column count is (usable + gap)
// / kColumnPitch.
constexpr int kMinColumnWidth = 776;
constexpr int kColumnPitch = 396;
using controls::kPageGap;
// The grid starts below the shelf (68 high) and below the 76-px shelf limit, so a card's top row
// is never "over the shelf".
constexpr int kGridTop = 84;
constexpr int kTileHeight = 48;
// Height used for an id with no registered effect, which in practice is the −1 placeholder.
constexpr int kPlaceholderHeight = 332;
constexpr float kOverShelfAlpha = 0.45f;

juce::Font tileFont()
{
    return getDefaultFont (15.0f).boldened();
}

// std::lround rounds halves away from zero, so 2.5 gives 3 and −2.5 gives −3.
int roundHalfAway (double v)
{
    return (int) std::lround (v);
}

// Returns a copy with every occurrence of `id` removed and the rest left in order.
std::vector<int> without (const std::vector<int>& ids, int id)
{
    std::vector<int> out;
    out.reserve (ids.size());
    for (int x : ids)
        if (x != id)
            out.push_back (x);
    return out;
}

} // namespace

//==============================================================================
class EffectRack::Tile : public juce::Component
{
public:
    Tile (EffectRack& owner, int effectId)
        : rack (owner)
        , id (effectId)
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        // Dereferences the effect without a check: the tile must be built after its effect is in
        // `effects`, which `addEffect` ensures.
        setTitle (rack.find (id)->name);
    }

    void mouseEnter (const juce::MouseEvent&) override
    {
        hover = true;
        repaint();
    }
    void mouseExit (const juce::MouseEvent&) override
    {
        hover = false;
        repaint();
    }
    void mouseDown (const juce::MouseEvent& e) override
    {
        // Only a tile whose effect is off the chain starts a drag; a faded, chained tile ignores
        // presses.
        moved = false;
        if (! rack.contains (id))
            rack.tileDragStart (id, e);
    }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (rack.draggedTile != id)
            return;
        // A press counts as a drag only after the pointer has gone more than 4 px. Until then the
        // release is a click, and `tileDragEnd` appends the effect.
        if (! moved && e.getDistanceFromDragStart() > 4)
            moved = true;
        if (moved)
            rack.tileDrag (e);
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        if (rack.draggedTile == id)
            rack.tileDragEnd (e, moved);
    }
    void paint (juce::Graphics& g) override
    {
        MUP_TRACE_SCOPE ("EffectRack::Tile::paint");
        const auto* effect = rack.find (id);
        if (effect == nullptr)
            return;
        const bool chained = rack.contains (id);
        // A chained tile is drawn at 35% opacity and never highlighted on hover, to show it is
        // already in use.
        if (chained)
            g.beginTransparencyLayer (0.35f);
        rack.paintTileFace (g, *effect, getLocalBounds().reduced (1).toFloat(), hover && ! chained);
        if (chained)
            g.endTransparencyLayer();
    }

    bool isHovered() const { return hover; }

private:
    EffectRack& rack;
    int id;
    bool hover = false;
    bool moved = false;
};

//==============================================================================
class EffectRack::RemoveButton : public juce::Component
{
public:
    RemoveButton (EffectRack& owner, int effectId)
        : rack (owner)
        , id (effectId)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        setWantsKeyboardFocus (false);
        setMouseClickGrabsKeyboardFocus (false);
        setTitle ("Remove");
    }

    void mouseEnter (const juce::MouseEvent&) override
    {
        hover = true;
        repaint();
    }
    void mouseExit (const juce::MouseEvent&) override
    {
        hover = false;
        repaint();
    }
    void mouseUp (const juce::MouseEvent& e) override
    {
        // Removes only when the release lands inside the button, so pressing and sliding off
        // cancels.
        if (getLocalBounds().contains (e.getPosition()))
            rack.removeFromChain (id);
    }
    void paint (juce::Graphics& g) override
    {
        MUP_TRACE_SCOPE ("EffectRack::RemoveButton::paint");
        const auto box = getLocalBounds().reduced (1).toFloat();
        g.setColour (hover ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_SURFACE);
        g.fillRect (box);
        g.setColour (MUPColors::COLOR_BORDER);
        g.drawRect (box, 2.0f);
        g.setColour (hover ? ThemeRegistry::instance().resolve ("text.onActive") : MUPColors::COLOR_TEXT);
        // The cross spans the middle 40% of the box, from 30% to 70% on each axis.
        const float left = box.getX() + box.getWidth() * 0.3f, right = box.getX() + box.getWidth() * 0.7f;
        const float top = box.getY() + box.getHeight() * 0.3f, bottom = box.getY() + box.getHeight() * 0.7f;
        g.drawLine (left, top, right, bottom, 2.0f);
        g.drawLine (left, bottom, right, top, 2.0f);
    }

private:
    EffectRack& rack;
    int id;
    bool hover = false;
};

//==============================================================================
EffectRack::EffectRack()
{
    // The rack fills only the shelf and the shadows, so the page behind must show between the
    // cards.
    setOpaque (false);
    // Listens to its whole subtree, so moves over cards, tiles and buttons reach `mouseMove` and
    // `mouseExit`. Those handlers convert the event to rack coordinates for that reason.
    addMouseListener (this, true);
}

EffectRack::~EffectRack()
{
    removeMouseListener (this);
    // The cards belong to the page and may already be gone, hence the SafePointer check before
    // detaching the listener.
    for (auto& card : cardRefs)
        if (card != nullptr)
            card->removeComponentListener (this);
    for (auto& t : tiles)
        removeChildComponent (t.get());
    for (auto& b : removeButtons)
        removeChildComponent (b.get());
    tiles.clear();
    removeButtons.clear();
}

void EffectRack::addEffect (Effect e)
{
    // Rejects a missing card, the id −1 reserved for the placeholder, and an id already
    // registered.
    if (e.card == nullptr || e.id == -1 || find (e.id) != nullptr)
        return;
    // A card spans one or two grid columns; `layoutFor` further limits this to the column count.
    e.span = std::clamp (e.span, 1, 2);
    effects.push_back (e);
    auto* card = e.card;
    cardRefs.emplace_back (card);
    // Added hidden: a card becomes visible only when `setChain` finds it in the chain.
    addChildComponent (card);
    card->addComponentListener (this);
    // Seeds the stored bounds so the first move repaints the union of the old and new areas.
    lastBounds[card] = card->getBounds();
    if (e.handle != nullptr)
    {
        const int id = e.id;
        // Wires the card's order handle to the card-drag path. The lambdas capture `this`, so the
        // handle must not outlive the rack.
        e.handle->onDragStart = [this, id] (const juce::MouseEvent& ev) { cardDragStart (id, ev); };
        e.handle->onDrag = [this] (const juce::MouseEvent& ev) { cardDrag (ev); };
        e.handle->onDragEnd = [this] (const juce::MouseEvent& ev) { cardDragEnd (ev); };
    }
    tiles.push_back (std::make_unique<Tile> (*this, e.id));
    addAndMakeVisible (*tiles.back());
    removeButtons.push_back (std::make_unique<RemoveButton> (*this, e.id));
    addChildComponent (*removeButtons.back());
    // Lays out again: a longer name can widen every tile, since `tileWidth` uses the longest name.
    resized();
}

const EffectRack::Effect* EffectRack::find (int id) const
{
    const int i = indexOf (id);
    // Points into `effects`, so a later `addEffect` that grows the vector can invalidate it; don't
    // keep it across registrations.
    return i < 0 ? nullptr : &effects[(size_t) i];
}

int EffectRack::indexOf (int id) const
{
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i].id == id)
            return (int) i;
    return -1;
}

bool EffectRack::contains (int id) const
{
    return std::find (chain.begin(), chain.end(), id) != chain.end();
}

juce::Component* EffectRack::tileFor (int id) const
{
    const int i = indexOf (id);
    return i < 0 ? nullptr : tiles[(size_t) i].get();
}

juce::Component* EffectRack::removeButtonFor (int id) const
{
    const int i = indexOf (id);
    return i < 0 ? nullptr : removeButtons[(size_t) i].get();
}

void EffectRack::setBackdropMargin (int margin)
{
    // Negative margins are treated as zero. The margin is taken from the width and added to the
    // total height.
    backdropMargin = std::max (margin, 0);
    resized();
}

//==============================================================================
int EffectRack::tileWidth() const
{
    float longest = 0.0f;
    const auto font = tileFont();
    for (const auto& e : effects)
        longest = std::max (longest, controls::stringWidth (font, e.name));
    // Every tile shares one width: the widest name plus 74 px, never below 172. A widest name of
    // 120.3 px gives ceil 121 + 74 = 195.
    return std::max (172, (int) std::ceil (longest) + 74);
}

juce::Rectangle<int> EffectRack::tileBounds (int id) const
{
    const int i = indexOf (id);
    if (i < 0)
        return {};
    // Tiles sit in one row 10 px from the top, 10 px apart, in registration order. With width 172,
    // index 2 starts at x = 10 + 2 × 182 = 374.
    return { 10 + i * (tileWidth() + 10), 10, tileWidth(), kTileHeight };
}

juce::Rectangle<int> EffectRack::removeBounds (int id) const
{
    const auto* e = find (id);
    if (e == nullptr || ! contains (id))
        return {};
    const auto card = e->card->getBounds();
    // A 22-px square straddling the card's top-right corner: 6 px outside to the right and above,
    // 16 px inside.
    return { card.getRight() - 16, card.getY() - 6, 22, 22 };
}

EffectRack::Layout EffectRack::layoutFor (int width, const std::vector<int>& ids) const
{
    Layout out;
    const int inner = width - backdropMargin;
    // At least 1, so a zero or too-small width still yields one column and a non-empty shelf.
    const int usable = std::max (inner, 1);
    out.shelf = { 0, 0, usable, kShelfHeight };
    const int columns = inner < kMinColumnWidth ? 1 : std::max ((usable + kPageGap) / kColumnPitch, 1);
    // This is one column's width plus the gap. Columns share (usable − gap × (columns − 1))
    // equally, and column c starts at step × c.
    const double columnStep = (double) (usable + kPageGap - kPageGap * columns) / (double) columns + kPageGap;

    int rowTop = kGridTop, rowHeight = 0, column = 0;
    for (int id : ids)
    {
        const auto* effect = find (id);
        // Ids without an effect, that is the placeholder, take one column and the placeholder
        // height.
        const int span = effect != nullptr ? std::min (effect->span, columns) : 1;
        const int height = effect != nullptr ? effect->height : kPlaceholderHeight;
        // A card that does not fit in the current row's remaining columns starts a new row. For
        // two columns and spans 1, 2, 1, each card gets its own row.
        if (column + span > columns)
        {
            rowTop += rowHeight + kPageGap;
            rowHeight = 0;
            column = 0;
        }
        const int x = roundHalfAway (columnStep * column);
        // A card ending in the last column is stretched to `usable` exactly, so rounding never
        // leaves a sliver at the right edge.
        const int right = (column + span == columns) ? usable : roundHalfAway (columnStep * (column + span)) - kPageGap;
        out.cards[id] = { x, rowTop, right - x, height };
        column += span;
        // A row is as tall as its tallest card, and the next row starts that far down plus the
        // gap.
        rowHeight = std::max (rowHeight, height);
    }
    // With nothing in the chain, the rack is only as tall as the margin and the shelf.
    out.totalHeight = ids.empty() ? backdropMargin + kShelfHeight : backdropMargin + rowTop + rowHeight;
    return out;
}

int EffectRack::heightForWidth (int width) const
{
    auto ids = chain;
    // Adds a placeholder slot whenever some effect is off the chain, i.e. one a tile drag could
    // still add. The height then already covers the preview.
    if (ids.size() < effects.size())
        ids.push_back (-1);
    return layoutFor (width, ids).totalHeight;
}

std::vector<int> EffectRack::bestChainFor (int id, const std::vector<int>& rest, juce::Point<float> point) const
{
    std::vector<int> best;
    double bestDistance = 0.0;
    // Tries each of the rest.size() + 1 insertion points and lays each out in full. It keeps the
    // one that puts `id`'s rectangle centre nearest `point`. The strict `<` keeps the earliest
    // index on a tie.
    for (size_t k = 0; k <= rest.size(); ++k)
    {
        auto candidate = rest;
        candidate.insert (candidate.begin() + (std::ptrdiff_t) k, id);
        const auto layout = layoutFor (getWidth(), candidate);
        // `at` cannot throw: `id` was just inserted into the candidate.
        const auto centre = layout.cards.at (id).toFloat().getCentre();
        const double distance = std::hypot ((double) (centre.x - point.x), (double) (centre.y - point.y));
        if (best.empty() || distance < bestDistance)
        {
            best = std::move (candidate);
            bestDistance = distance;
        }
    }
    return best;
}

//==============================================================================
void EffectRack::setChain (std::vector<int> ids, bool animate)
{
    chain.clear();
    // Keeps the first occurrence of each registered id, in the given order; unknown ids and
    // repeats are dropped.
    for (int id : ids)
        if (find (id) != nullptr && ! contains (id))
            chain.push_back (id);

    for (size_t i = 0; i < effects.size(); ++i)
    {
        const bool inChain = contains (effects[i].id);
        // Shows exactly the chained cards. Tiles are repainted because their faded look depends on
        // chain membership.
        if (effects[i].card->isVisible() != inChain)
            effects[i].card->setVisible (inChain);
        tiles[i]->repaint();
    }
    updateBadges();
    showChain (chain, animate);
}

void EffectRack::updateBadges()
{
    for (size_t i = 0; i < chain.size(); ++i)
        if (const auto* e = find (chain[i]); e != nullptr && e->setOrder)
            e->setOrder ((int) i + 1);
}

void EffectRack::place (juce::Component& card, juce::Rectangle<int> target, bool animate)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Hidden cards jump instead of animating. A card shown in the same `setChain` call is already
    // visible here, so it animates from wherever it was left.
    if (animate && card.isVisible())
        animator.animateComponent (&card, target, 1.0f, kMoveMs, false, 1.0, 0.0);
    else
        jumpTo (card, target);
}

void EffectRack::jumpTo (juce::Component& card, juce::Rectangle<int> target)
{
    // The `false` leaves the card where it is rather than at the animation's end, so the new
    // bounds are not overwritten.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&card, false);
    card.setBounds (target);
}

void EffectRack::showChain (std::vector<int> ids, bool animate)
{
    // Stored even before the rack has a width; `resized` applies it later.
    shownChain = std::move (ids);
    if (getWidth() < 1)
        return;
    const auto layout = layoutFor (getWidth(), shownChain);
    for (auto& e : effects)
    {
        // The card under the pointer is left alone so the preview does not pull it away.
        if (e.id == draggedCard)
            continue;
        const auto it = layout.cards.find (e.id);
        // Cards absent from the layout, i.e. those off the chain, keep their bounds.
        if (it != layout.cards.end())
            place (*e.card, it->second, animate);
    }
    updateRemoveButtons();
    repaint();
}

void EffectRack::commit (std::vector<int> newChain)
{
    // Compared before `setChain` filters the list. The callback receives the filtered `chain`.
    const bool changed = newChain != chain;
    setChain (std::move (newChain), true);
    if (changed && onChainChange)
        onChainChange (chain);
}

void EffectRack::resized()
{
    MUP_TRACE_SCOPE ("EffectRack::resized");
    for (size_t i = 0; i < effects.size(); ++i)
        tiles[i]->setBounds (tileBounds (effects[i].id));
    // Keeps a drag preview through a resize; otherwise it shows the committed chain.
    showChain (shownChain.empty() ? chain : shownChain, false);
}

//==============================================================================
void EffectRack::addToChain (int id, int index)
{
    const auto* e = find (id);
    if (e == nullptr || contains (id))
        return;
    auto next = chain;
    // An out-of-range index, including the −1 that a tile click passes, appends.
    if (index >= 0 && index < (int) next.size())
        next.insert (next.begin() + index, id);
    else
        next.push_back (id);
    if (getWidth() > 0)
        jumpTo (*e->card, tileBounds (id));
    commit (std::move (next));
}

void EffectRack::removeFromChain (int id)
{
    if (! contains (id))
        return;
    auto next = without (chain, id);
    // Clears the hover so the remove button does not reappear for the departing card.
    if (hover == id)
        hover = -1;
    commit (std::move (next));
}

void EffectRack::moveInChain (int id, int index)
{
    if (! contains (id))
        return;
    auto next = without (chain, id);
    // The index is clamped after the removal: moving 1 in {1, 2, 3} to index 5 gives {2, 3} and
    // then {2, 3, 1}.
    next.insert (next.begin() + std::clamp (index, 0, (int) next.size()), id);
    commit (std::move (next));
}

//==============================================================================
void EffectRack::cardDragStart (int id, const juce::MouseEvent& e)
{
    const auto* effect = find (id);
    if (effect == nullptr || ! contains (id))
        return;
    draggedCard = id;
    auto& card = *effect->card;
    // Stops any running move so the animator does not fight the pointer.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&card, false);
    // The grip point inside the card, kept under the pointer during the drag.
    dragOffset = e.getEventRelativeTo (&card).getPosition();
    card.toFront (false);
    // Hides the remove buttons for the whole drag (`updateRemoveButtons` checks `draggedCard`).
    updateRemoveButtons();
    repaint();
}

void EffectRack::cardDrag (const juce::MouseEvent& e)
{
    const auto* effect = find (draggedCard);
    if (effect == nullptr)
        return;
    auto& card = *effect->card;
    const auto position = e.getEventRelativeTo (this).getPosition();
    card.setTopLeftPosition (position - dragOffset);
    // Crossing the shelf limit fades the card and repaints the shelf, whose border turns accent
    // while `cardOverShelf` is set.
    const bool over = overShelf (position);
    if (over != cardOverShelf)
    {
        cardOverShelf = over;
        card.setAlpha (over ? kOverShelfAlpha : 1.0f);
        repaint (0, 0, getWidth(), kShelfHeight);
    }
    if (! over)
    {
        // The preview follows the card's centre. Over the shelf it is frozen at its last state,
        // and a drop there removes the card.
        auto best = bestChainFor (draggedCard, without (shownChain, draggedCard), card.getBounds().toFloat().getCentre());
        if (best != shownChain)
            showChain (std::move (best), true);
    }
}

void EffectRack::cardDragEnd (const juce::MouseEvent& e)
{
    if (draggedCard < 0)
        return;
    const int id = draggedCard;
    // Cleared before the commit, so `showChain` lays this card out again instead of skipping it.
    draggedCard = -1;
    cardOverShelf = false;
    const auto* effect = find (id);
    effect->card->setAlpha (1.0f);
    const auto position = e.getEventRelativeTo (this).getPosition();
    if (! overShelf (position))
    {
        // Makes the preview permanent; the dragged card then glides from its drop position into
        // its slot.
        commit (shownChain);
        const auto layout = layoutFor (getWidth(), chain);
        if (const auto it = layout.cards.find (id); it != layout.cards.end())
            juce::Desktop::getInstance().getAnimator().animateComponent (effect->card, it->second, 1.0f, kMoveMs, false, 1.0,
                                                                         0.0);
    }
    else
    {
        removeFromChain (id);
    }
    repaint();
}

void EffectRack::tileDragStart (int id, const juce::MouseEvent& e)
{
    // Only an effect off the chain can be dragged in from its tile.
    if (find (id) == nullptr || contains (id))
        return;
    draggedTile = id;
    dragOffset = e.getEventRelativeTo (tileFor (id)).getPosition();
    // The ghost starts exactly over the tile; `paintOverChildren` draws it from `tileDragPos`.
    tileDragPos = tileBounds (id).getPosition();
    updateRemoveButtons();
}

void EffectRack::tileDrag (const juce::MouseEvent& e)
{
    if (draggedTile < 0)
        return;
    const auto position = e.getEventRelativeTo (this).getPosition();
    const auto old = juce::Rectangle<int> (tileDragPos.x, tileDragPos.y, tileWidth(), kTileHeight);
    tileDragPos = position - dragOffset;
    const auto now = juce::Rectangle<int> (tileDragPos.x, tileDragPos.y, tileWidth(), kTileHeight);
    // Repaints the old and new ghost rectangles with a 4-px margin, covering the highlighted
    // outline.
    repaint (old.getUnion (now).expanded (4));
    if (! overShelf (position))
    {
        // The placeholder (−1) is tried at every position of the committed chain, nearest to the
        // pointer itself rather than the ghost's centre.
        auto candidate = bestChainFor (-1, chain, position.toFloat());
        if (candidate != shownChain)
            showChain (std::move (candidate), true);
    }
    else if (shownChain != chain)
    {
        showChain (chain, true);
    }
}

void EffectRack::tileDragEnd (const juce::MouseEvent& e, bool moved)
{
    const int id = draggedTile;
    draggedTile = -1;
    // Repaints with `draggedTile` already cleared, so the ghost is erased.
    repaint();
    if (find (id) == nullptr)
        return;
    if (! moved)
    {
        addToChain (id, -1);
        return;
    }
    const auto position = e.getEventRelativeTo (this).getPosition();
    if (overShelf (position))
    {
        showChain (chain, true);
        return;
    }
    auto next = chain;
    const auto slot = std::find (shownChain.begin(), shownChain.end(), -1);
    if (slot != shownChain.end())
    {
        // Inserts at the placeholder's index, capped at the chain length.
        const auto index = std::min ((std::ptrdiff_t) next.size(), slot - shownChain.begin());
        next.insert (next.begin() + index, id);
        const auto layout = layoutFor (getWidth(), shownChain);
        // Puts the card in the placeholder's rectangle first, so it appears where the dashed slot
        // was.
        jumpTo (*find (id)->card, layout.cards.at (-1));
    }
    else
    {
        // With no placeholder in the preview, the effect is appended.
        next.push_back (id);
    }
    commit (std::move (next));
}

//==============================================================================
void EffectRack::setHover (int id)
{
    if (hover == id)
        return;
    hover = id;
    updateRemoveButtons();
}

void EffectRack::updateRemoveButtons()
{
    for (size_t i = 0; i < effects.size(); ++i)
    {
        const int id = effects[i].id;
        auto& button = *removeButtons[i];
        // A button shows only for the hovered, chained effect, and only while no card or tile is
        // being dragged.
        const bool show = id == hover && draggedCard < 0 && draggedTile < 0 && contains (id);
        if (show)
        {
            button.setBounds (removeBounds (id));
            button.setVisible (true);
            // Brought to the front because it overhangs the card's corner and must be drawn over
            // it.
            button.toFront (false);
        }
        else if (button.isVisible())
        {
            button.setVisible (false);
        }
    }
}

void EffectRack::mouseMove (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    int found = -1;
    for (const auto& effect : effects)
        if (effect.card->isVisible() && (effect.card->getBounds().contains (position) || removeBounds (effect.id).contains (position)))
            found = effect.id;
    setHover (found);
}

void EffectRack::mouseExit (const juce::MouseEvent& e)
{
    const auto position = e.getEventRelativeTo (this).getPosition();
    // Exit events also arrive from children; hover is cleared only when the pointer has left the
    // rack itself.
    if (! getLocalBounds().contains (position) && hover != -1)
    {
        hover = -1;
        updateRemoveButtons();
    }
}

void EffectRack::componentMovedOrResized (juce::Component& component, bool, bool)
{
    auto& stored = lastBounds[&component];
    const auto now = component.getBounds();
    juce::Rectangle<int> area;
    // An empty stored or current rectangle (first sighting, zero size) is left out of the union.
    if (stored.isEmpty())
        area = now;
    else if (now.isEmpty())
        area = stored;
    else
        area = stored.getUnion (now);
    stored = now;
    // The 12-px margin redraws what the rack paints just outside a card, including the shadow and
    // the remove button's 6-px overhang.
    repaint (area.expanded (12));
    if (hover >= 0)
        updateRemoveButtons();
}

//==============================================================================
void EffectRack::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("EffectRack::paint");
    // Laid out from `shownChain` so the placeholder and shelf match what is on screen.
    const auto layout = layoutFor (getWidth(), shownChain);
    const auto shelf = layout.shelf;
    if (paintShadow)
        paintShadow (g, shelf);

    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRect (shelf);
    g.setColour (cardOverShelf ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_BORDER);
    g.drawRect (shelf, 3);

    if (draggedCard >= 0)
    {
        // The free shelf space starts 10 px after the last tile. With 3 effects and 172-px tiles,
        // that is 10 + 3 × 182 + 10 = 566.
        const float freeLeft = (float) (shelf.getX() + 10 + (int) effects.size() * (tileWidth() + 10) + 10);
        const float freeRight = (float) (shelf.getRight() - 10);
        // The "Remove" hint appears only if over 80 px are free; its cross and label are centred
        // in that space.
        if (freeRight - freeLeft > 80.0f)
        {
            const auto font = tileFont();
            const juce::String text ("Remove");
            const float textWidth = controls::stringWidth (font, text);
            const float total = 22.0f + 10.0f + textWidth;
            const float left = freeLeft + (freeRight - freeLeft - total) * 0.5f;
            const float innerTop = (float) shelf.getY() + 10.0f, innerHeight = (float) shelf.getHeight() - 20.0f;
            const juce::Rectangle<float> box (left, innerTop + (innerHeight - 22.0f) * 0.5f, 22.0f, 22.0f);
            g.setColour (cardOverShelf ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_TEXT_DIM);
            g.drawRect (box, 2.0f);
            // 6.6 and 15.4 are 30% and 70% of 22, matching the remove button's cross.
            g.drawLine (box.getX() + 6.6f, box.getY() + 6.6f, box.getX() + 15.4f, box.getY() + 15.4f, 2.0f);
            g.drawLine (box.getX() + 6.6f, box.getY() + 15.4f, box.getX() + 15.4f, box.getY() + 6.6f, 2.0f);
            g.setFont (font);
            g.drawText (text, juce::Rectangle<float> (box.getRight() + 10.0f, innerTop, textWidth + 2.0f, innerHeight),
                        juce::Justification::centredLeft, false);
        }
    }

    // Shadows are painted in the rack's own paint, underneath the card components.
    if (paintShadow)
        for (const auto& e : effects)
            if (e.card->isVisible())
                paintShadow (g, e.card->getBounds());

    if (const auto it = layout.cards.find (-1); it != layout.cards.end())
    {
        juce::Path outline;
        outline.addRectangle (it->second.toFloat().reduced (2.0f));
        juce::Path dashed;
        const float dashes[] = { 8.0f, 6.0f };
        // Dashes are 8 px on and 6 px off, along an outline inset 2 px from the placeholder's
        // slot.
        juce::PathStrokeType (2.0f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (MUPColors::COLOR_ACCENT);
        g.fillPath (dashed);
    }
}

void EffectRack::paintOverChildren (juce::Graphics& g)
{
    if (draggedTile < 0)
        return;
    if (const auto* e = find (draggedTile))
    {
        // The dragged tile's ghost is drawn over the cards at 90% opacity and always highlighted.
        g.beginTransparencyLayer (0.9f);
        paintTileFace (g, *e, juce::Rectangle<int> (tileDragPos.x, tileDragPos.y, tileWidth(), kTileHeight).toFloat(), true);
        g.endTransparencyLayer();
    }
}

void EffectRack::paintTileFace (juce::Graphics& g, const Effect& e, juce::Rectangle<float> area, bool highlighted) const
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (MUPColors::COLOR_SURFACE);
    g.fillRect (area);
    g.setColour (highlighted ? MUPColors::COLOR_ACCENT : MUPColors::COLOR_BORDER);
    g.drawRect (area, 2.0f);

    const auto colour = e.colour ? e.colour() : MUPColors::COLOR_ACCENT;
    const float left = x + 10.0f;
    // The icon is 10 px in from the left and at most 40 px wide, narrower on a tight face.
    const float iconWidth = std::min (std::max (w - 20.0f, 0.0f), 40.0f);
    const float top = y + 8.0f + 2.0f;
    // The icon is inset 10 px at top and bottom: a 46-px face gives a 26-px icon.
    const float iconHeight = std::max (h - 16.0f - 4.0f, 0.0f);
    const float bottom = top + iconHeight;
    const float middle = top + iconHeight * 0.5f;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    switch (e.icon)
    {
        case 0:
        {
            juce::Path tail;
            tail.startNewSubPath (left, bottom);
            for (int i = 0; i <= 40; ++i)
            {
                const float along = (float) i / 40.0f;
                // A fast rise (exp −14) times a slower fall (exp −2.6), peaking below 95% of the
                // height, filled and outlined.
                tail.lineTo (left + along * iconWidth,
                             bottom - 0.95f * iconHeight * (1.0f - std::exp (-14.0f * along)) * std::exp (-2.6f * along));
            }
            tail.lineTo (left + iconWidth, bottom);
            tail.closeSubPath();
            g.setColour (colour.withMultipliedAlpha (0.35f));
            g.fillPath (tail);
            g.setColour (colour);
            g.strokePath (tail, juce::PathStrokeType (2.0f));
            break;
        }
        case 1:
            for (int k = 0; k < 5; ++k)
            {
                const float barHeight = iconHeight * std::pow (0.62f, (float) k);
                g.setColour (k == 0 ? MUPColors::COLOR_TEXT : colour);
                // Five bars, each 0.62 as tall as the one before, one ninth wide at even ninths.
                // The last ends exactly at the icon's right edge.
                g.fillRect (left + 2.0f * (float) k * iconWidth / 9.0f, middle - barHeight * 0.5f, iconWidth / 9.0f, barHeight);
            }
            break;
        case 2:
        {
            const float heights[] = { 0.3f, 0.48f, 0.66f, 0.84f };
            const float phase[] = { 0.0f, 0.9f, 1.8f, 2.7f };
            const float alpha[] = { 1.0f, 0.8f, 0.6f, 0.4f };
            // Four waves, each placed lower, fainter, and with 0.7 times the previous amplitude.
            float amplitude = 0.32f * iconHeight;
            for (int j = 0; j < 4; ++j)
            {
                juce::Path repeat;
                for (int i = 0; i <= 32; ++i)
                {
                    const float along = (float) i / 32.0f;
                    const juce::Point<float> point (left + along * iconWidth,
                                                    top + iconHeight * heights[j] - amplitude * std::sin (9.0f * along + phase[j]));
                    if (i == 0)
                        repeat.startNewSubPath (point);
                    else
                        repeat.lineTo (point);
                }
                g.setColour (colour.withMultipliedAlpha (alpha[j]));
                g.strokePath (repeat, juce::PathStrokeType (2.0f));
                amplitude *= 0.7f;
            }
            break;
        }
        // Any icon number other than 0 to 2 draws three sine traces of 1.2 cycles each, a third of
        // a cycle apart.
        default:
        {
            const float alpha[] = { 1.0f, 0.75f, 0.5f };
            for (int voice = 0; voice < 3; ++voice)
            {
                juce::Path trace;
                for (int i = 0; i <= 40; ++i)
                {
                    const float along = (float) i / 40.0f;
                    const juce::Point<float> point (left + along * iconWidth,
                                                    middle + 0.38f * iconHeight * std::sin (twoPi * (1.2f * along + (float) voice / 3.0f)));
                    if (i == 0)
                        trace.startNewSubPath (point);
                    else
                        trace.lineTo (point);
                }
                g.setColour (colour.withMultipliedAlpha (alpha[voice]));
                g.strokePath (trace, juce::PathStrokeType (2.5f));
            }
            break;
        }
    }

    // The gap after the icon is 10 px unless the face is too narrow. With w = 170, the text starts
    // 50 px after `left`. The name is clipped without an ellipsis.
    const float textX = left + iconWidth + std::min (std::max (w - 20.0f, 0.0f) - iconWidth, 10.0f);
    g.setColour (MUPColors::COLOR_TEXT);
    g.setFont (tileFont());
    g.drawText (e.name, juce::Rectangle<float> (textX, y + 8.0f, std::max (x + w - textX, 0.0f), std::max (h - 16.0f, 0.0f)),
                juce::Justification::centredLeft, false);
}

} // namespace mup::ui
