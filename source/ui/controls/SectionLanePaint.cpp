// Section lane painting: the bar and beat grid, the grid stepper, open slots with their drop
// scores, the cadence goal, chord blocks with their boxes, the playhead and the dragged ghost.
#include "ui/controls/SectionLane.h"

#include "theme/MupDesign.h"
#include "theme/MupTheme.h"
#include "theme/MupTokens.h"
#include "theme/MupUiTrace.h"
#include "ui/controls/ChordHeader.h"
#include "ui/controls/ChordTile.h"
#include "ui/controls/Metrics.h"
#include "ui/controls/SongPainters.h"
#include "ui/controls/detail/SectionLaneMetrics.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace lane = detail::lane;

namespace
{

// Draws a section lane from back to front over the geometry's rectangles: background, bar and beat
// grid, grid stepper, open slots, the cadence goal, chord blocks with their lock, remove and grip
// marks, the playhead and a border. Painting reads the drag state and the selection: the chord
// being dragged is drawn faded in place, the selected chord is drawn last, and a drop ring marks
// the chord or slot under the pointer. paintOverChildren adds the snapped move preview and the
// tilted ghost that follows the pointer. dragImage renders that same ghost into an image sized to
// hold it at any tilt.
juce::Colour functionColourOf (int function)
{
    return ChordHeader::functionColour (static_cast<ChordHeader::Function> (function));
}

/** The small boxes on a block: darkened under white ink, lightened under dark ink. */
juce::Colour overlayFor (juce::Colour ink)
{
    // An exact match against white; any other ink gets the light overlay.
    return ink == juce::Colours::white ? juce::Colours::black.withAlpha (0.18f) : juce::Colours::white.withAlpha (0.45f);
}

juce::Colour tonicRing()
{
    // Looked up by key from the theme registry on every call.
    return ThemeRegistry::instance().resolve ("harmony.tonic");
}

void dashedRect (juce::Graphics& g, juce::Rectangle<float> r, float on, float off, float thickness)
{
    juce::Path outline;
    outline.addRectangle (r);
    juce::Path dashes;
    const float pattern[] = { on, off };
    // The rectangle's outline is turned into dash shapes of the given on and off lengths, then
    // filled.
    juce::PathStrokeType (thickness).createDashedStroke (dashes, outline, pattern, 2);
    g.fillPath (dashes);
}

juce::Rectangle<float> grown (juce::Rectangle<float> r, float by)
{
    // The position moves freely, but the size never goes below zero.
    return { r.getX() - by, r.getY() - by, std::max (r.getWidth() + 2.0f * by, 0.0f), std::max (r.getHeight() + 2.0f * by, 0.0f) };
}

juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float by)
{
    return { r.getX() + by, r.getY() + by, std::max (r.getWidth() - 2.0f * by, 0.0f), std::max (r.getHeight() - 2.0f * by, 0.0f) };
}

juce::Font symbolFont (float height)
{
    return getDefaultFont (height).boldened();
}

const char* goalName (int function)
{
    // Function 1 is Lift, 2 is Tension, and anything else is Home.
    switch (function)
    {
        case 1:
            return "Lift";
        case 2:
            return "Tension";
        default:
            return "Home";
    }
}

} // namespace

void SectionLane::paint (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("SectionLane::paint");
    g.fillAll (MUPColors::COLOR_WINDOW);
    // Painting runs back to front, so later layers cover earlier ones.
    paintGrid (g, gridBounds());
    if (showGridStepper)
        paintGridStepper (g);
    paintSlots (g);
    paintGoal (g);

    const int dragged = drag ? drag->sourceId : -1;
    // The dragged chord is never lifted to the top; it stays in order and is drawn faded instead.
    const auto* selected = selectedId != dragged ? section.findChord (selectedId) : nullptr;
    for (const auto& chord : section.chords)
    {
        if (&chord == selected)
            continue;
        const bool lifted = dragged >= 0 && chord.id == dragged;
        if (lifted)
        {
            // A layer, because every colour the block sets would replace a plain opacity.
            g.beginTransparencyLayer (0.35f);
            paintChord (g, chord, false);
            g.endTransparencyLayer();
            continue;
        }
        paintChord (g, chord, false);
        if (isDropTarget (chord))
            paintDropRing (g, chord);
    }
    // The selected chord last, so it is always on top.
    if (selected != nullptr)
    {
        paintChord (g, *selected, true);
        if (isDropTarget (*selected))
            paintDropRing (g, *selected);
    }

    // A negative or non-finite playhead is not drawn.
    if (playhead >= 0.0 && std::isfinite (playhead))
    {
        const auto l = layout();
        // Clamping the playhead to the total keeps the end on the last row. With 16 beats a row
        // and 32 in all, playhead 32 gives row 2, clamped to row 1, drawn at that row's right end.
        const int row = std::clamp ((int) std::min (playhead, (double) l.total) / l.beatsPerRow, 0, l.rows - 1);
        // A 3 px bar centred on the beat.
        const float x = lane::kMargin + l.beatWidth * (float) (playhead - row * l.beatsPerRow) - 1.5f;
        g.setColour (MUPColors::COLOR_TEXT);
        g.fillRect (x, lane::kFirstRowTop + lane::kRowPitch * (float) row, 3.0f, lane::kRowHeight);
    }

    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (getLocalBounds().toFloat(), 2.0f);
}

