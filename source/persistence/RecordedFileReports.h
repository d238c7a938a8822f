// A stand-in receiver of file reports that records them instead of showing them, for tests, as
// ScriptedDialogs stands in for the message boxes.
#pragma once

#include "persistence/FileReports.h"

#include <mutex>
#include <vector>

namespace mup
{

class RecordedFileReports
{
public:
    /** Receives every report from now on; the receiver it replaces comes back when it goes. */
    RecordedFileReports();
    ~RecordedFileReports();

    RecordedFileReports (const RecordedFileReports&) = delete;
    RecordedFileReports& operator= (const RecordedFileReports&) = delete;

    /** The reports received so far, oldest first. */
    std::vector<FileReport> reports() const;

private:
    mutable std::mutex lock;
    std::vector<FileReport> received;
    FileReportReceiver previous;
};

} // namespace mup
