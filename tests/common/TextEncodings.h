// Text in the encodings that files other programs write may come in.
#pragma once

#include <string>

namespace mup::test
{

/** The text as UTF-16 behind its byte-order mark, little-endian unless asked otherwise. */
inline std::string utf16WithByteOrderMark (const std::u16string& text, bool bigEndian = false)
{
    std::string bytes = bigEndian ? std::string ("\xfe\xff") : std::string ("\xff\xfe");
    for (const char16_t c : text)
    {
        const auto high = (char) (c >> 8);
        const auto low = (char) (c & 0xff);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

/** A user's text at its most awkward for a JSON writer: every control character but NUL, the
    characters JSON escapes, texts that look like escapes, and characters of two, three and four
    bytes in UTF-8. */
inline std::string awkwardText()
{
    std::string text;
    for (char c = 1; c < 0x20; ++c)
        text += c;
    return text + "\x7f \" \\ \\u0041 \\q \\a ' / \xc3\xa9 \xe2\x99\xad \xf0\x9f\x8e\xb9";
}

/** ASCII text widened to UTF-16. */
inline std::u16string widen (const std::string& ascii)
{
    return { ascii.begin(), ascii.end() };
}

} // namespace mup::test
