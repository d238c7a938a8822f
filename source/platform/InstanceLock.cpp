// An advisory flock on a file in the data folder. flock rather than fcntl locks: a second lock in
// the same process is refused as one from another process is, and closing some other descriptor of
// the file does not drop it.
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup::platform
{
namespace
{
enum class Outcome
{
    held,
    taken,
    unusable,
};

Outcome lockExclusively (int descriptor)
{
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return Outcome::held;
        if (errno == EWOULDBLOCK)
            return Outcome::taken;
        if (errno != EINTR)
            return Outcome::unusable;
    }
}

std::string lockFileName (const juce::String& programName)
{
    return ("." + juce::File::createLegalFileName (programName) + ".lock").toStdString();
}

// Opens the lock file in an open folder and tries to lock it. Never waits: a FIFO or a device at
// the lock file's name is opened without waiting for a peer, and the lock is only tried.
Outcome lockIn (int folder, const juce::String& programName, int& descriptor)
{
    descriptor = ::openat (folder, lockFileName (programName).c_str(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (descriptor < 0)
        return Outcome::unusable;
    const auto outcome = lockExclusively (descriptor);
    if (outcome != Outcome::held)
    {
        ::close (descriptor);
        descriptor = -1;
    }
    return outcome;
}

// The data folder, made when missing, opened by its path's bytes.
int openDataFolder (const std::filesystem::path& folder)
{
    if (folder.empty())
        return -1;
    std::error_code ignored;
    std::filesystem::create_directories (folder, ignored);
    return ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// This user's own lock folder, made when missing; refused when it is a link, another user's, or
// one that others may write in (they could put their own lock file there).
int openUserLockFolder()
{
    const auto folder = InstanceLock::userLockFolder();
    if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info
    {};
    if (::fstat (fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    {
        ::close (fd);
        return -1;
    }
    return fd;
}
} // namespace

InstanceLock::InstanceLock (const std::filesystem::path& dataFolder, const juce::String& programName)
{
    for (const auto openFolder : { +[] (const std::filesystem::path& f) { return openDataFolder (f); },
                                   +[] (const std::filesystem::path&) { return openUserLockFolder(); } })
    {
        const int folder = openFolder (dataFolder);
        if (folder < 0)
            continue;
        const auto outcome = lockIn (folder, programName, descriptor);
        ::close (folder);
        if (outcome != Outcome::unusable)
        {
            held = outcome == Outcome::held;
            return;
        }
    }
    // Nowhere to lock: refusing to start would help nobody.
    held = true;
}

InstanceLock::~InstanceLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

std::filesystem::path InstanceLock::lockFile (const std::filesystem::path& dataFolder, const juce::String& programName)
{
    return dataFolder / lockFileName (programName);
}

std::filesystem::path InstanceLock::userLockFolder()
{
    const char* tmp = std::getenv ("TMPDIR");
    const std::filesystem::path base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    return base / ("mup-" + std::to_string (::geteuid()));
}

} // namespace mup::platform
