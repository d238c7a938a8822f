// LFO: free and synced rates, waveforms, rate/depth/phase modulation, sample and hold, restart and
// fade-in.
#include "synth/dsp/Lfo.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using mup::dsp::Lfo;
using mup::dsp::LfoSyncDivision;
using mup::dsp::LfoWaveform;

namespace
{
using mup::test::kRate;
// LFOs are advanced in 32-sample slices, matching the voice bank's step.
constexpr int kSlice = 32;

Lfo makeLfo (LfoWaveform waveform = LfoWaveform::Sine)
{
    Lfo lfo;
    lfo.setSampleRate (kRate);
    lfo.setWaveform (waveform);
    return lfo;
}

/** Cycles completed in the given time, advancing in 32-sample slices as the voice bank does. */
double cyclesIn (Lfo& lfo, double seconds)
{
    // Counts cycles as whole wraps plus the change in fractional phase. For example, starting at
    // 0.25 with three wraps and ending at 0.5 gives 3.25 cycles.
    const double start = lfo.getPhase();
    int wraps = 0;
    double previous = start;
    const int slices = static_cast<int> (seconds * kRate / kSlice);
    for (int i = 0; i < slices; ++i)
    {
        lfo.advance (kSlice);
        // A phase lower than the previous one means it wrapped past 1.
        if (lfo.getPhase() < previous)
            ++wraps;
        previous = lfo.getPhase();
    }
    return wraps + lfo.getPhase() - start;
}
} // namespace

TEST (Lfo, FreeRateAndTempoSync)
{
    struct Case
    {
        bool sync;
        float rateHz;
        int division;
        float bpm;
        double expectedHz;
    };
    // For synced cases the division picks a note length in beats. The rate is then beats per
    // second divided by that length, e.g. 90 bpm with 8/3 beats gives 0.5625 Hz.
    const Case cases[] = {
        { false, 2.0f, 0, 120.0f, 2.0 },
        { false, 0.001f, 0, 120.0f, 0.01 }, // limited to 0.01..50 Hz
        { false, 80.0f, 0, 120.0f, 50.0 },
        { true, 1.0f, 2, 120.0f, 2.0 },   // one beat at 120 BPM
        { true, 1.0f, 0, 120.0f, 0.5 },   // four beats
        { true, 1.0f, 20, 120.0f, 2.0 },  // out of range: one beat
        { true, 1.0f, 15, 120.0f, 16.0 }, // an eighth of a beat
        { true, 1.0f, 9, 90.0f, 90.0 / (8.0 / 3.0 * 60.0) },
        { true, 1.0f, 13, 120.0f, 0.125 },
        { true, 1.0f, 2, 1000.0f, 400.0 / 60.0 }, // tempo limited to 400
        { true, 1.0f, 2, 0.0f, 2.0 },             // no tempo: 120
    };
    for (const auto& c : cases)
    {
        auto lfo = makeLfo();
        lfo.setRateHz (c.rateHz);
        lfo.setTempoSync (c.sync);
        lfo.setDivision (static_cast<LfoSyncDivision> (c.division));
        lfo.setTempoBpm (c.bpm);
        EXPECT_NEAR (lfo.effectiveRateHz(), c.expectedHz, c.expectedHz * 1e-5);
        // The cycles counted over 4 s must match the reported rate within 0.1 percent, plus a
        // small allowance for the final partial slice.
        EXPECT_NEAR (cyclesIn (lfo, 4.0), 4.0 * c.expectedHz, 4.0 * c.expectedHz * 1e-3 + 1e-4)
            << "sync " << c.sync << " division " << c.division << " bpm " << c.bpm;
    }
}

TEST (Lfo, RateModulationMultipliesUpToTheCeiling)
{
    struct Case
    {
        float rateHz, modulation;
        double expectedHz;
    };
    // The expected rates fit a factor of 4 per unit of modulation, limited to ±2 units (16 times
    // up or down) and to 200 Hz at most. For example, 50 Hz with modulation 2 gives 200 rather
    // than 800.
    for (const auto& c : { Case { 1.0f, 2.0f, 16.0 }, Case { 1.0f, 0.5f, 2.0 }, Case { 4.0f, -1.0f, 1.0 },
                           Case { 4.0f, -3.0f, 0.25 }, Case { 50.0f, 2.0f, 200.0 }, Case { 2.0f, 9.0f, 32.0 } })
    {
        auto lfo = makeLfo();
        lfo.setRateHz (c.rateHz);
        lfo.setModulation (c.modulation, 0.0f, 0.0f);
        EXPECT_NEAR (cyclesIn (lfo, 1.0), c.expectedHz, c.expectedHz * 2e-3) << c.rateHz << " Hz, modulation " << c.modulation;
    }
}

