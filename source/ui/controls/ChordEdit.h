// One edit of a lane chord's place in progress: its end, its start, the boundary it shares with
// the chord after it, or the whole chord; with the range the edited value may take.
#pragma once

#include "ui/controls/SongSection.h"

#include <optional>

namespace mup::ui
{

struct ChordEdit
{
    enum class Kind : int
    {
        Tail = 0,  // the chord's end
        Head = 1,  // its start
        Joint = 2, // the boundary with the chord that starts where it ends
        Move = 3   // the whole chord
    };

    Kind kind = Kind::Tail;
    int leftId = -1;     // the chord whose end moves (or that moves), -1 none
    int rightId = -1;    // the chord whose start moves, -1 none
    double origin = 0.0; // the edited value when the edit began
    double lo = 0.0;     // allowed range of the value, on grid lines
    double hi = 0.0;
    double length = 0.0; // the moved chord's length; 0 for edge edits

    /** The edit of chord `id` on a grid of `gridBeats`, bounded by its neighbours, the grid and the
        section; nothing for a grid of no size or an unknown chord. A joint without a chord
        touching the end edits the tail. Without room the range is the origin alone. */
    static std::optional<ChordEdit> begin (const SongSection& section, Kind kind, int id, double gridBeats);

    /** Puts the edited value into the section: a moved chord starts there; otherwise the left
        chord ends there and the right chord starts there, keeping its end. */
    void apply (SongSection& section, double value) const;
};

} // namespace mup::ui
