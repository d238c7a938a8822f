// Reading JSON files through the framework's JSON reader, which is unsafe on damaged text (it
// recurses once per nesting level and accumulates numbers without overflow checks), and writing
// them with the framework's writer so that they read back.
#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace mup
{

/** Whether the escapes \udc80 to \udcff read as the bytes 0x80 to 0xFF. toJsonFileText writes
    them for bytes that belong to no UTF-8 character, so a file it writes reads back with `kept`.
    The other files' writers write such a byte as U+FFFD. In their files an escaped byte would not
    be written back as it was read, so those files are refused, as every other half of a surrogate
    pair is. */
enum class EscapedBytes
{
    refused,
    kept
};

/** The document in `text` (the bytes of a file: UTF-8, optionally behind a UTF-8 byte-order
    mark), read by the framework's JSON reader. Text that is not UTF-8, nests deeper than any of
    our files, does not parse, holds a text with a raw control character, an escape JSON does not
    have (the single-quote and bell escapes aside), \u0000 or half of a surrogate pair (but for
    \udc80 to \udcff with EscapedBytes::kept), holds a run of number characters that is no number
    or a number the reader cannot keep (more than 18 integer digits, an exponent of more than nine
    digits, a value beyond what a double holds, an exponent that the reader makes an infinity of
    whatever the mantissa, as in 0e400), or holds anything but white space after the top-level
    value gives a void var: whatever the reader made of it would be written back changed. */
juce::var parseJsonGuarded (std::string_view text, EscapedBytes escapedBytes = EscapedBytes::refused);

/** The framework's multi-line JSON text of `value` as UTF-8, which parseJsonGuarded reads back.
    The writer spells a bell \a, an escape JSON does not have; here it is \u0007, which any JSON
    reader takes. A byte of a text that belongs to no UTF-8 character (a path read from the disk
    need not be UTF-8) is written as \udc80 to \udcff, so the file stays UTF-8 and the text reads
    back to its very bytes (read with EscapedBytes::kept). */
std::string toJsonFileText (const juce::var& value);

} // namespace mup
