// The downloaded installer held open: what is hashed and unpacked is what was opened, and only a
// file of this user, in folders nobody else can change, is opened at all. The private folder: the
// walk to it, the links it follows, the folders it trusts, and why it refuses one.
#include "UpdaterTestSupport.h"

#include "update/detail/Archive.h"
#include "update/detail/Download.h"
#include "update/detail/InstallFolder.h"
#include "update/detail/PrivateFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace mup::update::test
{
using mup::update::detail::DownloadedFile;

namespace
{
// Prepares a "downloads" folder below a fresh scratch folder. A refusal fails the test without
// stopping it, and the folder is returned either way.
juce::File privateFolder (const char* name)
{
    const auto folder = scratchFolder (name).getChildFile ("downloads");
    EXPECT_TRUE (detail::preparePrivateFolder (folder));
    return folder;
}

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    // Mode 0600 leaves the file readable and writable only by its owner, which is what
    // DownloadedFile::open accepts. Returns false if the write or the chmod fails.
    return file.replaceWithData (bytes.data(), bytes.size()) && ::chmod (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

void makeFolder (const juce::File& folder) { EXPECT_TRUE (folder.createDirectory()) << folder.getFullPathName(); }

void makeLink (const juce::File& at, const juce::String& target)
{
    // The target is stored as given, so a relative target resolves from the link's own folder, not
    // from the working directory.
    EXPECT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
}

// Whether `group` has a member other than this user: listed, or a user whose own group it is.
bool hasAnotherMember (gid_t group, const std::vector<std::pair<uid_t, gid_t>>& primaries)
{
    const auto me = ::geteuid();
    const auto* entry = ::getgrgid (group);
    // An unknown group number counts as having another member, so it is never chosen as a group of
    // this user alone.
    if (entry == nullptr)
        return true;
    const auto* self = ::getpwuid (me);
    // Any listed member whose name differs from this user's counts. If this user has no passwd
    // entry, every listed member counts.
    for (char** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member)
        if (self == nullptr || std::string (*member) != self->pw_name)
            return true;
    // Users whose primary group this is need not be listed in gr_mem, so the passwd database fills
    // that gap.
    for (const auto& [uid, gid] : primaries)
        if (gid == group && uid != me)
            return true;
    return false;
}

std::vector<std::pair<uid_t, gid_t>> primaryGroups()
{
    // Walks the whole passwd database from its start, collecting each user's uid and primary gid.
    std::vector<std::pair<uid_t, gid_t>> all;
    ::setpwent();
    while (const auto* user = ::getpwent())
        all.emplace_back (user->pw_uid, user->pw_gid);
    ::endpwent();
    return all;
}

// The groups this user may give a folder: any as root, else those it is in.
std::vector<gid_t> groupsToGive()
{
    // The effective gid comes first, so a caller taking the first match tries it before the
    // others.
    std::vector<gid_t> groups { ::getegid() };
    // Root may chown a folder to any group, so every group entry and every primary group is a
    // candidate. Duplicates only repeat a check.
    if (::geteuid() == 0)
    {
        ::setgrent();
        while (const auto* entry = ::getgrent())
            groups.push_back (entry->gr_gid);
        ::endgrent();
        for (const auto& [uid, gid] : primaryGroups())
            groups.push_back (gid);
        return groups;
    }
    // getgroups with 0 returns the count, and max with 0 turns a failing -1 into an empty list.
    // The second call may return fewer, hence the resize.
    std::vector<gid_t> mine ((size_t) std::max (::getgroups (0, nullptr), 0));
    mine.resize ((size_t) std::max (::getgroups ((int) mine.size(), mine.data()), 0));
    groups.insert (groups.end(), mine.begin(), mine.end());
    return groups;
}

// This user's own group when nobody else is in it.
std::optional<gid_t> groupOfOnlyThisUser()
{
    if (hasAnotherMember (::getegid(), primaryGroups()))
        return std::nullopt;
    return ::getegid();
}

// A group this user may give a folder that has another member.
std::optional<gid_t> groupWithAnotherMember()
{
    // The first group this user can give that has an entry and another member; groups without an
    // entry are skipped here.
    const auto primaries = primaryGroups();
    for (const auto group : groupsToGive())
        if (::getgrgid (group) != nullptr && hasAnotherMember (group, primaries))
            return group;
    return std::nullopt;
}

// Why a download folder inside a folder of `group` with `mode` (and `accessList`, unless empty)
// is refused; empty when it is made.
juce::String reasonForGroupFolder (gid_t group, mode_t mode, const std::vector<AclEntry>& accessList)
{
    // Makes a fresh "shared" folder with the given group, mode and optional access list, then
    // prepares "downloads" inside it.
    const auto folder = scratchFolder ("group").getChildFile ("shared");
    makeFolder (folder);
    const auto path = folder.getFullPathName().toRawUTF8();
    // A uid of (uid_t) -1 leaves the owner as it is and changes only the group.
    EXPECT_EQ (::chown (path, (uid_t) -1, group), 0);
    EXPECT_EQ (::chmod (path, mode), 0);
    if (! accessList.empty())
    {
        EXPECT_TRUE (setAccessList (folder, accessList));
    }

    detail::FolderRefusal refusal;
    const auto downloads = folder.getChildFile ("downloads");
    const bool made = detail::preparePrivateFolder (downloads, &refusal);
    // A made folder must come with an empty refusal and exist as a directory; a refusal must leave
    // it unmade.
    EXPECT_EQ (made, refusal.isEmpty());
    EXPECT_EQ (made, downloads.isDirectory());
    if (! made)
    {
        // The refusal names the shared folder that fails the check, not the downloads folder below
        // it.
        EXPECT_EQ (refusal.path, folder.getFullPathName());
    }
    return refusal.reason;
}
} // namespace

TEST (DownloadedFile, ReadsWhatItOpenedWhateverIsPutInItsPlaceAfterwards)
{
    const auto folder = privateFolder ("held");
    const auto file = folder.getChildFile ("MUP Chords.zip");
    const auto verified = zipOf ({ { "MUP Chords", "verified program" } });
    ASSERT_TRUE (writeBytes (file, verified));

    // open keeps the file open, so everything after works on this file even when its name changes.
    const auto opened = DownloadedFile::open (file);
    ASSERT_NE (opened, nullptr);
    EXPECT_TRUE (opened->isStillAtItsPath());

    // Another file takes the name after the file was opened.
    const auto other = folder.getChildFile ("other.zip");
    ASSERT_TRUE (writeBytes (other, zipOf ({ { "MUP Chords", "another program" } })));
    // rename replaces the name at once with another file, as something writing into the folder
    // could.
    ASSERT_EQ (std::rename (other.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (opened->isStillAtItsPath()) << "an installer given the path would open the other file";
    // The digest and the unpacked contents come from the opened file, so they match the verified
    // bytes, not the file now at the path.
    EXPECT_EQ (opened->sha512(), sha512Hex (verified));
    const auto archive = opened->read();
    const auto unpacked = detail::unpackArchive (*archive, folder.getChildFile ("unpacked"), 1 << 20, {}, nullptr);
    ASSERT_NE (unpacked, nullptr);
    EXPECT_EQ (folder.getChildFile ("unpacked/MUP Chords").loadFileAsString(), "verified program");
}

TEST (UnpackedFolder, WhatIsInstalledComesFromTheArchiveWhateverIsDoneToTheFoldersAboveIt)
{
    using Kind = detail::UnpackedFolder::Kind;
    const auto base = scratchFolder ("repointed");
    const auto cache = base.getChildFile ("cache");
    const auto downloads = cache.getChildFile ("downloads");
    ASSERT_TRUE (detail::preparePrivateFolder (downloads));
    const auto bytes = zipOf ({ { "MUP Chords 1.1.0/MUP Chords", "the archive's program" } });
    // false makes the stream read bytes in place without a copy, so bytes must outlive it.
    juce::MemoryInputStream archive (bytes.data(), bytes.size(), false);
    auto unpacked = detail::unpackArchive (archive, downloads.getChildFile ("unpacked"), 1 << 20, {}, nullptr);
    ASSERT_NE (unpacked, nullptr);

    // Whoever may write to a folder above re-points it: the same path now leads to a folder of
    // theirs, holding a program of theirs where the unpacked one was.
    ASSERT_EQ (std::rename (cache.getFullPathName().toRawUTF8(), base.getChildFile ("moved").getFullPathName().toRawUTF8()), 0);
    const auto decoy = base.getChildFile ("decoy");
    const auto theirs = decoy.getChildFile ("downloads/unpacked/MUP Chords 1.1.0/MUP Chords");
    ASSERT_TRUE (theirs.getParentDirectory().createDirectory());
    ASSERT_TRUE (theirs.replaceWithText ("their program"));
    ASSERT_TRUE (decoy.createSymbolicLink (cache, true));

    bool ambiguous = false;
    // find gives the match's path relative to the unpacked folder; with only one match, ambiguous
    // stays false.
    const auto found = unpacked->find ("MUP Chords", Kind::file, ambiguous);
    EXPECT_EQ (found, "MUP Chords 1.1.0/MUP Chords");
    EXPECT_FALSE (ambiguous);

    const auto bin = base.getChildFile ("bin");
    ASSERT_TRUE (bin.getChildFile ("MUP Chords").create());
    // The existing file in bin makes replace report hadPrevious.
    const auto folder = detail::InstallFolder::open (bin);
    ASSERT_NE (folder, nullptr);
    bool hadPrevious = false;
    // The program installed must be the archive's, though the path through cache now leads into
    // decoy.
    ASSERT_TRUE (folder->replace (*unpacked, found, Kind::file, "MUP Chords", true, hadPrevious));
    EXPECT_EQ (bin.getChildFile ("MUP Chords").loadFileAsString(), "the archive's program");
    EXPECT_TRUE (hadPrevious);

    // Releasing the unpacked folder must remove it where it really is, below "moved", and leave
    // decoy's file alone.
    unpacked.reset();
    EXPECT_FALSE (base.getChildFile ("moved/downloads/unpacked").exists()) << "the unpacked folder itself is removed";
    EXPECT_EQ (theirs.loadFileAsString(), "their program") << "nothing of theirs is touched";
}

// A folder named in another encoding (Latin-1, from an old archive), whether the archive holds it
// or something else put it into the unpacked folder: a file found below it is named by its exact
// bytes, read no further than their end, and put in place from there.
TEST (UnpackedFolder, AFileFoundBelowANameThatIsNotUtf8IsFoundByItsBytes)
{
    using Kind = detail::UnpackedFolder::Kind;
    // The byte 0xe0 in this name is not valid UTF-8.
    const std::string folderName = "voil\xe0 old programs from the laptop, kept by hand (Latin-1 archive)";
    // named only builds the archive entry; the found path is compared with the raw bytes of
    // folderName.
    const auto named = juce::String::fromUTF8 (folderName.data(), (int) folderName.size());
    // The same name is checked once as an archive folder and once as a folder made inside the
    // unpacked one afterwards.
    for (const bool inTheArchive : { true, false })
    {
        SCOPED_TRACE (inTheArchive ? "a folder of the archive" : "a folder put there afterwards");
        const auto base = scratchFolder ("foreign-name");
        const auto downloads = base.getChildFile ("downloads");
        ASSERT_TRUE (detail::preparePrivateFolder (downloads));
        const auto bytes = inTheArchive ? zipOf ({ { named + "/MUP Chords", "a program" } }) : zipOf ({ { "readme.txt", "no program in here" } });
        juce::MemoryInputStream archive (bytes.data(), bytes.size(), false);
        const auto unpacked = detail::unpackArchive (archive, downloads.getChildFile ("unpacked"), 1 << 20, {}, nullptr);
        ASSERT_NE (unpacked, nullptr);
        if (! inTheArchive)
        {
            // std::filesystem keeps the name's bytes exactly as given.
            const auto planted = pathOf (downloads.getChildFile ("unpacked")) / folderName;
            std::filesystem::create_directories (planted);
            std::ofstream (planted / "MUP Chords") << "a program";
        }

        bool ambiguous = false;
        const auto found = unpacked->find ("MUP Chords", Kind::file, ambiguous);
        // find must give back the folder's exact bytes, followed by the file name.
        EXPECT_EQ (found.toStdString(), folderName + "/MUP Chords");
        EXPECT_FALSE (ambiguous);

        const auto bin = base.getChildFile ("bin");
        ASSERT_TRUE (bin.createDirectory());
        const auto folder = detail::InstallFolder::open (bin);
        ASSERT_NE (folder, nullptr);
        bool hadPrevious = false;
        EXPECT_TRUE (folder->replace (*unpacked, found, Kind::file, "MUP Chords", true, hadPrevious));
        EXPECT_EQ (bin.getChildFile ("MUP Chords").loadFileAsString(), "a program");
        // bin starts empty, so there is nothing to replace.
        EXPECT_FALSE (hadPrevious);
    }
}

TEST (DownloadedFile, OpensOnlyARegularFileOfThisUserThatNobodyElseMayWrite)
{
    // Cases that give a file or link to another uid need root for chown and lchown.
    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* why;
        std::function<juce::File (const juce::File& folder)> place; // gives the file to open
        bool opens;
        bool onlyAsRoot = false;
    };
    const auto plainFile = [] (const juce::File& folder) {
        const auto file = folder.getChildFile ("Setup.zip");
        EXPECT_TRUE (writeBytes (file, "bytes"));
        return file;
    };
    // Only a plain regular file owned by this user with no group or other write, reached through
    // no other user's link and no folder others may write to, is opened.
    const Case cases[] = {
        { "a file of this user", plainFile, true },
        { "a link to such a file", [&] (const juce::File& folder) {
             const auto link = folder.getChildFile ("link.zip");
             EXPECT_TRUE (plainFile (folder).createSymbolicLink (link, true));
             return link;
         },
          false },
        { "a file its group may write to", [&] (const juce::File& folder) {
             const auto file = plainFile (folder);
             ::chmod (file.getFullPathName().toRawUTF8(), 0620);
             return file;
         },
          false },
        { "a file others may write to", [&] (const juce::File& folder) {
             const auto file = plainFile (folder);
             ::chmod (file.getFullPathName().toRawUTF8(), 0602);
             return file;
         },
          false },
        { "a pipe, which must not hold the open", [] (const juce::File& folder) {
             const auto pipe = folder.getChildFile ("pipe.zip");
             // Opening a FIFO for reading blocks until a writer appears, so open has to refuse it
             // without hanging.
             EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
             return pipe;
         },
          false },
        { "a folder", [] (const juce::File& folder) {
             const auto inner = folder.getChildFile ("inner.zip");
             EXPECT_TRUE (inner.createDirectory());
             return inner;
         },
          false },
        { "in a folder others may write to", [&] (const juce::File& folder) {
             ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
             return plainFile (folder);
         },
          false },
        { "in a folder reached through a link of this user's", [&] (const juce::File& folder) {
             // The download folder may be reached so; nobody else can change where the link leads.
             const auto via = folder.getSiblingFile ("via");
             EXPECT_TRUE (folder.createSymbolicLink (via, true));
             plainFile (folder);
             return via.getChildFile ("Setup.zip");
         },
          true },
        { "in a folder reached through a link of another user's", [&] (const juce::File& folder) {
             const auto via = folder.getSiblingFile ("theirs");
             EXPECT_TRUE (folder.createSymbolicLink (via, true));
             // lchown changes the owner of the link, not of its target. The result is ignored
             // because only root runs this case.
             [[maybe_unused]] auto ignored = ::lchown (via.getFullPathName().toRawUTF8(), 65534, (gid_t) -1);
             plainFile (folder);
             return via.getChildFile ("Setup.zip");
         },
          false, true },
        { "a file of another user", [&] (const juce::File& folder) {
             const auto file = plainFile (folder);
             [[maybe_unused]] auto ignored = ::chown (file.getFullPathName().toRawUTF8(), 65534, (gid_t) -1);
             return file;
         },
          false, true },
    };
    for (const auto& c : cases)
    {
        // Root-only cases are skipped without failing when not run as root.
        if (c.onlyAsRoot && ! root)
            continue;
        // Each case gets its own fresh private folder.
        const auto file = c.place (privateFolder ("open"));
        EXPECT_EQ (DownloadedFile::open (file) != nullptr, c.opens) << c.why;
    }
}

TEST (PrivateFolder, IsMadeThisUsersAlone)
{
    const auto base = scratchFolder ("private");
    const auto made = base.getChildFile ("cache/MUP_Chords/MUP Updates");
    ASSERT_TRUE (detail::preparePrivateFolder (made));
    // Every folder made below base is checked, not only the last one.
    for (auto folder = made; folder != base; folder = folder.getParentDirectory())
        EXPECT_EQ (modeOf (folder), 0700u) << folder.getFullPathName();

    // The download folder left readable by others is made private again.
    ::chmod (made.getFullPathName().toRawUTF8(), 0755);
    // preparePrivateFolder also tightens a folder that already exists.
    EXPECT_TRUE (detail::preparePrivateFolder (made));
    EXPECT_EQ (modeOf (made), 0700u);
}

TEST (PrivateFolder, IsReachedThroughLinksNobodyElseCanChangeAndARefusalSaysWhereAndWhy)
{
    const bool root = ::geteuid() == 0;
    struct Case
    {
        const char* why;
        std::function<juce::File (const juce::File& base)> arrange; // gives the folder to prepare
        const char* madeAt = nullptr;                               // below the base, when made
        const char* refusedAt = nullptr;                            // below the base, when refused
        const char* reason = nullptr;
        bool onlyAsRoot = false;
    };
    // A made case gives the real path the folders end up at. A refused case gives the path blamed
    // and the reason text.
    const Case cases[] = {
        { "a relative link to a folder beside it", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real"));
             makeLink (base.getChildFile ("link"), "real");
             return base.getChildFile ("link/cache/MUP Updates");
         },
          "real/cache/MUP Updates" },
        { "a link given by its full path", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real"));
             makeLink (base.getChildFile ("link"), base.getChildFile ("real").getFullPathName());
             return base.getChildFile ("link/cache");
         },
          "real/cache" },
        { "a link that climbs", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real"));
             makeFolder (base.getChildFile ("deep/inner"));
             makeLink (base.getChildFile ("deep/inner/up"), "../../real");
             return base.getChildFile ("deep/inner/up/cache");
         },
          "real/cache" },
        { "a link to a link", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real"));
             makeLink (base.getChildFile ("second"), "real");
             makeLink (base.getChildFile ("first"), "second");
             return base.getChildFile ("first/cache");
         },
          "real/cache" },
        { "the folder itself a link", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real/downloads"));
             makeLink (base.getChildFile ("downloads"), "real/downloads");
             return base.getChildFile ("downloads");
         },
          "real/downloads" },
        { "a link to a folder not made yet", [] (const juce::File& base) {
             // The link's target does not exist yet, so the folders are made at the target.
             makeFolder (base.getChildFile ("real"));
             makeLink (base.getChildFile ("link"), "real/later");
             return base.getChildFile ("link/cache");
         },
          "real/later/cache" },
        { "two links that lead to each other", [] (const juce::File& base) {
             // The two links resolve to each other forever; the walk stops and blames the first
             // one.
             makeLink (base.getChildFile ("one"), "two");
             makeLink (base.getChildFile ("two"), "one");
             return base.getChildFile ("one/cache");
         },
          nullptr, "one", "Goes Through Too Many Links" },
        { "a link to a file", [] (const juce::File& base) {
             EXPECT_TRUE (base.getChildFile ("file").replaceWithText ("not a folder"));
             makeLink (base.getChildFile ("link"), "file");
             return base.getChildFile ("link/cache");
         },
          nullptr, "file", "Is Not A Folder" },
        { "a link in a folder others may write to", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real"));
             makeFolder (base.getChildFile ("open"));
             makeLink (base.getChildFile ("open/link"), "../real");
             ::chmod (base.getChildFile ("open").getFullPathName().toRawUTF8(), 0777);
             return base.getChildFile ("open/link/cache");
         },
          nullptr, "open", "Can Be Changed By Another User" },
        { "a link to a folder others may write to", [] (const juce::File& base) {
             // The link leads to a folder everyone may write to, and that folder is blamed.
             makeFolder (base.getChildFile ("open"));
             ::chmod (base.getChildFile ("open").getFullPathName().toRawUTF8(), 0777);
             makeLink (base.getChildFile ("link"), "open");
             return base.getChildFile ("link/cache");
         },
          nullptr, "open", "Can Be Changed By Another User" },
        { "a link of another user's", [] (const juce::File& base) {
             makeFolder (base.getChildFile ("real"));
             makeLink (base.getChildFile ("link"), "real");
             [[maybe_unused]] auto ignored = ::lchown (base.getChildFile ("link").getFullPathName().toRawUTF8(), 65534, (gid_t) -1);
             return base.getChildFile ("link/cache");
         },
          nullptr, "link", "Is A Link That Belongs To Another User", true },
    };
    for (const auto& c : cases)
    {
        if (c.onlyAsRoot && ! root)
            continue;
        const auto base = scratchFolder ("walk");
        const auto folder = c.arrange (base);
        detail::FolderRefusal refusal;
        const bool made = detail::preparePrivateFolder (folder, &refusal);
        // On a mismatch the refusal text is printed, and the remaining checks for the case are
        // skipped.
        EXPECT_EQ (made, c.madeAt != nullptr) << c.why << ": " << refusal.describe();
        if (made != (c.madeAt != nullptr))
            continue;
        if (made)
        {
            const auto real = base.getChildFile (c.madeAt);
            EXPECT_TRUE (real.isDirectory() && ! real.isSymbolicLink()) << c.why;
            EXPECT_EQ (modeOf (real), 0700u) << c.why;
            EXPECT_TRUE (refusal.isEmpty()) << c.why;
            continue;
        }
        EXPECT_EQ (refusal.path, base.getChildFile (c.refusedAt).getFullPathName()) << c.why;
        EXPECT_EQ (refusal.reason, c.reason) << c.why;
        // describe joins the path and the reason with one space.
        EXPECT_EQ (refusal.describe(), refusal.path + " " + c.reason) << c.why;
        // In the refused cases that make "real", nothing may be made below it.
        EXPECT_FALSE (base.getChildFile ("real/cache").exists()) << c.why << ": nothing is made past a refusal";
    }

    detail::FolderRefusal none;
    // An empty juce::File is refused, and describe gives only this text, with no path.
    EXPECT_FALSE (detail::preparePrivateFolder (juce::File(), &none));
    EXPECT_EQ (none.describe(), "No Folder To Download Into");
}

