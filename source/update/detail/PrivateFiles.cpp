// Private folders, the downloaded file held open, and unpacking without links.
#include "update/detail/PrivateFiles.h"

#include "update/detail/Sodium.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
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
#if JUCE_LINUX
#include <sys/xattr.h>
#endif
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

// Why a folder or a link on the way is refused; each follows the path it is about.
constexpr const char* kOthersCanWrite = "Can Be Changed By Another User";
constexpr const char* kGroupHasOthers = "Can Be Changed By Others In Its Group";
constexpr const char* kHasAccessList = "Has An Access List That May Let Others Change It";
constexpr const char* kOwnedByOther = "Belongs To Another User";
constexpr const char* kLinkOfOther = "Is A Link That Belongs To Another User";
constexpr const char* kTooManyLinks = "Goes Through Too Many Links";
constexpr const char* kNotAFolder = "Is Not A Folder";
constexpr const char* kMissing = "Does Not Exist";
constexpr const char* kCantMake = "Can't Be Made";
constexpr const char* kCantOpen = "Can't Be Opened";
constexpr const char* kNotFullPath = "Is Not A Full Path";
constexpr const char* kNoFolder = "No Folder To Download Into";

// As many links as the system itself follows in one path: a loop ends here too.
constexpr int kMostLinks = 40;

// The user database is read with calls that share state between threads.
std::mutex& userDatabaseLock()
{
    static std::mutex lock;
    return lock;
}

// Calls `lookup` (a *_r call of the user database) with a buffer that grows until the entry fits.
template <typename Lookup>
int withGrowingBuffer (Lookup&& lookup)
{
    constexpr size_t kLargestBuffer = 1 << 20;
    std::vector<char> buffer (16384);
    for (;;)
    {
        const int result = lookup (buffer);
        if (result != ERANGE || buffer.size() >= kLargestBuffer)
            return result;
        buffer.resize (buffer.size() * 2);
    }
}

// Whether this user is in `group` and nobody else is: no other member listed, and no other user
// whose own group it is. A group the system does not know, or one this user is not in (a system
// group that set-group programs take on, say), may have anybody in it.
bool isThisUsersAlone (gid_t group)
{
    if (group != ::getegid())
    {
        std::vector<gid_t> groups ((size_t) std::max (::getgroups (0, nullptr), 0));
        groups.resize ((size_t) std::max (::getgroups ((int) groups.size(), groups.data()), 0));
        if (std::find (groups.begin(), groups.end(), group) == groups.end())
            return false;
    }

    const std::lock_guard<std::mutex> guard (userDatabaseLock());
    const auto me = ::geteuid();
    std::string myName;
    withGrowingBuffer ([&] (std::vector<char>& buffer) {
        struct passwd entry
        {
        };
        struct passwd* found = nullptr;
        const int result = ::getpwuid_r (me, &entry, buffer.data(), buffer.size(), &found);
        if (result == 0 && found != nullptr)
            myName = found->pw_name;
        return result;
    });

    bool known = false, others = false;
    withGrowingBuffer ([&] (std::vector<char>& buffer) {
        struct group entry
        {
        };
        struct group* found = nullptr;
        const int result = ::getgrgid_r (group, &entry, buffer.data(), buffer.size(), &found);
        known = result == 0 && found != nullptr;
        for (char** member = known ? found->gr_mem : nullptr; member != nullptr && *member != nullptr; ++member)
            others = others || myName.empty() || myName != *member;
        return result;
    });
    if (! known || others)
        return false;

    ::setpwent();
    while (const auto* user = ::getpwent())
    {
        if (user->pw_gid == group && user->pw_uid != me)
        {
            others = true;
            break;
        }
    }
    ::endpwent();
    return ! others;
}

// Whether the folder carries an access list, which may give write access to anybody at all.
bool hasAccessList (int folder)
{
#if JUCE_LINUX
    if (::fgetxattr (folder, "system.posix_acl_access", nullptr, 0) >= 0)
        return true;
    return errno != ENODATA && errno != ENOTSUP;
#else
    // Access lists cannot be read the same way here: a folder its group may write is not trusted.
    juce::ignoreUnused (folder);
    return true;
#endif
}

