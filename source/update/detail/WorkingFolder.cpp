// The working folders of settings backups: made anew for each backup (or taken over from an old
// backup that is pruned), locked while they are worked in, and removed only once nobody does.
#include "update/detail/WorkingFolder.h"

#include "update/detail/OpenFolders.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mup::update::detail
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
// A working folder's lock file lies beside it, named after it with this added: inside, it would be
// a file the copy must leave out and, where a network file system keeps an open file that is
// removed under another name until it is closed, one that keeps the folder from being removed
// while it is locked.
constexpr const char* kLockSuffix = ".lock";

// How many working names are tried before the backup gives up: each taken by a folder that is
// there, or by one that another process's cleanup was removing.
constexpr int kMostWorkingNames = 100;

// Working folders are hidden, and named after the product, so that neither a look at the backups
// folder, nor the copy, nor pruning (which knows backups by their dated names) takes one for a
// backup, and another product's are never touched.
std::string workingPrefix (const juce::String& productName)
{
    return ".unfinished " + juce::File::createLegalFileName (productName).toStdString() + " ";
}

// The working name of an old backup taken out of its name goes on with this after the prefix, where
// that of a copy goes on with the process's id: no copy is ever made in a retired backup, so any
// cleanup may remove one, whatever its lock, and on a file system without locks too.
constexpr const char* kRetiredMark = "retired ";

// The working folders this process is filling. Their locks alone would not keep this process's
// own cleanup away where the system emulates them with locks that belong to the whole process (a
// network file system may), and closing any descriptor of a file would then let go of them: these
// folders' lock files are never even opened by it.
std::mutex& workingNamesLock()
{
    static std::mutex lock;
    return lock;
}

std::set<std::string>& workingNames()
{
    static std::set<std::string> names;
    return names;
}

// A working name of this process's own, for the life of one backup.
class WorkingName
{
public:
    WorkingName (const juce::String& productName, bool retired)
    {
        static unsigned counter = 0;
        const std::lock_guard<std::mutex> guard (workingNamesLock());
        name = workingPrefix (productName) + (retired ? kRetiredMark : "") + std::to_string (::getpid()) + "-" + std::to_string (++counter);
        workingNames().insert (name);
    }

    ~WorkingName()
    {
        const std::lock_guard<std::mutex> guard (workingNamesLock());
        workingNames().erase (name);
    }

    static bool inUse (const std::string& candidate)
    {
        const std::lock_guard<std::mutex> guard (workingNamesLock());
        return workingNames().count (candidate) > 0;
    }

    WorkingName (const WorkingName&) = delete;
    WorkingName& operator= (const WorkingName&) = delete;

    std::string name;
};

