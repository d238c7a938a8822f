// Operating-system name, the command key's name, region and the running program's file.
#include "platform/System.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
#include <sys/stat.h>
#include <unistd.h>
#elif JUCE_MAC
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

// `bytes` as text, or nothing when they are not UTF-8.
std::optional<juce::String> utf8Text (const char* bytes, std::size_t length)
{
    if (length > (std::size_t) INT_MAX || ! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, (int) length);
}
} // namespace

juce::String environmentVariable (const char* name)
{
#if JUCE_WINDOWS
    // The system hands the framework its environment as UTF-16.
    return juce::SystemStats::getEnvironmentVariable (name, {});
#else
    const char* value = std::getenv (name);
    if (value == nullptr)
        return {};
    return utf8Text (value, std::strlen (value)).value_or (juce::String());
#endif
}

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
            // The file was replaced or removed since: what now stands at its place is the program.
            // The mark is bytes the system appends, so it is looked for as bytes.
            std::string target (buffer.data(), (size_t) length);
            const std::string gone (" (deleted)");
            struct stat info
            {
            };
            if (target.size() > gone.size() && target.compare (target.size() - gone.size(), gone.size(), gone) == 0
                && ::stat (target.c_str(), &info) != 0)
                target.resize (target.size() - gone.size());
            // The framework's text keeps every byte of the path, UTF-8 or not (a folder named in
            // another encoding), so the file names this very program.
            if (target.size() > (std::size_t) INT_MAX)
                return {};
            const auto path = juce::String::fromUTF8 (target.data(), (int) target.size());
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
    const auto text = utf8Text (resolved, std::strlen (resolved));
    return text ? juce::File (*text) : juce::File();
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
        if (const auto value = environmentVariable (variable); value.isNotEmpty())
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
