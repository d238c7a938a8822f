// Hooks in a few of the system's file calls, for tests that must make something happen at an exact
// point of the updater's file work: another process's cleanup removing a folder the moment it is
// made, a program killed at the n-th removal, a folder whose mode cannot be changed, a file that
// grows while it is read, a file system without locks. This test executable defines mkdirat,
// unlinkat, fchmodat, read and flock itself, in front of the C library's, which they call; with no
// hook set they only pass the call on.
#pragma once

#include <functional>

#include <sys/types.h>

namespace mup::update::test
{
/** Sets the hooks while it lives (one at a time). Each is called on whatever thread makes the call,
    in a process forked meanwhile too. */
class FileCallHooks
{
public:
    /** After every mkdirat that made a folder. */
    std::function<void (int folder, const char* name)> afterMakingFolder;
    /** Before every unlinkat. */
    std::function<void (int folder, const char* name, int flags)> beforeRemoving;
    /** Before every fchmodat: an error number makes the call fail with it, 0 lets it go on. */
    std::function<int (int folder, const char* name)> failChangingMode;
    /** After every read, with what it returned. */
    std::function<void (int file, ssize_t got)> afterReading;
    /** Before every flock: an error number makes the call fail with it, 0 lets it go on. */
    std::function<int (int file)> failLocking;

    FileCallHooks();
    ~FileCallHooks();

    FileCallHooks (const FileCallHooks&) = delete;
    FileCallHooks& operator= (const FileCallHooks&) = delete;
};
} // namespace mup::update::test
