// Checking bytes from a file before they become text.
#include "persistence/Utf8.h"

namespace mup
{

bool isValidUtf8 (std::string_view bytes) noexcept
{
    const auto size = bytes.size();
    for (std::size_t i = 0; i < size;)
    {
        const auto lead = (unsigned char) bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the second byte narrows for the leads that could start an overlong form,
        // a surrogate or a code point above U+10FFFF.
        std::size_t length = 0;
        unsigned char secondMin = 0x80;
        unsigned char secondMax = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            if (lead == 0xE0)
                secondMin = 0xA0;
            else if (lead == 0xED)
                secondMax = 0x9F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            if (lead == 0xF0)
                secondMin = 0x90;
            else if (lead == 0xF4)
                secondMax = 0x8F;
        }
        else
            return false;

        if (size - i < length)
            return false;
        const auto second = (unsigned char) bytes[i + 1];
        if (second < secondMin || second > secondMax)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if (((unsigned char) bytes[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

std::string_view withoutUtf8ByteOrderMark (std::string_view text) noexcept
{
    constexpr std::string_view byteOrderMark = "\xef\xbb\xbf";
    if (text.substr (0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix (byteOrderMark.size());
    return text;
}

bool isAsciiBlank (std::string_view text) noexcept
{
    return text.find_first_not_of (" \t\r\n\v\f") == std::string_view::npos;
}

} // namespace mup
