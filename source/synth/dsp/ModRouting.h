// The voice bank's modulation routing: LFO A and B with their per-target route amounts, host
// modulation, envelope routes from the envelope sources, the reverb's modulation pair, and the
// levels published for the message thread and the mix-bus stages.
//
// Why it works this way: the routing is evaluated once per block or 32-sample slice for all voices
// together, never per voice, and skipped entirely while nothing is live. The LFOs read each other's
// previous values, so they can modulate their own and each other's rate, depth and phase without an
// ordering artefact. Envelope routes reach only the bank-level targets (reverb, LFOs); the voices
// apply their own envelopes. The bank owns the voices and the parts, so it finds the newest voice
// and hands it in.
#pragma once

#include "synth/dsp/DspTypes.h"
#include "synth/dsp/Lfo.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace mup::dsp
{

class Reverb;
class Voice;

class ModRouting
{
public:
    using TargetValues = std::array<float, kNumModTargets>;

    ModRouting();
    ModRouting (const ModRouting&) = delete;
    ModRouting& operator= (const ModRouting&) = delete;

    void prepare (float sampleRate) noexcept;
    /** Restarts both LFOs, clears host modulation, source levels, the reverb pair and the published values. */
    void reset() noexcept;

    Lfo& getLfo (LfoId id) noexcept { return lfos[index (id)]; }
    const Lfo& getLfo (LfoId id) const noexcept { return lfos[index (id)]; }
    void setTempoBpm (float bpm) noexcept;
    /** Restarts the LFOs that retrigger with notes. */
    void noteOnLfos() noexcept;

    /** All LFO parameters at once, in the order the command applies them; ids above B are ignored. */
    void setLfoParams (LfoId id, LfoWaveform waveform, float rateHz, bool tempoSync, LfoSyncDivision division, float depth,
                       float phaseDegrees, bool retrigger, float fadeSeconds) noexcept;
    /** Route amount of one LFO to one target 1..43; anything else is ignored. */
    void setRouteAmount (LfoId id, ModTarget target, float amount) noexcept;
    float getRouteAmount (LfoId id, ModTarget target) const noexcept;

    /** Host modulation of every target (44 floats; non-finite values count as 0). */
    void setHostMod (const float* values) noexcept;
    void clearHostMod() noexcept;
    bool isHostModOn() const noexcept { return hostModOn; }
    float getHostMod (ModTarget target) const noexcept;

    /** Envelope route: source 0..3 to target 16, 17 or 38..43; anything else is ignored. */
    void setEnvRouteAmount (int source, ModTarget target, float amount) noexcept;
    float getEnvRouteAmount (int source, ModTarget target) const noexcept;
    std::uint8_t getEnvRouteSourceMask() const noexcept { return routeSourceMask; }
    bool isEnvRouteOn() const noexcept { return routeOn; }
    void setSourceTapRequest (int source, bool requested) noexcept;
    /** The sources whose envelopes must run in every voice: the routed ones and the requested ones. */
    std::uint8_t sourceTapMask() const noexcept;
    /** Takes the four envelope-source levels from the newest voice (all 0 without one). */
    void updateSourceLevels (const Voice* newest) noexcept;
    float getSourceLevel (int source) const noexcept;
    /** Sum over the sources of route amount times source level; 0 while no route exists. */
    float envRouteMod (ModTarget target) const noexcept;

    /** An LFO with a non-zero depth has a non-zero route amount somewhere. */
    bool lfoRoutesLive() const noexcept;
    /** The live-modulation test; the bank passes whether any part carries live modulation. */
    bool isModulating (bool anyPartLive) const noexcept;
    /** Pan is moved by host modulation or an LFO route, so the bank must render in stereo. */
    bool panModulated() const noexcept;

    /** Advances both LFOs by a block or slice, feeding their rate, depth and phase modulation. */
    void advanceLfos (int samples) noexcept;
    /** Host plus LFO routes of one target at the current LFO values. */
    float globalMod (int target) const noexcept;
    /** The array handed to the voices; all zero when clearing. */
    void fillGlobalMod (TargetValues& out, bool clear) const noexcept;
    /** Works out the reverb's mix and decay offsets and hands them to a reverb that is audible. */
    void applyReverbMod (Reverb* reverb) noexcept;
    float getReverbMixOffset() const noexcept { return reverbMixOffset; }
    float getReverbDecayOffset() const noexcept { return reverbDecayOffset; }

    /** Audio thread: publishes both LFOs' values and phases. */
    void publishLfos() noexcept;
    /** Audio thread: publishes the modulation level of every target and the source levels. Levels
        that are all zero and were published as zeros last time are not written again. */
    void publishMod (const Voice* newest, bool live) noexcept;

    // Message-thread readers of the published values (any thread; a stale value is harmless).
    float getLfoLevel (LfoId id) const noexcept;
    float getLfoPhase (LfoId id) const noexcept;
    float getModLevel (ModTarget target) const noexcept;
    float getEnvSourceLevel (int source) const noexcept;

private:
    static size_t index (LfoId id) noexcept { return static_cast<size_t> (id) & 1u; }
    float routedSum (int target, float a, float b) const noexcept;
    /** Hands an LFO its rate, depth and phase modulation, unless it has none and gets none. */
    static void modulate (Lfo& lfo, float rate, float depth, float phase, int samples) noexcept;

    /** Nothing routes anything: every routed sum is 0, whatever the LFOs do. */
    bool routesNothing() const noexcept { return ! hostModOn && ! routeOn && routedTargets[0] == 0 && routedTargets[1] == 0; }

    // The flags and levels every block reads come first, together.
    /** Per LFO, how many targets have a non-zero route amount (the live test runs every block). */
    std::array<int, 2> routedTargets {};
    bool hostModOn = false;
    bool routeOn = false;
    std::uint8_t routeSourceMask = 0;
    std::array<bool, kNumEnvSources> tapRequest {};
    bool publishedZero = true; ///< every published modulation and source level is 0 (audio thread)
    std::array<float, kNumEnvSources> sourceLevel {};
    float reverbMixOffset = 0.0f;
    float reverbDecayOffset = 0.0f;

    std::array<Lfo, 2> lfos;
    std::array<std::array<float, 2>, kNumModTargets> routeAmount {};
    TargetValues hostMod {};
    std::array<std::array<float, kNumEnvSources>, kNumModTargets> envRouteAmount {};

    std::array<std::atomic<float>, 2> publishedLfoLevel {};
    std::array<std::atomic<float>, 2> publishedLfoPhase {};
    std::array<std::atomic<float>, kNumModTargets> publishedModLevel {};
    std::array<std::atomic<float>, kNumEnvSources> publishedSourceLevel {};
};

} // namespace mup::dsp
