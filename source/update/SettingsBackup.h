// Copies of the user's settings folders, made before an update is installed.
#pragma once

#include "update/HttpTransport.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <vector>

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
        write,         // the copy of the settings file or folder `item` cannot be made or written
                       // (none: the backup's own folder cannot be made, counted again once
                       // it is whole, or named)
        lostFiles,     // something removed files or folders of the copy while it was made: it is
                       // not kept
        cancelled      // the run was cancelled (the program quits): nothing of the copy is left
    };

    Step step = Step::none;
    std::filesystem::path item; // by its exact bytes
    juce::String reason;
    int error = 0;
    // A write that found no room: the file system has no entry for another file left, whatever
    // bytes it has free.
    bool noFileEntries = false;
    std::int64_t needed = 0, free = -1;
};

/** Copies the visible files and folders of `source` into `destination` (created, with the folders
    missing above it, as this user's alone), leaving out `skip` (told apart by what it is, not by
    the path that leads to it), hidden entries, files over 64 MiB and anything that is neither a file
    nor a folder. Every name is copied by its exact bytes. Symbolic links to folders are never
    followed, and a folder met twice is copied once, so nothing can recurse. An entry that is gone
    by the time the copy reaches it (a save renamed it away) is left out; one that is of another kind
    by then (a file and a folder swapped, a folder replaced by a link) is taken as it is then, a link
    only where the copy saw one, or left out while it goes on changing. Each file is read from one
    open descriptor, as much of it as it held when the copy looked at it (what another program adds
    meanwhile is left out), and written under a short hidden name, then given its own, so a name in
    the copy holds a whole file; files and folders keep their modes. True when every copy
    succeeded; otherwise it stops at the first failure, which `failure` (when given) describes. */
bool copyTree (const std::filesystem::path& source, const std::filesystem::path& destination,
               const std::filesystem::path& skip, BackupFailure* failure = nullptr);

/** Copies those of `folders` that are folders into a new folder `name` (a backup of the product
    `productName`, named by backupFolderName) in `backupsDir` (the next free
    sibling name when that is taken), each at its path below `home`, or by its own name when it is
    not inside `home`. A folder that several paths lead to is copied once, under the first; the
    backups folder, and any folder inside it, is never copied, whatever path leads to it.
    The backups folder is made as the download folder is, and used only where it is this user's
    alone; the new folder is this user's alone (0700), so nothing in it is open to anybody else,
    whatever the settings' own modes and access lists; and the folders in it keep their own modes.
    Room for the copy is looked for before anything is copied. The copy is made under a hidden
    working name and takes `name` only once it is whole, so a backup cut short (the program killed,
    the disk full) never passes for one; working folders an earlier run left are removed first, but
    never one that another process is still filling, which holds a lock on it meanwhile. A copy that
    lost files or folders while it was made (something that knows no lock removed them) is not
    whole: it fails instead of taking `name`. With `trial` the copy is made just the same and then
    removed: whatever in the settings would make the backup fail, the trial meets too. A
    `cancellation` that is cancelled stops the copy between two blocks and removes it. Returns the
    new backup; none after a trial, when there is nothing to copy, or when
    the backup failed: then `failure` says why, and nothing of the copy is left. */
std::filesystem::path makeBackup (const std::vector<std::filesystem::path>& folders, const std::filesystem::path& backupsDir,
                                  const std::filesystem::path& home, const juce::String& productName, const juce::String& name,
                                  bool trial, BackupFailure& failure, const Cancellation* cancellation = nullptr);

/** The name of a backup folder: local time "%Y%m%d-%H%M", the product name and the version,
    made a legal file name. */
juce::String backupFolderName (std::int64_t secondsSinceEpoch, const juce::String& productName,
                               const juce::String& version);

/** True for a folder name that backupFolderName made for this product (a "(2)" suffix of the same minute included). */
bool isBackupFolderName (const juce::String& name, const juce::String& productName);

/** Deletes the backup folders of this product in `backupsDir` beyond the newest `keep` (at least
    1); `newest` always stays. Folders of any other name are never touched, and a folder of a
    backup's name that an earlier version left unfinished (a file of it half copied) is removed and
    never counted. A backup leaves its name in one step before it is removed, for a working name
    that makeBackup's cleanup of working folders removes (on any file system, locks or none), so a
    run killed while it prunes never leaves a part of a backup under a backup's name. Names are
    compared by their bytes, whatever their encoding. */
void pruneBackups (const std::filesystem::path& backupsDir, const std::filesystem::path& newest,
                   const juce::String& productName, int keep);
} // namespace mup::update
