// The framework's JSON reader made safe for damaged and hostile files.
#include "persistence/FrameworkJson.h"

#include "persistence/Json.h"
#include "persistence/Utf8.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace mup
{
namespace
{
// Our files nest a few levels (a preference file one, a themes file five). Deeper nesting is
// damage, and the framework's reader would recurse through all of it.
constexpr int kMaxFileNesting = 64;

bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isNumberCharacter (char c)
{
    return isDigit (c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

bool isAsciiLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A run of number characters (white space after a minus taken out) that is a number as JSON
// writes one. The reader also takes leading zeros and a point with no digits after it, and reads
// both exactly, so they stay.
bool isNumberText (std::string_view token)
{
    std::size_t i = 0;
    const auto digits = [&] {
        const auto start = i;
        while (i < token.size() && isDigit (token[i]))
            ++i;
        return i - start;
    };

    if (i < token.size() && token[i] == '-')
        ++i;
    if (digits() == 0)
        return false;
    if (i < token.size() && token[i] == '.')
    {
        ++i;
        digits();
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E'))
    {
        ++i;
        if (i < token.size() && (token[i] == '-' || token[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

// Whether the framework's reader makes a finite value of a number it keeps within its digit limits.
// A number with a point or an exponent goes to its double reader, which reads the mantissa and the
// exponent apart and makes an infinity of any exponent above 309 before it looks at the mantissa:
// "0e400" and "0.01e310" are infinite to it, and written back as null. The reader itself is asked,
// so the rule is exactly its own; an integer is read into 64 bits and is always finite.
bool frameworkReadsFinite (std::string_view token)
{
    if (token.find_first_of (".eE") == std::string_view::npos)
        return true;
    // The JSON reader reads the sign itself and hands the double reader what follows it.
    if (token.front() == '-')
        token.remove_prefix (1);
    const std::string digits (token);
    auto text = juce::CharPointer_ASCII (digits.c_str());
    return std::isfinite (juce::CharacterFunctions::readDoubleValue (text));
}

// Whether the framework's reader keeps the number as written. It accumulates the integer part in
// 64 bits and the exponent in 32 bits without overflow checks (undefined behaviour past 18 and 9
// significant digits), and a value beyond what a double holds becomes an infinity or a zero, as does
// a number whose exponent alone is beyond it.
bool frameworkKeepsNumber (std::string_view token)
{
    std::size_t i = token.front() == '-' ? 1 : 0;
    while (i < token.size() && token[i] == '0')
        ++i;
    std::size_t integerDigits = 0;
    for (; i < token.size() && isDigit (token[i]); ++i)
        ++integerDigits;
    if (integerDigits > 18)
        return false;

    if (i = token.find_first_of ("eE", i); i != std::string_view::npos)
    {
        ++i;
        if (i < token.size() && (token[i] == '-' || token[i] == '+'))
            ++i;
        while (i < token.size() && token[i] == '0')
            ++i;
        if (token.size() - i > 9)
            return false;
    }

    double value = 0.0;
    return std::from_chars (token.data(), token.data() + token.size(), value).ec == std::errc()
           && frameworkReadsFinite (token);
}

int hexDigitValue (char c)
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether the four hexadecimal digits at `at` name U+DC80 to U+DCFF. The framework's text keeps a
// byte that belongs to no UTF-8 character (of a path read from the disk) as U+DC00 plus the byte,
// its writer writes that as this escape on its own, and its reader makes the character of it
// again, which the text writes back as that very byte.
bool isEscapedByte (std::string_view text, std::size_t at)
{
    if (at > text.size() || text.size() - at < 4)
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
    {
        const int digit = hexDigitValue (text[i]);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    return value >= 0xDC80 && value <= 0xDCFF;
}

// The escape at `at` (a backslash) as the framework's reader should see it, with `at` moved past
// it; nothing for an escape the reader would not read as JSON means it. The reader turns an escape
// JSON does not have into something else ("Noto\qSans" into "NotoqSans"), ends a text at \u0000
// (its strings cannot hold a NUL) and decodes each half of a surrogate pair on its own into bytes
// that are no UTF-8: a pair is handed over as the character it encodes, and half of one is
// refused, but for the writer's escape of a byte that belongs to no UTF-8 character where the
// caller keeps such bytes, which reads back as that byte. The single-quote escape stays, as the reader takes single-quoted texts, and
// so does the bell escape, which the framework's writer writes for U+0007.
std::optional<std::string> readEscape (std::string_view text, std::size_t& at, EscapedBytes escapedBytes)
{
    if (at + 1 >= text.size())
        return std::nullopt;
    const char letter = text[at + 1];
    if (std::string_view ("\"\\/'abfnrt").find (letter) != std::string_view::npos)
    {
        at += 2;
        return std::string (text.substr (at - 2, 2));
    }
    if (letter != 'u')
        return std::nullopt;

    char32_t character = 0;
    const auto length = decodeUnicodeEscape (text, at + 2, character);
    if (length == 0 && escapedBytes == EscapedBytes::kept && isEscapedByte (text, at + 2))
    {
        at += 6;
        return std::string (text.substr (at - 6, 6));
    }
    if (length == 0 || character == 0)
        return std::nullopt;
    std::string escape;
    if (character > 0xFFFF)
        appendUtf8 (escape, character);
    else
        escape = text.substr (at, 2 + length);
    at += 2 + length;
    return escape;
}

// Prepares UTF-8 text for the framework's reader, following it byte by byte: nothing when it
// nests too deeply, holds a minus sign the reader would misread, a run of number characters that is
// no number or a number the reader cannot keep, a text with a raw control character or an escape
// the reader would misread, or anything but white space after the top-level value (the reader stops
// after that value, so whatever follows would be silently left out); otherwise the text up to the
// end of that value. No byte of a multi-byte UTF-8 character is ASCII, so the ASCII bytes seen here
// are the characters the reader sees.
std::optional<std::string> guardForFrameworkReader (std::string_view text, EscapedBytes escapedBytes)
{
    std::string out;
    out.reserve (text.size());
    int depth = 0;
    char quote = 0;

    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (quote != 0)
        {
            if (c == '\\')
            {
                const auto escape = readEscape (text, i, escapedBytes);
                if (! escape)
                    return std::nullopt;
                out += *escape;
                continue;
            }
            // A raw control character is no JSON; the reader would keep it as it comes.
            if ((unsigned char) c < 0x20)
                return std::nullopt;
            out += c;
            ++i;
            if (c == quote)
                quote = 0;
            continue;
        }

        // A word (true, false, null, or one the reader refuses) is no number, whatever its letters.
        if (isAsciiLetter (c))
        {
            auto end = i + 1;
            while (end < text.size() && isAsciiLetter (text[end]))
                ++end;
            out += text.substr (i, end - i);
            i = end;
            continue;
        }

        if (isNumberCharacter (c))
        {
            auto end = i + 1;
            // The reader skips white space after a leading minus and takes whatever comes next as
            // the first digit: a quote, a bracket or the end of the text. Only a digit is a number.
            if (c == '-')
            {
                while (end < text.size() && isAsciiSpace (text[end]))
                    ++end;
                if (end == text.size() || ! isDigit (text[end]))
                    return std::nullopt;
            }
            while (end < text.size() && isNumberCharacter (text[end]))
                ++end;

            std::string token;
            for (auto k = i; k < end; ++k)
                if (! isAsciiSpace (text[k]))
                    token += text[k];
            // Read as anything else, the number would be written back changed.
            if (! isNumberText (token) || ! frameworkKeepsNumber (token))
                return std::nullopt;
            out += text.substr (i, end - i);
            i = end;
            continue;
        }

        out += c;
        ++i;
        if (c == '"' || c == '\'')
            quote = c;
        else if ((c == '{' || c == '[') && ++depth > kMaxFileNesting)
            return std::nullopt;
        else if ((c == '}' || c == ']') && --depth == 0)
            return isAsciiBlank (text.substr (i)) ? std::optional<std::string> (std::move (out)) : std::nullopt;
    }
    return out;
}
} // namespace

juce::var parseJsonGuarded (std::string_view text, EscapedBytes escapedBytes)
{
    if (text.size() > (std::size_t) std::numeric_limits<int>::max())
        return {};

    text = withoutUtf8ByteOrderMark (text);

    // Text that is not UTF-8 is refused rather than decoded as some other encoding: written back
    // as UTF-8, every character it holds outside ASCII would change.
    if (! isValidUtf8 (text))
        return {};

    const auto guarded = guardForFrameworkReader (text, escapedBytes);
    if (! guarded)
        return {};

    // The framework's string is made from the guarded copy with its length, never from the
    // caller's bytes, which need not be terminated.
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (guarded->data(), (int) guarded->size()), parsed).failed())
        return {};
    return parsed;
}

std::string toJsonFileText (const juce::var& value)
{
    const auto writtenText = juce::JSON::toString (value, false).toStdString();
    const std::string_view written (writtenText);
    std::string text;
    text.reserve (written.size());
    // Outside its texts the writer writes no backslash, and inside them each one starts an escape.
    for (std::size_t i = 0; i < written.size(); ++i)
    {
        if (written[i] == '\\' && i + 1 < written.size())
        {
            text += written[i + 1] == 'a' ? std::string_view ("\\u0007") : written.substr (i, 2);
            ++i;
        }
        else
        {
            text += written[i];
        }
    }
    return text;
}

} // namespace mup
