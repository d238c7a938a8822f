// What an incoming controller can be mapped to, and the names the CC monitor shows for it. The
// main content applies the mapped controllers and stores them as "cc_map_<cc>" preferences.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace mup_chords::Midi
{

/** 0..4, an index into kCcMapTargetNames. */
using CcMapTarget = int;

inline constexpr CcMapTarget kCcMapNone = 0;
inline constexpr CcMapTarget kCcMapVoicing = 1;
inline constexpr CcMapTarget kCcMapMasterVolume = 2;
inline constexpr CcMapTarget kCcMapFilterCutoff = 3;
inline constexpr CcMapTarget kCcMapBassToggle = 4;

inline const std::array<juce::String, 5> kCcMapTargetNames { "None", "Voicing (Inv + Oct)", "Master Volume",
                                                             "Filter Cutoff", "Bass On/Off" };

} // namespace mup_chords::Midi
