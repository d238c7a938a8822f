// The Sound page's sound as a value: the start sound, the migration from the per-parameter keys of
// older preference files, and the normal form the page edits (two envelopes routed to amplitude
// and cutoff, no LFO routes, the voice sum as the last stage, a clean effects rack).
#pragma once

#include "persistence/Prefs.h"
#include "persistence/SynthPresets.h"

#include <array>

namespace mup::ui::sound::detail
{

/** Init with oscillator 2 a sawtooth at 0.35, 4 cents of detune, cutoff 1200 Hz, standard effects. */
SynthPreset startSound();

/** The start sound overlaid with the legacy keys of a preference map that has no usable sound state. */
SynthPreset migrateLegacySound (const PrefsMap& prefs);

/** The form the pages edit; also the form of every applied preset. */
SynthPreset simplified (const SynthPreset& in);

/** The stages other than the voice sum, in order (at most two), then the voice sum; Init's order
    when that is no permutation of 0, 1, 2. */
std::array<int, 3> voiceSumLast (const std::array<int, 3>& order);

/** Octave knob value to footage index: −2 → 0, 0 → 2, +2 → 4. */
int footForOctave (double octave);

} // namespace mup::ui::sound::detail
