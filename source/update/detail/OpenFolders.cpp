// Folders opened and removed by descriptor: what an open folder holds, listed, entered and removed
// without ever following a link, and the small steps every part of the updater's file work shares.
#include "update/detail/OpenFolders.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace mup::update::detail
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
Descriptor openFolderAt (int parent, const std::string& name)
{
    return Descriptor (::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool namesIn (int folder, std::vector<std::string>& names)
{
    names.clear();
    const int copy = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    DIR* listing = ::fdopendir (copy);
    if (listing == nullptr)
    {
        ::close (copy);
        return false;
    }
    for (;;)
    {
        errno = 0;
        const auto* entry = ::readdir (listing);
        if (entry == nullptr)
            break;
        const std::string name (entry->d_name);
        if (name != "." && name != "..")
            names.push_back (name);
    }
    const bool whole = errno == 0;
    ::closedir (listing);
    std::sort (names.begin(), names.end());
    return whole;
}

bool removeTreeAt (int folder, const std::string& name, bool openUpOwnFolders)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (! S_ISDIR (info.st_mode))
        return ::unlinkat (folder, name.c_str(), 0) == 0;
    {
        const auto inner = openFolderAt (folder, name);
        std::vector<std::string> names;
        if (! inner.valid() || ! namesIn (inner.get(), names))
            return false;
        if (openUpOwnFolders && (info.st_mode & S_IRWXU) != S_IRWXU && info.st_uid == ::geteuid())
            ::fchmod (inner.get(), (info.st_mode & 07777) | S_IRWXU);
        for (const auto& each : names)
            if (! removeTreeAt (inner.get(), each, openUpOwnFolders))
                return false;
    }
    return ::unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0;
}

bool isPlainName (const std::string& name)
{
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos;
}

bool sameFile (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names of `path` from the root down; false unless it is absolute and never climbs ("..").
bool namesOf (const std::string& text, std::vector<std::string>& names)
{
    names.clear();
    if (text.empty() || text[0] != '/')
        return false;
    for (size_t start = 1; start <= text.size();)
    {
        const auto end = std::min (text.find ('/', start), text.size());
        auto name = text.substr (start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..")
            return false;
        names.push_back (std::move (name));
    }
    return true;
}

// The text of the link `name` inside `folder`; empty when it cannot be read.
std::string readLinkAt (int folder, const std::string& name, off_t announced)
{
    // Some file systems announce no size for a link; one byte more than the room shows a cut text.
    const auto room = announced > 0 && announced < kLongestLinkBytes ? (size_t) announced : (size_t) kLongestLinkBytes;
    std::string target (room + 1, '\0');
    const auto got = ::readlinkat (folder, name.c_str(), target.data(), target.size());
    if (got <= 0 || (size_t) got >= target.size())
        return {};
    target.resize ((size_t) got);
    return target;
}

// The bytes this user may still write on a file system; -1 when it counts no blocks at all (a
// memory disk without a size), which tells nothing of its room.
std::int64_t bytesFree (const struct statvfs& room)
{
    if (room.f_blocks == 0)
        return -1;
    return (std::int64_t) room.f_bavail * (std::int64_t) room.f_frsize;
}

std::int64_t freeBytesIn (int folder, bool* noFileEntries)
{
    struct statvfs room
    {
    };
    if (::fstatvfs (folder, &room) != 0)
        return -1;
    if (noFileEntries != nullptr)
        *noFileEntries = room.f_files > 0 && room.f_favail == 0;
    return bytesFree (room);
}

bool writeAll (int fd, const char* bytes, size_t count)
{
    while (count > 0)
    {
        const auto done = ::write (fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            errno = ENOSPC;
        if (done <= 0)
            return false;
        bytes += done;
        count -= (size_t) done;
    }
    return true;
}
#endif

bool isNoSpaceError (int systemError)
{
#ifdef EDQUOT
    if (systemError == EDQUOT)
        return true;
#endif
    return systemError == ENOSPC;
}

bool isNotPermittedError (int systemError) { return systemError == EPERM || systemError == EACCES; }
} // namespace mup::update::detail
