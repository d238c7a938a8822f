// The text of a preset library file, shared by the progression and synth preset libraries:
// {"version":1,"presets":[ one object per preset ]}.
#pragma once

#include "persistence/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace mup::detail
{

/** The library text of `presets`, each written by `toJson` (preset -> JSON object text). */
template <typename Preset, typename ToJson>
std::string presetLibraryText (const std::vector<Preset>& presets, ToJson&& toJson)
{
    std::string out = "{\"version\":1,\"presets\":[";
    bool first = true;
    for (const auto& preset : presets)
    {
        if (! first)
            out += ',';
        first = false;
        out += toJson (preset);
    }
    out += "]}";
    return out;
}

/** Reads a library text: false, with `presets` unchanged, unless it is an object with a
    "presets" array; otherwise `presets` holds every element that `fromObject`
    (JSON value, preset&) -> bool accepted, in file order, and `allTaken` (when given) says whether
    it accepted them all. */
template <typename Preset, typename FromObject>
bool presetsFromLibraryText (std::string_view text, std::vector<Preset>& presets, FromObject&& fromObject,
                             bool* allTaken = nullptr)
{
    JsonValue value;
    if (! JsonParser (text).parse (value) || value.type != JsonValue::Type::Object)
        return false;
    const auto* list = firstMember (value, "presets");
    if (list == nullptr || list->type != JsonValue::Type::Array)
        return false;

    presets.clear();
    bool all = true;
    for (const auto& element : list->elements)
    {
        Preset preset;
        if (fromObject (element, preset))
            presets.push_back (std::move (preset));
        else
            all = false;
    }
    if (allTaken != nullptr)
        *allTaken = all;
    return true;
}

} // namespace mup::detail
