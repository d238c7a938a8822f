// Private folders: a folder walked to from the root one folder at a time, through links nobody else
// can change, trusted only where nobody but this user and the system can change it, and made this
// user's alone; and why a folder is refused, said the one way the Updates card and the log say it.
#include "update/detail/PrivateFolder.h"

#include "update/detail/OpenFolders.h"
#include "update/detail/ReadablePaths.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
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
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
// Why a folder or a link on the way is refused; each follows the path it is about.
constexpr const char* kGroupHasOthers = "Can Be Changed By Others In Its Group";
constexpr const char* kHasAccessList = "Has An Access List That May Let Others Change It";
constexpr const char* kLinkOfOther = "Is A Link That Belongs To Another User";
constexpr const char* kTooManyLinks = "Goes Through Too Many Links";
constexpr const char* kNotAFolder = notAFolder;
constexpr const char* kCantMake = cantMakeFolder;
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

} // namespace

// last one is made private.
Descriptor openPrivateFolder (const juce::File& folder, bool create, FolderRefusal* refusal)
{
    return PrivateWalk (create, refusal).open (folder.getFullPathName().toStdString());
}

bool preparePrivateFolder (const juce::File& folder, FolderRefusal* refusal)
{
    return openPrivateFolder (folder, true, refusal).valid();
}

Descriptor openPreparedFolder (const std::string& path, FolderRefusal* refusal)
{
    return PrivateWalk (true, refusal).open (path);
}
#else
// Elsewhere the folder's own permissions guard it, and the file is read by its path.
bool preparePrivateFolder (const juce::File& folder, FolderRefusal* refusal)
{
    if (folder.createDirectory().wasOk())
        return true;
    if (refusal != nullptr)
        *refusal = { readablePath (folder), "Can't Be Made" };
    return false;
}
#endif

juce::String FolderRefusal::describe() const
{
    if (path.isEmpty())
        return reason;
    return path + " " + reason;
}
} // namespace mup::update::detail
