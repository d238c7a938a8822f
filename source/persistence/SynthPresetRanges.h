// The range of every number of a synth preset: what the preset reader clamps a value read from a
// file to, and the limits the sound pages' controls offer.
#pragma once

#include <algorithm>

namespace mup
{

/** A closed range of preset values. */
template <typename T>
struct PresetRange
{
    T min;
    T max;

    constexpr T clamp (T value) const { return std::clamp (value, min, max); }
    constexpr bool operator== (const PresetRange&) const = default;
};

/** One member per numeric member of mup::SynthPreset, named alike. Units are the preset's. */
struct SynthPresetRanges
{
    struct Osc
    {
        PresetRange<int> wave { 0, 3 };
        PresetRange<int> foot { 0, 4 };
        PresetRange<float> level { 0.0f, 1.0f };
        PresetRange<float> shape { 0.0f, 1.0f };
    };

    struct Adsr
    {
        PresetRange<float> attack { 0.0001f, 5.0f };
        PresetRange<float> decay { 0.0f, 5.0f };
        PresetRange<float> sustain { 0.0f, 1.0f };
        PresetRange<float> release { 0.001f, 5.0f };
        PresetRange<float> depth { -1.0f, 1.0f };
    };

    struct Lfo
    {
        PresetRange<int> wave { 0, 4 };
        PresetRange<float> rate { 0.01f, 20.0f };
        PresetRange<int> division { 0, 12 };
        PresetRange<float> depth { -1.0f, 1.0f };
        PresetRange<float> phase { 0.0f, 359.999f };
        PresetRange<float> fade { 0.0f, 2.0f };
    };

    Osc osc;
    Adsr adsr;
    Lfo lfo;

    PresetRange<float> osc2_detune { -12.0f, 12.0f };
    PresetRange<float> slop { 0.0f, 50.0f };
    PresetRange<float> volume { 0.0f, 1.0f };
    PresetRange<float> glide_time { 0.0f, 1000.0f };
    PresetRange<int> filter_type { 0, 2 };
    PresetRange<int> filter_style { 0, 3 };
    PresetRange<float> filter_cutoff { 20.0f, 20000.0f };
    PresetRange<float> filter_resonance { 0.1f, 20.0f };
    PresetRange<float> filter_mix { 0.0f, 1.0f };
    PresetRange<int> dist_style { 0, 4 };
    PresetRange<float> dist_drive { 0.0f, 10.0f };
    PresetRange<float> dist_mix { 0.0f, 1.0f };
    PresetRange<float> dist_level { 0.0f, 2.0f };
    PresetRange<float> reverb_mix { 0.0f, 1.0f };
    PresetRange<float> reverb_decay { 0.3f, 20.0f };
    PresetRange<float> reverb_size { 0.0f, 1.0f };
    PresetRange<float> reverb_pre_delay { 0.0f, 250.0f };
    PresetRange<float> reverb_damping { 1000.0f, 20000.0f };
    PresetRange<float> reverb_low_cut { 20.0f, 1000.0f };
    // The delay line holds 2 s, which synced divisions reach at slow tempos; a free delay time
    // stops at 1.5 s.
    PresetRange<float> delay_time { 0.02f, 1.5f };
    PresetRange<int> delay_division { 0, 7 };
    PresetRange<float> delay_feedback { 0.0f, 0.95f };
    PresetRange<float> delay_tone { 1200.0f, 16000.0f };
    PresetRange<float> delay_mix { 0.0f, 1.0f };
    PresetRange<float> analog_time { 0.04f, 1.0f };
    PresetRange<float> analog_feedback { 0.0f, 1.1f };
    PresetRange<float> analog_warmth { 0.0f, 1.0f };
    PresetRange<float> analog_wobble { 0.0f, 1.0f };
    PresetRange<float> analog_mix { 0.0f, 1.0f };
    PresetRange<float> chorus_rate { 0.05f, 5.0f };
    PresetRange<float> chorus_depth { 0.0f, 5.0f };
    PresetRange<int> chorus_voices { 2, 4 };
    PresetRange<float> chorus_width { 0.0f, 1.0f };
    PresetRange<float> chorus_mix { 0.0f, 1.0f };
};

inline constexpr SynthPresetRanges kSynthPresetRanges {};

} // namespace mup