// Empty when nobody but this user and the system can change the folder `fd`: it is owned by this
// user or by the system and writable by no one else, except a system folder with the sticky bit
// such as /tmp, where others can neither rename nor remove what is this user's, and a folder its
// group may write while that group is this user's alone and no access list lets anybody else in.
// Otherwise the reason.
juce::String whyOthersCanChange (int fd, const struct stat& info)
{
    if (! S_ISDIR (info.st_mode))
        return kNotAFolder;
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return kOwnedByOther;
    if ((info.st_mode & S_IWOTH) != 0)
        return info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0 ? juce::String() : juce::String (kOthersCanWrite);
    if ((info.st_mode & S_IWGRP) == 0)
        return {};
    // With an access list the group bits are its mask: only then may the list give anyone write.
    if (! isThisUsersAlone (info.st_gid))
        return kGroupHasOthers;
    if (hasAccessList (fd))
        return kHasAccessList;
    return {};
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

// The names a link's text leads through, ".." kept: the walk climbs as the system would.
std::vector<std::string> linkNames (const std::string& target)
{
    std::vector<std::string> names;
    for (size_t start = 0; start <= target.size();)
    {
        const auto end = std::min (target.find ('/', start), target.size());
        auto name = target.substr (start, end - start);
        start = end + 1;
        if (! name.empty() && name != ".")
            names.push_back (std::move (name));
    }
    return names;
}

// The text of the link `name` inside `folder`; empty when it cannot be read.
std::string readLinkAt (int folder, const std::string& name, off_t announced)
{
    // Some file systems announce no size for a link; one byte more than the room shows a cut text.
    const auto room = announced > 0 && announced < kLongestLinkBytes ? (size_t) announced : (size_t) kLongestLinkBytes;
    std::string target (room + 1, '\0');
    const auto got = ::readlinkat (folder, name.c_str(), target.data(), target.size());
    if (got <= 0 || (size_t) got >= target.size())
        return {};
    target.resize ((size_t) got);
    return target;
}

// The folder `name` inside `parent`, never a link to one.
Descriptor openFolderAt (int parent, const std::string& name)
{
    return Descriptor (::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Walks from the root to a folder by descriptors, so no folder can be swapped between its check
// and the step into it, and a link is followed only where nobody else could have changed it: it
// is this user's or the system's and sits in a folder that passed. The walk goes on at the link's
// target, as the system resolves the path, so what is checked is what a later use of the path
// reaches.
class PrivateWalk
{
public:
    PrivateWalk (bool createMissing, FolderRefusal* refusalOut)
        : create (createMissing)
        , refusal (refusalOut)
    {
    }

    Descriptor open (const juce::File& folder)
    {
        std::vector<std::string> names;
        if (! namesOf (folder.getFullPathName(), names))
        {
            // No folder at all (no home folder to put it in), or one that is not a full path.
            if (refusal != nullptr)
                *refusal = { folder.getFullPathName(), folder.getFullPathName().isEmpty() ? kNoFolder : kNotFullPath };
            return {};
        }
        pending.assign (names.rbegin(), names.rend());
        if (! enterRoot())
            return {};

        int links = 0;
        while (! pending.empty())
        {
            const auto name = std::move (pending.back());
            pending.pop_back();
            const auto path = name == ".." ? parentOf (where) : where + "/" + name;

            auto next = name == ".." ? Descriptor (::openat (current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
                                     : openFolderAt (current.get(), name);
            if (! next.valid() && errno == ENOENT && create && name != "..")
            {
                if (::mkdirat (current.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
                    return refuse (path, kCantMake);
                next = openFolderAt (current.get(), name);
            }
            if (! next.valid())
            {
                const int error = errno;
                struct stat entry
                {
                };
                if (name == ".." || ::fstatat (current.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
                    return refuse (path, error == ENOENT ? kMissing : kCantOpen);
                if (! S_ISLNK (entry.st_mode))
                    return refuse (path, S_ISDIR (entry.st_mode) ? kCantOpen : kNotAFolder);
                if (entry.st_uid != ::geteuid() && entry.st_uid != 0)
                    return refuse (path, kLinkOfOther);
                if (++links > kMostLinks)
                    return refuse (path, kTooManyLinks);
                const auto target = readLinkAt (current.get(), name, entry.st_size);
                if (target.empty())
                    return refuse (path, kCantOpen);
                const auto through = linkNames (target);
                pending.insert (pending.end(), through.rbegin(), through.rend());
                if (target[0] == '/' && ! enterRoot())
                    return {};
                continue;
            }

            if (::fstat (next.get(), &info) != 0)
                return refuse (path, kCantOpen);
            if (const auto reason = whyOthersCanChange (next.get(), info); reason.isNotEmpty())
                return refuse (path, reason);
            current = std::move (next);
            where = path;
        }

        if (info.st_uid != ::geteuid())
            return refuse (where, kOwnedByOther);
        if (create && (info.st_mode & 07777) != 0700 && ::fchmod (current.get(), 0700) != 0)
            return refuse (where, kCantMake);
        return std::move (current);
    }

private:
    // The folder above `path` as the walk shows it; the root's is the root.
    static std::string parentOf (const std::string& path)
    {
        const auto slash = path.rfind ('/');
        return slash == std::string::npos ? std::string() : path.substr (0, slash);
    }

    bool enterRoot()
    {
        where.clear();
        current = Descriptor (::open ("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        juce::String reason = kCantOpen;
        if (current.valid() && ::fstat (current.get(), &info) == 0)
            reason = whyOthersCanChange (current.get(), info);
        if (reason.isEmpty())
            return true;
        refuse ("/", reason);
        return false;
    }

    Descriptor refuse (const std::string& path, const juce::String& reason)
    {
        if (refusal != nullptr)
            *refusal = { juce::String::fromUTF8 (path.empty() ? "/" : path.c_str()), reason };
        return {};
    }

    const bool create;
    FolderRefusal* const refusal;
    std::vector<std::string> pending; // the names still to walk, the next one last
    std::string where;                // the path of `current`; empty for the root
    Descriptor current;
    struct stat info
    {
    };
};

// The folder walked to as PrivateWalk does; with `create`, missing folders are made (0700) and the
// last one is made private.
Descriptor openPrivateFolder (const juce::File& folder, bool create, FolderRefusal* refusal = nullptr)
{
    return PrivateWalk (create, refusal).open (folder);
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
bool preparePrivateFolder (const juce::File& folder, FolderRefusal* refusal)
{
    return openPrivateFolder (folder, true, refusal).valid();
}

juce::String reasonOthersCanChange (int folderDescriptor)
{
    struct stat info
    {
    };
    if (::fstat (folderDescriptor, &info) != 0)
        return kCantOpen;
    return whyOthersCanChange (folderDescriptor, info);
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
bool preparePrivateFolder (const juce::File& folder, FolderRefusal* refusal)
{
    if (folder.createDirectory().wasOk())
        return true;
    if (refusal != nullptr)
        *refusal = { folder.getFullPathName(), "Can't Be Made" };
    return false;
}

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

juce::String FolderRefusal::describe() const
{
    if (path.isEmpty())
        return reason;
    return path + " " + reason;
}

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
