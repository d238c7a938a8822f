// The ranges the synthesizer facade clamps to, in one table: what the Sound and FX pages offer.
// The interface's knobs read their limits here. Where the DSP layer (synth/dsp/ParamRanges.h)
// accepts more, the comment says why the facade stops earlier.
#pragma once

#include "synth/dsp/ParamRanges.h"

namespace mup::synth_ranges
{
using dsp::Range;

inline constexpr Range volume { 0.0f, 1.0f };
inline constexpr Range oscLevel = dsp::ranges::oscLevel;
inline constexpr Range oscShape = dsp::ranges::oscShape;
inline constexpr Range osc2DetuneCents { -12.0f, 12.0f };
inline constexpr Range slopCents { 0.0f, 50.0f };

inline constexpr float minAttackSeconds = dsp::ranges::minAttackSeconds;
inline constexpr float minDecaySeconds = 0.0f;
inline constexpr Range sustain { 0.0f, 1.0f };
inline constexpr float minReleaseSeconds = dsp::ranges::minReleaseSeconds;
inline constexpr Range modDepth { -1.0f, 1.0f };

/** The glide knob stops at 1 s; the glide itself takes up to 10 s for proportional glides over octaves. */
inline constexpr Range glideTimeMs { 0.0f, 1000.0f };

/** The LFO rate knob stops at 20 Hz; the LFO runs up to 50 Hz so that rate modulation has room above. */
inline constexpr Range lfoRateHz { 0.01f, 20.0f };
inline constexpr Range lfoDepth = dsp::ranges::lfoDepth;
inline constexpr Range lfoPhaseDegrees { 0.0f, 359.999f };
inline constexpr Range lfoFadeSeconds { 0.0f, 2.0f };

/** The shown tempo; the audio side receives the tempo unclamped and applies its own ranges. */
inline constexpr Range tempoBpm = dsp::ranges::lfoTempoBpm;
inline constexpr float defaultTempoBpm = 120.0f;

/** Voices with the polyphony limit on (with and without the bass note); without it the bank's 32. */
inline constexpr int limitedVoicesWithBass = 5;
inline constexpr int limitedVoices = 4;
} // namespace mup::synth_ranges
