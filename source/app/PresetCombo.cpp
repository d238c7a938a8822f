/*
 * Popup-menu clicks raise onRightClick without opening the list; other clicks behave normally.
 */
#include "app/PresetCombo.h"

namespace mup::ui
{

void PresetCombo::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    SelectBox::mouseDown (e);
}

} // namespace mup::ui
