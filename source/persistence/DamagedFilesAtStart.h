// Telling the user at start of their files that could not be read, before they do anything, rather
// than at the first save, so that someone whose settings or keys stopped working learns why.
#pragma once

namespace mup
{

/** Reports each of the user's files found damaged while the application started (preferences, key
    bindings, the palette and sound preset libraries, the user themes), once per file, keeping it
    aside now (see reportDamagedDataFiles). Call it right after the window is up. */
void reportDamagedFilesFoundAtStart();

} // namespace mup
