// The framework's JSON reader made safe for damaged and hostile files.
#include "persistence/FrameworkJson.h"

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

// Prepares UTF-8 text for the framework's reader, following it byte by byte: nothing when it
// nests too deeply, holds a minus sign the reader would misread, or holds anything but white space
// after the top-level value (the reader stops after that value, so whatever follows would be
// silently left out); otherwise the text up to the end of that value, with numbers the reader
// cannot take safely replaced by null (skipped, like any unsupported value, so the rest of the
// file still applies). No byte of a multi-byte UTF-8 character is ASCII, so the ASCII bytes seen
// here are the characters the reader sees.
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
            out += c;
            ++i;
            if (c == '\\' && i < text.size())
                out += text[i++];
            else if (c == quote)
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

} // namespace mup