bool SectionLane::isDropTarget (const LaneChord& chord) const
{
    // True only when the pointer is inside, over this chord by chordAt, and this chord is not the
    // one being dragged.
    return drag && drag->pointerInside && chord.id != drag->sourceId && chordAt (drag->position) == &chord;
}

void SectionLane::paintDropRing (juce::Graphics& g, const LaneChord& chord) const
{
    g.setColour (tonicRing());
    for (const auto& segment : chordSegments (chord))
        g.drawRect (grown (segment, 5.0f), 3.0f);
}

void SectionLane::paintGrid (juce::Graphics& g, juce::Rectangle<float>) const
{
    MUP_TRACE_SCOPE ("SectionLane::paintGrid");
    // The bounds argument is unused; the layout is recomputed here.
    const auto l = layout();
    const float x0 = lane::kMargin;
    g.setFont (song::monoFont (10.0f, true));
    for (int row = 0; row < l.rows; ++row)
    {
        const float top = lane::kFirstRowTop + lane::kRowPitch * (float) row;
        // The beats in this row; the last row may be short. With 40 beats in rows of 16, row 2
        // holds 8.
        const int count = std::min (l.total - row * l.beatsPerRow, l.beatsPerRow);

        g.setColour (MUPColors::COLOR_TEXT.withAlpha (0.14f));
        for (int i = 1; i < count; ++i)
            if (i % SongSection::beatsPerBar != 0)
                g.fillRect (x0 + l.beatWidth * (float) i - 0.5f, top, 1.0f, lane::kRowHeight);

        g.setColour (MUPColors::COLOR_BORDER);
        g.fillRect (x0, top - 2.0f, l.innerWidth, 2.0f);
        // Closes a short last row at its final beat.
        if (row > 0 && count < l.beatsPerRow)
            g.fillRect (x0 + l.beatWidth * (float) count - 1.0f, top, 2.0f, lane::kRowHeight);

        if (count <= 0)
            continue;
        // Bar numbers are 1-based: row r starts at bar r * barsPerRow + 1.
        const int firstBar = row * l.barsPerRow + 1;
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.drawText (juce::String (firstBar), juce::Rectangle<float> (x0 + 5.0f, top - lane::kHeaderBand, 40.0f, lane::kHeaderBand),
                    juce::Justification::centredLeft, false);
        // Bar lines start at the second bar; a row's left edge gets only its number.
        for (int k = SongSection::beatsPerBar; k < count; k += SongSection::beatsPerBar)
        {
            const float x = x0 + l.beatWidth * (float) k;
            g.setColour (MUPColors::COLOR_BORDER);
            g.fillRect (x - 1.0f, top, 2.0f, lane::kRowHeight);
            g.setColour (MUPColors::COLOR_TEXT_DIM);
            g.drawText (juce::String (firstBar + k / SongSection::beatsPerBar), juce::Rectangle<float> (x + 5.0f, top - lane::kHeaderBand, 40.0f, lane::kHeaderBand),
                        juce::Justification::centredLeft, false);
        }
    }
}

