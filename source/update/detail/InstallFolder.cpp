// Putting what was unpacked in place: every step of the replacement in the one open folder that
// holds the installed item, so that its name always holds a whole item, and what would stand in the
// way found beforehand without changing anything.
#include "update/detail/InstallFolder.h"

#include "update/detail/OpenFolders.h"

#include <cerrno>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#if JUCE_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#endif

namespace mup::update::detail
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
// Copies `name` inside `from` to `copyName` inside `to`: files with their content, folders with
// all they hold, links as links (never followed).
bool copyAt (int from, const std::string& name, int to, const std::string& copyName)
{
    struct stat info
    {
    };
    if (::fstatat (from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG (info.st_mode))
    {
        const Descriptor in (::openat (from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        const Descriptor out (::openat (to, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (! in.valid() || ! out.valid())
            return false;
        juce::HeapBlock<char> block (kBlockBytes);
        for (;;)
        {
            const auto got = ::read (in.get(), block.get(), kBlockBytes);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            if (! writeAll (out.get(), block.get(), (size_t) got))
                return false;
        }
        return ::fchmod (out.get(), info.st_mode & 0777) == 0;
    }
    if (S_ISDIR (info.st_mode))
    {
        if (::mkdirat (to, copyName.c_str(), 0700) != 0)
            return false;
        const auto source = openFolderAt (from, name);
        const auto copy = openFolderAt (to, copyName);
        std::vector<std::string> names;
        if (! source.valid() || ! copy.valid() || ! namesIn (source.get(), names))
            return false;
        for (const auto& each : names)
            if (! copyAt (source.get(), each, copy.get(), each))
                return false;
        return ::fchmod (copy.get(), info.st_mode & 0777) == 0;
    }
    if (S_ISLNK (info.st_mode))
    {
        const auto target = readLinkAt (from, name, info.st_size);
        return ! target.empty() && ::symlinkat (target.c_str(), to, copyName.c_str()) == 0;
    }
    return false;
}

// Flushes `name` inside `folder` to disk, all it holds first; a file is made executable first when
// asked. A link holds nothing to flush.
bool flushAt (int folder, const std::string& name, bool executable)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG (info.st_mode))
    {
        const Descriptor file (::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (! file.valid() || (executable && ::fchmod (file.get(), (info.st_mode | 0111) & 0777) != 0))
            return false;
        return ::fsync (file.get()) == 0;
    }
    if (S_ISDIR (info.st_mode))
    {
        const auto inner = openFolderAt (folder, name);
        std::vector<std::string> names;
        if (! inner.valid() || ! namesIn (inner.get(), names))
            return false;
        for (const auto& each : names)
            if (! flushAt (inner.get(), each, false))
                return false;
        return ::fsync (inner.get()) == 0;
    }
    return S_ISLNK (info.st_mode);
}

// Swaps what the names `a` and `b` inside `folder` hold, in one step; fails with ENOSYS where the
// system has no such step.
int exchangeAt (int folder, const char* a, const char* b)
{
#if JUCE_LINUX
    return ::renameat2 (folder, a, folder, b, RENAME_EXCHANGE);
#else
    juce::ignoreUnused (folder, a, b);
    errno = ENOSYS;
    return -1;
#endif
}

bool isUnsupported (int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

// Runs `undo` and returns false, keeping the error number of the step that failed.
template <typename Undo>
bool undoKeepingError (Undo&& undo)
{
    const int error = errno;
    undo();
    errno = error;
    return false;
}

// Puts `staged` in the place of `target` inside `folder` and keeps what `target` held as `old`,
// while `target` always names one of the two whole. On failure errno tells why.
bool swapKeepingOld (int folder, const std::string& staged, const std::string& target, const std::string& old)
{
    if (exchangeAt (folder, staged.c_str(), target.c_str()) == 0)
    {
        // `staged` now names the previous item.
        if (::renameat (folder, staged.c_str(), folder, old.c_str()) == 0)
            return true;
        return undoKeepingError ([&] { exchangeAt (folder, staged.c_str(), target.c_str()); });
    }
    if (! isUnsupported (errno))
        return false;

    // Without the exchange a second name for the previous file keeps it while the new one takes
    // its name in one rename.
    if (::linkat (folder, target.c_str(), folder, old.c_str(), 0) == 0)
    {
        if (::renameat (folder, staged.c_str(), folder, target.c_str()) == 0)
            return true;
        return undoKeepingError ([&] { ::unlinkat (folder, old.c_str(), 0); });
    }

    // A folder on a file system with neither: two renames in one folder, moments apart.
    if (::renameat (folder, target.c_str(), folder, old.c_str()) != 0)
        return false;
    if (::renameat (folder, staged.c_str(), folder, target.c_str()) == 0)
        return true;
    return undoKeepingError ([&] { ::renameat (folder, old.c_str(), folder, target.c_str()); });
}

// Whether this process may rename and remove what others own in a folder with the sticky bit.
bool overridesOwnership()
{
#if JUCE_LINUX
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    return ::syscall (SYS_capget, &header, data) == 0 && (data[CAP_TO_INDEX (CAP_FOWNER)].effective & CAP_TO_MASK (CAP_FOWNER)) != 0;
#else
    return ::geteuid() == 0;
#endif
}

// Whether this user may rename or remove the entry `info` inside the folder `folderInfo`, as far
// as the sticky bit goes: there only the entry's owner and the folder's may.
bool mayRenameIn (const struct stat& folderInfo, const struct stat& info)
{
    const auto me = ::geteuid();
    return (folderInfo.st_mode & S_ISVTX) == 0 || info.st_uid == me || folderInfo.st_uid == me || overridesOwnership();
}

// Whether removeTreeAt would remove `name` inside `folder` whole, found without removing anything.
bool canRemoveTreeAt (int folder, const std::string& name, size_t depth)
{
    struct stat folderInfo
    {
    };
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (::fstat (folder, &folderInfo) != 0 || ::faccessat (folder, ".", W_OK | X_OK, AT_EACCESS) != 0
        || ! mayRenameIn (folderInfo, info))
        return false;
    if (! S_ISDIR (info.st_mode))
        return true;
    const auto inner = openFolderAt (folder, name);
    std::vector<std::string> names;
    if (depth > kMostNamesInAPath || ! inner.valid() || ! namesIn (inner.get(), names))
        return false;
    for (const auto& each : names)
        if (! canRemoveTreeAt (inner.get(), each, depth + 1))
            return false;
    return true;
}

// Whether `name` inside `folder` belongs to another user.
bool isAnotherUsersAt (int folder, const std::string& name)
{
    struct stat info
    {
    };
    return ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid != ::geteuid();
}
} // namespace

void findReplaceObstacles (const juce::File& folder, const juce::String& name, juce::File& leftOver, bool& ofAnotherUser,
                           bool& mayNotRename)
{
    leftOver = juce::File();
    ofAnotherUser = false;
    mayNotRename = false;
    const auto target = name.toStdString();
    const Descriptor held (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! held.valid() || ! isPlainName (target))
        return;
    for (const auto* suffix : { ".new", ".old" })
        if (! canRemoveTreeAt (held.get(), target + suffix, 0))
        {
            leftOver = folder.getChildFile (name + suffix);
            ofAnotherUser = isAnotherUsersAt (held.get(), target + suffix);
            return;
        }
    struct stat folderInfo
    {
    };
    struct stat info
    {
    };
    if (::fstat (held.get(), &folderInfo) == 0 && ::fstatat (held.get(), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        mayNotRename = ! mayRenameIn (folderInfo, info);
}

std::int64_t freeBytesNear (const juce::File& folder, std::uint64_t& device)
{
    device = 0;
    auto existing = folder;
    while (! existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    const auto path = existing.getFullPathName();
    struct statvfs room
    {
    };
    struct stat info
    {
    };
    if (path.isEmpty() || ::statvfs (path.toRawUTF8(), &room) != 0 || ::stat (path.toRawUTF8(), &info) != 0)
        return -1;
    device = (std::uint64_t) info.st_dev;
    return bytesFree (room);
}

struct InstallFolder::Handles
{
    Descriptor folder;
};

std::unique_ptr<InstallFolder> InstallFolder::open (const juce::File& folder)
{
    auto handles = std::make_unique<Handles>();
    handles->folder = Descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! handles->folder.valid())
        return nullptr;
    return std::unique_ptr<InstallFolder> (new InstallFolder (std::move (handles)));
}

bool InstallFolder::replace (const UnpackedFolder& source, const juce::String& relativePath, UnpackedFolder::Kind kind,
                             const juce::String& name, bool executable, bool& hadPrevious, ReplaceFailure* failureOut)
{
    ReplaceFailure unused;
    auto& failure = failureOut != nullptr ? *failureOut : unused;
    failure = {};
    const auto failAt = [&failure] (ReplaceFailure::Step step) {
        failure = { step, errno };
        return false;
    };

    hadPrevious = false;
    const int folder = handles->folder.get();
    const auto target = name.toStdString();
    const auto staged = target + ".new", old = target + ".old";
    if (! isPlainName (target))
        return failAt (ReplaceFailure::Step::source);

    std::string leaf;
    const auto from = source.parentOf (relativePath, leaf);
    struct stat info
    {
    };
    if (! from.valid() || ::fstatat (from.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! isOfKind (info, kind))
        return failAt (ReplaceFailure::Step::source);

    // What an install that stopped halfway left behind goes first.
    const auto failToClear = [&] (ReplaceFailure::Step step, const std::string& leftOver) {
        failAt (step);
        failure.ofAnotherUser = isAnotherUsersAt (folder, leftOver);
        return false;
    };
    if (! removeTreeAt (folder, staged))
        return failToClear (ReplaceFailure::Step::clearStaged, staged);
    if (! removeTreeAt (folder, old))
        return failToClear (ReplaceFailure::Step::clearOld, old);
    const bool isStaged = (::renameat (from.get(), leaf.c_str(), folder, staged.c_str()) == 0
                           || (errno == EXDEV && copyAt (from.get(), leaf, folder, staged)))
                          && flushAt (folder, staged, executable);
    if (! isStaged)
    {
        failAt (ReplaceFailure::Step::stage);
        removeTreeAt (folder, staged);
        return false;
    }
    struct stat present
    {
    };
    hadPrevious = ::fstatat (folder, target.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0;
    const bool swapped = hadPrevious ? swapKeepingOld (folder, staged, target, old)
                                     : ::renameat (folder, staged.c_str(), folder, target.c_str()) == 0;
    if (! swapped)
    {
        failAt (ReplaceFailure::Step::swap);
        removeTreeAt (folder, staged);
        hadPrevious = false;
        return false;
    }
    ::fsync (folder);
    return true;
}

bool InstallFolder::putBack (const juce::String& name)
{
    const auto target = name.toStdString(), old = target + ".old";
    if (! isPlainName (target) || ::renameat (handles->folder.get(), old.c_str(), handles->folder.get(), target.c_str()) != 0)
        return false;
    ::fsync (handles->folder.get());
    return true;
}

void InstallFolder::removeOld (const juce::String& name)
{
    const auto target = name.toStdString();
    if (isPlainName (target) && removeTreeAt (handles->folder.get(), target + ".old"))
        ::fsync (handles->folder.get());
}
#else
void findReplaceObstacles (const juce::File&, const juce::String&, juce::File& leftOver, bool& ofAnotherUser, bool& mayNotRename)
{
    leftOver = juce::File();
    ofAnotherUser = false;
    mayNotRename = false;
}

std::int64_t freeBytesNear (const juce::File& folder, std::uint64_t& device)
{
    device = 0;
    auto existing = folder;
    while (! existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    return existing.getBytesFreeOnVolume();
}

struct InstallFolder::Handles
{
};

std::unique_ptr<InstallFolder> InstallFolder::open (const juce::File&) { return nullptr; }

bool InstallFolder::replace (const UnpackedFolder&, const juce::String&, UnpackedFolder::Kind, const juce::String&, bool, bool& hadPrevious,
                             ReplaceFailure* failure)
{
    hadPrevious = false;
    if (failure != nullptr)
        *failure = { ReplaceFailure::Step::source, 0 };
    return false;
}

bool InstallFolder::putBack (const juce::String&) { return false; }

void InstallFolder::removeOld (const juce::String&) {}
#endif

InstallFolder::InstallFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

bool ReplaceFailure::isNoSpace() const { return isNoSpaceError (error); }

bool ReplaceFailure::isNotPermitted() const { return isNotPermittedError (error); }

InstallFolder::~InstallFolder() = default;
} // namespace mup::update::detail
