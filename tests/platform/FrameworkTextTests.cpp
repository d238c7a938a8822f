// The framework's text made from bytes that are not UTF-8: names from old disks and archives, the
// environment, a program's arguments. Well-formed UTF-8 reads as itself and every other byte as a
// character of its own, U+DC00 plus the byte, in every walk alike; such text stays inside its
// buffer and keeps its bytes, so a path names the file it was made of.
#include "NamesNotUtf8.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
// Gives the text's UTF-8 encoding as a std::string, so each check compares raw bytes rather than
// framework text. For a byte the framework read on its own, the checks expect that same single
// byte back.
std::string bytesOf (const juce::String& text)
{
    return text.toStdString();
}
} // namespace

TEST (FrameworkText, TextMadeFromBytesThatAreNotUtf8KeepsThemInsideItsBuffer)
{
    // Runs once for each lead byte in the shared table. SCOPED_TRACE prints the byte in hex on a
    // failure, so the failing case can be told apart.
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        const auto bytes = mup::test::nameNotUtf8 (lead);

        // Each way the framework makes text of a zero-terminated pointer.
        const juce::String made (juce::CharPointer_UTF8 (bytes.c_str()));
        // The bytes come back unchanged, and the byte count agrees with the input's length, so
        // nothing past the terminator was taken in.
        EXPECT_EQ (bytesOf (made), bytes);
        EXPECT_EQ (made.getNumBytesAsUTF8(), bytes.size());
        // Counts the bytes straight from the pointer, with no String built, so the counting walk
        // is checked apart from construction.
        EXPECT_EQ (juce::CharPointer_UTF8::getBytesRequiredFor (juce::CharPointer_UTF8 (bytes.c_str())), bytes.size())
            << "what our own files count is what the framework's library counts";
        // The other ways of making text are fromUTF8, a StringRef round trip, concatenation after
        // a prefix and joining two copies with a separator. Each must put the original bytes
        // exactly where they were.
        EXPECT_EQ (bytesOf (juce::String::fromUTF8 (bytes.c_str())), bytes);
        EXPECT_EQ (bytesOf (juce::String (juce::StringRef (made))), bytes);
        EXPECT_EQ (bytesOf (juce::String ("~/") + made), "~/" + bytes);
        EXPECT_EQ (bytesOf (juce::StringArray { made, made }.joinIntoString ("/")), bytes + "/" + bytes);
    }
}

TEST (FrameworkText, AStepOverALeadByteAtTheEndOfTheTextStopsAtItsEnd)
{
    // A name cut short in the middle of a character, as a truncating archive leaves it.
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
    {
        SCOPED_TRACE (testing::Message() << "lead byte 0x" << std::hex << (int) lead);
        // Four ASCII bytes come first and the lead comes last, five bytes in all. Any length the
        // lead announces would therefore run past the null.
        const std::string bytes = std::string ("voil") + (char) lead;
        const juce::String name (juce::CharPointer_UTF8 (bytes.c_str()));

        auto p = name.getCharPointer();
        // Four steps over the letters land on the lead at offset 4. The single step after it must
        // land on the null at offset 5, not beyond it.
        for (int i = 0; i < 4; ++i)
            ++p;
        ++p;
        EXPECT_EQ (p.getAddress(), name.getCharPointer().findTerminatingNull().getAddress()) << "one character on";
        // The name counts as five characters, four letters and the lead on its own. Padding to
        // eight therefore adds 8 − 5 = 3 dashes.
        EXPECT_EQ (bytesOf (name.paddedLeft ('-', 8)), "---" + bytes) << "five characters, padded to eight";
        EXPECT_EQ (bytesOf (name.paddedRight ('-', 8)), bytes + "---");
    }
}

