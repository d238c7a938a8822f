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
} // namespace

juce::String readableText (const juce::String& text)
{
    bool any = false;
    for (auto look = text.getCharPointer(); ! any && ! look.isEmpty();)
        any = isControlCharacter (look.getAndAdvance());
    if (! any)
        return text;
    auto from = text.getCharPointer();
    juce::String shown;
    while (! from.isEmpty())
    {
        const auto c = from.getAndAdvance();
        if (c == '\t')
            shown << "\\t";
        else if (c == '\n')
            shown << "\\n";
        else if (c == '\r')
            shown << "\\r";
        else if (c < 0x20 || c == 0x7f)
            shown << "\\x" << hexDigits (c, 2);
        else if (isControlCharacter (c))
            shown << "\\u" << hexDigits (c, 4);
        else
            shown << juce::String::charToString (c);
    }
    return shown;
}

juce::String readablePath (const std::filesystem::path& path)
{
    return readableText (juce::String::fromUTF8 (mup::withValidUtf8 (path.native()).c_str()));
}

juce::String readablePath (const juce::File& file) { return readableText (file.getFullPathName()); }
} // namespace mup::update::detail
