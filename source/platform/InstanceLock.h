// One running instance of a program per data folder. The framework's own single-instance lock is
// one file for the whole machine, so any second copy refused to start: a user's open window stopped
// the tests' instances, and two checkouts could not test at once. What a second instance would
// spoil is the data folder it shares with the first, so that folder holds the lock.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace mup::platform
{

/** Held for as long as it lives; the operating system lets go of it when the process ends, however
    it ends, so a crash leaves no stale lock. Processes the program starts do not inherit it. */
class InstanceLock
{
public:
    /** Tries to become the one instance of `programName` on `dataFolder` (created when missing).
        Without a data folder, or on a file system that cannot lock there, it falls back to the
        framework's lock for the whole machine, which the framework names "juceAppLock_" +
        `programName`. */
    InstanceLock (const juce::File& dataFolder, const juce::String& programName);
    ~InstanceLock();

    InstanceLock (const InstanceLock&) = delete;
    InstanceLock& operator= (const InstanceLock&) = delete;

    /** False when another instance holds it. */
    bool isHeld() const noexcept { return held; }

    /** The lock file for a data folder: hidden, so that settings backups leave it out. */
    static juce::File lockFile (const juce::File& dataFolder, const juce::String& programName);

private:
    int descriptor = -1;
    std::unique_ptr<juce::InterProcessLock> machineWide;
    bool held = false;
};

} // namespace mup::platform
