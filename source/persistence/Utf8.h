// Checking bytes from a file before they become text, and keeping written text UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mup
{

/** True when every byte of `bytes` belongs to a well-formed UTF-8 sequence: no stray continuation
    or truncated sequence, no overlong form, no surrogate, nothing above U+10FFFF. NUL bytes are
    well-formed and do not end the check. */
bool isValidUtf8 (std::string_view bytes) noexcept;

/** The length of the well-formed UTF-8 sequence that starts at `at` (1 for an ASCII byte), or 0
    when none starts there. */
std::size_t utf8SequenceLength (std::string_view bytes, std::size_t at) noexcept;

/** `text` with every byte that belongs to no well-formed UTF-8 sequence replaced by U+FFFD, the
    replacement character: what a writer writes, so that its reader, which refuses a file that is
    not UTF-8 whole, reads it back. */
std::string withValidUtf8 (std::string_view text);

/** Appends the UTF-8 form of `codePoint`, which must be a Unicode scalar value (at most U+10FFFF
    and no surrogate). */
void appendUtf8 (std::string& out, char32_t codePoint);

/** `text` without a leading UTF-8 byte-order mark. */
std::string_view withoutUtf8ByteOrderMark (std::string_view text) noexcept;

/** True when `text` holds nothing but ASCII white space (space, tab, CR, LF, VT, FF), or nothing. */
bool isAsciiBlank (std::string_view text) noexcept;

} // namespace mup
