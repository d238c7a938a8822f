// Stereo chorus of the effects rack: two to four delay voices around 11..25 ms, modulated by one
// sine LFO at evenly spread phases and panned across the stereo field.
//
// Why it works this way: all voices read one short mono line, so the cost is a few cubic reads per
// sample. Changing the voice count glides voice gains (40 ms) and phase offsets (300 ms) instead of
// switching, so the chorus never clicks or jumps in pitch when voices are added or removed. The
// LFO's sine comes from a rotor that follows its phase, each voice's from turning that by the
// voice's settled offset; once everything has settled the voices run over runs of up to 64
// samples, all reads of a run reaching back past it (the shortest delay is 11 ms).
#pragma once

#include "synth/dsp/DelayLine.h"
#include "synth/dsp/PhaseRotor.h"
#include "synth/dsp/Smoothing.h"

#include <array>
#include <cstdint>

namespace mup::dsp
{

class Chorus
{
public:
    static constexpr int kLineLength = 3224;
    static constexpr int kMaxVoices = 4;

    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void setEnabled (bool enabled) noexcept;

    void setRate (float hz) noexcept;
    void setDepth (float seconds) noexcept;
    void setVoices (int voices) noexcept;
    void setWidth (float width) noexcept;
    void setMix (float mix) noexcept;
    void updateTargets() noexcept;
    void snapAll() noexcept;

    /** Processes in place; a null right buffer is mono. */
    void process (float* left, float* right, int count) noexcept;

    /** True when nothing at or above the silence level is left in the line (or the chorus is off
        and faded out): silent input would come out silent. */
    bool isQuiet() const noexcept { return ! isActive() || memory.silent(); }
    /** True when the line holds exact zeros (or the chorus is off and faded out): exact zeros in
        would give exact zeros out, and `skipSilence` then stands in for `process` to the bit. */
    bool holdsOnlyZeros() const noexcept { return ! isActive() || memory.onlyZeros(); }
    /** Stands in for `process` on `count` samples of silence while the chorus is quiet: the LFO,
        the glides and the enable fade move on exactly as they would, and the line is left alone. */
    void skipSilence (int count) noexcept;

    /** Off by default. On, the effect runs one sample at a time and takes a library sine every
        sample, as it was first written: the reference its runs and rotors are measured against. */
    void setReferencePath (bool reference) noexcept { referencePath = reference; }

    /** Pan position -1..1 of voice k of n at a width. */
    static float voicePan (int voice, int count, float width) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    bool isActive() const noexcept { return enabled || enable.gain > 0.0f; }
    float getEnableGain() const noexcept { return enable.gain; }
    float getRate() const noexcept { return rate; }
    float getDepth() const noexcept { return depth; }
    int getVoices() const noexcept { return voices; }
    float getWidth() const noexcept { return width; }
    float getMix() const noexcept { return mix; }
    float getLfoPhase() const noexcept { return lfoPhase; }
    float getVoiceGainTarget (int k) const noexcept { return voiceState[static_cast<size_t> (k & 3)].gain.target; }
    float getVoiceLeftTarget (int k) const noexcept { return voiceState[static_cast<size_t> (k & 3)].left.target; }
    float getVoiceRightTarget (int k) const noexcept { return voiceState[static_cast<size_t> (k & 3)].right.target; }
    float getVoicePhaseTarget (int k) const noexcept { return voiceState[static_cast<size_t> (k & 3)].phase.target; }

private:
    struct VoiceState
    {
        TwoStageSmoother gain;
        TwoStageSmoother phase;
        TwoStageSmoother left;
        TwoStageSmoother right;
    };

    std::array<float, kLineLength> line {};
    std::int32_t writeIndex = 0;
    float sampleRate = 48000.0f;
    bool enabled = false;
    float rate = 0.8f;
    float depth = 0.0025f;
    int voices = 3;
    float width = 0.8f;
    float mix = 0.5f;
    TwoStageSmoother increment;
    TwoStageSmoother depthSamples;
    TwoStageSmoother dry;
    TwoStageSmoother wet;
    std::array<VoiceState, kMaxVoices> voiceState {};
    std::array<float, kMaxVoices> baseDelay {};
    float lfoPhase = 0.0f;
    PhaseRotor lfoRotor { 6.283185307179586 };
    /** Each voice's phase offset as a turn of the LFO's rotor: cosine and sine, for that offset. */
    struct Turn
    {
        float offset = -1.0f;
        double c = 1.0;
        double s = 0.0;
    };
    std::array<Turn, kMaxVoices> voiceTurn {};
    bool referencePath = false;
    delay_line::EnableFade enable;
    bool primed = false;
    bool dirty = true;
    delay_line::LineMemory memory { kLineLength };

    static constexpr int kRun = 64;

    void startBlock() noexcept;
    void endBlock (int count, delay_line::SpanLevel written) noexcept;
    bool canRun() const noexcept;
    void advanceLfo (float increment) noexcept;
    void processSample (float* left, float* right, int i) noexcept;
    void processRun (float* left, float* right, int count) noexcept;
    void clearLine() noexcept;
};

} // namespace mup::dsp
