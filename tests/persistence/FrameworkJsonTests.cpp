// The guard in front of the framework's JSON reader: what reaches the reader, and what it refuses
// because the reader would read it differently from the guard.
#include "TextEncodings.h"
#include "persistence/FrameworkJson.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
std::string utf16 (const std::u16string& text, bool bigEndian = false)
{
    return mup::test::utf16WithByteOrderMark (text, bigEndian);
}

std::u16string u16 (const std::string& ascii)
{
    return mup::test::widen (ascii);
}
} // namespace

TEST (GuardedJson, ReadsWhatTheFrameworkReads)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* json; // the document as the framework writes it
    };
    const Case cases[] = {
        { "an object", R"({"a": [1, -2, 3.5, "x"]})", R"({"a": [1, -2, 3.5, "x"]})" },
        { "white space after a minus", "[- 5, -\t6]", "[-5, -6]" },
        { "a minus in an exponent", "[1e-2]", "[0.01]" },
        { "a minus inside a text", R"(["-", "-]", '-"'])", R"(["-", "-]", "-\""])" },
        { "UTF-8 outside ASCII", "{\"a\": [-1, \"\xc3\xa9\"]}", "{\"a\": [-1, \"\xc3\xa9\"]}" },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf[1]", "[1]" },
        { "white space after the value", "{\"a\": 1} \t\r\n", R"({"a": 1})" },
        { "a long integer reads as null", "[1234567890123456789, - 1234567890123456789]", "[null, null]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = mup::parseJsonGuarded (c.text);
        ASSERT_FALSE (parsed.isVoid());
        EXPECT_EQ (juce::JSON::toString (parsed, true).toStdString(),
                   juce::JSON::toString (juce::JSON::parse (juce::String::fromUTF8 (c.json)), true).toStdString());
    }
}

TEST (GuardedJson, RefusesWhatTheFrameworkWouldMisread)
{
    // After a minus the framework takes any character as the first digit: a quote then opens no
    // text, a bracket closes nothing, and letters count as huge digits.
    const std::string deep (100000, '[');
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "a letter as the first digit", "[-z999999999999999999]" },
        { "a quote after a minus", "[-\"," + deep },
        { "a single quote after a minus", "[-'," + deep },
        { "brackets closed only for the guard", "[-],-],-],-],-],-],-]," + deep },
        { "a minus at the end", "[-" },
        { "a minus and white space at the end", "[1, - \n" },
        { "UTF-16 whose characters hide a quote byte", utf16 (u"[\"\u2122\"," + u16 (deep)) },
        { "UTF-16 nested too deeply", utf16 (u16 (deep)) },
        { "nested too deeply", deep + std::string (100000, ']') },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (mup::parseJsonGuarded (c.text).isVoid());
    }
}

TEST (GuardedJson, ReadsAllOfTheTextOrNothing)
{
    // The framework's reader stops after the first value and decodes text that is not UTF-8 as
    // another encoding: either way the file as read differs from the file on disk.
    const struct
    {
        const char* name;
        std::string text;
        bool read;
    } cases[] = {
        { "text after the object", R"({"volume":12}, "legato":false})", false },
        { "a second object", R"({"volume":12} {"legato":false})", false },
        { "a closing brace too many", R"({"volume":12}})", false },
        { "text after an array", "[1] x", false },
        { "a NUL byte after the object", std::string ("{\"volume\":12}\0", 14), false },
        { "a NUL byte before the object", std::string ("\0{\"volume\":12}", 14), false },
        { "a byte that is not UTF-8", "{\"font\": \"Noto Sans \xe6\x97\xa5\xe6\x9c\xac\", \"x\": \"caf\xe9\"}", false },
        { "a truncated UTF-8 sequence", "{\"x\": \"\xe6\x97\"}", false },
        { "UTF-16, little-endian", utf16 (u"{\"a\": -1}"), false },
        { "UTF-16, big-endian", utf16 (u"{\"a\": -1}", true), false },
        { "the object alone", R"({"volume":12})", true },
        { "white space around the object", " \n{\"volume\":12}\r\n ", true },
        { "brackets and braces inside texts after it", R"({"a": "}]"} )", true },
        { "UTF-8 in another script", "{\"font\": \"Noto Sans \xe6\x97\xa5\xe6\x9c\xac\"}", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (mup::parseJsonGuarded (c.text).isObject(), c.read);
    }
}

TEST (GuardedJson, NeverReadsPastTheEndOfItsBytes)
{
    // Each text ends where a page ends and the next page cannot be read, so a reader that looks
    // one byte past the text stops the test.
    const auto pageSize = (std::size_t)::sysconf (_SC_PAGESIZE);
    auto* pages = static_cast<char*> (::mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE (pages, MAP_FAILED);
    ASSERT_EQ (::mprotect (pages + pageSize, pageSize, PROT_NONE), 0);

    const struct
    {
        const char* name;
        std::string bytes;
        bool object;
    } cases[] = {
        { "only a UTF-8 byte-order mark", "\xef\xbb\xbf", false },
        { "a byte-order mark and a space", "\xef\xbb\xbf ", false },
        { "a byte-order mark and an object", "\xef\xbb\xbf{}", true },
        { "only a UTF-16 byte-order mark", "\xff\xfe", false },
        { "a UTF-16 byte-order mark and one byte", "\xfe\xff{", false },
        { "one byte", "{", false },
        { "an object", "{}", true },
        { "a lead byte at the end", "{\"a\":\"\xe6", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        char* start = pages + pageSize - c.bytes.size();
        std::memcpy (start, c.bytes.data(), c.bytes.size());
        EXPECT_EQ (mup::parseJsonGuarded (std::string_view (start, c.bytes.size())).isObject(), c.object);
    }
    ::munmap (pages, 2 * pageSize);
}
