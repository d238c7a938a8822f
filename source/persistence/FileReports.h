// The one way the persistence code tells the user about their files (a damaged file kept aside, a
// file that could not be written): it has no interface of its own, so the application connects a
// receiver that shows each report, and tests connect one that records them.
#pragma once

#include <functional>
#include <string>

namespace mup
{

/** One message for the user about one of their files. */
struct FileReport
{
    std::string title;
    std::string message;
    std::string path; // the file the report is about
};

using FileReportReceiver = std::function<void (const FileReport&)>;

/** Connects the receiver of every later report and returns the one it replaces. Reports are
    delivered on the thread that read or wrote the file; with no receiver they go to the standard
    error stream. */
FileReportReceiver setFileReportReceiver (FileReportReceiver receiver);

/** Hands one report to the receiver. */
void reportFileProblem (const FileReport& report);

} // namespace mup
