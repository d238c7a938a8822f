// The output limiter's curve: untouched up to -1 dBFS, smooth and rising above, never past full
// scale, and silence for a sample that is not a number.
#include "synth/dsp/OutputLimiter.h"

#include <gtest/gtest.h>

#include <limits>

using mup::dsp::OutputLimiter;

TEST (OutputLimiter, PassesEverythingUpToMinusOneDbfsBitForBit)
{
    for (float x = -OutputLimiter::kThreshold; x <= OutputLimiter::kThreshold; x += 1.0e-4f)
        ASSERT_EQ (OutputLimiter::limit (x), x) << x;
    EXPECT_EQ (OutputLimiter::limit (OutputLimiter::kThreshold), OutputLimiter::kThreshold);
}

TEST (OutputLimiter, BendsLouderSamplesBelowFullScaleWithoutAStepAtTheKnee)
{
    float previous = OutputLimiter::limit (OutputLimiter::kThreshold);
    for (float x = OutputLimiter::kThreshold + 1.0e-4f; x < 40.0f; x *= 1.001f)
    {
        const float y = OutputLimiter::limit (x);
        ASSERT_LE (y, 1.0f) << x;
        ASSERT_LE (y, x) << x;
        ASSERT_GE (y, previous - 1.0e-6f) << "rising: " << x;
        ASSERT_EQ (OutputLimiter::limit (-x), -y) << "symmetric: " << x;
        previous = y;
    }
    // Just above the knee the slope is still about 1.
    const float above = OutputLimiter::kThreshold + 0.001f;
    EXPECT_NEAR (OutputLimiter::limit (above), above, 1.0e-5f);
    EXPECT_GT (OutputLimiter::limit (1.0f), 0.95f);
}

TEST (OutputLimiter, NeverLetsAnythingPastFullScale)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = { 1.0e30f, -1.0e30f, inf, -inf, std::numeric_limits<float>::max() };
    for (float x : cases)
        EXPECT_LE (std::fabs (OutputLimiter::limit (x)), 1.0f) << x;
    EXPECT_EQ (OutputLimiter::limit (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
