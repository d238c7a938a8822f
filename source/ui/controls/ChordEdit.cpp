// Chord edits: the range an edge or a move may take, on grid lines, without crossing a neighbour
// or the section's ends.
#include "ui/controls/ChordEdit.h"

#include <algorithm>
#include <cmath>

namespace mup::ui
{

std::optional<ChordEdit> ChordEdit::begin (const SongSection& section, Kind kind, int id, double g)
{
    constexpr double tol = SongSection::tolerance;
    // Written as a negation so NaN fails too: any comparison with NaN is false.
    if (! (g > 0.0) || ! std::isfinite (g))
        return std::nullopt;
    const auto* chord = section.findChord (id);
    if (chord == nullptr)
        return std::nullopt;

    const double total = section.totalBeats();
    const double start = chord->start;
    const double end = start + chord->length;

    // nextStart is the earliest start among chords at or after this chord's end; it is the
    // section's end when there is none. previousEnd is the latest end among chords ending at or
    // before its start, or 0 when there is none. touching is a chord that starts exactly at the
    // end.
    double nextStart = total;
    double previousEnd = 0.0;
    const LaneChord* touching = nullptr;
    for (const auto& other : section.chords)
    {
        if (&other == chord)
            continue;
        if (other.start >= end - tol)
        {
            nextStart = std::min (nextStart, other.start);
            if (std::abs (other.start - end) < tol)
                touching = &other;
        }
        const double otherEnd = other.start + other.length;
        if (otherEnd <= start + tol)
            previousEnd = std::max (previousEnd, otherEnd);
    }

    if (kind == Kind::Joint && touching == nullptr)
        kind = Kind::Tail;

    ChordEdit edit;
    edit.kind = kind;
    switch (kind)
    {
        case Kind::Tail:
            edit.origin = end;
            edit.leftId = id;
            // The end may go from the first grid line strictly after the start to the last line at
            // or before the next chord. With g = 1, start 2.5 and the next chord at 6: lo = 3 and
            // hi = 6.
            edit.lo = g * (std::floor (start / g + tol) + 1.0);
            edit.hi = g * std::floor (nextStart / g + tol);
            break;
        case Kind::Head:
            edit.origin = start;
            edit.rightId = id;
            // The start may go from the first line at or after the previous chord's end to the
            // last line strictly before this chord's end, so the chord keeps a length above zero.
            edit.lo = g * std::ceil (previousEnd / g - tol);
            edit.hi = g * (std::ceil (end / g - tol) - 1.0);
            break;
        case Kind::Joint:
            edit.origin = end;
            edit.leftId = id;
            edit.rightId = touching->id;
            edit.lo = g * (std::floor (start / g + tol) + 1.0);
            // The shared boundary stays strictly inside both chords: after the left chord's start
            // and before the touching chord's end.
            edit.hi = g * (std::ceil ((touching->start + touching->length) / g - tol) - 1.0);
            break;
        case Kind::Move:
            edit.origin = start;
            edit.leftId = id;
            // lo keeps its default of 0, and neighbours are not checked. hi is the last grid line
            // at which the whole chord still ends inside the section.
            edit.hi = g * std::floor ((total - chord->length) / g + tol);
            edit.length = chord->length;
            break;
    }

    // When neighbours leave no grid line in range, lo and hi collapse to the origin, so the edit
    // can only leave the value where it was.
    if (edit.hi < edit.lo - tol)
        edit.lo = edit.hi = edit.origin;
    return edit;
}

void ChordEdit::apply (SongSection& section, double value) const
{
    // By kind, not by the ids alone: -1 means "none" here but may be a chord's id in an owner's
    // section.
    if (kind == Kind::Move)
    {
        if (auto* chord = section.findChord (leftId))
            chord->start = value;
        return;
    }
    // Tail and Joint move the left chord's end. Head and Joint move the right chord's start while
    // keeping its end fixed.
    if (kind != Kind::Head)
        if (auto* left = section.findChord (leftId))
            left->length = value - left->start;
    if (kind != Kind::Tail)
        if (auto* right = section.findChord (rightId))
        {
            const double end = right->start + right->length;
            right->start = value;
            right->length = end - value;
        }
}

} // namespace mup::ui
