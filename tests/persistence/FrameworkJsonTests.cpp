// The guard in front of the framework's JSON reader: what reaches the reader, and what it refuses
// because the reader would read it differently from the guard.
#include "TextEncodings.h"
#include "persistence/FrameworkJson.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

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
        { "UTF-16, little-endian", utf16 (u"{\"a\": [-1, \"\u00e9\"]}"), "{\"a\": [-1, \"\xc3\xa9\"]}" },
        { "UTF-16, big-endian", utf16 (u"{\"a\": -1}", true), R"({"a": -1})" },
        { "a UTF-8 byte-order mark", "\xef\xbb\xbf[1]", "[1]" },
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
