/*
 * Prints each audio device type the framework finds with its output names, then opens the default
 * device with two outputs and prints the result; nothing is asserted.
 */
#include "AudioEngine.h"
#include <gtest/gtest.h>
#include <iostream>
TEST (Probe, Devices)
{
    juce::AudioDeviceManager m;
    for (auto* t : m.getAvailableDeviceTypes())
    {
        t->scanForDevices();
        std::cout << "type " << t->getTypeName() << ": " << t->getDeviceNames (false).joinIntoString (", ") << std::endl;
    }
    auto err = m.initialiseWithDefaultDevices (0, 2);
    std::cout << "err " << err << " current type " << m.getCurrentAudioDeviceType() << " dev " << (m.getCurrentAudioDevice() ? m.getCurrentAudioDevice()->getName() : "none") << std::endl;
}
