// The working folders of settings backups: made anew for each backup, locked while they are filled,
// and removed only once nobody fills them.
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
// Inside a working folder: the lock file, and the copy beside it, so that no copied name can meet
// the lock file's and the copy takes the backup's name without it.
constexpr const char* kFillingLockName = ".filling";
constexpr const char* kWorkingCopyName = "copy";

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

// The working folders this process is filling. Their locks alone would not keep this process's
// own cleanup away where the system emulates them with locks that belong to the whole process (a
// network file system may), so these are never even opened by it.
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
    explicit WorkingName (const juce::String& productName)
    {
        static unsigned counter = 0;
        const std::lock_guard<std::mutex> guard (workingNamesLock());
        name = workingPrefix (productName) + std::to_string (::getpid()) + "-" + std::to_string (++counter);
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

// Takes the lock of the open working folder `folder` without waiting: 0 when it is taken (and held
// while `lock` stays open), EWOULDBLOCK when another process holds it, or why it cannot be taken
// (a file system that cannot lock, say).
int lockWorkingFolder (int folder, Descriptor& lock)
{
    // Opened for writing: a network file system may lock only a file open for writing.
    lock = Descriptor (::openat (folder, kFillingLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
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

// Whether `name` in the open `backups` still is the open folder `folder`, and, when `lock` is open,
// the lock file in it still is `lock`: a cleanup that took the lock first may have removed either
// before this process took it.
bool isStillNamed (int backups, const std::string& name, int folder, int lock)
{
    struct stat held
    {
    };
    struct stat named
    {
    };
    if (::fstat (folder, &held) != 0 || ::fstatat (backups, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ! sameFile (held, named))
        return false;
    if (lock < 0)
        return true;
    return ::fstat (lock, &held) == 0 && ::fstatat (folder, kFillingLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile (held, named);
}

// Removes `name` and all it holds from the open backups folder `folder`, never through a link: a
// folder that kept the mode of a settings folder this user may not change is opened up first, as it
// lies in the backups folder, which is this user's alone.
bool removeWorkingFolder (int folder, const std::string& name) { return removeTreeAt (folder, name, true); }

// Gives `from` in the open folder `fromFolder` the name `to` in the open folder `toFolder`, unless
// something has that name.
int renameUnlessTaken (int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
#if JUCE_LINUX
    if (::renameat2 (fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // A file system that cannot refuse to replace: looked at first, which no other user can change
    // meanwhile, in a folder that is this user's alone.
    struct stat info
    {
    };
    if (::fstatat (toFolder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat (fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}
} // namespace

struct WorkingFolder::Handles
{
    int backups = -1;
    std::unique_ptr<WorkingName> name;
    Descriptor folder, lock, copy;
};

std::unique_ptr<WorkingFolder> WorkingFolder::make (int backups, const juce::String& productName, int& error)
{
    error = EEXIST;
    for (int attempt = 0; attempt < kMostWorkingNames; ++attempt)
    {
        auto handles = std::make_unique<Handles>();
        handles->backups = backups;
        handles->name = std::make_unique<WorkingName> (productName);
        const auto& name = handles->name->name;
        // A folder of its own, made anew: never one an earlier run left (had it not gone).
        if (::mkdirat (backups, name.c_str(), 0700) != 0)
        {
            if (errno == EEXIST)
                continue;
            error = errno;
            return nullptr;
        }
        // From here on what is left of the folder goes with this object.
        handles->folder = openFolderAt (backups, name);
        if (! handles->folder.valid())
        {
            error = errno;
            removeWorkingFolder (backups, name);
            return nullptr;
        }
        std::unique_ptr<WorkingFolder> working (new WorkingFolder (std::move (handles)));
        auto& held = *working->handles;
        if (::fchmod (held.folder.get(), 0700) != 0)
        {
            error = errno;
            return nullptr;
        }

        // Another process's cleanup took the lock between the folder's making and this: it is
        // removing the folder, which is left to it.
        const int unlocked = lockWorkingFolder (held.folder.get(), held.lock);
        if (unlocked == EWOULDBLOCK)
        {
            held.folder = Descriptor();
            held.lock = Descriptor();
            continue;
        }
        if (unlocked != 0)
            held.lock = Descriptor();
        if (! isStillNamed (backups, name, held.folder.get(), held.lock.get()))
        {
            held.folder = Descriptor();
            continue;
        }

        if (::mkdirat (held.folder.get(), kWorkingCopyName, 0700) != 0)
        {
            error = errno;
            return nullptr;
        }
        held.copy = openFolderAt (held.folder.get(), kWorkingCopyName);
        if (! held.copy.valid() || ::fchmod (held.copy.get(), 0700) != 0)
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
    // Removed while it is still locked, and only while it still is this process's folder.
    if (handles->folder.valid() && isStillNamed (handles->backups, handles->name->name, handles->folder.get(), -1))
        removeWorkingFolder (handles->backups, handles->name->name);
}

int WorkingFolder::copy() const { return handles->copy.get(); }

int WorkingFolder::nameCopy (const std::string& name)
{
    return renameUnlessTaken (handles->folder.get(), kWorkingCopyName, handles->backups, name);
}

void WorkingFolder::removeLeftOvers (int backups, const juce::String& productName)
{
    const auto prefix = workingPrefix (productName);
    std::vector<std::string> names;
    namesIn (backups, names);
    for (const auto& name : names)
    {
        if (name.rfind (prefix, 0) != 0 || WorkingName::inUse (name))
            continue;
        const auto folder = openFolderAt (backups, name);
        if (! folder.valid())
        {
            // Something of a working name that is no folder: nobody fills it.
            if (errno == ENOTDIR || errno == ELOOP)
                removeWorkingFolder (backups, name);
            continue;
        }
        Descriptor lock;
        if (lockWorkingFolder (folder.get(), lock) == 0 && isStillNamed (backups, name, folder.get(), lock.get()))
            removeWorkingFolder (backups, name);
    }
}

WorkingFolder::WorkingFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}
#endif
} // namespace mup::update::detail
