// The snapshot options of the command line and the window's first fit to a display.
#include "app/CommandLine.h"
#include "app/MainWindow.h"

#include <gtest/gtest.h>

namespace mup::app
{

TEST (CommandLine, SnapshotOptions)
{
    struct Case
    {
        const char* line;
        bool snapshots;
        const char* folder;
        bool sizeGiven;
        int w, h;
        bool refused = false;
    };
    const Case cases[] {
        { "", false, "", false, 0, 0 },
        { "--snapshots", false, "", false, 0, 0 },
        { "--verbose --snapshots", false, "", false, 0, 0 },
        { "--snapshots out", true, "out", false, 0, 0 },
        { "--snapshots \"my pictures\" --snapshot-size 1200x900", true, "my pictures", true, 1200, 900 },
        { "--snapshot-size 1200X900 --snapshots out", true, "out", true, 1200, 900 },
        { "--snapshots out --snapshot-size", true, "out", false, 0, 0 },
        { "--snapshots out --snapshot-size 0x900", true, "out", true, 0, 0 },
        { "--snapshots out --snapshot-size big", true, "out", true, 0, 0 },
        { "--snapshots out --snapshot-size 800x600px", true, "out", true, 800, 600 },
        { "--snapshots out --snapshot-size 100x4096", true, "out", true, 100, 4096 },
        // Beyond what a window can be, or too small to lay out: never wrapped, refused.
        { "--snapshots out --snapshot-size 4294967396x900", true, "out", true, 0, 0, true },
        { "--snapshots out --snapshot-size 900x444444444444", true, "out", true, 0, 0, true },
        { "--snapshots out --snapshot-size 99999999999999999999999x900", true, "out", true, 0, 0, true },
        { "--snapshots out --snapshot-size 4097x900", true, "out", true, 0, 0, true },
        { "--snapshots out --snapshot-size 99x900", true, "out", true, 0, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto r = parseSnapshotRequest (c.line);
        ASSERT_EQ (r.has_value(), c.snapshots);
        if (! r)
            continue;
        EXPECT_EQ (r->folder, c.folder);
        EXPECT_EQ (r->sizeGiven, c.sizeGiven);
        EXPECT_EQ (r->width, c.w);
        EXPECT_EQ (r->height, c.h);
        EXPECT_EQ (r->error.isNotEmpty(), c.refused) << r->error;
        if (c.refused)
        {
            EXPECT_TRUE (r->error.contains ("100 to 4096")) << r->error;
        }
    }
}

TEST (WindowFit, DisplayAreaLosesTheFrameAndAMarginAroundItsCentre)
{
    // A frame the system reports.
    EXPECT_EQ (MainWindow::fitArea ({ 0, 0, 1920, 1080 }, { 30, 4, 4, 4 }), juce::Rectangle<int> (12, 21, 1896, 1038));
    // None reported: the stand-in frame (top 40, sides and bottom 8).
    EXPECT_EQ (MainWindow::fitArea ({ 0.4, 24.6, 1280, 775.5 }, {}), juce::Rectangle<int> (16, 53, 1248, 720));
}

} // namespace mup::app