TEST (FrameworkText, AFolderListingKeepsTheNamesBytesSoEachNamesTheFileListed)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Old laptop");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // One file is expected per lead byte, so the number of names is checked against the table's
    // size before any listing.
    const auto names = mup::test::makeFilesNamedNotUtf8 (folder);
    ASSERT_EQ (names.size(), std::size (mup::test::kLeadBytesThatDecodeToNothing));
    // An ordinary ASCII name sits beside them, so the listing must keep valid names as well.
    ASSERT_TRUE (mup::test::makeFileNamed (folder, "concert.mupc"));

    std::set<std::string> listed;
    // Lists files only, without recursion. Each listed name must still open an existing file whose
    // parent is this folder, which holds only if its bytes survived the trip into framework text
    // and back into a path.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        listed.insert (bytesOf (file.getFileName()));
        EXPECT_TRUE (file.existsAsFile()) << "the listed name opens the same file";
        EXPECT_EQ (file.getParentDirectory(), folder);
    }
    std::set<std::string> expected (names.begin(), names.end());
    expected.insert ("concert.mupc");
    // Sets compare regardless of listing order. A name changed in any byte would show as one extra
    // entry and one missing entry.
    EXPECT_EQ (listed, expected);

    juce::Array<juce::File> found;
    folder.findChildFiles (found, juce::File::findFiles, false, "*.mupc");
    // The expected count includes every name, so this holds only if each made name, as well as the
    // plain one, matches the pattern.
    EXPECT_EQ (found.size(), (int) expected.size()) << "a pattern meets them too";
}

//==============================================================================
namespace
{
/** Text read the way RFC 3629 defines a well-formed character, by its value; every other byte is
    U+DC00 plus the byte. Written apart from the framework's reading, to hold it to. */
struct ReferenceReading
{
    std::u32string characters;
    // offsets has one more entry than characters. offsets[i] is where character i begins, and the
    // last entry is the byte length, so a range [first, last) of characters maps to bytes by
    // subtracting two offsets.
    std::vector<std::size_t> offsets; // where each character starts, and the end

    std::string bytesOf (const std::string& text, std::size_t first, std::size_t last) const
    {
        // For example, with offsets {0, 1, 3}, the characters [1, 2) are bytes 1 and 2.
        return text.substr (offsets[first], offsets[last] - offsets[first]);
    }
};

ReferenceReading referenceReading (const std::string& bytes)
{
    ReferenceReading reading;
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[at];
        // The lead's top bits pick the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. Continuation bytes (10xxxxxx) and 0xf8–0xff get zero, which can never be
        // well-formed.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2
                                                 : (lead >> 4) == 14  ? 3
                                                 : (lead >> 3) == 30  ? 4
                                                                      : 0;
        // Starts the value with the lead's payload bits. For length zero the value goes unused,
        // since wellFormed is already false.
        char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1fu
                                          : length == 3   ? lead & 0x0fu
                                                          : lead & 0x07u;
        // A sequence that would run past the end is ill-formed before any of its bytes are read,
        // which keeps the reads in range.
        bool wellFormed = length > 0 && at + length <= bytes.size();
        // Each following byte must be 10xxxxxx and adds six bits; the loop stops at the first byte
        // that is not. Example: 0xc5 then 0x80 gives (5 << 6) | 0 = 0x140.
        for (std::size_t i = 1; wellFormed && i < length; ++i)
        {
            const auto next = (unsigned char) bytes[at + i];
            wellFormed = (next & 0xc0) == 0x80;
            value = (value << 6) | (next & 0x3fu);
        }
        // smallest[length] is the lowest value that needs that many bytes, and anything below it
        // is overlong. The value must also be at most 0x10ffff and outside the surrogates. Index 0
        // is reached only when length is zero and the result is already false.
        constexpr char32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        wellFormed = wellFormed && value >= smallest[length] && value <= 0x10ffff && (value < 0xd800 || value > 0xdfff);
        reading.offsets.push_back (at);
        // An ill-formed lead becomes one character, 0xdc00 plus the lead, and uses up just one
        // byte, so the next byte starts a fresh reading. A lone 0xc5 at the end thus reads as
        // 0xdcc5.
        reading.characters += wellFormed ? value : (char32_t) (0xdc00 + lead);
        at += wellFormed ? length : 1;
    }
    reading.offsets.push_back (bytes.size());
    return reading;
}

bool isByteOnItsOwn (char32_t c)
{
    // Any byte below 0x80 is a whole character, so only bytes of 0x80 and up can be read on their
    // own, and each lands in 0xdc80–0xdcff.
    return c >= 0xdc80 && c <= 0xdcff;
}

