// POSIX implementation of the atomic file replacement (the apps run on Linux and macOS).
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup
{
bool writeAll (int fd, std::string_view bytes)
{
    while (! bytes.empty())
    {
        const auto written = ::write (fd, bytes.data(), bytes.size());
        if (written <= 0)
        {
            if (written < 0 && errno == EINTR)
                continue;
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix ((std::size_t) written);
    }
    return true;
}

namespace
{

std::string parentFolder (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr (0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail the write.
void syncFolder (const std::string& folder)
{
    const int fd = ::open (folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync (fd);
    ::close (fd);
}
} // namespace

std::string temporaryPathFor (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr (0, nameStart) + "." + path.substr (nameStart) + ".tmp";
}

bool writeFileAtomically (const std::string& path, std::string_view bytes, int* error)
{
    int failure = 0;
    const auto step = [&failure] (bool ok) {
        if (! ok && failure == 0)
            failure = errno != 0 ? errno : EIO;
        return ok;
    };
    const auto fail = [&] {
        if (error != nullptr)
            *error = failure;
        return false;
    };

    if (path.empty())
    {
        failure = ENOENT;
        return fail();
    }

    const auto temporary = temporaryPathFor (path);

    // Removing first and then creating exclusively replaces a leftover file and never writes
    // through a symbolic link that happens to sit at the temporary name. Earlier versions wrote
    // theirs as `path` + ".tmp", in plain sight: one a crash left there goes too, as it always did.
    ::unlink ((path + ".tmp").c_str());
    ::unlink (temporary.c_str());
    const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (! step (fd >= 0))
        return fail();

    bool ok = step (writeAll (fd, bytes));
    ok = step (::fsync (fd) == 0) && ok;
    ok = step (::close (fd) == 0) && ok;
    ok = ok && step (std::rename (temporary.c_str(), path.c_str()) == 0);

    if (! ok)
    {
        ::unlink (temporary.c_str());
        return fail();
    }

    syncFolder (parentFolder (path));
    return true;
}

int openFileToRead (const std::string& path, ReadFailure& failure)
{
    failure = ReadFailure::None;
    if (path.empty())
    {
        failure = ReadFailure::Missing;
        errno = ENOENT;
        return -1;
    }

    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come, and no
    // signal ends the wait the program's own way.
    int fd = -1;
    do
        fd = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
    {
        const int error = errno;
        struct stat info
        {};
        if (error == ENOENT || error == ENOTDIR)
            failure = ReadFailure::Missing;
        // A socket cannot be opened at all (ENXIO), nor a device without its driver.
        else if (::stat (path.c_str(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode))
            failure = ReadFailure::NotAFile;
        else
            failure = ReadFailure::Unreadable;
        errno = error;
        return -1;
    }

    // What was opened is what counts: the path may have changed since anything looked at it.
    struct stat info
    {};
    if (::fstat (fd, &info) != 0)
    {
        const int error = errno;
        ::close (fd);
        failure = ReadFailure::Unreadable;
        errno = error;
        return -1;
    }
    if (! S_ISREG (info.st_mode))
    {
        ::close (fd);
        failure = S_ISDIR (info.st_mode) ? ReadFailure::Folder : ReadFailure::NotAFile;
        errno = S_ISDIR (info.st_mode) ? EISDIR : ENODEV;
        return -1;
    }

    if (const int flags = ::fcntl (fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool readWholeFile (const std::string& path, std::string& out, std::size_t maxBytes, ReadFailure* failure)
{
    const auto fail = [failure] (ReadFailure why) {
        if (failure != nullptr)
            *failure = why;
        return false;
    };

    ReadFailure why = ReadFailure::None;
    const int fd = openFileToRead (path, why);
    if (fd < 0)
        return fail (why);

    struct stat info
    {};
    if (::fstat (fd, &info) == 0 && (std::uint64_t) info.st_size > maxBytes)
    {
        ::close (fd);
        return fail (ReadFailure::TooLarge);
    }

    // The size is only a hint: the file may grow while it is read, and some report none.
    std::string text;
    char buffer[16384];
    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ::close (fd);
            return fail (ReadFailure::Unreadable);
        }
        if (got == 0)
            break;
        text.append (buffer, (std::size_t) got);
        if (text.size() > maxBytes)
        {
            ::close (fd);
            return fail (ReadFailure::TooLarge);
        }
    }
    ::close (fd);
    out = std::move (text);
    if (failure != nullptr)
        *failure = ReadFailure::None;
    return true;
}

} // namespace mup
