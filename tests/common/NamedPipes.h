// Named pipes where the programs expect files, and a safety net for the tests that put them there: a
// reader that opens a pipe as a file waits for a writer that never comes, so the work under test
// runs on a thread of its own, and when it has not ended within a generous time the test plays the
// writer, which ends every such wait, and fails instead of hanging.
#pragma once

#include "TimeLimits.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mup::test
{

/** Makes a named pipe at `path` (its folder made first); false when it cannot. */
inline bool makeNamedPipe (const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::create_directories (path.parent_path(), ignored);
    return ::mkfifo (path.c_str(), 0644) == 0;
}

inline bool isNamedPipe (const std::filesystem::path& path)
{
    struct stat info
    {};
    return ::lstat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode);
}

/** Runs `work` on a thread of its own and waits for it; false when it had not ended after `limit`
    (a hang: it waited on the pipe at `pipe`). Then the pipe is opened for writing and closed again,
    until the work ends, so that the test goes on to fail instead of hanging. */
inline bool endsDespiteNamedPipe (const std::filesystem::path& pipe, const std::function<void()>& work,
                                  std::chrono::seconds limit = std::chrono::seconds (10))
{
    struct Shared
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    const auto shared = std::make_shared<Shared>();
    std::thread worker ([shared, &work] {
        work();
        const std::scoped_lock lock (shared->lock);
        shared->done = true;
        shared->ended.notify_all();
    });

    std::unique_lock lock (shared->lock);
    const bool inTime = shared->ended.wait_for (lock, scaled (limit), [&shared] { return shared->done; });
    while (! shared->done)
    {
        lock.unlock();
        if (const int writer = ::open (pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
            ::close (writer);
        lock.lock();
        shared->ended.wait_for (lock, std::chrono::milliseconds (50), [&shared] { return shared->done; });
    }
    lock.unlock();
    worker.join();
    return inTime;
}

} // namespace mup::test
