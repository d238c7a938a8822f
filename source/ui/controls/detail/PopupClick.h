// Which clicks ask for a secondary action, the same on every platform.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup::ui::detail
{

/** A right click, or a click with control held (a one-button mouse's right click). */
inline bool isSecondaryClick (const juce::ModifierKeys& mods)
{
    return mods.isPopupMenu() || mods.isCtrlDown();
}

} // namespace mup::ui::detail
