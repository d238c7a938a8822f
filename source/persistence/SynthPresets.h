// Synth presets: the whole sound of the built-in synthesizer as one value, its JSON text (also the
// "sound_state" preference) and the user library "synth_presets.json".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace mup
{

/** The whole sound, effects order included. Members are named after their JSON keys. Numeric
    codes are those of the synthesizer's enums (mup::dsp), kept as plain ints so the file format
    does not depend on the DSP library. */
struct SynthPreset
{
    /** Entries of the two routing tables, one per modulation target (mup::dsp::ModTarget). */
    static constexpr int kModTargetCount = 44;

    struct Osc
    {
        int wave = 1; // 0 sine, 1 triangle, 2 sawtooth, 3 square
        int foot = 2; // octave footage 0..4: x0.25, x0.5, x1, x2, x4
        float level = 1.0f;
        float shape = 0.5f; // 0.5 is the plain waveform

        bool operator== (const Osc&) const = default;
    };

    /** Times in seconds. */
    struct Adsr
    {
        bool enabled = true;
        float attack = 0.005f;
        float decay = 0.03f;
        float sustain = 1.0f;
        float release = 0.2f;
        float depth = 0.5f;

        bool operator== (const Adsr&) const = default;
    };

    struct Lfo
    {
        bool enabled = true;
        int wave = 0;      // 0 sine, 1 triangle, 2 saw, 3 square, 4 sample and hold
        float rate = 1.0f; // Hz, when not synced
        bool sync = false;
        int division = 2; // tempo division index
        float depth = 1.0f;
        float phase = 0.0f; // degrees
        bool retrigger = true;
        float fade = 0.0f;

        bool operator== (const Lfo&) const = default;
    };

    std::string name;
    std::array<Osc, 2> osc {};
    float osc2_detune = 0.0f; // cents
    float slop = 0.0f;        // per-note random detune
    float volume = 0.75f;
    bool glide_enabled = false;
    float glide_time = 150.0f;       // ms
    bool glide_proportional = false; // glide time scaled by the interval
    int filter_type = 0;             // 0 low-pass, 1 band-pass, 2 high-pass
    int filter_style = 1;            // 0 Ladder, 1 Dual Stage, 2 Precision, 3 Smooth
    float filter_cutoff = 2000.0f;   // Hz
    float filter_resonance = 0.5f;   // Q
    float filter_mix = 1.0f;
    bool filter_enabled = true;
    bool key_track = true;
    int dist_style = 1; // 0 soft, 1 hard, 2 overdrive, 3 foldback, 4 bit crusher
    float dist_drive = 2.0f;
    float dist_mix = 1.0f;
    float dist_level = 1.0f;
    bool dist_enabled = true;
    bool dist_auto_level = true;             // the distortion card's switch; the synthesizer ignores it
    bool chain_filter_first = false;         // derived from fx_order: 0 stands before 1
    std::array<int, 3> fx_order { 1, 0, 2 }; // per-voice stages: 0 filter, 1 distortion, 2 voice sum
    bool reverb_enabled = false;
    float reverb_mix = 0.25f;
    float reverb_decay = 2.5f; // s
    float reverb_size = 0.6f;
    float reverb_pre_delay = 20.0f; // ms
    float reverb_damping = 7000.0f; // Hz
    float reverb_low_cut = 120.0f;  // Hz
    std::vector<int> fx_rack { 0 }; // mix-bus effects in order: 0 reverb, 1 digital delay,
                                    // 2 analog delay, 3 chorus; each at most once
    bool delay_enabled = true;
    float delay_time = 0.375f; // s, when not synced
    bool delay_sync = false;
    int delay_division = 4; // 0..7
    float delay_feedback = 0.5f;
    float delay_tone = 5000.0f; // Hz
    float delay_mix = 0.4f;
    bool delay_ping_pong = true;
    bool analog_enabled = true;
    float analog_time = 0.28f; // s
    float analog_feedback = 0.6f;
    float analog_warmth = 0.55f;
    float analog_wobble = 0.35f;
    float analog_mix = 0.45f;
    bool analog_freeze = false;
    bool chorus_enabled = true;
    float chorus_rate = 0.4f;  // Hz
    float chorus_depth = 2.5f; // ms
    int chorus_voices = 3;
    float chorus_width = 0.7f;
    float chorus_mix = 0.5f;
    bool sub_osc = false;
    bool limit_polyphony = true;
    std::array<Adsr, 4> adsr {};
    std::array<Lfo, 2> lfo {};                      // LFO A, LFO B
    std::array<int, kModTargetCount> adsr_route {}; // envelope 0..3 per target, -1 for none
    std::array<int, kModTargetCount> lfo_mask {};   // bit 0 LFO A, bit 1 LFO B

    bool operator== (const SynthPreset&) const = default;
};

/** The sound every fresh start plays: named "Init", oscillator 2 silent, envelope 1 on the
    amplitude and envelope 2 on the filter cutoff, envelopes 3 and 4 off, nothing else routed. */
SynthPreset makeInitPreset();

/** True when the three values are 0, 1 and 2 in some order. */
bool isFxOrder (const std::array<int, 3>& order);

/** The rack's effects 0..3 in their order, each at its first occurrence; everything else dropped. */
std::vector<int> cleanFxRack (const std::vector<int>& rack);

/** Stores a valid stage order and derives chain_filter_first from it; any other order is ignored. */
void setFxOrder (SynthPreset& preset, const std::array<int, 3>& order);

/** Puts the filter before or after the distortion by exchanging their places (the voice-sum point
    keeps its place) and derives chain_filter_first. Ignored while fx_order is not valid. */
void setChainFilterFirst (SynthPreset& preset, bool filterFirst);

/** One line of JSON: a library entry, and the "sound_state" preference text. Non-finite floats are
    written as null and read back as the Init value. */
std::string serializeSynthPreset (const SynthPreset& preset);

/** False, with `preset` untouched, unless the text is a JSON object. Otherwise `preset` becomes the
    Init preset overlaid with the keys found, each clamped to its range. */
bool deserializeSynthPreset (std::string_view text, SynthPreset& preset);

/** {"version":1,"presets":[...]} on one line. */
std::string serializeSynthLibrary (const std::vector<SynthPreset>& presets);

/** False, with `presets` untouched, unless the text is an object whose "presets" is an array.
    Elements that are not objects are skipped. */
bool deserializeSynthLibrary (std::string_view text, std::vector<SynthPreset>& presets);

/** "synth_presets.json" in the data folder; empty when there is no data folder. */
std::string synthPresetsPath();

/** The library's presets in file order; empty when the file is missing, unreadable or damaged. A
    library that could not be read whole (damaged, or too large) is kept aside before the next
    save replaces it. */
std::vector<SynthPreset> loadSynthPresets();

/** Replaces the library file through a temporary file, so a failed save keeps the old library.
    False when the file could not be written; the caller tells the user, and `failure` (when
    given) says why. */
bool saveSynthPresets (const std::vector<SynthPreset>& presets, std::string* failure = nullptr);

} // namespace mup
