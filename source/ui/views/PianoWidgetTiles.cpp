// The piano's tile mode: keys filling the component edge to edge, palette tiles on the keys, and
// dragging tiles between keys or dropping them from another component.
#include "theme/MupDesign.h"
#include "ui/views/PianoWidget.h"

#include <cmath>
#include <utility>

namespace mup
{

// Calls resized directly because the component's size has not changed, so the framework would not
// re-run the layout for a mode switch; setting the same mode again returns before any relayout or
// repaint.
void PianoWidget::setTileMode (bool on)
{
    if (tileMode == on)
        return;
    tileMode = on;
    resized();
    repaint();
}

// Splits the component width evenly among the white keys, keeping the layout's margins and gaps,
// then sizes black keys at 62 % of a white key's width and 56 % of its height. Integer division
// leaves a remainder, which offsetX centres. For example, with width 300, 10 white keys, marginX 4
// and gap 2, each key gets (300 − 8 − 18) / 10 = 27, totalWidth is 8 + 18 + 270 = 296, and offsetX
// is 2.
void PianoWidget::applyTileLayout()
{
    const int n = (int) whiteKeys.size();
    const int width = getWidth();
    const int height = getHeight();
    auto& k = layout;

    const int whiteWidth = std::max (1, (width - 2 * k.marginX - (n - 1) * k.gap) / n);
    const int whiteHeight = std::max (1, height - 2 * k.marginY);
    k.blackKeyWidth = (int) std::nearbyint (0.62 * whiteWidth);
    k.whiteKeyHeight = whiteHeight;
    k.blackKeyHeight = (int) std::nearbyint (0.56 * whiteHeight);
    k.totalWidth = 2 * k.marginX + (n - 1) * k.gap + n * whiteWidth;
    k.totalHeight = 2 * k.marginY + whiteHeight;
    k.offsetX = (width - k.totalWidth) / 2;
    // The keys start at the component's top edge; only the horizontal remainder is centred.
    k.offsetY = 0;
    k.whiteX.resize ((size_t) n);
    k.whiteWidth.assign ((size_t) n, whiteWidth);
    // Each whiteX entry is an absolute x in the component, with offsetX and the margin already
    // added.
    for (int i = 0; i < n; ++i)
        k.whiteX[(size_t) i] = k.offsetX + k.marginX + i * (whiteWidth + k.gap);
}

// Creates the key's entry if it is absent and copies only name, numeral and colour into it; any
// other fields of an existing entry are kept.
void PianoWidget::setKeyTile (int key, const TileCell& cell)
{
    auto& tile = keyTiles[key];
    tile.name = cell.name;
    tile.numeral = cell.numeral;
    tile.colour = cell.colour;
    repaint();
}

void PianoWidget::clearKeyTiles()
{
    keyTiles.clear();
    repaint();
}

// The pointer refers into the map and stays valid until clearKeyTiles empties it.
const PianoWidget::TileCell* PianoWidget::tileFor (int key) const
{
    const auto it = keyTiles.find (key);
    return it == keyTiles.end() ? nullptr : &it->second;
}

// std::exchange stores the new key and returns the old one, so repaint runs only on a real change;
// −1 means no key.
void PianoWidget::setSelectedTileKey (int key)
{
    if (std::exchange (selectedTileKey, key) != key)
        repaint();
}

void PianoWidget::setPlayingTileKey (int key)
{
    if (std::exchange (playingTileKey, key) != key)
        repaint();
}

// Returns early when neither key is set, which spares a repaint.
void PianoWidget::endTileDrag()
{
    if (dragSourceKey < 0 && dropTargetKey < 0)
        return;
    dragSourceKey = -1;
    dropTargetKey = -1;
    repaint();
}

// The slot height is 36 % of the key height capped at 66 px, plus 4. The slot sits 3 px above the
// key's bottom, inset 4 px on the left and 2 px on the right. For example, a 200 px key gives min
// (72, 66) + 4 = 70.
juce::Rectangle<float> PianoWidget::whiteTileSlot (juce::Rectangle<float> r)
{
    const float t = std::min (0.36f * r.getHeight(), 66.0f) + 4.0f;
    return { r.getX() + 4.0f, r.getBottom() - t - 3.0f, r.getWidth() - 6.0f, t };
}

// The slot height is 42 % of the key height capped at 46 px, plus 3, inset 3 px left and 2 px
// right. For example, a 100 px key gives min (42, 46) + 3 = 45.
juce::Rectangle<float> PianoWidget::blackTileSlot (juce::Rectangle<float> r)
{
    const float t = std::min (0.42f * r.getHeight(), 46.0f) + 3.0f;
    return { r.getX() + 3.0f, r.getBottom() - t - 3.0f, r.getWidth() - 5.0f, t };
}

// keyRect is in keyboard coordinates, so the slot is shifted by the keyboard's origin. A key with
// a white index gets the white slot; every other key gets the black one.
juce::Rectangle<float> PianoWidget::tileSlot (int key) const
{
    const auto r = keyRect (key);
    if (r.isEmpty())
        return {};
    const auto slot = whiteIndexOf (key) >= 0 ? whiteTileSlot (r) : blackTileSlot (r);
    return slot + keyboardBoundsInComponent().getPosition().toFloat();
}

// For a 200 px white key and a 12 px font, the result is 0.055 × 200 = 11, plus max (24, 8) / 2 =
// 12, plus 6, which is 29 px below keyTop.
float PianoWidget::hintRowBottom (float hintFontHeight) const
{
    const float h = (float) layout.whiteKeyHeight;
    return (float) layout.keyTop() + 0.055f * h + std::max (0.12f * h, 8.0f) / 2.0f + hintFontHeight / 2.0f;
}

// Only the playing key in tile mode is tinted, towards its tile's colour or the border colour when
// it has no tile: by 60 % on a black key and 42 % on a white one.
juce::Colour PianoWidget::playingKeyFill (int key, juce::Colour fill, bool isBlack) const
{
    if (! tileMode || key != playingTileKey)
        return fill;
    const auto* tile = tileFor (key);
    return fill.interpolatedWith (tile != nullptr ? tile->colour : MUPColors::COLOR_BORDER, isBlack ? 0.6f : 0.42f);
}

// A key that is both the drop target and the drag source skips the target look, so a carried tile
// over its own key shows only as lifted; black keys use the compact look.
void PianoWidget::paintTile (juce::Graphics& g, juce::Rectangle<float> rect, int key, bool isBlack) const
{
    TileCell::Look look;
    look.compact = isBlack;
    look.selected = key == selectedTileKey;
    look.dropTarget = key == dropTargetKey && key != dragSourceKey;
    look.lifted = key == dragSourceKey;

    if (const auto* tile = tileFor (key))
        tile->paint (g, rect, look);
    else
        TileCell::paintEmpty (g, rect, look);
}

//==============================================================================
void PianoWidget::mouseDrag (const juce::MouseEvent& e)
{
    // A drag starts only from the key held in pressedTileKey, only while moves are handled, and
    // only once: later drag events return here while dragSourceKey is set.
    if (pressedTileKey < 0 || ! onTileMove || dragSourceKey >= 0)
        return;
    // The 5 px threshold keeps a plain click from turning into a drag.
    if (e.getDistanceFromDragStart() < 5)
        return;

    const auto* tile = tileFor (pressedTileKey);
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Without a tile, a drag container, or with a drag already running, the press stays pending
    // and a later drag event tries again.
    if (tile == nullptr || container == nullptr || container->isDragAndDropActive())
        return;

    // The press is consumed and the source set before dragging, so the source paints lifted and
    // isInterestedInDragSource accepts this piano's own drag.
    const int source = pressedTileKey;
    dragSourceKey = source;
    pressedTileKey = -1;
    repaint();

    const auto slot = tileSlot (source);
    const bool isBlack = whiteIndexOf (source) < 0;
    // The offset is the press point relative to the slot origin, which keeps the grabbed spot of
    // the tile under the pointer.
    const auto ghost = tile->dragGhost (slot, isBlack, e.mouseDownPosition - slot.getPosition(),
                                        juce::Component::getApproximateScaleFactorForComponent (this));
    // Passing false keeps the image from being dragged into other JUCE windows.
    container->startDragging (tileDragDescription, this, ghost.image, false, &ghost.offset, &e.source);
}

void PianoWidget::setOverTile (bool over)
{
    if (over == overTile)
        return;
    overTile = over;
    setMouseCursor (over ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

// The hand cursor shows only in tile mode with moves handled, and only inside the tile's slot of a
// key that has a tile, not anywhere else on that key.
void PianoWidget::mouseMove (const juce::MouseEvent& e)
{
    bool over = false;
    if (tileMode && onTileMove)
    {
        const int key = midiAtPoint (e.position.x, e.position.y);
        over = key >= 0 && tileFor (key) != nullptr && tileSlot (key).contains (e.position);
    }
    setOverTile (over);
}

void PianoWidget::mouseExit (const juce::MouseEvent&)
{
    setOverTile (false);
}

//==============================================================================
int PianoWidget::dropKeyAt (juce::Point<int> position) const
{
    // Disabled keys give −1, so they never become a drop target; points outside the keys already
    // give −1 from midiAtPoint.
    const int key = midiAtPoint ((float) position.x, (float) position.y);
    return key >= 0 && isKeyDisabled (key) ? -1 : key;
}

// Own drags are accepted only while one of this piano's tiles is being carried and moves are
// handled. Drags from other components are accepted only when canDropTile is set and approves the
// source.
bool PianoWidget::isInterestedInDragSource (const SourceDetails& details)
{
    if (! tileMode)
        return false;
    auto* source = details.sourceComponent.get();
    if (source == this)
        return dragSourceKey >= 0 && onTileMove != nullptr;
    return canDropTile ? canDropTile (source) : false;
}

void PianoWidget::itemDragEnter (const SourceDetails& details)
{
    // Entering is handled as a move, so the target key is marked at once.
    itemDragMove (details);
}

void PianoWidget::itemDragMove (const SourceDetails& details)
{
    const int key = dropKeyAt (details.localPosition);
    if (std::exchange (dropTargetKey, key) != key)
        repaint();
}

void PianoWidget::itemDragExit (const SourceDetails&)
{
    dropTargetKey = -1;
    repaint();
}

// The target is read before it is cleared, so the drop uses the key last set by itemDragMove. A
// drop on the tile's own key, on a disabled key or outside the keys moves nothing; the own-drag
// branch also clears the source.
void PianoWidget::itemDropped (const SourceDetails& details)
{
    const int target = dropTargetKey;
    const int source = dragSourceKey;
    dropTargetKey = -1;
    repaint();

    auto* sourceComponent = details.sourceComponent.get();
    if (sourceComponent == this)
    {
        dragSourceKey = -1;
        if (target >= 0 && source >= 0 && target != source && onTileMove)
            onTileMove (source, target);
    }
    else if (target >= 0 && onTileDrop)
    {
        onTileDrop (target, sourceComponent);
    }
}

} // namespace mup
