// The fast tanh and exp2 against the exact functions: the error bounds the render path relies on.
#include "synth/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mup::dsp
{

TEST (FastMath, TanhStaysWithin4e7OfTheExactValueAndNeverPastOne)
{
    double worst = 0.0;
    // Steps of 1e-4 over -12..12 give about 240,000 inputs, reaching far enough out that the exact
    // tanh has settled to within float precision of plus or minus one.
    for (double x = -12.0; x <= 12.0; x += 1.0e-4)
    {
        const float y = fastTanh (static_cast<float> (x));
        // The exact value is taken at the float-rounded input, so the input's rounding does not
        // count toward the measured error.
        worst = std::max (worst, std::fabs (y - std::tanh (static_cast<double> (static_cast<float> (x)))));
        ASSERT_LE (std::fabs (y), 1.0f) << x;
    }
    EXPECT_LT (worst, 4.0e-7);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    // For 1e-5, tanh differs from x by about x^3/3, far below float resolution, so the result must
    // equal the input exactly.
    EXPECT_EQ (fastTanh (1.0e-5f), 1.0e-5f);
    EXPECT_NEAR (fastTanh (50.0f), 1.0f, 4.0e-7f);
    EXPECT_NEAR (fastTanh (-50.0f), -1.0f, 4.0e-7f);
    EXPECT_EQ (fastTanh (-0.7f), -fastTanh (0.7f)) << "odd";
}

TEST (FastMath, Exp2StaysWithin3e7RelativeOfTheExactValue)
{
    double worst = 0.0;
    // Outputs here range from about 1e-9 to 1e9, so the error is measured relative to the exact
    // value.
    for (double x = -30.0; x <= 30.0; x += 1.0e-4)
    {
        const auto xf = static_cast<float> (x);
        const double exact = std::exp2 (static_cast<double> (xf));
        worst = std::max (worst, std::fabs (fastExp2 (xf) - exact) / exact);
    }
    EXPECT_LT (worst, 3.0e-7);
    EXPECT_EQ (fastExp2 (0.0f), 1.0f);
    EXPECT_EQ (fastExp2 (3.0f), 8.0f);
    EXPECT_EQ (fastExp2 (-2.0f), 0.25f);
    EXPECT_TRUE (std::isnan (fastExp2 (std::numeric_limits<float>::quiet_NaN())));
    // 2^200 is beyond the float range, so both sides overflow to infinity.
    EXPECT_EQ (fastExp2 (200.0f), std::exp2 (200.0f));
}

} // namespace mup::dsp
