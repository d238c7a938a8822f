// The download folder and the downloaded installer as files nobody else can change: the folder is
// reached from the root one folder at a time, through links nobody else can change, the installer
// is opened once and then hashed, unpacked and handed over from that one descriptor, an archive is
// unpacked without writing through a link, and what it held is found and put in place from open
// folders.
#pragma once

#include "update/HttpTransport.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include "update/detail/Descriptor.h"
#endif

namespace mup::update::detail
{
/** A path as the user reads it: its bytes read as UTF-8, where each byte that belongs to no UTF-8
    character shows as U+FFFD. A file system takes any bytes but '/' and NUL in a name, and the
    framework's text would read such a byte as part of a character that is not there. */
juce::String readablePath (const std::filesystem::path& path);

/** Why a folder was not used: the folder or link at fault and what is wrong with it, said the one
    way the Updates card and the log say it. Empty when nothing was refused. */
struct FolderRefusal
{
    juce::String path;          // the folder or link at fault, as the user reads it; empty when there was
                                // no folder to walk
    juce::String reason;        // such as "Can Be Changed By Another User"
    int error = 0;              // the system's error number, when a call of the system failed
    std::filesystem::path item; // the folder or link at fault, by its exact bytes

    bool isEmpty() const { return reason.isEmpty(); }
    /** The path followed by the reason, as the user reads it. */
    juce::String describe() const;
};

/** Reasons of a FolderRefusal that its users tell apart: a folder that could not be made (or made
    private: then `error` says why), and a file or other item where a folder must be. */
inline constexpr const char* cantMakeFolder = "Can't Be Made";
inline constexpr const char* cantMakePrivate = "Can't Be Made Private";
inline constexpr const char* notAFolder = "Is Not A Folder";

/** Makes `folder` (and missing folders above it) and makes it this user's alone (0700), walking
    its path from the root one folder at a time. Every folder on the way must be owned by this user
    or by root and writable by nobody else: a root folder with the sticky bit, such as /tmp, where
    others can neither rename nor remove what is this user's, is the one exception, and a folder its
    group may write to passes only while this user is in that group and nobody else is, and it
    carries no access list. A link on the way is followed when it is this user's or root's (it sits in a folder
    that passed, so nobody else can change where it leads), at most 40 links in all; the walk then
    goes on at its target, a relative one taken from the link's folder. False when any of that
    fails, with `refusal` (when given) saying where and why. */
bool preparePrivateFolder (const juce::File& folder, FolderRefusal* refusal = nullptr);

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
/** The folder at `path` (its exact bytes, whatever they are) made and walked to as
    preparePrivateFolder does, and held open; an invalid descriptor on a refusal, which `refusal`
    (when given) describes. */
Descriptor openPreparedFolder (const std::string& path, FolderRefusal* refusal = nullptr);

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
#endif

/** The user's home folder by its exact bytes ($HOME); empty when that is unset, not a full path, or
    the root of the file system. */
std::filesystem::path homeFolderPath();

class DownloadedFile;
class UnpackedFolder;
struct UnpackFailure;

/** A folder made private as preparePrivateFolder makes it, held open while a download is written
    into it: the file is made, written, digested and named from that open folder, so nothing done
    to the folders on its path meanwhile can redirect the write. */
class DownloadFolder
{
public:
    /** The folder, made and walked to as preparePrivateFolder does; null on a refusal. */
    static std::unique_ptr<DownloadFolder> prepare (const juce::File& folder, FolderRefusal* refusal = nullptr);

    ~DownloadFolder();
    DownloadFolder (const DownloadFolder&) = delete;
    DownloadFolder& operator= (const DownloadFolder&) = delete;

    /** The bytes this user may still write on the folder's file system; -1 when unknown (a file
        system that counts no blocks, as a memory disk without a size may). */
    std::int64_t freeBytes() const;

    /** Opens `name` in the folder as DownloadedFile::open would; null when it is not such a file. */
    std::unique_ptr<DownloadedFile> openFile (const juce::String& name) const;

    /** Removes `name` and all it holds from the folder, never following a link. */
    bool remove (const juce::String& name);

    /** Makes `name` anew as this user's file alone (0600), where nothing of that name is left:
        only this file is then written. False, with the system's error number, when it cannot. */
    bool startFile (const juce::String& name, int& error);

    /** Appends to the file begun by startFile; false, with the system's error number, when the
        bytes cannot all be written. */
    bool write (const void* bytes, size_t count, int& error);

    /** The SHA-512 of what was written, read back from the file itself. */
    juce::String sha512OfFile (const Cancellation* cancellation) const;

    /** Gives the written file the name `name` in the folder, in place of a file of that name.
        False, with the system's error number, when it cannot. */
    bool keepFileAs (const juce::String& name, int& error);

    /** The folder's path still leads to this folder, through folders nobody else can change. */
    bool isStillAt (const juce::File& folder) const;

    /** The folder was removed while it was held: nothing more can be made in it. */
    bool wasRemoved() const;

private:
    struct Handles;
    explicit DownloadFolder (std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles;
};

/** A downloaded file inside a private folder, opened once and never through a link: hashing,
    unpacking and handing it to an installer all use this one file, whatever happens to its name
    meanwhile. */
class DownloadedFile
{
public:
    /** Opens `file` when its folder is private as preparePrivateFolder leaves it (nothing is
        created or changed) and the file is a regular file of this user that nobody else may write
        to, never through a link of its own; null otherwise, with `why` (when given) naming the
        folder or file at fault and what is wrong with it. */
    static std::unique_ptr<DownloadedFile> open (const juce::File& file, juce::String* why = nullptr);

