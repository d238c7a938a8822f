// flock rather than fcntl locks: a second lock in the same process is refused as one from another
// process is, and closing some other descriptor of the file does not drop it. The lock is on the
// open file, not its content, so its holder writes who it is into the file in place.
#include "theme/MupThemesFileLock.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup::ui
{
namespace
{
// A save holds the lock for the few milliseconds of one read and one write; one that is held much
// longer belongs to a program that has stopped.
constexpr auto kLockPatience = std::chrono::milliseconds (2000);
constexpr auto kLockRetryPause = std::chrono::milliseconds (10);

// What a holder writes into the lock file is far shorter; anything longer is not a holder's.
constexpr std::size_t kHolderTextLimit = 128;
constexpr std::string_view kHolderTextStart = "mup-themes-lock ";

enum class LockAttempt
{
    held,
    taken,
    unusable,
};

/** One taking of the lock: the process (its id, and when it started, which a later process given
    the same id does not share) and a number of its own for each time it takes a lock. */
struct LockHolder
{
    pid_t process = 0;
    unsigned long long started = 0; // 0 where the system does not tell
    unsigned long long take = 0;

    bool operator== (const LockHolder&) const = default;
};

// The lock files (by path, device and inode) whose last wait gave up, with the holder that kept the
// lock all the while (none when it did not say who it was). A change does not wait on that holder
// again while it holds the lock, so that a stuck holder freezes the window once, not at every save.
using LockFileId = std::tuple<std::string, dev_t, ino_t>;

// Tests that wait for a holder writing through an fsync wait longer: a slow disk must not make them
// go ahead without the lock.
std::atomic<std::chrono::milliseconds::rep>& patienceMilliseconds()
{
    static std::atomic<std::chrono::milliseconds::rep> patience { kLockPatience.count() };
    return patience;
}

std::mutex& givenUpGuard()
{
    static std::mutex guard;
    return guard;
}

/** A holder as the lock file names it, and whether its process was found running here. One that
    was is that holder only while that process runs. One whose process cannot be found here runs in
    another pid namespace (as a sandbox runs a program) or on another computer sharing the folder,
    or has ended without clearing its line: nothing here tells which, and it is known by its line. */
struct NamedHolder
{
    LockHolder holder;
    bool runsHere = false;

    bool operator== (const NamedHolder&) const = default;
};

std::map<LockFileId, std::optional<NamedHolder>>& givenUp()
{
    static std::map<LockFileId, std::optional<NamedHolder>> holders;
    return holders;
}

bool readHolderNumber (std::string_view& text, auto& number)
{
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end == text.data())
        return false;
    text.remove_prefix ((std::size_t) (end - text.data()));
    return true;
}

/** What /proc tells of a process here: when it started, in clock ticks since the machine started,
    and whether it has ended and waits only to be collected, holding no files. None for an id that
    no process here has. */
struct ProcessSeen
{
    unsigned long long started = 0;
    bool ended = false;
};

std::optional<ProcessSeen> processSeenAt (const std::string& path)
{
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char bytes[1024];
    const auto length = ::read (fd, bytes, sizeof (bytes));
    ::close (fd);
    if (length <= 0)
        return std::nullopt;

    // The program's name (field 2, in parentheses) may hold any byte; the fields after it are
    // numbers and letters, one space apart: the state is field 3, the start field 22.
    std::string_view stat (bytes, (std::size_t) length);
    const auto nameEnd = stat.rfind (')');
    if (nameEnd == std::string_view::npos || stat.size() < nameEnd + 3)
        return std::nullopt;
    const char state = stat[nameEnd + 2];
    auto at = nameEnd;
    for (int field = 3; field <= 22 && at != std::string_view::npos; ++field)
        at = stat.find (' ', at + 1);
    if (at == std::string_view::npos)
        return std::nullopt;
    stat.remove_prefix (at + 1);
    ProcessSeen seen;
    seen.ended = state == 'Z' || state == 'X';
    return readHolderNumber (stat, seen.started) ? std::optional (seen) : std::nullopt;
}

std::optional<ProcessSeen> processSeen (pid_t process)
{
    return processSeenAt ("/proc/" + std::to_string (process) + "/stat");
}

/** The holder as this machine sees its process: none once that process has ended here (the line is
    stale); whether it runs here otherwise. */
std::optional<NamedHolder> lookUp (const LockHolder& holder)
{
    if (const auto seen = processSeen (holder.process))
    {
        if (holder.started == 0 || seen->started == holder.started)
            return seen->ended ? std::nullopt : std::optional (NamedHolder { holder, true });
        // A process that started after the holder was given its id once the holder had ended. One
        // that has had the id since before the holder started is not the holder, and no holder of
        // this machine can have had that id meanwhile: the id is another pid namespace's (a
        // sandbox's first ids are this machine's first too) or another computer's.
        if (seen->started > holder.started)
            return std::nullopt;
        return NamedHolder { holder, false };
    }
    if (holder.started == 0 && (::kill (holder.process, 0) == 0 || errno == EPERM))
        return NamedHolder { holder, true };
    return NamedHolder { holder, false };
}

LockHolder thisTake()
{
    // Not kept from one take to the next: a process forked from this one is another holder.
    const auto process = ::getpid();
    // Counted from the clock, so that a later process given this one's id and no start time to
    // tell them apart does not count the same numbers.
    static std::atomic<unsigned long long> takes { (unsigned long long) std::chrono::system_clock::now().time_since_epoch().count() };
    // Its own entry: in a pid namespace of its own that sees this machine's /proc, the entry its id
    // names there is another process's.
    const auto seen = processSeenAt ("/proc/self/stat");
    return { process, seen ? seen->started : 0, takes++ };
}

/** Whether a holder may write into the lock file, and empty it: only where it is the lock's alone,
    a plain file of this user's with no other name. Another name of one of the user's files (a hard
    link, made by hand or by a tool that links what it copies), another user's file or anything but
    a plain file is only locked. Asked of the open file: its name may be another file's by now. */
bool holdersMayWriteInto (int descriptor)
{
    struct stat info
    {
    };
    return ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink <= 1;
}

void writeHolder (int descriptor, const LockHolder& holder)
{
    const auto text = std::string (kHolderTextStart) + std::to_string (holder.process) + " " + std::to_string (holder.started) + " " + std::to_string (holder.take) + "\n";
    if (::ftruncate (descriptor, 0) == 0)
        (void) ::pwrite (descriptor, text.data(), text.size(), 0);
}

/** The holder the lock file names, unless its process has ended here; none when the file names
    none (an older build's holder, or one that has not written yet) or holds something else. The
    file's bytes are only compared and read as ASCII digits. */
std::optional<NamedHolder> namedHolder (int descriptor)
{
    char bytes[kHolderTextLimit];
    ssize_t length = -1;
    do
        length = ::pread (descriptor, bytes, sizeof (bytes), 0);
    while (length < 0 && errno == EINTR);
    if (length <= 0 || (std::size_t) length == sizeof (bytes))
        return std::nullopt;

    std::string_view text (bytes, (std::size_t) length);
    if (! text.starts_with (kHolderTextStart))
        return std::nullopt;
    text.remove_prefix (kHolderTextStart.size());
    LockHolder holder;
    const auto space = [&text] {
        if (! text.starts_with (' '))
            return false;
        text.remove_prefix (1);
        return true;
    };
    if (! readHolderNumber (text, holder.process) || ! space() || ! readHolderNumber (text, holder.started)
        || ! space() || ! readHolderNumber (text, holder.take) || text != "\n" || holder.process <= 0)
        return std::nullopt;
    return lookUp (holder);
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
    std::optional<NamedHolder> givenUpOn;
    if (known)
    {
        const std::lock_guard<std::mutex> guard (givenUpGuard());
        if (const auto found = givenUp().find (id); found != givenUp().end())
        {
            patient = false;
            givenUpOn = found->second;
        }
    }

    const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMilliseconds().load());
    for (;;)
    {
        const auto attempt = tryLockOnce (fd);
        if (attempt == LockAttempt::held)
        {
            descriptor = fd;
            namedInFile = holdersMayWriteInto (fd);
            if (namedInFile)
                writeHolder (fd, thisTake());
            if (known)
            {
                const std::lock_guard<std::mutex> guard (givenUpGuard());
                givenUp().erase (id);
            }
            return;
        }
        if (attempt == LockAttempt::unusable)
            break;
        if (! patient)
        {
            if (namedHolder (fd) == givenUpOn)
                break;
            patient = true; // someone else holds it now: waited for as any holder is
        }
        if (std::chrono::steady_clock::now() >= giveUpAt)
        {
            waitedInVain = true;
            if (known)
            {
                const auto holder = namedHolder (fd);
                const std::lock_guard<std::mutex> guard (givenUpGuard());
                givenUp().insert_or_assign (id, holder);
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
    {
        // Still held: nobody else names themselves in the file before this lets go. Asked again,
        // as a name given to the file since must keep what it holds.
        if (namedInFile && holdersMayWriteInto (descriptor))
            (void) ::ftruncate (descriptor, 0);
        ::close (descriptor);
    }
}

juce::File ThemesFileLock::lockFileFor (const juce::File& themesFile)
{
    return themesFile.getSiblingFile ("." + themesFile.getFileName() + ".lock");
}

void ThemesFileLock::forgetGivenUpLocksForTesting()
{
    const std::lock_guard<std::mutex> guard (givenUpGuard());
    givenUp().clear();
}

void ThemesFileLock::setPatienceForTesting (std::optional<std::chrono::milliseconds> patience)
{
    patienceMilliseconds() = patience.value_or (kLockPatience).count();
}

} // namespace mup::ui
