// The seven built-in progression presets (loadouts) and the combined list the Palette tab shows.
#pragma once

#include "persistence/ProgressionPresets.h"

#include <vector>

namespace mup
{

/** The seven loadouts, built once: "Default", "Borrowed Chords", "Secondary Dominants",
    "Jazz Colours", "Blues And Rock", "Cinematic Mediants", "Minor Colours". Each leaves cells
    0..9 to the current key's diatonic chords and holds its colour chords in cells 10..16. */
const std::vector<ProgressionPreset>& factoryPresets();

/** The loadouts followed by the user's library, read afresh on every call. */
std::vector<ProgressionPreset> allPresets();

} // namespace mup
