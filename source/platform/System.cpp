// Operating-system name, the command key's name, region and the running program's file.
#include "platform/System.h"

#include <cstdlib>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <unistd.h>
#elif JUCE_MAC
#include <climits>
#include <cstdint>
#include <mach-o/dyld.h>
#endif

namespace mup::platform
{
namespace
{
std::optional<juce::String>& regionOverride()
{
    static std::optional<juce::String> region;
    return region;
}

juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}
} // namespace

juce::String osName()
{
#if JUCE_MAC
    return "mac";
#elif JUCE_WINDOWS
    return "windows";
#else
    return "linux";
#endif
}

juce::String commandKeyName()
{
#if JUCE_MAC
    return "Cmd";
#else
    return "Ctrl";
#endif
}

juce::File runningExecutable()
{
#if JUCE_LINUX || JUCE_BSD
    // The link names the file the process was started from, however it was found.
    std::vector<char> buffer (4096);
    for (;;)
    {
        const auto length = ::readlink ("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return {};
        if ((size_t) length < buffer.size())
        {
            // The framework's files name a path by UTF-8 text: a program in a folder whose path is
            // not UTF-8 would be looked for elsewhere, so its place is not told at all.
            if (! juce::CharPointer_UTF8::isValidString (buffer.data(), (int) length))
                return {};
            auto path = juce::String::fromUTF8 (buffer.data(), (int) length);
            // The file was replaced or removed since: what now stands at its place is the program.
            const juce::String gone (" (deleted)");
            if (path.endsWith (gone) && ! juce::File (path).exists())
                path = path.dropLastCharacters (gone.length());
            return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        }
        buffer.resize (buffer.size() * 2);
    }
#elif JUCE_MAC
    std::uint32_t size = 0;
    _NSGetExecutablePath (nullptr, &size);
    std::vector<char> path (size + 1);
    if (_NSGetExecutablePath (path.data(), &size) != 0)
        return {};
    char resolved[PATH_MAX];
    if (::realpath (path.data(), resolved) == nullptr)
        return {};
    return juce::File (juce::String::fromUTF8 (resolved));
#else
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#endif
}

juce::String regionOfLocale (const juce::String& locale)
{
    const auto name = locale.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
    const auto region = name.fromFirstOccurrenceOf ("_", false, false);
    if (region.length() != 2 || ! region.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        return {};
    return region.toUpperCase();
}

juce::String regionCode()
{
    if (const auto& forced = regionOverride())
        return forced->toUpperCase();
#if JUCE_LINUX || JUCE_BSD
    for (const char* variable : { "LC_ALL", "LC_PAPER", "LANG" })
        if (const auto value = environment (variable); value.isNotEmpty())
            return regionOfLocale (value);
    return {};
#else
    return juce::SystemStats::getUserRegion().toUpperCase();
#endif
}

ScopedRegion::ScopedRegion (juce::String code)
    : previous (regionOverride())
{
    regionOverride() = std::move (code);
}

ScopedRegion::~ScopedRegion() { regionOverride() = previous; }
} // namespace mup::platform
