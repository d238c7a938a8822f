// Replacing files through a temporary file: content, the rename, leftovers and failures.
#include "TestFiles.h"
#include "TestHome.h"
#include "persistence/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using mup::test::readFile;
using mup::test::writeFile;

// Tests writeFileAtomically and temporaryPathFor in a fresh scratch folder per test. A write must
// leave exactly the given bytes under the target's name, leave an old file that another name links
// to untouched, and leave nothing else in the folder. Files or links left at a temporary name are
// replaced rather than written through. A write that cannot go through returns false and leaves
// the target as it was.
TEST (AtomicFile, WritesExactlyTheBytesAndLeavesNoTemporaryFile)
{
    using namespace std::string_literals;
    const auto folder = mup::test::makeScratchDir();
    const auto target = folder / "data.json";

    // The s suffix keeps the NUL inside the third text; the empty text and the 100000 bytes check
    // the two ends of the size range.
    for (const auto& bytes : { "{\"a\":1}\n"s, ""s, "nul\0inside\xff"s, std::string (100000, 'x') })
    {
        ASSERT_TRUE (mup::writeFileAtomically (target.string(), bytes));
        EXPECT_EQ (readFile (target), bytes);
        EXPECT_FALSE (fs::exists (folder / ".data.json.tmp"));
    }
    // After all four writes the folder holds data.json alone.
    EXPECT_EQ (std::distance (fs::directory_iterator (folder), fs::directory_iterator()), 1);
}

TEST (AtomicFile, ReplacesTheFileInsteadOfRewritingItInPlace)
{
    const auto folder = mup::test::makeScratchDir();
    const auto target = folder / "data.json";
    writeFile (target, "old");
    // A second name for the old file: an in-place rewrite would change what it shows.
    fs::create_hard_link (target, folder / "old-link");

    ASSERT_TRUE (mup::writeFileAtomically (target.string(), "new"));

    EXPECT_EQ (readFile (target), "new");
    // The link still shows old, so the new bytes went to a new file that took the target's name.
    EXPECT_EQ (readFile (folder / "old-link"), "old");
}

// The temporary file is hidden, so that a walk of the folder (the settings backup) never lists a
// file that a save renames away a moment later.
TEST (AtomicFile, TheTemporaryFileIsAHiddenOneBesideTheTarget)
{
    // The temporary name puts a dot before the file name and .tmp after it, in the same folder; a
    // byte that is not ASCII passes through unchanged.
    EXPECT_EQ (mup::temporaryPathFor ("/a/b/preferences.json"), "/a/b/.preferences.json.tmp");
    EXPECT_EQ (mup::temporaryPathFor ("/keybinds.json"), "/.keybinds.json.tmp");
    EXPECT_EQ (mup::temporaryPathFor ("relative.json"), ".relative.json.tmp");
    EXPECT_EQ (mup::temporaryPathFor ("/a/caf\xe9.json"), "/a/.caf\xe9.json.tmp");
}

TEST (AtomicFile, LeftoversAtTheTemporaryNameAreReplacedNotFollowed)
{
    const auto folder = mup::test::makeScratchDir();
    const auto target = folder / "data.json";

    // Earlier versions wrote their temporary file under the visible name: a crash's leftover of
    // either name goes with the next save.
    for (const char* leftover : { ".data.json.tmp", "data.json.tmp" })
    {
        SCOPED_TRACE (leftover);
        // Longer than what follows, so a write into the leftover that did not cut it short would
        // leave its tail behind.
        writeFile (folder / leftover, "stale half-written content that is much longer");
        ASSERT_TRUE (mup::writeFileAtomically (target.string(), "{}"));
        EXPECT_EQ (readFile (target), "{}");
        EXPECT_FALSE (fs::exists (folder / leftover));

        writeFile (folder / "elsewhere", "keep me");
        // A link at the temporary name, pointing at a file the save must not touch.
        fs::create_symlink (folder / "elsewhere", folder / leftover);
        ASSERT_TRUE (mup::writeFileAtomically (target.string(), "[]"));
        EXPECT_EQ (readFile (target), "[]");
        EXPECT_EQ (readFile (folder / "elsewhere"), "keep me");
        // symlink_status checks the link itself, which exists would follow to its target.
        EXPECT_FALSE (fs::exists (fs::symlink_status (folder / leftover)));
        fs::remove (folder / "elsewhere");
    }
}

TEST (AtomicFile, FailuresReportFalseAndKeepTheOldFile)
{
    const auto folder = mup::test::makeScratchDir();

    struct Case
    {
        const char* name;
        fs::path target;
        void (*prepare) (const fs::path& target);
    };
    // Four ways to fail: no path, a folder that does not exist, a folder where the file should be,
    // and a non-empty folder at the temporary name beside an existing file.
    const Case cases[] = {
        { "empty path", {}, [] (const fs::path&) {} },
        { "missing folder", folder / "missing" / "data.json", [] (const fs::path&) {} },
        { "target is a folder", folder / "a-folder",
          [] (const fs::path& target) { writeFile (target / "inside", "x"); } },
        { "temporary name is a folder", folder / "blocked.json",
          [] (const fs::path& target) {
              writeFile (target, "old content");
              writeFile (fs::path (mup::temporaryPathFor (target.string())) / "inside", "x");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.prepare (c.target);
        // Existence and contents before the write, compared afterwards to show the failed write
        // changed nothing.
        const bool existed = fs::exists (c.target);
        const auto before = fs::is_regular_file (c.target) ? readFile (c.target) : std::string();

        EXPECT_FALSE (mup::writeFileAtomically (c.target.string(), "new content"));

        EXPECT_EQ (fs::exists (c.target), existed);
        if (fs::is_regular_file (c.target))
        {
            EXPECT_EQ (readFile (c.target), before);
        }
    }
    // The failed writes made no folder, left no temporary beside the folder target, and kept what
    // that folder held.
    EXPECT_FALSE (fs::exists (folder / "missing"));
    EXPECT_FALSE (fs::exists (folder / ".a-folder.tmp"));
    EXPECT_TRUE (fs::is_regular_file (folder / "a-folder" / "inside"));
}
