// A framework slider that returns to its default on a double click or through its context menu.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup::theme_editor
{
template <typename SliderBase>
class ResetSlider : public SliderBase
{
public:
    using SliderBase::SliderBase;

    /** The value a double click or "Reset to Default" restores; owners set it. */
    double resetValue = 0.0;

    /** Adds the owner's items to the context menu, above the reset item. */
    std::function<void (juce::PopupMenu&)> contextMenuHook;

    void resetToDefault() { this->setValue (resetValue, juce::sendNotificationSync); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu())
        {
            showContextMenu();
            return;
        }
        if (e.getNumberOfClicks() >= 2)
        {
            resetToDefault();
            return;
        }
        SliderBase::mouseDown (e);
    }

private:
    void showContextMenu()
    {
        juce::PopupMenu menu;
        if (contextMenuHook)
            contextMenuHook (menu);

        juce::Component::SafePointer<juce::Component> self (this);
        menu.addItem ("Reset to Default", [self] {
            if (auto* slider = dynamic_cast<ResetSlider*> (self.getComponent()))
                slider->resetToDefault();
        });
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    }
};

} // namespace mup::theme_editor