std::vector<char16_t> utf16Of (const std::u32string& characters)
{
    std::vector<char16_t> units;
    for (const auto c : characters)
    {
        // Above 0xffff a character becomes a surrogate pair: 0x10000 gives 0xd800 then 0xdc00.
        // Bytes read on their own stay a single unit in the low-surrogate range.
        if (c >= 0x10000)
        {
            units.push_back ((char16_t) (0xd800 + ((c - 0x10000) >> 10)));
            units.push_back ((char16_t) (0xdc00 + ((c - 0x10000) & 0x3ff)));
        }
        else
        {
            units.push_back ((char16_t) c);
        }
    }
    // Ends with a zero unit, so the comparison also checks that the framework's buffer ends where
    // the characters do.
    units.push_back (0);
    return units;
}

std::string bytesOf (const std::u32string& characters)
{
    // Builds the text one character at a time through the framework. The caller can then check
    // that each character, those in 0xdc80–0xdcff included, is written back as the original bytes.
    juce::String text;
    for (const auto c : characters)
        text += (juce::juce_wchar) c;
    return text.toStdString();
}

/** A step back that looks at nothing before `start`, where the framework has one. */
template <typename CharPointer> // a template, so that a framework without it still compiles
void stepBackWithin (CharPointer& p, CharPointer start)
{
    // The first branch is compiled only where the pointer type has moveBackWithin; otherwise a
    // plain decrement is used.
    if constexpr (requires { p.moveBackWithin (start); })
        p.moveBackWithin (start);
    else
        --p;
}

