/*
 * Keeps one process-wide report receiver behind a mutex. setFileReportReceiver swaps the receiver
 * in and hands back the one it replaced. reportFileProblem copies the current receiver under the
 * lock and calls it after releasing the lock; with no receiver set, it prints the report's title
 * and message to standard error.
 */
#include "persistence/FileReports.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace mup
{
namespace
{
struct Receiver
{
    std::mutex lock;
    FileReportReceiver current;
};

Receiver& receiver()
{
    static Receiver instance;
    return instance;
}
} // namespace

FileReportReceiver setFileReportReceiver (FileReportReceiver next)
{
    auto& r = receiver();
    const std::scoped_lock lock (r.lock);
    return std::exchange (r.current, std::move (next));
}

void reportFileProblem (const FileReport& report)
{
    FileReportReceiver deliver;
    {
        auto& r = receiver();
        const std::scoped_lock lock (r.lock);
        deliver = r.current;
    }
    // Called outside the lock: a receiver may itself read or write files.
    if (deliver)
        deliver (report);
    else
        std::cerr << report.title << ": " << report.message << std::endl;
}

} // namespace mup
