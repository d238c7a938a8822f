// Private folders, the downloaded file held open, unpacking without links, and putting what was
// unpacked in place from open folders.
#include "update/detail/PrivateFiles.h"

#include "update/detail/Sodium.h"

#include "persistence/Utf8.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include "update/detail/Descriptor.h"
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#if JUCE_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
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
// The most names an archive entry's path may hold: far more than any update needs, and few enough
// that looking through, copying and removing what was unpacked never runs out of descriptors.
constexpr size_t kMostNamesInAPath = 64;

// Why a folder or a link on the way is refused; each follows the path it is about.
constexpr const char* kOthersCanWrite = "Can Be Changed By Another User";
constexpr const char* kGroupHasOthers = "Can Be Changed By Others In Its Group";
constexpr const char* kHasAccessList = "Has An Access List That May Let Others Change It";
constexpr const char* kOwnedByOther = "Belongs To Another User";
constexpr const char* kLinkOfOther = "Is A Link That Belongs To Another User";
constexpr const char* kTooManyLinks = "Goes Through Too Many Links";
constexpr const char* kNotAFolder = notAFolder;
constexpr const char* kNotAFile = "Is Not A File";
constexpr const char* kIsALink = "Is A Link";
constexpr const char* kMissing = "Does Not Exist";
constexpr const char* kCantMake = cantMakeFolder;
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

// The next entry of the group or user database: 0 with `found` set, 0 with none at its end, or the
// error that broke the listing off.
#if JUCE_LINUX
int nextGroup (struct group& entry, std::vector<char>& buffer, struct group*& found)
{
    return ::getgrent_r (&entry, buffer.data(), buffer.size(), &found);
}

int nextUser (struct passwd& entry, std::vector<char>& buffer, struct passwd*& found)
{
    return ::getpwent_r (&entry, buffer.data(), buffer.size(), &found);
}
#else
// Without the reentrant calls: the entry is copied out of the library's own, under the lock.
int nextGroup (struct group& entry, std::vector<char>&, struct group*& found)
{
    errno = 0;
    const auto* next = ::getgrent();
    found = next != nullptr ? &entry : nullptr;
    if (next != nullptr)
        entry = *next;
    return next != nullptr || errno == ENOENT ? 0 : errno;
}

int nextUser (struct passwd& entry, std::vector<char>&, struct passwd*& found)
{
    errno = 0;
    const auto* next = ::getpwent();
    found = next != nullptr ? &entry : nullptr;
    if (next != nullptr)
        entry = *next;
    return next != nullptr || errno == ENOENT ? 0 : errno;
}
#endif

// Calls `each` with every entry of a database (the caller holds userDatabaseLock) until it returns
// false; false when the listing broke off before its end.
template <typename Entry, typename Rewind, typename Close, typename Next, typename Each>
bool forEveryEntry (Rewind&& rewind, Close&& close, Next&& next, Each&& each)
{
    rewind();
    bool whole = true;
    for (bool more = true; more;)
    {
        const int result = withGrowingBuffer ([&] (std::vector<char>& buffer) {
            Entry entry {};
            Entry* found = nullptr;
            const int error = next (entry, buffer, found);
            more = error == 0 && found != nullptr && each (*found);
            return error;
        });
        // The end of the listing may also show as "no such entry".
        if (result != 0 && result != ENOENT)
            whole = false;
        more = more && result == 0;
    }
    close();
    return whole;
}

template <typename Each>
bool forEveryGroup (Each&& each)
{
    return forEveryEntry<struct group> ([] { ::setgrent(); }, [] { ::endgrent(); }, nextGroup, each);
}

template <typename Each>
bool forEveryUser (Each&& each)
{
    return forEveryEntry<struct passwd> ([] { ::setpwent(); }, [] { ::endpwent(); }, nextUser, each);
}

