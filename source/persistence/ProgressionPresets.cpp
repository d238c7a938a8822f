// Progression preset records as JSON text, the user library file and single-preset files.
#include "persistence/ProgressionPresets.h"

#include "persistence/AtomicFile.h"
#include "persistence/DataFileGuard.h"
#include "persistence/Json.h"
#include "persistence/Prefs.h"
#include "persistence/PresetLibraryText.h"

#include "core/MusicTheory.h"
#include "core/mup_notes.h"

#include <algorithm>

namespace mup
{
namespace
{
// A preset's text is about 3 KB; anything far larger is not a preset file, and reading it whole
// (a huge file, a device) must not exhaust memory.
constexpr std::size_t kMaxPresetFileBytes = 1 << 20;

// Room for thousands of presets; a larger library is damage, and parsing it would stall the page.
constexpr std::size_t kMaxLibraryFileBytes = 8 << 20;

// The octaves every page voices chords in, and the ranked guitar voicings a cell can point at.
constexpr std::int32_t kLowestOctave = 2;
constexpr std::int32_t kHighestOctave = 7;
constexpr std::int32_t kMaxVoicingIndex = 9;

std::string presetToJson (const ProgressionPreset& preset)
{
    std::string out;
    out.reserve (1024);
    out += "{\"version\":1,\"name\":";
    appendEscaped (out, preset.name);
    out += ",\"factory\":";
    appendBool (out, preset.factory);
    out += ",\"surface\":";
    appendEscaped (out, presetSurfaceToString (preset.surface));
    out += ",\"key\":";
    appendEscaped (out, preset.key);
    out += ",\"scale\":";
    appendEscaped (out, preset.scale);
    out += ",\"sevenths\":";
    appendBool (out, preset.sevenths);

    if (preset.layout == 1)
    {
        out += ",\"layout\":\"roles\",\"white_count\":";
        appendInt (out, preset.white_count);
    }
    if (preset.diatonic_whites)
        out += ",\"diatonic_whites\":true";
    if (preset.follow_sevenths)
        out += ",\"follow_sevenths\":true";

    out += ",\"cells\":[";
    bool first = true;
    for (const auto& cell : preset.cells)
    {
        if (! first)
            out += ',';
        first = false;
        out += "{\"root\":";
        appendEscaped (out, cell.root);
        out += ",\"quality\":";
        appendEscaped (out, cell.quality);
        out += ",\"rotation\":";
        appendInt (out, cell.rotation);
        out += ",\"base_octave\":";
        appendInt (out, cell.base_octave);
        out += ",\"voicing_idx\":";
        appendInt (out, cell.voicing_idx);
        out += ",\"function_label\":";
        appendEscaped (out, cell.function_label);
        out += ",\"saved\":";
        appendBool (out, cell.saved);
        out += ",\"locked\":";
        appendBool (out, cell.locked);
        out += '}';
    }
    out += "]}";
    return out;
}

// Preset files come from anywhere. A cell is kept playable: a root the theory core cannot read
// would throw wherever the chord is voiced, so the cell is emptied; the octave and the rotation
// (whose whole turns move the chord by octaves) stay within the octaves the pages voice, and the
// voicing index within the ranked voicings.
void makePlayable (PresetSlot& cell)
{
    if (! cell.root.empty() && mup_note_to_pc (cell.root.c_str()) == MUP_PC_NONE)
    {
        cell = PresetSlot {};
        return;
    }

    cell.base_octave = std::clamp (cell.base_octave, kLowestOctave, kHighestOctave);

    auto tones = (std::int32_t) qualityIntervals (cell.quality).size();
    if (tones < 2)
        tones = 1;
    const auto lowest = (kLowestOctave - cell.base_octave) * tones;
    const auto highest = (kHighestOctave + 1 - cell.base_octave) * tones - 1;
    cell.rotation = std::clamp (cell.rotation, lowest, highest);

    cell.voicing_idx = std::clamp (cell.voicing_idx, 0, kMaxVoicingIndex);
}

void readCell (const JsonValue& value, PresetSlot& cell)
{
    cell.root = jsonString (value, "root", {});
    cell.quality = jsonString (value, "quality", "M");
    cell.rotation = jsonInt (value, "rotation", 0);
    cell.base_octave = jsonInt (value, "base_octave", 3);
    cell.voicing_idx = jsonInt (value, "voicing_idx", 0);
    cell.function_label = jsonString (value, "function_label", {});
    cell.saved = jsonBool (value, "saved", false);
    cell.locked = jsonBool (value, "locked", false);
    makePlayable (cell);
}

bool objectToPreset (const JsonValue& value, ProgressionPreset& preset)
{
    if (value.type != JsonValue::Type::Object)
        return false;

    preset = ProgressionPreset {};
    preset.name = jsonString (value, "name", {});
    preset.factory = jsonBool (value, "factory", false);
    preset.surface = presetSurfaceFromString (jsonString (value, "surface", "grid"));
    preset.key = jsonString (value, "key", "C");
    preset.scale = jsonString (value, "scale", "Major");
    preset.sevenths = jsonBool (value, "sevenths", false);
    preset.layout = jsonString (value, "layout", "keys") == "roles" ? 1 : 0;
    preset.white_count = std::clamp (jsonInt (value, "white_count", 0), 0, ProgressionPreset::kCellCount);
    preset.diatonic_whites = jsonBool (value, "diatonic_whites", false);
    preset.follow_sevenths = jsonBool (value, "follow_sevenths", false);

    if (const auto* cells = firstMember (value, "cells"); cells != nullptr && cells->type == JsonValue::Type::Array)
    {
        const auto count = std::min (cells->elements.size(), preset.cells.size());
        for (std::size_t i = 0; i < count; ++i)
            if (cells->elements[i].type == JsonValue::Type::Object)
                readCell (cells->elements[i], preset.cells[i]);
    }
    return true;
}

} // namespace

std::string presetSurfaceToString (PresetSurface surface)
{
    return surface == PresetSurface::Piano ? "piano" : "grid";
}

PresetSurface presetSurfaceFromString (const std::string& text)
{
    return text == "piano" ? PresetSurface::Piano : PresetSurface::Grid;
}

std::string serializePreset (const ProgressionPreset& preset)
{
    return presetToJson (preset);
}

bool deserializePreset (const std::string& text, ProgressionPreset& preset)
{
    JsonValue value;
    if (! JsonParser (text).parse (value))
        return false;
    return objectToPreset (value, preset);
}

std::string serializeLibrary (const std::vector<ProgressionPreset>& presets)
{
    return detail::presetLibraryText (presets, presetToJson);
}

bool deserializeLibrary (const std::string& text, std::vector<ProgressionPreset>& presets)
{
    return detail::presetsFromLibraryText (text, presets, objectToPreset);
}

std::string progressionsPath()
{
    return dataFilePath ("progressions.json");
}

std::vector<ProgressionPreset> loadUserPresets()
{
    std::vector<ProgressionPreset> presets;
    const auto path = progressionsPath();
    const auto file = readDataFile (path, kMaxLibraryFileBytes);
    if (file.status != DataFileRead::Status::Read)
        return presets;
    bool allTaken = false;
    const bool read = detail::presetsFromLibraryText (file.bytes, presets, objectToPreset, &allTaken);
    noteDataFileContent (path, read && allTaken, file.bytes);

    // A library entry marked as factory would be shown as a user preset but left out of the next
    // save, which keeps only the user's presets: the entry would vanish.
    for (auto& preset : presets)
        preset.factory = false;
    return presets;
}

bool saveUserPresets (const std::vector<ProgressionPreset>& presets, std::string* failure)
{
    std::string reason;
    return writeDataFile (progressionsPath(), serializeLibrary (presets), failure != nullptr ? failure : &reason);
}

bool exportPresetFile (const ProgressionPreset& preset, const std::string& path, std::string* failure)
{
    int error = 0;
    if (writeFileAtomically (path, presetToJson (preset), &error))
        return true;
    if (failure != nullptr)
        *failure = writeFailureReason (error);
    return false;
}

bool importPresetFile (const std::string& path, ProgressionPreset& preset)
{
    std::string text;
    if (! readWholeFile (path, text, kMaxPresetFileBytes))
        return false;
    ProgressionPreset read;
    if (! deserializePreset (text, read))
        return false;

    // An imported preset is the user's, whatever the file says (an exported built-in preset says
    // factory): marked factory it would be left out of the next save and vanish.
    read.factory = false;
    preset = std::move (read);
    return true;
}

} // namespace mup
