// The "Virtual Port" switch: asks its owner to turn the virtual output on or off and shows what
// the owner reports back (on, off, or could not be created).
#pragma once

#include "ui/controls/SwitchToggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class MidiVirtual : public juce::Component
{
public:
    MidiVirtual();
    ~MidiVirtual() override;

    /** The user asks for the port on (true) or off (false); the switch itself does not move. */
    std::function<void (bool)> onToggle;

    ui::SwitchToggle toggle { "Virtual Port" };
    bool active = false;
    bool error = false;
    juce::String portName { "MUP_Chords" };

    /** On clears the error state. Never notifies. */
    void setActive (bool on);
    /** Shows the port as off, with the error tooltip while set. */
    void setError (bool failed);
    void setPortName (const juce::String& name);
    void updateTooltip();

    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiVirtual)
};

} // namespace mup
