// What the program asks of the operating system: its name and the user's region.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mup::platform
{
// "linux", "mac" or "windows".
juce::String osName();

// The user's region as an upper-case two-letter code ("US", "DE"), or empty when unknown. On Linux
// it comes from the locale (LC_ALL, then LC_PAPER, then LANG: "en_US.UTF-8" gives "US").
juce::String regionCode();

// The region code a locale name such as "en_US.UTF-8" or "de_DE@euro" carries, or empty.
juce::String regionOfLocale (const juce::String& locale);

// Tests set the region for a scope.
class ScopedRegion
{
public:
    explicit ScopedRegion (juce::String code);
    ~ScopedRegion();

    ScopedRegion (const ScopedRegion&) = delete;
    ScopedRegion& operator= (const ScopedRegion&) = delete;

private:
    std::optional<juce::String> previous;
};
} // namespace mup::platform
