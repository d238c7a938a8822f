// A kit switch that also reports changes of its toggle state made without notification, for cards
// whose look follows a switch however it was set (by a click or by the owner showing a sound).
#pragma once

#include "ui/controls/SwitchToggle.h"

#include <functional>

namespace mup::ui
{

class WatchedSwitch : public SwitchToggle
{
public:
    using SwitchToggle::SwitchToggle;

    /** After the toggle state changed, with or without notification (also on press and hover). */
    std::function<void()> onToggleStateChange;

    void buttonStateChanged() override
    {
        SwitchToggle::buttonStateChanged();
        if (onToggleStateChange)
            onToggleStateChange();
    }
};

} // namespace mup::ui
