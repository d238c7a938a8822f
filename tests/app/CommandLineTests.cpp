// The snapshot options of the program's arguments, the folder they name, and the window's first fit
// to a display.
#include "app/CommandLine.h"
#include "app/MainWindow.h"

#include "NamesNotUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mup::app
{

// Each row gives the program's arguments and the request expected from them. A row whose snapshots
// is false expects no request at all, so the rest of that row is never read.
TEST (CommandLine, SnapshotOptions)
{
    // The fields w and h are the expected width and height. refused defaults to false, so only the
    // rows for out-of-range sizes set it.
    struct Case
    {
        juce::StringArray arguments;
        bool snapshots;
        const char* folder;
        bool sizeGiven;
        int w, h;
        bool refused = false;
    };
    // Traced rows: "--snapshots" alone or last gives no request, because no folder follows it.
    // "1200X900" placed before "--snapshots" shows that the order of options and the case of the
    // separator don't matter. "--snapshot-size" with no value leaves sizeGiven false. "0x900" and
    // "big" set sizeGiven but keep 0x0 with no error. "800x600px" keeps the 800 and 600 despite
    // the trailing text. "100x4096" shows that both bounds are accepted.
    const Case cases[] {
        { {}, false, "", false, 0, 0 },
        { { "--snapshots" }, false, "", false, 0, 0 },
        { { "--verbose", "--snapshots" }, false, "", false, 0, 0 },
        { { "--snapshots", "out" }, true, "out", false, 0, 0 },
        { { "--snapshots", "my pictures", "--snapshot-size", "1200x900" }, true, "my pictures", true, 1200, 900 },
        { { "--snapshot-size", "1200X900", "--snapshots", "out" }, true, "out", true, 1200, 900 },
        { { "--snapshots", "out", "--snapshot-size" }, true, "out", false, 0, 0 },
        { { "--snapshots", "out", "--snapshot-size", "0x900" }, true, "out", true, 0, 0 },
        { { "--snapshots", "out", "--snapshot-size", "big" }, true, "out", true, 0, 0 },
        { { "--snapshots", "out", "--snapshot-size", "800x600px" }, true, "out", true, 800, 600 },
        { { "--snapshots", "out", "--snapshot-size", "100x4096" }, true, "out", true, 100, 4096 },
        // Beyond what a window can be, or too small to lay out: never wrapped, refused.
        { { "--snapshots", "out", "--snapshot-size", "4294967396x900" }, true, "out", true, 0, 0, true },
        { { "--snapshots", "out", "--snapshot-size", "900x444444444444" }, true, "out", true, 0, 0, true },
        { { "--snapshots", "out", "--snapshot-size", "99999999999999999999999x900" }, true, "out", true, 0, 0, true },
        { { "--snapshots", "out", "--snapshot-size", "4097x900" }, true, "out", true, 0, 0, true },
        { { "--snapshots", "out", "--snapshot-size", "99x900" }, true, "out", true, 0, 0, true },
    };
    for (const auto& c : cases)
    {
        // The joined arguments are added to every failure message, so a failing row can be told
        // from the others.
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto r = parseSnapshotRequest (c.arguments);
        // ASSERT rather than EXPECT, so r is never dereferenced when the request is missing.
        ASSERT_EQ (r.has_value(), c.snapshots);
        if (! r)
            continue;
        EXPECT_EQ (r->folder, c.folder);
        EXPECT_EQ (r->sizeGiven, c.sizeGiven);
        EXPECT_EQ (r->width, c.w);
        EXPECT_EQ (r->height, c.h);
        // A refused size is recognised only by a non-empty error. The error text is printed when
        // the check fails.
        EXPECT_EQ (r->error.isNotEmpty(), c.refused) << r->error;
        if (c.refused)
        {
            // Every refused size, whether too large, too small or beyond an int, must name the
            // accepted range in its message.
            EXPECT_TRUE (r->error.contains ("100 to 4096")) << r->error;
        }
    }
}

namespace
{
/** Text of the bytes as the framework makes each program argument. */
juce::String argumentOf (const std::string& bytes)
{
    // The bytes are read through a UTF-8 character pointer. The check below that converts the
    // folder back with toStdString then shows whether the exact bytes survive.
    return juce::String (juce::CharPointer_UTF8 (bytes.c_str()));
}
} // namespace

TEST (CommandLine, TheSnapshotFolderIsTheArgumentAsGivenWhateverItsBytes)
{
    // The shared hostile arguments are joined by cases of spaces, quotes and a leading tilde. Each
    // one must come back whole as the folder, neither split, unquoted nor expanded.
    std::vector<mup::test::HostileArgument> folders = mup::test::hostileArguments();
    folders.insert (folders.end(), {
                                       { "a space", "my pictures" },
                                       { "in quotes", "\"pictures\"" },
                                       { "a quote and a space first", "' pictures" },
                                       { "spaces around", "  pictures  " },
                                       { "a quote alone", "\"" },
                                       { "a tilde first", "~pictures" },
                                   });
    for (const auto& folder : folders)
    {
        SCOPED_TRACE (folder.what);
        // "--verbose" before the folder and a size after it show that the neighbouring options
        // don't change which argument is taken as the folder.
        const auto r = parseSnapshotRequest ({ "--verbose", "--snapshots", argumentOf (folder.bytes), "--snapshot-size", "800x600" });
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (r->folder.toStdString(), folder.bytes);
        EXPECT_EQ (r->width, 800);
        EXPECT_EQ (r->height, 600);
    }

    // An empty argument names no folder, as none at all does.
    EXPECT_FALSE (parseSnapshotRequest ({ "--snapshots", "" }).has_value());
    // A valid size doesn't rescue an empty folder argument: there is still no request.
    EXPECT_FALSE (parseSnapshotRequest ({ "--snapshots", "", "--snapshot-size", "800x600" }).has_value());
}

// snapshotFolder resolves the given argument against the working folder passed in, not against the
// process's own working folder.
TEST (CommandLine, ARelativeSnapshotFolderIsInTheWorkingFolder)
{
    // A fixed working folder lets every expected path be written out literally.
    const juce::File working ("/home/user/work");
    struct Case
    {
        std::string given;
        std::string folder;
    };
    // Traced rows: "../pictures" climbs one level to /home/user/pictures. An absolute path is kept
    // unchanged. A tilde is an ordinary character and is joined like any other name. The byte rows
    // must keep their bytes unchanged in the full path.
    const Case cases[] {
        { "pictures", "/home/user/work/pictures" },
        { "shots/new", "/home/user/work/shots/new" },
        { "../pictures", "/home/user/pictures" },
        { "/srv/pictures", "/srv/pictures" },
        // A shell has already put every home folder meant in place of its '~'.
        { "~pictures", "/home/user/work/~pictures" },
        { "~/pictures", "/home/user/work/~/pictures" },
        { "caf\xc3", "/home/user/work/caf\xc3" },
        { "shots.\xafnew", "/home/user/work/shots.\xafnew" },
        { "\xc0\xaf", "/home/user/work/\xc0\xaf" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        // The full path is compared as a std::string, so any change to the bytes shows as a
        // mismatch.
        EXPECT_EQ (snapshotFolder (argumentOf (c.given), working).getFullPathName().toStdString(), c.folder);
    }
}

// The expected rectangles are compared exactly. The second case also checks that a display area
// with fractional edges yields whole-pixel bounds.
TEST (WindowFit, DisplayAreaLosesTheFrameAndAMarginAroundItsCentre)
{
    // A frame the system reports.
    EXPECT_EQ (MainWindow::fitArea ({ 0, 0, 1920, 1080 }, { 30, 4, 4, 4 }), juce::Rectangle<int> (12, 21, 1896, 1038));
    // None reported: the stand-in frame (top 40, sides and bottom 8).
    EXPECT_EQ (MainWindow::fitArea ({ 0.4, 24.6, 1280, 775.5 }, {}), juce::Rectangle<int> (16, 53, 1248, 720));
}

} // namespace mup::app
