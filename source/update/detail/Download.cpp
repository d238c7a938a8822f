// The download folder and the downloaded installer as files nobody else can change: the folder is
// held open while the download is written, digested and named in it, and the installer is opened
// once and then hashed and handed over from that one descriptor.
#include "update/detail/Download.h"

#include "update/detail/OpenFolders.h"
#include "update/detail/ReadablePaths.h"
#include "update/detail/Sodium.h"

#include <sodium.h>

#include <cerrno>
#include <string>
#include <utility>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace mup::update::detail
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
// Why a downloaded file is refused; each follows the path it is about.
constexpr const char* kNotAFile = "Is Not A File";
// Given when O_NOFOLLOW makes the open fail with ELOOP because the file's own name is a link.
constexpr const char* kIsALink = "Is A Link";

// Reads a file through its descriptor at a position of its own, so any number of readers, one
// at a time, can share the descriptor.
class DescriptorStream final : public juce::InputStream
{
public:
    // The stream never closes `fd`: whoever made it keeps owning the descriptor, so the stream
    // must go first. `size` is fixed here and is not read again from the file.
    DescriptorStream (int fd, juce::int64 size)
        : handle (fd)
        , length (size)
    {
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Clamped into 0..length, so with a length of 100 a request for 150 lands at 100 and one
        // for -5 at 0; it never fails.
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        for (;;)
        {
            // pread takes its own offset and leaves the descriptor's shared offset alone, so
            // several streams over one descriptor, or a stream and the writer, never move each
            // other's position. A signal just retries. A return of 0 at the end is what ends the
            // hashing loop.
            const auto got = ::pread (handle, destination, (size_t) maxBytes, (off_t) position);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            position += got;
            return (int) got;
        }
    }

private:
    int handle;
    juce::int64 length, position = 0;
};

