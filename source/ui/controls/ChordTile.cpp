// Chord tile: the palette cell of its chord in the chord's function colour, a shortcut badge, and
// clicks and drags.
#include "ui/controls/ChordTile.h"

#include "theme/MupTheme.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/PaletteCell.h"
#include "ui/controls/SectionLane.h"
#include "ui/controls/detail/PopupClick.h"

#include <algorithm>

namespace mup::ui
{

namespace
{

/** A drag starts once the mouse has moved this far from where it was pressed. */
constexpr int kDragThreshold = 5;

// Builds the palette cell from the chord's symbol and roman numeral. The chord's integer function
// is cast to the header's enum, and functionColour gives any value outside the four named ones the
// tonic colour.
PaletteCell cellFor (const LaneChord& chord)
{
    return { chord.symbol, chord.roman, ChordHeader::functionColour (static_cast<ChordHeader::Function> (chord.function)) };
}

} // namespace

ChordTile::ChordTile (LaneChord chordToShow, juce::String hint)
    : chord (std::move (chordToShow))
    , keyHint (std::move (hint))
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Hover changes the outline, so the tile repaints itself on enter and exit only.
    setRepaintsOnMouseActivity (false);
}

// Always repaints, even when the new chord equals the old one. setKeyHint and setSelected, by
// contrast, return early on an unchanged value.
void ChordTile::setChord (LaneChord newChord)
{
    MUP_TRACE_SCOPE ("ChordTile::setChord");
    chord = std::move (newChord);
    repaint();
}

void ChordTile::setKeyHint (const juce::String& hint)
{
    if (hint == keyHint)
        return;
    keyHint = hint;
    repaint();
}

void ChordTile::setSelected (bool shouldBeSelected)
{
    if (shouldBeSelected == selected)
        return;
    selected = shouldBeSelected;
    repaint();
}

juce::Colour ChordTile::inkFor (juce::Colour fill)
{
    return fill.getPerceivedBrightness() > 0.48f ? juce::Colour (0xff121212) : juce::Colours::white;
}

juce::Rectangle<float> ChordTile::badgeBounds() const
{
    if (keyHint.isEmpty())
        return {};
    const auto face = PaletteCell::faceBounds (getLocalBounds().toFloat(), false);
    // The badge is the text width plus 6, but never narrower than 16: a text 8 wide gives 16, and
    // one 20 wide gives 26. It sits 6 pixels in from the face's top and right edges and is 15
    // high.
    const float width = std::max (controls::stringWidth (getDefaultFont (10.0f), keyHint) + 6.0f, 16.0f);
    return { face.getRight() - 6.0f - width, face.getY() + 6.0f, width, 15.0f };
}

void ChordTile::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("ChordTile::paint");
    const auto cell = cellFor (chord);
    PaletteCell::Look look;
    look.selected = selected;
    look.hovered = hovered;
    cell.paint (g, getLocalBounds().toFloat(), look);

    if (keyHint.isNotEmpty())
    {
        // The badge is filled with the cell colour first so that nothing the cell painted beneath
        // it shows through. It is then outlined and lettered in the ink that contrasts with that
        // colour.
        const auto badge = badgeBounds();
        const auto ink = inkFor (cell.colour);
        g.setColour (cell.colour);
        g.fillRect (badge);
        g.setColour (ink);
        g.drawRect (badge, 1.5f);
        g.setFont (getDefaultFont (10.0f));
        g.drawText (keyHint, badge, juce::Justification::centred, false);
    }
}

void ChordTile::mouseEnter (const juce::MouseEvent&)
{
    // Repaints by hand because automatic repaints on mouse activity are turned off in the
    // constructor.
    hovered = true;
    repaint();
}

void ChordTile::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ChordTile::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ChordTile::mouseDrag");
    if (! draggable || e.getDistanceFromDragStart() < kDragThreshold)
        return;

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // No drag starts while one is already active, which also keeps the later drag events of the
    // same gesture from starting it again.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Marks the gesture so that the coming mouse-up is not taken as a click.
    dragStarted = true;
    // The ghost is built at the tile's approximate display scale from the press position. Its
    // offset is handed to startDragging along with the mouse source.
    const auto ghost = cellFor (chord).dragGhost (getLocalBounds().toFloat(), false, e.mouseDownPosition,
                                                  juce::Component::getApproximateScaleFactorForComponent (this));
    container->startDragging (SectionLane::dragDescription (chord), this, ghost.image, false, &ghost.offset, &e.source);
}

void ChordTile::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("ChordTile::mouseUp");
    if (dragStarted)
    {
        dragStarted = false;
        return;
    }
    // A press that turned into a drag, in JUCE's sense, ends without a click.
    if (! e.mouseWasClicked())
        return;

    // Copies: the owner may rebuild its tiles, deleting this one, from inside the callback.
    const auto clicked = chord;
    // A secondary click, as detail::isSecondaryClick judges the modifiers, goes to onRightClick
    // only when one is set, and otherwise to onClick.
    const auto callback = detail::isSecondaryClick (e.mods) && onRightClick ? onRightClick : onClick;
    if (callback)
        callback (clicked);
}

} // namespace mup::ui
