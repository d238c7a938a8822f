// Glide: lengths in both modes, the linear path, and the cases that jump.
#include "synth/dsp/Portamento.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

using mup::dsp::GlideMode;
using mup::dsp::Portamento;

namespace
{
using mup::test::kRate;

Portamento makeGlide (float ms, GlideMode mode)
{
    Portamento p;
    p.setSampleRate (kRate);
    p.setEnabled (true);
    p.setGlideTimeMs (ms);
    p.setGlideMode (mode);
    return p;
}

/** Ticks until the glide arrives; returns the number of ticks. */
int ticksToArrive (Portamento& p)
{
    int n = 0;
    while (p.isGliding() && n < 10'000'000)
    {
        p.tick();
        ++n;
    }
    return n;
}
} // namespace

TEST (Portamento, GlideLengths)
{
    struct Case
    {
        GlideMode mode;
        float ms, from, to;
        int samples; // 0: jumps at once
    };
    const Case cases[] = {
        { GlideMode::ConstantTime, 100.0f, 220.0f, 440.0f, 4800 },
        { GlideMode::ConstantTime, 100.0f, 440.0f, 110.0f, 4800 },
        { GlideMode::Proportional, 100.0f, 220.0f, 440.0f, 4800 },     // one octave lasts the glide time
        { GlideMode::Proportional, 100.0f, 880.0f, 220.0f, 9600 },     // two octaves twice as long
        { GlideMode::Proportional, 100.0f, 0.0f, 440.0f, 4800 },       // from 0 Hz: constant time
        { GlideMode::ConstantTime, 0.0f, 220.0f, 440.0f, 0 },          // no glide time
        { GlideMode::ConstantTime, 100.0f, 440.0f, 440.005f, 0 },      // not above 0.01 Hz apart
        { GlideMode::ConstantTime, 0.01f, 220.0f, 440.0f, 0 },         // shorter than a sample
        { GlideMode::Proportional, 10.0f, 440.0f, 440.5f, 0 },         // a tiny interval rounds to no samples
        { GlideMode::ConstantTime, 20000.0f, 220.0f, 440.0f, 480000 }, // limited to 10 s
    };
    for (const auto& c : cases)
    {
        auto p = makeGlide (c.ms, c.mode);
        const float now = p.startGlide (c.from, c.to);
        if (c.samples == 0)
        {
            EXPECT_FALSE (p.isGliding()) << c.from << " -> " << c.to << " in " << c.ms << " ms";
            EXPECT_EQ (now, c.to);
            EXPECT_EQ (p.tick(), c.to);
            continue;
        }
        EXPECT_EQ (now, c.from);
        EXPECT_NEAR (ticksToArrive (p), c.samples, 1) << c.from << " -> " << c.to << " in " << c.ms << " ms";
        EXPECT_EQ (p.getCurrentFrequency(), c.to);
        EXPECT_EQ (p.glideSamplesFor (c.from, c.to), static_cast<unsigned> (p.getTotalSamples()));
    }
}

TEST (Portamento, GlideIsLinearInHertz)
{
    auto p = makeGlide (100.0f, GlideMode::ConstantTime);
    p.startGlide (200.0f, 600.0f);
    float f = 0.0f;
    for (int i = 0; i < 2400; ++i)
        f = p.tick();
    EXPECT_NEAR (f, 400.0f, 0.01f);
    for (int i = 0; i < 1200; ++i)
        f = p.tick();
    EXPECT_NEAR (f, 500.0f, 0.01f);
}

TEST (Portamento, DisabledOrSnappedGlidesEndAtOnce)
{
    auto p = makeGlide (100.0f, GlideMode::ConstantTime);
    p.startGlide (200.0f, 600.0f);
    p.tick();
    p.setEnabled (false);
    EXPECT_FALSE (p.isGliding());
    EXPECT_EQ (p.getCurrentFrequency(), 600.0f);
    EXPECT_EQ (p.startGlide (100.0f, 300.0f), 300.0f) << "disabled: jumps";

    p.setEnabled (true);
    p.startGlide (200.0f, 600.0f);
    p.snapToTarget();
    EXPECT_FALSE (p.isGliding());
    EXPECT_EQ (p.tick(), 600.0f);
}
