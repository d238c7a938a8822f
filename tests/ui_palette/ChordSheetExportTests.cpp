// Exporting a chord sheet: the suggested name, the save dialog, the writer chosen by the
// extension, the paper from the region, opening the result from an argument list, and the warning
// when the file cannot be written.
#include "NamesNotUtf8.h"
#include "SheetTestSupport.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/System.h"
#include "ui/palette/ChordSheetExport.h"
#include "ui/palette/ChordSheetWriters.h"

namespace mup::chords
{
using mup::platform::RecordingLauncher;
using mup::platform::ScriptedDialogs;

namespace
{
constexpr std::int64_t kMayDayNoonUtc = 1714564800; // 2024-05-01 12:00 UTC: the same date in every time zone but a few

// Fixture for the export tests. Members are built in the order declared, so each Scoped member is
// made after the object it installs and is destroyed before it. For each test this fixes the
// clock, scripts the dialogs, records launches and sets the region to US.
class ChordSheetExport : public mup::test::SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        // Each test gets its own folder to write into, so files from one test never meet
        // another's.
        folder = juce::File (mup::test::makeScratchDir ("export").string());
    }

    /** Exports `sheet`, answering the save dialog with `chosen`. */
    void exportAs (const ChordSheet& sheet, juce::File chosen)
    {
        // The answer is queued before the export starts. An empty File is the cancel answer the
        // tests use.
        dialogs.answerFile (std::move (chosen));
        exportChordSheet (sheet);
        // Deliveries repeat until deliver() returns zero or less. A dialog answered here can queue
        // another, such as the warning after a failed write, and that one is delivered too before
        // the test checks anything.
        while (dialogs.deliver() > 0)
        {
        }
    }

    juce::String firstBytes (const juce::File& file, int count) const
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        // std::min keeps the decode inside the bytes actually read. A short or missing file yields
        // fewer characters, and the comparison fails instead of reading past the block.
        return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), std::min (count, (int) data.getSize()));
    }

    juce::File folder;
    // The clock is fixed, so the date part of every suggested file name is the same on every run.
    mup::platform::ManualClock clock { kMayDayNoonUtc };
    mup::platform::ScopedClock fixedClock { clock };
    ScriptedDialogs dialogs;
    mup::platform::ScopedDialogs scriptedDialogs { dialogs };
    RecordingLauncher launcher;
    mup::platform::ScopedLauncher recordingLauncher { launcher };
    // Default paper is Letter in every test unless a test scopes another region.
    mup::platform::ScopedRegion region { "US" };
};
} // namespace

TEST (ChordSheetFileName, TitleSubtitleAndDateMadeLegal)
{
    // juce::Time counts milliseconds, so the seconds are multiplied by 1000.
    const juce::Time time (kMayDayNoonUtc * 1000);
    const struct
    {
        const char* title;
        const char* subtitle;
        juce::String expected;
    } cases[] = {
        { "", "", "Chord Sheet - 2024-05-01" },
        { "Scale Chords", "F# Major", "Scale Chords - F Major - 2024-05-01" },
        { "Blues: take 2, \"live\" @ home?", "Bb Minor", "Blues take 2 live  home - Bb Minor - 2024-05-01" },
        { "a/b\\c<d>e*f^g|h;i#j", "", "abcdefghij - 2024-05-01" },
        { "$(touch pwned) `id`", "", "$(touch pwned) `id` - 2024-05-01" },
    };
    for (const auto& c : cases)
    {
        ChordSheet sheet;
        sheet.title = c.title;
        sheet.subtitle = c.subtitle;
        EXPECT_EQ (chordSheetFileName (sheet, time), c.expected) << c.title;
    }

    ChordSheet longTitle;
    longTitle.title = std::string (300, 'x');
    // A 300-character title is cut so that the whole result, separators and date included, is
    // exactly 128 characters.
    EXPECT_EQ (chordSheetFileName (longTitle, time).length(), 128);
}

// chordSheetTargetFile keeps a .pdf or .png extension in any letter case. Any other name gets
// ".pdf" appended to the whole name, so "Sheet.txt" becomes "Sheet.txt.pdf" rather than having its
// extension replaced.
TEST (ChordSheetFileName, OnlyPngAndPdfKeepTheirExtension)
{
    const auto folder = juce::File ("/tmp/sheets");
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {
        { "Sheet.pdf", "Sheet.pdf" },
        { "Sheet.PDF", "Sheet.PDF" },
        { "Sheet.png", "Sheet.png" },
        { "Sheet.PNG", "Sheet.PNG" },
        { "Sheet", "Sheet.pdf" },
        { "Sheet.txt", "Sheet.txt.pdf" },
        { "Vol. 2 - C Major", "Vol. 2 - C Major.pdf" }, // a dot in the name is kept whole
    };
    for (const auto& c : cases)
        EXPECT_EQ (chordSheetTargetFile (folder.getChildFile (c.chosen)), folder.getChildFile (c.written)) << c.chosen;
}

