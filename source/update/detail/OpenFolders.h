// Folders opened and removed by descriptor: what an open folder holds, listed, entered and removed
// without ever following a link, and the small steps every part of the updater's file work shares
// (the names of a path, the text of a link, whole writes, the room left on a file system).
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include "update/detail/Descriptor.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#endif

namespace mup::update::detail
{
/** The block in which files are read, written and hashed. */
inline constexpr int kBlockBytes = 65536;

/** Whether a system error says the file system had no room left, or this user no quota. */
bool isNoSpaceError (int systemError);

/** Whether a system error says this user may not do what was asked. */
bool isNotPermittedError (int systemError);

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
/** A link entry holds the path it points to, which is short. */
inline constexpr std::int64_t kLongestLinkBytes = 4096;

/** The most names an archive entry's path may hold: far more than any update needs, and few enough
    that looking through, copying and removing what was unpacked never runs out of descriptors. */
inline constexpr size_t kMostNamesInAPath = 64;

/** The names inside the open `folder`, "." and ".." left out, each by its exact bytes, in a fixed
    order; false when it cannot be read whole. */
bool namesIn (int folder, std::vector<std::string>& names);

/** The folder `name` inside the open `parent`, never a link to one; invalid, with errno set,
    otherwise. */
Descriptor openFolderAt (int parent, const std::string& name);

/** Removes `name` inside the open `folder` with all it holds, never following a link; true when it
    is gone. With `openUpOwnFolders`, a folder of this user's whose mode keeps this user from
    changing it (one that kept a copied folder's mode) is opened up to this user first. */
bool removeTreeAt (int folder, const std::string& name, bool openUpOwnFolders = false);

/** The bytes this user may still write on the file system of the open `folder`; -1 when unknown
    (a file system that counts no blocks). `noFileEntries` (when given) is set when the file system
    has no entry for another file left, whatever bytes it has free. */
std::int64_t freeBytesIn (int folder, bool* noFileEntries = nullptr);

/** The bytes this user may still write on a file system; -1 when it counts no blocks at all (a
    memory disk without a size), which tells nothing of its room. */
std::int64_t bytesFree (const struct statvfs& room);

/** Writes all `count` bytes, again after an interruption or a short write; false with errno set
    (ENOSPC for a write that wrote nothing) when it could not. */
bool writeAll (int fd, const char* bytes, size_t count);

/** A name that stays inside its folder: not empty, not "." or "..", and without a '/'. */
bool isPlainName (const std::string& name);

/** Whether the two are the same file. */
bool sameFile (const struct stat& a, const struct stat& b);

/** The names of the path `text` from the root down; false unless it is absolute and never climbs
    (".."). */
bool namesOf (const std::string& text, std::vector<std::string>& names);

/** The text of the link `name` inside `folder`, whose size was announced as `announced`; empty when
    it cannot be read. */
std::string readLinkAt (int folder, const std::string& name, off_t announced);
#endif
} // namespace mup::update::detail
