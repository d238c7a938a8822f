// The small JSON module: documents accepted and rejected, numbers, texts, hostile input, the
// writers and the typed member readers.
#include "persistence/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

using mup::JsonParser;
using mup::JsonValue;
using Type = mup::JsonValue::Type;

namespace
{
// Runs a fresh parser over the whole text. The result is whether parse accepted it, and out only
// holds a meaningful value when it returns true.
bool parseText (const std::string& text, JsonValue& out)
{
    JsonParser parser (text);
    return parser.parse (out);
}

// Parses text and records a test failure naming the text if it is refused, so callers can inspect
// the value at once. After a refusal they get the value as the parser left it.
JsonValue parsedJson (const std::string& text)
{
    JsonValue value;
    EXPECT_TRUE (parseText (text, value)) << text;
    return value;
}

// Builds levels copies of open, then inner, then levels copies of close: nested (2, "[", "1", "]")
// gives "[[1]]". With an empty close the text never closes, which the million-object case relies
// on.
std::string nested (int levels, const std::string& open, const std::string& inner, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}
} // namespace

// A document is accepted only when one complete value, with nothing but white space around it,
// fills the whole text.
TEST (JsonParser, AcceptsAndRejectsWholeDocuments)
{
    struct Case
    {
        std::string text;
        bool accepted;
    };
    // Each refused case fails for one reason: trailing bytes, an empty or blank text, a trailing
    // or leading comma, a missing comma or colon, an unquoted key, a misspelt literal, or a value
    // cut short. Bare scalars such as a quoted text or 42 count as whole documents.
    const Case cases[] = {
        { " \t\r\n{} \n", true },
        { "{} x", false },
        { "{}}", false },
        { "", false },
        { " \n ", false },
        { "[ \t\n\r ]", true },
        { "{\"a\":1,}", false },
        { "[1,]", false },
        { "[1 2]", false },
        { "{\"a\":1 \"b\":2}", false },
        { "{\"a\" 1}", false },
        { "{a:1}", false },
        { "{,}", false },
        { "[,1]", false },
        { "{\"a\":[1,{\"b\":null}],\"c\":\"d\"}", true },
        { "{ \"a\" : true , \"b\" : false }", true },
        { "tru", false },
        { "nul", false },
        { "nulll", false },
        { "\"text\"", true },
        { "42", true },
        { "x", false },
        { "{\"a\":}", false },
        { "[", false },
        { "]", false },
        { "{\"a\"", false },
        { "{\"a\":1", false },
        { "\"open", false },
    };

    for (const auto& c : cases)
    {
        JsonValue value;
        EXPECT_EQ (parseText (c.text, value), c.accepted) << "text: " << c.text;
    }
}

TEST (JsonParser, EmptyContainersAndOrderOfMembers)
{
    EXPECT_EQ (parsedJson ("[ \n ]").type, Type::Array);
    EXPECT_TRUE (parsedJson ("[ \n ]").elements.empty());
    EXPECT_EQ (parsedJson ("{}").type, Type::Object);

    // Duplicate keys are kept as separate members in file order rather than merged, so members
    // holds three pairs with both "a" entries. Which duplicate wins is left to the readers, and
    // jsonInt and the others take the first.
    const auto doc = parsedJson ("{\"z\":1,\"a\":[true,null,\"s\"],\"a\":2}");
    ASSERT_EQ (doc.members.size(), 3u);
    EXPECT_EQ (doc.members[0].first, "z");
    EXPECT_EQ (doc.members[1].first, "a");
    EXPECT_EQ (doc.members[2].first, "a");
    ASSERT_EQ (doc.members[1].second.elements.size(), 3u);
    EXPECT_EQ (doc.members[1].second.elements[0].type, Type::Bool);
    EXPECT_EQ (doc.members[1].second.elements[1].type, Type::Null);
    EXPECT_EQ (doc.members[1].second.elements[2].stringValue, "s");
    EXPECT_EQ (doc.members[2].second.intValue, 2);
}

