// Section lane geometry: rows of bars, the rectangles of chords, slots and their edge zones, and
// the hit tests and move targets built on them.
#include "ui/controls/SectionLane.h"

#include "ui/controls/detail/SectionLaneMetrics.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

namespace lane = detail::lane;

namespace
{

// Maps a section's beats onto rows of bars that fit the control's width, and maps pointer
// positions back onto beats. layout() is recomputed from the current width and bar count on every
// call, and every rectangle and hit test here reads it, so painting and pointer handling agree as
// long as both go through it. spans() turns a beat range into one rectangle per row it crosses.
// The chord, slot, remove, lock, grip and edge-zone rectangles are all cut from those spans.
// moveTarget snaps a pointer to the grid, clamps it to the range ChordEdit allows, and refuses any
// place that overlaps another chord.
constexpr double kTol = SongSection::tolerance;

/** Bars a row of this width holds: each needs 104 pixels, and a row holds at most eight. */
int maxBarsPerRow (int width)
{
    // A width too narrow for one bar plus 4 px of padding still gets one bar, so a row count never
    // divides by zero.
    if (width < lane::kMinBarWidth + 4)
        return 1;
    // With 104-pixel bars, a width of 500 gives (500 - 4) / 104 = 4 bars.
    return std::min ((width - 4) / lane::kMinBarWidth, lane::kMaxBarsPerRow);
}

/** A strip of `s`'s rows from `x`, `width` wide. */
juce::Rectangle<float> withEnds (juce::Rectangle<float> s, float x, float width)
{
    return { x, s.getY(), width, s.getHeight() };
}

} // namespace

// Bars are clamped first. barsPerRow never exceeds the section's bars, so a two-bar section
// stretches its two bars across the full width.
SectionLane::Layout SectionLane::layout() const
{
    Layout l;
    const int bars = SongSection::clampBars (section.bars);
    l.total = SongSection::beatsPerBar * bars;
    l.rows = rowsFor (bars, getWidth());
    l.barsPerRow = std::min (bars, maxBarsPerRow (getWidth()));
    l.beatsPerRow = SongSection::beatsPerBar * l.barsPerRow;
    // Clamped at zero, so a control narrower than its margins gets a zero beat width, which
    // beatPos and beatAt test for.
    l.innerWidth = std::max ((float) getWidth() - 2.0f * lane::kMargin, 0.0f);
    // The max guards the division when beatsPerRow is zero.
    l.beatWidth = l.innerWidth / (float) std::max (l.beatsPerRow, 1);
    return l;
}

int SectionLane::rowsFor (int bars, int width)
{
    const int count = SongSection::clampBars (bars);
    const int perRow = maxBarsPerRow (width);
    if (count <= perRow)
        return 1;
    // Ceiling division: 10 bars at 4 per row gives (10 + 3) / 4 = 3 rows, the last holding 2 bars.
    return (count + perRow - 1) / perRow;
}

int SectionLane::heightFor (int bars, int width)
{
    return rowsFor (bars, width) * (int) lane::kRowPitch + 2 * (int) lane::kMargin;
}

int SectionLane::minimumWidth() const
{
    // The width at which the first row's bars fit at their minimum width, counting at most the
    // per-row cap of bars.
    return std::min (SongSection::clampBars (section.bars), lane::kMaxBarsPerRow) * lane::kMinBarWidth + 2 * (int) lane::kMargin;
}

int SectionLane::rowCount() const
{
    // Each of these accessors rebuilds the whole layout, so calling them in a loop repeats that
    // work.
    return layout().rows;
}

int SectionLane::barsPerRow() const
{
    return layout().barsPerRow;
}

int SectionLane::beatsPerRow() const
{
    return layout().beatsPerRow;
}

float SectionLane::beatWidth() const
{
    return layout().beatWidth;
}

juce::Rectangle<float> SectionLane::rowGrid (int row) const
{
    // Rows sit kRowPitch apart from kFirstRowTop. The row index is not range-checked.
    return { lane::kMargin, lane::kFirstRowTop + lane::kRowPitch * (float) row, layout().innerWidth, lane::kRowHeight };
}

