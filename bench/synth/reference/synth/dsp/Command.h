// One record of the voice bank's command ring: a kind and a fixed-size payload, one cache line
// wide (three for a chord). Only the bank's builders fill records and only its dispatcher reads
// them, so the layout may change freely as long as it stays trivially copyable.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <cstdint>
#include <type_traits>

namespace mup::dsp
{

// One byte wide, so the kind adds a single byte in front of the payload.
enum class CommandKind : std::uint8_t
{
    PlayNotes = 0,
    ReleaseAll = 1,
    ReleaseOne = 2,
    Waveform = 3,
    AudioQuality = 4,
    SampleRate = 5,
    Shape = 6,
    Portamento = 7,
    GlideTime = 8,
    GlideMode = 9,
    SubOscillator = 10,
    Envelope = 11,
    ModEnvelope = 12,
    ModDepth = 13,
    EnvelopeInverted = 14,
    Slop = 15,
    Filter = 16,
    FilterEnabled = 17,
    KeyTrack = 18,
    Distortion = 19,
    ChainOrderFilterFirst = 20,
    Oscillator = 21,
    Osc2Detune = 22,
    LfoParams = 23,
    LfoRoute = 24,
    NoteOn = 25,
    Reverb = 26,
    EffectOrder = 27,
    EnvelopeSource = 28,
    ModSource = 29,
    EnvelopeRoute = 30
};

// alignas(64) rounds the size up to whole cache lines. PlayNotes, the largest payload member, is
// 136 bytes (two 64-byte float arrays, the count and three one-byte fields, padded to 4). It
// starts after the kind at offset 4 and ends at 140, so a Command is 192 bytes, three lines.
struct alignas (64) Command
{
    // Bounds both note arrays of PlayNotes; `count` says how many entries of them are filled.
    static constexpr int kMaxNotes = 16;

    /** Field-mask bits of the filter, distortion and oscillator payloads. */
    enum FieldBits : std::uint8_t
    {
        // The three groups reuse the same bit values, so a fieldMask can only be read together
        // with the payload member it sits in.
        kFilterType = 1,
        kFilterStyle = 2,
        kFilterCutoff = 4,
        kFilterResonance = 8,
        kFilterMix = 16,

        kDistortionStyle = 1,
        kDistortionDrive = 2,
        kDistortionMix = 4,
        kDistortionLevel = 8,
        // Two bits for one bool: the first says whether the enabled flag is carried at all, the
        // second carries its value.
        kDistortionEnabledPresent = 16,
        kDistortionEnabledValue = 32,

        kOscWaveform = 1,
        kOscFoot = 2,
        kOscLevel = 4,
        kOscShape = 8
    };

    // Only the member that matches `kind` holds data; the others overlay the same bytes.
    union Payload
    {
        struct PlayNotes
        {
            float frequencies[kMaxNotes];
            float velocities[kMaxNotes];
            std::int32_t count;
            PlaybackMode mode;
            bool legato;
            bool retrigger;
        } playNotes;

        struct Value
        {
            float value;
        } value;

        struct Code
        {
            std::uint8_t code;
        } code;

        struct SubOscillator
        {
            bool enabled;
            float frequency;
        } subOscillator;

        struct EnvelopeTimes
        {
            float attack, decay, sustain, release;
        } envelope;

        struct TargetEnvelope
        {
            ModTarget target;
            float attack, decay, sustain, release;
        } targetEnvelope;

        struct TargetValue
        {
            ModTarget target;
            float value;
        } targetValue;

        struct TargetFlag
        {
            ModTarget target;
            bool flag;
        } targetFlag;

        // `fieldMask` holds the kFilter bits of FieldBits, naming which of the fields before it
        // are set.
        struct FilterSettings
        {
            FilterType filterType;
            FilterStyle filterStyle;
            float cutoff;
            float resonance;
            float mix;
            std::uint8_t fieldMask;
        } filter;

        struct DistortionSettings
        {
            DistortionStyle style;
            float drive;
            float mix;
            float level;
            std::uint8_t fieldMask;
        } distortion;

        struct OscillatorSettings
        {
            OscId osc;
            WaveformType waveform;
            OscFoot foot;
            float level;
            float shape;
            std::uint8_t fieldMask;
        } oscillator;

        struct LfoSettings
        {
            LfoId lfo;
            LfoWaveform waveform;
            float rateHz;
            bool tempoSync;
            LfoSyncDivision division;
            float depth;
            float phaseDegrees;
            bool retrigger;
            float fadeSeconds;
        } lfo;

        struct LfoRoute
        {
            LfoId lfo;
            ModTarget target;
            float amount;
        } lfoRoute;

        struct NoteOn
        {
            float frequency;
            float velocity;
            float pan;
        } noteOn;

        struct ReverbSettings
        {
            bool enabled;
            float mix, decay, size, preDelayMs, dampingHz, lowCutHz;
        } reverb;

        struct EffectOrder
        {
            FxStage stages[3];
        } effectOrder;

        struct EnvelopeSource
        {
            std::int32_t source;
            float attack, decay, sustain, release, depth;
        } envelopeSource;

        struct ModSource
        {
            ModTarget target;
            std::int32_t source;
            float amount;
        } modSource;

        struct EnvelopeRoute
        {
            std::int32_t source;
            ModTarget target;
            float amount;
        } envelopeRoute;
    };

    // A default-constructed Command has kind ReleaseAll.
    CommandKind kind = CommandKind::ReleaseAll;
    // The empty braces zero the first member, playNotes, which is the largest, so a fresh record
    // starts with zeroed note data.
    Payload payload {};
};

// Records are copied as plain bytes in and out of the ring; a member with a non-trivial copy would
// stop the build here.
static_assert (std::is_trivially_copyable_v<Command>);
static_assert (sizeof (Command) % 64 == 0);

} // namespace mup::dsp
