// The small enums that synthesizer settings travel in, shared by the voices, the voice bank, the
// command queue and the Sound and FX pages. All are 8 bits wide so they pack into commands.
#pragma once

#include <cstdint>

namespace mup::dsp
{

/** The synthesizer's own waveform order (the Sound page lists Triangle first and converts). */
enum class WaveformType : std::uint8_t
{
    Sine = 0,
    Triangle = 1,
    Sawtooth = 2,
    Square = 3
};

enum class OscId : std::uint8_t
{
    Osc1 = 0,
    Osc2 = 1
};

/** Octave footage of an oscillator; a value above Quadruple plays at unity. */
enum class OscFoot : std::uint8_t
{
    Quarter = 0,
    Half = 1,
    Unity = 2,
    Double = 3,
    Quadruple = 4
};

/** Frequency multiplier of a footage value (unity for values out of range). */
constexpr float footageFactor (OscFoot foot) noexcept
{
    switch (foot)
    {
        case OscFoot::Quarter: return 0.25f;
        case OscFoot::Half: return 0.5f;
        case OscFoot::Unity: return 1.0f;
        case OscFoot::Double: return 2.0f;
        case OscFoot::Quadruple: return 4.0f;
    }
    return 1.0f;
}

enum class GlideMode : std::uint8_t
{
    ConstantTime = 0, ///< every glide lasts the glide time
    Proportional = 1  ///< the glide time is per octave of distance
};

/** Band-limiting (PolyBLEP) is on for every value but Legacy. */
enum class AudioQuality : std::uint8_t
{
    Legacy = 0,
    Responsive = 1,
    Smooth = 2
};

enum class EnvelopeStage : std::uint8_t
{
    Idle = 0,
    Fade = 1, ///< 10 ms linear fade of the previous level before a retriggered attack
    Attack = 2,
    Decay = 3,
    Sustain = 4,
    Release = 5
};

enum class FilterType : std::uint8_t
{
    LowPass = 0,
    BandPass = 1,
    HighPass = 2
};

enum class FilterStyle : std::uint8_t
{
    Ladder = 0,    ///< two sections, tanh band-pass saturation
    DualStage = 1, ///< one section, soft band-pass saturation
    Precision = 2, ///< two sections, hard band-pass clamp, resonance gain
    Smooth = 3     ///< one section, soft knee above 1, gentle resonance gain
};

enum class DistortionStyle : std::uint8_t
{
    SoftClip = 0,
    HardClip = 1,
    Overdrive = 2,
    Foldback = 3,
    BitCrusher = 4
};

/** Modulation target numbers shared by every part of the synthesizer and the envelope pages. */
enum class ModTarget : std::uint8_t
{
    None = 0,
    Amplitude = 1,
    Osc1Shape = 2,
    Slop = 3,
    Cutoff = 4,
    FilterMix = 5,
    Drive = 6,
    DistortionMix = 7,
    DistortionStyle = 8,
    Resonance = 9,
    Pitch = 10,
    Osc1Level = 11,
    Osc2Shape = 12,
    Osc2Level = 13,
    Osc2Detune = 14,
    Pan = 15,
    ReverbMix = 16,
    ReverbDecay = 17,
    EnvSourceFirst = 18, ///< 18 + 5 s + k: parameter k of envelope source s
    EnvSourceLast = 37,
    LfoARate = 38,
    LfoADepth = 39,
    LfoAPhase = 40,
    LfoBRate = 41,
    LfoBDepth = 42,
    LfoBPhase = 43
};

inline constexpr int kNumModTargets = 44;
inline constexpr int kNumEnvSources = 4;
inline constexpr int kEnvSourceParams = 5; ///< attack, decay, sustain, release, depth

constexpr int toIndex (ModTarget t) noexcept { return static_cast<int> (t); }
constexpr ModTarget modTarget (int index) noexcept { return static_cast<ModTarget> (index); }

/** A target number that can be modulated: 1..43 (0 is None). */
constexpr bool isModTarget (int index) noexcept { return index >= 1 && index < kNumModTargets; }

/** The target that modulates parameter k (0 attack .. 4 depth) of envelope source s. */
constexpr int envSourceTarget (int source, int param) noexcept
{
    return toIndex (ModTarget::EnvSourceFirst) + kEnvSourceParams * source + param;
}

enum class LfoId : std::uint8_t
{
    A = 0,
    B = 1
};

enum class LfoWaveform : std::uint8_t
{
    Sine = 0,
    Triangle = 1,
    Saw = 2,
    Square = 3,
    SampleAndHold = 4
};

/** Length of one tempo-synced LFO cycle; a value above ThirtySecond means one beat. */
enum class LfoSyncDivision : std::uint8_t
{
    Whole = 0,           ///< 4 beats
    Half = 1,            ///< 2 beats
    Quarter = 2,         ///< 1 beat
    Eighth = 3,          ///< 1/2 beat
    Sixteenth = 4,       ///< 1/4 beat
    DottedWhole = 5,     ///< 6 beats
    DottedHalf = 6,      ///< 3 beats
    DottedQuarter = 7,   ///< 1.5 beats
    DottedEighth = 8,    ///< 0.75 beats
    TripletWhole = 9,    ///< 8/3 beats
    TripletHalf = 10,    ///< 4/3 beats
    TripletQuarter = 11, ///< 2/3 beats
    TripletEighth = 12,  ///< 1/3 beat
    FourBars = 13,       ///< 16 beats
    TwoBars = 14,        ///< 8 beats
    ThirtySecond = 15    ///< 1/8 beat
};

/** How the voice bank plays a chord. Toggle and Hold behave alike inside the bank (the facade lets a
    repeated chord switch itself off in Toggle); OneShot releases everything and self-releases each note. */
enum class PlaybackMode : std::uint8_t
{
    Toggle = 0,
    OneShot = 1,
    Hold = 2
};

/** One element of the per-voice stage order: stages before the voice-sum point run in every voice,
    stages after it once on the mix bus. */
enum class FxStage : std::uint8_t
{
    Filter = 0,
    Distortion = 1,
    VoiceSum = 2
};

/** The effects of the mix-bus rack; the numbers are those of a preset's rack list. */
enum class MixFx : std::uint8_t
{
    Reverb = 0,
    DigitalDelay = 1,
    AnalogDelay = 2,
    Chorus = 3
};

} // namespace mup::dsp
