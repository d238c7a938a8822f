// Small helpers shared by the theme tests: fixture paths, parsing themes text and colours.
#pragma once

#include "theme/MupThemeJson.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>

namespace mup::test
{

/** A colour written as 0xAARRGGBB. */
inline juce::Colour argb (juce::uint32 value)
{
    return juce::Colour (value);
}

inline juce::File themeFixture (const char* name)
{
    return juce::File (MUP_THEME_FIXTURES_DIR).getChildFile (name);
}

inline juce::File builtInThemesFile()
{
    return juce::File (MUP_ASSETS_DIR).getChildFile ("themes.json");
}

inline std::optional<MupThemeJson::ThemeFile> parseThemes (const std::string& text)
{
    return MupThemeJson::fromParsedJson (juce::JSON::parse (juce::String (text)));
}

inline juce::var parseJson (const std::string& text)
{
    return juce::JSON::parse (juce::String (text));
}

} // namespace mup::test
