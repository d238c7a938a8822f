// Replacing a file so that a crash or a full disk never leaves it half-written.
#pragma once

#include <string>
#include <string_view>

namespace mup
{

/** Writes `bytes` to `path` + ".tmp" in the same folder, flushes it to disk, closes it and renames
    it over `path`. Returns true only when every step succeeded; on failure `path` keeps its old
    content and the temporary file is removed. A stale temporary file from an earlier attempt is
    replaced. The folder must exist. */
bool writeFileAtomically (const std::string& path, std::string_view bytes);

} // namespace mup
