// Note-name window and bounded copies for the flat theory library.
#include "core/detail/mup_text.h"

#include <cstring>

namespace mup::detail
{

note_window_t copy_trimmed_note (const char* name)
{
    note_window_t window {};
    const char* p = name;
    while (*p != '\0' && isBlank (*p))
        ++p;

    std::uint8_t copied = 0;
    while (copied < 3 && p[copied] != '\0')
    {
        window.text[copied] = p[copied];
        ++copied;
    }
    // Only the one character after the window decides whether the name ends there.
    const char next = p[copied];
    window.valid = next == '\0' || isBlank (next);

    std::uint8_t length = copied;
    while (length > 0 && isBlank (window.text[length - 1]))
        --length;
    window.text[length] = '\0';
    window.length = length;
    return window;
}

bool writeWhole (const char* text, char* buf, std::size_t len)
{
    const std::size_t n = std::strlen (text);
    if (n >= len)
    {
        buf[0] = '\0';
        return false;
    }
    std::memcpy (buf, text, n + 1);
    return true;
}

std::size_t utf8Prefix (const char* text, std::size_t maxBytes)
{
    std::size_t n = std::strlen (text);
    if (n <= maxBytes)
        return n;
    n = maxBytes;
    // Step back over continuation bytes so the cut lands before a whole character.
    while (n > 0 && (static_cast<unsigned char> (text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

} // namespace mup::detail
