// The synthesizer as the pages see it: chords, every sound setting with a mirror the pages read
// back, tempo, output scopes, and the render entry point the audio device calls.
//
// Why it works this way: the message thread is the only producer of the voice bank's command ring
// and the device thread its only consumer. The ring is bounded, so the mirrors are the truth: while
// nothing renders, setters only update the mirrors and no command is queued, and every device start
// (`prepare`) silences the bank, applies whatever still waits in the ring and then rebuilds the
// bank's whole state from the mirrors before the first block. While rendering, a command the ring
// had to drop is noticed by `serviceCommandQueue`, which re-sends the state from the mirrors once
// the ring has drained. The render path reads no mirror: volume and mute reach it as the bank's
// atomic gain, everything else through the ring, the rack's versioned blocks and atomics.
#pragma once

#include "synth/MupDspMidiHandler.h"
#include "synth/dsp/FxRack.h"
#include "synth/dsp/VoiceBank.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace mup
{

/** Optional renderer that replaces the voice bank's own block loop; nothing in the application sets one. */
class RenderHook
{
public:
    virtual ~RenderHook() = default;
    /** Renders into channels already cleared; called on the audio thread. */
    virtual void render (mup::dsp::VoiceBank& bank, float* const* channels, int numChannels, int numSamples,
                         double sampleRate) noexcept = 0;
};

/** True when both lists hold the same set of pitch classes (octaves and repeats ignored). */
bool samePitchClassSet (const std::vector<int>& a, const std::vector<int>& b);

/** Create on the heap: the voice bank it embeds is large and 64-byte aligned. */
class SynthCore
{
public:
    using AudioQuality = mup::dsp::AudioQuality;
    using DistortionStyle = mup::dsp::DistortionStyle;
    using FilterStyle = mup::dsp::FilterStyle;
    using FilterType = mup::dsp::FilterType;
    using FxStage = mup::dsp::FxStage;
    using LfoId = mup::dsp::LfoId;
    using LfoSyncDivision = mup::dsp::LfoSyncDivision;
    using LfoWaveform = mup::dsp::LfoWaveform;
    using ModTarget = mup::dsp::ModTarget;
    using OscFoot = mup::dsp::OscFoot;
    using OscId = mup::dsp::OscId;
    using PlaybackMode = mup::dsp::PlaybackMode;
    using WaveformType = mup::dsp::WaveformType;

    static constexpr int kScopeLength = 4096;
    static constexpr int kMaxChordNotes = mup::dsp::Command::kMaxNotes;
    static constexpr int kNumTargets = mup::dsp::kNumModTargets;

    struct LfoState
    {
        bool enabled = true;
        LfoWaveform waveform = LfoWaveform::Sine;
        float rateHz = 1.0f;
        bool tempoSync = false;
        LfoSyncDivision division = LfoSyncDivision::Quarter;
        float depth = 1.0f;
        float phaseDegrees = 0.0f;
        bool retrigger = true;
        float fadeSeconds = 0.0f;
    };

    /** The bank's live snapshot with the oscillator shapes and cutoff as the envelope displays show them. */
    struct Snapshot : mup::dsp::VoiceBank::LiveSnapshot
    {
        float effectiveShape1 = 0.0f;
        float effectiveShape2 = 0.0f;
        float effectiveCutoff = 0.0f;
    };

    SynthCore();
    virtual ~SynthCore();
    SynthCore (const SynthCore&) = delete;
    SynthCore& operator= (const SynthCore&) = delete;

    //==============================================================================
    // Device operations; the audio engine provides them.
    virtual juce::StringArray getDeviceNames();
    virtual void rescanDevices();
    virtual int getCurrentDeviceIndex();
    virtual bool setDevice (int index);
    virtual void applyAudioQualitySettings();

    //==============================================================================
    // Chords and notes (message thread)
    void playChordExplicit (const std::vector<int>& notes, const std::vector<float>& velocities,
                            const std::vector<int>& chordNotes, bool legatoOn, bool retrigger);
    void addVoice (float frequency, float velocity);
    void releaseFrequency (float frequency);
    void releaseAll();
    void releaseResources();
    void resetNoteHistory();
    void notePlayedChordNow (int midiNote);
    float getCurrentRootFreq() const;
    void setEnabled (bool shouldBeEnabled);
    void setPlaybackMode (PlaybackMode mode);
    void setLegato (bool shouldBeLegato) { legato = shouldBeLegato; }

    // Audio-thread variants; they touch voice state directly and nothing in the application calls them.
    void playChordNow (const int* notes, const float* velocities, int count, bool legatoOn, bool retrigger) noexcept;
    void releaseAllNow() noexcept;

    // Oscillators
    void setOscWaveform (OscId osc, WaveformType type);
    void setOscFoot (OscId osc, OscFoot foot);
    void setOscLevel (OscId osc, float level);
    void setOscShape (OscId osc, float shapeValue);
    void setWaveformType (WaveformType type);
    void setShape (float shapeValue);
    void setOsc2DetuneCents (float cents);
    WaveformType getOscWaveform (OscId osc) const;
    OscFoot getOscFoot (OscId osc) const;
    float getOscLevel (OscId osc) const;
    float getOscShape (OscId osc) const;

    // Envelopes and modulation
    void setEnvelope (float attack, float decay, float sustain, float release);
    void setModEnvelope (ModTarget target, float attack, float decay, float sustain, float release);
    void setModDepth (ModTarget target, float depth);
    void setEnvelopeInverted (ModTarget target, bool inverted);

    // Live readers (display values read from audio-side state without a lock)
    bool consumeEnvelopeTrigger (ModTarget target);
    float getEnvelopeLevel (ModTarget target) const;
    int getEnvelopeStage (ModTarget target) const;
    float getModDepth (ModTarget target) const;
    float getEffectiveShape() const;
    void readSnapshot (Snapshot& snapshot);

    // LFOs
    void setLfoParams (LfoId id, const LfoState& state);
    void setLfoEnabled (LfoId id, bool shouldBeEnabled);
    const LfoState& getLfoState (LfoId id) const;
    void setLfoRoute (LfoId id, ModTarget target, bool on);
    bool getLfoRoute (LfoId id, ModTarget target) const;

    // Glide, voices and play style
    void setPortamentoEnabled (bool shouldGlide);
    void setGlideTimeMs (float ms);
    void setGlideProportional (bool proportional);
    void setSlop (float amount);
    void setLimitPolyphony (bool shouldLimit);
    void setBassEnabled (bool shouldPlayBass);
    void updateEffectiveMaxVoices();
    void setSubOscillatorEnabled (bool shouldPlaySub);

    /** The voice bank's own reverb (kept off by the application; the rack's reverb is the one heard). */
    void setBankReverb (bool reverbOn, float mix, float decay, float size, float preDelayMs, float dampingHz, float lowCutHz);

    // Output, tempo, quality
    void setVolume (float value);
    void setMute (bool shouldMute);
    void setTempoBpm (float bpm);
    void setAudioQuality (AudioQuality quality);

    /** Message thread: re-sends the sound from the mirrors when the ring had to drop commands while
        rendering. The audio engine calls it from a timer that runs once the ring dropped a command;
        it does nothing while all went through. True while it still owes the renderer something (the
        ring was full again), so the caller should come back. */
    bool serviceCommandQueue();
    /** Whether setters queue commands now (a consumer renders), or only update the mirrors. */
    bool isCommandQueueLive() const noexcept { return queueLive.load (std::memory_order_acquire); }

    //==============================================================================
    // Render path
    /** Runs while no block renders: silences the bank, applies what waits and rebuilds the sound from the mirrors. */
    void prepare (float rate);
    /** Audio thread: the bank, the effects rack, then the output limiter (nothing leaves past full scale). */
    void renderBlock (float* const* channels, int numChannels, int numSamples) noexcept;
    /** Audio thread: writes into tap 0 (pre-FX) or 1 (post-FX) without advancing the write index. */
    void writeTap (int tap, const float* left, const float* right, int numSamples) noexcept;
    /** Message thread: the newest samples of the pre- or post-FX taps, oldest first. */
    void copyOutput (float* left, float* right, int numSamples, bool preFx) const;

    //==============================================================================
    // Public state: the pages read the mirrors, and the Sound page writes the filter, distortion and
    // stage-order mirrors itself before calling the voice bank's setters.
    std::function<void (float)> onEffectiveCutoff;
    AudioQuality audioQuality = AudioQuality::Legacy;
    mup::dsp::VoiceBank bank;
    mup::dsp::FxRack fx;
    std::atomic<RenderHook*> renderHook { nullptr };
    float sampleRate = 44100.0f;
    /** [channel][0 pre-FX, 1 post-FX][position]; relaxed atomics so the scope may read while the device writes. */
    std::atomic<float> scopeTaps[2][2][kScopeLength] {};
    std::atomic<std::uint32_t> scopeWriteIndex { 0 };
    mup::adapter::MupDspMidiHandler midiHandler;
    std::atomic<bool> enabled { true };
    PlaybackMode playbackMode = PlaybackMode::Hold;
    WaveformType waveform = WaveformType::Triangle;
    bool legato = true;
    bool portamentoEnabled = false;
    float glideTimeMs = 150.0f;
    bool glideProportional = false;
    float shape = 0.5f;
    OscFoot oscFoot[2] { OscFoot::Unity, OscFoot::Unity };
    float oscLevel[2] { 1.0f, 0.0f };
    float oscShape[2] { 0.5f, 0.5f };
    WaveformType oscWaveform[2] { WaveformType::Triangle, WaveformType::Triangle };
    float osc2DetuneCents = 0.0f;
    LfoState lfo[2] {};
    std::uint8_t lfoRoutes[kNumTargets] {};
    float tempoBpm = 120.0f;
    float volume = 0.75f;
    bool muted = false;
    std::vector<juce::String> noteHistory;
    bool subOscillatorEnabled = false;
    float slop = 0.0f;
    FilterType filterType = FilterType::LowPass;
    FilterStyle filterStyle = FilterStyle::DualStage;
    float filterCutoff = 2000.0f;
    float filterResonance = 0.5f;
    float filterMix = 1.0f;
    bool filterEnabled = true;
    bool keyTrackEnabled = true;
    float effectiveCutoff = 4000.0f;
    DistortionStyle distortionStyle = DistortionStyle::HardClip;
    float distortionDrive = 2.0f;
    float distortionMix = 1.0f;
    float distortionLevel = 1.0f;
    bool distortionEnabled = true;
    bool filterBeforeDistortion = false;
    FxStage effectOrder[3] { FxStage::Distortion, FxStage::Filter, FxStage::VoiceSum };
    bool limitPolyphony = true;
    bool bassEnabled = true;
    float envAttack = 0.1f;
    float envDecay = 0.3f;
    float envSustain = 0.6f;
    float envRelease = 0.15f;

protected:
    /** Called when no consumer renders any more (device stopped or gone): setters stop queuing until
        the next `prepare`. Safe from any thread. */
    void suspendCommandQueue() noexcept { queueLive.store (false, std::memory_order_release); }
    /** Message thread, while no block renders: applies and silences everything in the bank at once. */
    void silenceNow() noexcept;
    /** Message thread: the ring refused a command because it was full. Whoever services the queue
        starts doing so here, so that nothing watches a queue while all goes through. */
    virtual void commandsDropped() {}

private:
    /** Settings of one modulation target that only travel through the ring. */
    struct TargetMirror
    {
        float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
        float depth = 0.0f;
        bool inverted = false;
        bool envelopeSet = false, depthSet = false, invertedSet = false;
    };

    struct BankReverbMirror
    {
        bool set = false;
        bool enabled = false;
        float mix = 0.0f, decay = 0.0f, size = 0.0f, preDelayMs = 0.0f, dampingHz = 0.0f, lowCutHz = 0.0f;
    };

    bool queueOpen() const noexcept { return queueLive.load (std::memory_order_acquire); }
    /** Queues a release of every voice, remembering a drop so that it is sent again. */
    void queueReleaseAll();
    void queueLfo (LfoId id);
    /** Sends the whole sound from the mirrors; with applyNow the calling thread also applies it. */
    void sendState (bool applyNow);
    /** knownSilent: the caller knows every sample is zero, so they need not be looked at. */
    void writeTaps (int tap, const float* left, const float* right, int numSamples, std::uint32_t start,
                    bool knownSilent) noexcept;
    static bool validOsc (OscId osc) noexcept { return static_cast<int> (osc) <= 1; }
    static bool validLfo (LfoId id) noexcept { return static_cast<int> (id) <= 1; }
    static bool validRouteTarget (ModTarget t) noexcept
    {
        return static_cast<int> (t) >= 1 && static_cast<int> (t) < mup::dsp::kNumModTargets;
    }

    std::atomic<bool> queueLive { true };
    /** Per tap (pre-FX, post-FX): zeros written last, up to the scope's length (audio thread only). */
    std::array<dsp::delay_line::QuietRun, 2> tapQuiet { { { kScopeLength, kScopeLength }, { kScopeLength, kScopeLength } } };
    TargetMirror targetMirror[kNumTargets] {};
    std::uint8_t lfoRouteTouched[kNumTargets] {};
    BankReverbMirror bankReverb;
    bool releaseOwed = false;
    std::uint32_t droppedSeen = 0;
};

} // namespace mup
