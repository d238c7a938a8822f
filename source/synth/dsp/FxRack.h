// The mix-bus effects rack: reverb, digital delay, analog delay and chorus in a reorderable chain,
// with settings handed over lock-free from the message thread.
//
// Why it works this way: each effect's settings travel as a block of atomic floats with a version
// counter that the writer bumps after writing; the audio thread re-reads a block only when its
// version moved (a block read mid-write is read again after the following bump). The chain travels
// as one packed integer. Moving an audible effect to another position fades the whole chain out over
// 6 ms, swaps the order at the silent point and fades back in; adding or removing effects, or moving
// silent ones, happens without a fade, and a removed effect keeps its tail in its old place until
// its own 30 ms fade-out ends. The effects live in one heap block of a few megabytes.
//
// Once the input is silent (all zeros) and no effect holds anything above -120 dB, the rack sleeps: it leaves the block as it came and only moves on what runs by itself in each effect (its
// fades, glides and modulation phases), so a chain left idle costs next to nothing and wakes at the
// next sound exactly where running it all along would have been. A reorder fade keeps it awake, and
// so does an analog delay that is on: its hiss is a sound of its own, never silent. Awake, a stage
// that gets exact zeros while its own memory holds only zeros rests the same way, to the bit: the
// chorus ahead of a hissing delay once the voices are quiet.
#pragma once