juce::Rectangle<float> SectionLane::gridBounds() const
{
    const auto l = layout();
    // The height runs from the first row's top to the last row's bottom, excluding the pitch gap
    // below the last row.
    return { lane::kMargin, lane::kFirstRowTop, l.innerWidth, lane::kRowPitch * (float) (l.rows - 1) + lane::kRowHeight };
}

double SectionLane::gridBeats() const
{
    // Indexes grids by gridIndex with no bound check. A non-finite step falls back to one beat,
    // and any other step is raised to at least kSmallestGrid.
    const double beats = grids[(size_t) gridIndex].beats;
    return std::isfinite (beats) ? std::max (beats, lane::kSmallestGrid) : 1.0;
}

juce::Rectangle<float> SectionLane::gridPlusBounds() const
{
    if (! showGridStepper)
        return {};
    // The stepper is laid out right to left: plus at the inner right edge less the gap, then the
    // box left of it, then minus. Each rectangle is empty while the stepper is hidden.
    return { lane::kMargin + layout().innerWidth - lane::kStepperRightGap - lane::kStepperButton, lane::kStepperTop, lane::kStepperButton, lane::kStepperButton };
}

juce::Rectangle<float> SectionLane::gridBoxBounds() const
{
    if (! showGridStepper)
        return {};
    return { gridPlusBounds().getX() - lane::kStepperBox, lane::kStepperTop, lane::kStepperBox, lane::kStepperButton };
}

juce::Rectangle<float> SectionLane::gridMinusBounds() const
{
    if (! showGridStepper)
        return {};
    return { gridBoxBounds().getX() - lane::kStepperButton, lane::kStepperTop, lane::kStepperButton, lane::kStepperButton };
}

std::vector<juce::Rectangle<float>> SectionLane::spans (double start, double length, float h, float v) const
{
    const auto l = layout();
    std::vector<juce::Rectangle<float>> result;
    // The length is raised to at least kSmallestGrid so a zero-length item still spans something,
    // and a negative start is moved to beat 0.
    const double end = start + std::max (length, lane::kSmallestGrid);
    double pos = std::max (start, 0.0);
    // A position beyond the section draws nothing rather than rows that do not exist.
    if (std::isfinite (pos) && std::isfinite (end))
    {
        // One pass per row the range crosses, stopping at the section's total so no row beyond it
        // is produced.
        while (pos < end && pos < (double) l.total)
        {
            // The int cast truncates: with 16 beats a row, pos 20.5 lands in row 1, whose rowStart
            // is 16.
            const int row = (int) pos / l.beatsPerRow;
            const double rowStart = (double) (row * l.beatsPerRow);
            const double rowEnd = rowStart + l.beatsPerRow;
            const double segEnd = std::min (end, rowEnd);

            // When h > 0, a segment end that meets a row edge (or the section's end) uses
            // kEndInset instead of h, so blocks are inset alike at row edges while interior ends
            // keep h. With h == 0 both ends get 0.
            const float left = (h > 0.0f && pos <= rowStart + kTol) ? lane::kEndInset : h;
            const float right = (h > 0.0f && segEnd >= std::min ((double) l.total, rowEnd) - kTol) ? lane::kEndInset : h;
            const float x = lane::kMargin + l.beatWidth * (float) (pos - rowStart) + left;
            const float y = lane::kFirstRowTop + lane::kRowPitch * (float) row + v;
            // Never narrower than 4 px, so a very short item stays visible and hittable.
            const float width = std::max (l.beatWidth * (float) (segEnd - pos) - left - right, 4.0f);
            result.push_back ({ x, y, width, lane::kRowHeight - 2.0f * v });

            if (end <= rowEnd)
                break;
            pos = rowEnd;
        }
    }
    // There is always at least one rectangle, empty if nothing fell inside the section, so callers
    // may take front() or back() freely.
    if (result.empty())
        result.push_back ({});
    return result;
}

std::vector<juce::Rectangle<float>> SectionLane::chordSegments (const LaneChord& chord) const
{
    return spans (chord.start, chord.length, lane::kChordInsetX, lane::kChordInsetY);
}

juce::Rectangle<float> SectionLane::chordBounds (const LaneChord& chord) const
{
    // Only the first row's piece; callers that must cover every row use chordSegments.
    return chordSegments (chord).front();
}

juce::Rectangle<float> SectionLane::slotBounds (const SongSection::Slot& slot) const
{
    return spans (slot.start, slot.length, lane::kSlotInsetX, lane::kSlotInsetY).front();
}

