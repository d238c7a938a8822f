// Checking bytes from a file before they become text.
#pragma once

#include <string_view>

namespace mup
{

/** True when every byte of `bytes` belongs to a well-formed UTF-8 sequence: no stray continuation
    or truncated sequence, no overlong form, no surrogate, nothing above U+10FFFF. NUL bytes are
    well-formed and do not end the check. */
bool isValidUtf8 (std::string_view bytes) noexcept;

} // namespace mup
