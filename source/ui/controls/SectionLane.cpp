// The section lane component: its state and setters, the mouse gestures that edit the section
// (edge edits, moves, swaps, lock, remove, grid stepper and menu), drops from chord tiles, and the
// lane-chord drag descriptions.
#include "ui/controls/SectionLane.h"

#include "theme/MupUiTrace.h"
#include "ui/controls/detail/PopupClick.h"
#include "ui/controls/detail/SectionLaneMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace mup::ui
{

namespace lane = detail::lane;

namespace
{

// Beat positions are doubles, so equality and "no change" checks use the section's tolerance
// instead of ==.
constexpr double kTolerance = SongSection::tolerance;

// Compares every field, including id and lock, so a change in any of them counts as a different
// section.
bool sameChord (const LaneChord& a, const LaneChord& b)
{
    return a.id == b.id && a.start == b.start && a.length == b.length && a.symbol == b.symbol && a.roman == b.roman
           && a.function == b.function && a.tension == b.tension && a.locked == b.locked;
}

bool sameSection (const SongSection& a, const SongSection& b)
{
    // The four-iterator form of std::equal also treats chord lists of different lengths as
    // unequal.
    return a.name == b.name && a.bars == b.bars && a.goal == b.goal && a.goalLabel == b.goalLabel
           && std::equal (a.chords.begin(), a.chords.end(), b.chords.begin(), b.chords.end(), sameChord);
}

/** Calls a callback through a copy: the owner may replace it, or delete the lane, while it runs. */
template <typename Callback, typename... Args>
void call (const Callback& callback, Args&&... args)
{
    if (callback)
    {
        const auto copy = callback;
        copy (std::forward<Args> (args)...);
    }
}

} // namespace

// The grids start from the default list and the snapshot from the empty default section; mouseDown
// overwrites the snapshot before it is ever restored.
SectionLane::SectionLane()
    : grids (defaultLaneGrids())
    , snapshot (section)
{
    // Escape abandons a gesture and Delete removes the selected chord, so a press takes the focus.
    setWantsKeyboardFocus (true);
}

SectionLane::~SectionLane() = default;

//==============================================================================

juce::var SectionLane::dragDescription (const LaneChord& chord)
{
    // The var holds the dynamic object by reference count, so the returned description owns it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("mupLaneChord", true);
    object->setProperty ("symbol", chord.symbol);
    object->setProperty ("roman", chord.roman);
    object->setProperty ("function", chord.function);
    // The tension is stored as a double because var has no float type; chordFromDescription
    // narrows it back with a range check.
    object->setProperty ("tension", (double) chord.tension);
    object->setProperty ("length", chord.length);
    return juce::var (object);
}

std::optional<LaneChord> SectionLane::chordFromDescription (const juce::var& description)
{
    auto* object = description.getDynamicObject();
    // A missing marker property reads as a void var, which converts to false, so foreign
    // descriptions are rejected here.
    if (object == nullptr || ! (bool) object->getProperty ("mupLaneChord"))
        return std::nullopt;

    LaneChord chord;
    chord.symbol = object->getProperty ("symbol").toString();
    chord.roman = object->getProperty ("roman").toString();

    // A description can come from anywhere in the process. Numbers are read as doubles and
    // clamped before they are narrowed, and a value that is no finite number counts as missing:
    // it would poison the lane's arithmetic.
    const double function = object->getProperty ("function");
    // The value is clamped and then truncated: 2.7 becomes 2, -5 becomes 0 and NaN becomes 0.
    chord.function = std::isfinite (function) ? (int) std::clamp (function, 0.0, 3.0) : 0;
    const double tension = object->getProperty ("tension");
    // A finite double outside the float range would become infinite when narrowed, so it also
    // counts as missing.
    const bool tensionFits = std::isfinite (tension) && std::abs (tension) <= (double) std::numeric_limits<float>::max();
    chord.tension = tensionFits ? (float) tension : 0.0f;
    const double length = object->getProperty ("length");
    // The length has a floor of one beat: 0.25 becomes 1 and infinity becomes 1.
    chord.length = std::isfinite (length) ? std::max (length, 1.0) : 1.0;
    return chord;
}

//==============================================================================

void SectionLane::setSection (const SongSection& newSection)
{
    MUP_TRACE_SCOPE ("SectionLane::setSection");
    auto incoming = newSection;
    // Works on a copy so the clamped bar count is in place before the comparison with the current
    // section.
    incoming.bars = SongSection::clampBars (incoming.bars);

    // An edit in progress works on a snapshot of the old section and would put it back at the
    // next mouse move, so a different section ends the gesture; an identical one leaves it be.
    const bool ownGesture = mouseMode != MouseMode::idle || (drag && drag->sourceId >= 0);
    if (ownGesture && ! sameSection (incoming, section))
    {
        edit.reset();
        mouseMode = MouseMode::idle;
        pressedId = -1;
        grabOffset = 0.0;
        if (drag && drag->sourceId >= 0)
            drag.reset();
    }

    section = std::move (incoming);
    // The selection is dropped when the new section has no chord with the selected id.
    if (section.findChord (selectedId) == nullptr)
        selectedId = -1;

    // The open slots may have changed under a chord dragged in from outside: score them again.
    if (drag)
        rebuildSlotScores();
    else
    {
        slotScores.clear();
        bestSlotIndex = -1;
    }
    repaint();
}

void SectionLane::setSelectedChord (int id)
{
    selectedId = section.findChord (id) != nullptr ? id : -1;
    repaint();
}

void SectionLane::setPlayhead (double beats)
{
    if (beats == playhead)
        return;
    playhead = beats;
    repaint();
}

void SectionLane::setMarkedSlot (int startBeat)
{
    if (startBeat == markedSlot)
        return;
    markedSlot = startBeat;
    repaint();
}

void SectionLane::setGrids (std::vector<LaneGrid> newGrids)
{
    if (newGrids.empty())
        return;
    grids = std::move (newGrids);
    // The index is clamped into the new list without notifying: index 4 with three grids becomes
    // 2.
    gridIndex = std::clamp (gridIndex, 0, (int) grids.size() - 1);
    repaint();
}

void SectionLane::setGridIndex (int index, juce::NotificationType notification)
{
    // Any notification type other than dontSendNotification reports the change; the index is
    // clamped first.
    changeGridIndex (std::clamp (index, 0, (int) grids.size() - 1), notification != juce::dontSendNotification);
}

void SectionLane::changeGridIndex (int index, bool notify)
{
    // An unchanged index neither repaints nor reports.
    if (index == gridIndex)
        return;
    gridIndex = index;
    repaint();
    if (notify)
        call (onGridChange, index);
}

void SectionLane::setShowGridStepper (bool show)
{
    if (show == showGridStepper)
        return;
    showGridStepper = show;
    // Hover is reset because the stepper's rectangles come and go with its visibility.
    stepperHover = 0;
    repaint();
}

void SectionLane::beginDrag (LaneChord chord, int sourceId)
{
    // The position starts at its default; the mouse and drag handlers set it on their next event.
    drag = DragState { std::move (chord), sourceId, {}, true };
    rebuildSlotScores();
    repaint();
}

void SectionLane::rebuildSlotScores()
{
    slotScores.clear();
    bestSlotIndex = -1;
    if (! drag)
        return;
    for (const auto& slot : section.openSlots())
    {
        // Without a scoring function every slot scores 0; NaN becomes 0 and other scores are
        // clamped to 0..1, one entry per open slot in slot order.
        const float score = scoreSlot ? scoreSlot (drag->chord, slot.start, slot.length) : 0.0f;
        slotScores.push_back (std::isnan (score) ? 0.0f : std::clamp (score, 0.0f, 1.0f));
    }
    bestSlotIndex = bestSlot (drag->chord);
}

void SectionLane::endDrag()
{
    drag.reset();
    slotScores.clear();
    bestSlotIndex = -1;
    repaint();
}

void SectionLane::changed()
{
    repaint();
    call (onChange);
}

bool SectionLane::dropAt (juce::Point<float> p, const LaneChord& dropped, int sourceId)
{
    auto* source = sourceId >= 0 ? section.findChord (sourceId) : nullptr;
    // The slots are copied before the section is modified, so slot indices from slotAt stay valid
    // for this call.
    const auto slots = section.openSlots();
    const int slot = slotAt (p);
    // chordAt returns a const pointer into section.chords, and the edits below write through it
    // into the section.
    auto* target = const_cast<LaneChord*> (chordAt (p));

    // An outside chord on an open slot takes the slot's start and length; the dropped length is
    // ignored and a fresh id is assigned.
    if (source == nullptr && slot >= 0)
    {
        LaneChord chord;
        chord.id = nextId();
        chord.start = slots[(size_t) slot].start;
        chord.length = slots[(size_t) slot].length;
        chord.symbol = dropped.symbol;
        chord.roman = dropped.roman;
        chord.function = dropped.function;
        chord.tension = dropped.tension;
        section.chords.push_back (chord);
        selectedId = chord.id;
        return true;
    }

    if (target != nullptr && target != source)
    {
        // The content is copied first because the source's fields are overwritten next. Only
        // symbol, roman, function and tension move; each chord keeps its id, place, length and
        // lock.
        const auto content = source != nullptr ? *source : dropped;
        if (source != nullptr)
        {
            source->symbol = target->symbol;
            source->roman = target->roman;
            source->function = target->function;
            source->tension = target->tension;
        }
        target->symbol = content.symbol;
        target->roman = content.roman;
        target->function = content.function;
        target->tension = content.tension;
        selectedId = target->id;
        return true;
    }

    // An outside chord that lands on neither a slot nor a chord changes nothing.
    if (source == nullptr)
        return false;

    if (gridBounds().contains (p))
    {
        const auto moveTo = moveTarget (p, sourceId);
        // There is no move when moveTarget finds no legal start or the start would stay within
        // tolerance of where it is.
        if (! moveTo || std::abs (*moveTo - source->start) < kTolerance)
            return false;
        source->start = *moveTo;
        selectedId = sourceId;
        return true;
    }

    // A drop inside the lane but outside the grid, such as on the header band or a margin, is
    // ignored.
    if (getLocalBounds().toFloat().contains (p))
        return false;

    // Dragged out of the lane: the user threw the chord away.
    removeChord (sourceId);
    return true;
}

void SectionLane::removeChord (int id)
{
    auto& chords = section.chords;
    // Erase-remove deletes every chord with the id and does nothing when none has it.
    chords.erase (std::remove_if (chords.begin(), chords.end(), [id] (const LaneChord& c) { return c.id == id; }), chords.end());
    if (selectedId == id)
        selectedId = -1;
}

//==============================================================================

void SectionLane::mouseMove (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("SectionLane::mouseMove");
    const auto p = e.position;
    // Hover codes: 0 none, 1 minus, 2 box, 3 plus; they are only computed while the stepper is
    // shown.
    int hover = 0;
    if (showGridStepper)
        hover = gridMinusBounds().contains (p) ? 1 : gridBoxBounds().contains (p) ? 2
                                                 : gridPlusBounds().contains (p)  ? 3
                                                                                  : 0;
    if (hover != stepperHover)
    {
        stepperHover = hover;
        repaint();
    }

    // Cursor priority follows the press order in mouseDown: stepper, then edge, then chord body.
    if (hover != 0)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (edgeAt (p))
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (chordAt (p) != nullptr)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void SectionLane::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    if (stepperHover != 0)
    {
        stepperHover = 0;
        repaint();
    }
}

void SectionLane::mouseDown (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("SectionLane::mouseDown");
    const auto p = e.position;
    // Every press starts from a clean gesture state, so a gesture left over from a missed mouseUp
    // cannot carry on.
    mouseMode = MouseMode::idle;
    pressedId = -1;
    edit.reset();
    grabOffset = 0.0;

    if (showGridStepper)
    {
        if (gridMinusBounds().contains (p) || gridPlusBounds().contains (p))
        {
            // The index is clamped, so minus at index 0 stays 0, and changeGridIndex then returns
            // without reporting.
            const int step = gridMinusBounds().contains (p) ? -1 : 1;
            changeGridIndex (std::clamp (gridIndex + step, 0, (int) grids.size() - 1), true);
            return;
        }
        if (gridBoxBounds().contains (p))
        {
            showGridMenu();
            return;
        }
    }

    const auto* chord = chordAt (p);
    const auto edge = edgeAt (p);
    // The lock and remove boxes on a chord take precedence over an edge under the same point.
    const bool onChordBox = chord != nullptr && (lockBounds (*chord).contains (p) || removeBounds (*chord).contains (p));
    if (edge && ! onChordBox)
    {
        // When ChordEdit::begin refuses the edge, the press falls through to the chord handling
        // below.
        if (auto started = ChordEdit::begin (section, edge->first, edge->second, gridBeats()))
        {
            edit = started;
            // Each drag step restores this snapshot and applies the edit again, so steps never
            // accumulate.
            snapshot = section;
            lastEditValue = started->origin;
            pressedId = edge->second;
            mouseMode = MouseMode::edgeEdit;
            return;
        }
    }

    if (chord != nullptr)
    {
        const auto pressed = *chord;
        // A secondary click is treated as a context request only when onChordContext is set;
        // otherwise it continues as a left press.
        if (detail::isSecondaryClick (e.mods) && onChordContext)
        {
            selectedId = pressed.id;
            repaint();
            call (onChordContext, pressed);
            return;
        }
        if (lockBounds (pressed).contains (p))
        {
            // Toggles the lock in place through the pointer into section.chords.
            const_cast<LaneChord*> (chord)->locked = ! pressed.locked;
            changed();
            return;
        }
        if (! removeBounds (pressed).contains (p))
        {
            pressedId = pressed.id;
            mouseMode = MouseMode::chordPressed;
            // The grab offset keeps the pointer the same number of beats from the chord's start
            // during a move.
            grabOffset = beatPos (p) - pressed.start;
            return;
        }
        removeChord (pressed.id);
        changed();
        return;
    }

    // A press on empty space clears the selection before any slot is handled.
    if (selectedId != -1)
    {
        selectedId = -1;
        repaint();
    }
    const int slot = slotAt (p);
    if (slot >= 0)
    {
        // The slot is copied out of the temporary list before it is handed to the callback.
        const auto clicked = section.openSlots()[(size_t) slot];
        setMarkedSlot (clicked.start);
        call (onSlotClick, clicked);
    }
}

void SectionLane::mouseDrag (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("SectionLane::mouseDrag");
    if (mouseMode == MouseMode::edgeEdit && edit)
    {
        const double g = gridBeats();
        // Snaps to the grid and clamps: with g = 0.5 a position of 3.3 beats rounds to 3.5.
        // std::max keeps the range valid when hi is below lo, collapsing it to lo.
        const double v = std::clamp (g * std::round (beatPos (e.position) / g), edit->lo, std::max (edit->lo, edit->hi));
        // Moves that snap to the same value skip the restore-and-apply and the repaint.
        if (std::abs (v - lastEditValue) < kTolerance)
            return;
        lastEditValue = v;
        section = snapshot;
        edit->apply (section, v);
        repaint();
        return;
    }

    if (mouseMode != MouseMode::chordPressed)
        return;
    const auto* pressed = section.findChord (pressedId);
    if (pressed == nullptr)
        return;
    if (! drag)
    {
        // Until the pointer travels the threshold no drag begins, so a short press still ends as a
        // click in mouseUp.
        if (e.getDistanceFromDragStart() < lane::kMoveThreshold)
            return;
        beginDrag (*pressed, pressedId);
    }
    drag->position = e.position;
    drag->pointerInside = getLocalBounds().toFloat().contains (e.position);
    repaint();
}

void SectionLane::mouseUp (const juce::MouseEvent& e)
{
    MUP_TRACE_SCOPE ("SectionLane::mouseUp");
    const auto mode = mouseMode;
    // The mode and pressed id are reset before any callback runs, so a callback sees an idle lane.
    mouseMode = MouseMode::idle;
    const int pressed = pressedId;
    pressedId = -1;

    if (mode == MouseMode::edgeEdit && edit)
    {
        const double origin = edit->origin;
        edit.reset();
        repaint();
        // The change is reported only when the final value differs from where the edge began.
        if (std::abs (lastEditValue - origin) >= kTolerance)
            call (onChange);
        return;
    }

    if (mode == MouseMode::chordPressed && drag)
    {
        // The drag state is copied because endDrag clears it before dropAt needs it.
        const auto state = *drag;
        endDrag();
        const bool moved = dropAt (e.position, state.chord, state.sourceId);
        grabOffset = 0.0;
        if (moved)
            changed();
        return;
    }

    // A press that never became a drag is a click: it selects the chord and clears the marked
    // slot.
    if (mode == MouseMode::chordPressed)
    {
        if (const auto* chord = section.findChord (pressed))
        {
            const auto clicked = *chord;
            selectedId = clicked.id;
            markedSlot = -1;
            repaint();
            call (onChordClick, clicked);
        }
    }
}

bool SectionLane::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        // With nothing to abandon, Escape is left unhandled so it reaches other key listeners.
        if (mouseMode == MouseMode::idle && ! (drag && drag->sourceId >= 0))
            return false;
        cancelGesture();
        return true;
    }
    // Deletion is refused mid-gesture so it cannot pull a chord out from under an edit or move.
    if ((key == juce::KeyPress::deleteKey || key == juce::KeyPress::backspaceKey) && mouseMode == MouseMode::idle
        && section.findChord (selectedId) != nullptr)
    {
        removeChord (selectedId);
        changed();
        return true;
    }
    return false;
}

