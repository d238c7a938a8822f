/*
 * Hands the five data file paths to reportDamagedDataFiles, which keeps aside and reports each one
 * a reader marked damaged.
 */
#include "persistence/DamagedFilesAtStart.h"

#include "persistence/DataFileGuard.h"
#include "persistence/KeybindMap.h"
#include "persistence/Prefs.h"
#include "persistence/ProgressionPresets.h"
#include "persistence/SynthPresets.h"

namespace mup
{

void reportDamagedFilesFoundAtStart()
{
    // Any file whose reader has not run yet is not marked, so it is skipped.
    reportDamagedDataFiles ({ prefsPath(), KeybindMap::keybindsFilePath(), progressionsPath(), synthPresetsPath(),
                              themesPath() });
}

} // namespace mup
