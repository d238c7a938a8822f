/*
 * Keeps the virtual-port switch showing only what the owner reports. A click asks through onToggle
 * for the opposite of the shown state, and the owner answers with setActive or setError. Each of
 * these moves the switch silently and rebuilds the tooltip from error, active and portName.
 */
#include "midi/pages/MidiVirtual.h"

namespace mup
{

MidiVirtual::MidiVirtual()
{
    // Otherwise a click would flip the switch before the owner has answered.
    toggle.setClickingTogglesState (false);
    toggle.onClick = [this] {
        if (onToggle)
            onToggle (! toggle.getToggleState());
    };
    addAndMakeVisible (toggle);
    updateTooltip();
}

MidiVirtual::~MidiVirtual() = default;

void MidiVirtual::setActive (bool on)
{
    if (on)
        error = false;
    active = on;
    toggle.setToggleState (on, juce::dontSendNotification);
    updateTooltip();
}

void MidiVirtual::setError (bool failed)
{
    error = failed;
    // A failed port is always shown as off.
    active = false;
    toggle.setToggleState (false, juce::dontSendNotification);
    updateTooltip();
}

void MidiVirtual::setPortName (const juce::String& name)
{
    portName = name;
    updateTooltip();
}

void MidiVirtual::updateTooltip()
{
    if (error)
        toggle.setTooltip ("Virtual MIDI ports not supported on this platform.\nUse loopMIDI (Windows) or IAC Driver (macOS).");
    else
        toggle.setTooltip ("\"" + portName + "\" virtual MIDI bus is " + (active ? "on" : "off"));
}

void MidiVirtual::resized()
{
    toggle.setBounds (getLocalBounds());
}

} // namespace mup
