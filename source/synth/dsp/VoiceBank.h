// The polyphonic engine: 32 voices and a sub-oscillator voice, voice allocation and stealing, the
// chord logic (voice leading, glide, retrigger, one-shot), the block loop with LFO routing, the
// mix-bus stages, soft clip and ramped gain, the eight voice parts, and the lock-free command ring
// through which the message thread changes all of it.
//
// Why it works this way: the audio thread owns every piece of voice state. The message thread only
// publishes fixed-size commands into a single-producer single-consumer ring (drained in order at
// the start of each block), stores three plain 32-bit settings (gain, tempo, voice limit), and
// reads values the audio thread publishes as atomics. Unmodulated sounds render each voice over the
// whole block, mono when nothing pans; live modulation is handed to the voices every 32 samples.
// The bank holds its reverb and 33 voices inline (several hundred kilobytes): create it on the heap.
//
// Once no voice sounds and nothing on the bus (the bank's reverb, the mix stages) holds sound, the
// bank sleeps: a block is silence, so it touches no voice and only moves on what runs by itself
// (the LFOs, the gain ramp) and publishes what changed. The rule that makes this safe: whatever may
// start or change a voice, the bus or the modulation calls `wake()` before it acts: the command
// ring's drain (once per command), `prepare`, `applyQuality`, `applySubOscillator`, every public
// `...Now` operation and the probe's writable voice (`reset` wakes it by starting afresh). Anything
// added that reaches voices, bus or modulation from outside the block loop must wake the bank too.
// Builds with assertions check in each sleeping block that no voice sounds and the bus is idle. So
// a note played after a pause sounds exactly as it would have, had every block run in full.
#pragma once

