// Copies of the user's settings folders, made before an update is installed.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace mup::update
{
/** Files larger than this are left out of a backup (they are no settings). */
inline constexpr std::int64_t maxBackupFileBytes = std::int64_t (64) << 20;

/** What stopped a backup: the step, the file or folder at fault, and the system's error number. */
struct BackupFailure
{
    enum class Step
    {
        none,
        noFolder,      // no folder is set to keep the backups in
        backupsFolder, // the backups folder cannot be used: `item` is it, or the folder or link on
                       // the way to it, that is at fault, and `reason` says what is wrong with it
                       // as a refused download folder's refusal says it
        readFolder,    // the settings folder `item` cannot be listed
        readFile,      // the settings file `item` cannot be read
        noSpace,       // the copy takes `needed` bytes on disk, more than the `free` bytes left there
        write          // the copy of the settings file or folder `item` cannot be made or written
                       // (none: the backup's own folder cannot be made)
    };

    Step step = Step::none;
    juce::File item;
    juce::String reason;
    int error = 0;
    // A write that found no room: the file system has no entry for another file left, whatever
    // bytes it has free.
    bool noFileEntries = false;
    std::int64_t needed = 0, free = -1;
};

/** Copies the visible files and folders of `source` into `destination` (created, with the folders
    missing above it, as this user's alone), leaving out `skip`, hidden entries, files over 64 MiB
    and anything that is neither a file nor a folder. Symbolic links to folders are never followed,
    so a link loop cannot recurse. Each file is written under a short hidden name and then given
    its own, so a name in the copy holds a whole file; files and folders keep their modes. True when
    every copy succeeded; otherwise it stops at the first failure, which `failure` (when given)
    describes. */
bool copyTree (const juce::File& source, const juce::File& destination, const juce::File& skip,
               BackupFailure* failure = nullptr);

/** Copies those of `folders` that are folders (but not `backupsDir`, nor inside it) into a new folder
    `name` in `backupsDir` (the next free sibling name when that is taken), each at its path below
    `home`, or by its own name when it is not inside `home`; `backupsDir` is left out of every copy.
    The backups folder is made as the download folder is, and used only where it is this user's
    alone; the new folder is this user's alone (0700), so nothing in it is open to anybody else,
    whatever the settings' own modes and access lists; and the folders in it keep their own modes.
    Room for the copy is looked for before anything is copied. With `trial` the copy is made just
    the same and then removed: whatever would make the backup fail, the trial meets too. Returns the
    new folder (gone again after a trial); none when there is nothing to copy, or when the backup
    failed: then `failure` says why, and nothing of the copy is left. */
juce::File makeBackup (const juce::Array<juce::File>& folders, const juce::File& backupsDir, const juce::File& home,
                       const juce::String& name, bool trial, BackupFailure& failure);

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
