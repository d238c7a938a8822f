// Distortion: transfer curves of every style, mix and drive law, smoothing, the bit crusher's hold
// and resolution, the overdrive's DC blocker, and style crossfades.
#include "SignalMeasure.h"

#include "synth/dsp/Distortion.h"

#include <gtest/gtest.h>

#include <algorithm>

using mup::dsp::Distortion;
using mup::dsp::DistortionStyle;
namespace mup::test
{

namespace
{
using mup::test::kRate;

Distortion makeDistortion (DistortionStyle style, float drive, float mix = 1.0f, float level = 1.0f)
{
    Distortion d;
    d.style = style;
    d.prepare (kRate);
    d.setDrive (drive);
    d.setMix (mix);
    d.setLevel (level);
    return d;
}
} // namespace

TEST (Distortion, StaticTransferCurves)
{
    struct Case
    {
        DistortionStyle style;
        float drive, x, expected;
    };
    const Case cases[] = {
        { DistortionStyle::SoftClip, 1.0f, 0.1f, std::tanh (0.5f) },
        { DistortionStyle::SoftClip, 0.5f, -0.4f, std::tanh (-1.2f) },
        { DistortionStyle::HardClip, 1.0f, 0.1f, 0.5f },
        { DistortionStyle::HardClip, 1.0f, 0.3f, 1.0f },
        { DistortionStyle::HardClip, 2.0f, -0.5f, -1.0f },
        { DistortionStyle::Foldback, 1.0f, 0.1f, 0.5f },
        { DistortionStyle::Foldback, 1.0f, 0.3f, 0.5f }, // 1.5 folds to 0.5
        { DistortionStyle::Foldback, 1.0f, 1.1f, 0.5f }, // 5.5 -> -3.5 -> 1.5 in one pass, 0.5 in the next
        { DistortionStyle::Foldback, 1.0f, -0.3f, -0.5f },
        { DistortionStyle::Foldback, 5.0f, 100.0f, 1.0f }, // gives up after twelve passes and clamps
        { static_cast<DistortionStyle> (9), 1.0f, 0.1f, 0.5f },
    };
    for (const auto& c : cases)
    {
        auto d = makeDistortion (c.style, c.drive);
        EXPECT_NEAR (d.process (c.x), c.expected, 1e-5f)
            << "style " << static_cast<int> (c.style) << " drive " << c.drive << " x " << c.x;
    }
}

TEST (Distortion, MixLevelAndTheDriveFadeIn)
{
    struct Case
    {
        float drive, mix, level, x, expected;
    };
    const float wet = std::tanh (0.25f * (1.0f + 4.0f * 0.5f));
    const Case cases[] = {
        { 0.5f, 1.0f, 1.0f, 0.25f, wet },
        { 0.5f, 0.5f, 1.0f, 0.25f, 0.25f + (wet - 0.25f) * 0.5f },
        { 0.5f, 1.0f, 0.5f, 0.25f, wet * 0.5f },
        { 0.0f, 1.0f, 0.8f, 0.25f, 0.2f }, // no drive: input times level
        { 0.5f, 0.0f, 0.8f, 0.25f, 0.2f }, // no mix: the same
        // Drives up to 0.05 fade the effect in: at 0.025 half of it is mixed in.
        { 0.025f, 1.0f, 1.0f, 0.25f, 0.25f + (std::tanh (0.25f * 1.1f) - 0.25f) * 0.5f },
    };
    for (const auto& c : cases)
    {
        auto d = makeDistortion (DistortionStyle::SoftClip, c.drive, c.mix, c.level);
        EXPECT_NEAR (d.process (c.x), c.expected, 1e-5f) << "drive " << c.drive << " mix " << c.mix << " level " << c.level;
    }
}

TEST (Distortion, ParametersGlideOnceStarted)
{
    auto d = makeDistortion (DistortionStyle::HardClip, 1.0f);
    d.process (0.0f);
    d.setDrive (3.0f);
    for (int i = 0; i < 144; ++i) // 3 ms
        d.process (0.0f);
    EXPECT_NEAR (d.getCurrentDrive(), 3.0f - 2.0f * std::exp (-1.0f), 0.01f);

    d.reset();
    EXPECT_FLOAT_EQ (d.getCurrentDrive(), 3.0f);
    d.setLevel (0.25f);
    EXPECT_FLOAT_EQ (d.getCurrentLevel(), 0.25f) << "before the first sample a setter applies at once";
}

TEST (Distortion, BitCrusherHoldsEightSamplesAndCoarsensWithDrive)
{
    struct Case
    {
        float drive;
        float step;
    };
    const Case cases[] = {
        { 0.05f, std::exp2 (-14.0f) }, // 15 bits
        { 0.7f, std::exp2 (-13.0f) },  // trunc (1.05) = 1: one bit fewer
        { 1.4f, std::exp2 (-12.0f) },
        { 5.0f, std::exp2 (-7.0f) }, // 8 bits
    };
    for (const auto& c : cases)
    {
        auto d = makeDistortion (DistortionStyle::BitCrusher, c.drive);
        std::vector<float> out;
        for (int i = 0; i < 8 * 400; ++i)
            out.push_back (d.process (0.01f));
        // Held for 8 samples (the first new value comes at the 8th sample).
        for (size_t i = 7; i + 8 < out.size(); i += 8)
            for (size_t k = 1; k < 8; ++k)
                ASSERT_EQ (out[i + k], out[i]) << "drive " << c.drive << " sample " << i + k;
        // A constant input is quantised, then dithered by up to half a step either side.
        const auto [lo, hi] = std::minmax_element (out.begin() + 7, out.end());
        EXPECT_GT (*hi - *lo, 0.9f * c.step) << "drive " << c.drive;
        EXPECT_LE (*hi - *lo, 1.0f * c.step) << "drive " << c.drive;
    }
}

TEST (Distortion, OverdriveBlocksDirectCurrentAndShapesAsymmetrically)
{
    auto d = makeDistortion (DistortionStyle::Overdrive, 1.0f);
    float y = 0.0f;
    for (int i = 0; i < 48000; ++i)
        y = d.process (0.3f);
    EXPECT_NEAR (y, 0.0f, 1e-3f) << "a constant input dies away";

    // A sine comes out with even harmonics from the asymmetric curve.
    auto od = makeDistortion (DistortionStyle::Overdrive, 1.0f);
    const auto in = sineWave (200.0, kRate, 48000, 0.5);
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = od.process (in[i]);
    const double fundamental = amplitudeAt (out, 200.0, kRate, 24000, 48000);
    const double second = amplitudeAt (out, 400.0, kRate, 24000, 48000);
    EXPECT_GT (fundamental, 0.2);
    EXPECT_GT (second / fundamental, 0.01);
    EXPECT_LT (peak (out, 24000, 48000), 1.5);
}

TEST (Distortion, StyleChangeCrossfadesOverFiveMilliseconds)
{
    auto d = makeDistortion (DistortionStyle::SoftClip, 1.0f);
    const auto in = sineWave (300.0, kRate, 1000, 0.3);
    for (int i = 0; i < 100; ++i)
        d.process (in[static_cast<size_t> (i)]);
    d.style = DistortionStyle::HardClip;
    for (int k = 0; k < 300; ++k)
    {
        const float x = in[static_cast<size_t> (100 + k)];
        const float soft = std::tanh (x * 5.0f);
        const float hard = std::clamp (x * 5.0f, -1.0f, 1.0f);
        const float weight = std::max (1.0f - static_cast<float> (k) / 240.0f, 0.0f);
        ASSERT_NEAR (d.process (x), hard + (soft - hard) * weight, 1e-4f) << "sample " << k;
    }

    d.style = DistortionStyle::Foldback;
    d.process (0.1f);
    EXPECT_TRUE (d.isFading());

    // Without drive the input passes times the level, and a style change does not fade.
    auto clean = makeDistortion (DistortionStyle::SoftClip, 0.0f, 1.0f, 0.5f);
    clean.process (0.1f);
    clean.style = DistortionStyle::Foldback;
    EXPECT_FLOAT_EQ (clean.process (0.1f), 0.05f);
    EXPECT_FALSE (clean.isFading());
}

TEST (Distortion, SwitchIntoOverdriveStartsFromTheCurrentInput)
{
    // One distortion has run the overdrive before, so its overdrive state is stale; the other never
    // has. Primed on the switch, both overdrives start alike and the outputs match sample for sample.
    auto used = makeDistortion (DistortionStyle::Overdrive, 1.0f);
    for (int i = 0; i < 1000; ++i)
        used.process (0.5f);
    used.style = DistortionStyle::HardClip;
    auto unused = makeDistortion (DistortionStyle::HardClip, 1.0f);
    for (int i = 0; i < 500; ++i)
    {
        used.process (-0.3f);
        unused.process (-0.3f);
    }
    used.style = DistortionStyle::Overdrive;
    unused.style = DistortionStyle::Overdrive;
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR (used.process (-0.3f), unused.process (-0.3f), 1e-6f) << "sample " << i;
}

TEST (Distortion, DisplayCurveIsLevelCompensated)
{
    struct Case
    {
        DistortionStyle style;
        float x, drive, expected;
    };
    const Case cases[] = {
        { DistortionStyle::SoftClip, 1.0f, 1.0f, std::tanh (5.0f) / 3.0f },
        { DistortionStyle::HardClip, 0.1f, 1.0f, 0.5f / 1.5f },
        { DistortionStyle::HardClip, 1.0f, 1.0f, 1.0f },
        { DistortionStyle::Overdrive, 0.0f, 2.0f, 0.0f },
        { DistortionStyle::Foldback, 0.2f, 1.0f, 1.0f / 1.3f },
        { DistortionStyle::BitCrusher, 0.3f, 5.0f, std::round (0.3f * 21.0f * 128.0f) / 128.0f },
        { static_cast<DistortionStyle> (8), 0.3f, 2.0f, 0.3f },
    };
    for (const auto& c : cases)
    {
        Distortion d;
        d.style = c.style;
        EXPECT_NEAR (d.transfer (c.x, c.drive), c.expected, 1e-5f) << "style " << static_cast<int> (c.style);
    }
}

} // namespace mup::test
