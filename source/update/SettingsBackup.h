// Copies of the user's settings folders, made before an update is installed.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace mup::update
{
/** Files larger than this are left out of a backup (they are no settings). */
inline constexpr std::int64_t maxBackupFileBytes = std::int64_t (64) << 20;

/** What stopped a backup, or would: the step, the file or folder at fault, and the system's
    error number. */
struct BackupFailure
{
    enum class Step
    {
        none,
        noFolder,   // no folder is set to keep the backups in
        readFolder, // the settings folder `item` cannot be listed
        readFile,   // the settings file `item` cannot be read
        makeFolder, // the folder `item` cannot be made in `existing`, the nearest folder above it that
                    // exists (ENOTDIR: `existing` is no folder)
        write       // the copy `item` cannot be made or written
    };

    Step step = Step::none;
    juce::File item, existing;
    int error = 0;
};

/** Where making `folder` starts: the folder itself or the nearest one above it that is there. A link
    that leads nowhere counts as there, as nothing can be made through it; the folders below it
    that are missing are added to `missing` (when given), the nearest first. */
juce::File nearestExisting (const juce::File& folder, std::vector<juce::File>* missing = nullptr);

/** Makes `folder` and the folders above it that are missing. False when it cannot, with `failure`
    (when given) saying where and why (step makeFolder). */
bool makeFolders (const juce::File& folder, BackupFailure* failure = nullptr);

/** Copies the visible files and folders of `source` into `destination` (created), leaving out
    `skip`, hidden entries, files over 64 MiB and anything that is neither a file nor a folder.
    Symbolic links to folders are never followed, so a link loop cannot recurse. Each file is
    written under a hidden name and then given its own, so a name in the copy holds a whole file.
    True when every copy succeeded; otherwise it stops at the first failure, which `failure` (when
    given) describes. */
bool copyTree (const juce::File& source, const juce::File& destination, const juce::File& skip,
               BackupFailure* failure = nullptr);

/** Whether copyTree could copy `source` whole, found without writing anything: every folder it
    would list can be listed and every file it would copy can be opened. `bytes` grows by what the
    copy would take on disk. False at the first that cannot, with `failure` (when given) saying
    which and why. */
bool canCopyTree (const juce::File& source, const juce::File& skip, std::int64_t& bytes, BackupFailure* failure = nullptr);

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
