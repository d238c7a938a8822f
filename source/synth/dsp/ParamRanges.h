// The ranges the DSP setters clamp to, in one table: the interface's knobs read their limits here
// instead of copying numbers. Each setter keeps its own way with values outside (clamp, or ignore a
// non-finite value); only the limits live here. The facade has its own, narrower table
// (synth/SynthRanges.h) for what the pages offer.
#pragma once

namespace mup::dsp
{

/** An inclusive range of one parameter. */
struct Range
{
    float min;
    float max;
};

namespace ranges
{
// Voice and its parts
inline constexpr Range oscLevel { 0.0f, 1.0f };
inline constexpr Range oscShape { 0.0f, 1.0f };
inline constexpr Range notePan { -1.0f, 1.0f };
inline constexpr Range envelopeSourceDepth { -1.0f, 1.0f };
inline constexpr float minAttackSeconds = 0.0001f;
inline constexpr float minReleaseSeconds = 0.001f;
inline constexpr Range glideTimeMs { 0.0f, 10000.0f };
/** Where an envelope or LFO moves the cutoff and resonance of a voice or the mix-bus filter. */
inline constexpr Range modulatedCutoffHz { 20.0f, 20000.0f };
inline constexpr Range modulatedResonance { 0.5f, 12.0f };

// Filter: the cutoff range depends on the type (lowest in Hz, highest as a fraction of the rate).
inline constexpr Range filterResonance { 0.1f, 30.0f };
inline constexpr float lowPassLowestHz = 20.0f;
inline constexpr float bandPassLowestHz = 40.0f;
inline constexpr float highPassLowestHz = 60.0f;
inline constexpr float lowPassHighestRatio = 0.45f;
inline constexpr float bandPassHighestRatio = 0.40f;
inline constexpr float highPassHighestRatio = 0.35f;

// Distortion
inline constexpr Range distortionDrive { 0.0f, 5.0f };
inline constexpr Range distortionMix { 0.0f, 1.0f };
inline constexpr Range distortionLevel { 0.0f, 1.0f };

// LFOs
inline constexpr Range lfoRateHz { 0.01f, 50.0f };
inline constexpr Range lfoDepth { -1.0f, 1.0f };
inline constexpr Range lfoTempoBpm { 20.0f, 400.0f };

// Plate reverb
inline constexpr Range reverbMix { 0.0f, 1.0f };
inline constexpr Range reverbDecaySeconds { 0.3f, 20.0f };
inline constexpr Range reverbSize { 0.0f, 1.0f };
inline constexpr Range reverbPreDelayMs { 0.0f, 250.0f };
inline constexpr Range reverbDampingHz { 1000.0f, 20000.0f };
inline constexpr Range reverbLowCutHz { 20.0f, 1000.0f };

// Digital delay. The line holds 2 s although a preset's free time stops at 1.5 s: a synced
// division at a slow tempo needs the longer time.
inline constexpr Range digitalDelaySeconds { 0.02f, 2.0f };
inline constexpr Range digitalDelayFeedback { 0.0f, 0.95f };
inline constexpr Range digitalDelayToneHz { 1200.0f, 16000.0f };
inline constexpr Range digitalDelayMix { 0.0f, 1.0f };

// Analog delay (feedback above 1 lets the tape runaway build, which its saturation holds).
inline constexpr Range analogDelaySeconds { 0.04f, 1.0f };
inline constexpr Range analogDelayFeedback { 0.0f, 1.1f };
inline constexpr Range analogDelayWarmth { 0.0f, 1.0f };
inline constexpr Range analogDelayWobble { 0.0f, 1.0f };
inline constexpr Range analogDelayMix { 0.0f, 1.0f };

// Chorus
inline constexpr Range chorusRateHz { 0.05f, 5.0f };
inline constexpr Range chorusDepthSeconds { 0.0f, 0.005f };
inline constexpr Range chorusWidth { 0.0f, 1.0f };
inline constexpr Range chorusMix { 0.0f, 1.0f };
inline constexpr int chorusMinVoices = 2;
} // namespace ranges

} // namespace mup::dsp