juce::Rectangle<float> SectionLane::removeBounds (const LaneChord& chord) const
{
    const auto s = chordSegments (chord).back();
    // A 20 px box on the last segment, with its right edge 12 px in from the segment's right and
    // its bottom 4 px up from the segment's bottom.
    return { s.getRight() - 32.0f, s.getBottom() - 24.0f, 20.0f, 20.0f };
}

juce::Rectangle<float> SectionLane::lockBounds (const LaneChord& chord) const
{
    const auto s = chordSegments (chord).back();
    // Hidden on segments narrower than 2.2 beats. When shown, its right edge sits at right - 35,
    // leaving a 3 px gap before the remove box.
    if (s.getWidth() < 2.2f * beatWidth())
        return {};
    return { s.getRight() - 55.0f, s.getBottom() - 24.0f, 20.0f, 20.0f };
}

juce::Rectangle<float> SectionLane::gripBounds (const LaneChord& chord) const
{
    const auto s = chordSegments (chord).back();
    // The rightmost 9 px strip of the last segment, the same strip paintChord hatches.
    return { s.getRight() - 9.0f, s.getY(), 9.0f, s.getHeight() };
}

bool SectionLane::touches (const LaneChord& chord, bool atEnd) const
{
    const double start = chord.start;
    const double end = chord.start + chord.length;
    for (const auto& other : section.chords)
    {
        // By id as well, so that a copy of a lane chord does not touch itself.
        if (&other == &chord || other.id == chord.id)
            continue;
        // At the end: does another chord start where this one ends? At the start: does another
        // chord end where this one begins? Both compare within kTol.
        if (atEnd ? std::abs (other.start - end) < kTol : std::abs (other.start + other.length - start) < kTol)
            return true;
    }
    return false;
}

juce::Rectangle<float> SectionLane::jointBounds (const LaneChord& chord) const
{
    // Exists only where a neighbour begins right at this chord's end. It is 12 px wide, with 3 px
    // inside the end and 9 px beyond it.
    if (! touches (chord, true))
        return {};
    const auto s = chordSegments (chord).back();
    return withEnds (s, s.getRight() - 3.0f, 12.0f);
}

juce::Rectangle<float> SectionLane::tailBounds (const LaneChord& chord) const
{
    const auto s = chordSegments (chord).back();
    // The zone is a third of the segment's width, capped at 9 px.
    const float f = std::min (s.getWidth() / 3.0f, 9.0f);
    // Next to a touching neighbour the tail stays inside the block and stops 3 px short of the
    // edge, leaving the boundary to the joint zone; a free tail reaches 6 px past the end.
    if (touches (chord, true))
        return withEnds (s, s.getRight() - f, std::max (f - 3.0f, 0.0f));
    return withEnds (s, s.getRight() - f, f + 6.0f);
}

juce::Rectangle<float> SectionLane::headBounds (const LaneChord& chord) const
{
    const auto s = chordSegments (chord).front();
    const float c = std::min (s.getWidth() / 3.0f, 9.0f);
    // The head mirrors the tail: from x + 3 to x + c when a neighbour touches, otherwise from x -
    // 6 to x + c.
    if (touches (chord, false))
        return withEnds (s, s.getX() + 3.0f, std::max (c - 3.0f, 0.0f));
    return withEnds (s, s.getX() - 6.0f, c + 6.0f);
}

const LaneChord* SectionLane::chordAt (juce::Point<float> p) const
{
    // The first chord in section order wins. Every segment is tested, so a chord wrapped over rows
    // is hit on any of them.
    for (const auto& chord : section.chords)
        for (const auto& segment : chordSegments (chord))
            if (segment.contains (p))
                return &chord;
    return nullptr;
}

int SectionLane::slotAt (juce::Point<float> p) const
{
    // The returned index is into openSlots()'s result. Each slot is enlarged by the catch margins
    // so near misses still count.
    const auto slots = section.openSlots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slotBounds (slots[i]).expanded (lane::kSlotCatchX, lane::kSlotCatchY).contains (p))
            return (int) i;
    return -1;
}

