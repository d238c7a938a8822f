// Private folders, the downloaded file held open, unpacking without links, and putting what was
// unpacked in place from open folders.
#include "update/detail/PrivateFiles.h"

#include "update/detail/Sodium.h"

#include <sodium.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mup::update::detail
{
namespace
{
constexpr int kBlockBytes = 65536;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// A link entry holds the path it points to, which is short.
constexpr std::int64_t kLongestLinkBytes = 4096;
// The most names an archive entry's path may hold: far more than any update needs, and few enough
// that looking through, copying and removing what was unpacked never runs out of descriptors.
constexpr size_t kMostNamesInAPath = 64;

class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor (int fd)
        : handle (fd)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor (Descriptor&& other) noexcept
        : handle (std::exchange (other.handle, -1))
    {
    }
    Descriptor& operator= (Descriptor&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            handle = std::exchange (other.handle, -1);
        }
        return *this;
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const { return handle; }
    bool valid() const { return handle >= 0; }

private:
    void reset()
    {
        if (handle >= 0)
            ::close (handle);
        handle = -1;
    }

    int handle = -1;
};

// The user's own group when the system gives each user a group of their own name: a folder that
// only this group may write to is still this user's alone.
bool isOwnGroup (gid_t group)
{
    if (group != ::getegid())
        return false;
    const auto* user = ::getpwuid (::geteuid());
    const auto* own = ::getgrgid (group);
    return user != nullptr && own != nullptr && juce::String (user->pw_name) == juce::String (own->gr_name);
}

// A folder that nobody but this user (and the system) can change: owned by this user or by the
// system, and writable by no one else, except a system folder with the sticky bit such as /tmp,
// where others can neither rename nor remove what is this user's.
bool nobodyElseCanChange (const struct stat& info)
{
    if (! S_ISDIR (info.st_mode) || (info.st_uid != ::geteuid() && info.st_uid != 0))
        return false;
    if ((info.st_mode & S_IWOTH) != 0)
        return info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
    return (info.st_mode & S_IWGRP) == 0 || isOwnGroup (info.st_gid);
}

bool sameFile (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names of `path` from the root down; false unless it is absolute and never climbs ("..").
bool namesOf (const juce::String& path, std::vector<std::string>& names)
{
    names.clear();
    const auto text = path.toStdString();
    if (text.empty() || text[0] != '/')
        return false;
    for (size_t start = 1; start <= text.size();)
    {
        const auto end = std::min (text.find ('/', start), text.size());
        auto name = text.substr (start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..")
            return false;
        names.push_back (std::move (name));
    }
    return true;
}

// The folder `name` inside `parent`, never a link to one.
Descriptor openFolderAt (int parent, const std::string& name)
{
    return Descriptor (::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Walks from the root to `folder` by descriptors, so no link is followed and no folder can be
// swapped between its check and the step into it. With `create`, missing folders are made (0700)
// and the last one is made private.
Descriptor openPrivateFolder (const juce::File& folder, bool create)
{
    std::vector<std::string> names;
    if (! namesOf (folder.getFullPathName(), names))
        return {};

    Descriptor current (::open ("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info
    {
    };
    if (! current.valid() || ::fstat (current.get(), &info) != 0 || ! nobodyElseCanChange (info))
        return {};
    for (const auto& name : names)
    {
        auto next = openFolderAt (current.get(), name);
        if (! next.valid() && errno == ENOENT && create)
        {
            if (::mkdirat (current.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
                return {};
            next = openFolderAt (current.get(), name);
        }
        if (! next.valid() || ::fstat (next.get(), &info) != 0 || ! nobodyElseCanChange (info))
            return {};
        current = std::move (next);
    }

    if (info.st_uid != ::geteuid())
        return {};
    if (create && (info.st_mode & 07777) != 0700 && ::fchmod (current.get(), 0700) != 0)
        return {};
    return current;
}

// Reads a file through its descriptor at a position of its own, so any number of readers, one
// at a time, can share the descriptor.
class DescriptorStream final : public juce::InputStream
{
public:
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
        position = juce::jlimit ((juce::int64) 0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        if (maxBytes <= 0)
            return 0;
        for (;;)
        {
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

bool writeAll (int fd, const char* bytes, size_t count)
{
    while (count > 0)
    {
        const auto done = ::write (fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        count -= (size_t) done;
    }
    return true;
}

// The folder `name` inside `parent`, made when missing; never a link.
Descriptor folderWithin (int parent, const std::string& name)
{
    auto folder = openFolderAt (parent, name);
    if (! folder.valid() && errno == ENOENT && ::mkdirat (parent, name.c_str(), 0755) == 0)
        folder = openFolderAt (parent, name);
    return folder;
}

// Unpacks the archive's entries below the folder `root`; false at the first entry that cannot be
// placed safely or whole.
class Unpacker
{
public:
    Unpacker (juce::ZipFile& zip, int rootFolder, std::int64_t limit, const std::function<void (double)>& onProgress,
              const Cancellation* cancel)
        : archive (zip)
        , root (rootFolder)
        , maxBytes (limit)
        , progress (onProgress)
        , cancellation (cancel)
    {
    }

    bool run()
    {
        if (archive.getNumEntries() == 0)
            return false;
        // The sizes the archive declares are refused above the limit before anything is written;
        // what the entries really hold is counted as they are written.
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            const auto size = archive.getEntry (i)->uncompressedSize;
            if (size < 0 || size > maxBytes - declared)
                return false;
            declared += size;
        }
        for (int i = 0; i < archive.getNumEntries(); ++i)
            if (isCancelled() || ! place (i))
                return false;
        return true;
    }

private:
    bool isCancelled() const { return cancellation != nullptr && cancellation->isCancelled(); }

    bool place (int index)
    {
        const auto* entry = archive.getEntry (index);
        const auto path = entry->filename.replaceCharacter ('\\', '/');
        if (path.startsWithChar ('/'))
            return false;
        std::vector<std::string> names;
        if (! namesOf ("/" + path, names) || names.size() > kMostNamesInAPath)
            return false;
        if (names.empty())
            return true;

        const bool isFolder = path.endsWithChar ('/');
        const auto leaf = names.back();
        if (! isFolder)
            names.pop_back();

        // Each folder on the way is entered by its descriptor and must not be a link.
        Descriptor folder (::fcntl (root, F_DUPFD_CLOEXEC, 0));
        for (const auto& name : names)
        {
            if (! folder.valid())
                return false;
            folder = folderWithin (folder.get(), name);
        }
        if (! folder.valid())
            return false;
        if (isFolder)
            return true;

        // A file of the same name from an earlier entry is replaced; a link or anything else there
        // is never written through nor replaced.
        struct stat existing
        {
        };
        if (::fstatat (folder.get(), leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        {
            if (! S_ISREG (existing.st_mode) || ::unlinkat (folder.get(), leaf.c_str(), 0) != 0)
                return false;
        }
        else if (errno != ENOENT)
        {
            return false;
        }

        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));
        if (in == nullptr)
            return false;
        if (entry->isSymbolicLink)
            return placeLink (*in, entry->uncompressedSize, folder.get(), leaf);
        return placeFile (*in, entry->uncompressedSize, folder.get(), leaf);
    }

    bool placeLink (juce::InputStream& in, std::int64_t size, int folder, const std::string& name)
    {
        if (size > kLongestLinkBytes)
            return false;
        std::string target ((size_t) size, '\0');
        if (size > 0 && in.read (target.data(), (int) size) != (int) size)
            return false;
        if (target.empty() || target.find ('\0') != std::string::npos)
            return false;
        written += size;
        return ::symlinkat (target.c_str(), folder, name.c_str()) == 0;
    }

    bool placeFile (juce::InputStream& in, std::int64_t size, int folder, const std::string& name)
    {
        Descriptor out (::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (! out.valid())
            return false;
        juce::HeapBlock<char> block (kBlockBytes);
        std::int64_t copied = 0;
        for (;;)
        {
            const int got = in.read (block.get(), kBlockBytes);
            if (got < 0)
                return false;
            if (got == 0)
                break;
            copied += got;
            // An entry that holds more than it declared may hold anything: the limit counts what
            // is written, not what was announced.
            if (copied > size || written + got > maxBytes || isCancelled())
                return false;
            if (! writeAll (out.get(), block.get(), (size_t) got))
                return false;
            written += got;
            if (progress && declared > 0)
                progress ((double) written / (double) declared);
        }
        return copied == size;
    }

    juce::ZipFile& archive;
    int root;
    std::int64_t maxBytes, declared = 0, written = 0;
    const std::function<void (double)>& progress;
    const Cancellation* cancellation;
};

// The names inside the open `folder`, "." and ".." left out, in a fixed order; false when it
// cannot be read whole.
bool namesIn (int folder, std::vector<std::string>& names)
{
    names.clear();
    const int copy = ::openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return false;
    DIR* listing = ::fdopendir (copy);
    if (listing == nullptr)
    {
        ::close (copy);
        return false;
    }
    for (;;)
    {
        errno = 0;
        const auto* entry = ::readdir (listing);
        if (entry == nullptr)
            break;
        const std::string name (entry->d_name);
        if (name != "." && name != "..")
            names.push_back (name);
    }
    const bool whole = errno == 0;
    ::closedir (listing);
    std::sort (names.begin(), names.end());
    return whole;
}

bool isOfKind (const struct stat& info, UnpackedFolder::Kind kind)
{
    return kind == UnpackedFolder::Kind::folder ? S_ISDIR (info.st_mode) : S_ISREG (info.st_mode);
}

bool isPlainName (const std::string& name)
{
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos;
}

// Removes `name` inside `folder` with all it holds, never following a link; true when it is gone.
bool removeTreeAt (int folder, const std::string& name)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (! S_ISDIR (info.st_mode))
        return ::unlinkat (folder, name.c_str(), 0) == 0;
    {
        const auto inner = openFolderAt (folder, name);
        std::vector<std::string> names;
        if (! inner.valid() || ! namesIn (inner.get(), names))
            return false;
        for (const auto& each : names)
            if (! removeTreeAt (inner.get(), each))
                return false;
    }
    return ::unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0;
}

// Collects the paths (relative to `folder`, below `prefix`) of every plain file or folder named
// `name` of `kind`; false when a folder cannot be looked through whole.
bool findIn (int folder, const std::string& prefix, const std::string& name, UnpackedFolder::Kind kind,
             std::vector<std::string>& found, size_t depth)
{
    std::vector<std::string> names;
    if (depth > kMostNamesInAPath || ! namesIn (folder, names))
        return false;
    for (const auto& each : names)
    {
        struct stat info
        {
        };
        if (::fstatat (folder, each.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        const auto path = prefix.empty() ? each : prefix + "/" + each;
        if (each == name && isOfKind (info, kind))
            found.push_back (path);
        if (S_ISDIR (info.st_mode))
        {
            const auto inner = openFolderAt (folder, each);
            if (! inner.valid() || ! findIn (inner.get(), path, name, kind, found, depth + 1))
                return false;
        }
    }
    return true;
}

// Copies `name` inside `from` to `copyName` inside `to`: files with their content, folders with
// all they hold, links as links (never followed).
bool copyAt (int from, const std::string& name, int to, const std::string& copyName)
{
    struct stat info
    {
    };
    if (::fstatat (from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG (info.st_mode))
    {
        const Descriptor in (::openat (from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        const Descriptor out (::openat (to, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (! in.valid() || ! out.valid())
            return false;
        juce::HeapBlock<char> block (kBlockBytes);
        for (;;)
        {
            const auto got = ::read (in.get(), block.get(), kBlockBytes);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            if (! writeAll (out.get(), block.get(), (size_t) got))
                return false;
        }
        return ::fchmod (out.get(), info.st_mode & 0777) == 0;
    }
    if (S_ISDIR (info.st_mode))
    {
        if (::mkdirat (to, copyName.c_str(), 0700) != 0)
            return false;
        const auto source = openFolderAt (from, name);
        const auto copy = openFolderAt (to, copyName);
        std::vector<std::string> names;
        if (! source.valid() || ! copy.valid() || ! namesIn (source.get(), names))
            return false;
        for (const auto& each : names)
            if (! copyAt (source.get(), each, copy.get(), each))
                return false;
        return ::fchmod (copy.get(), info.st_mode & 0777) == 0;
    }
    if (S_ISLNK (info.st_mode))
    {
        std::string target ((size_t) kLongestLinkBytes + 1, '\0');
        const auto length = ::readlinkat (from, name.c_str(), target.data(), target.size());
        if (length <= 0 || length > kLongestLinkBytes)
            return false;
        target.resize ((size_t) length);
        return ::symlinkat (target.c_str(), to, copyName.c_str()) == 0;
    }
    return false;
}

// Flushes `name` inside `folder` to disk, all it holds first; a file is made executable first when
// asked. A link holds nothing to flush.
bool flushAt (int folder, const std::string& name, bool executable)
{
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISREG (info.st_mode))
    {
        const Descriptor file (::openat (folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (! file.valid() || (executable && ::fchmod (file.get(), (info.st_mode | 0111) & 0777) != 0))
            return false;
        return ::fsync (file.get()) == 0;
    }
    if (S_ISDIR (info.st_mode))
    {
        const auto inner = openFolderAt (folder, name);
        std::vector<std::string> names;
        if (! inner.valid() || ! namesIn (inner.get(), names))
            return false;
        for (const auto& each : names)
            if (! flushAt (inner.get(), each, false))
                return false;
        return ::fsync (inner.get()) == 0;
    }
    return S_ISLNK (info.st_mode);
}

// Swaps what the names `a` and `b` inside `folder` hold, in one step; fails with ENOSYS where the
// system has no such step.
int exchangeAt (int folder, const char* a, const char* b)
{
#if JUCE_LINUX
    return ::renameat2 (folder, a, folder, b, RENAME_EXCHANGE);
#else
    juce::ignoreUnused (folder, a, b);
    errno = ENOSYS;
    return -1;
#endif
}

bool isUnsupported (int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

// Puts `staged` in the place of `target` inside `folder` and keeps what `target` held as `old`,
// while `target` always names one of the two whole.
bool swapKeepingOld (int folder, const std::string& staged, const std::string& target, const std::string& old)
{
    if (exchangeAt (folder, staged.c_str(), target.c_str()) == 0)
    {
        // `staged` now names the previous item.
        if (::renameat (folder, staged.c_str(), folder, old.c_str()) == 0)
            return true;
        exchangeAt (folder, staged.c_str(), target.c_str());
        return false;
    }
    if (! isUnsupported (errno))
        return false;

    // Without the exchange a second name for the previous file keeps it while the new one takes
    // its name in one rename.
    if (::linkat (folder, target.c_str(), folder, old.c_str(), 0) == 0)
    {
        if (::renameat (folder, staged.c_str(), folder, target.c_str()) == 0)
            return true;
        ::unlinkat (folder, old.c_str(), 0);
        return false;
    }

    // A folder on a file system with neither: two renames in one folder, moments apart.
    if (::renameat (folder, target.c_str(), folder, old.c_str()) != 0)
        return false;
    if (::renameat (folder, staged.c_str(), folder, target.c_str()) == 0)
        return true;
    ::renameat (folder, old.c_str(), folder, target.c_str());
    return false;
}
#endif
} // namespace

//==============================================================================
juce::String sha512OfStream (juce::InputStream& in, const Cancellation* cancellation)
{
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
        if (cancellation != nullptr && cancellation->isCancelled())
            return {};
        crypto_hash_sha512_update (&state, block.get(), (unsigned long long) got);
    }
    std::uint8_t digest[crypto_hash_sha512_BYTES];
    crypto_hash_sha512_final (&state, digest);
    return toHex (digest, sizeof (digest));
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
bool preparePrivateFolder (const juce::File& folder)
{
    return openPrivateFolder (folder, true).valid();
}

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

std::unique_ptr<DownloadedFile> DownloadedFile::open (const juce::File& file)
{
    const auto name = file.getFileName().toStdString();
    if (name.empty() || name == "." || name == "..")
        return nullptr;
    auto handles = std::make_unique<Handles>();
    handles->folder = openPrivateFolder (file.getParentDirectory(), false);
    if (! handles->folder.valid() || ::fstat (handles->folder.get(), &handles->folderInfo) != 0)
        return nullptr;
    // Not blocking: a pipe put in the file's place would otherwise hold the open forever.
    handles->content = Descriptor (::openat (handles->folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    auto& info = handles->contentInfo;
    if (! handles->content.valid() || ::fstat (handles->content.get(), &info) != 0 || ! S_ISREG (info.st_mode)
        || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return nullptr;
    return std::unique_ptr<DownloadedFile> (new DownloadedFile (file, std::move (handles)));
}

std::unique_ptr<juce::InputStream> DownloadedFile::read() const
{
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
    return folder.valid() && ::fstat (folder.get(), &folderNow) == 0 && sameFile (folderNow, handles->folderInfo)
           && ::fstatat (folder.get(), file.getFileName().toRawUTF8(), &fileNow, AT_SYMLINK_NOFOLLOW) == 0
           && sameFile (fileNow, handles->contentInfo);
}

struct UnpackedFolder::Handles
{
    Descriptor parent, root;
    std::string name;

    // The folder that holds the entry `relativePath`, reached from the root without a link.
    Descriptor parentOf (const juce::String& relativePath, std::string& leaf) const
    {
        std::vector<std::string> names;
        if (! namesOf ("/" + relativePath, names) || names.empty())
            return {};
        leaf = names.back();
        names.pop_back();
        Descriptor folder (::fcntl (root.get(), F_DUPFD_CLOEXEC, 0));
        for (const auto& each : names)
        {
            if (! folder.valid())
                return {};
            folder = openFolderAt (folder.get(), each);
        }
        return folder;
    }
};

std::unique_ptr<UnpackedFolder> unpackArchive (juce::InputStream& archive, const juce::File& destination, std::int64_t maxBytes,
                                               const std::function<void (double)>& progress, const Cancellation* cancellation)
{
    auto parent = openPrivateFolder (destination.getParentDirectory(), false);
    const auto name = destination.getFileName().toStdString();
    if (! parent.valid() || ! isPlainName (name))
        return nullptr;
    if (! removeTreeAt (parent.get(), name) || ::mkdirat (parent.get(), name.c_str(), 0700) != 0)
        return nullptr;

    auto handles = std::make_unique<UnpackedFolder::Handles>();
    handles->root = openFolderAt (parent.get(), name);
    handles->parent = std::move (parent);
    handles->name = name;
    // From here on the folder goes with this object, whatever fails.
    std::unique_ptr<UnpackedFolder> unpacked (new UnpackedFolder (std::move (handles)));
    if (! unpacked->handles->root.valid())
        return nullptr;
    juce::ZipFile zip (archive);
    if (! Unpacker (zip, unpacked->handles->root.get(), maxBytes, progress, cancellation).run())
        return nullptr;
    return unpacked;
}

UnpackedFolder::~UnpackedFolder()
{
    if (handles->parent.valid())
        removeTreeAt (handles->parent.get(), handles->name);
}

juce::String UnpackedFolder::find (const juce::String& name, Kind kind, bool& ambiguous) const
{
    std::vector<std::string> found;
    const bool whole = handles->root.valid() && findIn (handles->root.get(), {}, name.toStdString(), kind, found, 0);
    if (! whole || found.size() > 1)
    {
        ambiguous = true;
        return {};
    }
    return found.empty() ? juce::String() : juce::String::fromUTF8 (found.front().c_str());
}

struct InstallFolder::Handles
{
    Descriptor folder;
};

std::unique_ptr<InstallFolder> InstallFolder::open (const juce::File& folder)
{
    auto handles = std::make_unique<Handles>();
    handles->folder = Descriptor (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! handles->folder.valid())
        return nullptr;
    return std::unique_ptr<InstallFolder> (new InstallFolder (std::move (handles)));
}

bool InstallFolder::replace (const UnpackedFolder& source, const juce::String& relativePath, UnpackedFolder::Kind kind,
                             const juce::String& name, bool executable, bool& hadPrevious)
{
    hadPrevious = false;
    const int folder = handles->folder.get();
    const auto target = name.toStdString();
    const auto staged = target + ".new", old = target + ".old";
    if (! isPlainName (target))
        return false;

    std::string leaf;
    const auto from = source.handles->parentOf (relativePath, leaf);
    struct stat info
    {
    };
    if (! from.valid() || ::fstatat (from.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! isOfKind (info, kind))
        return false;

    // What an install that stopped halfway left behind goes first.
    if (! removeTreeAt (folder, staged) || ! removeTreeAt (folder, old))
        return false;
    const bool isStaged = (::renameat (from.get(), leaf.c_str(), folder, staged.c_str()) == 0
                           || (errno == EXDEV && copyAt (from.get(), leaf, folder, staged)))
                          && flushAt (folder, staged, executable);
    struct stat present
    {
    };
    hadPrevious = isStaged && ::fstatat (folder, target.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0;
    const bool swapped = isStaged
                         && (hadPrevious ? swapKeepingOld (folder, staged, target, old)
                                         : ::renameat (folder, staged.c_str(), folder, target.c_str()) == 0);
    if (! swapped)
    {
        removeTreeAt (folder, staged);
        hadPrevious = false;
        return false;
    }
    ::fsync (folder);
    return true;
}

bool InstallFolder::putBack (const juce::String& name)
{
    const auto target = name.toStdString(), old = target + ".old";
    if (! isPlainName (target) || ::renameat (handles->folder.get(), old.c_str(), handles->folder.get(), target.c_str()) != 0)
        return false;
    ::fsync (handles->folder.get());
    return true;
}

void InstallFolder::removeOld (const juce::String& name)
{
    const auto target = name.toStdString();
    if (isPlainName (target) && removeTreeAt (handles->folder.get(), target + ".old"))
        ::fsync (handles->folder.get());
}
#else
// Elsewhere the folder's own permissions guard it, and the file is read by its path.
bool preparePrivateFolder (const juce::File& folder) { return folder.createDirectory().wasOk(); }

struct DownloadedFile::Handles
{
};

std::unique_ptr<DownloadedFile> DownloadedFile::open (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    return std::unique_ptr<DownloadedFile> (new DownloadedFile (file, std::make_unique<Handles>()));
}

std::unique_ptr<juce::InputStream> DownloadedFile::read() const { return std::make_unique<juce::FileInputStream> (file); }

bool DownloadedFile::isStillAtItsPath() const { return file.existsAsFile(); }

struct UnpackedFolder::Handles
{
};

std::unique_ptr<UnpackedFolder> unpackArchive (juce::InputStream&, const juce::File&, std::int64_t, const std::function<void (double)>&,
                                               const Cancellation*)
{
    return nullptr;
}

UnpackedFolder::~UnpackedFolder() = default;

juce::String UnpackedFolder::find (const juce::String&, Kind, bool&) const { return {}; }

struct InstallFolder::Handles
{
};

std::unique_ptr<InstallFolder> InstallFolder::open (const juce::File&) { return nullptr; }

bool InstallFolder::replace (const UnpackedFolder&, const juce::String&, UnpackedFolder::Kind, const juce::String&, bool, bool& hadPrevious)
{
    hadPrevious = false;
    return false;
}

bool InstallFolder::putBack (const juce::String&) { return false; }

void InstallFolder::removeOld (const juce::String&) {}
#endif

DownloadedFile::DownloadedFile (juce::File path, std::unique_ptr<Handles> h)
    : file (std::move (path))
    , handles (std::move (h))
{
}

DownloadedFile::~DownloadedFile() = default;

UnpackedFolder::UnpackedFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

InstallFolder::InstallFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

InstallFolder::~InstallFolder() = default;

juce::String DownloadedFile::sha512 (const Cancellation* cancellation) const
{
    const auto in = read();
    return in != nullptr ? sha512OfStream (*in, cancellation) : juce::String();
}
} // namespace mup::update::detail