TEST (ChordSheetFileName, ANameThatOnlyReadsAsEndingInPngOrPdfGetsPdfAppended)
{
    // Compared as text, the name seems to end at the lead byte, which decodes as the end of the text.
    const auto folder = juce::File ("/tmp/sheets");
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        for (const std::string extension : { ".png", ".PDF" })
        {
            SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead << " after " << extension);
            auto name = "Sheet" + extension;
            // The lead byte is inserted raw after the extension, with more text behind it, so the
            // bytes are not valid UTF-8.
            name += (char) lead;
            name += " copied from the old laptop";
            const auto path = folder.getFullPathName().toStdString() + "/" + name;
            const auto chosen = juce::File (juce::String::fromUTF8 (path.data(), (int) path.size()));
            // The expected value is the original bytes plus ".pdf". That means every byte after
            // the lead byte must survive, and the name must not be taken as already ending in .png
            // or .PDF.
            EXPECT_EQ (chordSheetTargetFile (chosen).getFullPathName().toStdString(), path + ".pdf");
        }
    }
}

TEST_F (ChordSheetExport, AsksWhereWithTheSuggestedNameInDocumentsOrElseHome)
{
    auto sheet = mup::test::sampleSheet (2);
    sheet.subtitle = "F# Major";
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The deleteRecursively below removes the Documents folder, so it only runs once Documents is
    // known to lie inside the home folder.
    ASSERT_TRUE (documents.isAChildOf (home)) << "a test's own HOME";

    for (const bool withDocuments : { true, false })
    {
        SCOPED_TRACE (withDocuments ? "with a documents folder" : "without one");
        if (withDocuments)
            ASSERT_TRUE (documents.createDirectory().wasOk());
        else
            ASSERT_TRUE (documents.deleteRecursively());
        // Clearing first makes shown[0] this round's dialog rather than one from the previous loop
        // pass.
        dialogs.shown.clear();
        exportAs (sheet, {});

        ASSERT_EQ (dialogs.shown.size(), 1u);
        EXPECT_EQ (dialogs.shown[0].kind, ScriptedDialogs::Kind::SaveFile);
        EXPECT_EQ (dialogs.shown[0].title, "Save Chord Sheet");
        EXPECT_EQ (dialogs.shown[0].patterns, "*.pdf;*.png");
        // The initial path is the suggested name plus ".pdf". "F# Major" loses its # as in the
        // name tests, and the date comes from the fixed clock.
        EXPECT_EQ (dialogs.shown[0].initial, (withDocuments ? documents : home)
                                                 .getChildFile ("Test Progression - F Major - 2024-05-01.pdf")
                                                 .getFullPathName());

        // Cancelled: nothing written, opened or said.
        EXPECT_TRUE (launcher.requests.empty());
        // Still one dialog: a cancel raises no warning.
        EXPECT_EQ (dialogs.shown.size(), 1u);
    }
}

TEST_F (ChordSheetExport, WritesByExtensionOnTheRegionsPaperAndOpensTheResult)
{
    const auto sheet = mup::test::sampleSheet (25); // two Letter pages

    // A name without an extension is written as Plain.pdf. No file is created under the bare name
    // chosen.
    exportAs (sheet, folder.getChildFile ("Plain"));
    const auto pdf = folder.getChildFile ("Plain.pdf");
    EXPECT_EQ (firstBytes (pdf, 8), "%PDF-1.4");
    EXPECT_FALSE (folder.getChildFile ("Plain").exists());
    // A MediaBox of 612 by 792 points is Letter at 72 points to the inch.
    EXPECT_NE (pdf.loadFileAsString().indexOf ("/MediaBox [0 0 612.00 792.00]"), -1) << "US prints on Letter";

    exportAs (sheet, folder.getChildFile ("Pictures.PNG"));
    EXPECT_EQ (firstBytes (folder.getChildFile ("Pictures.PNG"), 4), "\x89PNG");
    // PNG export writes one image per page. The second page of the 25-entry sheet goes to the
    // chosen name with "-2" before the extension, and the extension's case is kept.
    EXPECT_TRUE (folder.getChildFile ("Pictures-2.PNG").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Pictures.PNG.pdf").exists());

    {
        // Region codes are accepted in lower case. The US region comes back when this block ends.
        const mup::platform::ScopedRegion germany ("de");
        exportAs (sheet, folder.getChildFile ("Euro.pdf"));
    }
    EXPECT_NE (folder.getChildFile ("Euro.pdf").loadFileAsString().indexOf ("/MediaBox [0 0 595.28 841.89]"), -1);

    // Each successful export asks the launcher to open exactly one file. For PNGs that is the
    // first page's file, under the name chosen.
    ASSERT_EQ (launcher.requests.size(), 3u);
    const juce::File opened[] = { pdf, folder.getChildFile ("Pictures.PNG"), folder.getChildFile ("Euro.pdf") };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (launcher.requests[i].kind, RecordingLauncher::Kind::OpenFile);
        EXPECT_EQ (launcher.requests[i].arguments, juce::StringArray (opened[i].getFullPathName()));
    }
    EXPECT_EQ (dialogs.shown.size(), 3u) << "three save dialogs, no warning";
}