void SectionLane::paintGridStepper (juce::Graphics& g) const
{
    const auto minus = gridMinusBounds();
    const auto l = layout();
    const auto labelFont = song::monoFont (10.0f, false);
    const float w = controls::stringWidth (labelFont, "Grid");
    // The label ends 8 px left of the minus button, with 4 px of padding beyond the text width.
    const juce::Rectangle<float> label { minus.getX() - 8.0f - (w + 4.0f), lane::kStepperTop, w + 4.0f, lane::kStepperButton };
    // Only where it stays clear of the first row's last bar number and of the goal's tag.
    const int barsShown = std::min (SongSection::clampBars (section.bars), l.barsPerRow);
    // The label must start past the last first-row bar number: that bar's start, (barsShown - 1)
    // bars in, plus 45 px for the number box's 5 px offset and 40 px width.
    if (label.getX() > lane::kMargin + l.beatWidth * (float) (SongSection::beatsPerBar * barsShown - SongSection::beatsPerBar) + 45.0f
        && ! label.intersects (goalTag().bounds))
    {
        g.setColour (MUPColors::COLOR_TEXT_DIM);
        g.setFont (labelFont);
        g.drawText ("Grid", label, juce::Justification::centredRight, false);
    }
    // The minus and plus buttons are enabled only when a smaller or larger step exists.
    song::drawGridStepper (g, minus, gridBoxBounds(), gridPlusBounds(), grids[(size_t) gridIndex].name, gridIndex > 0,
                           gridIndex < (int) grids.size() - 1, stepperHover);
}

void SectionLane::paintSlots (juce::Graphics& g) const
{
    MUP_TRACE_SCOPE ("SectionLane::paintSlots");
    const auto slots = section.openSlots();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto r = slotBounds (slots[i]);
        const auto inner = shrunk (r, 1.0f);
        // While dragging, each slot is filled and a bar in the dragged chord's colour rises from
        // its bottom. slotScores follows openSlots order and is guarded by its size.
        if (drag)
        {
            g.setColour (MUPColors::COLOR_SURFACE);
            g.fillRect (r);
            if (scoreSlot && i < slotScores.size())
            {
                // A 60 px slot scored 0.5 fills 30 px.
                const float h = r.getHeight() * slotScores[i];
                g.setColour (functionColourOf (drag->chord.function).withAlpha (0.65f));
                g.fillRect (r.getX(), r.getBottom() - h, r.getWidth(), h);
            }
        }

        // The outline styles are exclusive: the best slot while dragging, the marked slot (matched
        // exactly by start beat) while idle, and dashes otherwise.
        if (drag && (int) i == bestSlotIndex)
        {
            g.setColour (MUPColors::COLOR_BORDER);
            g.drawRect (r, 3.0f);
            song::drawTag (g, "BEST FIT", { r.getX(), r.getY() - 4.0f }, MUPColors::COLOR_TEXT, false);
        }
        else if (! drag && slots[i].start == markedSlot)
        {
            g.setColour (tonicRing());
            g.drawRect (inner, 3.0f);
        }
        else
        {
            g.setColour (MUPColors::COLOR_TEXT_DIM.withAlpha (drag ? 1.0f : 0.8f));
            dashedRect (g, inner, 6.0f, 4.0f, 2.0f);
        }

        // Uses the same enlarged catch area as slotAt, so the ring matches what a drop would hit.
        if (drag && drag->pointerInside && r.expanded (lane::kSlotCatchX, lane::kSlotCatchY).contains (drag->position))
        {
            g.setColour (tonicRing());
            g.drawRect (grown (r, 5.0f), 3.0f);
        }
    }
}

SectionLane::GoalTag SectionLane::goalTag() const
{
    if (section.goal == 0)
        return {};
    // Goal 2 maps to function 1, goal 3 to function 2, and any other non-zero goal to 0, the same
    // mapping paintGoal uses.
    const int function = section.goal == 2 ? 1 : section.goal == 3 ? 2
                                                                   : 0;
    GoalTag tag;
    tag.text = "ENDS " + juce::String (goalName (function)).toUpperCase();
    if (section.goalLabel.isNotEmpty())
        tag.text << "  " << section.goalLabel;

    // The section's last bar, first segment only, found by asking spans for its final beatsPerBar
    // beats.
    const auto lastBar = spans (section.totalBeats() - SongSection::beatsPerBar, SongSection::beatsPerBar, 0.0f, 0.0f).front();
    tag.anchor = { lastBar.getRight(), lastBar.getY() - 1.0f };
    // Over the first row the tag's place is the stepper's: it stands left of the stepper instead,
    // beside the goal's dashes, rather than hide the grid the edits snap to.
    if (showGridStepper && lastBar.getY() < lane::kFirstRowTop + lane::kRowPitch / 2.0f)
        tag.anchor.x = std::min (tag.anchor.x, gridMinusBounds().getX() - 8.0f);
    const float width = controls::stringWidth (song::monoFont (10.0f, true).withExtraKerningFactor (0.1f), tag.text) + 12.0f;
    // The tag is 16 px tall, ends at the anchor, and is the text width plus 12 px wide.
    // paintGridStepper tests these bounds to hide its label.
    tag.bounds = { tag.anchor.x - width, tag.anchor.y - 16.0f, width, 16.0f };
    return tag;
}

