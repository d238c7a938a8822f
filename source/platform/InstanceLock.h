// One running instance of a program per data folder. The framework's own single-instance lock is
// one file for the whole machine, so any second copy refused to start: a user's open window stopped
// the tests' instances, and two checkouts could not test at once. What a second instance would
// spoil is the data folder it shares with the first, so that folder holds the lock.
#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

namespace mup::platform
{

/** Held for as long as it lives; the operating system lets go of it when the process ends, however
    it ends, so a crash leaves no stale lock. Processes the program starts do not inherit it. */
class InstanceLock
{
public:
    /** Tries to become the one instance of `programName` on `dataFolder` (created when missing),
        named by its exact bytes: a home folder whose path is not UTF-8 is no reason to look
        elsewhere. Without a data folder, or on a file system that cannot lock there, it falls back
        to a lock of this user's own (`userLockFolder`), so that no other user's program can keep
        this one from starting. Where even that cannot be had, the program runs without a lock. */
    InstanceLock (const std::filesystem::path& dataFolder, const juce::String& programName);
    ~InstanceLock();

    InstanceLock (const InstanceLock&) = delete;
    InstanceLock& operator= (const InstanceLock&) = delete;

    /** False when another instance holds it. */
    bool isHeld() const noexcept { return held; }

    /** The lock file for a data folder: hidden, so that settings backups leave it out. */
    static std::filesystem::path lockFile (const std::filesystem::path& dataFolder, const juce::String& programName);

    /** Where the fallback lock lies: "mup-" + the user's number in the temporary folder ($TMPDIR
        when it is an absolute path, else /tmp), a folder this user alone owns and can write. */
    static std::filesystem::path userLockFolder();

private:
    int descriptor = -1;
    bool held = false;
};

} // namespace mup::platform
