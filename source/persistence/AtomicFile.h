// Whole-file reading, and replacing a file so that a crash or a full disk never leaves it
// half-written.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace mup
{

/** The temporary file writeFileAtomically writes before it renames it over `path`: the same name,
    hidden (a leading dot) and with ".tmp" appended, in the same folder. Hidden, so that whatever
    walks the folder meanwhile (the settings backup, a file browser) never takes it for a file of
    its own: it may be gone the next moment. */
std::string temporaryPathFor (const std::string& path);

/** Writes `bytes` to temporaryPathFor (`path`), flushes it to disk, closes it and renames it over
    `path`. Returns true only when every step succeeded; on failure `path` keeps its old content and
    the temporary file is removed. A stale temporary file from an earlier attempt is replaced, and
    so is one left at `path` + ".tmp", where earlier versions wrote theirs. The folder must exist.
    On failure `error` (when given) receives the errno of the step that failed. */
bool writeFileAtomically (const std::string& path, std::string_view bytes, int* error = nullptr);

/** Writes all of `bytes` to the open descriptor `fd`, going on after interrupted writes. False, with
    errno set, when a write fails. */
bool writeAll (int fd, std::string_view bytes);

/** Why a file could not be read. */
enum class ReadFailure
{
    None,
    Missing,    // nothing at the path (or the path is empty)
    Folder,     // a folder in its place
    NotAFile,   // something else that is no file: a named pipe, a socket, a device
    TooLarge,   // more bytes than the reader takes
    Unreadable, // there, but it cannot be opened or read
};

/** Opens `path` for reading, following links, without ever waiting on what it finds there: only a
    regular file is opened, since a named pipe would wait for a writer and a device may never end.
    The descriptor (close-on-exec, blocking as usual), or -1 with `failure` saying why (and errno:
    EISDIR for a folder, ENODEV for anything else that is no file). */
int openFileToRead (const std::string& path, ReadFailure& failure);

/** Reads the whole file at `path` into `out`, opened as openFileToRead does. False, with `out`
    unchanged and `failure` (when given) saying why, when the path is empty or holds no regular
    file, the file cannot be opened or read, or it holds more than `maxBytes`. */
bool readWholeFile (const std::string& path, std::string& out,
                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max(), ReadFailure* failure = nullptr);

} // namespace mup
