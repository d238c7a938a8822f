// Stereo plate reverb of the effects rack (and the voice bank's spare instance).
//
// Why it works this way: the classic figure-of-eight plate tank (Dattorro, 1997) gives a dense,
// colourless tail from four input allpasses and two cross-fed halves of allpass and delay lines.
// The reference lengths are scaled by a room factor, and all lines live in one inline array sized
// for the largest room at 96 kHz, so size and rate changes never reallocate. A slow quadrature
// wobble of the two tank allpasses breaks up metallic ringing. Parameter changes only mark the
// targets dirty; smoothed values glide to them per sample (the room scale slowly and rate-limited,
// because moving the delay taps fast is heard as pitch). Every state is flushed to zero below 1e-20
// so the decaying tail never falls into slow denormal arithmetic.
//
// Once the glides and the enable fade have settled, every tap but the two modulated ones sits at a
// fixed position, and the shortest path from a line's write back to a read of it is longer than a
// run of samples: so the plate runs a stage at a time over runs of up to 64 samples (each read and
// write a loop over the run), with the same arithmetic per sample as one sample at a time.
#pragma once

#include "synth/dsp/DelayLine.h"
#include "synth/dsp/ParamRanges.h"
#include "synth/dsp/PhaseRotor.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace mup::dsp
{

namespace reverb_layout
{
/** Reference line lengths in samples at 29761 Hz, in the order they are laid out. */
inline constexpr std::array<int, 12> kRefLength { 142, 107, 379, 277, 672, 4453, 1800, 3720, 908, 4217, 2656, 3163 };
inline constexpr float kMaxRoomScale = 4.838547f; ///< size 1 at 96 kHz: 1.5 * 96000 / 29761
inline constexpr int kPreDelayLength = 24004;

constexpr int allocatedLength (int reference) noexcept
{
    return static_cast<int> (static_cast<float> (reference + 16) * kMaxRoomScale) + 4;
}

constexpr int totalLength() noexcept
{
    int total = kPreDelayLength;
    for (int r : kRefLength)
        total += allocatedLength (r);
    return total;
}
} // namespace reverb_layout

class Reverb
{
public:
    /** One delay line inside the shared sample array. */
    struct Delay
    {
        std::int32_t offset = 0;
        std::int32_t length = 1;
        std::int32_t writeIndex = 0;
    };

    static constexpr float kMinDecaySec = ranges::reverbDecaySeconds.min;
    static constexpr float kMaxDecaySec = ranges::reverbDecaySeconds.max;
    static constexpr float kMaxPreDelayMs = ranges::reverbPreDelayMs.max;
    static constexpr float kMinDampingHz = ranges::reverbDampingHz.min;
    static constexpr float kMaxDampingHz = ranges::reverbDampingHz.max;
    static constexpr float kMinLowCutHz = ranges::reverbLowCutHz.min;
    static constexpr float kMaxLowCutHz = ranges::reverbLowCutHz.max;
    static constexpr int kArraySize = reverb_layout::totalLength();

    void prepare (float sampleRate) noexcept;
    void reset() noexcept;
    void clearTank() noexcept;
    void updateTargets() noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept
    {
        settled = settled && shouldBeEnabled == enabled;
        enabled = shouldBeEnabled;
    }
    void setMix (float mix) noexcept;
    void setDecay (float seconds) noexcept;
    void setSize (float size) noexcept;
    void setPreDelayMs (float ms) noexcept;
    void setDamping (float hz) noexcept;
    void setLowCut (float hz) noexcept;
    void setModulation (float mixOffset, float decayOffset) noexcept;

    float roomScale (float size) const noexcept;
    float halfLoopSec (float scale) const noexcept;
    float loopGain (float decaySeconds, float scale) const noexcept;

    void write (Delay& d, float value) noexcept
    {
        samples[static_cast<size_t> (d.offset + d.writeIndex)] = value;
        if (++d.writeIndex >= d.length)
            d.writeIndex = 0;
    }
    float read (const Delay& d, float position) const noexcept { return readAt (d, d.writeIndex, position); }
    float allpass (Delay& d, float x, float delay, float g) noexcept
    {
        const float z = read (d, delay - 1.0f);
        const float w = flushTiny (x + g * z);
        write (d, w);
        return z - g * w;
    }

    /** One sample of the plate on a mono input. */
    void tick (float input, float& left, float& right) noexcept;

    /** Adds the reverb to a block in place; a null right buffer processes mono. */
    void process (float* left, float* right, int count) noexcept;

    /** True when no line and no filter of the plate holds anything at or above the silence level
        (or the reverb is off and faded out): silent input would come out silent. */
    bool isQuiet() const noexcept;
    /** Stands in for `process` on `count` samples of silence while the reverb is quiet: the glides,
        the enable fade and the tank modulation move on exactly as they would; the lines are left alone. */
    void skipSilence (int count) noexcept;
    /** True when every line and filter of the plate holds exact zeros (or the reverb is off and
        faded out): exact zeros in would give exact zeros out, and `skipSilence` then stands in for
        `process` to the bit. */
    bool holdsOnlyZeros() const noexcept;

    /** Off by default. On, the tank's wobble takes a library sine and cosine every sample instead of
        the rotor: the reference the rotor is measured against. */
    void setReferenceModulation (bool exact) noexcept { referenceModulation = exact; }

    /** Decay time to -60 dB at a frequency, from the parameters. */
    float decayTimeAt (float hz) const noexcept;

    /** The wet impulse response at the current parameters (clears the tank before and after). */
    void renderImpulse (float* left, float* right, int count) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    /** True while the output is still affected: enabled, or fading out. */
    bool isAudible() const noexcept { return enabled || enable.gain > 0.0f; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getMix() const noexcept { return mix; }
    float getDecay() const noexcept { return decay; }
    float getSize() const noexcept { return size; }
    float getPreDelayMs() const noexcept { return preDelayMs; }
    float getDamping() const noexcept { return dampingHz; }
    float getLowCut() const noexcept { return lowCutHz; }
    float getEnableGain() const noexcept { return enable.gain; }

    /** Smoothed and target values of the derived parameters. */
    struct Derived
    {
        float dryGain = 1.0f;
        float wetGain = 0.0f;
        float decayGain = 0.0f;
        float roomScale = 1.0f;
        float preDelaySamples = 0.0f;
        float dampingCoeff = 0.0f;
        float lowCutCoeff = 0.0f;
    };
    const Derived& getTargets() const noexcept { return targets; }
    const Derived& getCurrent() const noexcept { return current; }

private:
    enum Line
    {
        InputDiffuser1,
        InputDiffuser2,
        InputDiffuser3,
        InputDiffuser4,
        LeftModAllpass,
        LeftDelay1,
        LeftAllpass,
        LeftDelay2,
        RightModAllpass,
        RightDelay1,
        RightAllpass,
        RightDelay2
    };

    /** A read position worked out once: the whole samples back and the fraction between. */
    struct FixedRead
    {
        std::int32_t whole = 0;
        float fraction = 0.0f;
    };
    /** Every fixed read of the plate at the settled values, and how long a run may be. */
    struct SteadyReads
    {
        FixedRead preDelay;
        std::array<FixedRead, 4> diffusers;
        FixedRead leftDelay1, leftAllpass, leftDelay2, rightDelay1, rightAllpass, rightDelay2;
        std::array<FixedRead, 7> leftTaps, rightTaps;
        int run = 0; ///< samples per run; 0 when the runs cannot be used (a read too near its write)
    };
    static constexpr int kRun = 64;

    float readAt (const Delay& d, std::int32_t writeIndex, float position) const noexcept
    {
        position = std::clamp (position, 0.0f, static_cast<float> (d.length - 3));
        const auto i = static_cast<std::int32_t> (position);
        const float f = position - static_cast<float> (i);
        // s(n) is the sample written n writes before the most recent one.
        std::int32_t newest = writeIndex - 1 - i;
        if (newest < 0)
            newest += d.length;
        std::int32_t older = newest - 1;
        if (older < 0)
            older += d.length;
        const float a = samples[static_cast<size_t> (d.offset + newest)];
        const float b = samples[static_cast<size_t> (d.offset + older)];
        return a + (b - a) * f;
    }
    float tap (Line line, float reference) const noexcept { return read (lines[line], current.roomScale * reference); }
    FixedRead fixedRead (const Delay& d, float position) const noexcept;
    void readRun (const Delay& d, FixedRead at, std::int32_t firstWriteIndex, float* out, int count) const noexcept;
    void writeRun (Delay& d, const float* values, int count) noexcept;
    void allpassRun (Delay& d, FixedRead at, float g, float* x, int count) noexcept;
    SteadyReads planSteady() const noexcept;
    void processSteady (float* left, float* right, int count) noexcept;
    void processGliding (float* left, float* right, int count, int& done) noexcept;
    void processSample (float* left, float* right, int i) noexcept;
    void nextModulation (float& sine, float& cosine) noexcept;
    bool advanceSmoothing() noexcept;
    void startBlock() noexcept;
    delay_line::SpanLevel newestWritten (int count) const noexcept;

    std::array<float, kArraySize> samples {};
    std::array<Delay, 12> lines {};
    Delay preDelay {};
    float sampleRate = 48000.0f;
    bool enabled = false;
    float mix = 0.25f;
    float decay = 2.5f;
    float size = 0.6f;
    float preDelayMs = 20.0f;
    float dampingHz = 7000.0f;
    float lowCutHz = 120.0f;
    float modMixOffset = 0.0f;
    float modDecayOffset = 0.0f;
    Derived targets;
    Derived current;
    delay_line::EnableFade enable;
    float fastCoeff = 1.0f;
    float slowCoeff = 1.0f;
    bool primed = false;
    bool dirty = true;
    float lowCutPrevIn = 0.0f;
    float lowCutOut = 0.0f;
    float leftDamp = 0.0f;
    float rightDamp = 0.0f;
    float leftFeedback = 0.0f;
    float rightFeedback = 0.0f;
    float modAngle = 0.0f;
    float modIncrement = 5.0265484f / 48000.0f;
    PhaseRotor modRotor { 1.0 };
    bool referenceModulation = false;
    bool settled = false; ///< the glides and the enable fade have come to rest
    // Every line is at most as long as the pre-delay line, so a run that long has filled them all.
    delay_line::LineMemory memory { reverb_layout::kPreDelayLength };
};

} // namespace mup::dsp