std::optional<std::pair<ChordEdit::Kind, int>> SectionLane::edgeAt (juce::Point<float> p) const
{
    // Joints are tested across all chords first, since a joint overlaps the tail and head zones of
    // the two chords it joins. Tails are tested before heads for each chord.
    for (const auto& chord : section.chords)
        if (jointBounds (chord).contains (p))
            return std::pair { ChordEdit::Kind::Joint, chord.id };
    for (const auto& chord : section.chords)
    {
        if (tailBounds (chord).contains (p))
            return std::pair { ChordEdit::Kind::Tail, chord.id };
        if (headBounds (chord).contains (p))
            return std::pair { ChordEdit::Kind::Head, chord.id };
    }
    return std::nullopt;
}

double SectionLane::beatPos (juce::Point<float> p) const
{
    const auto l = layout();
    if (l.beatWidth <= 0.0f)
        return 0.0;
    // The row comes from floor((y - kMargin) / kRowPitch), clamped to rows that exist, so points
    // above or below the grid map to the first or last row.
    const int row = std::clamp ((int) std::floor ((p.y - lane::kMargin) / lane::kRowPitch), 0, l.rows - 1);
    const double inRow = std::clamp ((double) ((p.x - lane::kMargin) / l.beatWidth), 0.0, (double) l.beatsPerRow);
    // With 16 beats a row, a point in row 1 at 3.5 beats across gives 19.5. The clamp to the total
    // keeps a short last row from reaching past the end.
    return std::clamp (inRow + (double) (l.beatsPerRow * row), 0.0, (double) l.total);
}

int SectionLane::beatAt (juce::Point<float> p, bool round) const
{
    const auto l = layout();
    if (l.beatWidth <= 0.0f)
        return 0;
    const int row = std::clamp ((int) std::floor ((p.y - lane::kMargin) / lane::kRowPitch), 0, l.rows - 1);
    const double x = (double) ((p.x - lane::kMargin) / l.beatWidth);
    // Rounding snaps to the nearest beat boundary and may return the total, the end position.
    // Truncating gives the beat cell under the point, at most total - 1.
    if (round)
    {
        const int beat = (int) std::clamp (std::round (x), 0.0, (double) l.beatsPerRow);
        return std::clamp (beat + l.beatsPerRow * row, 0, l.total);
    }
    const int beat = (int) std::clamp (std::trunc (x), 0.0, (double) (l.beatsPerRow - 1));
    return std::clamp (beat + l.beatsPerRow * row, 0, l.total - 1);
}

std::optional<double> SectionLane::moveTarget (juce::Point<float> p, int id) const
{
    const double g = gridBeats();
    // ChordEdit::begin supplies the allowed range lo..hi and the chord's length; if it yields
    // nothing, there is no target.
    const auto move = ChordEdit::begin (section, ChordEdit::Kind::Move, id, g);
    if (! move)
        return std::nullopt;
    const auto* moved = section.findChord (id);
    // grabOffset keeps the chord's start in step with the spot where it was grabbed. With g = 1,
    // beatPos 7.6 and offset 1.2, round(6.4) gives 6.
    double v = g * std::round ((beatPos (p) - grabOffset) / g);
    // The max keeps the clamp's bounds ordered when hi falls below lo.
    v = std::clamp (v, move->lo, std::max (move->lo, move->hi));
    for (const auto& other : section.chords)
    {
        if (&other == moved)
            continue;
        // kTol lets edges touch but any real overlap rejects the place outright; the chord is not
        // nudged aside.
        if (v + move->length - kTol > other.start && v < other.start + other.length - kTol)
            return std::nullopt;
    }
    return v;
}

int SectionLane::bestSlot (const LaneChord& chord) const
{
    // Returns -1 with no scorer, with no open slots, or when no score beats -1.
    if (! scoreSlot)
        return -1;
    int best = -1;
    float bestScore = -1.0f;
    const auto slots = section.openSlots();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const float score = scoreSlot (chord, slots[i].start, slots[i].length);
        // The strict comparison keeps the first of equal scores.
        if (score > bestScore) // NaN never wins
        {
            best = (int) i;
            bestScore = score;
        }
    }
    return best;
}

int SectionLane::nextId() const
{
    // One above the largest id, or 1 in an empty section. Ids at or below zero never lower the
    // start of 0.
    int largest = 0;
    for (const auto& chord : section.chords)
        largest = std::max (largest, chord.id);
    return largest + 1;
}

} // namespace mup::ui
