// Private folders: a folder walked to from the root one folder at a time, through links nobody else
// can change, trusted only where nobody but this user and the system can change it, and made this
// user's alone; and why a folder is refused.
#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include "update/detail/Descriptor.h"
#endif

namespace mup::update::detail
{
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

/** Reasons a private folder and the file held in one share; each follows the path it is about. */
inline constexpr const char* kOthersCanWrite = "Can Be Changed By Another User";
inline constexpr const char* kOwnedByOther = "Belongs To Another User";
inline constexpr const char* kMissing = "Does Not Exist";
inline constexpr const char* kCantOpen = "Can't Be Opened";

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

/** The folder walked to as preparePrivateFolder walks; with `create`, missing folders are made
    (0700) and the last one is made private, otherwise nothing is created or changed. */
Descriptor openPrivateFolder (const juce::File& folder, bool create, FolderRefusal* refusal = nullptr);
#endif
} // namespace mup::update::detail
