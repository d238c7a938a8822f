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

/** ASCII text widened to UTF-16. */
inline std::u16string widen (const std::string& ascii)
{
    return { ascii.begin(), ascii.end() };
}

} // namespace mup::test
