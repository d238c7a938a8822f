// Copies of the user's settings folders, made before an update is installed.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace mup::update
{
/** Files larger than this are left out of a backup (they are no settings). */
inline constexpr std::int64_t maxBackupFileBytes = std::int64_t (64) << 20;

/** Copies the visible files and folders of `source` into `destination` (created), leaving out
    `skip`, hidden entries, files over 64 MiB and anything that is neither a file nor a folder.
    Symbolic links to folders are never followed, so a link loop cannot recurse. True when every
    copy succeeded. */
bool copyTree (const juce::File& source, const juce::File& destination, const juce::File& skip);

/** The name of a backup folder: local time "%Y%m%d-%H%M", the product name and the version,
    made a legal file name. */
juce::String backupFolderName (std::int64_t secondsSinceEpoch, const juce::String& productName,
                               const juce::String& version);

/** True for a folder name that backupFolderName made for this product (a "(2)" suffix of the same minute included). */
bool isBackupFolderName (const juce::String& name, const juce::String& productName);

/** Deletes the backup folders of this product in `backupsDir` beyond the newest `keep` (at least
    1); `newest` always stays. Folders of any other name are never touched. */
void pruneBackups (const juce::File& backupsDir, const juce::File& newest, const juce::String& productName, int keep);
} // namespace mup::update
