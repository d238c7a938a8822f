// A file that the process cannot open for reading, the way a user meets one: its read permission
// taken away. Root reads every file whatever its permissions, so for root the calling thread also
// lays down its power to override them while the object lives (Linux keeps that power per thread,
// so only the test's own thread is affected).
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace mup::test
{

class ScopedUnreadableFile
{
public:
    explicit ScopedUnreadableFile (const std::filesystem::path& fileToLock)
        : file (fileToLock)
    {
        ::chmod (file.c_str(), 0);
#if defined(__linux__)
        if (::syscall (SYS_capget, &header, saved) == 0)
        {
            __user_cap_data_struct weaker[2] = { saved[0], saved[1] };
            weaker[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            lowered = ::syscall (SYS_capset, &header, weaker) == 0;
        }
#endif
    }

    ~ScopedUnreadableFile()
    {
#if defined(__linux__)
        if (lowered)
            ::syscall (SYS_capset, &header, saved);
#endif
        ::chmod (file.c_str(), 0644);
    }

    ScopedUnreadableFile (const ScopedUnreadableFile&) = delete;
    ScopedUnreadableFile& operator= (const ScopedUnreadableFile&) = delete;

    /** True when opening the file for reading is refused now (a test skips itself otherwise). */
    bool refusesReading() const
    {
        const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0)
        {
            ::close (fd);
            return false;
        }
        return errno == EACCES;
    }

private:
    std::filesystem::path file;
#if defined(__linux__)
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool lowered = false;
#endif
};

} // namespace mup::test
