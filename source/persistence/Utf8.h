// Checking bytes from a file before they become text.
#pragma once

#include <string_view>

namespace mup
{

/** True when every byte of `bytes` belongs to a well-formed UTF-8 sequence: no stray continuation
    or truncated sequence, no overlong form, no surrogate, nothing above U+10FFFF. NUL bytes are
    well-formed and do not end the check. */
bool isValidUtf8 (std::string_view bytes) noexcept;

/** `text` without a leading UTF-8 byte-order mark. */
std::string_view withoutUtf8ByteOrderMark (std::string_view text) noexcept;

/** True when `text` holds nothing but ASCII white space (space, tab, CR, LF, VT, FF), or nothing. */
bool isAsciiBlank (std::string_view text) noexcept;

} // namespace mup