// Each token goes through parseValue alone. The test checks the type, both numeric fields, and
// that pos ends exactly at the token's end.
TEST (JsonParser, NumberTokens)
{
    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();

    struct Case
    {
        std::string token;
        Type type;
        std::int64_t intValue;
        double doubleValue;
    };
    // The number reader is lenient. A leading plus and leading zeros are accepted, and the type is
    // Double whenever the token holds a dot or an exponent letter. The whole run of number-like
    // bytes is taken even when only a prefix is a number: "1.2.3" gives 1.2 and "1-2" gives 1. A
    // Double's intValue is its truncation toward zero, so -2.9 gives -2. Values outside the double
    // or int64 range give zero in both fields.
    const Case cases[] = {
        { "0", Type::Int, 0, 0.0 },
        { "-7", Type::Int, -7, -7.0 },
        { "+5", Type::Int, 5, 5.0 },
        { "007", Type::Int, 7, 7.0 },
        { "2.5", Type::Double, 2, 2.5 },
        { "-2.9", Type::Double, -2, -2.9 },
        { "1E2", Type::Double, 100, 100.0 },
        { "1.2.3", Type::Double, 1, 1.2 },
        { "1-2", Type::Int, 1, 1.0 },
        { "1e", Type::Double, 1, 1.0 },
        { ".5", Type::Double, 0, 0.5 },
        // No number at all: zero with the type the token's bytes choose.
        { "-", Type::Int, 0, 0.0 },
        { "+", Type::Int, 0, 0.0 },
        { "+-5", Type::Int, 0, 0.0 },
        { "--5", Type::Int, 0, 0.0 },
        { ".e", Type::Double, 0, 0.0 },
        { "e5", Type::Double, 0, 0.0 },
        // Out of range: zero, never undefined behaviour.
        { "1e999", Type::Double, 0, 0.0 },
        { "-1e999", Type::Double, 0, 0.0 },
        { "1e99999999999999999999999", Type::Double, 0, 0.0 },
        { "9223372036854775808", Type::Int, 0, 0.0 },
        { "-9223372036854775809", Type::Int, 0, 0.0 },
        { std::string (400, '9'), Type::Int, 0, 0.0 },
        { std::string (400, '9') + ".5", Type::Double, 0, 0.0 },
        { "1e-999", Type::Double, 0, 0.0 },
        // In range but far beyond an integer: the truncation saturates.
        { "1e300", Type::Double, int64Max, 1e300 },
        { "-1e300", Type::Double, int64Min, -1e300 },
        { "9223372036854775807", Type::Int, int64Max, (double) int64Max },
        { "-9223372036854775808", Type::Int, int64Min, (double) int64Min },
        { "0." + std::string (400, '0') + "1", Type::Double, 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        // Only the first 40 characters are traced, since some tokens are 400 digits long.
        SCOPED_TRACE ("token " + c.token.substr (0, 40));
        JsonValue value;
        JsonParser parser (c.token);
        // parseValue reads one value without the whole-document check, so pos shows how far
        // reading the token went.
        ASSERT_TRUE (parser.parseValue (value));
        // Every token, even one with no number in it, must be consumed entirely, so a malformed
        // number never leaves bytes behind for the next token to start from.
        EXPECT_EQ (parser.pos, c.token.size());
        EXPECT_EQ (value.type, c.type);
        EXPECT_EQ (value.intValue, c.intValue);
        EXPECT_DOUBLE_EQ (value.doubleValue, c.doubleValue);
    }
}

// Covers the simple escapes, raw bytes kept as they are, and texts refused for a bad escape, a NUL
// byte, or a missing closing quote.
TEST (JsonParser, Texts)
{
    using namespace std::string_literals;
    struct Case
    {
        std::string quoted;
        bool accepted;
        std::string text;
    };
    // Raw control bytes such as a line feed or 0x01 are accepted unescaped, unlike strict JSON,
    // and multi-byte UTF-8 passes through byte for byte. A raw NUL is refused; its literal uses
    // the s suffix so the string keeps the NUL and the bytes after it.
    const Case cases[] = {
        { R"("plain")", true, "plain" },
        { R"("")", true, "" },
        { R"("q\"b\\s\/")", true, "q\"b\\s/" },
        { R"("\b\f\n\r\t")", true, "\b\f\n\r\t" },
        { "\"line\nfeed\"", true, "line\nfeed" },
        { "\"\x01\x7f\"", true, "\x01\x7f" },
        { "\"\xe2\x99\xad \xf0\x9d\x84\x9e\"", true, "\xe2\x99\xad \xf0\x9d\x84\x9e" },
        { "\"nul\0inside\""s, false, "" },
        { R"("\q")", false, "" },
        { R"("\u12")", false, "" },
        { R"("\u12)", false, "" },
        { R"("ends with backslash\)", false, "" },
        { R"("no closing quote)", false, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.quoted);
        JsonValue value;
        // An ASSERT inside the loop returns from the whole test, so one mismatched acceptance
        // stops the remaining cases instead of reporting each one.
        ASSERT_EQ (parseText (c.quoted, value), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (value.type, Type::String);
            EXPECT_EQ (value.stringValue, c.text);
        }
    }
}

