// Unpacking the downloaded archive without writing through a link, into a folder held open, where
// what it held is found by name.
#include "update/detail/Archive.h"

#include "update/detail/OpenFolders.h"
#include "update/detail/PrivateFolder.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mup::update::detail
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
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

} // namespace

bool isOfKind (const struct stat& info, UnpackedFolder::Kind kind)
{
    return kind == UnpackedFolder::Kind::folder ? S_ISDIR (info.st_mode) : S_ISREG (info.st_mode);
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
    return UnpackedFolder::Handles::unpackInto (Descriptor (::fcntl (file.heldFolder(), F_DUPFD_CLOEXEC, 0)), name.toStdString(), *archive,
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
    // The path is made of names read from the disk, which need not be UTF-8: the framework's text
    // keeps their bytes, and parentOf() reaches the entry by them.
    if (found.empty())
        return {};
    return juce::String::fromUTF8 (found.front().data(), (int) found.front().size());
}

Descriptor UnpackedFolder::parentOf (const juce::String& relativePath, std::string& leaf) const
{
    return handles->parentOf (relativePath, leaf);
}
#else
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
#endif

UnpackedFolder::UnpackedFolder (std::unique_ptr<Handles> h)
    : handles (std::move (h))
{
}
} // namespace mup::update::detail
