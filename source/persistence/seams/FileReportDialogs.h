// Connects the persistence code's reports about the user's files (a damaged file kept aside, a file
// that could not be written) to an application's message boxes for as long as it exists. Both
// applications hold one.
#pragma once

#include "persistence/FileReports.h"

#include <memory>

namespace mup
{

class FileReportDialogs
{
public:
    /** From now on every report is shown in a warning box on the message thread (and written to
        the standard error stream). */
    FileReportDialogs();

    /** Puts back the receiver it replaced; reports still waiting to be shown are dropped. */
    ~FileReportDialogs();

    FileReportDialogs (const FileReportDialogs&) = delete;
    FileReportDialogs& operator= (const FileReportDialogs&) = delete;

private:
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FileReportReceiver previous;
};

} // namespace mup
