// One note of the synthesizer: two oscillators, glide, slop, amplitude and declick envelopes, a
// modulation envelope per target, four envelope sources, filter and distortion in either order,
// swell fades, panning, and the per-sample application of LFO values handed in once per block.
//
// Why it works this way: everything that decides what a block needs (which targets move, whether
// oscillator 2 is heard, whether pitch or parameters glide) is worked out once per block, so an
// unmodulated voice costs only its oscillators, the stages in use and its envelopes per sample. LFO
// values arrive per block or slice and are ramped linearly across it. Parameter changes glide
// through two-stage 8 ms smoothers; changes that cannot glide (filter type and style, stage order,
// distortion style) are deferred behind a 2 ms fade-out and fade-in of the voice. A voice that
// starts from silence snaps every parameter, so no sweep is heard at its start, and a declick gain
// rising from zero hides the phase reset.
#pragma once

#include "synth/dsp/Distortion.h"
#include "synth/dsp/DspTypes.h"
#include "synth/dsp/Envelope.h"
#include "synth/dsp/Filter.h"
#include "synth/dsp/Oscillator.h"
#include "synth/dsp/Portamento.h"
#include "synth/dsp/Smoothing.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace mup::dsp
{

class Voice
{
public:
    /** An envelope source: a shared shape that modulation targets may follow. */
    struct EnvSource
    {
        float attack = 0.008f;
        float decay = 0.0f;
        float sustain = 1.0f;
        float release = 0.25f;
        float depth = 1.0f;
    };

    using SourceOffsets = std::array<float, kEnvSourceParams>;

    Voice();
    Voice (const Voice&) = delete;
    Voice& operator= (const Voice&) = delete;

    // Setup and sound
    void setSampleRate (float rate) noexcept;
    void setUsePolyBLEP (bool use) noexcept;
    void setWaveform (WaveformType type) noexcept { osc1.setWaveform (type); }
    void setShape (float shape) noexcept { osc1.setShape (shape); }
    void setOscWaveform (OscId id, WaveformType type) noexcept;
    void setOscShape (OscId id, float shape) noexcept;
    void setOscFoot (OscId id, OscFoot foot) noexcept;
    void setOscLevel (OscId id, float level) noexcept;
    OscFoot getOscFoot (OscId id) const noexcept;
    float getOscLevel (OscId id) const noexcept;
    void setOscillator (OscId id, WaveformType type, OscFoot foot, float level, float shape) noexcept;
    void setOsc2DetuneCents (float cents) noexcept { detuneCents = cents; }
    void setSlop (float cents) noexcept { slopAmount = cents; }
    void setMasterAmplitude (float gain) noexcept { masterAmplitude = gain; }
    void setPortamentoEnabled (bool enabled) noexcept;
    void setGlideTimeMs (float ms) noexcept;
    void setGlideMode (GlideMode mode) noexcept { glide.setGlideMode (mode); }
    void setOneShotMode (bool oneShot) noexcept;
    void setNotePan (float pan) noexcept;
    /** The newest LFO value of every target (44 floats); non-finite values count as 0. */
    void setLfoMod (const float* values) noexcept;

    // Envelopes
    void setAttackTime (float seconds) noexcept;
    void setDecayTime (float seconds) noexcept;
    void setSustainLevel (float level) noexcept;
    void setReleaseTime (float seconds) noexcept;
    void setModEnvelope (ModTarget target, float attack, float decay, float sustain, float release) noexcept;
    void setModDepth (ModTarget target, float depth) noexcept;
    void setInverted (ModTarget target, bool inverted) noexcept;
    /** Any thread: the envelope's output (1 - level when inverted). */
    float getEnvelopeLevel (ModTarget target) const noexcept;
    /** Any thread. */
    EnvelopeStage getEnvelopeStage (ModTarget target) const noexcept;
    /** Any thread: returns and clears the envelope's trigger flag. */
    bool consumeEnvelopeTrigger (ModTarget target) noexcept;
    /** Any thread. */
    float getModDepth (ModTarget target) const noexcept;

    // Filter and distortion
    void setFilterCutoff (float hz) noexcept;
    void setFilterResonance (float q) noexcept;
    void setFilterMix (float mix) noexcept;
    void setDistortionDrive (float drive) noexcept;
    void setDistortionMix (float mix) noexcept;
    void setDistortionLevel (float level) noexcept;
    void setFilterType (FilterType type) noexcept;
    void setFilterStyle (FilterStyle style) noexcept;
    void setChainOrderFilterFirst (bool filterFirst) noexcept;
    void setDistortionStyle (DistortionStyle style) noexcept;
    void setDistortionEnabled (bool enabled) noexcept { distortionOn = enabled; }
    void setFilterEnabled (bool enabled) noexcept { filterOn = enabled; }
    void setFilterInVoice (bool inVoice) noexcept { filterInVoice = inVoice; }
    void setDistortionInVoice (bool inVoice) noexcept { distortionInVoice = inVoice; }
    void setKeyTrackEnabled (bool enabled) noexcept { keyTracking = enabled; }
    void refreshPendingAny() noexcept;
    void applyPendingSwitches() noexcept;

    // Envelope sources
    void setEnvelopeSource (int source, float attack, float decay, float sustain, float release, float depth) noexcept;
    void setModSource (ModTarget target, int source, float amount) noexcept;
    void applyLane (int target, int source, const SourceOffsets& offsets) noexcept;
    void applySource (int source, const SourceOffsets& offsets) noexcept;
    /** Attack, decay, sustain, release and depth that applySource would use. */
    SourceOffsets movedSource (int source, const SourceOffsets& offsets) const noexcept;
    void modulateSources() noexcept;
    void tickSourceLanes (int count) noexcept;
    void setSourceTaps (std::uint8_t mask) noexcept;
    float getSourceLevel (int source) const noexcept;
    std::uint8_t getSourceTaps() const noexcept { return taps; }
    /** The source a target follows, or -1. */
    int getModSource (ModTarget target) const noexcept;
    const EnvSource& getEnvSource (int source) const noexcept { return sources[static_cast<size_t> (source & 3)]; }

    // Notes and rendering
    void noteOn (float frequency, float velocity, bool retrigger, float glideFrom) noexcept;
    void noteOff() noexcept;
    void swellIn (float seconds) noexcept;
    void swellOut (float seconds) noexcept;
    /** Adds the voice into a mono buffer. */
    void render (float* left, int count) noexcept;
    /** Adds the voice into a stereo pair. */
    void render (float* left, float* right, int count) noexcept;
    /** Any thread. */
    bool isActive() const noexcept { return ampEnv.isActive(); }
    bool isReleasing() const noexcept { return swellingOut || ampEnv.isReleasing(); }
    float getFrequency() const noexcept;
    float getEffectiveFrequency() const noexcept { return glide.getTargetFrequency(); }
    void reset() noexcept;

    // Bookkeeping for the voice bank
    void setPart (std::int32_t p) noexcept { part = p; }
    std::int32_t getPart() const noexcept { return part; }
    void setAge (std::uint32_t a) noexcept { age = a; }
    std::uint32_t getAge() const noexcept { return age; }
    void seedRandom (std::uint32_t seed) noexcept { randomState = seed; }

    // Read-back (audio thread, tests and the bank)
    float getNotePan() const noexcept { return notePan; }
    bool isSwellingOut() const noexcept { return swellingOut; }
    float getSwellGain() const noexcept { return swellGain; }
    float getDeclickGain() const noexcept { return declickGain; }
    float getSwitchGain() const noexcept { return switchGain; }
    bool isSwitchPending() const noexcept { return pendingAny; }
    float getHeldOldFrequency() const noexcept { return heldOldFrequency; }
    float getSlopRandom() const noexcept { return slopRandom; }
    float getModulationAmount() const noexcept { return modulationAmount; }
    bool isOneShotMode() const noexcept { return oneShotMode; }
    bool isFilterFirst() const noexcept { return filterFirst; }
    bool isFilterEnabled() const noexcept { return filterOn; }
    bool isDistortionEnabled() const noexcept { return distortionOn; }
    bool isFilterInVoice() const noexcept { return filterInVoice; }
    bool isDistortionInVoice() const noexcept { return distortionInVoice; }
    bool isKeyTrackEnabled() const noexcept { return keyTracking; }
    float getSlop() const noexcept { return slopAmount; }
    float getOsc2DetuneCents() const noexcept { return detuneCents; }
    float getMasterAmplitude() const noexcept { return masterAmplitude; }
    /** Base filter and distortion settings as last set (the smoothers' targets). */
    float getFilterCutoff() const noexcept { return baseCutoff; }
    float getFilterResonance() const noexcept { return baseResonance; }
    float getFilterMix() const noexcept { return baseFilterMix; }
    float getDistortionDrive() const noexcept { return baseDrive; }
    float getDistortionMix() const noexcept { return baseDistMix; }
    float getDistortionLevel() const noexcept { return smoothers[kDistLevel].target; }
    DistortionStyle getDistortionStyle() const noexcept { return distortionStyle; }
    float getSampleRate() const noexcept { return sampleRate; }
    const Oscillator& getOscillator (OscId id) const noexcept { return id == OscId::Osc2 ? osc2 : osc1; }
    const Envelope& getAmpEnvelope() const noexcept { return ampEnv; }
    const Envelope& getDeclickEnvelope() const noexcept { return declickEnv; }
    const Envelope& getModEnvelope (ModTarget target) const noexcept;
    const Envelope& getSourceEnvelope (int source) const noexcept { return sourceEnvs[static_cast<size_t> (source & 3)]; }
    const Portamento& getPortamento() const noexcept { return glide; }
    const Filter& getFilter() const noexcept { return filter; }
    const Distortion& getDistortion() const noexcept { return distortion; }

private:
    enum SmootherIndex
    {
        kLogCutoff,
        kResonance,
        kFilterMix,
        kDrive,
        kDistMix,
        kDistLevel,
        kNumSmoothers
    };

    /** One modulated quantity for the current block: LFO ramp plus envelope times depth. */
    struct Lane
    {
        bool on = false;
        bool envOn = false;
        float depth = 0.0f;
        float ramp = 0.0f;
        float step = 0.0f;
    };

    static constexpr int kNumLanes = 16; // targets 0..15 act inside the voice

    /** What one block needs, worked out before its first sample. */
    struct BlockPlan
    {
        // Pitch
        bool osc2Audible = false;
        bool gliding = false;
        bool pitchPerSample = false;
        bool pitchModulated = false;
        bool detuneModulated = false;
        float pitchSource = 0.0f;
        float foot1 = 1.0f;
        float foot2 = 1.0f;
        float blockDetune = 1.0f;

        // Slop
        bool slopOn = false;
        bool slopPerSample = false;
        bool slopEnvActive = false;
        float lfoSlop = 0.0f;
        float slopDepth = 0.0f;
        float staticSlop = 1.0f;

        // Oscillator shape and level
        bool levelsSettled = true;
        bool shape1Modulated = false;
        bool level1Modulated = false;
        bool shape2Modulated = false;
        bool level2Modulated = false;

        // Filter and distortion parameters
        bool moving = false;
        bool cutoffModulated = false;
        bool resonanceModulated = false;
        bool filterMixModulated = false;
        bool driveModulated = false;
        bool distMixModulated = false;
        bool styleModulated = false;
        float keyTrack = 0.0f;
        float modulationTarget = 0.0f;
        float filterTarget = 0.0f;
        float distortionTarget = 0.0f;
        float mixWeightTarget = 0.0f;

        // Amplitude and pan
        bool panModulated = false;
        bool blendDeclick = false;
        float ampDepth = 1.0f;
    };

    Envelope& envelopeFor (int target) noexcept;
    const Envelope& envelopeFor (int target) const noexcept;
    void detachSource (int target) noexcept { sourceIndex[static_cast<size_t> (target)] = -1; }
    float depthAt (int target) const noexcept { return depth[static_cast<size_t> (target)].load (std::memory_order_relaxed); }
    void setDepthAt (int target, float value) noexcept { depth[static_cast<size_t> (target)].store (value, std::memory_order_relaxed); }
    void setPendingSwitch (int which, int value, int current) noexcept;
    void stageTargets (float& filterTarget, float& distortionTarget, float& mixWeightTarget) const noexcept;
    void prepareLanes (int count, bool stereo) noexcept;
    float laneValue (int target) noexcept;
    float laneEnvelopeOrOne (int target) noexcept;
    Lane& lane (ModTarget target) noexcept { return lanes[static_cast<size_t> (target)]; }

    /** A block renders in chunks of at most this many samples, each stage over a whole chunk. */
    static constexpr int kChunkLength = 64;

    /** Working buffers of one chunk, on the render thread's stack. */
    struct ChunkBuffers
    {
        std::array<float, kChunkLength> raw;  ///< the oscillators
        std::array<float, kChunkLength> osc2; ///< oscillator 2 before its level
        std::array<float, kChunkLength> out;  ///< after filter and distortion, then after the gains
        std::array<float, kChunkLength> cutoff;
        std::array<float, kChunkLength> resonance;
        std::array<float, kChunkLength> filterMix;
        std::array<float, kChunkLength> drive;
        std::array<float, kChunkLength> distortionMix;
        std::array<float, kChunkLength> distortionLevel;
        std::array<DistortionStyle, kChunkLength> style;
    };

    /** The filter and distortion settings that move within a chunk, one value per sample; null
        where a setting holds still (it is then set once before the chunk, or not at all). */
    struct ParameterTracks
    {
        const float* cutoff = nullptr;
        const float* resonance = nullptr;
        const float* filterMix = nullptr;
        const float* drive = nullptr;
        const float* distortionMix = nullptr;
        const float* distortionLevel = nullptr;
        const DistortionStyle* style = nullptr;
    };

    // The steps of one block, in the order renderBlock takes them.
    template <bool Stereo>
    void renderBlock (float* left, float* right, int count) noexcept;
    void startBlock (int count, bool stereo) noexcept;
    BlockPlan planBlock (bool stereo) noexcept;
    void planPitch (BlockPlan& plan) noexcept;
    void applyBlockParameters (const BlockPlan& plan) noexcept;
    int chunkLength (int limit) const noexcept;
    template <bool Stereo>
    void renderChunk (const BlockPlan& plan, float* left, float* right, int count) noexcept;

    // The stages of one chunk.
    void renderOscillators (const BlockPlan& plan, ChunkBuffers& buffers, int count) noexcept;
    ParameterTracks modulateParameters (const BlockPlan& plan, ChunkBuffers& buffers, int count) noexcept;
    /** False when a stage output was not finite (the stages were then cleared). */
    bool processStages (const BlockPlan& plan, const ParameterTracks& tracks, ChunkBuffers& buffers, int count) noexcept;
    void runFilterStage (const ParameterTracks& tracks, float* samples, int from, int count) noexcept;
    void runDistortionStage (const ParameterTracks& tracks, float* samples, int from, int count) noexcept;
    template <bool Stereo>
    void applyGainsAndWrite (const BlockPlan& plan, ChunkBuffers& buffers, bool stagesFinite, float* left, float* right,
                             int count) noexcept;
    bool gainsSteady (const BlockPlan& plan) const noexcept;
    bool laneSteady (ModTarget target) const noexcept;

    // The same stages one sample at a time, where a chunk cannot be taken as a whole.
    void advanceLevels() noexcept;
    void advancePitch (const BlockPlan& plan) noexcept;
    float oscillatorSample (const BlockPlan& plan) noexcept;
    void modulateParametersAt (const BlockPlan& plan, bool moving, ChunkBuffers& buffers, int i) noexcept;
    void applyTracksAt (const ParameterTracks& tracks, int i) noexcept;
    float processStagesAt (const BlockPlan& plan, float raw) noexcept;
    void advanceNoteGains() noexcept;
    float applyAmplitude (float sample, const BlockPlan& plan) noexcept;
    float panAt (const BlockPlan& plan) noexcept;

    // Oscillators
    Oscillator osc1;
    Oscillator osc2;
    std::array<OscFoot, 2> foot { OscFoot::Unity, OscFoot::Unity };
    std::array<float, 2> oscLevel { 1.0f, 0.0f };
    float detuneCents = 0.0f;
    float currentFrequency = 440.0f;
    float notePan = 0.0f;

    // Envelope sources
    std::array<EnvSource, kNumEnvSources> sources {};
    std::array<std::int8_t, kNumModTargets> sourceIndex {};
    std::array<float, kNumModTargets> sourceAmount {};
    std::array<bool, kNumEnvSources> sourceModulated {};
    std::array<Envelope, kNumEnvSources> sourceEnvs;
    std::array<float, kNumEnvSources> sourceDepth { 1.0f, 1.0f, 1.0f, 1.0f };
    std::uint8_t taps = 0;

    // LFO modulation
    std::array<float, kNumModTargets> lfoNewest {};
    std::array<float, kNumModTargets> lfoBlockStart {};

    // Envelopes, glide and processors
    Envelope ampEnv;
    Envelope declickEnv;
    Portamento glide;
    Filter filter;
    float baseCutoff = 2000.0f;
    float baseResonance = 5.0f;
    float baseFilterMix = 1.0f;
    DistortionStyle distortionStyle = DistortionStyle::SoftClip;
    float baseDrive = 2.0f;
    float baseDistMix = 1.0f;
    float effectiveFilterMix = 1.0f;
    std::array<TwoStageSmoother, kNumSmoothers> smoothers {}; ///< 8 ms each
    Distortion distortion;

    // Stages
    bool filterFirst = false;
    bool filterOn = true;
    bool distortionOn = true;
    bool filterInVoice = true;
    bool distortionInVoice = true;
    float filterStageGain = 1.0f;
    float distortionStageGain = 1.0f;
    float filterMixWeight = 1.0f;
    float rampStep = 1.0f / 240.0f;

    // Deferred switches: filter type, filter style, stage order, distortion style
    enum PendingSwitch
    {
        kPendingFilterType,
        kPendingFilterStyle,
        kPendingOrder,
        kPendingDistStyle,
        kNumPending
    };
    bool pendingAny = false;
    std::array<bool, kNumPending> pending {};
    std::array<int, kNumPending> pendingValue {};
    float switchGain = 1.0f;
    float switchStep = 1.0f / 96.0f;

    // Level smoothing
    std::array<float, 2> smoothedLevel { 1.0f, 0.0f };
    float levelCoeff = 1.0f;

    // Note state
    float heldOldFrequency = 0.0f;
    bool firstBlock = false;
    std::int32_t part = -1;
    float sampleRate = 48000.0f;
    float swellGain = 1.0f;
    float swellStep = 0.0f;
    bool swellingOut = false;
    std::uint32_t age = 0;
    float modulationAmount = 0.0f;
    bool noteStarted = false;
    float declickGain = 1.0f;

    // Modulation envelopes (targets 2..43; target 1 is the amplitude envelope) and depths
    std::array<Envelope, kNumModTargets - 2> modEnvs;
    std::array<std::atomic<float>, kNumModTargets> depth {};

    // Note values
    float requestedFrequency = 0.0f;
    float velocityTarget = 1.0f;
    float smoothedVelocity = 0.0f;
    float velocityCoeff = 1.0f;
    float masterAmplitude = 0.15f;
    bool oneShotMode = false;
    bool keyTracking = true;
    float slopAmount = 0.0f;
    float slopRandom = 0.0f;
    std::uint32_t randomState = 0;

    // Per-block working state of render
    std::array<Lane, kNumLanes> lanes {};
};

} // namespace mup::dsp
