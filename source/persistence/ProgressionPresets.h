// Progression (palette) presets: the records, their JSON text, the user library "progressions.json"
// and single-preset ".mupc" files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mup
{

/** The surface a preset's cells were laid out on; stored as "piano" or "grid". */
enum class PresetSurface : std::int32_t
{
    Piano = 0,
    Grid = 1
};

/** One palette cell. The first five fields are those of mup::ProgCell. */
struct PresetSlot
{
    std::string root;          // empty: an empty cell
    std::string quality = "M"; // chord-quality code
    std::int32_t rotation = 0; // inversion step
    std::int32_t base_octave = 3;
    std::int32_t voicing_idx = 0; // ranked guitar voicing
    std::string function_label;   // e.g. "bVI", "V/ii"; may be empty
    bool saved = false;
    bool locked = false; // user transposition leaves locked cells alone

    bool operator== (const PresetSlot&) const = default;
};

/** A saved palette. */
struct ProgressionPreset
{
    static constexpr int kCellCount = 17;

    std::string name;
    bool factory = false; // built in; never true for a preset the user saved
    PresetSurface surface = PresetSurface::Grid;
    std::string key = "C";
    std::string scale = "Major"; // empty: the current scale (one factory preset)
    bool sevenths = false;
    std::array<PresetSlot, kCellCount> cells {};
    std::int32_t layout = 0;      // 0: cells in key order; 1: by in-scale / out-of-scale role
    std::int32_t white_count = 0; // leading cells with the in-scale role, 0..17
    bool diatonic_whites = false; // in-scale cells are refilled from the key's diatonic chords
    bool follow_sevenths = false; // takes the palette's sevenths switch when adapted

    bool operator== (const ProgressionPreset&) const = default;
};

/** "piano" for Piano, "grid" for anything else. */
std::string presetSurfaceToString (PresetSurface surface);

/** Piano only for exactly "piano". */
PresetSurface presetSurfaceFromString (const std::string& text);

/** The one-line JSON text of a preset: a library entry and the whole content of a ".mupc" file. */
std::string serializePreset (const ProgressionPreset& preset);

/** Reads a preset's text. False, with `preset` untouched, when the text is not a JSON object.
    Otherwise missing keys take their defaults and the values that later become notes are brought
    into playable ranges: base octave 2..7, the rotation so that the chord stays in those
    octaves, voicing index 0..9; a root that is not a note name empties its cell. */
bool deserializePreset (const std::string& text, ProgressionPreset& preset);

/** {"version":1,"presets":[...]} on one line. */
std::string serializeLibrary (const std::vector<ProgressionPreset>& presets);

/** False, with `presets` untouched, unless the text is an object whose "presets" is an array;
    elements that are not objects are skipped. */
bool deserializeLibrary (const std::string& text, std::vector<ProgressionPreset>& presets);

/** "progressions.json" in the data folder; empty when there is no data folder. */
std::string progressionsPath();

/** The library's presets in file order; empty when the file is missing or unreadable. Every
    preset comes back as a user preset (`factory` false). A library that could not be read whole
    (damaged, or too large) is kept aside before the next save replaces it. */
std::vector<ProgressionPreset> loadUserPresets();

/** Replaces the library file through a temporary file, so a failed write keeps the old library.
    False when nothing could be written; the caller tells the user, and `failure` (when given)
    says why. */
bool saveUserPresets (const std::vector<ProgressionPreset>& presets, std::string* failure = nullptr);

/** Writes one preset to `path` through a temporary file in the same folder. No extension is
    added. False when the file could not be written; `failure` (when given) then says why, for the
    user ("its folder does not exist"). */
bool exportPresetFile (const ProgressionPreset& preset, const std::string& path, std::string* failure = nullptr);

/** Reads one preset from `path`; it always comes back as a user preset (`factory` false). False,
    with `preset` untouched, when the file cannot be read, is larger than any preset file, or does
    not hold a preset object. */
bool importPresetFile (const std::string& path, ProgressionPreset& preset);

} // namespace mup
