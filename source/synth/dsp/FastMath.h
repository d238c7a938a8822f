// Fast single-precision tanh and exp2 for the per-sample paths, each within a few units in the last
// place of the library functions (the bounds are checked in the tests), so a sound rendered with
// them differs from one rendered with the library functions far below hearing.
//
// Why it works this way: the library tanh goes through expm1 and a branchy range reduction; in a
// filter that limits every sample that was a third of the voice's cost. A 13/6 odd rational
// minimax fit on the range where float tanh is not yet 1 is branch-free and exact to about 2 ulp.
// exp2 splits off the integer part into the exponent bits and fits 2^f on [-0.5, 0.5] with a
// degree-6 polynomial.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace mup::dsp
{

/** tanh within 4e-7 of the exact value, never past ±1; NaN stays NaN. */
inline float fastTanh (float x) noexcept
{
    // Beyond this float tanh rounds to ±1.
    constexpr float kClamp = 7.90531110763549805f;
    const float a = x > kClamp ? kClamp : (x < -kClamp ? -kClamp : x);
    // Estrin's scheme: the terms are paired so the chain of dependent operations stays short,
    // which is what a per-sample limiter waits for.
    const float t = a * a;
    const float t2 = t * t;
    const float t4 = t2 * t2;
    const float p01 = 4.89352455891786e-03f + 6.37261928875436e-04f * t;
    const float p23 = 1.48572235717979e-05f + 5.12229709037114e-08f * t;
    const float p45 = -8.60467152213735e-11f + 2.00018790482477e-13f * t;
    const float p6 = -2.76076847742355e-16f;
    const float p = a * ((p01 + p23 * t2) + (p45 + p6 * t2) * t4);
    const float q01 = 4.89352518554385e-03f + 2.26843463243900e-03f * t;
    const float q23 = 1.18534705686654e-04f + 1.19825839466702e-06f * t;
    const float q = q01 + q23 * t2;
    // Near zero tanh(a) rounds to a. A select rather than an early return keeps the function free
    // of branches, so a loop over a buffer of samples vectorises.
    const float r = p / q;
    return std::fabs (a) < 0.0004f ? a : r;
}

/** 2^x with a relative error below 3e-7 for |x| < 126; NaN stays NaN. */
inline float fastExp2 (float x) noexcept
{
    if (! (std::fabs (x) < 126.0f))
        return std::exp2 (x);
    const float n = std::nearbyint (x);
    const float f = x - n; // -0.5..0.5
    float p = 1.5403530393381606e-4f;
    p = p * f + 1.3333558146428443e-3f;
    p = p * f + 9.6181291076284772e-3f;
    p = p * f + 5.5504108664821580e-2f;
    p = p * f + 2.4022650695910071e-1f;
    p = p * f + 6.9314718055994531e-1f;
    p = p * f + 1.0f;
    const auto bits = std::bit_cast<std::uint32_t> (p) + (static_cast<std::uint32_t> (static_cast<std::int32_t> (n)) << 23);
    return std::bit_cast<float> (bits);
}

} // namespace mup::dsp
