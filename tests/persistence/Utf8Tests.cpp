// The UTF-8 check that file bytes pass before they become text.
#include "persistence/Utf8.h"

#include <gtest/gtest.h>

#include <string>

// Each case passes raw bytes to isValidUtf8, and its name goes into the failure message so the
// failing case can be found.
TEST (Utf8, WellFormedAndMalformedSequences)
{
    using namespace std::string_literals;
    // Covers empty input, embedded NULs, each sequence length at its lowest and highest, and
    // malformed input: stray, truncated, overlong, surrogate, out-of-range and five-byte forms.
    const struct
    {
        const char* name;
        // Held as std::string, so the s-suffixed literals keep their embedded NULs, which a plain
        // C string would end at.
        std::string bytes;
        bool valid;
    } cases[] = {
        { "empty", "", true },
        { "ASCII", "{\"play\": \"P\"}", true },
        { "NUL bytes", "a\0b\0"s, true },
        { "two, three and four bytes", "\xc3\xa9 \xe2\x99\xad \xf0\x9f\x8e\xb5", true },
        { "the lowest and highest of each length", "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true },
        { "a lone 0xff", "\xff", false },
        { "0xff inside a value", "{\"\":\"\xff#\"", false },
        { "Latin-1 text", "caf\xe9 cr\xe8me", false },
        { "a stray continuation byte", "a\x80", false },
        { "a truncated sequence at the end", "\xe2\x99", false },
        { "a truncated sequence before ASCII", "\xe2\x99#", false },
        { "an invalid byte after a NUL", "a\0\xff"s, false },
        { "an overlong slash", "\xc0\xaf", false },
        { "an overlong NUL", "\xc0\x80", false },
        { "an overlong three-byte form", "\xe0\x80\xaf", false },
        { "an overlong four-byte form", "\xf0\x80\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a five-byte lead", "\xf8\x88\x80\x80\x80", false },
    };
    // Every case is checked even after one fails, because EXPECT_EQ does not stop the loop.
    for (const auto& c : cases)
        EXPECT_EQ (mup::isValidUtf8 (c.bytes), c.valid) << c.name;
}