#include "synth/dsp/AnalogDelay.h"
#include "synth/dsp/Chorus.h"
#include "synth/dsp/DigitalDelay.h"
#include "synth/dsp/DspTypes.h"
#include "synth/dsp/Reverb.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace mup::dsp
{

class FxRack
{
public:
    static constexpr int kMaxChain = 4;
    static constexpr int kInputRingLength = 2048;
    static constexpr int kFadeSlice = 256;

    /** The four effects in one block. */
    struct Storage
    {
        Reverb reverb;
        DigitalDelay digitalDelay;
        AnalogDelay analogDelay;
        Chorus chorus;
    };

    struct ReverbParams
    {
        bool enabled = true;
        float mix = 0.25f;
        float decaySeconds = 2.5f;
        float size = 0.6f;
        float preDelayMs = 20.0f;
        float dampingHz = 7000.0f;
        float lowCutHz = 120.0f;
    };

    struct DigitalDelayParams
    {
        bool enabled = true;
        float timeSeconds = 0.375f;
        bool sync = false;
        std::int32_t division = 4;
        float feedback = 0.5f;
        float toneHz = 5000.0f;
        float mix = 0.35f;
        bool pingPong = true;
    };

    struct AnalogDelayParams
    {
        bool enabled = true;
        float timeSeconds = 0.28f;
        float feedback = 0.6f;
        float warmth = 0.55f;
        float wobble = 0.35f;
        float mix = 0.4f;
        bool freeze = false;
    };

    struct ChorusParams
    {
        bool enabled = true;
        float rateHz = 0.8f;
        float depthSeconds = 0.0025f;
        std::int32_t voices = 3;
        float width = 0.8f;
        float mix = 0.5f;
    };

    /** Allocates and owns a new storage block. */
    FxRack();
    /** Takes over an owned storage block (a null pointer allocates a new one). */
    explicit FxRack (std::unique_ptr<Storage> owned);
    /** Borrows a storage block that outlives the rack. */
    explicit FxRack (Storage& borrowed);
    ~FxRack();
    FxRack (const FxRack&) = delete;
    FxRack& operator= (const FxRack&) = delete;

    void init() noexcept;
    void prepare (float sampleRate) noexcept;

    //==============================================================================
    // Message thread
    void setReverb (const ReverbParams& p) noexcept;
    void setDigitalDelay (const DigitalDelayParams& p) noexcept;
    void setAnalogDelay (const AnalogDelayParams& p) noexcept;
    void setChorus (const ChorusParams& p) noexcept;
    void setChain (const MixFx* list, int count) noexcept;
    /** The requested chain; returns its length. */
    int chain (MixFx* out) const noexcept;
    void setTempoBpm (float bpm) noexcept;

    static std::uint32_t pack (const MixFx* list, int count) noexcept;
    static int unpack (std::uint32_t packed, MixFx* out) noexcept;

    /** Any thread: the newest input samples, oldest first (count limited to 1..2048); returns their peak. */
    float copyInputWave (float* destination, int count) const noexcept;
    /** Any thread: the chorus LFO phase after the last block, for display. */
    float getChorusPhase() const noexcept { return chorusPhase.load (std::memory_order_relaxed); }

    //==============================================================================
    // Audio thread
    /** Runs the chain in place; a null right buffer is mono. `inputSilent` tells the rack that the
        caller knows every input sample is zero, which spares it looking. */
    void process (float* left, float* right, int count, bool inputSilent = false) noexcept;
    void reset() noexcept;
    void pullSettings (bool force) noexcept;
    void updateEnables() noexcept;
    bool fxActive (MixFx fx) const noexcept;
    bool isActive() const noexcept;
    void fxSetEnabled (MixFx fx, bool enabled) noexcept;
    void fxReset (MixFx fx) noexcept;
    void fxProcess (MixFx fx, float* left, float* right, int count) noexcept;
    bool activeOrderChanged (const MixFx* list, int count) const noexcept;
    void rebuildProc (const MixFx* list, int count, bool resetNew) noexcept;
    void applyChain (const MixFx* list, int count) noexcept;
    /** True when the effect holds nothing above the silence level (or is off and faded out). */
    bool fxQuiet (MixFx fx) const noexcept;
    void fxSkipSilence (MixFx fx, int count) noexcept;
    /** True when the effect would turn exact zeros into exact zeros: its memory holds only zeros,
        or it is off and faded out. */
    bool fxHoldsOnlyZeros (MixFx fx) const noexcept;
    /** Whether the last block slept: its effects were not run. */
    bool isAsleep() const noexcept { return asleep; }
    /** Whether the effect rested through the last block while the rack was awake: it had exact
        zeros in and only zeros in its memory, so only its own motion was moved on. */
    bool stageRested (MixFx fx) const noexcept { return (restedStages & (1u << slot (fx))) != 0; }
    /** True when the last block went through untouched: no effect in the chain and none fading out. */
    bool passesThrough() const noexcept { return procLength == 0 && ! fading; }
    /** On by default; off keeps every effect running on silence, the rack as a whole and each stage
        of it, as a reference to compare with. */
    void setSleepAllowed (bool allowed) noexcept { sleepAllowed = allowed; }

    // Read-back (audio thread, tests)
    Reverb& reverb() noexcept { return *reverbFx; }
    const Reverb& reverb() const noexcept { return *reverbFx; }
    const DigitalDelay& digitalDelay() const noexcept { return *digitalFx; }
    const AnalogDelay& analogDelay() const noexcept { return *analogFx; }
    const Chorus& chorus() const noexcept { return *chorusFx; }
    /** The list the audio thread runs now; returns its length. */
    int processingList (MixFx* out) const noexcept;
    bool isFading() const noexcept { return fading; }
    float getFadeLevel() const noexcept { return fadeLevel; }
    bool hasPendingList() const noexcept { return pendingLength >= 0; }
    float getSampleRate() const noexcept { return sampleRate; }

private:
    static constexpr int kNumFx = 4;

    enum ReverbField
    {
        kRevEnabled,
        kRevMix,
        kRevDecay,
        kRevSize,
        kRevPreDelay,
        kRevDamping,
        kRevLowCut,
        kRevFields
    };
    enum DigitalField
    {
        kDigEnabled,
        kDigTime,
        kDigSync,
        kDigDivision,
        kDigFeedback,
        kDigTone,
        kDigMix,
        kDigPingPong,
        kDigFields
    };
    enum AnalogField
    {
        kAnaEnabled,
        kAnaTime,
        kAnaFeedback,
        kAnaWarmth,
        kAnaWobble,
        kAnaMix,
        kAnaFreeze,
        kAnaFields
    };
    enum ChorusField
    {
        kChoEnabled,
        kChoRate,
        kChoDepth,
        kChoVoices,
        kChoWidth,
        kChoMix,
        kChoFields
    };

    template <size_t N>
    using Block = std::array<std::atomic<float>, N>;

    static size_t slot (MixFx fx) noexcept { return static_cast<size_t> (fx); }
    void bindStorage (Storage& s) noexcept;
    template <size_t N>
    float field (const Block<N>& block, int index) const noexcept
    {
        return block[static_cast<size_t> (index)].load (std::memory_order_relaxed);
    }
    bool inList (const MixFx* list, int count, MixFx fx) const noexcept;
    bool canSleep() const noexcept;
    void runChain (float* left, float* right, int count, bool inputZeros) noexcept;
    void writeInputRing (const float* left, const float* right, int count, bool silent) noexcept;

    std::unique_ptr<Storage> ownedStorage;
    Reverb* reverbFx = nullptr;
    DigitalDelay* digitalFx = nullptr;
    AnalogDelay* analogFx = nullptr;
    Chorus* chorusFx = nullptr;

    float sampleRate = 48000.0f;
    std::atomic<std::uint32_t> requestedChain { 1 };
    std::array<std::atomic<std::uint32_t>, kNumFx> versions {};

    Block<kRevFields> reverbBlock {};
    Block<kDigFields> digitalBlock {};
    Block<kAnaFields> analogBlock {};
    Block<kChoFields> chorusBlock {};
    std::atomic<float> tempoBpm { 120.0f };

    // Audio-thread state
    std::array<std::uint32_t, kNumFx> seenVersion {};
    std::int64_t appliedChain = -1;
    float tempoUsed = 120.0f;
    std::array<bool, kNumFx> on {};
    std::array<bool, kNumFx> inChain {};
    std::array<MixFx, kMaxChain> proc {};
    int procLength = 0;
    std::array<MixFx, kMaxChain> pending {};
    int pendingLength = -1;
    float fadeLevel = 1.0f;
    float fadeStep = 1.0f / (0.006f * 48000.0f);
    bool fading = false;
    bool delaySync = false;
    std::int32_t delayDivision = 4;
    float delayFreeTime = 0.375f;
    std::array<float, kFadeSlice> fadeGains {};
    bool asleep = false;
    bool sleepAllowed = true;
    std::uint32_t restedStages = 0; ///< one bit per effect, by its number

    // Input ring for the FX page's display
    std::array<std::atomic<float>, kInputRingLength> inputRing {};
    std::atomic<std::int32_t> inputWrite { 0 };
    std::atomic<float> chorusPhase { 0.0f };
    delay_line::QuietRun ringQuiet { kInputRingLength, kInputRingLength }; ///< zeros written to the ring last (audio thread)
};

} // namespace mup::dsp
