// The download folder and the downloaded installer as files nobody else can change: the folder is
// held open while the download is written, digested and named in it, and the installer is opened
// once and then hashed, unpacked and handed over from that one descriptor.
#pragma once

#include "update/HttpTransport.h"
#include "update/detail/PrivateFolder.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace mup::update::detail
{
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

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    /** The folder the file was opened in, held since. */
    int heldFolder() const;
#endif

    juce::File file;
    std::unique_ptr<Handles> handles;
};

/** The SHA-512 of what `in` holds from its current position, read in 64 KiB blocks; empty when
    it cannot be read or the run was cancelled. */
juce::String sha512OfStream (juce::InputStream& in, const Cancellation* cancellation);
} // namespace mup::update::detail
