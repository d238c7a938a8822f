// Paths and other texts as the user reads them, and the user's home folder by its exact bytes.
#include "update/detail/ReadablePaths.h"

#include "persistence/Utf8.h"

#include <cstdlib>
#include <string>

namespace mup::update::detail
{
std::filesystem::path homeFolderPath()
{
    const char* home = std::getenv ("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    std::string path (home);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path == "/" ? std::filesystem::path() : std::filesystem::path (path);
}

namespace
{
bool isControlCharacter (juce::juce_wchar c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

juce::String hexDigits (juce::juce_wchar c, int count) { return juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', count); }

// The text with its control characters, and with `backslashes` its backslashes, shown as escapes.
juce::String withEscapes (const juce::String& text, bool backslashes)
{
    const auto escaped = [backslashes] (juce::juce_wchar c) { return isControlCharacter (c) || (backslashes && c == '\\'); };
    bool any = false;
    for (auto look = text.getCharPointer(); ! any && ! look.isEmpty();)
        any = escaped (look.getAndAdvance());
    if (! any)
        return text;
    auto from = text.getCharPointer();
    juce::String shown;
    while (! from.isEmpty())
    {
        const auto c = from.getAndAdvance();
        if (! escaped (c))
            shown << juce::String::charToString (c);
        else if (c == '\\')
            shown << "\\\\";
        else if (c == '\t')
            shown << "\\t";
        else if (c == '\n')
            shown << "\\n";
        else if (c == '\r')
            shown << "\\r";
        else if (c < 0x20 || c == 0x7f)
            shown << "\\x" << hexDigits (c, 2);
        else
            shown << "\\u" << hexDigits (c, 4);
    }
    return shown;
}

// Whether a path's backslashes are escaped: not where the backslash is what parts a path.
constexpr bool kPathBackslashesEscaped =
#if JUCE_WINDOWS
    false;
#else
    true;
#endif
} // namespace

juce::String readableText (const juce::String& text) { return withEscapes (text, true); }

juce::String readableLine (const juce::String& text) { return withEscapes (text, false); }

juce::String readablePath (const std::filesystem::path& path)
{
    return withEscapes (juce::String::fromUTF8 (mup::withValidUtf8 (path.native()).c_str()), kPathBackslashesEscaped);
}

// The framework's text keeps each byte of the path that belongs to no UTF-8 character, which
// would show as nothing readable; it shows as U+FFFD, as in the path above.
juce::String readablePath (const juce::File& file)
{
    const auto bytes = mup::withValidUtf8 (file.getFullPathName().toStdString());
    return withEscapes (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()), kPathBackslashesEscaped);
}
} // namespace mup::update::detail