// A group-writable folder is trusted only while nobody but this user is in its group, and no access
// list gives anyone else write.
TEST (PrivateFolder, AFolderItsGroupMayWriteIsTrustedOnlyWhenNobodyElseIsInTheGroup)
{
    // Either group may be missing on a given system, and the test checks whichever exist.
    const auto alone = groupOfOnlyThisUser();
    const auto shared = groupWithAnotherMember();
    if (! alone.has_value() && ! shared.has_value())
        GTEST_SKIP() << "this user can give a folder neither a group of its own alone nor one with another member";
    if (alone.has_value())
    {
        // An empty reason means the downloads folder was made.
        EXPECT_EQ (reasonForGroupFolder (*alone, 0770, {}), "") << "a group only this user is in";
    }
    if (shared.has_value())
    {
        EXPECT_EQ (reasonForGroupFolder (*shared, 0770, {}), "Can Be Changed By Others In Its Group") << "a group with another member";
    }
}

TEST (PrivateFolder, EveryEntryOfTheFoldersGroupNumberCounts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give itself a group of the test's own database";
    // A group database of the test's own, seen only by a process of its own, in which this user
    // is in the group of the folder above the download folder.
    constexpr gid_t kGroup = 47003;
    struct Case
    {
        const char* why;
        const char* entries;
        const char* reason;
    };
    // Two entries share one number. The folder is refused if any of them lists a member other than
    // this user, who is root here.
    const Case cases[] = {
        { "one entry without another member", "shared-a:x:47003:\n", "" },
        { "a second entry of the same number with another member", "shared-a:x:47003:\nshared-b:x:47003:someone\n",
          "Can Be Changed By Others In Its Group" },
        { "a second entry of the same number with only this user", "shared-a:x:47003:\nshared-b:x:47003:root\n", "" },
    };
    for (const auto& c : cases)
    {
        const auto base = scratchFolder ("same-number");
        const auto database = base.getChildFile ("group");
        // Lines end as the system writes them.
        ASSERT_TRUE (database.replaceWithText ("root:x:0:\n" + juce::String (c.entries), false, false, "\n")) << c.why;
        const auto folder = base.getChildFile ("shared");
        makeFolder (folder);
        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), (uid_t) -1, kGroup), 0) << c.why;
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0770), 0) << c.why;

        // inOwnMounts runs the setup and, if it succeeds, the check, so the mount and group change
        // do not reach the test itself. An empty result means the setup could not be made.
        const auto reason = inOwnMounts (
            [&] {
                const gid_t groups[] = { kGroup };
                // Bind-mounts the test's file over /etc/group and leaves kGroup as the only
                // supplementary group.
                return ::mount (database.getFullPathName().toRawUTF8(), "/etc/group", nullptr, MS_BIND, nullptr) == 0
                       && ::setgroups (1, groups) == 0;
            },
            [&] {
                detail::FolderRefusal refusal;
                detail::preparePrivateFolder (folder.getChildFile ("downloads"), &refusal);
                return refusal.describe();
            });
        if (! reason.has_value())
            GTEST_SKIP() << "this system lets no process mount a file system of its own, so the case cannot be made";
        // A made folder gives an empty describe, and a refusal gives the shared folder's path and
        // the reason.
        EXPECT_EQ (*reason, juce::String (c.reason).isEmpty() ? juce::String() : folder.getFullPathName() + " " + c.reason) << c.why;
    }
}