/** Every walk over the text agrees with the reference, and everything made of it keeps its bytes. */
void expectOneReading (const std::string& bytes)
{
    SCOPED_TRACE (testing::Message() << "text " << testing::PrintToString (bytes));
    const auto reference = referenceReading (bytes);
    const auto& expected = reference.characters;

    // A copy of exactly the text and its null, so that any look outside it is caught.
    const auto copy = std::make_unique<char[]> (bytes.size() + 1);
    std::memcpy (copy.get(), bytes.c_str(), bytes.size() + 1);
    const juce::CharPointer_UTF8 start (copy.get());
    // end points at the null, and every step forward is checked to stay at or before it.
    const auto end = start.findTerminatingNull();

    std::u32string read, peeked;
    std::vector<std::size_t> forwards;
    for (auto p = start; ! p.isEmpty();)
    {
        // Records each character's byte offset and reads the character twice: by peeking with *,
        // and by getAndAdvance on a copy. It then steps the original with ++, so three walks are
        // held against each other at every character.
        forwards.push_back ((std::size_t) (p.getAddress() - start.getAddress()));
        peeked += (char32_t) *p;
        auto q = p;
        read += (char32_t) q.getAndAdvance();
        ++p;
        // ASSERT stops this helper at the first disagreement, instead of letting a mismatched step
        // run on through the buffer.
        ASSERT_EQ (q, p) << "a read and a step move alike";
        ASSERT_LE (p, end);
    }
    EXPECT_EQ (read, expected);
    EXPECT_EQ (peeked, expected);
    // The reference's last offset is the end of the text, not a character, so it is dropped before
    // comparing.
    EXPECT_EQ (std::vector<std::size_t> (reference.offsets.begin(), reference.offsets.end() - 1), forwards);
    EXPECT_EQ (start.length(), expected.size());
    // lengthUpTo(end) must stop at the same count as length(), which runs to the null.
    EXPECT_EQ (start.lengthUpTo (end), expected.size());

    std::vector<std::size_t> backwards;
    std::u32string readBackwards;
    // Walks back from the null while still after the start. stepBackWithin is given the start, and
    // the buffer begins exactly there.
    for (auto p = end; p > start;)
    {
        stepBackWithin (p, start);
        backwards.push_back ((std::size_t) (p.getAddress() - start.getAddress()));
        readBackwards += (char32_t) *p;
    }
    // Both lists were built from the end, so they are reversed before being compared with the
    // forward walk.
    std::reverse (backwards.begin(), backwards.end());
    std::reverse (readBackwards.begin(), readBackwards.end());
    EXPECT_EQ (backwards, forwards) << "steps back from the end meet the same characters";
    EXPECT_EQ (readBackwards, expected);

    // A plain step back, over text that an ASCII byte comes before.
    const std::string behindAscii = "a" + bytes;
    // afterA points past the leading 'a'. A plain decrement that looks behind the first character
    // still finds a byte of this buffer, an ASCII one, and the offsets it stops at must match the
    // forward walk.
    const juce::CharPointer_UTF8 afterA (behindAscii.c_str() + 1);
    std::vector<std::size_t> steppedBack;
    for (auto p = afterA.findTerminatingNull(); p > afterA;)
    {
        --p;
        steppedBack.push_back ((std::size_t) (p.getAddress() - afterA.getAddress()));
    }
    std::reverse (steppedBack.begin(), steppedBack.end());
    EXPECT_EQ (steppedBack, forwards);

    for (const auto c : expected)
    {
        // Only characters that stand for a byte are checked. None may count as whitespace or as
        // the path separator, or trimming and path splitting would cut names at those bytes.
        if (! isByteOnItsOwn (c))
            continue;
        EXPECT_FALSE (juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c));
        EXPECT_NE (juce::File::getSeparatorChar(), (juce::juce_wchar) c);
    }
    const bool valid = std::none_of (expected.begin(), expected.end(), isByteOnItsOwn);
    // The framework's validity check must reject the text exactly when the reference found a byte
    // on its own.
    EXPECT_EQ (juce::CharPointer_UTF8::isValidString (copy.get(), (int) bytes.size()), valid);

    // Written back, and through UTF-16 and UTF-32: the same bytes.
    const juce::String text (start);
    EXPECT_EQ (text.toStdString(), bytes);
    EXPECT_EQ (text.length(), (int) expected.size());
    EXPECT_EQ (text.getNumBytesAsUTF8(), bytes.size());
    EXPECT_EQ (bytesOf (expected), bytes) << "written character by character";
    EXPECT_EQ (juce::String::createStringFromData (bytes.data(), (int) bytes.size()).toStdString(), bytes)
        << "bytes from a file or another program's output read the same way";
    // The buffer is filled with 'x', so a missing terminator would show in the string made from
    // it. The returned size counts the null, hence bytes.size() + 1.
    std::vector<char> copied (bytes.size() + 1, 'x');
    EXPECT_EQ (text.copyToUTF8 (copied.data(), copied.size()), bytes.size() + 1);
    EXPECT_EQ (std::string (copied.data()), bytes);

    // Each conversion gets a String of its own, so the pointer taken from one is not held while
    // another conversion of the same text is made.
    const juce::String forUtf16 (juce::CharPointer_UTF8 (text.toRawUTF8())); // the conversions are kept in the text's storage
    const auto* utf16 = forUtf16.toUTF16().getAddress();
    const auto units = utf16Of (expected);
    // The UTF-16 units, null included, must match the reference's encoding. Read back, they must
    // give the bytes and the same number of characters.
    EXPECT_TRUE (std::equal (units.begin(), units.end(), (const char16_t*) utf16));
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (utf16)).toStdString(), bytes);
    EXPECT_EQ (juce::CharPointer_UTF16 (utf16).length(), expected.size());

    const juce::String forUtf32 (juce::CharPointer_UTF8 (text.toRawUTF8()));
    const auto* utf32 = forUtf32.toUTF32().getAddress();
    EXPECT_EQ (std::u32string ((const char32_t*) utf32), expected);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF32 (utf32)).toStdString(), bytes);
    const juce::String forWide (juce::CharPointer_UTF8 (text.toRawUTF8()));
    // The wide pointer is read as 32-bit units, which matches only where wchar_t is four bytes.
    EXPECT_EQ (std::u32string ((const char32_t*) forWide.toWideCharPointer()), expected);
    EXPECT_EQ (juce::String (forWide.toWideCharPointer()).toStdString(), bytes);
}

/** The framework's algorithms over the text keep its bytes. `bytes` holds no '/', '|', '.' or
    whitespace at its ends, so the text's own characters meet no separator. */