// Whether this user is in `group` and nobody else is: no other member listed in any entry of the
// group (two entries may share one number), and no other user whose own group it is. A group the
// system does not know, one this user is not in (a system group that set-group programs take on,
// say), and one whose entries or users cannot all be listed may have anybody in it.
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

    bool known = false;
    withGrowingBuffer ([&] (std::vector<char>& buffer) {
        struct group entry
        {
        };
        struct group* found = nullptr;
        const int result = ::getgrgid_r (group, &entry, buffer.data(), buffer.size(), &found);
        known = result == 0 && found != nullptr;
        return result;
    });
    if (! known)
        return false;

    // The lookup by number gives only the first entry of that number: every entry is read. A
    // listing that breaks off, or that lacks the entry the lookup found (a directory service that
    // does not list its groups), is not the whole database.
    bool listed = false, others = false;
    const auto lookAtGroup = [&] (const struct group& entry) {
        if (entry.gr_gid == group)
        {
            listed = true;
            for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member)
                others = others || myName.empty() || myName != *member;
        }
        return ! others;
    };
    if (! forEveryGroup (lookAtGroup) || others || ! listed)
        return false;

    const auto lookAtUser = [&] (const struct passwd& user) {
        others = user.pw_gid == group && user.pw_uid != me;
        return ! others;
    };
    return forEveryUser (lookAtUser) && ! others;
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
bool namesOf (const std::string& text, std::vector<std::string>& names)
{
    names.clear();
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

} // namespace

