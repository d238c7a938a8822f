// The lock that both applications take around a change of the user themes file, so that neither
// writes between the other's reading of the file and its writing of it.
#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <optional>

namespace mup::ui
{

/** An advisory lock on a hidden file beside a themes file, held while it lives. A save holds it
    from the moment it reads the file until its write is done. Taking it never waits long: while
    another process holds it, it is tried again for a short while, and then the change goes ahead
    without it (a stuck program must not stop every save). Its holder writes who it is into the lock
    file, and clears that when it lets go; into a plain file of the user's with no other name only:
    any other file found at the lock file's path is locked and left as it is. Once a wait has given
    up, later changes go ahead at once while the holder given up on still holds the lock, and wait
    as before for any other: the window freezes once for a stuck holder, not at every save, and no
    change goes ahead unlocked past a holder that was never waited for. An older build's holder,
    which says nothing, is told apart from one given up on that said who it was (or that has gone),
    not from another older build's. A holder whose process cannot be looked up here (in a pid
    namespace of its own, as a sandbox runs a program, or on another computer sharing the folder) is
    known by its line as it stands: this machine cannot see it end, so where it was killed and an
    older build's holder took the lock after it, the line it left stands for that one too. The
    themes file's folder is made when missing; where the lock file cannot be made at all, the change
    goes ahead at once. Processes the program starts do not inherit it. */
class ThemesFileLock
{
public:
    explicit ThemesFileLock (const juce::File& themesFile);
    ~ThemesFileLock();

    ThemesFileLock (const ThemesFileLock&) = delete;
    ThemesFileLock& operator= (const ThemesFileLock&) = delete;

    bool isHeld() const noexcept { return descriptor >= 0; }

    /** True when another process held the lock all the time this waited for it, and the change went
        ahead without it. */
    bool gaveUpWaiting() const noexcept { return waitedInVain; }

    /** The lock file of a themes file: hidden, so that settings backups leave it out. */
    static juce::File lockFileFor (const juce::File& themesFile);

    /** For tests: forgets every lock a wait gave up on, as a fresh process starts. */
    static void forgetGivenUpLocksForTesting();

    /** For tests: how long a change waits for another holder before it goes ahead without the
        lock; none for the usual while. */
    static void setPatienceForTesting (std::optional<std::chrono::milliseconds> patience);

private:
    int descriptor = -1;
    bool namedInFile = false;
    bool waitedInVain = false;
};

} // namespace mup::ui
