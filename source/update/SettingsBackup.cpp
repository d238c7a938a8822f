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

bool fail (BackupFailure& failure, BackupFailure::Step step, const juce::File& item, int error)
{
    failure.step = step;
    failure.item = item;
    failure.error = error;
    return false;
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A settings file opened for reading; never blocking, so a pipe put in its place cannot hold the
// backup up. -1 with errno set when it cannot be opened.
int openToRead (const juce::File& file)
{
    return ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Copies the file `from` to `to`, with its permissions: written under a hidden name beside `to`
// (the tree copy takes no hidden names) and then renamed.
bool copyOneFile (const juce::File& from, const juce::File& to, BackupFailure& failure)
{
    const int in = openToRead (from);
    if (in < 0)
        return fail (failure, BackupFailure::Step::readFile, from, errno);
    const auto temporary = to.getSiblingFile ("." + to.getFileName() + ".part");
    const auto temporaryPath = temporary.getFullPathName().toStdString();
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
        return fail (failure, BackupFailure::Step::write, to, error);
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
            ok = fail (failure, BackupFailure::Step::write, to, errno);
            break;
        }
    }
    ::close (in);
    if (ok && ::fchmod (out, info.st_mode & 0777) != 0)
        ok = fail (failure, BackupFailure::Step::write, to, errno);
    // A full disk may show only when the file is closed.
    if (::close (out) != 0 && ok)
        ok = fail (failure, BackupFailure::Step::write, to, errno);
    if (ok && ::rename (temporaryPath.c_str(), to.getFullPathName().toRawUTF8()) != 0)
        ok = fail (failure, BackupFailure::Step::write, to, errno);
    if (! ok)
        ::unlink (temporaryPath.c_str());
    return ok;
}

bool canRead (const juce::File& file, BackupFailure& failure)
{
    const int in = openToRead (file);
    if (in < 0)
        return fail (failure, BackupFailure::Step::readFile, file, errno);
    ::close (in);
    return true;
}
#else
bool copyOneFile (const juce::File& from, const juce::File& to, BackupFailure& failure)
{
    std::error_code error;
    if (fs::copy_file (from.getFullPathName().toStdString(), to.getFullPathName().toStdString(),
                       fs::copy_options::overwrite_existing, error)
        && ! error)
        return true;
    return fail (failure, BackupFailure::Step::write, to, error.value());
}

bool canRead (const juce::File& file, BackupFailure& failure)
{
    juce::FileInputStream in (file);
    return in.openedOk() || fail (failure, BackupFailure::Step::readFile, file, EACCES);
}
#endif

// Walks `source` as a backup copies it: into `destination` when one is given, otherwise only
// looking that all it would copy can be read. `bytes` counts what the copy takes on disk.
bool walkTree (const juce::File& source, const juce::File* destination, const juce::File& skip, std::int64_t& bytes,
               BackupFailure& failure)
{
    if (destination != nullptr && ! makeFolders (*destination, &failure))
    {
        // Inside a backup the folder above exists: this is a failure to write the backup.
        failure.step = BackupFailure::Step::write;
        failure.item = *destination;
        return false;
    }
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
            const bool copied = destination != nullptr ? copyOneFile (item, destination->getChildFile (name), failure)
                                                       : canRead (item, failure);
            if (! copied)
                return false;
        }
    }
    return ! error || fail (failure, BackupFailure::Step::readFolder, source, error.value());
}
} // namespace

juce::File nearestExisting (const juce::File& folder, std::vector<juce::File>* missing)
{
    auto existing = folder;
    while (! existing.exists() && ! existing.isSymbolicLink() && existing.getParentDirectory() != existing)
    {
        if (missing != nullptr)
            missing->push_back (existing);
        existing = existing.getParentDirectory();
    }
    return existing;
}

bool makeFolders (const juce::File& folder, BackupFailure* failureOut)
{
    BackupFailure unused;
    auto& failure = failureOut != nullptr ? *failureOut : unused;
    std::vector<juce::File> missing;
    const auto existing = nearestExisting (folder, &missing);
    failure.existing = existing;
    if (! existing.isDirectory())
        return fail (failure, BackupFailure::Step::makeFolder, folder, ENOTDIR);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        std::error_code error;
        fs::create_directory (it->getFullPathName().toStdString(), error);
        if (error)
            return fail (failure, BackupFailure::Step::makeFolder, folder, error.value());
    }
    return true;
}

bool copyTree (const juce::File& source, const juce::File& destination, const juce::File& skip, BackupFailure* failure)
{
    BackupFailure unused;
    std::int64_t bytes = 0;
    return walkTree (source, &destination, skip, bytes, failure != nullptr ? *failure : unused);
}

bool canCopyTree (const juce::File& source, const juce::File& skip, std::int64_t& bytes, BackupFailure* failure)
{
    BackupFailure unused;
    return walkTree (source, nullptr, skip, bytes, failure != nullptr ? *failure : unused);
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
        std::error_code removeError;
        fs::remove_all (backupsDir.getChildFile (names[i]).getFullPathName().toStdString(), removeError);
    }
}
} // namespace mup::update
