// Oscillator: pitch across the range, band-limiting, shape morphs and the waveform crossfade.
#include "SignalMeasure.h"

#include "synth/dsp/Oscillator.h"

#include <gtest/gtest.h>

#include <array>

using mup::dsp::Oscillator;
using mup::dsp::WaveformType;
namespace mup::test
{

namespace
{
using mup::test::kRate;

// A shape of 0.5 and PolyBLEP on by default; the frequency is set after the sample rate it depends
// on.
Oscillator makeOscillator (WaveformType type, float hz, float shape = 0.5f, bool polyBlep = true)
{
    Oscillator osc;
    osc.setSampleRate (kRate);
    osc.setWaveform (type);
    osc.setShape (shape);
    osc.setUsePolyBLEP (polyBlep);
    osc.setFrequency (hz);
    return osc;
}

// Collects n successive tick() outputs.
std::vector<float> renderOscillator (Oscillator& osc, int n)
{
    return renderSamples (n, [&] { return osc.tick(); });
}

/** Power that lies off the harmonics of f0 (aliasing), relative to the harmonic power, in dB. */
double aliasPowerDb (const std::vector<float>& x, double f0)
{
    // The signal's power with its DC removed, that is, its variance.
    const size_t n = x.size();
    double total = 0.0;
    double mean = 0.0;
    for (float v : x)
    {
        total += static_cast<double> (v) * v;
        mean += v;
    }
    total /= static_cast<double> (n);
    mean /= static_cast<double> (n);
    total -= mean * mean;

    double harmonic = 0.0;
    // Sums the power of every harmonic below Nyquist, a^2/2 for each sine amplitude a, over the
    // whole window.
    for (double f = f0; f < kRate / 2.0; f += f0)
    {
        const double a = amplitudeAt (x, f, kRate, 0, n);
        harmonic += a * a / 2.0;
    }
    // Whatever power is not harmonic is aliasing. The 1e-20 floor keeps the log finite if the
    // difference is zero or negative. For example, 1 % of the power off the harmonics gives -20
    // dB.
    return 10.0 * std::log10 (std::max (total - harmonic, 1e-20) / harmonic);
}
} // namespace

TEST (Oscillator, PlaysItsFrequencyAcrossTheRange)
{
    struct Case
    {
        WaveformType type;
        float hz;
    };
    const Case cases[] = {
        { WaveformType::Sine, 27.5f },
        { WaveformType::Sine, 440.0f },
        { WaveformType::Sine, 4186.0f },
        { WaveformType::Sine, 15000.0f },
        { WaveformType::Sawtooth, 27.5f },
        { WaveformType::Sawtooth, 440.0f },
        { WaveformType::Sawtooth, 4186.0f },
        { WaveformType::Triangle, 55.0f },
        { WaveformType::Triangle, 2093.0f },
        { WaveformType::Square, 110.0f },
        { WaveformType::Square, 3520.0f },
    };
    for (const auto& c : cases)
    {
        auto osc = makeOscillator (c.type, c.hz);
        const auto x = renderOscillator (osc, static_cast<int> (kRate));
        // The relative tolerance is 5e-4, for example +/-0.22 Hz at 440 Hz and +/-7.5 Hz at 15
        // kHz.
        EXPECT_NEAR (zeroCrossingFrequency (x, kRate), c.hz, c.hz * 5e-4)
            << "waveform " << static_cast<int> (c.type) << " at " << c.hz << " Hz";
    }
}

TEST (Oscillator, IncrementIsLimitedAndZeroRateFreezes)
{
    auto fast = makeOscillator (WaveformType::Sine, 30000.0f);
    // The increment is capped at 0.49 of a cycle per sample, below half a cycle.
    EXPECT_FLOAT_EQ (fast.getPhaseIncrement(), 0.49f);

    Oscillator frozen;
    // A sample rate of 0 gives a zero increment: the output stays constant and the phase stays at
    // 0.
    frozen.setSampleRate (0.0f);
    frozen.setWaveform (WaveformType::Sawtooth);
    frozen.setFrequency (440.0f);
    EXPECT_EQ (frozen.getPhaseIncrement(), 0.0f);
    const float first = frozen.tick();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (frozen.tick(), first);
    EXPECT_EQ (frozen.getPhase(), 0.0f);
}

TEST (Oscillator, PolyBlepRemovesMostAliasing)
{
    // 1250 Hz on a one-second window: harmonics sit on whole-Hz bins, and everything that folds
    // back from above Nyquist lands between them.
    constexpr float kF0 = 1250.0f;
    for (auto type : { WaveformType::Sawtooth, WaveformType::Square })
    {
        auto naive = makeOscillator (type, kF0, 0.5f, false);
        auto bandLimited = makeOscillator (type, kF0, 0.5f, true);
        const double naiveDb = aliasPowerDb (renderOscillator (naive, static_cast<int> (kRate)), kF0);
        const double blepDb = aliasPowerDb (renderOscillator (bandLimited, static_cast<int> (kRate)), kF0);
        // The naive waveform must alias clearly, so the improvement checks below compare against a
        // real level.
        EXPECT_GT (naiveDb, -20.0) << "waveform " << static_cast<int> (type);
        // PolyBLEP must cut the aliasing by at least 12 dB and bring it below -30 dB overall.
        EXPECT_LT (blepDb, naiveDb - 12.0) << "waveform " << static_cast<int> (type);
        EXPECT_LT (blepDb, -30.0) << "waveform " << static_cast<int> (type);
    }

    // Corners: the slanted triangle and the morphed saw are band-limited with a PolyBLAMP.
    for (float shape : { 0.2f, 0.8f })
    {
        auto naive = makeOscillator (WaveformType::Triangle, kF0, shape, false);
        auto bandLimited = makeOscillator (WaveformType::Triangle, kF0, shape, true);
        const double naiveDb = aliasPowerDb (renderOscillator (naive, static_cast<int> (kRate)), kF0);
        const double blampDb = aliasPowerDb (renderOscillator (bandLimited, static_cast<int> (kRate)), kF0);
        // The corner correction must cut the aliasing by at least 6 dB for both slants.
        EXPECT_LT (blampDb, naiveDb - 6.0) << "triangle shape " << shape;
    }
}

TEST (Oscillator, SawAtFullShapeIsTheMiddleTriangle)
{
    auto saw = makeOscillator (WaveformType::Sawtooth, 330.0f, 1.0f);
    auto triangle = makeOscillator (WaveformType::Triangle, 330.0f, 0.5f);
    for (int i = 0; i < 2000; ++i)
        ASSERT_NEAR (saw.tick(), triangle.tick(), 1e-6f) << "sample " << i;
}

TEST (Oscillator, PulseWidthFollowsShape)
{
    struct Case
    {
        float shape;
        double highFraction;
    };
    for (const auto& c : { Case { 0.0f, 0.1 }, Case { 0.5f, 0.5 }, Case { 1.0f, 0.9 } })
    {
        auto osc = makeOscillator (WaveformType::Square, 100.0f, c.shape);
        const auto x = renderOscillator (osc, 48000);
        double high = 0;
        for (float v : x)
            high += v > 0.0f ? 1 : 0;
        EXPECT_NEAR (high / static_cast<double> (x.size()), c.highFraction, 0.005) << "shape " << c.shape;
        // The peak is expected at 0.707 times the larger of the high and low fractions, for
        // example 0.707 x 0.9, about 0.636, at shapes 0 and 1.
        EXPECT_NEAR (peak (x, 0, x.size()), 0.707 * std::max (c.highFraction, 1.0 - c.highFraction), 0.01);
    }
}

TEST (Oscillator, ShapedSineStaysWithinFullScale)
{
    double previousRms = 0.0;
    for (float shape : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        auto osc = makeOscillator (WaveformType::Sine, 100.0f, shape);
        const auto x = renderOscillator (osc, 4800);
        EXPECT_NEAR (peak (x, 0, x.size()), 1.0, 1e-3) << "shape " << shape;
        const double r = rms (x);
        // The peak stays at 1 while the RMS grows strictly with each higher shape.
        EXPECT_GT (r, previousRms) << "a higher shape is fuller, shape " << shape;
        previousRms = r;
    }
}

// shapeAt wraps the phase, clamps the shape to 0..1, and gives 0 for an unknown waveform.
TEST (Oscillator, ShapeAtDrawsPlainWaveforms)
{
    struct Case
    {
        WaveformType type;
        float phase;
        float shape;
        float expected;
    };
    const Case cases[] = {
        { WaveformType::Sine, 0.25f, 0.5f, 1.0f },
        { WaveformType::Sine, 1.25f, 0.5f, 1.0f },    // the phase wraps
        { WaveformType::Triangle, 0.5f, 0.5f, 1.0f }, // peak in the middle
        { WaveformType::Triangle, 0.0f, 0.5f, -1.0f },
        { WaveformType::Triangle, 0.05f, -1.0f, 1.0f }, // shape -1 counts as 0: peak at 0.05
        { WaveformType::Sawtooth, 0.75f, 0.5f, 0.5f },
        { WaveformType::Sawtooth, 0.5f, 1.0f, 1.0f }, // full shape: the middle triangle
        { WaveformType::Square, 0.95f, 0.0f, 1.0f },  // plain pulse, no 0.707 gain
        { WaveformType::Square, 0.85f, 0.0f, -1.0f },
        { WaveformType::Square, 0.15f, 1.0f, 1.0f },
        { static_cast<WaveformType> (9), 0.3f, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Oscillator::shapeAt (c.type, c.phase, c.shape), c.expected, 1e-5f)
            << "waveform " << static_cast<int> (c.type) << " phase " << c.phase << " shape " << c.shape;
}

TEST (Oscillator, WaveformChangeCrossfadesOverFiveMilliseconds)
{
    auto osc = makeOscillator (WaveformType::Sine, 220.0f);
    auto sine = makeOscillator (WaveformType::Sine, 220.0f);
    // The reference oscillators tick in step with osc, so their phases match it throughout the
    // fade.
    auto square = makeOscillator (WaveformType::Square, 220.0f);
    for (int i = 0; i < 100; ++i)
    {
        osc.tick();
        sine.tick();
        square.tick();
    }

    osc.setWaveform (WaveformType::Square);
    for (int k = 0; k < 260; ++k)
    {
        // The old waveform's weight falls from 1 to 0 over 240 samples (5 ms). The last 20 samples
        // check that the square plays alone.
        const float weight = std::max (1.0f - static_cast<float> (k) / 240.0f, 0.0f);
        const float s = sine.tick();
        const float q = square.tick();
        ASSERT_NEAR (osc.tick(), q + (s - q) * weight, 2e-4f) << "sample " << k << " of the fade";
    }
    EXPECT_EQ (osc.getCrossfade(), 0.0f);
}

TEST (Oscillator, SecondChangeEarlyInAFadeKeepsFadingTheFirstWaveform)
{
    struct Case
    {
        int samplesBetween;
        WaveformType fadingOut;
    };
    // 60 samples in, the crossfade is still at 0.75: the sine keeps fading out. At 180 samples it
    // is below 0.5, so the square becomes the waveform faded out.
    for (const auto& c : { Case { 60, WaveformType::Sine }, Case { 180, WaveformType::Square } })
    {
        auto osc = makeOscillator (WaveformType::Sine, 220.0f);
        auto fading = makeOscillator (c.fadingOut, 220.0f);
        auto saw = makeOscillator (WaveformType::Sawtooth, 220.0f);
        for (int i = 0; i < 50; ++i)
        {
            osc.tick();
            fading.tick();
            saw.tick();
        }
        osc.setWaveform (WaveformType::Square);
        for (int i = 0; i < c.samplesBetween; ++i)
        {
            osc.tick();
            fading.tick();
            saw.tick();
        }
        osc.setWaveform (WaveformType::Sawtooth);
        // A second change restarts the fade from 1, now towards the sawtooth.
        EXPECT_EQ (osc.getCrossfade(), 1.0f);
        for (int k = 0; k < 240; ++k)
        {
            const float weight = 1.0f - static_cast<float> (k) / 240.0f;
            const float f = fading.tick();
            const float w = saw.tick();
            ASSERT_NEAR (osc.tick(), w + (f - w) * weight, 2e-4f) << "after " << c.samplesBetween << ", sample " << k;
        }
    }
}

TEST (Oscillator, ChangesBeforeTheFirstSampleTakeEffectAtOnce)
{
    auto osc = makeOscillator (WaveformType::Sine, 220.0f);
    osc.setWaveform (WaveformType::Square);
    osc.setShape (0.9f);
    // Before the first sample, a waveform change starts no crossfade.
    EXPECT_EQ (osc.getCrossfade(), 0.0f);
    osc.tick();
    // Before the first sample, the shape jumps straight to its new value.
    EXPECT_FLOAT_EQ (osc.getEffectiveShape(), 0.9f);

    // Once started, the shape follows a 5 ms one-pole: 63 % of the way after 240 samples.
    osc.setShape (0.1f);
    for (int i = 0; i < 240; ++i)
        osc.tick();
    // 0.9 - 0.8 x 0.632 is about 0.394.
    EXPECT_NEAR (osc.getEffectiveShape(), 0.9f - 0.8f * (1.0f - std::exp (-1.0f)), 0.005f);

    osc.resetPhase();
    // resetPhase() marks the oscillator as not started, so the next shape change jumps again.
    EXPECT_FALSE (osc.hasStarted());
    EXPECT_EQ (osc.getPhase(), 0.0f);
    osc.tick();
    EXPECT_FLOAT_EQ (osc.getEffectiveShape(), 0.1f);
}

TEST (Oscillator, ModulatedShapeIsClampedAndRenderUsesItsShapeUnchanged)
{
    auto a = makeOscillator (WaveformType::Square, 100.0f, 0.8f);
    // The offset adds to the 0.8 shape: 1.3 clamps to 1, and 0.8 - 2 = -1.2 clamps to 0.
    a.tickWithModulatedShape (0.5f);
    EXPECT_FLOAT_EQ (a.getEffectiveShape(), 1.0f);
    a.tickWithModulatedShape (-2.0f);
    EXPECT_FLOAT_EQ (a.getEffectiveShape(), 0.0f);
    a.render (1.7f);
    // render() takes the shape as given, without clamping: 1.7 stays 1.7.
    EXPECT_FLOAT_EQ (a.getEffectiveShape(), 1.7f);
}

} // namespace mup::test
