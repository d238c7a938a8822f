// The small JSON reader and writer used by the preset files.
#include "persistence/Json.h"

#include "persistence/Utf8.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace mup
{
namespace
{
// Only the four white-space characters JSON allows. Unlike std::isspace, this does not depend on
// the locale and does not accept \v or \f.
bool isWhitespace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A byte that may appear anywhere in a number token. parseNumber scans a greedy run of these and
// leaves checking the grammar to the converters.
bool isNumberByte (char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Reads the longest valid prefix of `token` (an optional sign, then the number) the way the C
// conversions do, but without locale or undefined behaviour: no number, or a value out of range,
// gives nothing.
struct SignedBody
{
    bool negative = false;
    std::string_view body;
};

// Removes at most one leading sign, so "+5" gives a positive body of "5", and "--5" gives a
// negative body of "-5".
SignedBody splitSign (std::string_view token) noexcept
{
    SignedBody result;
    if (! token.empty() && (token.front() == '-' || token.front() == '+'))
    {
        result.negative = token.front() == '-';
        token.remove_prefix (1);
    }
    result.body = token;
    return result;
}

// Reads the magnitude as unsigned 64 bits, so the one extra negative value fits. For example,
// "-9223372036854775808" is accepted while "9223372036854775808" is refused. from_chars stops at
// the first non-digit, so "12-3" reads as 12.
bool readInteger (std::string_view token, std::int64_t& out) noexcept
{
    const auto [negative, body] = splitSign (token);
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars (body.data(), body.data() + body.size(), magnitude);
    if (error != std::errc() || end == body.data())
        return false;

    constexpr auto maxPositive = (std::uint64_t) std::numeric_limits<std::int64_t>::max();
    if (negative)
    {
        if (magnitude > maxPositive + 1)
            return false;
        // Two's complement negation of the magnitude, done unsigned so INT64_MIN needs no overflow.
        out = (std::int64_t) (0 - magnitude);
        return true;
    }

    if (magnitude > maxPositive)
        return false;
    out = (std::int64_t) magnitude;
    return true;
}

// from_chars reports result_out_of_range for a value beyond a double, so "1e999" gives false. The
// isfinite check also refuses any infinity that does get through.
bool readDouble (std::string_view token, double& out) noexcept
{
    const auto [negative, body] = splitSign (token);
    // from_chars takes no sign of its own here; a second sign (as in "+-5") is no number at all.
    if (body.empty() || body.front() == '-' || body.front() == '+')
        return false;

    double magnitude = 0.0;
    const auto [end, error] = std::from_chars (body.data(), body.data() + body.size(), magnitude,
                                               std::chars_format::general);
    if (error != std::errc() || end == body.data() || ! std::isfinite (magnitude))
        return false;

    out = negative ? -magnitude : magnitude;
    return true;
}

// Truncates toward zero and saturates instead of invoking undefined behaviour. For std::int32_t:
// 1.9 gives 1, NaN gives 0, 3e9 reaches 2147483648 or above and gives 2147483647, and -3e9 gives
// the minimum.
template <typename Int>
Int truncateSaturated (double value) noexcept
{
    // The limits of a signed integer type are -2^n and 2^n - 1; both 2^n bounds are exact doubles.
    constexpr auto lowest = (double) std::numeric_limits<Int>::min();
    constexpr auto beyondHighest = -lowest;
    if (std::isnan (value))
        return 0;
    if (value < lowest)
        return std::numeric_limits<Int>::min();
    if (value >= beyondHighest)
        return std::numeric_limits<Int>::max();
    return (Int) value;
}

// Counts one level of array or object nesting for as long as it lives.
class DepthGuard
{
public:
    // The increment happens before tooDeep is asked and the destructor undoes it on every return
    // path, so depth always equals the number of arrays and objects currently open.
    explicit DepthGuard (int& depthToCount) noexcept
        : depth (depthToCount)
    {
        ++depth;
    }
    ~DepthGuard() { --depth; }
    DepthGuard (const DepthGuard&) = delete;
    DepthGuard& operator= (const DepthGuard&) = delete;

    bool tooDeep() const noexcept { return depth > JsonParser::kMaxDepth; }

private:
    int& depth;
};

// Four hexadecimal digits at `at`, or nothing.
bool readHex4 (std::string_view text, std::size_t at, char32_t& value) noexcept
{
    if (at > text.size() || text.size() - at < 4)
        return false;
    value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
    {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return false;
        value = (value << 4) | (char32_t) digit;
    }
    return true;
}
} // namespace

std::size_t decodeUnicodeEscape (std::string_view text, std::size_t at, char32_t& character) noexcept
{
    char32_t first = 0;
    if (! readHex4 (text, at, first))
        return 0;
    if (first < 0xD800 || first > 0xDFFF)
    {
        character = first;
        return 4;
    }

    // A high surrogate and the low one after it encode one character beyond U+FFFF.
    char32_t second = 0;
    if (first > 0xDBFF || text.substr (at + 4, 2) != "\\u" || ! readHex4 (text, at + 6, second)
        || second < 0xDC00 || second > 0xDFFF)
        return 0;
    character = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    return 10;
}

// A linear search that returns the first member with that name, so when a key is duplicated the
// earlier value wins.
const JsonValue* firstMember (const JsonValue& value, std::string_view key) noexcept
{
    for (const auto& [name, member] : value.members)
        if (name == key)
            return &member;
    return nullptr;
}

//==============================================================================
void JsonParser::skipWs() noexcept
{
    while (pos < text.size() && isWhitespace (text[pos]))
        ++pos;
}

bool JsonParser::match (char c) noexcept
{
    if (pos < text.size() && text[pos] == c)
    {
        ++pos;
        return true;
    }
    return false;
}

// The whole text must be one value. Anything but white space after it makes parse false, even
// though `out` already holds that value.
bool JsonParser::parse (JsonValue& out)
{
    // Text in another encoding would be taken byte for byte and written back changed.
    if (! isValidUtf8 (text))
        return false;
    skipWs();
    if (! parseValue (out))
        return false;
    skipWs();
    return pos == text.size();
}

bool JsonParser::parseValue (JsonValue& out)
{
    skipWs();
    if (pos >= text.size())
        return false;

    // Anything not recognised by its first byte goes to parseNumber, which fails when the byte is
    // not a number byte (for example '}' or a stray letter).
    switch (text[pos])
    {
        case 'n':
            return parseNull (out);
        case 't':
        case 'f':
            return parseBool (out);
        case '{':
            return parseObject (out);
        case '[':
            return parseArray (out);
        case '"':
            out.type = JsonValue::Type::String;
            return parseString (out.stringValue);
        default:
            return parseNumber (out);
    }
}

// substr clamps at the end of the text, so a short tail such as "nu" simply fails to match.
bool JsonParser::parseNull (JsonValue& out)
{
    if (text.substr (pos, 4) != "null")
        return false;
    out.type = JsonValue::Type::Null;
    pos += 4;
    return true;
}

bool JsonParser::parseBool (JsonValue& out)
{
    if (text.substr (pos, 4) == "true")
    {
        out.type = JsonValue::Type::Bool;
        out.boolValue = true;
        pos += 4;
        return true;
    }
    if (text.substr (pos, 5) == "false")
    {
        out.type = JsonValue::Type::Bool;
        out.boolValue = false;
        pos += 5;
        return true;
    }
    return false;
}

// A trailing comma is refused because the next key must start with '"'. On failure, `out` keeps
// the members read so far, including the half-read last one.
bool JsonParser::parseObject (JsonValue& out)
{
    DepthGuard level (depth);
    if (level.tooDeep() || ! match ('{'))
        return false;
    out.type = JsonValue::Type::Object;

    skipWs();
    if (match ('}'))
        return true;

    for (;;)
    {
        skipWs();
        auto& member = out.members.emplace_back();
        if (! parseString (member.first))
            return false;
        skipWs();
        if (! match (':'))
            return false;
        if (! parseValue (member.second))
            return false;

        skipWs();
        if (match (','))
        {
            skipWs();
            continue;
        }
        return match ('}');
    }
}

// A trailing comma ends up in parseValue at ']', which parseNumber refuses.
bool JsonParser::parseArray (JsonValue& out)
{
    DepthGuard level (depth);
    if (level.tooDeep() || ! match ('['))
        return false;
    out.type = JsonValue::Type::Array;

    skipWs();
    if (match (']'))
        return true;

    for (;;)
    {
        if (! parseValue (out.elements.emplace_back()))
            return false;

        skipWs();
        if (match (','))
        {
            skipWs();
            continue;
        }
        return match (']');
    }
}

// Raw control characters other than NUL are kept as they come. nulInText and brokenEscape tell the
// caller why a string failed; an unknown escape letter fails without setting either flag.
bool JsonParser::parseString (std::string& out)
{
    if (! match ('"'))
        return false;
    out.clear();

    while (pos < text.size())
    {
        const char c = text[pos++];
        if (c == '"')
            return true;

        if (c == '\0')
        {
            nulInText = true;
            return false;
        }
        if (c != '\\')
        {
            out += c;
            continue;
        }

        if (pos >= text.size())
            return false;

        switch (const char escaped = text[pos++])
        {
            case '"':
            case '/':
            case '\\':
                out += escaped;
                break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
            {
                // This program writes none, but other JSON writers spell every character outside
                // ASCII this way. Half a character, kept, would make the file no longer UTF-8.
                char32_t character = 0;
                const auto length = decodeUnicodeEscape (text, pos, character);
                if (length == 0)
                {
                    // Set for bad hex digits and for half of a surrogate pair, both of which
                    // decodeUnicodeEscape reports as length 0.
                    brokenEscape = true;
                    return false;
                }
                if (character == 0)
                {
                    nulInText = true;
                    return false;
                }
                appendUtf8 (out, character);
                pos += length;
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

// A run of number bytes is always accepted as a number. A token that does not convert becomes 0
// instead of failing: "1e999" gives the double 0.0, "99999999999999999999" gives the integer 0,
// and "-" alone gives 0.
bool JsonParser::parseNumber (JsonValue& out)
{
    const auto start = pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        ++pos;

    bool fractional = false;
    while (pos < text.size() && isNumberByte (text[pos]))
    {
        const char c = text[pos++];
        fractional = fractional || c == '.' || c == 'e' || c == 'E';
    }

    if (pos == start)
        return false;

    const auto token = text.substr (start, pos - start);
    if (fractional)
    {
        double value = 0.0;
        out.type = JsonValue::Type::Double;
        out.doubleValue = readDouble (token, value) ? value : 0.0;
        // Both fields are filled for either type, so a reader can use whichever it needs.
        out.intValue = truncateSaturated<std::int64_t> (out.doubleValue);
    }
    else
    {
        std::int64_t value = 0;
        out.type = JsonValue::Type::Int;
        out.intValue = readInteger (token, value) ? value : 0;
        out.doubleValue = (double) out.intValue;
    }
    return true;
}

//==============================================================================
void appendEscaped (std::string& out, std::string_view text)
{
    // Only these five characters are escaped. NUL is dropped because parseString refuses it, and
    // other control characters are written raw, which parseString reads back unchanged.
    out += '"';
    for (const char c : withValidUtf8 (text))
    {
        switch (c)
        {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\0': break;
            default: out += c; break;
        }
    }
    out += '"';
}

void appendInt (std::string& out, std::int64_t value)
{
    // The longest int64 text, "-9223372036854775808", is 20 characters, so 24 bytes always fit.
    char buffer[24];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    out.append (buffer, result.ptr);
}

void appendBool (std::string& out, bool value)
{
    out += value ? "true" : "false";
}

void appendFloat (std::string& out, float value)
{
    // The "null" written here reads back as a Null value, for which jsonFloat returns its
    // fallback.
    if (! std::isfinite (value))
    {
        out += "null";
        return;
    }

    // The same text as printf's "%.9g", without depending on the C locale's decimal point.
    char buffer[32];
    // Nine significant digits are enough for any float to read back as the same float.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value,
                                       std::chars_format::general, 9);
    out.append (buffer, result.ptr);
}

//==============================================================================
std::int32_t jsonInt (const JsonValue& value, std::string_view key, std::int32_t fallback)
{
    const auto* member = firstMember (value, key);
    if (member == nullptr)
        return fallback;

    switch (member->type)
    {
        case JsonValue::Type::Bool: return member->boolValue ? 1 : 0;
        case JsonValue::Type::Int: return (std::int32_t) member->intValue; // the low 32 bits
        case JsonValue::Type::Double: return truncateSaturated<std::int32_t> (member->doubleValue);
        default: return fallback;
    }
}

// Unlike jsonInt, a Bool gives the fallback here. A large Int becomes the nearest float, and a
// Double such as 1e39 is clamped to the largest float.
float jsonFloat (const JsonValue& value, std::string_view key, float fallback)
{
    const auto* member = firstMember (value, key);
    if (member == nullptr)
        return fallback;

    switch (member->type)
    {
        case JsonValue::Type::Int: return (float) member->intValue;
        case JsonValue::Type::Double:
        {
            // A double beyond the float range has no defined conversion; keep the nearest float.
            constexpr auto largest = (double) std::numeric_limits<float>::max();
            const auto d = member->doubleValue;
            return (float) (d > largest ? largest : d < -largest ? -largest
                                                                 : d);
        }
        default: return fallback;
    }
}

// No conversion is done, so the number 5 gives the fallback rather than "5".
std::string jsonString (const JsonValue& value, std::string_view key, const std::string& fallback)
{
    const auto* member = firstMember (value, key);
    if (member == nullptr || member->type != JsonValue::Type::String)
        return fallback;
    return member->stringValue;
}

// A Double, even 1.0, gives the fallback; only a Bool or a nonzero Int counts as a value here.
bool jsonBool (const JsonValue& value, std::string_view key, bool fallback)
{
    const auto* member = firstMember (value, key);
    if (member == nullptr)
        return fallback;

    switch (member->type)
    {
        case JsonValue::Type::Bool: return member->boolValue;
        case JsonValue::Type::Int: return member->intValue != 0;
        default: return fallback;
    }
}

} // namespace mup
