// Holding the chord details' display: while held, what the panel shows and its layout wait until
// the last hold is released. Holds nest.
#pragma once

#include <utility>

namespace mup::ui
{

class ChordDetailsDisplayHold
{
public:
    void hold() noexcept { ++holds; }
    bool isHeld() const noexcept { return holds > 0; }

    /** True while held; the display refresh is then owed to the release. */
    bool deferDisplay() noexcept
    {
        if (holds == 0)
            return false;
        displayStale = true;
        return true;
    }

    /** True while held; the layout is then owed to the release. */
    bool deferLayout() noexcept
    {
        if (holds == 0)
            return false;
        layoutOwed = true;
        return true;
    }

    /** False unless this releases the last hold. */
    bool release() noexcept { return holds > 0 && --holds == 0; }
    bool takeDisplayOwed() noexcept { return std::exchange (displayStale, false); }
    bool takeLayoutOwed() noexcept { return std::exchange (layoutOwed, false); }

private:
    int holds = 0;
    bool displayStale = false;
    bool layoutOwed = false;
};

} // namespace mup::ui
