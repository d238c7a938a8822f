// Putting what was unpacked in place: every step of the replacement in the one open folder that
// holds the installed item, so that its name always holds a whole item, and what would stand in the
// way found beforehand without changing anything.
#pragma once

#include "update/detail/Archive.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace mup::update::detail
{
/** Why an item could not be put in place: the step that failed and the system's error number. */
struct ReplaceFailure
{
    enum class Step
    {
        none,
        source,      // the unpacked item is not there, or not of its kind
        clearStaged, // a ".new" left by an earlier install cannot be removed
        clearOld,    // a ".old" left by an earlier install cannot be removed
        stage,       // the new item cannot be moved or copied next to the one it replaces
        swap         // the item in place cannot be renamed
    };

    Step step = Step::none;
    int error = 0;
    bool ofAnotherUser = false; // a ".new" or ".old" that stays belongs to another user

    /** The file system had no room (or this user no quota) left. */
    bool isNoSpace() const;
    /** This user may not rename or remove the item, though the folder is writable. */
    bool isNotPermitted() const;
};

/** What in `folder` would keep an install from replacing the item `name` there, found without
    changing anything: an item left as `name` + ".new" or ".old" that this user cannot remove
    (`leftOver` is then set to it, and `ofAnotherUser` tells whether it is another user's), or an
    item `name` this user may not rename, in a folder with the sticky bit that belongs to somebody
    else (`mayNotRename` is set). */
void findReplaceObstacles (const juce::File& folder, const juce::String& name, juce::File& leftOver, bool& ofAnotherUser,
                           bool& mayNotRename);

/** The bytes this user may still write on the file system that holds `folder`, or the nearest
    folder above it that exists; -1 when unknown (as for a file system that counts no blocks). The
    file system's identity goes to `device`. */
std::int64_t freeBytesNear (const juce::File& folder, std::uint64_t& device);

/** The folder that holds an installed item, held open while the item is replaced, so that every
    step of the replacement happens in that one folder. */
class InstallFolder
{
public:
    /** Opens `folder`; null when it is not a folder. */
    static std::unique_ptr<InstallFolder> open (const juce::File& folder);

    ~InstallFolder();
    InstallFolder (const InstallFolder&) = delete;
    InstallFolder& operator= (const InstallFolder&) = delete;

    /** Puts the entry at `relativePath` inside `source`, which must be of `kind`, in the place of
        `name` in this folder. The new item is staged first as `name` + ".new" in this folder (moved
        there, or copied when the unpacked folder is on another file system), made executable when
        asked and flushed to disk; then the item that `name` holds becomes `name` + ".old" (a stale
        one is removed first) while the staged one takes its name, and the folder is flushed. At
        every instant `name` holds the whole previous item or the whole new one. `hadPrevious`
        tells whether ".old" now holds the previous item. False, with nothing changed but a stale
        ".old" gone, when any step fails; then `failure` (when given) says which and why. */
    bool replace (const UnpackedFolder& source, const juce::String& relativePath, UnpackedFolder::Kind kind,
                  const juce::String& name, bool executable, bool& hadPrevious, ReplaceFailure* failure = nullptr);

    /** Puts `name` + ".old" back in the place of `name`, in one step. */
    bool putBack (const juce::String& name);

    /** Removes `name` + ".old" and all it holds. */
    void removeOld (const juce::String& name);

private:
    struct Handles;
    explicit InstallFolder (std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles;
};
} // namespace mup::update::detail
