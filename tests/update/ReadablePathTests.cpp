// Paths and reasons as the user reads them on the Updates card: bytes that are no UTF-8 and control
// characters shown visibly, everything else as it is.
#include "update/detail/ReadablePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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
        // A backslash shows doubled, so that no name reads as another's escape.
        { "/home/me/back\\slash", "/home/me/back\\\\slash" },
        { "/home/me/a\\nb\\x01", "/home/me/a\\\\nb\\\\x01" },
        { "/home/me/\\\n", "/home/me/\\\\\\n" },
        // Not controls: a no-break space, a flat sign and the control pictures themselves.
        { "/home/me/\xc2\xa0\xe2\x99\xad \xe2\x90\x8a", "/home/me/\xc2\xa0\xe2\x99\xad \xe2\x90\x8a" },
    };
    for (const auto& c : cases)
    {
        const auto shown = juce::String::fromUTF8 (c.shown);
        EXPECT_EQ (detail::readablePath (std::filesystem::path (c.bytes)), shown) << c.shown;
        // The framework's file keeps a path's bytes, and shows as the path does.
        EXPECT_EQ (detail::readablePath (juce::File (juce::String::fromUTF8 (c.bytes))), shown) << c.shown;
        if (juce::CharPointer_UTF8::isValidString (c.bytes, (int) std::string (c.bytes).size()))
        {
            EXPECT_EQ (detail::readableText (juce::String::fromUTF8 (c.bytes)), shown) << c.shown;
        }
    }
}

// A name holding a control character and one holding the escape that shows it are told apart;
// the card's own pass over a reason, whose names are readable already, changes nothing more.
TEST (ReadablePath, NamesThatDifferReadDifferentlyAndTheCardLeavesAReadableReasonAsItIs)
{
    const char* names[] = { "a\nb", "a\\nb", "a\\\nb", "a\\\\nb", "a\tb", "a\\tb", "a\x01", "a\\x01", "a\xc2\x85", "a\\u0085" };
    std::set<juce::String> shown;
    for (const auto* name : names)
    {
        const auto path = detail::readablePath (std::filesystem::path (std::string ("/home/me/") + name));
        EXPECT_TRUE (shown.insert (path).second) << path << " reads as another name does";
        EXPECT_EQ (detail::readableLine ("Can't Read " + path), "Can't Read " + path);
    }
    EXPECT_EQ (detail::readableLine (juce::String::fromUTF8 ("back\\slash\ttab\n")), "back\\slash\\ttab\\n");
}
} // namespace mup::update::test