TEST (JsonParser, UnicodeEscapesGiveTheirCharacters)
{
    // Other JSON writers spell every character outside ASCII this way; half a character kept
    // would make the next save write a byte that is no UTF-8, and the whole file would be refused.
    using namespace std::string_literals;
    struct Case
    {
        const char* what;
        std::string quoted;
        bool accepted;
        std::string text;
    };
    const Case cases[] = {
        { "two bytes", R"("Caf\u00e9 bass")", true, "Caf\xc3\xa9 bass" },
        { "upper-case digits", R"("\u00C9\u266D")", true, "\xc3\x89\xe2\x99\xad" },
        { "ASCII and a control character", R"("\u0041\u0001")", true, "A\x01" },
        { "the last character before the surrogates", R"("\ud7ff")", true, "\xed\x9f\xbf" },
        { "the first character after them", R"("\ue000")", true, "\xee\x80\x80" },
        { "a surrogate pair", R"("\ud83c\udfb9!")", true, "\xf0\x9f\x8e\xb9!" },
        { "the highest pair", R"("\uDBFF\uDFFF")", true, "\xf4\x8f\xbf\xbf" },
        { "a letter among the digits", "\"Caf\\u00e\xc3\xa9 bass\"", false, "" },
        { "not hexadecimal", R"("\uZZZZ!")", false, "" },
        { "three digits and the quote", R"("\u123")", false, "" },
        { "a lone high surrogate", R"("\ud83c!")", false, "" },
        { "a lone high surrogate at the end", R"("\ud83c")", false, "" },
        { "a high surrogate before another escape", R"("\ud83c\n")", false, "" },
        { "a high surrogate before a character", R"("\ud83c\u0041")", false, "" },
        { "two high surrogates", R"("\ud83c\ud83c")", false, "" },
        { "a lone low surrogate", R"("\udfb9")", false, "" },
        { "a pair the wrong way round", R"("\udfb9\ud83c")", false, "" },
        { "a pair cut short", R"("\ud83c\udfb")", false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        JsonParser parser (c.quoted);
        JsonValue value;
        ASSERT_EQ (parser.parse (value), c.accepted);
        EXPECT_EQ (parser.brokenEscape, ! c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (value.stringValue, c.text);
        }
    }

    // Other malformed texts are no broken escape.
    for (const std::string text : { R"("\q")", R"("no closing quote)", R"({"a" 1})", R"("a\u0000b")" })
    {
        JsonParser parser (text);
        JsonValue value;
        EXPECT_FALSE (parser.parse (value));
        EXPECT_FALSE (parser.brokenEscape) << text;
    }
}

TEST (JsonParser, ANulInATextIsRefusedAndSaidToBeOne)
{
    // The program's texts end at a NUL: a name holding one would show cut short, and the rest
    // would be written back behind it. Other control characters are kept.
    using namespace std::string_literals;
    // A NUL is refused whether escaped or raw, in a key as well as in a value, and also when it
    // sits deep inside an array of objects.
    const std::string texts[] = {
        R"("Bass\u0000Evil")",
        "\"Bass\0Evil\""s,
        R"({"name\u0000": "x"})",
        R"({"presets": [{"name": "ok"}, {"name": "\u0000"}]})",
    };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        JsonParser parser (text);
        JsonValue value;
        EXPECT_FALSE (parser.parse (value));
        // nulInText tells the caller that the refusal came from a NUL. In none of these texts is
        // it set together with brokenEscape.
        EXPECT_TRUE (parser.nulInText);
        EXPECT_FALSE (parser.brokenEscape);
    }

    // Other control characters, other bad escapes and a cut-off array all leave nulInText false.
    // The result of parse is not checked because some of these texts are accepted.
    for (const std::string text : { R"("\u0001")", "\"\x01\"", R"("\q")", R"("\u12")", "[1, 2" })
    {
        SCOPED_TRACE (text);
        JsonParser parser (text);
        JsonValue value;
        parser.parse (value);
        EXPECT_FALSE (parser.nulInText);
    }
}

// kMaxDepth bounds nesting for arrays, objects and a mix of both: exactly kMaxDepth levels are
// accepted and one more is refused.
TEST (JsonParser, NestingIsBoundedForHostileInput)
{
    constexpr int limit = JsonParser::kMaxDepth;
    struct Case
    {
        std::string name;
        std::string text;
        bool accepted;
    };
    // The mixed case repeats an array holding an object (limit + 1) / 2 times, two levels each,
    // with the inner [] as one more level. The depth is therefore 2n + 1, at least limit + 1: for
    // a limit of 64 that is 32 pairs, giving 65 levels. The million-level texts never close, so
    // they would be refused anyway; they check that the refusal comes without descending a million
    // levels.
    const Case cases[] = {
        { "arrays at the limit", nested (limit, "[", "1", "]"), true },
        { "arrays past the limit", nested (limit + 1, "[", "1", "]"), false },
        { "objects at the limit", nested (limit, "{\"a\":", "1", "}"), true },
        { "objects past the limit", nested (limit + 1, "{\"a\":", "1", "}"), false },
        { "mixed past the limit", nested ((limit + 1) / 2, "[{\"k\":", "[]", "}]"), false },
        { "a million open brackets", std::string (1000000, '['), false },
        { "a million open objects", nested (1000000, "{\"a\":", "", ""), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        JsonValue value;
        EXPECT_EQ (parseText (c.text, value), c.accepted);
    }

    // Nesting that closes does not count against later siblings.
    const auto deepest = nested (limit - 1, "[", "", "]");
    const auto siblings = nested (1, "[", deepest + "," + deepest, "]");
    JsonValue value;
    EXPECT_TRUE (parseText (siblings, value));
}

// Every proper prefix of a valid document must be refused, from the empty text to one byte short.
// The document holds escapes, a surrogate pair, negative and fractional numbers and literals, so
// the cuts land inside each kind of token.
TEST (JsonParser, EveryTruncationOfADocumentIsRejected)
{
    const std::string doc =
        R"({"version":1,"name":"My \"Set\" \u00e9\ud83c\udfb9","slots":[{"root":"C","quality":"maj7","octave":3},)"
        R"({"root":"F#","quality":"m7b5","octave":-1,"gain":0.349999994,"on":true,"x":null}]})";
    JsonValue whole;
    ASSERT_TRUE (parseText (doc, whole));

    // length stays below size, so the whole document, already accepted above, is left out.
    for (std::size_t length = 0; length < doc.size(); ++length)
    {
        JsonValue value;
        EXPECT_FALSE (parseText (doc.substr (0, length), value)) << "length " << length;
    }
}

TEST (JsonParser, RandomDamageNeverBreaksTheReader)
{
    // Run under the sanitizers this shows the reader stays inside its input for any bytes.
    const std::string doc =
        R"({"a":[1,2.5e3,-7,"t\"x\\u00e9"],"b":{"c":true,"d":null,"e":[[[]]]},"f":"\u0041"})";
    // Edits draw from bytes that matter to the grammar, plus a control byte and 0xff. Damage
    // therefore tends to form near-valid tokens rather than plain noise.
    const std::string alphabet = "{}[]\",:\\-+.eE0123456789 \tntrufals\x01\xff";
    // A fixed seed keeps the 20000 damaged texts the same in every run, so a failure can be
    // reproduced.
    std::mt19937 random (20240611u);

    for (int round = 0; round < 20000; ++round)
    {
        std::string text = doc;
        // Each round makes one to four edits. Each edit picks a position and replaces the byte
        // there, erases up to eight bytes from it, or inserts a byte before it. The edits stop
        // early if the text becomes empty.
        const int edits = 1 + (int) (random() % 4);
        for (int e = 0; e < edits && ! text.empty(); ++e)
        {
            const auto at = random() % text.size();
            switch (random() % 3)
            {
                case 0: text[at] = alphabet[random() % alphabet.size()]; break;
                // std::string::erase removes only up to the end of the text, so a count that runs
                // past it just shortens the text.
                case 1: text.erase (at, 1 + random() % 8); break;
                default: text.insert (at, 1, alphabet[random() % alphabet.size()]); break;
            }
        }

        JsonValue value;
        JsonParser parser (text);
        // An accepted text must have been consumed to its end, and a refused one must leave pos no
        // further than the end.
        if (parser.parse (value))
            EXPECT_EQ (parser.pos, text.size()) << text;
        else
            EXPECT_LE (parser.pos, text.size()) << text;
    }
}

