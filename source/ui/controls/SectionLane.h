// The song-section lane. So far only the drag description of a lane chord, shared by chord tiles
// (which start drags) and lanes (which accept drops).
#pragma once

#include "ui/controls/LaneChord.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace mup::ui
{

class SectionLane
{
public:
    /** An object with "mupLaneChord" true, "symbol", "roman", "function", "tension" and "length";
        id, place and lock stay behind, because a drop always makes a new chord. */
    static juce::var dragDescription (const LaneChord& chord);

    /** The chord a description carries, or nothing when it is no lane-chord description. The
        function is clamped to 0..3 and the length is at least one beat. */
    static std::optional<LaneChord> chordFromDescription (const juce::var& description);
};

} // namespace mup::ui