#include "synth/dsp/Command.h"
#include "synth/dsp/DspTypes.h"
#include "synth/dsp/MixStages.h"
#include "synth/dsp/ModRouting.h"
#include "synth/dsp/Reverb.h"
#include "synth/dsp/SpscRing.h"
#include "synth/dsp/Voice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace mup::dsp
{

class VoiceBankProbe;

class VoiceBank
{
public:
    static constexpr int kNumVoices = 32;
    static constexpr int kNumParts = 8;
    static constexpr int kRingSize = 256;
    static constexpr int kSliceLength = 32;

    using MixStages = mup::dsp::MixStages;

    /** One part's envelope override for one target. */
    struct PartEnvelope
    {
        bool enabled = false;
        float attack = 0.008f;
        float decay = 0.0f;
        float sustain = 1.0f;
        float release = 0.25f;
        float depth = 0.0f;
        std::int32_t source = -1;
    };

    /** The bank's remembered global envelope setting of one target, restored when a voice leaves a part. */
    struct TargetDefaults
    {
        float attack = 0.008f;
        float decay = 0.0f;
        float sustain = 1.0f;
        float release = 0.25f;
        float depth = 0.0f;
        bool inverted = false;
        std::int32_t source = -1;
        float amount = 0.0f;
    };

    /** What the envelope displays read from the first sounding voice. */
    struct LiveSnapshot
    {
        float envLevel[kNumModTargets] {};
        std::int32_t envStage[kNumModTargets] {};
        float modDepth[kNumModTargets] {};
        bool envTriggered[kNumModTargets] {};
        float lfoLevel[2] {};
        float lfoPhase[2] {};
        bool voiceActive = false;
    };

    VoiceBank();
    VoiceBank (const VoiceBank&) = delete;
    VoiceBank& operator= (const VoiceBank&) = delete;

    //==============================================================================
    // Audio thread (or while no audio callback runs)
    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void applyQuality (AudioQuality quality) noexcept;
    /** Renders one block into the channels (overwriting them), after applying the queued commands. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;
    /** Applies every command published so far, in order. */
    void drainCommands() noexcept;

    // Operations that act at once, without the ring
    void playNotesNow (const float* frequencies, const float* velocities, int count, PlaybackMode mode, bool legato,
                       bool retrigger) noexcept;
    void releaseAllNow() noexcept;
    void applySubOscillator (bool enabled, float frequency) noexcept;
    void noteOnNow (float frequency, float velocity, float pan, int part = -1, float swellSeconds = 0.0f) noexcept;
    void moveNoteNow (float fromHz, float toHz, float velocity, float pan, int part, float swellSeconds) noexcept;
    void noteOffNow (float frequency, int part, float swellOutSeconds) noexcept;
    void setHostModNow (const float* values) noexcept;
    void setPartEnvelopeNow (int part, ModTarget target, const PartEnvelope& envelope) noexcept;
    void setPartIsolatedNow (int part, bool isolated) noexcept;
    void setPartLfoRouteNow (int part, LfoId lfo, ModTarget target, float amount) noexcept;
    void setPartHostModNow (int part, const float* values) noexcept;

    /** Whether three stages are a permutation of 0, 1, 2 (any thread). */
    static bool isEffectOrder (const FxStage* stages) noexcept;
    /** The soft clipper of the block loop on one buffer (any thread). */
    static void applyPostProcess (float* buffer, int count) noexcept;

    //==============================================================================
    // Message thread: the single producer of the command ring. A full ring drops and counts.
    /** Called on the producer's thread right after the ring refused a command (the drop is already
        counted), so that the owner sees to sending the lost setting again. */
    std::function<void()> onCommandDropped;
    bool pushCommand (const Command& command) noexcept;
    void playNotes (const float* frequencies, const float* velocities, int count, PlaybackMode mode, bool legato,
                    bool retrigger) noexcept;
    void releaseAll() noexcept;
    void releaseOne (float frequency) noexcept;
    void setWaveform (WaveformType type) noexcept;
    void setAudioQuality (AudioQuality quality) noexcept;
    void setSampleRate (float rate) noexcept;
    void setShape (float shape) noexcept;
    void setPortamento (bool enabled) noexcept;
    void setGlideTimeMs (float ms) noexcept;
    void setGlideMode (GlideMode mode) noexcept;
    void enableSubOscillator (bool enabled, float frequency) noexcept;
    void setEnvelope (float attack, float decay, float sustain, float release) noexcept;
    void setModEnvelope (ModTarget target, float attack, float decay, float sustain, float release) noexcept;
    void setModDepth (ModTarget target, float depth) noexcept;
    void setEnvelopeInverted (ModTarget target, bool inverted) noexcept;
    void setSlop (float cents) noexcept;
    void setFilterType (FilterType type) noexcept;
    void setFilterStyle (FilterStyle style) noexcept;
    void setFilterCutoff (float hz) noexcept;
    void setFilterResonance (float q) noexcept;
    void setFilterMix (float mix) noexcept;
    void setFilterEnabled (bool enabled) noexcept;
    void setKeyTrackEnabled (bool enabled) noexcept;
    void setDistortionStyle (DistortionStyle style) noexcept;
    void setDistortionDrive (float drive) noexcept;
    void setDistortionMix (float mix) noexcept;
    void setDistortionLevel (float level) noexcept;
    void setDistortionEnabled (bool enabled) noexcept;
    void setChainOrderFilterFirst (bool filterFirst) noexcept;
    /** Writes nothing (and counts nothing) unless the three stages are a permutation of 0, 1, 2. */
    void setEffectOrder (FxStage first, FxStage second, FxStage third) noexcept;
    void setReverb (bool enabled, float mix, float decay, float size, float preDelayMs, float dampingHz, float lowCutHz) noexcept;
    void setOscillator (OscId osc, WaveformType waveform, OscFoot foot, float level, float shape) noexcept;
    void setOscWaveform (OscId osc, WaveformType waveform) noexcept;
    void setOscFoot (OscId osc, OscFoot foot) noexcept;
    void setOscLevel (OscId osc, float level) noexcept;
    void setOscShape (OscId osc, float shape) noexcept;
    void setOsc2DetuneCents (float cents) noexcept;
    void setLfoParams (LfoId lfo, LfoWaveform waveform, float rateHz, bool tempoSync, LfoSyncDivision division, float depth,
                       float phaseDegrees, bool retrigger, float fadeSeconds) noexcept;
    void setLfoRoute (LfoId lfo, ModTarget target, bool on) noexcept;
    void setLfoRouteAmount (LfoId lfo, ModTarget target, float amount) noexcept;
    void noteOn (float frequency, float velocity, float pan) noexcept;
    void setEnvelopeSource (int source, float attack, float decay, float sustain, float release, float depth) noexcept;
    void setModSource (ModTarget target, int source, float amount) noexcept;
    void setEnvRouteAmount (int source, ModTarget target, float amount) noexcept;

    /** Plain stores read once per block. */
    void setMaxVoices (int voices) noexcept;
    void setTargetGain (float gain) noexcept { targetGain.store (gain, std::memory_order_relaxed); }
    void setTempoBpm (float bpm) noexcept { tempoBpm.store (bpm, std::memory_order_relaxed); }
    int getMaxVoices() const noexcept { return maxVoices.load (std::memory_order_relaxed); }
    float getTargetGain() const noexcept { return targetGain.load (std::memory_order_relaxed); }
    float getTempoBpm() const noexcept { return tempoBpm.load (std::memory_order_relaxed); }
    std::uint32_t getDroppedCommands() const noexcept { return commands.dropped(); }

    //==============================================================================
    // Any thread: published values and live voice state (display only; a stale value is harmless).
    bool hasActiveVoices() const noexcept;
    int activeVoiceCount() const noexcept;
    float getLfoLevel (LfoId id) const noexcept { return routing.getLfoLevel (id); }
    float getLfoPhase (LfoId id) const noexcept { return routing.getLfoPhase (id); }
    float getModLevel (ModTarget target) const noexcept { return routing.getModLevel (target); }
    float getEnvSourceLevel (int source) const noexcept { return routing.getEnvSourceLevel (source); }
    float getPartModLevel (int part, ModTarget target) const noexcept;
    float getFirstActiveEnvelopeLevel (ModTarget target) const noexcept;
    int getFirstActiveEnvelopeStage (ModTarget target) const noexcept;
    float getFirstActiveModDepth (ModTarget target) const noexcept;
    bool consumeLiveEnvelopeTrigger (ModTarget target) noexcept;
    void updateLiveEnvelopeState (ModTarget target, std::atomic<float>& level, std::atomic<int>& stage) const noexcept;
    void populateLiveSnapshot (LiveSnapshot& snapshot) noexcept;

    /** Audio thread: the reverb modulation worked out in the last block, for the rack's reverb. */
    float getReverbMixOffset() const noexcept { return routing.getReverbMixOffset(); }
    float getReverbDecayOffset() const noexcept { return routing.getReverbDecayOffset(); }

    /** Audio thread: whether the last block slept, so that every sample it wrote is zero. */
    bool isAsleep() const noexcept { return asleep; }
    /** On by default; off renders every block in full, as a reference to compare with. */
    void setSleepAllowed (bool allowed) noexcept { sleepAllowed = allowed; }

private:
    friend class VoiceBankProbe;
    using TargetValues = ModRouting::TargetValues;
    using Payload = Command::Payload;

    static bool validPart (int part) noexcept { return part >= 0 && part < kNumParts; }
    template <typename Fill>
    void publish (CommandKind kind, Fill&& fill) noexcept;
    void commandDropped() noexcept;

    // The dispatcher and one handler per command kind
    void applyCommand (const Command& command) noexcept;
    void releaseOneNow (float frequency) noexcept;
    void applyPortamento (bool on) noexcept;
    void applyEnvelope (const Payload::EnvelopeTimes& e) noexcept;
    void applyModEnvelope (const Payload::TargetEnvelope& e) noexcept;
    void applyModDepth (const Payload::TargetValue& e) noexcept;
    void applyEnvelopeInverted (const Payload::TargetFlag& e) noexcept;
    void applyFilter (const Payload::FilterSettings& e) noexcept;
    void applyFilterEnabled (bool enabled) noexcept;
    void applyDistortion (const Payload::DistortionSettings& e) noexcept;
    void applyChainOrderFilterFirst (bool filterFirst) noexcept;
    void applyOscillator (const Payload::OscillatorSettings& e) noexcept;
    void applyLfoParams (const Payload::LfoSettings& e) noexcept;
    void applyReverb (const Payload::ReverbSettings& e) noexcept;
    void applyEffectOrder (const Payload::EffectOrder& e) noexcept;
    void applyModSource (const Payload::ModSource& e) noexcept;
    /** The bank's default envelope of a target, remembered for voices that leave a part. */
    void storeDefaultEnvelope (int target, float attack, float decay, float sustain, float release) noexcept;
    /** Calls fn on every regular voice that follows the bank's setting of the target, then on the sub voice. */
    template <typename Fn>
    void forVoicesFollowing (int target, Fn&& fn) noexcept;

    // Chord playing, in its steps
    void doPlayNotes (const Payload::PlayNotes& notes) noexcept;
    void playWithoutVoiceLeading (const Payload::PlayNotes& notes, int count) noexcept;
    /** Held voices keep a common note, move to the nearest unmatched note or are released. */
    void moveHeldVoices (const Payload::PlayNotes& notes, int count, std::array<bool, Command::kMaxNotes>& matched) noexcept;
    /** A voice for a note no held voice took, or null when none can be had. */
    Voice* voiceForNewNote (bool preferReleasing, std::uint32_t chosen, int& active, int limit) noexcept;
    /** Where a new note's glide starts: the nearest note of the previous chord, or a releasing voice's pitch. */
    float glideStartFor (const Voice& voice, float frequency, bool retrigger) const noexcept;
    void rememberChord (const Payload::PlayNotes& notes, int count) noexcept;

    // Allocation
    Voice* findFreeVoice() noexcept;
    Voice* stealVoice() noexcept;
    Voice* findVoiceAtFrequency (float frequency, float tolerance) noexcept;
    /** True when a voice of an isolated part, or of a part overriding the target, must keep its own setting. */
    bool excluded (const Voice& voice, int target) const noexcept;
    int voiceIndex (const Voice& voice) const noexcept { return static_cast<int> (&voice - voices.data()); }
    bool anyHeld() const noexcept;
    int countActive() const noexcept;
    void renewAge (Voice& voice) noexcept;
    /** The newest active voice outside isolated parts (any part when part < 0, else only that part). */
    const Voice* newestVoice (int part) const noexcept;
    const Voice* firstActiveVoice() const noexcept;

    // The block loop
    /** The bank is quiet and the gain leaves silence silent, so the block is silence. */
    bool canSleep (float gainTarget) const noexcept;
    /** A silent block: the LFOs, the gain ramp and the published values move on as a full block
        would move them; the voices are not visited. `first`: the block before ran in full. */
    void sleepBlock (float* left, float* right, int count, float gainTarget, bool first) noexcept;
    /** Before anything changes voices or modulation: settles what sleeping blocks left owing, and
        has the next block run in full. */
    void wake() noexcept;
    bool anyVoiceSounding() const noexcept;
    bool stereoWanted() const noexcept;
    void renderVoices (float* left, float* right, int count) noexcept;
    /** The ramped gain stage of the block loop (right may be null). */
    void applyGain (float* left, float* right, int count, float target) noexcept;

    // Stage order and mix-bus stages
    void applyFxOrder() noexcept;
    void processMixStages (float* left, float* right, int count) noexcept;
    void resetMixStages() noexcept;
    void prepareMixStages (float sampleRate) noexcept;

    // Modulation routing
    void advanceLfos (int samples) noexcept;
    void applyLfoMod (bool clear) noexcept;
    void applyReverbMod() noexcept;
    void publishLfos() noexcept;
    void publishMod() noexcept;
    void publishParts (bool live) noexcept;
    bool lfoModulating() const noexcept;
    void updateSourceLevels() noexcept;
    /** Gives the voices the source-tap mask when it changed since they last got it. */
    std::uint8_t syncSourceTaps() noexcept;

    // Parts
    void claimVoice (Voice& voice, int part) noexcept;
    void putEnvelope (Voice& voice, int target, float attack, float decay, float sustain, float release, float depth,
                      bool inverted) noexcept;
    bool partOwns (int part, int target) const noexcept;
    void refreshPartModOn (int part) noexcept;
    bool anyPartMod() const noexcept;
    float partMod (int part, int target) const noexcept;

    template <typename Fn>
    void forAllVoices (Fn&& fn) noexcept
    {
        for (auto& v : voices)
            fn (v);
        fn (subVoice);
    }

    // Voices
    std::array<Voice, kNumVoices> voices;
    Voice subVoice;
    std::atomic<bool> subOscillatorEnabled { false };

    // The command ring: every builder and pushCommand publish through it, drainCommands applies it.
    SpscRing<Command, kRingSize> commands;

    // Plain-store settings
    std::atomic<float> targetGain { 1.0f };
    std::atomic<std::int32_t> maxVoices { kNumVoices };
    std::atomic<float> tempoBpm { 120.0f };

    // What a sleeping block reads and writes, kept together so that it finds them in few cache lines.
    float currentGain = 1.0f;
    bool gainStarted = false;
    float gainStep = 1.0f / 240.0f;
    bool sleepAllowed = true;
    bool asleep = false;
    /** At the end of the last block no voice sounded and the bank's reverb and mix stages were
        idle, and nothing has touched the bank since: the next block is silence. */
    bool quiet = false;
    /** Sleeping blocks skipped handing live LFO modulation to the idle voices; they get the newest
        values when the bank wakes. */
    bool lfoModOwed = false;
    bool lfoApplied = false;
    /** The source-tap mask the voices hold; -1 when unknown (nothing given yet, or a voice was
        reached from outside). */
    std::int32_t sourceTapsGiven = -1;
    std::array<bool, kNumParts> partLive {};
    std::array<bool, kNumParts> isolated {};
    /** Per part: some target carries an enabled envelope override. */
    std::array<bool, kNumParts> partOverrides {};
    /** Per part: its published levels are all 0 and nothing needs to write them again. */
    std::array<bool, kNumParts> partPublishedZero {};

    // Output state
    std::uint32_t noteCounter = 0;
    float sampleRate = 48000.0f;
    AudioQuality quality = AudioQuality::Smooth;
    bool portamentoOn = false;
    std::array<float, Command::kMaxNotes> previousChord {};
    std::int32_t previousCount = 0;

    // Reverb, stages and modulation
    Reverb reverb;
    std::array<FxStage, 3> stageOrder { FxStage::Distortion, FxStage::Filter, FxStage::VoiceSum };
    MixStages mixStages;
    ModRouting routing;
    TargetValues globalValues {};

    // Parts
    std::array<std::array<std::array<float, 2>, kNumModTargets>, kNumParts> partRouteAmount {};
    std::array<TargetValues, kNumParts> partHostMod {};
    std::array<std::array<std::atomic<float>, kNumModTargets>, kNumParts> partPublished {};
    std::array<TargetDefaults, kNumModTargets> defaults {};
    std::array<std::array<PartEnvelope, kNumModTargets>, kNumParts> partEnvelopes {};
    std::array<std::uint64_t, kNumVoices> overrideMask {};
    std::array<TargetValues, kNumParts> partValues {};
    TargetValues zeroValues {};
};

} // namespace mup::dsp