void SectionLane::cancelGesture()
{
    // Only an edge edit has changed the section; a move applies nothing until the drop, so there
    // is nothing to restore.
    if (mouseMode == MouseMode::edgeEdit && edit)
        section = snapshot;
    edit.reset();
    // A drag coming from outside is left alone; its own exit or drop ends it.
    if (drag && drag->sourceId >= 0)
    {
        drag.reset();
        slotScores.clear();
        bestSlotIndex = -1;
    }
    mouseMode = MouseMode::idle;
    pressedId = -1;
    grabOffset = 0.0;
    repaint();
}

void SectionLane::showGridMenu()
{
    juce::PopupMenu menu;
    for (size_t i = 0; i < grids.size(); ++i)
        menu.addItem ((int) i + 1, grids[i].name, true, (int) i == gridIndex);

    const auto area = localAreaToGlobal (gridBoxBounds().getSmallestIntegerContainer());
    // The menu outlives nothing it must not: its answer arrives later and finds the lane gone
    // when its owner deleted it meanwhile.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (area).withMinimumWidth (area.getWidth()),
                        [safe = juce::Component::SafePointer<SectionLane> (this)] (int result) {
                            auto* lane = safe.getComponent();
                            if (lane == nullptr || result < 1)
                                return;
                            // The result is clamped to the current grid count in case the list
                            // shrank while the menu was open.
                            lane->changeGridIndex (std::min (result, (int) lane->grids.size()) - 1, true);
                        });
}

//==============================================================================

bool SectionLane::isInterestedInDragSource (const SourceDetails& details)
{
    return chordFromDescription (details.description).has_value();
}

void SectionLane::itemDragEnter (const SourceDetails& details)
{
    // Outside chords are shown with source id -1, so dropAt treats them as new content.
    if (auto chord = chordFromDescription (details.description))
        beginDrag (std::move (*chord), -1);
    if (drag)
        drag->position = details.localPosition.toFloat();
}

void SectionLane::itemDragMove (const SourceDetails& details)
{
    if (! drag)
        return;
    drag->position = details.localPosition.toFloat();
    drag->pointerInside = true;
    repaint();
}

void SectionLane::itemDragExit (const SourceDetails&)
{
    endDrag();
}

void SectionLane::itemDropped (const SourceDetails& details)
{
    const auto chord = chordFromDescription (details.description);
    // The drag display is cleared whether or not the drop changes anything; onChange is reported
    // only when it does.
    endDrag();
    if (chord && dropAt (details.localPosition.toFloat(), *chord, -1))
        changed();
}

} // namespace mup::ui
