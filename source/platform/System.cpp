// Operating-system name and region.
#include "platform/System.h"

#include <cstdlib>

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
