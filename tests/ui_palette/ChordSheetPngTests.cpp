// The chord sheet as PNG pictures: one 200-dpi RGB picture per page, further pages beside the
// first as "Name-k", files replaced whole, a failure that stops the run.
#include "SheetTestSupport.h"
#include "ui/palette/ChordSheetWriters.h"

namespace mup::chords
{

namespace
{
// Same fixture as the PDF tests, with a "png" scratch folder and a fixed footer date.
class ChordSheetPng : public mup::test::SheetTest
{
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        folder = juce::File (mup::test::makeScratchDir ("png").string());
    }

    juce::File folder;
    mup::platform::ManualClock clock;
    mup::platform::ScopedClock fixedDate { clock };
};

struct PngHeader
{
    // A colour type of -1 marks a header that was not read, because real PNG colour types are 0 or
    // higher.
    int width = 0, height = 0, bitDepth = 0, colourType = -1;
};

/** The IHDR fields of a PNG file; colour type -1 when it is no PNG. */
PngHeader readPngHeader (const juce::File& file)
{
    juce::MemoryBlock bytes;
    PngHeader header;
    // 29 bytes cover the 8-byte signature, the 4-byte chunk length, the "IHDR" type at offset 12
    // and the 13 bytes of IHDR data.
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 29 || std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8) != 0
        || std::memcmp (static_cast<const char*> (bytes.getData()) + 12, "IHDR", 4) != 0)
        return header;
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    // Width and height are big-endian at offsets 16 and 20. Bit depth and colour type are single
    // bytes at 24 and 25.
    header.width = (int) juce::ByteOrder::bigEndianInt (b + 16);
    header.height = (int) juce::ByteOrder::bigEndianInt (b + 20);
    header.bitDepth = b[24];
    header.colourType = b[25];
    return header;
}
} // namespace

// At 200 dpi, Letter is 8.5 * 200 by 11 * 200 = 1700 by 2200 pixels. A4 is 210 / 25.4 * 200 =
// 1653.5 by 2338.6, which round to 1654 by 2339. Entry counts of 25, 3 and 45 give two, one and
// three pages. The "Loud.PNG" case shows that the extension's case carries over to the later
// pages.
TEST_F (ChordSheetPng, OnePicturePerPageNamedAfterTheFirst)
{
    const struct
    {
        SheetPaper paper;
        int entries;
        const char* chosen;
        std::vector<const char*> files;
        int width, height;
    } cases[] = {
        { SheetPaper::Letter, 25, "Sheet.png", { "Sheet.png", "Sheet-2.png" }, 1700, 2200 },
        { SheetPaper::A4, 3, "One.png", { "One.png" }, 1654, 2339 },
        { SheetPaper::Letter, 45, "Loud.PNG", { "Loud.PNG", "Loud-2.PNG", "Loud-3.PNG" }, 1700, 2200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        const auto sheet = mup::test::sampleSheet (c.entries);
        ASSERT_TRUE (writeChordSheetPng (sheet, folder.getChildFile (c.chosen), c.paper));
        for (std::size_t i = 0; i < c.files.size(); ++i)
        {
            const auto file = folder.getChildFile (c.files[i]);
            // Index 0 maps to the chosen file itself. Index i maps to the name with "-(i+1)"
            // before the extension.
            EXPECT_EQ (chordSheetPngPageFile (folder.getChildFile (c.chosen), (int) i), file);
            const auto header = readPngHeader (file);
            EXPECT_EQ (header.width, c.width) << c.files[i];
            EXPECT_EQ (header.height, c.height) << c.files[i];
            EXPECT_EQ (header.bitDepth, 8);
            // Colour type 2 is truecolour RGB in PNG.
            EXPECT_EQ (header.colourType, 2) << "RGB without alpha";
        }
        // The name one page past the last, for example "Loud-4.PNG". The last-dot split keeps the
        // dot with the extension.
        const auto next = juce::String (c.chosen).upToLastOccurrenceOf (".", false, false) + "-" + juce::String ((int) c.files.size() + 1)
                          + juce::String (c.chosen).fromLastOccurrenceOf (".", true, false);
        EXPECT_FALSE (folder.getChildFile (next).exists()) << "no page past the last";
    }

    // The picture is the rendered page.
    const auto sheet = mup::test::sampleSheet (25);
    // Sheet-2.png was written by the first case, with Letter paper and 25 entries. The check
    // relies on sampleSheet(25) building that same sheet again.
    const auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile ("Sheet-2.png"));
    const auto rendered = renderChordSheetPage (sheet, 1, SheetPaper::Letter, 200);
    ASSERT_EQ (picture.getBounds(), rendered.getBounds());
    int differing = 0;
    // Every third pixel in both directions is compared, which is about one pixel in nine.
    for (int y = 0; y < rendered.getHeight(); y += 3)
        for (int x = 0; x < rendered.getWidth(); x += 3)
            differing += picture.getPixelAt (x, y).withAlpha (1.0f) != rendered.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (ChordSheetPng, AnExistingFileIsReplacedNotAppendedTo)
{
    const auto file = folder.getChildFile ("Sheet.png");
    // "stale bytes " repeated 2^20 times is 12,582,912 bytes.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("stale bytes ", 1 << 20)));
    const auto sheet = mup::test::sampleSheet (2);
    ASSERT_TRUE (writeChordSheetPng (sheet, file, SheetPaper::Letter));

    EXPECT_EQ (readPngHeader (file).colourType, 2);
    // Being under 1 MiB shows the file was truncated and rewritten, not appended to.
    EXPECT_LT (file.getSize(), 1 << 20);
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid());
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE (folder.getChildFile (".Sheet.png.tmp").exists());
}

TEST_F (ChordSheetPng, AFailedPageStopsTheRunAndKeepsThePagesBeforeIt)
{
    const auto sheet = mup::test::sampleSheet (45); // three pages
    const auto file = folder.getChildFile ("Sheet.png");
    const auto second = folder.getChildFile ("Sheet-2.png");
    ASSERT_TRUE (second.replaceWithText ("the old second page"));
    // A directory in page 2's temporary-file slot makes that one page fail.
    ASSERT_TRUE (folder.getChildFile (".Sheet-2.png.tmp").createDirectory()); // page 2 cannot be written

    EXPECT_FALSE (writeChordSheetPng (sheet, file, SheetPaper::Letter));
    // Page 1 was finished before page 2 failed, and it stays.
    EXPECT_EQ (readPngHeader (file).colourType, 2) << "page 1 stays";
    EXPECT_EQ (second.loadFileAsString(), "the old second page") << "never half-written";
    // Page 3 is never attempted once page 2 fails.
    EXPECT_FALSE (folder.getChildFile ("Sheet-3.png").exists()) << "the run stopped";

    // A missing folder fails the very first page.
    EXPECT_FALSE (writeChordSheetPng (sheet, folder.getChildFile ("missing").getChildFile ("Sheet.png"), SheetPaper::Letter));
}

} // namespace mup::chords
