// The PDF and PNG writers of the chord sheet.
#include "ui/palette/ChordSheetWriters.h"

#include "persistence/AtomicFile.h"
#include "persistence/DataFileGuard.h"
#include "ui/palette/detail/ChordSheetDeflate.h"

#include <juce_graphics/juce_graphics.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace mup::chords
{
namespace
{
// Resolution handed to renderChordSheetPage for each PDF page picture; PNG pages below use kPngDpi
// instead.
constexpr int kPdfDpi = 300;
constexpr int kPngDpi = 200;

/** A page dimension as the page and its content stream state it: always two decimals. */
std::string points (float value)
{
    char buffer[32];
    // Two decimals, so a width of 595.276 becomes "595.28"; the same string goes into both the
    // MediaBox and the content stream's matrix, so the two always agree.
    std::snprintf (buffer, sizeof (buffer), "%.2f", (double) value);
    return buffer;
}

/** The title as a PDF text string: a byte-order mark and UTF-16 big-endian units in hex, so any
    character (an emoji becomes its surrogate pair) survives every viewer. */
std::string utf16HexTitle (const std::string& title)
{
    static const char* digits = "0123456789abcdef";
    std::string out = "<FEFF";
    // Decoding the UTF-8 into a juce::String lets the loop below walk whole code points rather
    // than bytes.
    const auto s = juce::String::fromUTF8 (title.data(), (int) title.size());
    const auto appendUnit = [&out] (unsigned unit) {
        // Each UTF-16 unit becomes four hex digits, highest nibble first: 0x00E9 gives "00e9".
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(unit >> shift) & 0xF];
    };
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (unsigned) p.getAndAdvance();
        // Code points above the Basic Multilingual Plane need a surrogate pair: U+1F600 minus
        // 0x10000 is 0xF600, whose top ten bits give 0xD83D and whose low ten bits give 0xDE00.
        if (c >= 0x10000)
        {
            appendUnit (0xD800 + ((c - 0x10000) >> 10));
            appendUnit (0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            appendUnit (c);
    }
    return out + ">";
}

} // namespace

namespace detail
{
// Writes the image as rows of 3-byte RGB with no alpha, compressed into a zlib stream that a
// /FlateDecode image can read; false on any zlib failure.
bool deflatePixels (const juce::Image& image, std::string& out)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // One row of RGB is staged here before being fed to zlib, so the whole uncompressed image is
    // never held at once.
    std::vector<unsigned char> row ((std::size_t) width * 3);
    std::vector<unsigned char> chunk (64 * 1024);

    z_stream zs {};
    // Level 9 is the strongest compression; window bits 15 selects the zlib wrapper that
    // FlateDecode expects rather than raw deflate or gzip.
    if (deflateInit2 (&zs, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    // Drains deflate into the 64 KiB chunk and appends what it produced. With Z_NO_FLUSH it loops
    // only while the chunk came back full, since more output may be waiting; with Z_FINISH it
    // loops until Z_STREAM_END.
    const auto pump = [&] (int flush) {
        do
        {
            zs.next_out = chunk.data();
            zs.avail_out = (uInt) chunk.size();
            const int result = deflate (&zs, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            out.append (reinterpret_cast<const char*> (chunk.data()), chunk.size() - zs.avail_out);
            if (result == Z_STREAM_END)
                return true;
        } while (zs.avail_out == 0 || flush == Z_FINISH);
        return true;
    };

    bool ok = true;
    for (int y = 0; y < height && ok; ++y)
    {
        auto* dest = row.data();
        if (pixels.pixelFormat == juce::Image::RGB)
        {
            // The pages are rendered RGB: read the packed pixels directly, whatever their byte order.
            const auto* source = pixels.getLinePointer (y);
            for (int x = 0; x < width; ++x, source += pixels.pixelStride)
            {
                const auto* pixel = reinterpret_cast<const juce::PixelRGB*> (source);
                *dest++ = pixel->getRed();
                *dest++ = pixel->getGreen();
                *dest++ = pixel->getBlue();
            }
        }
        else
        {
            // Other pixel formats go through getPixelColour, which is slower per pixel; only the
            // colour channels are written and alpha is dropped.
            for (int x = 0; x < width; ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                *dest++ = colour.getRed();
                *dest++ = colour.getGreen();
                *dest++ = colour.getBlue();
            }
        }
        zs.next_in = row.data();
        zs.avail_in = (uInt) row.size();
        // A failed pump ends the row loop at once, and Z_FINISH is then skipped.
        ok = pump (Z_NO_FLUSH);
    }
    ok = ok && pump (Z_FINISH);
    // Called once init has succeeded, whatever happened after, so the zlib state is freed on
    // failure too.
    deflateEnd (&zs);
    return ok;
}
} // namespace detail

namespace
{
/** The document in memory, with the byte position where each object starts. */
class PdfBuilder
{
public:
    PdfBuilder& operator<< (std::string_view text)
    {
        bytes.append (text);
        return *this;
    }

    PdfBuilder& operator<< (long long number) { return *this << std::string_view (std::to_string (number)); }
    PdfBuilder& operator<< (int number) { return *this << (long long) number; }
    PdfBuilder& operator<< (std::size_t number) { return *this << (long long) number; }

    // Records where object `number` starts, at index number - 1, growing the table as needed;
    // numbers begin at 1, and the xref below lists one entry per slot.
    void beginObject (int number)
    {
        offsets.resize (std::max (offsets.size(), (std::size_t) number));
        offsets[(std::size_t) number - 1] = bytes.size();
        *this << number << " 0 obj\n";
    }

    std::string bytes;
    std::vector<std::size_t> offsets;
};

// Always returns false, so callers can write `return failed (...)`; `failure` is filled only when
// given.
bool failed (ChordSheetWriteFailure* failure, const juce::File& file, std::string reason)
{
    if (failure != nullptr)
        *failure = { file, std::move (reason) };
    return false;
}

// The atomic write leaves the old file in place on failure; its error code is turned into the
// user-facing reason.
bool writeSheetFile (const juce::File& file, std::string_view bytes, ChordSheetWriteFailure* failure)
{
    int error = 0;
    if (mup::writeFileAtomically (file.getFullPathName().toStdString(), bytes, &error))
        return true;
    return failed (failure, file, mup::writeFailureReason (error));
}
} // namespace

// Object numbers are fixed: 1 the catalog, 2 the page tree, 3 the info dictionary, and for page i
// the page at 3i+4, its content at 3i+5 and its image at 3i+6. Two pages give objects 4 to 9 and
// Kids [4 0 R 7 0 R].
std::string chordSheetPdfBytes (const ChordSheet& sheet, SheetPaper paper)
{
    const int pages = chordSheetPageCount (sheet, paper);
    const auto bounds = sheetPageBounds (paper);
    const auto width = points (bounds.getWidth());
    const auto height = points (bounds.getHeight());

    PdfBuilder pdf;
    pdf << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";

    pdf.beginObject (1);
    pdf << "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";

    pdf.beginObject (2);
    pdf << "<< /Type /Pages /Count " << pages << " /Kids [";
    for (int i = 0; i < pages; ++i)
        pdf << " " << (3 * i + 4) << " 0 R";
    pdf << " ] >>\nendobj\n";

    pdf.beginObject (3);
    // An empty title falls back to "Chord Sheet", the same default chordSheetFileName uses.
    pdf << "<< /Title " << utf16HexTitle (sheet.title.empty() ? std::string ("Chord Sheet") : sheet.title)
        << " /Producer (MUP Chords) >>\nendobj\n";

    std::string compressed;
    for (int i = 0; i < pages; ++i)
    {
        compressed.clear();
        int pixelWidth = 0, pixelHeight = 0;
        {
            // The page image lives only while it is compressed.
            const auto image = renderChordSheetPage (sheet, i, paper, kPdfDpi);
            // Any page that cannot be rendered or compressed makes the whole result empty, which
            // writeChordSheetPdf reports as a failure.
            if (! image.isValid() || ! detail::deflatePixels (image, compressed))
                return {};
            pixelWidth = image.getWidth();
            pixelHeight = image.getHeight();
        }

        // The cm matrix scales the unit square an image is drawn in up to the full page in points,
        // so the picture fills the page whatever its pixel size; q and Q save and restore the
        // graphics state around it.
        const std::string content = "q " + width + " 0 0 " + height + " 0 0 cm /Im0 Do Q\n";

        pdf.beginObject (3 * i + 4);
        pdf << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << width << " " << height << "]"
            << " /Resources << /XObject << /Im0 " << (3 * i + 6) << " 0 R >> >>"
            << " /Contents " << (3 * i + 5) << " 0 R >>\nendobj\n";

        pdf.beginObject (3 * i + 5);
        pdf << "<< /Length " << content.size() << " >>\nstream\n"
            << content << "endstream\nendobj\n";

        pdf.beginObject (3 * i + 6);
        pdf << "<< /Type /XObject /Subtype /Image /Width " << pixelWidth << " /Height " << pixelHeight
            << " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " << compressed.size()
            << " >>\nstream\n"
            << compressed << "\nendstream\nendobj\n";
    }

    // The byte offset where the xref table begins, written after startxref so a reader can find
    // it.
    const auto xref = pdf.bytes.size();
    const auto objects = (int) pdf.offsets.size();
    // The subsection starts at object 0, the free-list head, so it counts objects + 1 entries.
    // Each entry below is exactly 20 bytes: a ten-digit offset, a space, a five-digit generation,
    // a space, "n", a space and a newline.
    pdf << "xref\n0 " << (objects + 1) << "\n0000000000 65535 f \n";
    for (auto offset : pdf.offsets)
    {
        char entry[32];
        std::snprintf (entry, sizeof (entry), "%010llu 00000 n \n", (unsigned long long) offset);
        pdf << std::string_view (entry);
    }
    pdf << "trailer\n<< /Size " << (objects + 1) << " /Root 1 0 R /Info 3 0 R >>\nstartxref\n"
        << xref << "\n%%EOF\n";
    return std::move (pdf.bytes);
}

bool writeChordSheetPdf (const ChordSheet& sheet, const juce::File& file, SheetPaper paper,
                         ChordSheetWriteFailure* failure)
{
    const auto bytes = chordSheetPdfBytes (sheet, paper);
    // Empty bytes mean a page failed to draw; the target file is not touched.
    if (bytes.empty())
        return failed (failure, file, "its pages could not be drawn");
    return writeSheetFile (file, bytes, failure);
}

juce::File chordSheetPngPageFile (const juce::File& file, int pageIndex)
{
    if (pageIndex == 0)
        return file;
    // Page index 2 of "Sheet.png" becomes the sibling "Sheet-3.png".
    return file.getSiblingFile (file.getFileNameWithoutExtension() + "-" + juce::String (pageIndex + 1) + file.getFileExtension());
}

bool writeChordSheetPng (const ChordSheet& sheet, const juce::File& file, SheetPaper paper,
                         ChordSheetWriteFailure* failure)
{
    const int pages = chordSheetPageCount (sheet, paper);
    // Each page is its own atomic write, so pages written before a failing one remain on disk.
    for (int i = 0; i < pages; ++i)
    {
        const auto pageFile = chordSheetPngPageFile (file, i);
        // The PNG is built in memory first so it can be handed to the atomic writer as one block.
        juce::MemoryOutputStream png;
        {
            const auto image = renderChordSheetPage (sheet, i, paper, kPngDpi);
            juce::PNGImageFormat format;
            if (! image.isValid() || ! format.writeImageToStream (image, png))
                return failed (failure, pageFile, "its page could not be drawn");
        }
        // A view of the stream's buffer, valid only while `png` lives, which covers the write
        // below.
        const std::string_view bytes (static_cast<const char*> (png.getData()), png.getDataSize());
        if (! writeSheetFile (pageFile, bytes, failure))
            return false;
    }
    return true;
}

juce::String chordSheetFileName (const ChordSheet& sheet, juce::Time time)
{
    // Title, then " - Subtitle" when there is one, then the date as year-month-day;
    // createLegalFileName then replaces characters a file name cannot hold.
    auto name = sheet.title.empty() ? juce::String ("Chord Sheet") : juce::String::fromUTF8 (sheet.title.c_str());
    if (! sheet.subtitle.empty())
        name << " - " << juce::String::fromUTF8 (sheet.subtitle.c_str());
    name << " - " << time.formatted ("%Y-%m-%d");
    return juce::File::createLegalFileName (name);
}

} // namespace mup::chords