void SectionLane::paintGoal (juce::Graphics& g) const
{
    if (section.goal == 0)
        return;
    const int function = section.goal == 2 ? 1 : section.goal == 3 ? 2
                                                                   : 0;
    const auto colour = functionColourOf (function);
    const auto r = spans (section.totalBeats() - SongSection::beatsPerBar, SongSection::beatsPerBar, 0.0f, 0.0f).front();
    g.setColour (colour);
    // The dashes sit 1.5 px inside the bar's sides, 3.5 px below its top and 1.5 px above its
    // bottom.
    dashedRect (g, { r.getX() + 1.5f, r.getY() + 3.5f, std::max (r.getWidth() - 3.0f, 0.0f), std::max (r.getHeight() - 5.0f, 0.0f) }, 7.0f,
                5.0f, 3.0f);
    const auto tag = goalTag();
    song::drawTag (g, tag.text, tag.anchor, colour, true);
}

void SectionLane::paintChord (juce::Graphics& g, const LaneChord& chord, bool selected) const
{
    const auto segments = chordSegments (chord);
    for (const auto& segment : segments)
        paintBlock (g, chord, segment, selected, selected);

    const auto ink = ChordTile::inkFor (functionColourOf (chord.function));
    const auto overlay = overlayFor (ink);

    const auto lock = lockBounds (chord);
    if (! lock.isEmpty())
    {
        // A locked chord gets a near-black box with a white padlock; an unlocked one gets the
        // overlay and an ink padlock.
        g.setColour (chord.locked ? juce::Colour (0xff121212) : overlay);
        g.fillRect (lock);
        g.setColour (ink);
        g.drawRect (lock, 1.5f);
        controls::drawPadlock (g,
                               { lock.getX() + 5.0f, lock.getY() + 4.0f, std::max (lock.getWidth() - 10.0f, 0.0f),
                                 std::max (lock.getHeight() - 8.0f, 0.0f) },
                               chord.locked, chord.locked ? juce::Colours::white : ink);
    }

    const auto x = removeBounds (chord);
    g.setColour (overlay);
    g.fillRect (x);
    g.setColour (ink);
    g.drawRect (x, 1.5f);
    // The two diagonals cross between 6 and 14 px inside the 20 px remove box.
    g.drawLine (x.getX() + 6.0f, x.getY() + 6.0f, x.getX() + 14.0f, x.getY() + 14.0f, 1.8f);
    g.drawLine (x.getX() + 14.0f, x.getY() + 6.0f, x.getX() + 6.0f, x.getY() + 14.0f, 1.8f);

    const auto s = segments.back();
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    // A dark line at the grip zone's left edge, then short ticks every 5 px fill the 7.5 px strip
    // to its right.
    g.fillRect (s.getRight() - 9.0f, s.getY(), 1.5f, s.getHeight());
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    for (float y = s.getY() + 4.0f; y < s.getBottom() - 2.0f; y += 5.0f)
        g.fillRect (s.getRight() - 7.5f, y, 7.5f, 2.0f);
}

