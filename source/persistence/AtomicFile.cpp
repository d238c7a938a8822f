// POSIX implementation of the atomic file replacement (the apps run on Linux and macOS).
#include "persistence/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

#include <fcntl.h>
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

bool readWholeFile (const std::string& path, std::string& out, std::size_t maxBytes)
{
    if (path.empty())
        return false;
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;

    std::string text;
    char buffer[16384];
    while (in.read (buffer, sizeof (buffer)) || in.gcount() > 0)
    {
        text.append (buffer, (std::size_t) in.gcount());
        if (text.size() > maxBytes)
            return false;
    }
    if (in.bad())
        return false;
    out = std::move (text);
    return true;
}

} // namespace mup
