// Filter: measured response of every type and style against the drawn response, clamps, smoothing,
// switch crossfades, the output limiter and recovery from non-finite output.
#include "SignalMeasure.h"

#include "synth/dsp/Filter.h"

#include <gtest/gtest.h>

using mup::dsp::Filter;
using mup::dsp::FilterStyle;
using mup::dsp::FilterType;
namespace mup::test
{

namespace
{
using mup::test::kRate;

// Type and style are set before prepare, and cutoff and resonance after it. This way the cutoff is
// clamped for the chosen type and applies at once, rather than gliding from a default.
Filter makeFilter (FilterType type, FilterStyle style, float cutoff, float q)
{
    Filter f;
    f.type = type;
    f.style = style;
    f.prepare (kRate);
    f.setCutoff (cutoff);
    f.setResonance (q);
    return f;
}

/** Steady-state gain of a sine through the filter, measured over whole cycles after it settles. */
double measuredGain (Filter& f, double hz, double amplitude)
{
    // Half a second of sound lets transients and any glide die out before the measurement window
    // starts.
    const int settle = static_cast<int> (kRate / 2);
    // The window spans a quarter of the frequency in whole cycles, so it always lasts about a
    // quarter second. For example, 1000 Hz gives 250 cycles; frequencies below 4 Hz still get one
    // cycle.
    const int cycles = std::max (1, static_cast<int> (hz * 0.25));
    const int measure = static_cast<int> (std::lround (cycles * kRate / hz));
    const auto in = sineWave (hz, kRate, settle + measure, amplitude);
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = f.process (in[i]);
    return amplitudeAt (out, hz, kRate, static_cast<size_t> (settle), out.size()) / amplitude;
}

/** Small-signal gain of a style's band-pass saturation. */
double bandPassSlope (FilterStyle s) { return s == FilterStyle::DualStage ? 0.85 * 1.5 : 1.0; }

// Used only to label failure messages. The fallback covers values outside the enum.
const char* styleName (FilterStyle s)
{
    switch (s)
    {
        case FilterStyle::Ladder: return "Ladder";
        case FilterStyle::DualStage: return "DualStage";
        case FilterStyle::Precision: return "Precision";
        case FilterStyle::Smooth: return "Smooth";
    }
    return "?";
}
} // namespace

TEST (Filter, MeasuredResponseMatchesTheDrawnCurve)
{
    // At Q 1 the state-variable band output peaks at 1, as the drawn prototype does; the styles
    // add their resonance gain (and the dual-stage band-pass its saturation slope) on top.
    constexpr float kCutoff = 1000.0f;
    constexpr float kQ = 1.0f;
    for (auto type : { FilterType::LowPass, FilterType::BandPass, FilterType::HighPass })
    {
        for (auto style : { FilterStyle::Ladder, FilterStyle::DualStage, FilterStyle::Precision, FilterStyle::Smooth })
        {
            // At Q 1, Precision adds a gain of 1.3 and Smooth adds sqrt(1.15), about 1.072; the
            // other styles add none. For band-pass, the dual-stage slope adds 0.85 x 1.5 = 1.275.
            const double styleGain = style == FilterStyle::Precision ? 1.0 + 0.3 * kQ
                                     : style == FilterStyle::Smooth  ? std::sqrt (1.0 + 0.15 * kQ)
                                                                     : 1.0;
            const double slope = type == FilterType::BandPass ? bandPassSlope (style) : 1.0;
            for (double hz : { 250.0, 500.0, 1000.0, 2000.0, 4000.0 })
            {
                auto f = makeFilter (type, style, kCutoff, kQ);
                const double drawn = f.magnitudeResponse (static_cast<float> (hz));
                const double expectedDb = toDb (drawn * styleGain * slope);
                // A 0.02 amplitude keeps even the boosted outputs far below the output limiter's
                // 0.85 knee, so the measurement stays linear.
                const double measuredDb = toDb (measuredGain (f, hz, 0.02));
                // The digital filter's response bends away from the analog curve towards Nyquist.
                const double tolerance = hz > 2.0 * kCutoff ? 1.0 : 0.5;
                EXPECT_NEAR (measuredDb, expectedDb, tolerance)
                    << "type " << static_cast<int> (type) << " " << styleName (style) << " at " << hz << " Hz";
            }
        }
    }
}

TEST (Filter, ResonantPeakAtTheCutoff)
{
    for (float q : { 2.0f, 8.0f })
    {
        auto single = makeFilter (FilterType::LowPass, FilterStyle::DualStage, 2000.0f, q);
        auto cascade = makeFilter (FilterType::LowPass, FilterStyle::Ladder, 2000.0f, q);
        // A single section peaks at Q at the cutoff, and the ladder cascade peaks at Q squared. At
        // Q 8 that is 64, so the cascade's input is ten times smaller, which keeps its 0.064 peak
        // (and the single section's 0.08) under the limiter's knee.
        EXPECT_NEAR (toDb (measuredGain (single, 2000.0, 0.01)), toDb (q), 0.3) << "Q " << q;
        EXPECT_NEAR (toDb (measuredGain (cascade, 2000.0, 0.001)), toDb (q * q), 0.5) << "Q " << q;
    }
}

TEST (Filter, DrawnResponseEdgeValues)
{
    struct Case
    {
        FilterType type;
        FilterStyle style;
        float q;
        float hz;
        float expected;
    };
    // At DC, low-pass draws 1 and high-pass draws 0. Band-pass draws 1 at the cutoff regardless of
    // Q, and a single low-pass section draws Q there. The Ladder and Precision rows expect Q
    // squared. An unknown type draws 0.
    const Case cases[] = {
        { FilterType::LowPass, FilterStyle::DualStage, 5.0f, 0.0f, 1.0f },
        { FilterType::HighPass, FilterStyle::DualStage, 5.0f, 0.0f, 0.0f },
        { FilterType::BandPass, FilterStyle::DualStage, 5.0f, 1000.0f, 1.0f },
        { FilterType::LowPass, FilterStyle::DualStage, 2.0f, 1000.0f, 2.0f },
        { FilterType::LowPass, FilterStyle::Ladder, 2.0f, 1000.0f, 4.0f }, // cascades square the curve
        { FilterType::HighPass, FilterStyle::Precision, 3.0f, 1000.0f, 9.0f },
        { static_cast<FilterType> (7), FilterStyle::Smooth, 2.0f, 500.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto f = makeFilter (c.type, c.style, 1000.0f, c.q);
        EXPECT_NEAR (f.magnitudeResponse (c.hz), c.expected, 1e-4f)
            << "type " << static_cast<int> (c.type) << " " << styleName (c.style) << " at " << c.hz;
    }
}

TEST (Filter, SettersClampPerType)
{
    struct Case
    {
        FilterType type;
        float requested;
        float stored;
    };
    // Each type has its own cutoff range: high-pass 60..16800 Hz, band-pass 40..19200 Hz, low-pass
    // 20..21600 Hz. Values inside the range are stored unchanged.
    const Case cases[] = {
        { FilterType::HighPass, 10.0f, 60.0f },
        { FilterType::HighPass, 30000.0f, 16800.0f },
        { FilterType::BandPass, 10.0f, 40.0f },
        { FilterType::BandPass, 30000.0f, 19200.0f },
        { FilterType::LowPass, 10.0f, 20.0f },
        { FilterType::LowPass, 30000.0f, 21600.0f },
        { FilterType::LowPass, 1234.0f, 1234.0f },
    };
    for (const auto& c : cases)
    {
        auto f = makeFilter (c.type, FilterStyle::DualStage, c.requested, 1.0f);
        EXPECT_FLOAT_EQ (f.getTargetCutoff(), c.stored) << "type " << static_cast<int> (c.type) << " " << c.requested;
    }

    Filter f;
    f.prepare (kRate);
    f.setResonance (0.0f);
    // Resonance is clamped to 0.1..30.
    EXPECT_FLOAT_EQ (f.getTargetResonance(), 0.1f);
    f.setResonance (100.0f);
    EXPECT_FLOAT_EQ (f.getTargetResonance(), 30.0f);
}

TEST (Filter, CutoffJumpsBeforeTheFirstSampleThenGlides)
{
    struct Case
    {
        float glideMs;
        float timeConstantMs;
    };
    // Glides of 0 and 1 ms both expect a 1.5 ms time constant, so that is the floor; longer glides
    // use their own time.
    for (const auto& c : { Case { 0.0f, 1.5f }, Case { 1.0f, 1.5f }, Case { 100.0f, 100.0f } })
    {
        Filter f;
        // The glide time is set before prepare, which has to take it up.
        f.setGlideTimeMs (c.glideMs);
        f.prepare (kRate);
        f.setCutoff (1000.0f);
        // One processed sample is enough for the cutoff set after prepare to be current, with no
        // glide.
        f.process (0.0f);
        EXPECT_FLOAT_EQ (f.getCurrentCutoff(), 1000.0f) << "applies at once after prepare";

        f.setCutoff (4000.0f);
        const int samples = static_cast<int> (c.timeConstantMs * 0.001f * kRate);
        for (int i = 0; i < samples; ++i)
            f.process (0.0f);
        // After one time constant, a one-pole glide has covered 1 - 1/e of the step. Here that
        // gives 4000 - 3000 x 0.368, about 2896 Hz, within 15 Hz.
        EXPECT_NEAR (f.getCurrentCutoff(), 4000.0f - 3000.0f * std::exp (-1.0f), 15.0f) << "glide " << c.glideMs;
    }
}

TEST (Filter, TypeSwitchCrossfadesOverFiveMilliseconds)
{
    // Low-pass and high-pass share the section; after the switch the output slides linearly from
    // the one to the other, then is exactly the high-pass.
    auto f = makeFilter (FilterType::LowPass, FilterStyle::DualStage, 1000.0f, 0.7f);
    auto lp = makeFilter (FilterType::LowPass, FilterStyle::DualStage, 1000.0f, 0.7f);
    auto hp = makeFilter (FilterType::HighPass, FilterStyle::DualStage, 1000.0f, 0.7f);
    // The 900 Hz sine sits just under the cutoff, so the low-pass and high-pass outputs differ
    // clearly throughout the fade.
    const auto in = sineWave (900.0, kRate, 2000, 0.3);
    size_t i = 0;
    for (; i < 1000; ++i)
    {
        f.process (in[i]);
        lp.process (in[i]);
        hp.process (in[i]);
    }
    // Changing the type field alone starts the crossfade on the next processed sample.
    f.type = FilterType::HighPass;
    for (int k = 0; k < 300; ++k, ++i)
    {
        // The weight falls linearly from 1 to 0 over 240 samples, the five milliseconds of the
        // test's name. It then stays at 0, so the last 60 samples must equal the high-pass output.
        const float weight = std::max (1.0f - static_cast<float> (k) / 240.0f, 0.0f);
        const float l = lp.process (in[i]);
        const float h = hp.process (in[i]);
        ASSERT_NEAR (f.process (in[i]), h + (l - h) * weight, 1e-4f) << "sample " << k;
    }
    EXPECT_FALSE (f.isFading());
}

TEST (Filter, SwitchIntoACascadeStartsFromTheFirstSectionsState)
{
    // On a steady input both sections of a low-pass cascade settle in the same state as the single
    // section. Seeded from the first section, the second joins without a transient; from silence
    // it would have to charge up during the fade.
    auto f = makeFilter (FilterType::LowPass, FilterStyle::DualStage, 100.0f, 0.7f);
    float settled = 0.0f;
    // One full second of constant input at a 100 Hz cutoff leaves the section fully settled at its
    // DC output.
    for (int i = 0; i < 48000; ++i)
        settled = f.process (0.5f);
    // Switching from DualStage to Ladder adds the cascade's second section mid-stream.
    f.style = FilterStyle::Ladder;
    double worst = 0.0;
    // The 480 samples cover the whole switch fade and some time after it.
    for (int k = 0; k < 480; ++k)
        worst = std::max (worst, std::fabs (static_cast<double> (f.process (0.5f) - settled)));
    EXPECT_LT (worst, 1e-5);
}

TEST (Filter, OutputLimiterSoftensLargeLevels)
{
    auto f = makeFilter (FilterType::LowPass, FilterStyle::DualStage, 1000.0f, 0.7f);
    float y = 0.0f;
    for (int i = 0; i < 4800; ++i)
        y = f.process (3.0f);
    // The low-pass passes DC at unity, so the limiter sees 3. Above its 0.85 knee it gives 0.85 +
    // tanh(3 - 0.85), about 1.823. Because tanh stays below 1, no level can reach 1.85.
    EXPECT_NEAR (y, 0.85f + std::tanh (3.0f - 0.85f), 1e-3f);
    EXPECT_LT (y, 1.85f);

    auto quiet = makeFilter (FilterType::LowPass, FilterStyle::DualStage, 1000.0f, 0.7f);
    for (int i = 0; i < 4800; ++i)
        y = quiet.process (0.8f);
    EXPECT_NEAR (y, 0.8f, 1e-4f) << "below the knee the limiter does nothing";
}

TEST (Filter, NonFiniteOutputClearsTheState)
{
    struct Case
    {
        FilterType type;
        float bad;
    };
    for (const auto& c : { Case { FilterType::LowPass, std::numeric_limits<float>::infinity() },
                           Case { FilterType::BandPass, std::numeric_limits<float>::quiet_NaN() } })
    {
        auto f = makeFilter (c.type, FilterStyle::Ladder, 800.0f, 4.0f);
        for (int i = 0; i < 100; ++i)
            f.process (0.5f);
        // The style switch starts a fade one sample before the non-finite input arrives.
        f.style = FilterStyle::Smooth;
        f.process (0.5f);
        // A non-finite input yields a non-finite output, which is replaced by zero; the state is
        // cleared and the pending fade is dropped.
        EXPECT_EQ (f.process (c.bad), 0.0f);
        EXPECT_FALSE (f.isFading());
        // Restarted from cleared state without a fade: a fresh filter gives the same samples.
        auto fresh = makeFilter (c.type, FilterStyle::Smooth, 800.0f, 4.0f);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ (f.process (0.25f), fresh.process (0.25f)) << "sample " << i;
    }
}

TEST (Filter, UnknownTypePassesTheInputWithTheStyleGain)
{
    auto f = makeFilter (static_cast<FilterType> (5), FilterStyle::Precision, 1000.0f, 1.0f);
    // With an unknown type the input passes through the style gain only: Precision at Q 1 gives
    // 1.3, so 0.5 becomes 0.65.
    EXPECT_NEAR (f.process (0.5f), 0.65f, 1e-5f);
}

} // namespace mup::test
