// flock rather than fcntl locks: a second lock in the same process is refused as one from another
// process is, and closing some other descriptor of the file does not drop it.
#include "theme/MupThemesFileLock.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup::ui
{
namespace
{
// A save holds the lock for the few milliseconds of one read and one write; one that is held much
// longer belongs to a program that has stopped.
constexpr auto kLockPatience = std::chrono::seconds (2);
constexpr auto kLockRetryPause = std::chrono::milliseconds (10);

enum class LockAttempt
{
    held,
    taken,
    unusable,
};

// The lock files (by path, device and inode) whose last wait gave up: another process held the lock
// all the while. A change does not wait on such a lock again until it is found free, so that a
// stuck holder freezes the window once, not at every save.
using LockFileId = std::tuple<std::string, dev_t, ino_t>;

std::mutex& givenUpGuard()
{
    static std::mutex guard;
    return guard;
}

std::set<LockFileId>& givenUp()
{
    static std::set<LockFileId> ids;
    return ids;
}

LockAttempt tryLockOnce (int descriptor)
{
    for (;;)
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
            return LockAttempt::held;
        if (errno == EWOULDBLOCK)
            return LockAttempt::taken;
        if (errno != EINTR)
            return LockAttempt::unusable;
    }
}
} // namespace

ThemesFileLock::ThemesFileLock (const juce::File& themesFile)
{
    if (themesFile == juce::File() || ! themesFile.getParentDirectory().createDirectory().wasOk())
        return;

    const auto path = lockFileFor (themesFile).getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;

    struct stat info
    {
    };
    const bool known = ::fstat (fd, &info) == 0;
    const LockFileId id { path.toStdString(), info.st_dev, info.st_ino };
    bool patient = true;
    if (known)
    {
        const std::lock_guard<std::mutex> guard (givenUpGuard());
        patient = givenUp().count (id) == 0;
    }

    const auto giveUpAt = std::chrono::steady_clock::now() + kLockPatience;
    for (;;)
    {
        const auto attempt = tryLockOnce (fd);
        if (attempt == LockAttempt::held)
        {
            descriptor = fd;
            if (known && ! patient)
            {
                const std::lock_guard<std::mutex> guard (givenUpGuard());
                givenUp().erase (id);
            }
            return;
        }
        if (attempt == LockAttempt::unusable || ! patient)
            break;
        if (std::chrono::steady_clock::now() >= giveUpAt)
        {
            waitedInVain = true;
            if (known)
            {
                const std::lock_guard<std::mutex> guard (givenUpGuard());
                givenUp().insert (id);
            }
            break;
        }
        std::this_thread::sleep_for (kLockRetryPause);
    }
    ::close (fd);
}

ThemesFileLock::~ThemesFileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::File ThemesFileLock::lockFileFor (const juce::File& themesFile)
{
    return themesFile.getSiblingFile ("." + themesFile.getFileName() + ".lock");
}

} // namespace mup::ui
