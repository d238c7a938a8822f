/*
 * Puts hooks in front of mkdirat, unlinkat, fchmodat, read and flock. Each definition here finds
 * the library's own function once, through dlsym with RTLD_NEXT, and calls it. A live
 * FileCallHooks object sits in one process-wide atomic pointer. Each call loads that pointer and
 * runs the matching hook, if one is set, before or after the real call. The failing hooks for
 * fchmodat and flock return -1 with their error number and never reach the library.
 */
#include "FileCallHooks.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup::update::test
{
namespace
{
// Atomic because any thread may load it in the middle of a call while a test sets or clears it.
std::atomic<FileCallHooks*> activeHooks { nullptr };

// The C library's own function of that name.
template <typename Function>
Function* libraryFunction (const char* name)
{
    // RTLD_NEXT skips this executable's own definition, so a wrapper gets the library's function
    // and does not call itself.
    return reinterpret_cast<Function*> (::dlsym (RTLD_NEXT, name));
}
} // namespace

FileCallHooks::FileCallHooks()
{
    FileCallHooks* none = nullptr;
    // Registers only into an empty slot; a second live object aborts rather than replace the
    // first.
    if (! activeHooks.compare_exchange_strong (none, this))
        std::abort(); // one set of hooks at a time
}

FileCallHooks::~FileCallHooks() { activeHooks.store (nullptr); }
} // namespace mup::update::test

extern "C" int mkdirat (int folder, const char* name, mode_t mode) noexcept
{
    static const auto real = mup::update::test::libraryFunction<int (int, const char*, mode_t)> ("mkdirat");
    const int made = real (folder, name, mode);
    if (auto* hooks = mup::update::test::activeHooks.load(); made == 0 && hooks != nullptr && hooks->afterMakingFolder)
    {
        // Saved and restored so that a hook which touches errno leaves the caller what the real
        // call set.
        const int saved = errno;
        hooks->afterMakingFolder (folder, name);
        errno = saved;
    }
    return made;
}

extern "C" int unlinkat (int folder, const char* name, int flags) noexcept
{
    static const auto real = mup::update::test::libraryFunction<int (int, const char*, int)> ("unlinkat");
    if (auto* hooks = mup::update::test::activeHooks.load(); hooks != nullptr && hooks->beforeRemoving)
        hooks->beforeRemoving (folder, name, flags);
    return real (folder, name, flags);
}

extern "C" int fchmodat (int folder, const char* name, mode_t mode, int flags) noexcept
{
    static const auto real = mup::update::test::libraryFunction<int (int, const char*, mode_t, int)> ("fchmodat");
    if (auto* hooks = mup::update::test::activeHooks.load(); hooks != nullptr && hooks->failChangingMode)
        if (const int error = hooks->failChangingMode (folder, name); error != 0)
        {
            errno = error;
            return -1;
        }
    return real (folder, name, mode, flags);
}

extern "C" ssize_t read (int file, void* bytes, size_t size)
{
    static const auto real = mup::update::test::libraryFunction<ssize_t (int, void*, size_t)> ("read");
    const auto got = real (file, bytes, size);
    if (auto* hooks = mup::update::test::activeHooks.load(); hooks != nullptr && hooks->afterReading)
    {
        const int saved = errno;
        // Also called when the read failed, with got equal to -1, before errno is put back.
        hooks->afterReading (file, got);
        errno = saved;
    }
    return got;
}

extern "C" int flock (int file, int operation) noexcept
{
    static const auto real = mup::update::test::libraryFunction<int (int, int)> ("flock");
    if (auto* hooks = mup::update::test::activeHooks.load(); hooks != nullptr && hooks->failLocking)
        if (const int error = hooks->failLocking (file); error != 0)
        {
            errno = error;
            return -1;
        }
    return real (file, operation);
}
