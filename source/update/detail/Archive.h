// Unpacking the downloaded archive without writing through a link, into a folder held open, where
// what it held is found by name and from which it is put in place.
#pragma once

#include "update/HttpTransport.h"
#include "update/detail/Download.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include "update/detail/Descriptor.h"

#include <sys/stat.h>
#endif

namespace mup::update::detail
{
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

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    /** The folder that holds the entry `relativePath`, reached from this folder without a link;
        `leaf` is set to the entry's own name. */
    Descriptor parentOf (const juce::String& relativePath, std::string& leaf) const;
#endif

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

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
/** Whether `info` is of `kind`: a plain file or a folder, never a link. */
bool isOfKind (const struct stat& info, UnpackedFolder::Kind kind);
#endif
} // namespace mup::update::detail
