// A snapping resolution of the section lane, and the lane's standard list of them.
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mup::ui
{

struct LaneGrid
{
    juce::String name;  // as the grid stepper and its menu show it
    double beats = 1.0; // one grid step in beats
};

/** "1/16", "1/8T", "1/8", "1/4T", "1/4", "1/2", "Bar", "2 Bars"; a lane starts on "1/4" (index 4). */
std::vector<LaneGrid> defaultLaneGrids();

} // namespace mup::ui
