// Small helpers shared by the theme tests: fixture paths and parsing themes text.
#pragma once

#include "theme/MupThemeJson.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace mup::test
{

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
