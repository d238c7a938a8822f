// One damaged file of each kind the programs read from the data folder at start, each cut short
// or missing a comma: a reader takes what it can, or nothing, and the defaults stand in.
#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace mup::test
{

/** File name in the data folder to its damaged text. */
inline std::map<juce::String, juce::String> damagedDataFileOfEachKind()
{
    return {
        { "preferences.json", "{\n  \"volume\": 12,\n  \"color_theme\": \"mid" },
        { "keybinds.json", "{\n  \"play\": \"P\"\n  \"legato\": \"L\"\n}\n" },
        { "progressions.json", "{\"version\":1,\"presets\":[{\"name\":\"Mine\"" },
        { "synth_presets.json", "{\"version\":1,\"presets\":[{\"name\":\"Pad\"" },
        { "themes.json", "{\"version\":6,\"themes\":[" },
    };
}

} // namespace mup::test
