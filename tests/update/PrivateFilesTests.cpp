// The downloaded installer held open: what is hashed and unpacked is what was opened, and only a
// file of this user, in folders nobody else can change, is opened at all.
#include "UpdaterTestSupport.h"

#include "update/detail/PrivateFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace mup::update::test
{
using mup::update::detail::DownloadedFile;

namespace
{
juce::File privateFolder (const char* name)
{
    const auto folder = scratchFolder (name).getChildFile ("downloads");
    EXPECT_TRUE (detail::preparePrivateFolder (folder));
    return folder;
}

bool writeBytes (const juce::File& file, const std::string& bytes)
{
    return file.replaceWithData (bytes.data(), bytes.size()) && ::chmod (file.getFullPathName().toRawUTF8(), 0600) == 0;
}
} // namespace

TEST (DownloadedFile, ReadsWhatItOpenedWhateverIsPutInItsPlaceAfterwards)
{
    const auto folder = privateFolder ("held");
    const auto file = folder.getChildFile ("MUP Chords.zip");
    const auto verified = zipOf ({ { "MUP Chords", "verified program" } });
    ASSERT_TRUE (writeBytes (file, verified));

    const auto opened = DownloadedFile::open (file);
    ASSERT_NE (opened, nullptr);
    EXPECT_TRUE (opened->isStillAtItsPath());

    // Another file takes the name after the file was opened.
    const auto other = folder.getChildFile ("other.zip");
    ASSERT_TRUE (writeBytes (other, zipOf ({ { "MUP Chords", "another program" } })));
    ASSERT_EQ (std::rename (other.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (opened->isStillAtItsPath()) << "an installer given the path would open the other file";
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
    const auto found = unpacked->find ("MUP Chords", Kind::file, ambiguous);
    EXPECT_EQ (found, "MUP Chords 1.1.0/MUP Chords");
    EXPECT_FALSE (ambiguous);

    const auto bin = base.getChildFile ("bin");
    ASSERT_TRUE (bin.getChildFile ("MUP Chords").create());
    const auto folder = detail::InstallFolder::open (bin);
    ASSERT_NE (folder, nullptr);
    bool hadPrevious = false;
    ASSERT_TRUE (folder->replace (*unpacked, found, Kind::file, "MUP Chords", true, hadPrevious));
    EXPECT_EQ (bin.getChildFile ("MUP Chords").loadFileAsString(), "the archive's program");
    EXPECT_TRUE (hadPrevious);

    unpacked.reset();
    EXPECT_FALSE (base.getChildFile ("moved/downloads/unpacked").exists()) << "the unpacked folder itself is removed";
    EXPECT_EQ (theirs.loadFileAsString(), "their program") << "nothing of theirs is touched";
}

TEST (DownloadedFile, OpensOnlyARegularFileOfThisUserThatNobodyElseMayWrite)
{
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
        { "in a folder reached through a link", [&] (const juce::File& folder) {
             const auto via = folder.getSiblingFile ("via");
             EXPECT_TRUE (folder.createSymbolicLink (via, true));
             plainFile (folder);
             return via.getChildFile ("Setup.zip");
         },
          false },
        { "a file of another user", [&] (const juce::File& folder) {
             const auto file = plainFile (folder);
             [[maybe_unused]] auto ignored = ::chown (file.getFullPathName().toRawUTF8(), 65534, (gid_t) -1);
             return file;
         },
          false, true },
    };
    for (const auto& c : cases)
    {
        if (c.onlyAsRoot && ! root)
            continue;
        const auto file = c.place (privateFolder ("open"));
        EXPECT_EQ (DownloadedFile::open (file) != nullptr, c.opens) << c.why;
    }
}

TEST (PrivateFolder, IsMadeThisUsersAloneAndNeverReachedThroughALink)
{
    const auto base = scratchFolder ("private");
    const auto made = base.getChildFile ("cache/MUP_Chords/MUP Updates");
    ASSERT_TRUE (detail::preparePrivateFolder (made));
    const auto modeOf = [] (const juce::File& folder) {
        struct stat info
        {
        };
        return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 07777u;
    };
    for (auto folder = made; folder != base; folder = folder.getParentDirectory())
        EXPECT_EQ (modeOf (folder), 0700u) << folder.getFullPathName();

    // The download folder left readable by others is made private again.
    ::chmod (made.getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (detail::preparePrivateFolder (made));
    EXPECT_EQ (modeOf (made), 0700u);

    ASSERT_TRUE (made.createSymbolicLink (base.getChildFile ("link"), true));
    EXPECT_FALSE (detail::preparePrivateFolder (base.getChildFile ("link")));
    EXPECT_FALSE (detail::preparePrivateFolder (base.getChildFile ("link/inner")));
    EXPECT_FALSE (made.getChildFile ("inner").exists()) << "nothing is made past a link";
}

} // namespace mup::update::test
