// Paths and reasons as the user reads them on the Updates card: bytes that are no UTF-8 and control
// characters shown visibly, everything else as it is.
#include "update/detail/ReadablePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mup::update::test
{
TEST (ReadablePath, ShowsStrayBytesAndControlCharactersVisiblyAndNothingElseChanged)
{
    struct Case
    {
        const char* bytes;
        const char* shown; // UTF-8
    };
    const Case cases[] = {
        { "/home/me/presets/user.json", "/home/me/presets/user.json" },
        { "/home/me/caf\xe9.json", "/home/me/caf\xef\xbf\xbd.json" },
        { "/home/me/bad\nname.json", "/home/me/bad\\nname.json" },
        { "/home/me/tab\there\r", "/home/me/tab\\there\\r" },
        { "/home/me/\x01\x1b[2J\x1f", "/home/me/\\x01\\x1B[2J\\x1F" },
        { "/home/me/del\x7f", "/home/me/del\\x7F" },
        { "/home/me/c1 \xc2\x80\xc2\x85\xc2\x9f", "/home/me/c1 \\u0080\\u0085\\u009F" },
        // Not controls: a no-break space, a flat sign, a backslash, and the control pictures themselves.
        { "/home/me/\xc2\xa0\xe2\x99\xad back\\slash \xe2\x90\x8a", "/home/me/\xc2\xa0\xe2\x99\xad back\\slash \xe2\x90\x8a" },
    };
    for (const auto& c : cases)
    {
        const auto shown = juce::String::fromUTF8 (c.shown);
        EXPECT_EQ (detail::readablePath (std::filesystem::path (c.bytes)), shown) << c.shown;
        if (juce::CharPointer_UTF8::isValidString (c.bytes, (int) std::string (c.bytes).size()))
        {
            EXPECT_EQ (detail::readablePath (juce::File (juce::String::fromUTF8 (c.bytes))), shown) << c.shown;
            EXPECT_EQ (detail::readableText (juce::String::fromUTF8 (c.bytes)), shown) << c.shown;
        }
    }
}
} // namespace mup::update::test
