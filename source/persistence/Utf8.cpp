// Checking bytes from a file before they become text, and keeping written text UTF-8.
#include "persistence/Utf8.h"

namespace mup
{

std::size_t utf8SequenceLength (std::string_view bytes, std::size_t at) noexcept
{
    // Past the end no sequence starts, so this returns 0.
    if (at >= bytes.size())
        return 0;
    const auto lead = (unsigned char) bytes[at];
    if (lead < 0x80)
        return 1;

    // The range of the second byte narrows for the leads that could start an overlong form,
    // a surrogate or a code point above U+10FFFF.
    std::size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    // Leads 0xC0 and 0xC1 fall to the final else and are refused, since they could only spell code
    // points below 0x80 in two bytes (overlong).
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // E0 needs A0..BF, or the value would be below U+0800. ED stops at 9F, since ED A0 80
        // would be U+D800, a surrogate.
        if (lead == 0xE0)
            secondMin = 0xA0;
        else if (lead == 0xED)
            secondMax = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        // F0 needs 90..BF, or the value would be below U+10000. F4 stops at 8F, since F4 90 80 80
        // would be U+110000.
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F;
    }
    else
        return 0;

    // A sequence cut off by the end fails here: a lone E2 as the last byte has 1 byte left but
    // needs 3.
    if (bytes.size() - at < length)
        return 0;
    const auto second = (unsigned char) bytes[at + 1];
    if (second < secondMin || second > secondMax)
        return 0;
    // Bytes after the second must have the form 10xxxxxx; their value range is already settled by
    // the second byte.
    for (std::size_t k = 2; k < length; ++k)
        if (((unsigned char) bytes[at + k] & 0xC0) != 0x80)
            return 0;
    return length;
}

bool isValidUtf8 (std::string_view bytes) noexcept
{
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto length = utf8SequenceLength (bytes, i);
        // A single bad sequence anywhere makes the whole input invalid; there is no partial
        // result.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string withValidUtf8 (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        if (const auto length = utf8SequenceLength (text, i); length != 0)
        {
            out.append (text.substr (i, length));
            i += length;
        }
        else
        {
            appendUtf8 (out, U'\uFFFD');
            // Only one byte is skipped, so the valid bytes after it survive. "\xE2\x41" gives EF
            // BF BD then 41: the E2 is replaced and the 'A' is kept.
            ++i;
        }
    }
    return out;
}

void appendUtf8 (std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        // U+00E9 takes the two-byte branch: 0xC0|(0xE9>>6) is C3 and 0x80|(0xE9&0x3F) is A9.
        out += (char) codePoint;
    }
    else if (codePoint < 0x800)
    {
        out += (char) (0xC0 | (codePoint >> 6));
        out += (char) (0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += (char) (0xE0 | (codePoint >> 12));
        out += (char) (0x80 | ((codePoint >> 6) & 0x3F));
        out += (char) (0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += (char) (0xF0 | (codePoint >> 18));
        out += (char) (0x80 | ((codePoint >> 12) & 0x3F));
        out += (char) (0x80 | ((codePoint >> 6) & 0x3F));
        out += (char) (0x80 | (codePoint & 0x3F));
    }
}

std::string_view withoutUtf8ByteOrderMark (std::string_view text) noexcept
{
    constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
    // substr clips at the end, so text shorter than three bytes compares unequal instead of
    // throwing. Only one mark is removed.
    if (text.substr (0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix (byteOrderMark.size());
    return text;
}

bool isAsciiBlank (std::string_view text) noexcept
{
    // Empty text finds no non-blank byte, gives npos and counts as blank.
    return text.find_first_not_of (" \t\r\n\v\f") == std::string_view::npos;
}

} // namespace mup
