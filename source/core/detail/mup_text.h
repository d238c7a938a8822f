// Small text helpers shared by the flat theory library's source files: the note-name window and
// bounded copies that never write past a caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mup::detail
{

// ASCII white space: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool isBlank (char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// At most three characters of a note name with the surrounding blanks removed. `valid` is false
// when a non-blank character follows the window (as in "Cmaj7"), so longer words are not notes.
struct note_window_t
{
    char text[4];
    std::uint8_t length;
    bool valid;
};

note_window_t copy_trimmed_note (const char* name); // `name` must not be null

// Writes `text` whole when it fits with its terminator, else the empty text; returns whether it
// fit. `buf` must not be null and `len` must not be 0.
bool writeWhole (const char* text, char* buf, std::size_t len);

// The length of `text` cut to at most `maxBytes` without splitting a UTF-8 sequence.
std::size_t utf8Prefix (const char* text, std::size_t maxBytes);

} // namespace mup::detail
