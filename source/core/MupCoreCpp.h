// The C++ face of the flat theory library's enumerations: the name maps between the texts that
// files and pages store and the scale and quality values, plus vector-returning wrappers.
#pragma once

#include "core/mup_types.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace mup::mup_core
{

// Built on first use and never changed. Lookups are exact and case-sensitive.
// Canonical scale names plus "Natural minor", "Harmonic minor", "Melodic minor",
// "Pentatonic Maj" and "Pentatonic min".
const std::unordered_map<std::string, mup_scale_type_t>& scaleNameToEnum();
const std::unordered_map<mup_scale_type_t, std::string>& scaleEnumToName();
// The 35 short codes plus "minMaj7" for "mmaj7".
const std::unordered_map<std::string, mup_chord_quality_t>& qualityShortToEnum();
const std::unordered_map<mup_chord_quality_t, std::string>& qualityEnumToShort();

std::vector<std::string> allScaleNames();        // the 12 canonical names in type order
std::vector<std::string> heptatonicScaleNames(); // the nine seven-note scales in type order

// Short codes of the scale's triad qualities; empty for the pentatonics, Blues and bad types.
std::vector<std::string> scaleTriadQualities (mup_scale_type_t scale);

// The quality's intervals; {0, 4, 7} for a value that is not a quality.
std::vector<int> getQualityIntervals (mup_chord_quality_t quality);

// Short code of a four-note chord's seventh quality, "?7" when it is not one.
std::string seventhQualityFromIntervals (const std::vector<int>& intervals);

std::vector<std::string> getDegreeNamesEx (mup_scale_type_t scale, unsigned flags);

} // namespace mup::mup_core
