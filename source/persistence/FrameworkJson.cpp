// The framework's JSON reader made safe for damaged and hostile files.
#include "persistence/FrameworkJson.h"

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

// The framework's JSON reader accumulates an integer part in 64 bits and an exponent in 32 bits
// without overflow checks (undefined behaviour on hand-edited or damaged files).
bool frameworkReadsNumberSafely (std::string_view token)
{
    auto isDigit = [] (char c) { return c >= '0' && c <= '9'; };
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

// Prepares file text for the framework's reader: nothing when it nests too deeply, otherwise the
// text with numbers the reader cannot take safely replaced by null (skipped, like any unsupported
// value, so the rest of the file still applies).
std::optional<std::string> guardForFrameworkReader (std::string_view text)
{
    auto isNumberByte = [] (char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; };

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

        if (isNumberByte (c))
        {
            auto end = i;
            while (end < text.size() && isNumberByte (text[end]))
                ++end;
            const auto token = text.substr (i, end - i);
            out += frameworkReadsNumberSafely (token) ? token : std::string_view ("null");
            i = end;
            continue;
        }

        if (c == '"' || c == '\'')
            quote = c;
        else if ((c == '{' || c == '[') && ++depth > kMaxFileNesting)
            return std::nullopt;
        else if (c == '}' || c == ']')
            --depth;

        out += c;
        ++i;
    }
    return out;
}
} // namespace

juce::var parseJsonGuarded (std::string_view text)
{
    const auto guarded = guardForFrameworkReader (text);
    if (! guarded || guarded->size() > (std::size_t) std::numeric_limits<int>::max())
        return {};

    juce::var parsed;
    if (juce::JSON::parse (juce::String::createStringFromData (guarded->data(), (int) guarded->size()), parsed)
            .failed())
        return {};
    return parsed;
}

} // namespace mup