// appendInt and appendFloat add to what out already holds. Starting from "x" shows that nothing is
// replaced.
TEST (JsonWriter, IntegersAndFloats)
{
    using namespace std::string_literals;
    const std::pair<std::int64_t, const char*> ints[] = {
        { 0, "0" },
        { 42, "42" },
        { -1, "-1" },
        { std::numeric_limits<std::int64_t>::max(), "9223372036854775807" },
        { std::numeric_limits<std::int64_t>::min(), "-9223372036854775808" },
    };
    for (const auto& [value, text] : ints)
    {
        std::string out = "x";
        mup::appendInt (out, value);
        EXPECT_EQ (out, "x"s + text);
    }

    // Floats are written with nine significant digits, enough for any float to read back exactly.
    // Trailing zeros are dropped, and large or tiny values use exponent form. NaN and both
    // infinities become null so the document stays valid JSON.
    const std::pair<float, const char*> floats[] = {
        { 0.5f, "0.5" },
        { 1.0f, "1" },
        { 150.0f, "150" },
        { 0.1f, "0.100000001" },
        { 0.35f, "0.349999994" },
        { 0.005f, "0.00499999989" },
        { 0.00001f, "9.99999975e-06" },
        { -2.0f, "-2" },
        { 1.0e9f, "1e+09" },
        { std::numeric_limits<float>::quiet_NaN(), "null" },
        { std::numeric_limits<float>::infinity(), "null" },
        { -std::numeric_limits<float>::infinity(), "null" },
    };
    for (const auto& [value, text] : floats)
    {
        std::string out = "x";
        mup::appendFloat (out, value);
        EXPECT_EQ (out, "x"s + text);
    }
}

