/*
 * While alive, collects every file report into a list guarded by a mutex instead of showing it;
 * destruction puts the replaced receiver back.
 */
#include "persistence/RecordedFileReports.h"

namespace mup
{

RecordedFileReports::RecordedFileReports()
{
    previous = setFileReportReceiver ([this] (const FileReport& report) {
        const std::scoped_lock guard (lock);
        received.push_back (report);
    });
}

RecordedFileReports::~RecordedFileReports()
{
    setFileReportReceiver (std::move (previous));
}

std::vector<FileReport> RecordedFileReports::reports() const
{
    const std::scoped_lock guard (lock);
    return received;
}

} // namespace mup