void SectionLane::paintBlock (juce::Graphics& g, const LaneChord& chord, juce::Rectangle<float> r, bool selected, bool lifted)
{
    MUP_TRACE_SCOPE ("SectionLane::paintBlock");
    const auto fill = functionColourOf (chord.function);
    const auto ink = ChordTile::inkFor (fill);

    if (lifted)
    {
        g.setColour (MUPColors::COLOR_BORDER);
        // The shadow is offset 4 px right and down beneath the block.
        g.fillRect (r.translated (4.0f, 4.0f));
    }
    g.setColour (fill);
    g.fillRect (r);
    g.setColour (MUPColors::COLOR_BORDER);
    g.drawRect (r, 2.0f);
    const auto inner = shrunk (r, 2.0f);
    if (selected)
        g.drawRect (inner, 1.5f);

    juce::Graphics::ScopedSaveState state (g);
    // Text is clipped to the block's inner area, so a long symbol is cut rather than spilling out.
    g.reduceClipRegion (inner.toNearestInt());
    g.setColour (ink);
    const float textWidth = std::max (r.getWidth() - 16.0f, 0.0f);
    // Room is the height less 12 px of padding. The symbol takes up to 24 px and the roman numeral
    // the rest, up to 16. A 40 px block gives room 28, symbol 24 and roman 4.
    const float room = std::max (r.getHeight() - 12.0f, 0.0f);
    const float symbolHeight = std::min (room, 24.0f);
    g.setFont (symbolFont (22.0f));
    g.drawText (chord.symbol, juce::Rectangle<float> (r.getX() + 8.0f, r.getY() + 6.0f, textWidth, symbolHeight), juce::Justification::centredLeft,
                false);
    g.setFont (song::monoFont (12.0f, false));
    g.drawText (chord.roman, juce::Rectangle<float> (r.getX() + 8.0f, r.getY() + 6.0f + symbolHeight, textWidth, std::min (room - symbolHeight, 16.0f)),
                juce::Justification::centredLeft, false);
}

juce::Rectangle<float> SectionLane::ghostBox (const LaneChord& chord, juce::Point<float> p)
{
    const float w = std::max (controls::stringWidth (symbolFont (20.0f), chord.symbol), controls::stringWidth (song::monoFont (11.0f, false), chord.roman))
                    + 24.0f;
    // Centred across p, reaching 29 px above and 17 px below, and as wide as the wider text plus
    // 24 px.
    return { p.x - w / 2.0f, p.y - 29.0f, w, 46.0f };
}

void SectionLane::paintGhost (juce::Graphics& g, const LaneChord& chord, juce::Point<float> p)
{
    const auto box = ghostBox (chord, p);
    juce::Graphics::ScopedSaveState state (g);
    // Tilted about the box's own centre, so the ghost stays centred on the pointer.
    g.addTransform (juce::AffineTransform::rotation (lane::kGhostTilt, box.getCentreX(), box.getCentreY()));
    paintBlock (g, chord, box, false, true);
}

void SectionLane::paintOverChildren (juce::Graphics& g)
{
    MUP_TRACE_SCOPE ("SectionLane::paintOverChildren");
    if (! drag || drag->sourceId < 0)
        return;

    const auto* under = chordAt (drag->position);
    // The preview shows only over the grid on empty space or over the source chord itself; over
    // another chord, that chord's drop ring shows instead.
    if (drag->pointerInside && gridBounds().contains (drag->position) && (under == nullptr || under->id == drag->sourceId))
    {
        const auto* source = section.findChord (drag->sourceId);
        if (const auto target = moveTarget (drag->position, drag->sourceId); target && source != nullptr)
        {
            g.setColour (tonicRing());
            for (const auto& span : spans (*target, source->length, lane::kChordInsetX, lane::kChordInsetY))
                dashedRect (g, span, 5.0f, 4.0f, 3.0f);
        }
    }
    paintGhost (g, drag->chord, drag->position);
}

juce::ScaledImage SectionLane::dragImage (const LaneChord& chord, float scale)
{
    // Non-finite scales use 1, and others are held to 0.25..8.
    const float s = std::isfinite (scale) ? std::clamp (scale, 0.25f, 8.0f) : 1.0f;
    const auto box = ghostBox (chord, {});
    // The ghost is built around the origin, and the image is twice its farthest extent plus 14 px
    // on each side, so the tilted box fits once centred. An 80 px wide box gives width 2 * (40 +
    // 14) = 108, and height 2 * (29 + 14) = 86.
    const float w = (float) juce::roundToInt (2.0f * (std::abs (box.getX()) + 14.0f));
    const float h = (float) juce::roundToInt (2.0f * (std::max (std::abs (box.getY()), box.getBottom()) + 14.0f));
    juce::Image image (juce::Image::ARGB, std::max (juce::roundToInt (s * w), 1), std::max (juce::roundToInt (s * h), 1), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (s));
        // The scale transform comes first, so painting uses unscaled coordinates, centred in the
        // image.
        paintGhost (g, chord, { w / 2.0f, h / 2.0f });
    }
    return { image, s };
}

} // namespace mup::ui