TEST (JsonWriter, EscapedTexts)
{
    // Only the quote, the backslash, tab, line feed and carriage return get escapes. Other control
    // bytes such as 0x01 and 0x1f are written raw, which the parser accepts. Each byte that
    // belongs to no character is replaced on its own: the two-byte cut sequence gives two
    // replacements and the three-byte surrogate encoding gives three.
    const std::pair<std::string, std::string> cases[] = {
        { "plain", R"("plain")" },
        { "q\"b\\", R"("q\"b\\")" },
        { "tab\tlf\ncr\r", R"("tab\tlf\ncr\r")" },
        { "\x01 and \x1f", "\"\x01 and \x1f\"" },
        { "\xe2\x99\xad", "\"\xe2\x99\xad\"" },
        // A NUL is left out, as the other writers leave it out: the reader refuses a text holding one.
        { std::string ("nul\0", 4) + "s", R"("nuls")" },
        // Bytes that belong to no character become U+FFFD: the reader refuses text that is no UTF-8.
        { "caf\xe9 \xff", "\"caf\xef\xbf\xbd \xef\xbf\xbd\"" },
        { "cut \xe2\x99", "\"cut \xef\xbf\xbd\xef\xbf\xbd\"" },
        { "surrogate \xed\xa0\xbc", "\"surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"" },
    };
    for (const auto& [text, expected] : cases)
    {
        // Starting from "[" shows that the escaped text, with its quotes, goes after the existing
        // content.
        std::string out = "[";
        mup::appendEscaped (out, text);
        EXPECT_EQ (out, "[" + expected);
    }
}

TEST (JsonWriter, WrittenDocumentsReadBackExactly)
{
    std::mt19937 random (7u);
    std::uniform_real_distribution<float> anyFloat (-1.0e6f, 1.0e6f);
    // The fixed floats cover both zeros, a tiny value, values near the float maximum, the smallest
    // normal float and 0.1. The random ones are scaled by ten to a power from -20 to 19 so they
    // spread over about forty decades.
    std::vector<float> floats { 0.0f, -0.0f, 1.0e-30f, 3.4e38f, -3.4e38f, 1.17549435e-38f, 0.1f };
    for (int i = 0; i < 2000; ++i)
        floats.push_back (anyFloat (random) * std::pow (10.0f, (float) ((int) (random() % 40) - 20)));

    const std::string texts[] = { "", "say \"hi\"", "back\\slash", "tab\t\n\r", "\xe2\x99\xad\x01" };

    std::string doc = "{\"f\":[";
    for (std::size_t i = 0; i < floats.size(); ++i)
    {
        if (i > 0)
            doc += ',';
        mup::appendFloat (doc, floats[i]);
    }
    doc += "],\"t\":[";
    for (std::size_t i = 0; i < std::size (texts); ++i)
    {
        if (i > 0)
            doc += ',';
        mup::appendEscaped (doc, texts[i]);
    }
    doc += "],\"i\":";
    mup::appendInt (doc, -1234567890123);
    doc += "}";

    const auto root = parsedJson (doc);
    ASSERT_EQ (root.members.size(), 3u);
    const auto& readFloats = root.members[0].second.elements;
    ASSERT_EQ (readFloats.size(), floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i)
    {
        // jsonFloat only reads members of an object, so each element is placed in a one-member
        // holder. The 12345 fallback would show up as a mismatch if a value were not taken as a
        // number.
        JsonValue holder;
        holder.type = Type::Object;
        holder.members.emplace_back ("v", readFloats[i]);
        const float back = mup::jsonFloat (holder, "v", 12345.0f);
        // Exact equality: the written digits must read back to the same float. -0.0f compares
        // equal to 0.0f, so the sign of zero is not checked here.
        EXPECT_EQ (back, floats[i]);
    }

    const auto& readTexts = root.members[1].second.elements;
    ASSERT_EQ (readTexts.size(), std::size (texts));
    // Every text, including the empty one and one with a raw control byte, must read back exactly
    // as written.
    for (std::size_t i = 0; i < std::size (texts); ++i)
        EXPECT_EQ (readTexts[i].stringValue, texts[i]);

    EXPECT_EQ (root.members[2].second.intValue, -1234567890123);
}

TEST (JsonWriter, NonFiniteFloatsKeepTheDocumentReadable)
{
    std::string doc = "{\"gain\":";
    mup::appendFloat (doc, std::numeric_limits<float>::quiet_NaN());
    doc += ",\"level\":";
    mup::appendFloat (doc, 0.25f);
    doc += "}";

    const auto root = parsedJson (doc);
    // The NaN was written as null, which jsonFloat does not take as a number, so the fallback
    // comes back while the next member still reads.
    EXPECT_EQ (mup::jsonFloat (root, "gain", 0.75f), 0.75f);
    EXPECT_EQ (mup::jsonFloat (root, "level", 0.75f), 0.25f);
}

TEST (JsonReaders, TakeTheFirstMemberAndItsUsableTypes)
{
    const auto doc = parsedJson (R"({
        "int": 4294967297, "big": 1e300, "small": -1e300, "pos": 3.9, "neg": -3.9,
        "two": 2, "zero": 0, "one": 1.0, "yes": true, "no": false, "text": "hello", "nothing": null,
        "list": [1], "object": {"int": 5},
        "dup": 1, "dup": 2, "mixed": "text", "mixed": 5, "wide": 3e40
    })");

    struct IntCase
    {
        const char* key;
        std::int32_t expected;
    };
    // jsonInt truncates doubles toward zero and clamps them to the int32 range. It takes true as 1
    // and false as 0, and falls back for text, null, arrays, objects and missing keys. An integer
    // is not clamped: 4294967297 is 2^32 + 1 and comes back as 1. With duplicate keys the first
    // member wins, so "mixed" falls back because its first member is text.
    const IntCase ints[] = {
        { "int", 1 },
        { "pos", 3 },
        { "neg", -3 },
        { "big", std::numeric_limits<std::int32_t>::max() },
        { "small", std::numeric_limits<std::int32_t>::min() },
        { "yes", 1 },
        { "no", 0 },
        { "text", -99 },
        { "nothing", -99 },
        { "list", -99 },
        { "object", -99 },
        { "missing", -99 },
        { "dup", 1 },
        { "mixed", -99 },
    };
    for (const auto& c : ints)
        EXPECT_EQ (mup::jsonInt (doc, c.key, -99), c.expected) << c.key;

    struct BoolCase
    {
        const char* key;
        bool fallback;
        bool expected;
    };
    // jsonBool takes booleans as they are and integers as nonzero for true. A double such as 1.0
    // is not usable and gives the fallback, as text and missing keys do.
    const BoolCase bools[] = {
        { "yes", false, true },
        { "no", true, false },
        { "two", false, true },
        { "zero", true, false },
        { "one", false, false },
        { "one", true, true },
        { "text", true, true },
        { "missing", false, false },
    };
    for (const auto& c : bools)
        EXPECT_EQ (mup::jsonBool (doc, c.key, c.fallback), c.expected) << c.key;

    struct FloatCase
    {
        const char* key;
        float expected;
    };
    // jsonFloat takes integers and doubles, and clamps a double beyond the float range to plus or
    // minus the float maximum. Unlike jsonInt it does not take booleans.
    const FloatCase floats[] = {
        { "two", 2.0f },
        { "pos", 3.9f },
        { "wide", std::numeric_limits<float>::max() },
        { "small", -std::numeric_limits<float>::max() },
        { "yes", -1.5f },
        { "text", -1.5f },
        { "missing", -1.5f },
    };
    for (const auto& c : floats)
        EXPECT_EQ (mup::jsonFloat (doc, c.key, -1.5f), c.expected) << c.key;

    // jsonString only takes text, and like the other readers it uses the first member with the
    // key.
    EXPECT_EQ (mup::jsonString (doc, "text", "fb"), "hello");
    EXPECT_EQ (mup::jsonString (doc, "two", "fb"), "fb");
    EXPECT_EQ (mup::jsonString (doc, "mixed", "fb"), "text");
    EXPECT_EQ (mup::jsonString (doc, "missing", "fb"), "fb");
}

TEST (JsonReaders, NonObjectsGiveTheFallback)
{
    // Whatever a non-object holds, every reader returns its fallback for any key.
    for (const auto& text : { "[1,2]", "\"a\"", "7", "null" })
    {
        const auto value = parsedJson (text);
        EXPECT_EQ (mup::jsonInt (value, "a", 3), 3);
        EXPECT_EQ (mup::jsonFloat (value, "a", 3.0f), 3.0f);
        EXPECT_EQ (mup::jsonBool (value, "a", true), true);
        EXPECT_EQ (mup::jsonString (value, "a", "x"), "x");
    }
}
