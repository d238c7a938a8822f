// Settings backup: the copy of the settings folders through open folders, by every name's exact
// bytes, under a working name until it is whole, and the pruning of old backups.
#include "update/SettingsBackup.h"

#include "update/detail/OpenFolders.h"
#include "update/detail/PrivateFolder.h"
#include "update/detail/WorkingFolder.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mup::update
{
namespace fs = std::filesystem;

namespace
{
bool isHiddenName (const std::string& name) { return ! name.empty() && name[0] == '.'; }

// What follows the minute in the name backupFolderName gives a backup of `productName`.
std::string productInBackupName (const juce::String& productName)
{
    return (" " + juce::File::createLegalFileName (productName) + " ").toStdString();
}

// Whether the folder name `name` is one backupFolderName made, told by its bytes: the local minute
// ("%Y%m%d-%H%M"), then `product` as productInBackupName gives it. A name read from the disk may be
// in any encoding; a backup's is digits and the product's name, and needs no reading as text.
bool isBackupName (const std::string& name, const std::string& product)
{
    constexpr size_t kMinuteLength = 13;
    if (name.size() < kMinuteLength)
        return false;
    for (size_t i = 0; i < kMinuteLength; ++i)
    {
        const auto c = name[i];
        if (! (i == 8 ? c == '-' : (c >= '0' && c <= '9')))
            return false;
    }
    return name.compare (kMinuteLength, product.size(), product) == 0;
}

// What a file or folder of the backup takes on disk, counted in whole blocks of the usual size.
constexpr std::int64_t kDiskBlockBytes = 4096;
std::int64_t takenOnDisk (std::int64_t bytes)
{
    return (std::max (bytes, (std::int64_t) 0) + kDiskBlockBytes - 1) / kDiskBlockBytes * kDiskBlockBytes;
}

// The name a file of the backup is written under before it is given its own: short, so that it fits
// wherever the file's own name fits, and hidden, so that it names no copied file (the copy takes no
// hidden names). Earlier versions wrote theirs into a folder that already had the backup's name, so
// a folder of that name holding one is a backup they left unfinished.
constexpr const char* kCopyingName = ".copying";

bool fail (BackupFailure& failure, BackupFailure::Step step, const fs::path& item, int error)
{
    failure.step = step;
    failure.item = item;
    failure.error = error;
    return false;
}

bool cancelled (const Cancellation* cancellation) { return cancellation != nullptr && cancellation->isCancelled(); }

bool stopCancelled (BackupFailure& failure) { return fail (failure, BackupFailure::Step::cancelled, {}, ECANCELED); }

// Where the copy of `folder` goes in a backup: its path below `home`, or its own name.
fs::path placeInBackup (const fs::path& folder, const fs::path& home)
{
    const auto normal = folder.lexically_normal();
    if (! home.empty())
    {
        const auto below = normal.lexically_relative (home.lexically_normal());
        if (! below.empty() && below.native() != "." && *below.begin() != "..")
            return below;
    }
    auto name = normal.has_filename() ? normal.filename() : normal.parent_path().filename();
    return name.empty() ? fs::path ("root") : name;
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
using detail::Descriptor;

// What a folder is, whatever path leads to it.
struct FolderId
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator<(const FolderId& other) const { return std::tie (device, inode) < std::tie (other.device, other.inode); }
    bool operator== (const FolderId& other) const { return device == other.device && inode == other.inode; }
};

FolderId idOf (const struct stat& info) { return { info.st_dev, info.st_ino }; }

// The copy of `item` could not be made or written in the open folder `folder` of the backup, for
// `error`.
bool failToCopy (BackupFailure& failure, const fs::path& item, int folder, int error)
{
    bool noEntries = false;
    if (detail::isNoSpaceError (error) && folder >= 0)
        detail::freeBytesIn (folder, &noEntries);
    failure.noFileEntries = noEntries;
    return fail (failure, BackupFailure::Step::write, item, error);
}

// Makes the folder `name` in the open `parent` as this user's alone, whatever the file mode mask,
// or takes the folder of that name that is there (`existed` then tells); invalid, with errno set,
// when it can do neither.
Descriptor makeOwnFolderIn (int parent, const std::string& name, bool* existed = nullptr)
{
    const bool made = ::mkdirat (parent, name.c_str(), 0700) == 0;
    if (! made && errno != EEXIST)
        return {};
    if (existed != nullptr)
        *existed = ! made;
    auto folder = detail::openFolderAt (parent, name);
    if (made && folder.valid() && ::fchmod (folder.get(), 0700) != 0)
        return {};
    return folder;
}

// Removes the backup `name` from the open `backups` folder: it leaves its name in one step first, for
// a working name that cleanup removes should the program be killed part-way, so that a backup's
// name never holds a part of one. One that cannot be renamed is left as it is.
void retire (int backups, const juce::String& productName, const std::string& name)
{
    int error = 0;
    detail::WorkingFolder::takeOver (backups, productName, name, error).reset();
}

// Whether the folder `name` in the open `folder` holds a file half copied by an earlier version.
bool holdsHalfCopiedFile (int folder, const std::string& name, int depth = 0)
{
    const auto inner = detail::openFolderAt (folder, name);
    std::vector<std::string> names;
    if (depth > 256 || ! inner.valid() || ! detail::namesIn (inner.get(), names))
        return false;
    for (const auto& each : names)
    {
        if (each == kCopyingName)
            return true;
        struct stat info
        {
        };
        if (::fstatat (inner.get(), each.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode)
            && holdsHalfCopiedFile (inner.get(), each, depth + 1))
            return true;
    }
    return false;
}

// Gives the file written as kCopyingName in the open folder `copy` its own name `name`, in place of
// a file of that name that is there (two settings folders of one name outside the home folder share
// their copy, so a file of the second may replace the first's); `replaced` tells whether there was
// one. False, with errno set, when it cannot.
bool nameCopiedFile (int copy, const std::string& name, bool& replaced)
{
    replaced = false;
#if JUCE_LINUX
    // The usual case, a name that is free, in one step.
    if (::renameat2 (copy, kCopyingName, copy, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    struct stat earlier
    {
    };
    replaced = ::fstatat (copy, name.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;
    return ::renameat (copy, kCopyingName, copy, name.c_str()) == 0;
}

// How often an entry that keeps changing its kind while the walk opens it is looked at before it
// is left out.
constexpr int kMostLooksAtAnEntry = 4;

// Whether an entry that could not be opened as what the walk saw it to be was of another kind by
// then: a folder that is a file, or a link, now; a file that is a link (one that was not there when
// the walk looked, never followed: some systems say so with EMLINK), or a socket, a device or a
// folder, now.
bool isOfAnotherKind (int error)
{
    return error == ENOTDIR || error == ELOOP || error == EMLINK || error == ENXIO || error == ENODEV || error == EISDIR;
}

// Walks settings folders through open descriptors, by every name's exact bytes: counts what their
// copy takes on disk, and, given a folder to copy into, copies them. A folder is walked once
// however many paths lead to it, and `skip` (the backups folder) never.
class TreeCopy
{
public:
    TreeCopy (BackupFailure& failureOut, const Cancellation* cancellationIn, std::optional<FolderId> skipFolder)
        : failure (failureOut)
        , cancellation (cancellationIn)
        , skip (skipFolder)
    {
    }

    /** Walks the open folder `source` (whose path is `sourcePath`); with `into` (an open folder, not
        -1) it is copied there as `name`. */
    bool walk (int source, const fs::path& sourcePath, int into, const std::string& name)
    {
        struct stat info
        {
        };
        if (::fstat (source, &info) != 0)
            return fail (failure, BackupFailure::Step::readFolder, sourcePath, errno);
        if (! seen.insert (idOf (info)).second || (skip.has_value() && *skip == idOf (info)))
            return true;
        bytes += kDiskBlockBytes;

        Descriptor copy;
        if (into >= 0)
        {
            bool existed = false;
            copy = makeOwnFolderIn (into, name, &existed);
            if (! copy.valid())
                return failToCopy (failure, sourcePath, into, errno);
            entriesMade += existed ? 0 : 1;
            // Two settings folders of one name outside the home folder share their copy; the first
            // may have left it closed to this user.
            struct stat made
            {
            };
            if (existed && ::fstat (copy.get(), &made) == 0 && (made.st_mode & S_IRWXU) != S_IRWXU)
                ::fchmod (copy.get(), (made.st_mode & 07777) | S_IRWXU);
        }

        std::vector<std::string> names;
        if (! detail::namesIn (source, names))
            return fail (failure, BackupFailure::Step::readFolder, sourcePath, errno != 0 ? errno : EIO);
        for (const auto& each : names)
        {
            if (cancelled (cancellation))
                return stopCancelled (failure);
            if (! isHiddenName (each) && ! entry (source, sourcePath / each, each, copy.get()))
                return false;
        }

        // Filled, the copy takes its source's mode, which may keep this user from adding to it.
        if (copy.valid() && ::fchmod (copy.get(), info.st_mode & 0777) != 0)
            return failToCopy (failure, sourcePath, into, errno);
        return true;
    }

    std::int64_t bytes = 0;
    // The files and folders the copy made: each one of them is in it, unless something removed it.
    std::int64_t entriesMade = 0;

private:
    // What became of one look at an entry: taken (copied, counted or left out), a failure of the
    // backup, or an entry that was of another kind by the time it was opened.
    enum class Look
    {
        taken,
        failed,
        changedKind
    };

    // One entry of a settings folder; `copy` is the open folder of its copy, or -1. An entry that
    // changes kind between the look at it and its opening (a file and a folder swapped, a folder
    // replaced by a link) is looked at again and taken as it is then; one that goes on changing is
    // left out, as one that is gone would be.
    bool entry (int folder, const fs::path& path, const std::string& name, int copy)
    {
        for (int look = 0; look < kMostLooksAtAnEntry; ++look)
            if (const auto result = lookAt (folder, path, name, copy); result != Look::changedKind)
                return result == Look::taken;
        return true;
    }

    Look lookAt (int folder, const fs::path& path, const std::string& name, int copy)
    {
        struct stat own
        {
        };
        if (::fstatat (folder, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Look::taken : failed (BackupFailure::Step::readFile, path, errno);

        if (S_ISLNK (own.st_mode))
        {
            // A link is judged by what it leads to; a link to a folder is never followed, and one
            // that leads nowhere is no setting.
            struct stat target
            {
            };
            if (::fstatat (folder, name.c_str(), &target, 0) != 0 || ! S_ISREG (target.st_mode))
                return Look::taken;
            return copyFile (folder, path, name, copy, true);
        }
        if (S_ISDIR (own.st_mode))
        {
            if (skip.has_value() && *skip == idOf (own))
                return Look::taken;
            const auto inner = detail::openFolderAt (folder, name);
            if (! inner.valid())
                return errno == ENOENT           ? Look::taken
                       : isOfAnotherKind (errno) ? Look::changedKind
                                                 : failed (BackupFailure::Step::readFolder, path, errno);
            return walk (inner.get(), path, copy, name) ? Look::taken : Look::failed;
        }
        return S_ISREG (own.st_mode) ? copyFile (folder, path, name, copy, false) : Look::taken;
    }

    // Copies the file `name` of the open `folder` into the open folder `copy` (or only counts it,
    // when `copy` is -1), whole from one descriptor, with its permissions: written under a hidden
    // name and then renamed. Only an entry that was a link when it was looked at is opened through
    // a link.
    Look copyFile (int folder, const fs::path& path, const std::string& name, int copy, bool throughLink)
    {
        // Never blocking, so a pipe put in its place cannot hold the backup up.
        const Descriptor in (::openat (folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW)));
        if (! in.valid())
            return errno == ENOENT           ? Look::taken
                   : isOfAnotherKind (errno) ? Look::changedKind
                                             : failed (BackupFailure::Step::readFile, path, errno);
        struct stat info
        {
        };
        if (::fstat (in.get(), &info) != 0)
            return failed (BackupFailure::Step::readFile, path, errno);
        // A folder now: walked from this descriptor, which no link led to; one a link leads to is
        // looked at again, as whatever is there by then.
        if (S_ISDIR (info.st_mode))
        {
            if (throughLink)
                return Look::changedKind;
            if (skip.has_value() && *skip == idOf (info))
                return Look::taken;
            return walk (in.get(), path, copy, name) ? Look::taken : Look::failed;
        }
        // Replaced meanwhile by something that is no file, or too large to be a setting.
        if (! S_ISREG (info.st_mode) || (std::int64_t) info.st_size > maxBackupFileBytes)
            return Look::taken;
        bytes += takenOnDisk ((std::int64_t) info.st_size);
        if (copy < 0)
            return Look::taken;

        ::unlinkat (copy, kCopyingName, 0);
        const int out = ::openat (copy, kCopyingName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0)
        {
            failToCopy (failure, path, copy, errno);
            return Look::failed;
        }
        bool ok = copyContent (in.get(), out, (std::int64_t) info.st_size, path, copy);
        if (ok && ::fchmod (out, info.st_mode & 0777) != 0)
            ok = failToCopy (failure, path, copy, errno);
        // A full disk may show only when the file is closed.
        if (::close (out) != 0 && ok)
            ok = failToCopy (failure, path, copy, errno);
        bool replaced = false;
        if (ok && ! nameCopiedFile (copy, name, replaced))
            ok = failToCopy (failure, path, copy, errno);
        entriesMade += ok && ! replaced ? 1 : 0;
        if (! ok)
            ::unlinkat (copy, kCopyingName, 0);
        return ok ? Look::taken : Look::failed;
    }

    Look failed (BackupFailure::Step step, const fs::path& path, int error)
    {
        fail (failure, step, path, error);
        return Look::failed;
    }

    // Copies the `size` bytes the file held when it was looked at, or what is left of them when it
    // was cut short meanwhile: another program may go on writing to it while it is read, and the
    // copy takes no more than the room that was looked for.
    bool copyContent (int in, int out, std::int64_t size, const fs::path& path, int copy)
    {
        std::vector<char> block (65536);
        for (auto left = size;;)
        {
            if (cancelled (cancellation))
                return stopCancelled (failure);
            if (left <= 0)
                return true;
            const auto got = ::read (in, block.data(), (size_t) std::min (left, (std::int64_t) block.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail (failure, BackupFailure::Step::readFile, path, errno);
            if (got == 0)
                return true;
            if (! detail::writeAll (out, block.data(), (size_t) got))
                return failToCopy (failure, path, copy, errno);
            left -= got;
        }
    }

    BackupFailure& failure;
    const Cancellation* cancellation;
    std::optional<FolderId> skip;
    std::set<FolderId> seen;
};

// Whether the open folder `folder` is the folder `id` or lies inside it.
bool isWithin (int folder, const FolderId& id)
{
    auto current = Descriptor (::fcntl (folder, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; current.valid() && depth < 4096; ++depth)
    {
        struct stat here
        {
        };
        if (::fstat (current.get(), &here) != 0)
            return false;
        if (idOf (here) == id)
            return true;
        auto parent = Descriptor (::openat (current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above
        {
        };
        if (! parent.valid() || ::fstat (parent.get(), &above) != 0 || idOf (above) == idOf (here))
            return false;
        current = std::move (parent);
    }
    return false;
}

// Makes the folders of `relative` inside the open `folder`, all but the last, as this user's
// alone, counting those it made into `made`; the folder that is to hold the last, or invalid with
// errno set.
Descriptor makeFoldersAbove (int folder, const fs::path& relative, std::int64_t& made)
{
    auto current = Descriptor (::fcntl (folder, F_DUPFD_CLOEXEC, 0));
    const auto last = relative.filename();
    for (const auto& part : relative.parent_path())
    {
        if (! current.valid())
            break;
        const auto name = part.native();
        if (name.empty() || name == "/" || name == ".")
            continue;
        bool existed = false;
        current = makeOwnFolderIn (current.get(), name, &existed);
        made += current.valid() && ! existed ? 1 : 0;
    }
    return current;
}

// Counts into `count` the files and folders the open folder `folder` of a backup holds, all the way
// down, never through a link; an entry that goes while it is counted is not counted. A folder that
// kept the mode of a settings folder closed to this user is opened up to look in it, and closed
// again. False, with `error` the system's error number, when the count cannot be told.
bool countEntriesIn (int folder, std::int64_t& count, int& error)
{
    std::vector<std::string> names;
    errno = 0;
    if (! detail::namesIn (folder, names))
    {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    for (const auto& name : names)
    {
        struct stat info
        {
        };
        if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno == ENOENT)
                continue;
            error = errno;
            return false;
        }
        ++count;
        if (! S_ISDIR (info.st_mode))
            continue;
        const auto mode = info.st_mode & 07777;
        const bool closed = (mode & S_IRWXU) != S_IRWXU;
        if (closed && ::fchmodat (folder, name.c_str(), mode | S_IRWXU, 0) != 0)
        {
            if (errno == ENOENT)
            {
                --count;
                continue;
            }
            error = errno;
            return false;
        }
        const auto inner = detail::openFolderAt (folder, name);
        const int unopened = inner.valid() ? 0 : errno;
        const bool counted = inner.valid() && countEntriesIn (inner.get(), count, error);
        if (closed)
            ::fchmodat (folder, name.c_str(), mode, 0);
        if (unopened == ENOENT)
        {
            --count;
            continue;
        }
        if (! counted)
        {
            error = unopened != 0 ? unopened : error;
            return false;
        }
    }
    return true;
}

struct SettingsFolder
{
    fs::path path;
    Descriptor folder;
};
#endif
} // namespace

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
bool copyTree (const fs::path& source, const fs::path& destination, const fs::path& skip, BackupFailure* failure)
{
    BackupFailure unused;
    auto& out = failure != nullptr ? *failure : unused;
    out = {};
    const Descriptor from (::open (source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! from.valid())
        return fail (out, BackupFailure::Step::readFolder, source, errno);
    std::optional<FolderId> skipped;
    struct stat info
    {
    };
    if (! skip.empty() && ::stat (skip.c_str(), &info) == 0)
        skipped = idOf (info);

    // The folders missing above the destination are made as this user's alone.
    const auto parent = destination.parent_path();
    std::vector<fs::path> missing;
    std::error_code error;
    for (auto folder = parent; ! folder.empty() && folder != folder.root_path() && ! fs::exists (folder, error);
         folder = folder.parent_path())
        missing.push_back (folder);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if ((::mkdir (it->c_str(), 0700) != 0 && errno != EEXIST) || ::chmod (it->c_str(), 0700) != 0)
            return failToCopy (out, source, -1, errno);
    const Descriptor into (::open (parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! into.valid())
        return failToCopy (out, source, -1, errno);
    return TreeCopy (out, nullptr, skipped).walk (from.get(), source, into.get(), destination.filename().native());
}

fs::path makeBackup (const std::vector<fs::path>& folders, const fs::path& backupsDir, const fs::path& home,
                     const juce::String& productName, const juce::String& name, bool trial, BackupFailure& failure,
                     const Cancellation* cancellation)
{
    failure = {};
    // The folders to copy: each that is one, once, whatever paths lead to it.
    std::vector<SettingsFolder> toCopy;
    std::set<FolderId> listed;
    for (const auto& path : folders)
    {
        struct stat info
        {
        };
        if (path.empty() || ::stat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            continue;
        Descriptor folder (::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (! folder.valid())
        {
            fail (failure, BackupFailure::Step::readFolder, path, errno);
            return {};
        }
        if (::fstat (folder.get(), &info) == 0 && listed.insert (idOf (info)).second)
            toCopy.push_back ({ path, std::move (folder) });
    }
    if (toCopy.empty())
        return {};

    if (backupsDir.empty())
    {
        failure.step = BackupFailure::Step::noFolder;
        return {};
    }
    // Made and reached as the download folder is: a folder another user made, or may change, or
    // leads to through a link, takes no copy of this user's settings. Everything below is done in
    // the folder held open here.
    detail::FolderRefusal refusal;
    const auto backups = detail::openPreparedFolder (backupsDir.native(), &refusal);
    struct stat backupsInfo
    {
    };
    if (! backups.valid() || ::fstat (backups.get(), &backupsInfo) != 0)
    {
        failure.step = BackupFailure::Step::backupsFolder;
        failure.item = refusal.item;
        failure.reason = refusal.reason;
        failure.error = refusal.error;
        if (detail::isNoSpaceError (refusal.error))
        {
            const Descriptor above (::open (refusal.item.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (above.valid())
                detail::freeBytesIn (above.get(), &failure.noFileEntries);
        }
        return {};
    }
    const auto backupsId = idOf (backupsInfo);
    // A settings folder in the backups folder, by whatever path, holds backups, not settings.
    toCopy.erase (std::remove_if (toCopy.begin(), toCopy.end(), [&] (const SettingsFolder& f) { return isWithin (f.folder.get(), backupsId); }),
                  toCopy.end());
    if (toCopy.empty())
        return {};

    detail::WorkingFolder::removeLeftOvers (backups.get(), productName);

    // A copy that cannot fit is not begun: it would only fill the disk and fail.
    TreeCopy count (failure, cancellation, backupsId);
    for (const auto& folder : toCopy)
        if (! count.walk (folder.folder.get(), folder.path, -1, {}))
            return {};
    if (const auto free = detail::freeBytesIn (backups.get()); free >= 0 && count.bytes > free)
    {
        failure.step = BackupFailure::Step::noSpace;
        failure.item = backupsDir;
        failure.needed = count.bytes;
        failure.free = free;
        return {};
    }

    int unmade = 0;
    auto working = detail::WorkingFolder::make (backups.get(), productName, unmade);
    if (working == nullptr)
    {
        failToCopy (failure, {}, backups.get(), unmade);
        return {};
    }
    const int copyRoot = working->copy();
    // Nothing of the copy is left when it fails.
    const auto giveUp = [&working] {
        working.reset();
        return fs::path();
    };

    TreeCopy copy (failure, cancellation, backupsId);
    for (const auto& folder : toCopy)
    {
        const auto place = placeInBackup (folder.path, home);
        const auto into = makeFoldersAbove (copyRoot, place, copy.entriesMade);
        if (! into.valid())
        {
            failToCopy (failure, folder.path, copyRoot, errno);
            return giveUp();
        }
        if (! copy.walk (folder.folder.get(), folder.path, into.get(), place.filename().native()))
            return giveUp();
    }
    if (trial)
        return giveUp();

    // Whole only when nothing was taken from it meanwhile: its working folder is locked against other
    // processes of this version, but whatever knows no lock (an earlier version's cleanup, the user)
    // may still have removed some of it.
    std::int64_t entries = 0;
    if (int error = 0; ! countEntriesIn (copyRoot, entries, error))
    {
        failToCopy (failure, {}, backups.get(), error);
        return giveUp();
    }
    if (entries != copy.entriesMade)
    {
        fail (failure, BackupFailure::Step::lostFiles, {}, 0);
        return giveUp();
    }

    // Whole: the backup takes its name. A second backup in the same minute gets "(2)".
    const auto base = name.toStdString();
    for (int n = 1; n < 1000; ++n)
    {
        const auto candidate = n == 1 ? base : base + "(" + std::to_string (n) + ")";
        const int error = working->nameCopy (candidate);
        if (error == 0)
            return backupsDir / candidate;
        if (error != EEXIST && error != ENOTEMPTY)
        {
            failToCopy (failure, {}, backups.get(), error);
            return giveUp();
        }
    }
    failToCopy (failure, {}, backups.get(), EEXIST);
    return giveUp();
}
#else
bool copyTree (const fs::path& source, const fs::path& destination, const fs::path&, BackupFailure* failure)
{
    std::error_code error;
    fs::copy (source, destination, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error && failure != nullptr)
        fail (*failure, BackupFailure::Step::write, source, error.value());
    return ! error;
}

fs::path makeBackup (const std::vector<fs::path>& folders, const fs::path& backupsDir, const fs::path& home,
                     const juce::String&, const juce::String& name, bool trial, BackupFailure& failure, const Cancellation*)
{
    failure = {};
    std::error_code error;
    const auto destination = backupsDir / name.toStdString();
    for (const auto& folder : folders)
        if (fs::is_directory (folder, error) && ! copyTree (folder, destination / placeInBackup (folder, home), backupsDir, &failure))
            break;
    if (failure.step != BackupFailure::Step::none || trial)
    {
        fs::remove_all (destination, error);
        return {};
    }
    return destination;
}
#endif

juce::String backupFolderName (std::int64_t secondsSinceEpoch, const juce::String& productName, const juce::String& version)
{
    const auto stamp = juce::Time (secondsSinceEpoch * 1000).formatted ("%Y%m%d-%H%M");
    return juce::File::createLegalFileName (stamp + " " + productName + " " + version);
}

bool isBackupFolderName (const juce::String& name, const juce::String& productName)
{
    return isBackupName (name.toStdString(), productInBackupName (productName));
}

void pruneBackups (const fs::path& backupsDir, const fs::path& newest, const juce::String& productName, int keep)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto backups = detail::openPreparedFolder (backupsDir.native());
    std::vector<std::string> names, ours;
    if (! backups.valid() || ! detail::namesIn (backups.get(), names))
        return;
    bool newestThere = false;
    const auto product = productInBackupName (productName);
    for (const auto& name : names)
    {
        struct stat info
        {
        };
        if (! isBackupName (name, product)
            || ::fstatat (backups.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISDIR (info.st_mode))
            continue;
        if (name == newest.filename().native())
            newestThere = true;
        else if (holdsHalfCopiedFile (backups.get(), name))
            retire (backups.get(), productName, name); // no backup: an earlier version's copy cut short
        else
            ours.push_back (name);
    }

    // Names start with the time, so the newest sort first; a "(2)" of the same minute sorts
    // before its first.
    std::sort (ours.begin(), ours.end(), std::greater<>());
    const size_t others = (size_t) std::max (keep, 1) - (newestThere ? 1 : 0);
    for (size_t i = others; i < ours.size(); ++i)
        retire (backups.get(), productName, ours[i]);
#else
    juce::ignoreUnused (backupsDir, newest, productName, keep);
#endif
}
} // namespace mup::update