TEST_F (ChordSheetExport, AHostileNameOpensAsAFileNeverAsACommand)
{
    auto sheet = mup::test::sampleSheet (1);
    sheet.title = "$(touch pwned) `touch pwned2`; rm -rf x";
    // Within the fixture the date part of the name matches the fixed clock. The chosen path
    // already ends in .pdf, so it is written as it stands.
    const auto chosen = folder.getChildFile (chordSheetFileName (sheet, juce::Time (kMayDayNoonUtc * 1000)) + ".pdf");
    exportAs (sheet, chosen);

    ASSERT_TRUE (chosen.existsAsFile());
    ASSERT_EQ (launcher.requests.size(), 1u);
    EXPECT_EQ (launcher.requests[0].kind, RecordingLauncher::Kind::OpenFile);
    EXPECT_EQ (launcher.requests[0].arguments, juce::StringArray (chosen.getFullPathName())) << "the whole path as one argument";

    // What the system launcher would start for it: the opener and the path, no shell between.
    const auto arguments = mup::platform::SystemLauncher::openerArguments (chosen.getFullPathName());
    ASSERT_EQ (arguments.size(), 2);
    EXPECT_EQ (arguments[1], chosen.getFullPathName());
    EXPECT_FALSE (arguments.contains ("sh") || arguments.contains ("/bin/sh") || arguments.contains ("-c"));
}

TEST_F (ChordSheetExport, AFailedWriteSaysWhyAndOpensNothing)
{
    ASSERT_TRUE (folder.getChildFile ("Taken.pdf").createDirectory().wasOk());
    // A folder named like the second PNG page makes the write fail only after page one is written.
    ASSERT_TRUE (folder.getChildFile ("Pages-2.png").createDirectory().wasOk());
    const struct
    {
        const char* what;
        juce::File chosen;
        juce::File failed; // the file the message names
        const char* reason;
    } cases[] = {
        { "a folder that is gone", folder.getChildFile ("gone").getChildFile ("Sheet.pdf"),
          folder.getChildFile ("gone").getChildFile ("Sheet.pdf"), "its folder does not exist" },
        { "a folder in the file's place", folder.getChildFile ("Taken.pdf"), folder.getChildFile ("Taken.pdf"),
          "a folder is in the file's place" },
        { "the second page of pictures", folder.getChildFile ("Pages.png"), folder.getChildFile ("Pages-2.png"),
          "a folder is in the file's place" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialogs.shown.clear();
        // Twenty-five entries give two Letter pages, which the PNG case needs to reach the blocked
        // second page.
        exportAs (mup::test::sampleSheet (25), c.chosen);

        EXPECT_TRUE (launcher.requests.empty());
        ASSERT_EQ (dialogs.shown.size(), 2u);
        EXPECT_EQ (dialogs.shown[1].kind, ScriptedDialogs::Kind::Message);
        EXPECT_EQ (dialogs.shown[1].messageKind, mup::platform::MessageKind::Warning);
        EXPECT_EQ (dialogs.shown[1].title, "Chord Sheet");
        // The message names the file whose write failed. For pictures that is the page file, not
        // the name chosen in the dialog.
        EXPECT_EQ (dialogs.shown[1].message, "Could not save " + c.failed.getFullPathName() + ": " + c.reason + ".");
    }
    EXPECT_TRUE (folder.getChildFile ("Pages.png").existsAsFile()) << "the pages written before stay";
}

TEST_F (ChordSheetExport, PaperFollowsTheRegion)
{
    const struct
    {
        const char* region;
        SheetPaper paper;
    } cases[] = { { "US", SheetPaper::Letter }, { "ph", SheetPaper::Letter }, { "GB", SheetPaper::A4 }, { "", SheetPaper::A4 } };
    for (const auto& c : cases)
    {
        const mup::platform::ScopedRegion scoped (c.region);
        // Without an argument, defaultSheetPaper reads the region set by the scoped override.
        // Lower-case "ph" still gives Letter, and an empty region gives A4.
        EXPECT_EQ (defaultSheetPaper(), c.paper) << c.region;
    }
}

} // namespace mup::chords
