// The lane's standard snapping resolutions, from sixteenths to two bars, with the triplet grids.
#include "ui/controls/LaneGrid.h"

namespace mup::ui
{

std::vector<LaneGrid> defaultLaneGrids()
{
    return {
        { "1/16", 0.25 },
        { "1/8T", 1.0 / 3.0 },
        { "1/8", 0.5 },
        { "1/4T", 2.0 / 3.0 },
        { "1/4", 1.0 },
        { "1/2", 2.0 },
        { "Bar", 4.0 },
        { "2 Bars", 8.0 },
    };
}

} // namespace mup::ui