TEST (Lfo, WaveformsOverOneCycle)
{
    struct Case
    {
        LfoWaveform waveform;
        float phase, expected;
    };
    // The cases trace each shape: the sine peaks at a quarter cycle, the triangle rises from 0 to
    // 1 by a quarter, the saw climbs to the half cycle then jumps to −1, and the square is +1 in
    // its first half. Sample and hold returns the held value passed in, and an unknown waveform
    // gives 0.
    const Case cases[] = {
        { LfoWaveform::Sine, 0.25f, 1.0f },
        { LfoWaveform::Sine, 0.75f, -1.0f },
        { LfoWaveform::Triangle, 0.0f, 0.0f },
        { LfoWaveform::Triangle, 0.125f, 0.5f },
        { LfoWaveform::Triangle, 0.5f, 0.0f },
        { LfoWaveform::Triangle, 0.75f, -1.0f },
        { LfoWaveform::Saw, 0.25f, 0.5f },
        { LfoWaveform::Saw, 0.5f, -1.0f },
        { LfoWaveform::Saw, 0.75f, -0.5f },
        { LfoWaveform::Square, 0.1f, 1.0f },
        { LfoWaveform::Square, 0.6f, -1.0f },
        { LfoWaveform::SampleAndHold, 0.3f, 0.42f },
        { static_cast<LfoWaveform> (7), 0.3f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (Lfo::waveAt (c.waveform, c.phase, 0.42f), c.expected, 1e-5f)
            << "waveform " << static_cast<int> (c.waveform) << " phase " << c.phase;

        // The running LFO gives the same from its phase offset, scaled by the depth.
        auto lfo = makeLfo (c.waveform);
        // The phase is given as a fraction of a cycle and converted to degrees, since the offset
        // is set in degrees.
        lfo.setPhaseDegrees (c.phase * 360.0f);
        lfo.setDepth (-0.5f);
        lfo.reset();
        // Sample and hold is skipped here because the running LFO's held value is not the 0.42
        // passed to waveAt.
        if (c.waveform != LfoWaveform::SampleAndHold)
        {
            EXPECT_NEAR (lfo.getValue(), -0.5f * c.expected, 1e-5f);
        }
    }
}

TEST (Lfo, DepthAndPhaseModulation)
{
    auto square = makeLfo (LfoWaveform::Square);
    square.setPhaseDegrees (45.0f);
    square.reset();
    EXPECT_FLOAT_EQ (square.getValue(), 1.0f);
    // Phase modulation of 1 moves the 45° square by half a cycle, into its negative half.
    square.setModulation (0.0f, 0.0f, 1.0f); // half a cycle: inverted
    EXPECT_FLOAT_EQ (square.getValue(), -1.0f);
    square.setModulation (0.0f, -1.5f, 0.0f); // depth 1 - 1.5 = -0.5
    EXPECT_FLOAT_EQ (square.getValue(), -0.5f);
    square.setModulation (0.0f, 3.0f, 0.0f); // clamped to 1
    EXPECT_FLOAT_EQ (square.getValue(), 1.0f);
    // NaN modulation is treated as none: depth and phase stay as set, and the rate factor is 1.
    square.setModulation (std::nanf (""), std::nanf (""), std::nanf (""));
    EXPECT_FLOAT_EQ (square.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (square.getRateFactor(), 1.0f);

    // The phase offset wraps into 0 to 1: −90° gives 0.75, and 756° gives 36°, which is 0.1.
    square.setPhaseDegrees (-90.0f);
    EXPECT_FLOAT_EQ (square.getPhaseOffset(), 0.75f);
    square.setPhaseDegrees (720.0f + 36.0f);
    EXPECT_FLOAT_EQ (square.getPhaseOffset(), 0.1f);
}

TEST (Lfo, SampleAndHoldChangesOncePerCycle)
{
    auto lfo = makeLfo (LfoWaveform::SampleAndHold);
    lfo.setRateHz (5.0f);
    lfo.reset();
    int changes = 0;
    float previous = lfo.getValue();
    // 1.1 s at 5 Hz is 5.5 cycles, so the held value should change once at each of five wraps.
    for (int i = 0; i < static_cast<int> (1.1f * kRate) / kSlice; ++i) // 5.5 cycles
    {
        lfo.advance (kSlice);
        if (lfo.getValue() != previous)
            ++changes;
        previous = lfo.getValue();
        ASSERT_LE (std::fabs (previous), 1.0f);
    }
    EXPECT_EQ (changes, 5);
}

TEST (Lfo, RestartHonoursRetriggerAndFadesIn)
{
    auto freeRunning = makeLfo();
    freeRunning.setRetrigger (false);
    freeRunning.advance (1000);
    const double running = freeRunning.getPhase();
    // With retrigger off, noteOn leaves the phase running where it was.
    EXPECT_EQ (freeRunning.noteOn(), 0.0f);
    EXPECT_EQ (freeRunning.getPhase(), running);

    auto fading = makeLfo (LfoWaveform::Square);
    fading.setFadeSeconds (2.0f);
    // At 0.01 Hz the phase moves only 0.02 cycles over the 2 s fade, so the square stays at +1 and
    // the value shows the fade gain alone.
    fading.setRateHz (0.01f);
    fading.advance (5000);
    fading.noteOn();
    // noteOn restarts the phase at zero, and the fade gain starts at zero.
    EXPECT_EQ (fading.getPhase(), 0.0);
    EXPECT_EQ (fading.getValue(), 0.0f);
    for (double t = 0.5; t <= 2.0; t += 0.5)
    {
        for (int i = 0; i < static_cast<int> (0.5 * kRate) / kSlice; ++i)
            fading.advance (kSlice);
        // The gain rises linearly, reaching t / 2 after t seconds of a 2 s fade.
        EXPECT_NEAR (fading.getValue(), t / 2.0, 1e-3) << "after " << t << " s";
    }
    fading.setFadeSeconds (0.0f);
    // A zero fade time sets the gain straight to 1.
    EXPECT_EQ (fading.getFadeGain(), 1.0f);
    EXPECT_EQ (fading.advance (0), 0.0f);
}