// Takes the lock of the working folder `name` in the open `backups` without waiting: 0 when it is
// taken (and held while `lock` stays open), EWOULDBLOCK when another process holds it, or why it
// cannot be taken (a file system that cannot lock, say).
int lockWorkingFolder (int backups, const std::string& name, Descriptor& lock)
{
    // Opened for writing: a network file system may lock only a file open for writing.
    lock = Descriptor (::openat (backups, (name + kLockSuffix).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (! lock.valid())
        return errno;
    struct stat info
    {
    };
    if (::fstat (lock.get(), &info) != 0)
        return errno;
    if (! S_ISREG (info.st_mode))
        return EINVAL;
    while (::flock (lock.get(), LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno == EAGAIN ? EWOULDBLOCK : errno;
    return 0;
}

// Whether `name` in the open `backups` still is the open file or folder `held`: a cleanup that took
// a lock first may have removed a working folder, or its lock file, before this process took it.
bool isStillNamed (int backups, const std::string& name, int held)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    return ::fstat (held, &open) == 0 && ::fstatat (backups, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile (open, named);
}

// Removes `name` and all it holds from the open backups folder `folder`, never through a link: a
// folder that kept the mode of a settings folder this user may not change is opened up first, as it
// lies in the backups folder, which is this user's alone.
bool removeWorkingFolder (int folder, const std::string& name) { return removeTreeAt (folder, name, true); }

// Gives `from` in the open `folder` the name `to`, unless something has that name.
int renameUnlessTaken (int folder, const std::string& from, const std::string& to)
{
#if JUCE_LINUX
    if (::renameat2 (folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A file system that cannot refuse to replace: looked at first, which no other user can change
    // meanwhile, in a folder that is this user's alone.
    struct stat info
    {
    };
    if (::fstatat (folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat (folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}
} // namespace

struct WorkingFolder::Handles
{
    int backups = -1;
    std::unique_ptr<WorkingName> name;
    Descriptor folder, lock;
    bool named = false;   // the copy has taken a backup's name
    bool retired = false; // an old backup taken out of its name: it has no lock file
};

std::unique_ptr<WorkingFolder> WorkingFolder::make (int backups, const juce::String& productName, int& error)
{
    error = EEXIST;
    for (int attempt = 0; attempt < kMostWorkingNames; ++attempt)
    {
        auto handles = std::make_unique<Handles>();
        handles->backups = backups;
        handles->name = std::make_unique<WorkingName> (productName, false);
        const auto name = handles->name->name;
        // A folder of its own, made anew: never one an earlier run left (had it not gone).
        if (::mkdirat (backups, name.c_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;
            error = errno;
            return nullptr;
        }
        handles->folder = openFolderAt (backups, name);
        if (! handles->folder.valid())
        {
            // Another process's cleanup found the folder before its lock file was there, and
            // removed it: as below, the next name is tried.
            if (errno == ENOENT)
                continue;
            error = errno;
            removeWorkingFolder (backups, name);
            return nullptr;
        }

        // Another process's cleanup took the lock between the folder's making and this: it removes
        // the folder, which is left to it.
        const int unlocked = lockWorkingFolder (backups, name, handles->lock);
        if (unlocked == EWOULDBLOCK)
            continue;
        if (unlocked != 0)
            handles->lock = Descriptor();
        if (! isStillNamed (backups, name, handles->folder.get())
            || (handles->lock.valid() && ! isStillNamed (backups, name + kLockSuffix, handles->lock.get())))
            continue;

        // From here on what is left of the folder goes with this object.
        std::unique_ptr<WorkingFolder> working (new WorkingFolder (std::move (handles)));
        if (::fchmod (working->handles->folder.get(), 0700) != 0)
        {
            error = errno;
            return nullptr;
        }
        return working;
    }
    return nullptr;
}

WorkingFolder::~WorkingFolder()
{
    // Removed while it is still locked, and only while it still is this process's folder; then the
    // lock file goes, before the lock is let go of.
    auto& held = *handles;
    const auto& name = held.name->name;
    if (! held.named && isStillNamed (held.backups, name, held.folder.get()))
        removeWorkingFolder (held.backups, name);
    // Where no lock can be taken, nobody holds the lock file: it goes by its name.
    const auto lockName = name + kLockSuffix;
    if (! held.retired && (! held.lock.valid() || isStillNamed (held.backups, lockName, held.lock.get())))
        ::unlinkat (held.backups, lockName.c_str(), 0);
}

int WorkingFolder::copy() const { return handles->folder.get(); }

int WorkingFolder::nameCopy (const std::string& name)
{
    const int error = renameUnlessTaken (handles->backups, handles->name->name, name);
    handles->named = error == 0;
    return error;
}

std::unique_ptr<WorkingFolder> WorkingFolder::takeOver (int backups, const juce::String& productName, const std::string& name,
                                                        int& error)
{
    error = EEXIST;
    for (int attempt = 0; attempt < kMostWorkingNames; ++attempt)
    {
        auto handles = std::make_unique<Handles>();
        handles->backups = backups;
        // Under a retired backup's name, unlocked: another process's cleanup that removes it
        // meanwhile only does what this one does, and one that a kill left goes with the next
        // cleanup, wherever no lock can be taken too.
        handles->name = std::make_unique<WorkingName> (productName, true);
        handles->retired = true;
        const auto working = handles->name->name;

        std::unique_ptr<WorkingFolder> taken (new WorkingFolder (std::move (handles)));
        error = renameUnlessTaken (backups, name, working);
        if (error == EEXIST || error == ENOTEMPTY)
            continue;
        if (error != 0)
            return nullptr;
        taken->handles->folder = openFolderAt (backups, working);
        if (! taken->handles->folder.valid())
        {
            error = errno;
            return nullptr;
        }
        return taken;
    }
    return nullptr;
}

void WorkingFolder::removeLeftOvers (int backups, const juce::String& productName)
{
    const auto prefix = workingPrefix (productName);
    const std::string suffix (kLockSuffix);
    std::vector<std::string> names;
    namesIn (backups, names);
    // Each working folder once, whether its folder, its lock file or both are left.
    std::set<std::string> working;
    for (const auto& name : names)
        if (name.rfind (prefix, 0) == 0)
            working.insert (name.size() > suffix.size() && name.compare (name.size() - suffix.size(), suffix.size(), suffix) == 0
                                ? name.substr (0, name.size() - suffix.size())
                                : name);
    const auto retired = prefix + kRetiredMark;
    for (const auto& name : working)
    {
        if (WorkingName::inUse (name))
            continue;
        if (name.rfind (retired, 0) == 0)
        {
            removeWorkingFolder (backups, name);
            continue;
        }
        // Left alone while another process holds its lock, or while none can be taken.
        Descriptor lock;
        const auto lockName = name + kLockSuffix;
        if (lockWorkingFolder (backups, name, lock) != 0 || ! isStillNamed (backups, lockName, lock.get()))
            continue;
        if (removeWorkingFolder (backups, name))
            ::unlinkat (backups, lockName.c_str(), 0);
    }
}

WorkingFolder::WorkingFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}
#endif
} // namespace mup::update::detail
