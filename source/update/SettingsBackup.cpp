// Settings backup: the tree copy and the pruning of old backups.
#include "update/SettingsBackup.h"

#include "update/detail/PrivateFiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace mup::update
{
namespace fs = std::filesystem;

namespace
{
bool isHiddenName (const juce::String& name) { return name.startsWithChar ('.'); }

// What a file or folder of the backup takes on disk, counted in whole blocks of the usual size.
constexpr std::int64_t kDiskBlockBytes = 4096;
std::int64_t takenOnDisk (std::int64_t bytes)
{
    return (std::max (bytes, (std::int64_t) 0) + kDiskBlockBytes - 1) / kDiskBlockBytes * kDiskBlockBytes;
}

// The name a file of the backup is written under before it is given its own: short, so that it fits
// wherever the file's own name fits, and hidden, so that it names no copied file (the copy takes no
// hidden names).
constexpr const char* kCopyingName = ".copying";

bool fail (BackupFailure& failure, BackupFailure::Step step, const juce::File& item, int error)
{
    failure.step = step;
    failure.item = item;
    failure.error = error;
    return false;
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// Whether the file system that holds `folder` has no entry for another file left.
bool hasNoFileEntriesLeft (const juce::File& folder)
{
    struct statvfs room
    {
    };
    return ::statvfs (folder.getFullPathName().toRawUTF8(), &room) == 0 && room.f_files > 0 && room.f_favail == 0;
}

// The copy of `item` could not be made or written in `folder` of the backup, for `error`.
bool failToCopy (BackupFailure& failure, const juce::File& item, const juce::File& folder, int error)
{
    failure.noFileEntries = detail::isNoSpaceError (error) && hasNoFileEntriesLeft (folder);
    return fail (failure, BackupFailure::Step::write, item, error);
}

// A settings file opened for reading; never blocking, so a pipe put in its place cannot hold the
// backup up. -1 with errno set when it cannot be opened.
int openToRead (const juce::File& file)
{
    return ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Copies the file `from` to `to`, with its permissions: written under a hidden name beside `to` and
// then renamed.
bool copyOneFile (const juce::File& from, const juce::File& to, BackupFailure& failure)
{
    const int in = openToRead (from);
    if (in < 0)
        return fail (failure, BackupFailure::Step::readFile, from, errno);
    const auto folder = to.getParentDirectory();
    const auto temporaryPath = folder.getChildFile (kCopyingName).getFullPathName().toStdString();
    struct stat info
    {
    };
    if (const int notAFile = ::fstat (in, &info) != 0 ? errno : S_ISREG (info.st_mode) ? 0
                                                                                       : EINVAL;
        notAFile != 0)
    {
        ::close (in);
        return fail (failure, BackupFailure::Step::readFile, from, notAFile);
    }
    const int out = ::open (temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
    {
        const int error = errno;
        ::close (in);
        return failToCopy (failure, from, folder, error);
    }

    std::vector<char> block (65536);
    bool ok = true;
    for (;;)
    {
        const auto got = ::read (in, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ok = fail (failure, BackupFailure::Step::readFile, from, errno);
            break;
        }
        if (got == 0)
            break;
        if (! detail::writeAll (out, block.data(), (size_t) got))
        {
            ok = failToCopy (failure, from, folder, errno);
            break;
        }
    }
    ::close (in);
    if (ok && ::fchmod (out, info.st_mode & 0777) != 0)
        ok = failToCopy (failure, from, folder, errno);
    // A full disk may show only when the file is closed.
    if (::close (out) != 0 && ok)
        ok = failToCopy (failure, from, folder, errno);
    if (ok && ::rename (temporaryPath.c_str(), to.getFullPathName().toRawUTF8()) != 0)
        ok = failToCopy (failure, from, folder, errno);
    if (! ok)
        ::unlink (temporaryPath.c_str());
    return ok;
}

// Makes `folder` as this user's alone, whatever the process's file mode mask; false with errno set.
bool makeOwnFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();
    return ::mkdir (path.c_str(), 0700) == 0 && ::chmod (path.c_str(), 0700) == 0;
}

// Gives the copy `copy` of the settings folder `source` the mode of its source.
bool keepFolderMode (const juce::File& source, const juce::File& copy, BackupFailure& failure)
{
    struct stat info
    {
    };
    if (::stat (source.getFullPathName().toRawUTF8(), &info) != 0)
        return fail (failure, BackupFailure::Step::readFolder, source, errno);
    if (::chmod (copy.getFullPathName().toRawUTF8(), info.st_mode & 0777) != 0)
    {
        const int error = errno;
        return failToCopy (failure, source, copy, error);
    }
    return true;
}

// Removes `path` and all it holds, never through a link. A folder that keeps the mode of a settings
// folder this user may not change is made changeable first: it lies in a backup, which is this
// user's alone.
bool removeCopy (const std::string& path)
{
    struct stat info
    {
    };
    if (::lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;
    if (! S_ISDIR (info.st_mode))
        return ::unlink (path.c_str()) == 0;
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod (path.c_str(), (info.st_mode & 07777) | S_IRWXU);
    bool whole = true;
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it (path, error), end; ! error && it != end; it.increment (error))
        names.push_back (it->path().string());
    for (const auto& name : names)
        whole = removeCopy (name) && whole;
    return ! error && whole && ::rmdir (path.c_str()) == 0;
}
#else
bool copyOneFile (const juce::File& from, const juce::File& to, BackupFailure& failure)
{
    std::error_code error;
    if (fs::copy_file (from.getFullPathName().toStdString(), to.getFullPathName().toStdString(),
                       fs::copy_options::overwrite_existing, error)
        && ! error)
        return true;
    return fail (failure, BackupFailure::Step::write, from, error.value());
}

bool failToCopy (BackupFailure& failure, const juce::File& item, const juce::File&, int error)
{
    return fail (failure, BackupFailure::Step::write, item, error);
}

bool hasNoFileEntriesLeft (const juce::File&) { return false; }

bool makeOwnFolder (const juce::File& folder) { return folder.createDirectory().wasOk(); }

bool keepFolderMode (const juce::File&, const juce::File&, BackupFailure&) { return true; }

bool removeCopy (const std::string& path)
{
    std::error_code error;
    fs::remove_all (path, error);
    return ! error;
}
#endif

bool removeCopy (const juce::File& item)
{
    return removeCopy (item.getFullPathName().toStdString());
}

// Makes the folder `copy` of the settings folder `source` and the folders missing above it inside the
// backup, as this user's alone.
bool makeCopyFolders (const juce::File& source, const juce::File& copy, BackupFailure& failure)
{
    std::vector<juce::File> missing;
    for (auto folder = copy; ! folder.exists() && folder.getParentDirectory() != folder; folder = folder.getParentDirectory())
        missing.push_back (folder);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (! makeOwnFolder (*it))
        {
            const int error = errno;
            return failToCopy (failure, source, it->getParentDirectory(), error);
        }
    return copy.isDirectory() || failToCopy (failure, source, copy.getParentDirectory(), ENOTDIR);
}

// Walks `source` as a backup copies it: into `destination` when one is given, otherwise only
// counting in `bytes` what the copy takes on disk.
bool walkTree (const juce::File& source, const juce::File* destination, const juce::File& skip, std::int64_t& bytes,
               BackupFailure& failure)
{
    if (destination != nullptr && ! makeCopyFolders (source, *destination, failure))
        return false;
    bytes += kDiskBlockBytes;

    std::error_code error;
    fs::directory_iterator it (source.getFullPathName().toStdString(), error);
    for (const fs::directory_iterator end; ! error && it != end; it.increment (error))
    {
        const auto& entry = *it;
        const juce::File item (juce::String (entry.path().string()));
        const auto name = item.getFileName();
        if (isHiddenName (name) || item.isHidden() || item == skip)
            continue;

        std::error_code statusError;
        const auto own = entry.symlink_status (statusError);
        if (statusError)
            return fail (failure, BackupFailure::Step::readFile, item, statusError.value());
        // A link is judged by what it points to; a link to a folder is never followed.
        const auto seen = fs::is_symlink (own) ? entry.status (statusError) : own;
        if (statusError)
            continue; // a dangling link

        if (fs::is_directory (seen))
        {
            if (fs::is_symlink (own))
                continue;
            const auto inside = destination != nullptr ? destination->getChildFile (name) : juce::File();
            if (! walkTree (item, destination != nullptr ? &inside : nullptr, skip, bytes, failure))
                return false;
        }
        else if (fs::is_regular_file (seen))
        {
            const auto size = fs::file_size (entry.path(), statusError);
            if (statusError)
                return fail (failure, BackupFailure::Step::readFile, item, statusError.value());
            if ((std::int64_t) size > maxBackupFileBytes)
                continue;
            bytes += takenOnDisk ((std::int64_t) size);
            if (destination != nullptr && ! copyOneFile (item, destination->getChildFile (name), failure))
                return false;
        }
    }
    if (error)
        return fail (failure, BackupFailure::Step::readFolder, source, error.value());
    // Filled, the copy takes its source's mode, which may keep this user from adding to it.
    return destination == nullptr || keepFolderMode (source, *destination, failure);
}
} // namespace

bool copyTree (const juce::File& source, const juce::File& destination, const juce::File& skip, BackupFailure* failure)
{
    BackupFailure unused;
    std::int64_t bytes = 0;
    return walkTree (source, &destination, skip, bytes, failure != nullptr ? *failure : unused);
}

juce::File makeBackup (const juce::Array<juce::File>& folders, const juce::File& backupsDir, const juce::File& home,
                       const juce::String& name, bool trial, BackupFailure& failure)
{
    failure = {};
    juce::Array<juce::File> toCopy;
    for (const auto& folder : folders)
        if (folder.isDirectory() && folder != backupsDir && ! folder.isAChildOf (backupsDir))
            toCopy.addIfNotAlreadyThere (folder);
    if (toCopy.isEmpty())
        return {};

    if (backupsDir.getFullPathName().isEmpty())
    {
        failure.step = BackupFailure::Step::noFolder;
        return {};
    }
    // Made and reached as the download folder is: a folder another user made, or may change, or
    // leads to through a link, takes no copy of this user's settings.
    detail::FolderRefusal refusal;
    if (! detail::preparePrivateFolder (backupsDir, &refusal))
    {
        failure.step = BackupFailure::Step::backupsFolder;
        failure.item = juce::File::createFileWithoutCheckingPath (refusal.path);
        failure.reason = refusal.reason;
        failure.error = refusal.error;
        failure.noFileEntries = detail::isNoSpaceError (refusal.error) && hasNoFileEntriesLeft (failure.item.getParentDirectory());
        return {};
    }

    // A copy that cannot fit is not begun: it would only fill the disk and fail.
    std::int64_t needed = 0;
    for (const auto& folder : toCopy)
        if (! walkTree (folder, nullptr, backupsDir, needed, failure))
            return {};
    std::uint64_t device = 0;
    if (const auto free = detail::freeBytesNear (backupsDir, device); free >= 0 && needed > free)
    {
        failure.step = BackupFailure::Step::noSpace;
        failure.item = backupsDir;
        failure.needed = needed;
        failure.free = free;
        return {};
    }

    // A second backup in the same minute gets "(2)"; the version's dots are no file extension.
    const auto destination = backupsDir.getNonexistentChildFile (name, {}, true);
    if (! makeOwnFolder (destination))
    {
        const int error = errno;
        failToCopy (failure, {}, backupsDir, error);
        return {};
    }
    for (const auto& folder : toCopy)
    {
        const auto relative = folder.isAChildOf (home) ? folder.getRelativePathFrom (home) : folder.getFileName();
        std::int64_t copied = 0;
        const auto copy = destination.getChildFile (relative);
        if (! walkTree (folder, &copy, backupsDir, copied, failure))
        {
            removeCopy (destination);
            return {};
        }
    }
    if (trial)
        removeCopy (destination);
    return destination;
}

juce::String backupFolderName (std::int64_t secondsSinceEpoch, const juce::String& productName, const juce::String& version)
{
    const auto stamp = juce::Time (secondsSinceEpoch * 1000).formatted ("%Y%m%d-%H%M");
    return juce::File::createLegalFileName (stamp + " " + productName + " " + version);
}

bool isBackupFolderName (const juce::String& name, const juce::String& productName)
{
    if (name.length() < 14)
        return false;
    for (int i = 0; i < 13; ++i)
    {
        const auto c = name[i];
        const bool wanted = i == 8 ? c == '-' : (c >= '0' && c <= '9');
        if (! wanted)
            return false;
    }
    return name.substring (13).startsWith (" " + juce::File::createLegalFileName (productName) + " ");
}

void pruneBackups (const juce::File& backupsDir, const juce::File& newest, const juce::String& productName, int keep)
{
    std::error_code error;
    std::vector<juce::String> names;
    for (fs::directory_iterator it (backupsDir.getFullPathName().toStdString(), error), end; ! error && it != end;
         it.increment (error))
    {
        const auto& entry = *it;
        std::error_code statusError;
        if (! fs::is_directory (entry.symlink_status (statusError)) || statusError)
            continue;
        const auto name = juce::String (entry.path().filename().string());
        if (isBackupFolderName (name, productName) && name != newest.getFileName())
            names.push_back (name);
    }
    if (error)
        return;

    // Names start with the time, so the newest sort first; a "(2)" of the same minute sorts
    // before its first.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) { return a > b; });
    const size_t others = (size_t) std::max (keep, 1) - (newest.isDirectory() ? 1 : 0);
    for (size_t i = others; i < names.size(); ++i)
    {
        removeCopy (backupsDir.getChildFile (names[i]));
    }
}
} // namespace mup::update
