// Clean stereo delay of the effects rack: up to 2 s, a one-pole tone filter in the repeats,
// ping-pong, and a click-free change of the delay time.
//
// Why it works this way: moving a delay tap while it plays is heard as a pitch sweep or a click,
// so a new time is reached by a 30 ms raised-cosine crossfade between a read at the old time and a
// read at the new one. A change that arrives during a crossfade waits as pending (only the latest)
// and starts its own crossfade when the running one ends. With ping-pong the mono sum enters the
// left line only and each line is fed by the other's output, so the echoes alternate sides. Once
// nothing glides, fades or crossfades, the delay runs a stage at a time over runs of up to 64
// samples: both reads sit at one fixed time, at least 20 ms back, so a run's reads never need its
// own writes, and the arithmetic per sample is the same as one sample at a time.
#pragma once

#include "synth/dsp/DelayLine.h"
#include "synth/dsp/Smoothing.h"

#include <array>
#include <cstdint>

namespace mup::dsp
{

class DigitalDelay
{
public:
    static constexpr int kLineLength = 192008;
    static constexpr float kMaxDelaySamples = 192004.0f;
    static constexpr std::array<float, 8> kDivBeats { 0.25f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 0.75f, 1.0f, 1.5f, 2.0f };

    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void setEnabled (bool enabled) noexcept;

    void setTime (float seconds) noexcept;
    void setFeedback (float feedback) noexcept;
    void setTone (float hz) noexcept;
    void setMix (float mix) noexcept;
    void setPingPong (bool on) noexcept;
    void updateTargets() noexcept;

    /** Processes in place; a null right buffer is mono (the left input feeds both lines). */
    void process (float* left, float* right, int count) noexcept;

    /** True when nothing at or above the silence level is left in the lines or the tone filters,
        so that silent input would come out silent (or when the delay is off and faded out). */
    bool isQuiet() const noexcept;
    /** Stands in for `process` on `count` samples of silence while the delay is quiet: the fades,
        glides and time crossfade move on exactly as they would, and the lines are left alone. */
    void skipSilence (int count) noexcept;
    /** True when the lines and the tone filters hold exact zeros (or the delay is off and faded
        out): exact zeros in would give exact zeros out, and `skipSilence` then stands in for
        `process` to the bit. */
    bool holdsOnlyZeros() const noexcept;

    static float divisionBeats (int index) noexcept;
    /** The synced delay time of a division at a tempo (120 bpm when not above 1), within 0.02..2 s. */
    static float divisionSeconds (int index, float bpm) noexcept;
    float toneCoef (float hz) const noexcept;
    void clearLines() noexcept;

    bool isEnabled() const noexcept { return enabled; }
    bool isActive() const noexcept { return enabled || enable.gain > 0.0f; }
    /** Off by default. On, the delay runs one sample at a time, as it was first written: the
        reference its runs are measured against. */
    void setReferencePath (bool reference) noexcept { referencePath = reference; }

    float getEnableGain() const noexcept { return enable.gain; }
    float getTime() const noexcept { return time; }
    float getFeedback() const noexcept { return feedback; }
    float getTone() const noexcept { return tone; }
    float getMix() const noexcept { return mix; }
    bool getPingPong() const noexcept { return pingPong; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getFromDelay() const noexcept { return fromDelay; }
    float getToDelay() const noexcept { return toDelay; }
    float getPendingDelay() const noexcept { return pendingDelay; }
    float getCrossfadeProgress() const noexcept { return progress; }

private:
    /** One sample of the time crossfade: the two read positions and the weight of the second. */
    struct CrossfadeStep
    {
        float from;
        float to;
        float weight;
        bool running;
    };

    static constexpr int kRun = 64;

    float read (const std::array<float, kLineLength>& line, float delay) const noexcept;
    bool canRun() const noexcept;
    void processSample (float* left, float* right, int i) noexcept;
    void processRun (float* left, float* right, int count) noexcept;
    void snapSmoothers() noexcept;
    void startBlock() noexcept;
    CrossfadeStep stepCrossfade() noexcept;
    void endBlock (int count, delay_line::SpanLevel written) noexcept;

    std::array<float, kLineLength> lineL {};
    std::array<float, kLineLength> lineR {};
    std::int32_t writeIndex = 0;
    float sampleRate = 48000.0f;
    bool enabled = false;
    float time = 0.375f;
    float feedback = 0.5f;
    float tone = 5000.0f;
    float mix = 0.35f;
    bool pingPong = true;

    enum SmootherIndex
    {
        kFeedback,
        kTone,
        kDry,
        kWet,
        kPingPong,
        kNumSmoothers
    };
    std::array<TwoStageSmoother, kNumSmoothers> smoothers {};

    float fromDelay = 0.0f;
    float toDelay = 0.0f;
    float pendingDelay = -1.0f;
    float progress = 1.0f;
    float crossfadeStep = 1.0f / (0.03f * 48000.0f);
    float toneStateL = 0.0f;
    float toneStateR = 0.0f;
    delay_line::EnableFade enable;
    bool primed = false;
    bool dirty = true;
    bool referencePath = false;
    delay_line::LineMemory memory { kLineLength };
};

} // namespace mup::dsp
