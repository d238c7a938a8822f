// A synth preset's effects part applied to the synthesizer's effects rack, and the standard effects
// written into a preset. Message thread.
#pragma once

#include "synth/SynthCore.h"

#include "persistence/SynthPresets.h"

namespace mup::chords
{

/** Sets the rack's reverb, delays, chorus and chain from the preset; the voice bank's own reverb
    takes the preset's values but stays off. */
void applyFxChain (SynthCore& synth, const mup::SynthPreset& preset);

/** Writes the standard effects (chorus, analog delay, reverb) into the preset; the free delay time
    and everything outside the effects stay as they are. */
void setDefaultFx (mup::SynthPreset& preset);

} // namespace mup::chords
