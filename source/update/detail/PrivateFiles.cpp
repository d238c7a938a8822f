// Private folders, the downloaded file held open, and unpacking without links.
#include "update/detail/PrivateFiles.h"

#include "update/detail/Sodium.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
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

void removeTree (const juce::File& item)
{
    std::error_code ignored;
    std::filesystem::remove_all (item.getFullPathName().toStdString(), ignored);
}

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
        if (! namesOf ("/" + path, names))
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

bool unpackArchive (juce::InputStream& archive, const juce::File& destination, std::int64_t maxBytes,
                    const std::function<void (double)>& progress, const Cancellation* cancellation)
{
    const auto parent = openPrivateFolder (destination.getParentDirectory(), false);
    const auto name = destination.getFileName().toStdString();
    if (! parent.valid() || name.empty() || name == "." || name == "..")
        return false;
    removeTree (destination);
    if (::mkdirat (parent.get(), name.c_str(), 0700) != 0)
        return false;
    const auto root = openFolderAt (parent.get(), name);

    bool ok = false;
    if (root.valid())
    {
        juce::ZipFile zip (archive);
        ok = Unpacker (zip, root.get(), maxBytes, progress, cancellation).run();
    }
    if (! ok)
        removeTree (destination);
    return ok;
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

bool unpackArchive (juce::InputStream&, const juce::File&, std::int64_t, const std::function<void (double)>&, const Cancellation*)
{
    return false;
}
#endif

DownloadedFile::DownloadedFile (juce::File path, std::unique_ptr<Handles> h)
    : file (std::move (path))
    , handles (std::move (h))
{
}

DownloadedFile::~DownloadedFile() = default;

juce::String DownloadedFile::sha512 (const Cancellation* cancellation) const
{
    const auto in = read();
    return in != nullptr ? sha512OfStream (*in, cancellation) : juce::String();
}
} // namespace mup::update::detail