void expectAlgorithmsKeepTheBytes (const std::string& bytes)
{
    SCOPED_TRACE (testing::Message() << "text " << testing::PrintToString (bytes));
    const auto reference = referenceReading (bytes);
    const auto count = reference.characters.size();
    const juce::String text (juce::CharPointer_UTF8 (bytes.c_str()));
    const auto bytesOfText = [] (const juce::String& s) { return s.toStdString(); };

    // Tokens: the end of each is the separator where it was read.
    const auto tokens = juce::StringArray::fromTokens (text + "/" + text + "/" + text, "/", {});
    ASSERT_EQ (tokens.size(), 3);
    for (const auto& token : tokens)
        EXPECT_EQ (bytesOfText (token), bytes);
    std::vector<std::string> words;
    for (const auto& word : juce::StringArray::fromTokens (text, false))
        words.push_back (bytesOfText (word));
    std::vector<std::string> expectedWords;
    // Splits the reference at each whitespace character, taking the bytes from the last split up
    // to it; i == count flushes the final word. For three characters with whitespace at 1, the
    // words are characters [0,1) and [2,3).
    for (std::size_t i = 0, first = 0; i <= count; ++i)
    {
        if (i == count || juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) reference.characters[i]))
        {
            expectedWords.push_back (reference.bytesOf (bytes, first, i));
            first = i + 1;
        }
    }
    EXPECT_EQ (words, expectedWords) << "split only where the text has whitespace";

    // Trimming, searching from the end, ends.
    EXPECT_EQ (bytesOfText ((" \t" + text + " \n").trim()), bytes);
    EXPECT_EQ (bytesOfText ((text + " \n").trimEnd()), bytes);
    EXPECT_EQ (bytesOfText (text.trimEnd()), bytes);
    EXPECT_EQ (bytesOfText ((text + "||").trimCharactersAtEnd ("|")), bytes);
    EXPECT_EQ (bytesOfText (text.trimCharactersAtEnd ("|")), bytes);
    const auto twice = text + "|" + text;
    // Indices count characters: with count 5, '|' is at 5 and the second copy starts at 6. A byte
    // read on its own counts as one.
    EXPECT_EQ (twice.lastIndexOf (text), (int) count + 1);
    EXPECT_EQ (twice.lastIndexOfIgnoreCase (text), (int) count + 1);
    EXPECT_EQ (twice.lastIndexOf ("|"), (int) count);
    EXPECT_EQ (bytesOfText (twice.upToLastOccurrenceOf ("|", false, false)), bytes);
    EXPECT_EQ (bytesOfText (twice.fromLastOccurrenceOf ("|", false, false)), bytes);
    EXPECT_TRUE (("x" + text).endsWith (text));
    EXPECT_TRUE (("x" + text).endsWithIgnoreCase (text));
    EXPECT_TRUE (text.endsWithChar ((juce::juce_wchar) reference.characters.back()));
    EXPECT_FALSE (text.endsWith ("|" + text));
    // The number appended after the text must read back as -42 on its own.
    EXPECT_EQ (juce::String (text + "-42").getTrailingIntValue(), -42);
    EXPECT_EQ (text.indexOfWholeWord (text), 0);

    // Pieces and replacements.
    const std::size_t stride = count > 24 ? count / 12 : 1;
    for (std::size_t first = 0; first <= count; first += stride)
        for (std::size_t last = first; last <= count; last += stride)
            EXPECT_EQ (bytesOfText (text.substring ((int) first, (int) last)), reference.bytesOf (bytes, first, last));
    EXPECT_EQ (bytesOfText (twice.replace ("|", "/")), bytes + "/" + bytes);
    EXPECT_EQ (bytesOfText (twice.replaceCharacter ('|', '/')), bytes + "/" + bytes);
    // Replacing each whole copy leaves only the separator between two x's.
    EXPECT_EQ (bytesOfText (twice.replace (text, "x")), "x|x");
    // After lower-casing, upper-casing and a replacement, the byte count must equal that of the
    // upper-cased text.
    EXPECT_EQ (bytesOfText (text.toLowerCase().toUpperCase().replace ("\xce\xb1", "a")).size(), text.toUpperCase().getNumBytesAsUTF8());

    // Paths: a path of this name names it, and so do its name, parent, children, siblings and ending.
    const juce::String folder ("/tmp/mup folder");
    const juce::File file (folder + "/" + text);
    EXPECT_EQ (bytesOfText (file.getFullPathName()), "/tmp/mup folder/" + bytes);
    EXPECT_EQ (bytesOfText (file.getFileName()), bytes);
    EXPECT_EQ (file.getParentDirectory(), juce::File (folder));
    EXPECT_TRUE (file.isAChildOf (juce::File (folder)));
    EXPECT_EQ (bytesOfText (file.getChildFile (text).getFullPathName()), "/tmp/mup folder/" + bytes + "/" + bytes);
    EXPECT_EQ (bytesOfText (file.getSiblingFile (text + ".mupc").getFullPathName()), "/tmp/mup folder/" + bytes + ".mupc");
    const auto withEnding = file.withFileExtension ("mupc");
    EXPECT_EQ (bytesOfText (withEnding.getFullPathName()), "/tmp/mup folder/" + bytes + ".mupc");
    EXPECT_EQ (withEnding.getFileExtension(), ".mupc");
    EXPECT_EQ (bytesOfText (withEnding.getFileNameWithoutExtension()), bytes);
    EXPECT_EQ (bytesOfText (withEnding.withFileExtension ("pdf").getFullPathName()), "/tmp/mup folder/" + bytes + ".pdf");
    // The .. and . parts resolve away, leaving the folder, the name and x.
    EXPECT_EQ (bytesOfText (file.getChildFile ("../" + text + "/./x").getFullPathName()), "/tmp/mup folder/" + bytes + "/x");
    EXPECT_EQ (bytesOfText (juce::File (folder).getChildFile (text).getRelativePathFrom (juce::File (folder))), bytes);
    // The working directory varies from run to run, so only the last part is checked.
    EXPECT_EQ (bytesOfText (juce::File::getCurrentWorkingDirectory().getChildFile (text).getFileName()), bytes);
    // Making a name legal may drop or change characters, but it must not make the name longer in
    // bytes.
    EXPECT_EQ (bytesOfText (juce::File::createLegalFileName (text)).size() <= bytes.size(), true);
}

