// The chord sheet PDF: its exact bytes outside the pictures (objects, cross-reference offsets,
// title, lengths), its pictures equal to the rendered pages, what independent PDF tools make of
// it, and a failed write that leaves the old file alone.
#include "SheetTestSupport.h"
#include "ui/palette/ChordSheetWriters.h"

#include <zlib.h>

#include <map>
#include <regex>

namespace mup::chords
{

namespace
{
// Fixture for the PDF tests: each test gets its own scratch folder, and the clock fields keep the
// footer date fixed so that written pages and pages rendered in the test match pixel for pixel.
class ChordSheetPdf : public mup::test::SheetTest
{
protected:
    // The base SetUp runs first, so whatever SheetTest prepares is ready before the scratch folder
    // is made.
    void SetUp() override
    {
        SheetTest::SetUp();
        folder = juce::File (mup::test::makeScratchDir ("pdf").string());
    }

    juce::File folder;
    mup::platform::ManualClock clock; // one footer date for the written pages and the ones rendered here
    // Built from clock, so clock must be declared above it: members are initialised in declaration
    // order.
    mup::platform::ScopedClock fixedDate { clock };
};

/** The objects of a document, found through its cross-reference table, each checked to start at
    its recorded offset. */
struct ParsedPdf
{
    std::map<int, std::string> objects; // number -> text from "N 0 obj\n" to "endobj\n"
    // The count written after "xref\n0 ". It includes the free entry 0, so the objects are
    // numbered 1 to xrefCount - 1.
    int xrefCount = 0;
    // Byte offset of the "xref" keyword, as read from the number after startxref.
    std::size_t xrefAt = 0;
};

// Walks the file backwards from startxref to the single xref subsection, then reads each fixed
// 20-byte entry and checks that its offset lands on "N 0 obj\n". Failures are reported with
// EXPECT, so parsing goes on and later checks can still say more.
ParsedPdf parsePdf (const std::string& pdf)
{
    ParsedPdf parsed;
    // The last startxref is the one that belongs to the trailer at the end of the file.
    const auto startxref = pdf.rfind ("startxref\n");
    EXPECT_NE (startxref, std::string::npos);
    // Skipping 10 characters passes "startxref\n". stoull stops at the newline that follows the
    // number.
    parsed.xrefAt = (std::size_t) std::stoull (pdf.substr (startxref + 10));
    // These 7 bytes are "xref", a newline, the first object number 0 and a space. After them comes
    // the count.
    EXPECT_EQ (pdf.compare (parsed.xrefAt, 7, "xref\n0 "), 0) << "startxref points at the table";

    const auto countEnd = pdf.find ('\n', parsed.xrefAt + 7);
    // For the empty sheet this reads "7" from "xref\n0 7\n".
    parsed.xrefCount = std::stoi (pdf.substr (parsed.xrefAt + 7, countEnd - parsed.xrefAt - 7));
    auto line = countEnd + 1;
    // Every entry is exactly 20 bytes, including its two-character line end. Entry 0 is the
    // free-list head.
    EXPECT_EQ (pdf.substr (line, 20), "0000000000 65535 f \n");
    line += 20;

    // line advances by 20 per entry. Object N's entry therefore sits at countEnd + 1 + 20 * N.
    for (int number = 1; number < parsed.xrefCount; ++number, line += 20)
    {
        const auto entry = pdf.substr (line, 20);
        // An in-use entry: a ten-digit offset, generation 00000 and the flag n.
        EXPECT_TRUE (std::regex_match (entry, std::regex ("[0-9]{10} 00000 n \n"))) << entry;
        const auto offset = (std::size_t) std::stoull (entry.substr (0, 10));
        const auto head = std::to_string (number) + " 0 obj\n";
        EXPECT_EQ (pdf.compare (offset, head.size(), head), 0) << "object " << number << " at " << offset;
        // The object's text runs to the first "endobj\n" after its start. Adding 7 keeps that
        // keyword and its newline.
        const auto end = pdf.find ("endobj\n", offset);
        parsed.objects[number] = pdf.substr (offset, end + 7 - offset);
    }
    // The trailer must follow the last entry directly, which rules out a second xref subsection.
    EXPECT_EQ (pdf.compare (line, 8, "trailer\n"), 0);
    return parsed;
}

/** The bytes between "stream\n" and "\nendstream" of an image object, checked against /Length. */
std::string imageStream (const std::string& object)
{
    std::smatch m;
    // /Length must be followed immediately by the end of the dictionary and "stream\n". The data
    // starts right after the match.
    EXPECT_TRUE (std::regex_search (object, m, std::regex ("/Length ([0-9]+) >>\nstream\n")));
    const auto length = (std::size_t) std::stoull (m[1]);
    const auto start = (std::size_t) m.position (0) + (std::size_t) m.length (0);
    // compare clips the count of 25 at the object's end. This holds only when
    // "\nendstream\nendobj\n" follows the data exactly and the object ends there.
    EXPECT_EQ (object.compare (start + length, 25, "\nendstream\nendobj\n"), 0) << "/Length matches the data";
    return object.substr (start, length);
}

std::string inflate (const std::string& compressed, std::size_t expectedSize)
{
    // One byte more than expected. A stream that inflates to a larger size then yields a size that
    // differingPixels rejects.
    std::string out (expectedSize + 1, '\0');
    // On input this is the buffer size. uncompress overwrites it with the number of bytes it
    // produced.
    uLongf size = (uLongf) out.size();
    EXPECT_EQ (uncompress (reinterpret_cast<Bytef*> (out.data()), &size, reinterpret_cast<const Bytef*> (compressed.data()),
                           (uLong) compressed.size()),
               Z_OK);
    // Trims the buffer to the bytes actually inflated.
    out.resize (size);
    return out;
}

/** Number of pixels where the RGB bytes differ from the image. */
int differingPixels (const std::string& rgb, const juce::Image& image)
{
    // A size mismatch returns -1, which can never equal the 0 the tests expect.
    if (rgb.size() != (std::size_t) image.getWidth() * (std::size_t) image.getHeight() * 3)
        return -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int differing = 0;
    std::size_t i = 0;
    // Rows run from the top down and i walks one RGB triple per pixel. The stream is therefore
    // expected in row-major order starting at the top row. Alpha is not compared.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x, i += 3)
        {
            const auto c = pixels.getPixelColour (x, y);
            // Each comparison that fails adds 1, because the bool converts to int.
            differing += (juce::uint8) rgb[i] != c.getRed() || (juce::uint8) rgb[i + 1] != c.getGreen() || (juce::uint8) rgb[i + 2] != c.getBlue();
        }
    return differing;
}

/** Runs a tool from an argument list and returns what it printed; fails the test, naming the
    Debian package, when the tool is not installed. */
std::string runTool (const juce::StringArray& arguments, const char* package, int* exitCode = nullptr)
{
    // Only /usr/bin is searched, not PATH.
    if (! juce::File ("/usr/bin/" + arguments[0]).existsAsFile())
    {
        ADD_FAILURE() << arguments[0] << " is missing: install Debian's " << package << " (scripts/setup does)";
        return {};
    }
    juce::ChildProcess process;
    // Stderr is captured together with stdout, so error messages show up in the failure output.
    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start " << arguments[0];
        return {};
    }
    // The whole output is read before waiting. The wait then gives the tool at most 60 seconds to
    // exit.
    const auto output = process.readAllProcessOutput().toStdString();
    process.waitForProcessToFinish (60000);
    // The exit code is reported only to callers that ask for it.
    if (exitCode != nullptr)
        *exitCode = (int) process.getExitCode();
    return output;
}
} // namespace

