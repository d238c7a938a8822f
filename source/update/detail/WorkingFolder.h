// The folder a settings backup is made in until it is whole, or an old backup is removed under:
// hidden, named for the process that works in it, and (a copy's) locked for as long as it does, so
// that a later run removes what a run that ended left, and never a copy that another process (on
// this computer or, through a network disk, on another) is still making.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include "update/detail/Descriptor.h"
#endif

namespace mup::update::detail
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
/** A working folder of this process in the open backups folder, for one backup of a product: the
    copy is made in it, and it takes the backup's name once the copy is whole. A lock file beside it
    marks it as being filled: an exclusive lock on that file, held while this lives, keeps every
    other process's removeLeftOvers from it. On a file system that cannot lock, the folder is filled
    unlocked, and nobody's removeLeftOvers takes a folder there. An old backup taken over to be
    removed is under a working name of its own kind, which holds no copy: it has no lock, and
    anybody's removeLeftOvers removes it. What is left of the folder, and its lock file, are
    removed when this goes. */
class WorkingFolder
{
public:
    /** A working folder made anew in `backups`, locked; null when none can be made, with `error`
        the system's error number. */
    static std::unique_ptr<WorkingFolder> make (int backups, const juce::String& productName, int& error);

    ~WorkingFolder();
    WorkingFolder (const WorkingFolder&) = delete;
    WorkingFolder& operator= (const WorkingFolder&) = delete;

    /** The open folder the copy is made in. */
    int copy() const;

    /** Gives the folder the name `name` in the backups folder, unless something has that name
        there: 0, or the system's error number (EEXIST or ENOTEMPTY for a name that is taken). */
    int nameCopy (const std::string& name);

    /** Takes the folder `name` in `backups` (an old backup of `productName` to prune) out of its
        name: it is renamed to a retired backup's working name of this process, so that what
        removes it works under that name and a run killed meanwhile leaves a working folder that a
        later run's removeLeftOvers removes, whatever the file system's locks, never a part of a
        backup under its own name. What is left of it goes when the result goes. Null when it
        cannot be renamed (it is gone, say), with `error` the system's error number: then it is
        left as it is. */
    static std::unique_ptr<WorkingFolder> takeOver (int backups, const juce::String& productName, const std::string& name,
                                                    int& error);

    /** Removes the working folders of `productName` in `backups` that no process fills: those a
        run left that was killed or quit while it copied, and every retired backup, which no process
        fills. A folder whose lock another process holds, or whose lock cannot be taken for another
        reason, is left alone unless it is a retired backup; those of this process are never
        touched. (An earlier version took no lock: a folder it fills cannot be told from one it
        left.) */
    static void removeLeftOvers (int backups, const juce::String& productName);

private:
    struct Handles;
    explicit WorkingFolder (std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles;
};
#endif
} // namespace mup::update::detail