struct HostileText
{
    // what labels the case in SCOPED_TRACE; bytes is the text under check.
    std::string what;
    std::string bytes;
};

/** The shapes of bytes that are not UTF-8, each in a name with no separator, dot or space at its
    ends. */
std::vector<HostileText> hostileTexts()
{
    std::vector<HostileText> texts;
    // Adds one text per lead byte in the shared table.
    for (const auto lead : mup::test::kLeadBytesThatDecodeToNothing)
        texts.push_back ({ "a lead byte before a space and a long tail", mup::test::nameNotUtf8 (lead, {}) });
    // Places every continuation byte value, 0x80 through 0xbf, in five positions: 64 × 5 = 320
    // texts.
    for (int value = 0x80; value <= 0xbf; ++value)
    {
        const std::string stray (1, (char) value);
        texts.push_back ({ "a stray byte alone", stray });
        texts.push_back ({ "a stray byte at the start", stray + "home" });
        texts.push_back ({ "a stray byte at the end", "home" + stray });
        texts.push_back ({ "a run of stray bytes", "a" + stray + stray + stray + stray + stray + "b" });
        texts.push_back ({ "a stray byte after a whole character", "caf\xc3\xa9" + stray + "s" });
    }
    // Each of the following texts holds a sequence that passes the reference's bit checks but
    // fails its value check: overlong, a surrogate, or above 0x10ffff.
    texts.push_back ({ "overlong '/'", "a\xc0\xaf"
                                       "b" });
    texts.push_back ({ "overlong '/' in three bytes", "a\xe0\x80\xaf"
                                                      "b" });
    texts.push_back ({ "overlong '~' first", "\xc1\xbehome" });
    texts.push_back ({ "overlong NUL", "a\xc0\x80"
                                       "b" });
    texts.push_back ({ "an encoded surrogate", "a\xed\xa0\x80"
                                               "b" });
    texts.push_back ({ "an encoded surrogate pair", "\xed\xa0\xbd\xed\xb2\xa9" });
    texts.push_back ({ "above U+10FFFF", "a\xf4\x90\x80\x80"
                                         "b" });
    // 0xf5–0xf7 have a four-byte lead's shape, but the next byte or the range check rejects them.
    // 0xf8–0xff get no length at all. Either way, each reads as a byte on its own.
    for (int value = 0xf5; value <= 0xff; ++value)
        texts.push_back ({ "a byte that begins nothing", "a" + std::string (1, (char) value) + "b" });
    // Sequences cut before their last byte, at the end and before ASCII. The reading must stop and
    // start again at the next byte.
    texts.push_back ({ "cut short at the end, two bytes", "caf\xc3" });
    texts.push_back ({ "cut short at the end, three bytes", "x\xe2\x82" });
    texts.push_back ({ "cut short at the end, four bytes", "x\xf0\x9f\x8e" });
    texts.push_back ({ "cut short before ASCII", "\xe2\x82"
                                                 "b\xf0\x9f"
                                                 "c" });
    texts.push_back ({ "the last characters there are", "\xef\xbf\xbf\xf4\x8f\xbf\xbf\xed\x9f\xbf\xee\x80\x80" });
    texts.push_back ({ "valid text in every length", "caf\xc3\xa9 \xe2\x99\xad \xf0\x9f\x8e\xb9 na\xc3\xafve" });
    return texts;
}
} // namespace