TEST (PrivateFolder, AnAccessListOnAGroupWritableFolderIsRefused)
{
    const auto alone = groupOfOnlyThisUser();
    // Only a group this user is in alone keeps group membership from deciding, so the list is what
    // is tested.
    if (! alone.has_value())
        GTEST_SKIP() << "this user is in no group that nobody else is in, so the list would not be what decides";
    const auto probe = scratchFolder ("acl-probe");
    // A minimal list matching mode 0755; if it cannot be set, the file system keeps no access
    // lists.
    if (! setAccessList (probe, { { kAclUserObject, 7, 0 }, { kAclGroupObject, 5, 0 }, { kAclOther, 5, 0 } }))
        GTEST_SKIP() << "the file system of the test folders holds no access lists";

    struct Case
    {
        const char* why;
        mode_t mode;
        std::vector<AclEntry> accessList;
        const char* reason;
    };
    // In the first list a named user has rwx and the mask allows 7, so another user may write, and
    // the folder is refused. In the second the mask 5 cuts that user to r-x and the mode is 0750,
    // so the folder is trusted.
    const Case cases[] = {
        { "a list that lets another user write", 0770, { { kAclUserObject, 7, 0 }, { kAclUser, 7, 65534 }, { kAclGroupObject, 7, 0 }, { kAclMask, 7, 0 }, { kAclOther, 0, 0 } }, "Has An Access List That May Let Others Change It" },
        { "a list whose mask lets nobody else write", 0750, { { kAclUserObject, 7, 0 }, { kAclUser, 7, 65534 }, { kAclGroupObject, 5, 0 }, { kAclMask, 5, 0 }, { kAclOther, 0, 0 } }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (reasonForGroupFolder (*alone, c.mode, c.accessList), c.reason) << c.why;
}

} // namespace mup::update::test
