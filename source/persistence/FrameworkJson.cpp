// The framework's JSON reader made safe for damaged and hostile files.
#include "persistence/FrameworkJson.h"

#include "persistence/Json.h"
#include "persistence/Utf8.h"

#include <limits>
#include <optional>
#include <string>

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

// The framework's JSON reader accumulates an integer part in 64 bits and an exponent in 32 bits
// without overflow checks (undefined behaviour on hand-edited or damaged files).
bool frameworkReadsNumberSafely (std::string_view token)
{
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        ++i;

    std::size_t integerDigits = 0;
    for (; i < token.size() && isDigit (token[i]); ++i)
        ++integerDigits;
    if (integerDigits > 18)
        return false;

    i = token.find_first_of ("eE", i);
    if (i == std::string_view::npos)
        return true;
    ++i;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        ++i;
    while (i < token.size() && token[i] == '0')
        ++i;

    std::size_t exponentDigits = 0;
    for (; i < token.size() && isDigit (token[i]); ++i)
        ++exponentDigits;
    return exponentDigits <= 9;
}

// The escape at `at` (a backslash) as the framework's reader should see it, with `at` moved past
// it; nothing for an escape the reader would not read as JSON means it. The reader turns an escape
// JSON does not have into something else ("Noto\qSans" into "NotoqSans", the \a of "C:\apps"
// into a bell) and decodes each half of a surrogate pair on its own into bytes that are no UTF-8:
// a pair is handed over as the character it encodes, and half of one is refused. The single-quote
// escape stays, as the reader takes single-quoted texts.
std::optional<std::string> readEscape (std::string_view text, std::size_t& at)
{
    if (at + 1 >= text.size())
        return std::nullopt;
    const char letter = text[at + 1];
    if (std::string_view ("\"\\/'bfnrt").find (letter) != std::string_view::npos)
    {
        at += 2;
        return std::string (text.substr (at - 2, 2));
    }
    if (letter != 'u')
        return std::nullopt;

    char32_t character = 0;
    const auto length = decodeUnicodeEscape (text, at + 2, character);
    if (length == 0)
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
// nests too deeply, holds a minus sign the reader would misread, holds a text with a raw control
// character or an escape the reader would misread, or holds anything but white space after the
// top-level value (the reader stops after that value, so whatever follows would be silently left
// out); otherwise the text up to the end of that value, with numbers the reader cannot take safely
// replaced by null (skipped, like any unsupported value, so the rest of the file still applies).
// No byte of a multi-byte UTF-8 character is ASCII, so the ASCII bytes seen here are the
// characters the reader sees.
std::optional<std::string> guardForFrameworkReader (std::string_view text)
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
                const auto escape = readEscape (text, i);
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
            out += frameworkReadsNumberSafely (token) ? text.substr (i, end - i) : std::string_view ("null");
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

juce::var parseJsonGuarded (std::string_view text)
{
    if (text.size() > (std::size_t) std::numeric_limits<int>::max())
        return {};

    text = withoutUtf8ByteOrderMark (text);

    // Text that is not UTF-8 is refused rather than decoded as some other encoding: written back
    // as UTF-8, every character it holds outside ASCII would change.
    if (! isValidUtf8 (text))
        return {};

    const auto guarded = guardForFrameworkReader (text);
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