// An empty sheet still gives one page: catalog, pages, info, page, content stream and image. These
// are objects 1 to 6, and every byte outside the image data is fixed.
TEST_F (ChordSheetPdf, EmptySheetIsSixObjectsInExactLayout)
{
    const auto pdf = chordSheetPdfBytes ({}, SheetPaper::Letter);
    ASSERT_FALSE (pdf.empty());
    // 15 bytes: the 9-byte version line, then a comment line of % followed by four bytes above 127
    // and a newline.
    EXPECT_EQ (pdf.substr (0, 15), std::string ("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
    EXPECT_EQ (pdf.substr (pdf.size() - 6), "%%EOF\n");

    const auto parsed = parsePdf (pdf);
    // 7 entries: the free entry plus the six objects.
    EXPECT_EQ (parsed.xrefCount, 7);
    EXPECT_EQ (pdf.compare (parsed.xrefAt, 8, "xref\n0 7"), 0);
    EXPECT_EQ (parsed.objects.at (1), "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    EXPECT_EQ (parsed.objects.at (2), "2 0 obj\n<< /Type /Pages /Count 1 /Kids [ 4 0 R ] >>\nendobj\n");
    // The title is a hex string of UTF-16 code units led by the FEFF byte-order mark. The producer
    // is a plain literal string.
    EXPECT_EQ (parsed.objects.at (3), "3 0 obj\n<< /Title <FEFF00430068006f00720064002000530068006500650074>"
                                      " /Producer (MUP Chords) >>\nendobj\n")
        << "an untitled sheet is called Chord Sheet";
    // Letter is 8.5 by 11 inches at 72 points per inch, which gives 612 by 792 points, printed
    // with two decimals.
    EXPECT_EQ (parsed.objects.at (4), "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612.00 792.00]"
                                      " /Resources << /XObject << /Im0 6 0 R >> >> /Contents 5 0 R >>\nendobj\n");
    // The content stream scales the unit-square image to the whole page and paints it.
    EXPECT_EQ (parsed.objects.at (5), "5 0 obj\n<< /Length 37 >>\nstream\nq 612.00 0 0 792.00 0 0 cm /Im0 Do Q\nendstream\nendobj\n");

    const auto& image = parsed.objects.at (6);
    // rfind with position 0 can only match at the start, so this checks a prefix. 2550 by 3300 is
    // 8.5 by 11 inches at 300 dpi.
    EXPECT_EQ (image.rfind ("6 0 obj\n<< /Type /XObject /Subtype /Image /Width 2550 /Height 3300 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8 /Filter /FlateDecode /Length ",
                            0),
               0u);
    const auto stream = imageStream (image);
    // FlateDecode data is a zlib stream, so it begins with the zlib header byte, not raw deflate.
    EXPECT_EQ ((unsigned char) stream[0], 0x78) << "zlib header";

    // /Size repeats the xref count, and the number after startxref is the table's offset found by
    // parsePdf.
    const std::string trailer = "trailer\n<< /Size 7 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string (parsed.xrefAt) + "\n%%EOF\n";
    EXPECT_EQ (pdf.substr (pdf.size() - trailer.size()), trailer);
}

// A4 is 210 by 297 mm. At 72 points per inch that is 595.2756 by 841.8898, printed as 595.28 by
// 841.89. At 300 dpi it is 2480.3 by 3507.9 pixels, which round to 2480 by 3508.
TEST_F (ChordSheetPdf, TitleIsUtf16WithSurrogatePairsAndA4HasTwoDecimals)
{
    ChordSheet sheet;
    sheet.title = "A\xF0\x9F\x8E\xB8"; // A and U+1F3B8, outside the basic plane
    const auto parsed = parsePdf (chordSheetPdfBytes (sheet, SheetPaper::A4));
    // 0x1F3B8 minus 0x10000 is 0xF3B8. Its high ten bits, 0x3C, give D83C and its low ten bits,
    // 0x3B8, give DFB8. The hex digits are lower case.
    EXPECT_NE (parsed.objects.at (3).find ("/Title <FEFF0041d83cdfb8> /Producer (MUP Chords)"), std::string::npos);
    EXPECT_NE (parsed.objects.at (4).find ("/MediaBox [0 0 595.28 841.89]"), std::string::npos);
    // Both sizes print with the same number of characters, so the content stream stays 37 bytes
    // long.
    EXPECT_EQ (parsed.objects.at (5), "5 0 obj\n<< /Length 37 >>\nstream\nq 595.28 0 0 841.89 0 0 cm /Im0 Do Q\nendstream\nendobj\n");
    EXPECT_NE (parsed.objects.at (6).find ("/Width 2480 /Height 3508 "), std::string::npos);
}

// Every page adds a page object, its content stream and its image, in that order. Page p uses
// objects 3p+4 to 3p+6, so three pages end at object 12 and have 13 xref entries.
TEST_F (ChordSheetPdf, EveryPageIsItsRenderedPictureThreeObjectsEach)
{
    const auto sheet = mup::test::sampleSheet (35, true); // three Letter pages
    const auto parsed = parsePdf (chordSheetPdfBytes (sheet, SheetPaper::Letter));
    EXPECT_EQ (parsed.xrefCount, 13);
    EXPECT_NE (parsed.objects.at (2).find ("/Count 3 /Kids [ 4 0 R 7 0 R 10 0 R ]"), std::string::npos);

    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE (page);
        // Page 0 uses objects 4, 5 and 6, page 1 uses 7, 8 and 9, and page 2 uses 10, 11 and 12.
        const int base = 3 * page + 4;
        EXPECT_NE (parsed.objects.at (base).find ("/Im0 " + std::to_string (base + 2) + " 0 R >> >> /Contents " + std::to_string (base + 1) + " 0 R"),
                   std::string::npos);
        const auto rendered = renderChordSheetPage (sheet, page, SheetPaper::Letter, 300);
        // An inflated Letter page at 300 dpi is 2550 * 3300 * 3 = 25,245,000 bytes.
        EXPECT_EQ (differingPixels (inflate (imageStream (parsed.objects.at (base + 2)), 2550u * 3300u * 3u), rendered), 0);
    }
}

TEST_F (ChordSheetPdf, ReadersAcceptItAndExtractTheSamePictures)
{
    auto sheet = mup::test::sampleSheet (25);
    // A title with characters beyond ASCII, including the same four-byte character as the A4 test.
    // It checks that a reader turns the UTF-16 title back into the same UTF-8.
    sheet.title = "Blues in B\xE2\x99\xAD \xF0\x9F\x8E\xB8";
    const auto file = folder.getChildFile ("Blues.pdf");
    // This writes a real file, because the external tools read from disk.
    ASSERT_TRUE (writeChordSheetPdf (sheet, file, SheetPaper::Letter));
    const auto path = file.getFullPathName();

    int exitCode = -1;
    // qpdf must both exit with 0 and report no syntax or stream errors.
    const auto check = runTool ({ "qpdf", "--check", path }, "qpdf", &exitCode);
    EXPECT_EQ (exitCode, 0) << check;
    EXPECT_NE (check.find ("No syntax or stream encoding errors"), std::string::npos) << check;

    const auto info = runTool ({ "pdfinfo", path }, "poppler-utils");
    EXPECT_NE (info.find ("Title:           Blues in B\xE2\x99\xAD \xF0\x9F\x8E\xB8\n"), std::string::npos) << info;
    EXPECT_NE (info.find ("Producer:        MUP Chords\n"), std::string::npos) << info;
    // sampleSheet(25) fills two Letter pages.
    EXPECT_NE (info.find ("Pages:           2\n"), std::string::npos) << info;
    EXPECT_NE (info.find ("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
    EXPECT_NE (info.find ("PDF version:     1.4"), std::string::npos) << info;

    const auto list = runTool ({ "pdfimages", "-list", path }, "poppler-utils");
    // One row of "pdfimages -list" output for an image that is 2550 by 3300, RGB, with 3
    // components and 8 bits per component. The capture is the page column.
    const std::regex row ("\\n +([0-9]+) +[0-9]+ image +2550 +3300 +rgb +3 +8 ");
    // The number of matching rows equals the number of full-page RGB images found.
    const auto rows = std::distance (std::sregex_iterator (list.begin(), list.end(), row), std::sregex_iterator());
    EXPECT_EQ (rows, 2) << list;

    const auto extracted = folder.getChildFile ("img");
    // pdfimages numbers its outputs from the root path, as img-000.png, img-001.png and so on.
    runTool ({ "pdfimages", "-png", path, extracted.getFullPathName() }, "poppler-utils");
    for (int page = 0; page < 2; ++page)
    {
        const auto png = folder.getChildFile ("img-00" + juce::String (page) + ".png");
        ASSERT_TRUE (png.existsAsFile()) << png.getFullPathName();
        const auto picture = juce::ImageFileFormat::loadFrom (png);
        const auto rendered = renderChordSheetPage (sheet, page, SheetPaper::Letter, 300);
        ASSERT_EQ (picture.getBounds(), rendered.getBounds());
        int differing = 0;
        for (int y = 0; y < rendered.getHeight(); ++y)
            for (int x = 0; x < rendered.getWidth(); ++x)
                differing += picture.getPixelAt (x, y).withAlpha (1.0f) != rendered.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "page " << page + 1;
    }
}

TEST_F (ChordSheetPdf, AFailedWriteReportsItAndKeepsTheOldFile)
{
    const auto sheet = mup::test::sampleSheet (3);

    // No folder to write into.
    const auto missing = folder.getChildFile ("no such folder").getChildFile ("Sheet.pdf");
    // A missing parent folder fails the write, and no file appears.
    EXPECT_FALSE (writeChordSheetPdf (sheet, missing, SheetPaper::Letter));
    EXPECT_FALSE (missing.exists());

    // The temporary file cannot be made: the old sheet stays whole, nothing half-written appears.
    const auto file = folder.getChildFile ("Sheet.pdf");
    ASSERT_TRUE (file.replaceWithText ("the old sheet"));
    // A directory in the place of the temporary file blocks it. The writer's temporary file has
    // this name beside the target.
    ASSERT_TRUE (folder.getChildFile (".Sheet.pdf.tmp").createDirectory());
    EXPECT_FALSE (writeChordSheetPdf (sheet, file, SheetPaper::Letter));
    // The failed write leaves the old content byte for byte.
    EXPECT_EQ (file.loadFileAsString(), "the old sheet");

    // Once it can be written, the old content is replaced, not appended to.
    ASSERT_TRUE (folder.getChildFile (".Sheet.pdf.tmp").deleteRecursively());
    // "old " repeated 2^20 times is 4,194,304 bytes of previous content.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old ", 1 << 20)));
    ASSERT_TRUE (writeChordSheetPdf (sheet, file, SheetPaper::Letter));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written.toString().substring (0, 8), "%PDF-1.4");
    // The size equals a fresh rendering of the same sheet, so no tail of the longer old text
    // remains. The fixed clock makes both outputs the same.
    EXPECT_EQ (written.getSize(), chordSheetPdfBytes (sheet, SheetPaper::Letter).size());
}

} // namespace mup::chords