Descriptor openFolderAt (int parent, const std::string& name)
{
    return Descriptor (::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace
{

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

    Descriptor open (const std::string& folder)
    {
        std::vector<std::string> names;
        if (! namesOf (folder, names))
        {
            // No folder at all (no home folder to put it in), or one that is not a full path.
            if (refusal != nullptr)
                *refusal = { readablePath (folder), folder.empty() ? kNoFolder : kNotFullPath, 0, folder };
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
                    return refuse (path, kCantMake, errno);
                next = openFolderAt (current.get(), name);
            }
            if (! next.valid())
            {
                const int error = errno;
                struct stat entry
                {
                };
                if (name == ".." || ::fstatat (current.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
                    return refuse (path, error == ENOENT ? kMissing : kCantOpen, error);
                if (! S_ISLNK (entry.st_mode))
                    return S_ISDIR (entry.st_mode) ? refuse (path, kCantOpen, error) : refuse (path, kNotAFolder);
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
                return refuse (path, kCantOpen, errno);
            if (const auto reason = whyOthersCanChange (next.get(), info); reason.isNotEmpty())
                return refuse (path, reason);
            current = std::move (next);
            where = path;
        }

        if (info.st_uid != ::geteuid())
            return refuse (where, kOwnedByOther);
        if (create && (info.st_mode & 07777) != 0700 && ::fchmod (current.get(), 0700) != 0)
            return refuse (where, cantMakePrivate, errno);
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

    Descriptor refuse (const std::string& path, const juce::String& reason, int error = 0)
    {
        const auto at = path.empty() ? std::string ("/") : path;
        if (refusal != nullptr)
            *refusal = { readablePath (at), reason, error, at };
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
    return PrivateWalk (create, refusal).open (folder.getFullPathName().toStdString());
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
              const Cancellation* cancel, UnpackFailure& failureOut)
        : archive (zip)
        , root (rootFolder)
        , maxBytes (limit)
        , progress (onProgress)
        , cancellation (cancel)
        , failure (failureOut)
    {
    }

    bool run()
    {
        if (archive.getNumEntries() == 0)
            return fail (UnpackFailure::Kind::notAnArchive);
        // The sizes the archive declares are refused above the limit before anything is written;
        // what the entries really hold is counted as they are written.
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            const auto size = archive.getEntry (i)->uncompressedSize;
            if (size < 0 || size > maxBytes - declared)
                return fail (UnpackFailure::Kind::tooLarge);
            declared += size;
        }
        for (int i = 0; i < archive.getNumEntries(); ++i)
        {
            if (isCancelled())
                return fail (UnpackFailure::Kind::cancelled);
            if (! place (i))
                return false;
        }
        return true;
    }

private:
    bool isCancelled() const { return cancellation != nullptr && cancellation->isCancelled(); }

    bool fail (UnpackFailure::Kind kind, const juce::String& entry = {})
    {
        failure = { kind, entry };
        return false;
    }

    // A write that failed: for want of room, or for another reason.
    bool failToWrite (int error, const juce::String& entry)
    {
        return fail (error == ENOSPC || error == EDQUOT ? UnpackFailure::Kind::noSpace : UnpackFailure::Kind::cantWrite, entry);
    }

    bool place (int index)
    {
        const auto* entry = archive.getEntry (index);
        const auto path = entry->filename.replaceCharacter ('\\', '/');
        if (path.startsWithChar ('/'))
            return fail (UnpackFailure::Kind::unsafeEntry, path);
        std::vector<std::string> names;
        if (! namesOf (("/" + path).toStdString(), names) || names.size() > kMostNamesInAPath)
            return fail (UnpackFailure::Kind::unsafeEntry, path);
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
                break;
            folder = folderWithin (folder.get(), name);
        }
        if (! folder.valid())
            return errno == ENOTDIR || errno == ELOOP || errno == EEXIST ? fail (UnpackFailure::Kind::unsafeEntry, path)
                                                                         : failToWrite (errno, path);
        if (isFolder)
            return true;

        // Whatever an earlier entry left in this place stays as it is: a second file of the same
        // path leaves nobody able to tell which was meant, and a link or anything else there is
        // never written through nor replaced.
        struct stat existing
        {
        };
        if (::fstatat (folder.get(), leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
            return fail (S_ISREG (existing.st_mode) ? UnpackFailure::Kind::twice : UnpackFailure::Kind::unsafeEntry, path);
        if (errno != ENOENT)
            return failToWrite (errno, path);

        std::unique_ptr<juce::InputStream> in (archive.createStreamForEntry (index));
        if (in == nullptr)
            return fail (UnpackFailure::Kind::notAnArchive, path);
        if (entry->isSymbolicLink)
            return placeLink (*in, entry->uncompressedSize, folder.get(), leaf, path);
        return placeFile (*in, entry->uncompressedSize, folder.get(), leaf, path);
    }

    bool placeLink (juce::InputStream& in, std::int64_t size, int folder, const std::string& name, const juce::String& path)
    {
        if (size > kLongestLinkBytes)
            return fail (UnpackFailure::Kind::unsafeEntry, path);
        std::string target ((size_t) size, '\0');
        if (size > 0 && in.read (target.data(), (int) size) != (int) size)
            return fail (UnpackFailure::Kind::notAnArchive, path);
        if (target.empty() || target.find ('\0') != std::string::npos)
            return fail (UnpackFailure::Kind::unsafeEntry, path);
        written += size;
        return ::symlinkat (target.c_str(), folder, name.c_str()) == 0 || failToWrite (errno, path);
    }

    bool placeFile (juce::InputStream& in, std::int64_t size, int folder, const std::string& name, const juce::String& path)
    {
        Descriptor out (::openat (folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (! out.valid())
            return failToWrite (errno, path);
        juce::HeapBlock<char> block (kBlockBytes);
        std::int64_t copied = 0;
        for (;;)
        {
            const int got = in.read (block.get(), kBlockBytes);
            if (got < 0)
                return fail (UnpackFailure::Kind::notAnArchive, path);
            if (got == 0)
                break;
            copied += got;
            // An entry that holds more than it declared may hold anything: the limit counts what
            // is written, not what was announced.
            if (copied > size)
                return fail (UnpackFailure::Kind::notAnArchive, path);
            if (written + got > maxBytes)
                return fail (UnpackFailure::Kind::tooLarge, path);
            if (isCancelled())
                return fail (UnpackFailure::Kind::cancelled);
            if (! writeAll (out.get(), block.get(), (size_t) got))
                return failToWrite (errno, path);
            written += got;
            if (progress && declared > 0)
                progress ((double) written / (double) declared);
        }
        return copied == size || fail (UnpackFailure::Kind::notAnArchive, path);
    }

    juce::ZipFile& archive;
    int root;
    std::int64_t maxBytes, declared = 0, written = 0;
    const std::function<void (double)>& progress;
    const Cancellation* cancellation;
    UnpackFailure& failure;
};

} // namespace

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

namespace
{
bool isOfKind (const struct stat& info, UnpackedFolder::Kind kind)
{
    return kind == UnpackedFolder::Kind::folder ? S_ISDIR (info.st_mode) : S_ISREG (info.st_mode);
}

bool isPlainName (const std::string& name)
{
    return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos;
}

} // namespace

bool removeTreeAt (int folder, const std::string& name, bool openUpOwnFolders)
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
        if (openUpOwnFolders && (info.st_mode & S_IRWXU) != S_IRWXU && info.st_uid == ::geteuid())
            ::fchmod (inner.get(), (info.st_mode & 07777) | S_IRWXU);
        for (const auto& each : names)
            if (! removeTreeAt (inner.get(), each, openUpOwnFolders))
                return false;
    }
    return ::unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0;
}

namespace
{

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
        const auto target = readLinkAt (from, name, info.st_size);
        return ! target.empty() && ::symlinkat (target.c_str(), to, copyName.c_str()) == 0;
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

// Runs `undo` and returns false, keeping the error number of the step that failed.
template <typename Undo>
bool undoKeepingError (Undo&& undo)
{
    const int error = errno;
    undo();
    errno = error;
    return false;
}

// Puts `staged` in the place of `target` inside `folder` and keeps what `target` held as `old`,
// while `target` always names one of the two whole. On failure errno tells why.
bool swapKeepingOld (int folder, const std::string& staged, const std::string& target, const std::string& old)
{
    if (exchangeAt (folder, staged.c_str(), target.c_str()) == 0)
    {
        // `staged` now names the previous item.
        if (::renameat (folder, staged.c_str(), folder, old.c_str()) == 0)
            return true;
        return undoKeepingError ([&] { exchangeAt (folder, staged.c_str(), target.c_str()); });
    }
    if (! isUnsupported (errno))
        return false;

    // Without the exchange a second name for the previous file keeps it while the new one takes
    // its name in one rename.
    if (::linkat (folder, target.c_str(), folder, old.c_str(), 0) == 0)
    {
        if (::renameat (folder, staged.c_str(), folder, target.c_str()) == 0)
            return true;
        return undoKeepingError ([&] { ::unlinkat (folder, old.c_str(), 0); });
    }

    // A folder on a file system with neither: two renames in one folder, moments apart.
    if (::renameat (folder, target.c_str(), folder, old.c_str()) != 0)
        return false;
    if (::renameat (folder, staged.c_str(), folder, target.c_str()) == 0)
        return true;
    return undoKeepingError ([&] { ::renameat (folder, old.c_str(), folder, target.c_str()); });
}

// Whether this process may rename and remove what others own in a folder with the sticky bit.
bool overridesOwnership()
{
#if JUCE_LINUX
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    return ::syscall (SYS_capget, &header, data) == 0 && (data[CAP_TO_INDEX (CAP_FOWNER)].effective & CAP_TO_MASK (CAP_FOWNER)) != 0;
#else
    return ::geteuid() == 0;
#endif
}

// Whether this user may rename or remove the entry `info` inside the folder `folderInfo`, as far
// as the sticky bit goes: there only the entry's owner and the folder's may.
bool mayRenameIn (const struct stat& folderInfo, const struct stat& info)
{
    const auto me = ::geteuid();
    return (folderInfo.st_mode & S_ISVTX) == 0 || info.st_uid == me || folderInfo.st_uid == me || overridesOwnership();
}

// Whether removeTreeAt would remove `name` inside `folder` whole, found without removing anything.
bool canRemoveTreeAt (int folder, const std::string& name, size_t depth)
{
    struct stat folderInfo
    {
    };
    struct stat info
    {
    };
    if (::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (::fstat (folder, &folderInfo) != 0 || ::faccessat (folder, ".", W_OK | X_OK, AT_EACCESS) != 0
        || ! mayRenameIn (folderInfo, info))
        return false;
    if (! S_ISDIR (info.st_mode))
        return true;
    const auto inner = openFolderAt (folder, name);
    std::vector<std::string> names;
    if (depth > kMostNamesInAPath || ! inner.valid() || ! namesIn (inner.get(), names))
        return false;
    for (const auto& each : names)
        if (! canRemoveTreeAt (inner.get(), each, depth + 1))
            return false;
    return true;
}

// Whether `name` inside `folder` belongs to another user.
bool isAnotherUsersAt (int folder, const std::string& name)
{
    struct stat info
    {
    };
    return ::fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && info.st_uid != ::geteuid();
}

// The bytes this user may still write on a file system; -1 when it counts no blocks at all (a
// memory disk without a size), which tells nothing of its room.
std::int64_t bytesFree (const struct statvfs& room)
{
    if (room.f_blocks == 0)
        return -1;
    return (std::int64_t) room.f_bavail * (std::int64_t) room.f_frsize;
}

// A regular file of this user in the open `folder`, never through a link, that nobody else may
// write to; null otherwise, with `why` (when given) saying what is wrong with the file.
std::unique_ptr<DownloadedFile> openDownloadedIn (Descriptor folder, const juce::File& file, juce::String* why,
                                                  const std::function<std::unique_ptr<DownloadedFile> (Descriptor, Descriptor)>& make)
{
    const auto refuse = [&] (const char* reason) -> std::unique_ptr<DownloadedFile> {
        if (why != nullptr)
            *why = file.getFullPathName() + " " + reason;
        return nullptr;
    };
    const auto name = file.getFileName().toStdString();
    if (! folder.valid() || ! isPlainName (name))
        return refuse (kCantOpen);
    // Not blocking: a pipe put in the file's place would otherwise hold the open forever.
    Descriptor content (::openat (folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (! content.valid())
        return refuse (errno == ENOENT ? kMissing : errno == ELOOP ? kIsALink
                                                                   : kCantOpen);
    struct stat info
    {
    };
    if (::fstat (content.get(), &info) != 0)
        return refuse (kCantOpen);
    if (! S_ISREG (info.st_mode))
        return refuse (kNotAFile);
    if (info.st_uid != ::geteuid())
        return refuse (kOwnedByOther);
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refuse (kOthersCanWrite);
    return make (std::move (folder), std::move (content));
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
bool writeAll (int fd, const char* bytes, size_t count)
{
    while (count > 0)
    {
        const auto done = ::write (fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            errno = ENOSPC;
        if (done <= 0)
            return false;
        bytes += done;
        count -= (size_t) done;
    }
    return true;
}

bool preparePrivateFolder (const juce::File& folder, FolderRefusal* refusal)
{
    return openPrivateFolder (folder, true, refusal).valid();
}

Descriptor openPreparedFolder (const std::string& path, FolderRefusal* refusal)
{
    return PrivateWalk (true, refusal).open (path);
}

std::int64_t freeBytesIn (int folder, bool* noFileEntries)
{
    struct statvfs room
    {
    };
    if (::fstatvfs (folder, &room) != 0)
        return -1;
    if (noFileEntries != nullptr)
        *noFileEntries = room.f_files > 0 && room.f_favail == 0;
    return bytesFree (room);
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

std::unique_ptr<DownloadedFile> DownloadedFile::open (const juce::File& file, juce::String* why)
{
    FolderRefusal refusal;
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
    handles->folder = openPrivateFolder (folder, true, refusal);
    if (! handles->folder.valid())
        return nullptr;
    if (::fstat (handles->folder.get(), &handles->folderInfo) != 0)
    {
        if (refusal != nullptr)
            *refusal = { folder.getFullPathName(), kCantOpen };
        return nullptr;
    }
    return std::unique_ptr<DownloadFolder> (new DownloadFolder (std::move (handles)));
}

std::int64_t DownloadFolder::freeBytes() const
{
    struct statvfs room
    {
    };
    if (::fstatvfs (handles->folder.get(), &room) != 0)
        return -1;
    return bytesFree (room);
}

std::unique_ptr<DownloadedFile> DownloadFolder::openFile (const juce::String& name) const
{
    const auto file = handles->path.getChildFile (name);
    if (file.getParentDirectory() != handles->path)
        return nullptr;
    return openDownloadedIn (Descriptor (::fcntl (handles->folder.get(), F_DUPFD_CLOEXEC, 0)), file, nullptr,
                             [&] (Descriptor held, Descriptor content) {
                                 auto opened = std::make_unique<DownloadedFile::Handles>();
                                 opened->folder = std::move (held);
                                 opened->content = std::move (content);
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
    if (plain == handles->fileName)
    {
        handles->file = Descriptor();
        handles->fileName.clear();
    }
    return removeTreeAt (handles->folder.get(), plain);
}

bool DownloadFolder::startFile (const juce::String& name, int& error)
{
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
    return ::fstat (handles->folder.get(), &info) == 0 && info.st_nlink == 0;
}

bool DownloadFolder::isStillAt (const juce::File& folder) const
{
    const auto now = openPrivateFolder (folder, false);
    struct stat info
    {
    };
    return now.valid() && ::fstat (now.get(), &info) == 0 && sameFile (info, handles->folderInfo);
}

void findReplaceObstacles (const juce::File& folder, const juce::String& name, juce::File& leftOver, bool& ofAnotherUser,
                           bool& mayNotRename)
{
    leftOver = juce::File();
    ofAnotherUser = false;
    mayNotRename = false;
    const auto target = name.toStdString();
    const Descriptor held (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (! held.valid() || ! isPlainName (target))
        return;
    for (const auto* suffix : { ".new", ".old" })
        if (! canRemoveTreeAt (held.get(), target + suffix, 0))
        {
            leftOver = folder.getChildFile (name + suffix);
            ofAnotherUser = isAnotherUsersAt (held.get(), target + suffix);
            return;
        }
    struct stat folderInfo
    {
    };
    struct stat info
    {
    };
    if (::fstat (held.get(), &folderInfo) == 0 && ::fstatat (held.get(), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        mayNotRename = ! mayRenameIn (folderInfo, info);
}

std::int64_t freeBytesNear (const juce::File& folder, std::uint64_t& device)
{
    device = 0;
    auto existing = folder;
    while (! existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    const auto path = existing.getFullPathName();
    struct statvfs room
    {
    };
    struct stat info
    {
    };
    if (path.isEmpty() || ::statvfs (path.toRawUTF8(), &room) != 0 || ::stat (path.toRawUTF8(), &info) != 0)
        return -1;
    device = (std::uint64_t) info.st_dev;
    return bytesFree (room);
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

bool DownloadedFile::remove() const
{
    const auto name = file.getFileName().toStdString();
    struct stat now
    {
    };
    if (! isPlainName (name) || ::fstatat (handles->folder.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    // The folder is this user's alone: nobody else can put another file in the name meanwhile.
    if (! sameFile (now, handles->contentInfo) || ::unlinkat (handles->folder.get(), name.c_str(), 0) != 0)
        return false;
    ::fsync (handles->folder.get());
    return true;
}

struct UnpackedFolder::Handles
{
    Descriptor parent, root;
    std::string name;

    // Unpacks `archive` into the folder `name`, made anew inside the open folder `parent`.
    static std::unique_ptr<UnpackedFolder> unpackInto (Descriptor parent, const std::string& name, juce::InputStream& archive,
                                                       std::int64_t maxBytes, const std::function<void (double)>& progress,
                                                       const Cancellation* cancellation, UnpackFailure& failure);

    // The folder that holds the entry `relativePath`, reached from the root without a link.
    Descriptor parentOf (const juce::String& relativePath, std::string& leaf) const
    {
        std::vector<std::string> names;
        if (! namesOf (("/" + relativePath).toStdString(), names) || names.empty())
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

std::unique_ptr<UnpackedFolder> UnpackedFolder::Handles::unpackInto (Descriptor parent, const std::string& name,
                                                                     juce::InputStream& archive, std::int64_t maxBytes,
                                                                     const std::function<void (double)>& progress,
                                                                     const Cancellation* cancellation, UnpackFailure& failure)
{
    failure = {};
    if (! parent.valid() || ! isPlainName (name))
    {
        failure.kind = UnpackFailure::Kind::cantWrite;
        return nullptr;
    }
    if (! removeTreeAt (parent.get(), name) || ::mkdirat (parent.get(), name.c_str(), 0700) != 0)
    {
        failure.kind = errno == ENOSPC || errno == EDQUOT ? UnpackFailure::Kind::noSpace : UnpackFailure::Kind::cantWrite;
        return nullptr;
    }

    auto handles = std::make_unique<UnpackedFolder::Handles>();
    handles->root = openFolderAt (parent.get(), name);
    handles->parent = std::move (parent);
    handles->name = name;
    // From here on the folder goes with this object, whatever fails.
    std::unique_ptr<UnpackedFolder> unpacked (new UnpackedFolder (std::move (handles)));
    if (! unpacked->handles->root.valid())
    {
        failure.kind = UnpackFailure::Kind::cantWrite;
        return nullptr;
    }
    juce::ZipFile zip (archive);
    if (! Unpacker (zip, unpacked->handles->root.get(), maxBytes, progress, cancellation, failure).run())
        return nullptr;
    return unpacked;
}

std::unique_ptr<UnpackedFolder> unpackArchive (juce::InputStream& archive, const juce::File& destination, std::int64_t maxBytes,
                                               const std::function<void (double)>& progress, const Cancellation* cancellation,
                                               UnpackFailure* failureOut)
{
    UnpackFailure unused;
    return UnpackedFolder::Handles::unpackInto (openPrivateFolder (destination.getParentDirectory(), false), destination.getFileName().toStdString(),
                                                archive, maxBytes, progress, cancellation, failureOut != nullptr ? *failureOut : unused);
}

std::unique_ptr<UnpackedFolder> unpackBeside (const DownloadedFile& file, const juce::String& name, std::int64_t maxBytes,
                                              const std::function<void (double)>& progress, const Cancellation* cancellation,
                                              UnpackFailure* failureOut)
{
    UnpackFailure unused;
    const auto archive = file.read();
    return UnpackedFolder::Handles::unpackInto (Descriptor (::fcntl (file.handles->folder.get(), F_DUPFD_CLOEXEC, 0)), name.toStdString(), *archive,
                                                maxBytes, progress, cancellation, failureOut != nullptr ? *failureOut : unused);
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
                             const juce::String& name, bool executable, bool& hadPrevious, ReplaceFailure* failureOut)
{
    ReplaceFailure unused;
    auto& failure = failureOut != nullptr ? *failureOut : unused;
    failure = {};
    const auto failAt = [&failure] (ReplaceFailure::Step step) {
        failure = { step, errno };
        return false;
    };

    hadPrevious = false;
    const int folder = handles->folder.get();
    const auto target = name.toStdString();
    const auto staged = target + ".new", old = target + ".old";
    if (! isPlainName (target))
        return failAt (ReplaceFailure::Step::source);

    std::string leaf;
    const auto from = source.handles->parentOf (relativePath, leaf);
    struct stat info
    {
    };
    if (! from.valid() || ::fstatat (from.get(), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! isOfKind (info, kind))
        return failAt (ReplaceFailure::Step::source);

    // What an install that stopped halfway left behind goes first.
    const auto failToClear = [&] (ReplaceFailure::Step step, const std::string& leftOver) {
        failAt (step);
        failure.ofAnotherUser = isAnotherUsersAt (folder, leftOver);
        return false;
    };
    if (! removeTreeAt (folder, staged))
        return failToClear (ReplaceFailure::Step::clearStaged, staged);
    if (! removeTreeAt (folder, old))
        return failToClear (ReplaceFailure::Step::clearOld, old);
    const bool isStaged = (::renameat (from.get(), leaf.c_str(), folder, staged.c_str()) == 0
                           || (errno == EXDEV && copyAt (from.get(), leaf, folder, staged)))
                          && flushAt (folder, staged, executable);
    if (! isStaged)
    {
        failAt (ReplaceFailure::Step::stage);
        removeTreeAt (folder, staged);
        return false;
    }
    struct stat present
    {
    };
    hadPrevious = ::fstatat (folder, target.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0;
    const bool swapped = hadPrevious ? swapKeepingOld (folder, staged, target, old)
                                     : ::renameat (folder, staged.c_str(), folder, target.c_str()) == 0;
    if (! swapped)
    {
        failAt (ReplaceFailure::Step::swap);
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

std::unique_ptr<DownloadedFile> DownloadedFile::open (const juce::File& file, juce::String* why)
{
    if (! file.existsAsFile())
    {
        if (why != nullptr)
            *why = file.getFullPathName() + " Does Not Exist";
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
    if (file == handles->written)
        handles->out.reset();
    return ! file.exists() || file.deleteRecursively();
}

bool DownloadFolder::startFile (const juce::String& name, int& error)
{
    handles->out.reset();
    handles->written = handles->path.getChildFile (name);
    handles->written.deleteRecursively();
    handles->out = std::make_unique<juce::FileOutputStream> (handles->written, 16384);
    if (handles->out->failedToOpen())
    {
        handles->out.reset();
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
    if (handles->out != nullptr)
        handles->out->flush();
    juce::FileInputStream in (handles->written);
    return in.openedOk() ? sha512OfStream (in, cancellation) : juce::String();
}

bool DownloadFolder::keepFileAs (const juce::String& name, int& error)
{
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

bool DownloadFolder::isStillAt (const juce::File& folder) const { return folder.isDirectory(); }

bool DownloadFolder::wasRemoved() const { return ! handles->path.isDirectory(); }

void findReplaceObstacles (const juce::File&, const juce::String&, juce::File& leftOver, bool& ofAnotherUser, bool& mayNotRename)
{
    leftOver = juce::File();
    ofAnotherUser = false;
    mayNotRename = false;
}

std::int64_t freeBytesNear (const juce::File& folder, std::uint64_t& device)
{
    device = 0;
    auto existing = folder;
    while (! existing.isDirectory() && existing.getParentDirectory() != existing)
        existing = existing.getParentDirectory();
    return existing.getBytesFreeOnVolume();
}

struct UnpackedFolder::Handles
{
};

std::unique_ptr<UnpackedFolder> unpackArchive (juce::InputStream&, const juce::File&, std::int64_t, const std::function<void (double)>&,
                                               const Cancellation*, UnpackFailure* failure)
{
    if (failure != nullptr)
        failure->kind = UnpackFailure::Kind::cantWrite;
    return nullptr;
}

std::unique_ptr<UnpackedFolder> unpackBeside (const DownloadedFile&, const juce::String&, std::int64_t, const std::function<void (double)>&,
                                              const Cancellation*, UnpackFailure* failure)
{
    if (failure != nullptr)
        failure->kind = UnpackFailure::Kind::cantWrite;
    return nullptr;
}

UnpackedFolder::~UnpackedFolder() = default;

juce::String UnpackedFolder::find (const juce::String&, Kind, bool&) const { return {}; }

struct InstallFolder::Handles
{
};

std::unique_ptr<InstallFolder> InstallFolder::open (const juce::File&) { return nullptr; }

bool InstallFolder::replace (const UnpackedFolder&, const juce::String&, UnpackedFolder::Kind, const juce::String&, bool, bool& hadPrevious,
                             ReplaceFailure* failure)
{
    hadPrevious = false;
    if (failure != nullptr)
        *failure = { ReplaceFailure::Step::source, 0 };
    return false;
}

bool InstallFolder::putBack (const juce::String&) { return false; }

void InstallFolder::removeOld (const juce::String&) {}
#endif

std::filesystem::path homeFolderPath()
{
    const char* home = std::getenv ("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    std::string path (home);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path == "/" ? std::filesystem::path() : std::filesystem::path (path);
}

juce::String readablePath (const std::filesystem::path& path)
{
    return juce::String::fromUTF8 (mup::withValidUtf8 (path.native()).c_str());
}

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

UnpackedFolder::UnpackedFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

InstallFolder::InstallFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

DownloadFolder::DownloadFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}

DownloadFolder::~DownloadFolder() = default;

bool isNoSpaceError (int systemError)
{
#ifdef EDQUOT
    if (systemError == EDQUOT)
        return true;
#endif
    return systemError == ENOSPC;
}

bool isNotPermittedError (int systemError) { return systemError == EPERM || systemError == EACCES; }

bool ReplaceFailure::isNoSpace() const { return isNoSpaceError (error); }

bool ReplaceFailure::isNotPermitted() const { return isNotPermittedError (error); }

InstallFolder::~InstallFolder() = default;

juce::String DownloadedFile::sha512 (const Cancellation* cancellation) const
{
    const auto in = read();
    return in != nullptr ? sha512OfStream (*in, cancellation) : juce::String();
}
} // namespace mup::update::detail