// A regular file of this user in the open `folder`, never through a link, that nobody else may
// write to; null otherwise, with `why` (when given) saying what is wrong with the file.
std::unique_ptr<DownloadedFile> openDownloadedIn (Descriptor folder, const juce::File& file, juce::String* why,
                                                  const std::function<std::unique_ptr<DownloadedFile> (Descriptor, Descriptor)>& make)
{
    // Every refusal reads as the readable path followed by the reason, and always yields null.
    const auto refuse = [&] (const char* reason) -> std::unique_ptr<DownloadedFile> {
        if (why != nullptr)
            *why = readablePath (file) + " " + reason;
        return nullptr;
    };
    const auto name = file.getFileName().toStdString();
    if (! folder.valid() || ! isPlainName (name))
        return refuse (kCantOpen);
    // Not blocking: a pipe put in the file's place would otherwise hold the open forever.
    Descriptor content (::openat (folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // errno is read straight after openat: a missing name gives kMissing, a link refused by
    // O_NOFOLLOW gives kIsALink, anything else gives kCantOpen.
    if (! content.valid())
        return refuse (errno == ENOENT ? kMissing : errno == ELOOP ? kIsALink
                                                                   : kCantOpen);
    struct stat info
    {
    };
    // The checks below run on the opened descriptor, not on the name, so they are about the very
    // file that will later be read.
    if (::fstat (content.get(), &info) != 0)
        return refuse (kCantOpen);
    if (! S_ISREG (info.st_mode))
        return refuse (kNotAFile);
    if (info.st_uid != ::geteuid())
        return refuse (kOwnedByOther);
    // Write permission for group or others is refused: mode 0644 passes, 0664 or 0646 does not.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refuse (kOthersCanWrite);
    // Both descriptors move into the caller's factory, which decides how the DownloadedFile
    // records the folder's identity.
    return make (std::move (folder), std::move (content));
}
} // namespace
#endif

juce::String sha512OfStream (juce::InputStream& in, const Cancellation* cancellation)
{
    // Empty when libsodium could not be set up, the same as on a read failure or a cancellation.
    if (! sodiumReady())
        return {};
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init (&state);
    juce::HeapBlock<unsigned char> block (kBlockBytes);
    for (;;)
    {
        const int got = in.read (block.get(), kBlockBytes);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        // Cancellation is checked after each block is read and before it is hashed. An empty
        // stream still hashes, giving the digest of no bytes.
        if (cancellation != nullptr && cancellation->isCancelled())
            return {};
        crypto_hash_sha512_update (&state, block.get(), (unsigned long long) got);
    }
    std::uint8_t digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final (&state, digest);
    // 64 digest bytes become 128 hexadecimal digits.
    return toHex (digest, sizeof (digest));
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// The two stat records are taken when the file is opened and serve later as identities for
// sameFile, so a name that now leads elsewhere can be told apart.
struct DownloadedFile::Handles
{
    Descriptor folder, content;
    struct stat folderInfo
    {
    };
    struct stat contentInfo
    {
    };
};

std::unique_ptr<DownloadedFile> DownloadedFile::open (const juce::File& file, juce::String* why)
{
    FolderRefusal refusal;
    // `false`: the folder is only checked and opened, never made, as the header's promise that
    // nothing is created needs.
    auto folder = openPrivateFolder (file.getParentDirectory(), false, &refusal);
    if (! folder.valid())
    {
        if (why != nullptr)
            *why = refusal.describe();
        return nullptr;
    }
    return openDownloadedIn (std::move (folder), file, why, [&file] (Descriptor opened, Descriptor content) {
        auto handles = std::make_unique<Handles>();
        handles->folder = std::move (opened);
        handles->content = std::move (content);
        // If either identity cannot be recorded the open yields null, and `why` is left untouched.
        if (::fstat (handles->folder.get(), &handles->folderInfo) != 0 || ::fstat (handles->content.get(), &handles->contentInfo) != 0)
            return std::unique_ptr<DownloadedFile>();
        return std::unique_ptr<DownloadedFile> (new DownloadedFile (file, std::move (handles)));
    });
}

struct DownloadFolder::Handles
{
    juce::File path;
    Descriptor folder, file;
    std::string fileName;
    struct stat folderInfo
    {
    };
};

std::unique_ptr<DownloadFolder> DownloadFolder::prepare (const juce::File& folder, FolderRefusal* refusal)
{
    auto handles = std::make_unique<Handles>();
    handles->path = folder;
    // `true` lets the private folder be made when it is missing.
    handles->folder = openPrivateFolder (folder, true, refusal);
    if (! handles->folder.valid())
        return nullptr;
    if (::fstat (handles->folder.get(), &handles->folderInfo) != 0)
    {
        if (refusal != nullptr)
            *refusal = { readablePath (folder), kCantOpen };
        return nullptr;
    }
    return std::unique_ptr<DownloadFolder> (new DownloadFolder (std::move (handles)));
}

std::int64_t DownloadFolder::freeBytes() const
{
    struct statvfs room
    {
    };
    // The free space is asked of the held descriptor, so it is the file system of the folder
    // actually written into, not wherever the path now leads.
    if (::fstatvfs (handles->folder.get(), &room) != 0)
        return -1;
    return bytesFree (room);
}

std::unique_ptr<DownloadedFile> DownloadFolder::openFile (const juce::String& name) const
{
    const auto file = handles->path.getChildFile (name);
    // A name with a separator or a climb leaves the folder: "sub/x" has path/sub as its parent,
    // which differs from path, so it is refused before anything is opened.
    if (file.getParentDirectory() != handles->path)
        return nullptr;
    // The folder descriptor is duplicated so the DownloadedFile holds its own copy and can outlive
    // this object. If the duplicate fails, the invalid descriptor makes openDownloadedIn refuse
    // it.
    return openDownloadedIn (Descriptor (::fcntl (handles->folder.get(), F_DUPFD_CLOEXEC, 0)), file, nullptr,
                             [&] (Descriptor held, Descriptor content) {
                                 auto opened = std::make_unique<DownloadedFile::Handles>();
                                 opened->folder = std::move (held);
                                 opened->content = std::move (content);
                                 // The folder's identity is copied from prepare rather than
                                 // measured again, so it is the folder held since then.
                                 opened->folderInfo = handles->folderInfo;
                                 if (::fstat (opened->content.get(), &opened->contentInfo) != 0)
                                     return std::unique_ptr<DownloadedFile>();
                                 return std::unique_ptr<DownloadedFile> (new DownloadedFile (file, std::move (opened)));
                             });
}

bool DownloadFolder::remove (const juce::String& name)
{
    const auto plain = name.toStdString();
    if (! isPlainName (plain))
        return false;
    // Removing the file being written first drops its descriptor, so later writes fail with EBADF
    // instead of landing in an unlinked file.
    if (plain == handles->fileName)
    {
        handles->file = Descriptor();
        handles->fileName.clear();
    }
    return removeTreeAt (handles->folder.get(), plain);
}

bool DownloadFolder::startFile (const juce::String& name, int& error)
{
    // Earlier state is cleared first, so after any failure below no file is left open for write.
    handles->file = Descriptor();
    handles->fileName.clear();
    const auto plain = name.toStdString();
    if (! isPlainName (plain))
    {
        error = EINVAL;
        return false;
    }
    // Made where nothing of its name is: a link or a file somebody left there is never written.
    if (! removeTreeAt (handles->folder.get(), plain))
    {
        error = errno;
        return false;
    }
    // O_EXCL and O_NOFOLLOW fail if anything has appeared at the name since the removal. fchmod
    // then sets exactly 0600, whatever the umask took away.
    Descriptor file (::openat (handles->folder.get(), plain.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (! file.valid() || ::fchmod (file.get(), 0600) != 0)
    {
        error = errno;
        if (file.valid())
            ::unlinkat (handles->folder.get(), plain.c_str(), 0);
        return false;
    }
    handles->file = std::move (file);
    handles->fileName = plain;
    return true;
}

bool DownloadFolder::write (const void* bytes, size_t count, int& error)
{
    if (! handles->file.valid())
    {
        error = EBADF;
        return false;
    }
    if (writeAll (handles->file.get(), static_cast<const char*> (bytes), count))
        return true;
    error = errno;
    return false;
}

juce::String DownloadFolder::sha512OfFile (const Cancellation* cancellation) const
{
    struct stat info
    {
    };
    if (! handles->file.valid() || ::fstat (handles->file.get(), &info) != 0)
        return {};
    // The whole file is hashed from offset 0, up to its size now, through pread, which leaves the
    // write position untouched.
    DescriptorStream in (handles->file.get(), (juce::int64) info.st_size);
    return sha512OfStream (in, cancellation);
}

bool DownloadFolder::keepFileAs (const juce::String& name, int& error)
{
    const auto plain = name.toStdString();
    if (! handles->file.valid() || ! isPlainName (plain))
    {
        error = EINVAL;
        return false;
    }
    // Both names are in the held folder, and rename replaces an existing `name` in one step. The
    // following fsync makes the new name durable, and its result is ignored.
    if (::renameat (handles->folder.get(), handles->fileName.c_str(), handles->folder.get(), plain.c_str()) != 0)
    {
        error = errno;
        return false;
    }
    handles->fileName = plain;
    ::fsync (handles->folder.get());
    return true;
}

bool DownloadFolder::wasRemoved() const
{
    struct stat info
    {
    };
    // A folder still linked into the tree has a link count above zero. Zero means the held
    // descriptor points at a removed folder.
    return ::fstat (handles->folder.get(), &info) == 0 && info.st_nlink == 0;
}

bool DownloadFolder::isStillAt (const juce::File& folder) const
{
    const auto now = openPrivateFolder (folder, false);
    struct stat info
    {
    };
    // The path is walked again as a private folder, and the folder found must be the same file as
    // the one recorded in prepare.
    return now.valid() && ::fstat (now.get(), &info) == 0 && sameFile (info, handles->folderInfo);
}

std::unique_ptr<juce::InputStream> DownloadedFile::read() const
{
    // Each call gives a new stream from the start over the shared content descriptor, with the
    // size recorded at opening.
    return std::make_unique<DescriptorStream> (handles->content.get(), (juce::int64) handles->contentInfo.st_size);
}

bool DownloadedFile::isStillAtItsPath() const
{
    const auto folder = openPrivateFolder (file.getParentDirectory(), false);
    struct stat folderNow
    {
    };
    struct stat fileNow
    {
    };
    // Both steps must still match: the parent path reopened as a private folder is the held
    // folder, and the name inside it, taken without following a link, is the opened file.
    return folder.valid() && ::fstat (folder.get(), &folderNow) == 0 && sameFile (folderNow, handles->folderInfo)
           && ::fstatat (folder.get(), file.getFileName().toRawUTF8(), &fileNow, AT_SYMLINK_NOFOLLOW) == 0
           && sameFile (fileNow, handles->contentInfo);
}

bool DownloadedFile::remove() const
{
    const auto name = file.getFileName().toStdString();
    struct stat now
    {
    };
    // A name that is already gone counts as removed.
    if (! isPlainName (name) || ::fstatat (handles->folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // The folder is this user's alone: nobody else can put another file in the name meanwhile.
    if (! sameFile (now, handles->contentInfo) || ::unlinkat (handles->folder.get(), name.c_str(), 0) != 0)
        return false;
    ::fsync (handles->folder.get());
    return true;
}

// Used by unpackBeside to make its folder inside this held folder.
int DownloadedFile::heldFolder() const { return handles->folder.get(); }
#else
// Outside these systems nothing is held: each step below works by path alone.
struct DownloadedFile::Handles
{
};

std::unique_ptr<DownloadedFile> DownloadedFile::open (const juce::File& file, juce::String* why)
{
    if (! file.existsAsFile())
    {
        if (why != nullptr)
            *why = readablePath (file) + " Does Not Exist";
        return nullptr;
    }
    return std::unique_ptr<DownloadedFile> (new DownloadedFile (file, std::make_unique<Handles>()));
}

std::unique_ptr<juce::InputStream> DownloadedFile::read() const { return std::make_unique<juce::FileInputStream> (file); }

bool DownloadedFile::isStillAtItsPath() const { return file.existsAsFile(); }

bool DownloadedFile::remove() const { return file.deleteFile(); }

struct DownloadFolder::Handles
{
    juce::File path;
    std::unique_ptr<juce::FileOutputStream> out;
    juce::File written;
};

std::unique_ptr<DownloadFolder> DownloadFolder::prepare (const juce::File& folder, FolderRefusal* refusal)
{
    if (! preparePrivateFolder (folder, refusal))
        return nullptr;
    auto handles = std::make_unique<Handles>();
    handles->path = folder;
    return std::unique_ptr<DownloadFolder> (new DownloadFolder (std::move (handles)));
}

std::int64_t DownloadFolder::freeBytes() const { return handles->path.getBytesFreeOnVolume(); }

std::unique_ptr<DownloadedFile> DownloadFolder::openFile (const juce::String& name) const
{
    return DownloadedFile::open (handles->path.getChildFile (name));
}

bool DownloadFolder::remove (const juce::String& name)
{
    const auto file = handles->path.getChildFile (name);
    // Closing the output stream first releases the file before it is deleted.
    if (file == handles->written)
        handles->out.reset();
    return ! file.exists() || file.deleteRecursively();
}

bool DownloadFolder::startFile (const juce::String& name, int& error)
{
    handles->out.reset();
    handles->written = handles->path.getChildFile (name);
    // Whatever was at the name is deleted first, then the file is made anew through a 16384-byte
    // buffered stream.
    handles->written.deleteRecursively();
    handles->out = std::make_unique<juce::FileOutputStream> (handles->written, 16384);
    if (handles->out->failedToOpen())
    {
        handles->out.reset();
        // EACCES is reported for any reason the stream failed to open.
        error = EACCES;
        return false;
    }
    return true;
}

bool DownloadFolder::write (const void* bytes, size_t count, int& error)
{
    if (handles->out != nullptr && handles->out->write (bytes, count))
        return true;
    error = EIO;
    return false;
}

juce::String DownloadFolder::sha512OfFile (const Cancellation* cancellation) const
{
    // Buffered bytes are flushed so that reading back by path sees everything written.
    if (handles->out != nullptr)
        handles->out->flush();
    juce::FileInputStream in (handles->written);
    return in.openedOk() ? sha512OfStream (in, cancellation) : juce::String();
}

bool DownloadFolder::keepFileAs (const juce::String& name, int& error)
{
    // The stream is closed before the move, so nothing more can be written to the old name.
    handles->out.reset();
    const auto target = handles->path.getChildFile (name);
    if (! handles->written.moveFileTo (target))
    {
        error = EIO;
        return false;
    }
    handles->written = target;
    return true;
}

// Only checks that some folder exists at the path.
bool DownloadFolder::isStillAt (const juce::File& folder) const { return folder.isDirectory(); }

bool DownloadFolder::wasRemoved() const { return ! handles->path.isDirectory(); }
#endif

DownloadedFile::DownloadedFile (juce::File path, std::unique_ptr<Handles> h)
    : file (std::move (path))
    , handles (std::move (h))
{
}

DownloadedFile::~DownloadedFile() = default;

DownloadFolder::DownloadFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

DownloadFolder::~DownloadFolder() = default;

juce::String DownloadedFile::sha512 (const Cancellation* cancellation) const
{
    const auto in = read();
    // Yields the empty string when no stream could be made, the same as a failed hash.
    return in != nullptr ? sha512OfStream (*in, cancellation) : juce::String();
}
} // namespace mup::update::detail
