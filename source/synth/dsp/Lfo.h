// Low-frequency oscillator of the voice bank: free or tempo-synced, five waveforms, a fade-in after
// a restart, and rate, depth and phase inputs for cross-modulation.
#pragma once

#include "synth/dsp/DspTypes.h"

#include <cstdint>

namespace mup::dsp
{

class Lfo
{
public:
    void setSampleRate (float rate) noexcept;
    void setRateHz (float hz) noexcept;
    void setDepth (float depth) noexcept;
    void setPhaseDegrees (float degrees) noexcept;
    void setFadeSeconds (float seconds) noexcept;
    void setTempoBpm (float bpm) noexcept;
    void setWaveform (LfoWaveform w) noexcept { waveform = w; }
    void setTempoSync (bool sync) noexcept { tempoSync = sync; }
    void setDivision (LfoSyncDivision d) noexcept { division = d; }
    void setRetrigger (bool shouldRetrigger) noexcept { retrigger = shouldRetrigger; }

    /** Rate (as 2^(2 x), x up to 2), depth offset and phase shift (x / 2 cycles) from modulation. */
    void setModulation (float rate, float depth, float phase) noexcept;

    float computeValue() noexcept;
    float advance (int samples) noexcept;
    float noteOn() noexcept;
    float reset() noexcept;
    float nextRandom() noexcept;

    /** The free or synced rate in Hz, before rate modulation. */
    float effectiveRateHz() const noexcept;

    static float waveAt (LfoWaveform w, float phase, float heldValue) noexcept;

    /** Beats per cycle of a sync division (one beat for values out of range). */
    static float beatsPerCycle (LfoSyncDivision d) noexcept;

    float getValue() const noexcept { return value; }
    double getPhase() const noexcept { return phase; }
    float getDepth() const noexcept { return depth; }
    float getRateHz() const noexcept { return rateHz; }
    float getTempoBpm() const noexcept { return tempoBpm; }
    float getFadeGain() const noexcept { return fadeGain; }
    float getPhaseOffset() const noexcept { return phaseOffset; }
    float getRateFactor() const noexcept { return rateFactor; }
    /** Whether rate, depth or phase modulation moves it now. */
    bool isModulated() const noexcept { return rateFactor != 1.0f || depthOffset != 0.0f || phaseShift != 0.0f; }
    LfoWaveform getWaveform() const noexcept { return waveform; }
    bool isTempoSynced() const noexcept { return tempoSync; }
    LfoSyncDivision getDivision() const noexcept { return division; }
    bool getRetrigger() const noexcept { return retrigger; }

private:
    float sampleRate = 48000.0f;
    LfoWaveform waveform = LfoWaveform::Sine;
    float rateHz = 1.0f;
    bool tempoSync = false;
    LfoSyncDivision division = LfoSyncDivision::Quarter;
    float tempoBpm = 120.0f;
    float depth = 1.0f;
    float phaseOffset = 0.0f;
    bool retrigger = true;
    float fadeTime = 0.0f;
    double phase = 0.0;
    float fadeGain = 1.0f;
    float heldValue = 0.0f;
    float value = 0.0f;
    float rateFactor = 1.0f;
    float depthOffset = 0.0f;
    float phaseShift = 0.0f;
    std::uint32_t randomState = 0x9E3779B9u;
};

} // namespace mup::dsp