    ~DownloadedFile();
    DownloadedFile (const DownloadedFile&) = delete;
    DownloadedFile& operator= (const DownloadedFile&) = delete;

    /** The SHA-512 of the opened file as 128 lower-case hexadecimal digits; empty when it cannot be
        read or the run was cancelled. */
    juce::String sha512 (const Cancellation* cancellation = nullptr) const;

    /** A stream over the opened file from its start; it must not outlive this object. */
    std::unique_ptr<juce::InputStream> read() const;

    /** The file's path still names the opened file, through folders that are still private: an
        installer that is given the path opens what was checked. */
    bool isStillAtItsPath() const;

    /** Removes the file's name from the folder it was opened in, held since, while that name still
        names the opened file: whatever is done meanwhile to the folders on its path, nothing else
        is removed. True when the name is gone. */
    bool remove() const;

    const juce::File& path() const { return file; }

private:
    struct Handles;
    friend class DownloadFolder;
    friend std::unique_ptr<UnpackedFolder> unpackBeside (const DownloadedFile&, const juce::String&, std::int64_t,
                                                         const std::function<void (double)>&, const Cancellation*,
                                                         UnpackFailure*);
    DownloadedFile (juce::File path, std::unique_ptr<Handles> handles);

    juce::File file;
    std::unique_ptr<Handles> handles;
};

/** The SHA-512 of what `in` holds from its current position, read in 64 KiB blocks; empty when
    it cannot be read or the run was cancelled. */
juce::String sha512OfStream (juce::InputStream& in, const Cancellation* cancellation);

/** Why an archive could not be unpacked. */
struct UnpackFailure
{
    enum class Kind
    {
        none,
        notAnArchive, // empty, or no zip archive at all
        tooLarge,     // more content than allowed
        unsafeEntry,  // a link on the way or in the place of an entry, a climbing or too deep path
        twice,        // two entries of the same path: which one was meant, nobody can tell
        noSpace,      // the file system of the unpack folder is full
        cantWrite,    // the unpack folder cannot be made or written for another reason
        cancelled
    };

    Kind kind = Kind::none;
    juce::String entry; // the archive's path of the entry at fault, when one is
};

/** A folder an archive was unpacked into, held open: entries are found in it and moved out of it
    from that open folder, never by a path from the root, so whoever changes the folders above it
    afterwards changes nothing of what is installed. The folder and what is left in it are removed
    when this goes. */
class UnpackedFolder
{
public:
    enum class Kind
    {
        file,
        folder
    };

    ~UnpackedFolder();
    UnpackedFolder (const UnpackedFolder&) = delete;
    UnpackedFolder& operator= (const UnpackedFolder&) = delete;

    /** The one plain file or folder (never a link) named `name` anywhere inside, as its path
        relative to this folder; empty when there is none, and when there is more than one (then
        `ambiguous` is set: which copy to install is nobody's guess). */
    juce::String find (const juce::String& name, Kind kind, bool& ambiguous) const;

private:
    struct Handles;
    friend std::unique_ptr<UnpackedFolder> unpackArchive (juce::InputStream&, const juce::File&, std::int64_t,
                                                          const std::function<void (double)>&, const Cancellation*,
                                                          UnpackFailure*);
    friend std::unique_ptr<UnpackedFolder> unpackBeside (const DownloadedFile&, const juce::String&, std::int64_t,
                                                         const std::function<void (double)>&, const Cancellation*,
                                                         UnpackFailure*);
    friend class InstallFolder;
    explicit UnpackedFolder (std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles;
};

/** Unpacks the zip archive read from `archive` into `destination`, made anew (0700) inside its
    private folder. No entry is written through a link: an entry whose way or place is a link
    (one the archive made, say) fails the whole archive, as do an entry that climbs out of the
    folder, an empty or broken archive, two entries of the same path, an entry whose content is
    not the size it declares, and more than `maxBytes` of content in all. `progress` hears the
    share unpacked so far (0 to 1). Null, with `destination` removed and `failure` (when given)
    saying why, on any failure or when the run was cancelled. */
std::unique_ptr<UnpackedFolder> unpackArchive (juce::InputStream& archive, const juce::File& destination, std::int64_t maxBytes,
                                               const std::function<void (double)>& progress, const Cancellation* cancellation,
                                               UnpackFailure* failure = nullptr);

/** Unpacks the opened archive `file` as unpackArchive does, into the folder `name` made anew in the
    folder the archive was opened in, held since: not wherever that folder's path leads by then. */
std::unique_ptr<UnpackedFolder> unpackBeside (const DownloadedFile& file, const juce::String& name, std::int64_t maxBytes,
                                              const std::function<void (double)>& progress, const Cancellation* cancellation,
                                              UnpackFailure* failure = nullptr);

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
/** Whether a system error says the file system had no room left, or this user no quota. */
bool isNoSpaceError (int systemError);

/** Whether a system error says this user may not do what was asked. */
bool isNotPermittedError (int systemError);

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
/** Writes all `count` bytes, again after an interruption or a short write; false with errno set
    (ENOSPC for a write that wrote nothing) when it could not. */
bool writeAll (int fd, const char* bytes, size_t count);
#endif
} // namespace mup::update::detail
