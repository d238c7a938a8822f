// The program's own small JSON module, which reads and writes the preset files (the two libraries,
// single ".mupc" presets and the sound kept in the preferences): a value tree, a recursive-descent
// reader that accepts a little more than strict JSON, compact writers and typed member readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mup
{

struct JsonMember;

/** One node of a parsed document. Object members keep file order, duplicates included. */
struct JsonValue
{
    enum class Type : std::int32_t
    {
        Null = 0,
        Bool = 1,
        Int = 2,
        Double = 3,
        String = 4,
        Array = 5,
        Object = 6
    };

    Type type = Type::Null;
    bool boolValue = false;
    std::int64_t intValue = 0; // for a Double: the value truncated toward zero, saturated
    double doubleValue = 0.0;  // for an Int: the integer as a double
    std::string stringValue;
    std::vector<JsonValue> elements;
    std::vector<JsonMember> members;
};

/** One member of an object, with a pair's names for its halves. A class of its own rather than a
    std::pair: a pair of a still incomplete JsonValue does not compile everywhere. */
struct JsonMember
{
    JsonMember() = default;
    JsonMember (std::string name, JsonValue value)
        : first (std::move (name))
        , second (std::move (value))
    {}

    std::string first; // the name
    JsonValue second;
};

/** Reads one document from UTF-8 text. A \uXXXX escape gives its character in UTF-8 (a surrogate
    pair gives the one character it encodes); a text holding a NUL is refused. Every member returns
    false on malformed input and never throws; on failure `pos` is where reading stopped and the
    value holds whatever was read so far. The text must outlive the parser. */
struct JsonParser
{
    /** Arrays and objects nested deeper than this are rejected, so a hostile file cannot
        exhaust the stack. Preset files nest three or four levels. */
    static constexpr int kMaxDepth = 256;

    explicit JsonParser (std::string_view textToRead) noexcept
        : text (textToRead)
    {}

    std::string_view text;
    std::size_t pos = 0;
    int depth = 0;
    /** Set when reading failed at a \u escape that names no character: fewer than four
        hexadecimal digits, or half of a surrogate pair. */
    bool brokenEscape = false;
    /** Set when reading failed at a NUL in a text, written as \u0000 or as the byte itself: the
        program's texts end at a NUL, so the text would show cut short and be written back with
        what followed it hidden. */
    bool nulInText = false;

    /** The whole document: one value with optional whitespace around it and nothing else, in
        text that is UTF-8 throughout. */
    bool parse (JsonValue& out);
    bool parseValue (JsonValue& out);
    bool parseObject (JsonValue& out);
    bool parseArray (JsonValue& out);
    bool parseString (std::string& out);
    bool parseBool (JsonValue& out);
    bool parseNull (JsonValue& out);
    bool parseNumber (JsonValue& out);
    void skipWs() noexcept;
    bool match (char c) noexcept;
};

/** Appends `text` quoted; escapes only tab, line feed, carriage return, quote and backslash.
    A byte that belongs to no UTF-8 character is written as U+FFFD, so the document stays UTF-8,
    and a NUL is left out: its reader refuses a document that is not UTF-8 and a text holding a
    NUL. */
void appendEscaped (std::string& out, std::string_view text);

/** Appends the plain decimal form. */
void appendInt (std::string& out, std::int64_t value);

/** Appends true or false. */
void appendBool (std::string& out, bool value);

/** Appends the value with nine significant digits (enough to read back the same float).
    NaN and infinities are written as null, so the document stays readable and the member
    readers fall back to their defaults. */
void appendFloat (std::string& out, float value);

/** The character of a \u escape whose four hexadecimal digits start at `at`; a high surrogate
    is joined with the \u escape of the low surrogate that must follow it. The number of bytes
    read from `at` (4, or 10 for a pair), or 0, leaving `character` alone, when the escape names no
    character. */
std::size_t decodeUnicodeEscape (std::string_view text, std::size_t at, char32_t& character) noexcept;

/** The first member named `key` of an object, or null when there is none. */
const JsonValue* firstMember (const JsonValue& value, std::string_view key) noexcept;

/** Typed readers of the first member named `key`; the fallback when there is none or its type
    does not fit. Out-of-range numbers saturate instead of overflowing. */
std::int32_t jsonInt (const JsonValue& value, std::string_view key, std::int32_t fallback);
float jsonFloat (const JsonValue& value, std::string_view key, float fallback);
std::string jsonString (const JsonValue& value, std::string_view key, const std::string& fallback);
bool jsonBool (const JsonValue& value, std::string_view key, bool fallback);

} // namespace mup
