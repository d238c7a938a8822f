// Reading and writing the files of the data folder that the programs both read and rewrite
// (preferences, preset libraries, key bindings, user themes, update settings) so that nothing in
// them is lost: a file that could not be read is kept aside under a new name before anything
// writes over it, and a write that fails is reported with its reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mup
{

/** A data file as read from disk. */
struct DataFileRead
{
    enum class Status
    {
        Missing,  // no file there, or a folder in its place
        Read,     // `bytes` holds the whole file
        Unusable, // it exists but could not be read, or is larger than its reader takes
        NotAFile, // something that is no file is in its place (a named pipe, a socket, a device)
    };

    Status status = Status::Missing;
    std::string bytes;
};

/** Reads a data file whole, refusing one of more than `maxBytes` without reading it. It never
    waits: what is no file is refused without reading from it. An unusable file, or what is in a
    file's place, is marked as damaged. */
DataFileRead readDataFile (const std::string& path, std::size_t maxBytes);

/** Readers call this with what they read: a file they could not make sense of is marked as
    damaged, one they understood (or one holding only blank space, which holds nothing to lose) is
    not. A reader that knows more than "defaults are in use" says what is in use in `inUse` (a
    sentence for the user), which the report about the file then gives instead. */
void noteDataFileContent (const std::string& path, bool understood, std::string_view bytes,
                          std::string_view inUse = {});

/** Marks the file as damaged: the next writeDataFile to it keeps a copy aside first. */
void markDataFileDamaged (const std::string& path);

bool isDataFileMarkedDamaged (const std::string& path);

/** Tells the user, once per file, of each of `paths` that a reader found damaged: the file is kept
    aside now, as writeDataFile would keep it, and the report says what is in use in its place and
    where it is kept. A copy is kept, so the file itself stays as it is until a write replaces it;
    only one that cannot be opened for reading is moved aside. A file whose very bytes a copy beside
    it holds already (kept by an earlier start, or earlier in this one) is neither copied nor told
    of again, and neither is it at its next write. Something that is no file (a named pipe) is
    left where it is, and the user is told that the next write puts a file in its place. For the
    start of an application, right after its window is up, so that the user hears of it before
    doing anything. */
void reportDamagedDataFiles (const std::vector<std::string>& paths);

/** Replaces the file through a temporary file beside it. A file marked as damaged is first kept
    aside as `path` + ".damaged-" + the date (a new name, never an existing one), unless a copy of
    the same bytes is kept there already, and the user is told where: a copy of its bytes in a file
    of its own, or, when the file cannot be opened for reading at all, the file itself moved there.
    If it cannot be kept, nothing is written. Something that is no file is replaced, once the user
    has been told.

    With `failure` the caller reports a failed write itself and gets the reason in it; without it
    the failure is reported to the user here, once until a write of that file succeeds again. */
bool writeDataFile (const std::string& path, std::string_view bytes, std::string* failure = nullptr);

/** Forgets everything noted about data files in this process (damaged, told of, failing writes),
    as the next start of the program knows nothing of them: for tests of what holds across starts. */
void forgetDataFileNotes();

/** Why a write failed, for the user, from the errno of the failed step: UTF-8 text, whatever the
    locale's encoding of the system's words. */
std::string writeFailureReason (int error);

/** The system's own words for an errno, or "system error N" where they are not UTF-8. */
std::string systemErrorText (int error);

} // namespace mup
