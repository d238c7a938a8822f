// Connects the persistence code's reports about the user's files (a damaged file kept aside, a file
// that could not be written) to an application's message boxes for as long as it exists. Both
// applications hold one.
#pragma once

#include "persistence/FileReports.h"

#include <deque>
#include <memory>

namespace mup
{

class FileReportDialogs
{
public:
    /** From now on every report is shown in a warning box on the message thread (and written to
        the standard error stream), one box at a time: several files found damaged at start give
        one box after another, each opening when the one before it is closed. */
    FileReportDialogs();

    /** Puts back the receiver it replaced; reports still waiting to be shown are dropped. */
    ~FileReportDialogs();

    FileReportDialogs (const FileReportDialogs&) = delete;
    FileReportDialogs& operator= (const FileReportDialogs&) = delete;

private:
    // Touched on the message thread only.
    struct Boxes
    {
        std::deque<FileReport> waiting;
        bool showing = false;
    };

    static void showNext (const std::shared_ptr<Boxes>& boxes);

    std::shared_ptr<Boxes> boxes = std::make_shared<Boxes>();
    FileReportReceiver previous;
};

} // namespace mup
