// Adapting a stored progression preset to the palette's current key and laying its cells onto the
// palette keys. Pure functions; unknown note and scale names never escape as exceptions.
#pragma once

#include "persistence/ProgressionPresets.h"

#include "core/PaletteKeys.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mup
{

/** Upward interval from one key to another, 0..11; 0 when either name is not a note. */
int semitonesBetweenKeys (const std::string& fromKey, const std::string& toKey);

/** Moves every non-empty root by `semitones` (negative moves down), spelled in the new key's
    style, and resets its voicing index. Locked cells are left alone unless `includeLocked`;
    cells whose root is not a note are left alone. The preset's key and scale become the new ones.
    Returns the number of locked cells left alone. */
int transposePreset (ProgressionPreset& preset, int semitones, const std::string& newKey,
                     const std::string& newScale, bool includeLocked);

/** A factory preset adapted to the palette: transposed from its key to `key`, its own scale (or
    `scale` when it has none), the sevenths switch followed, roots respelled in `accidentalStyle`
    ("sharp" or "flat"; empty keeps the key's spelling) and the in-scale cells refilled from the
    key's diatonic chords. A user preset comes back unchanged. */
ProgressionPreset resolvePresetForKey (const ProgressionPreset& preset, const std::string& key,
                                       const std::string& scale, bool sevenths,
                                       const std::string& accidentalStyle);

/** Which cell goes on which palette key, as (key index, cell index) pairs. `firstNote` is the MIDI
    note of key 0. Layout 0 puts the cells in order on the laid-out keys; layout 1 puts the first
    `white_count` cells on the in-scale keys and the others on the out-of-scale keys, for a factory
    preset on the scale layout matching each root to a key of its pitch class first. No key gets
    two cells within one role list; cells without a key are absent. */
std::vector<std::pair<std::int32_t, std::int32_t>> presetKeyPlacement (const ProgressionPreset& preset,
                                                                       const std::vector<KeyboardKeyState>& keys,
                                                                       int firstNote,
                                                                       const PaletteKeyRoles& roles,
                                                                       bool mappedToC);

} // namespace mup