TEST (FrameworkText, EveryWalkReadsHostileBytesAlikeAndKeepsThem)
{
    // Each case goes through both the reading checks and the algorithm checks, with its label
    // traced.
    for (const auto& text : hostileTexts())
    {
        SCOPED_TRACE (text.what);
        expectOneReading (text.bytes);
        expectAlgorithmsKeepTheBytes (text.bytes);
    }
}

TEST (FrameworkText, ASeededSweepOfRandomBytesReadsAlikeAndKeepsThem)
{
    // Bytes drawn mostly from the ones that matter: ASCII, stray continuation bytes, every kind of
    // lead (of a shortest form or not), and pieces of well-formed characters.
    const std::vector<std::string> pieces = { "a", "Z", " ", "\t", "-", "~", "\x80", "\x8a", "\xa0", "\xae", "\xaf", "\xbf",
                                              "\xc0", "\xc1", "\xc2", "\xdf", "\xe0", "\xe1", "\xed", "\xef", "\xf0", "\xf4",
                                              "\xf5", "\xff", "\xc3\xa9", "\xe2\x99\xad", "\xf0\x9f\x8e\xb9", "\xe0\xa0", "\x90\x80" };
    // A fixed seed makes every run draw the same 3000 texts, so a failure can be reproduced.
    std::mt19937 random (20261217);
    for (int round = 0; round < 3000; ++round)
    {
        std::string bytes;
        // The target is 1 to 12 bytes, but the last piece added may overshoot it by up to three
        // bytes.
        const auto length = 1 + random() % 12;
        while (bytes.size() < length)
            bytes += pieces[random() % pieces.size()];
        expectOneReading (bytes);
        // An ASSERT inside the helper returns only from the helper. Stopping here keeps a fatal
        // failure from running on through the remaining rounds.
        if (HasFatalFailure())
            return;
        // The algorithms take names with no whitespace at their ends; a path that begins with a real
        // tilde is one in the home folder.
        const auto reading = referenceReading (bytes);
        const auto isSpace = [] (char32_t c) { return juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) c); };
        // characters is never empty here, since bytes holds at least one byte and every byte
        // starts or belongs to a character.
        if (! isSpace (reading.characters.front()) && ! isSpace (reading.characters.back()) && bytes.front() != '~')
            expectAlgorithmsKeepTheBytes (bytes);
    }
}

TEST (FrameworkText, ValidTextReadsAsBefore)
{
    // The first and last character of each length reads, counts and writes back as itself, and
    // text compares by its characters as it did.
    const auto lengthOf = [] (char32_t c) { return c < 0x80 ? 1u : (c < 0x800 ? 2u : (c < 0x10000 ? 3u : 4u)); };
    // Each value sits at the edge of a length, or beside the surrogate range that the reference
    // excludes.
    for (const char32_t c : { 0x1u, 0x7fu, 0x80u, 0x7ffu, 0x800u, 0xd7ffu, 0xe000u, 0xfffdu, 0xffffu, 0x10000u, 0x10ffffu })
    {
        const std::u32string one (1, c);
        // The framework encodes the character. The bytes are then checked for length, for the
        // reference reading them back as that one character, and through every walk.
        const auto bytes = bytesOf (one);
        EXPECT_EQ (bytes.size(), lengthOf (c));
        EXPECT_EQ (referenceReading (bytes).characters, one);
        expectOneReading (bytes);
    }
    // Compares by character value; the expected results are exactly 1 for the first pair and below
    // zero for the second.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")).compare (juce::String (juce::CharPointer_UTF8 ("cafe"))), 1);
    EXPECT_LT (juce::String (juce::CharPointer_UTF8 ("\xed\x9f\xbf")).compare (juce::String (juce::CharPointer_UTF8 ("\xee\x80\x80"))), 0);
}
