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

/** Reads the whole file at `path` into `out`. False, with `out` unchanged, when the path is empty
    or the file cannot be opened or read, or holds more than `maxBytes`. */
bool readWholeFile (const std::string& path, std::string& out,
                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

} // namespace mup
