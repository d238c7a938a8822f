// The pitch check the sound tests rely on, against synthetic chords whose notes are known: rich
// in overtones like the application's sound, a little detuned, over a noise floor.
#include "PitchAnalysis.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace mup::app::e2e
{
using mup::test::rms;

namespace
{
constexpr double kRate = 48000.0;

std::vector<float> chord (const std::vector<int>& notes, double seconds = 1.0)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::vector<float> out (static_cast<std::size_t> (seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        double s = 0.0;
        for (std::size_t v = 0; v < notes.size(); ++v)
        {
            // Detuned by a few cents, each voice a saw-like stack of eight partials.
            const double f = 440.0 * std::pow (2.0, (notes[v] - 69 + 0.04 * (static_cast<double> (v % 3) - 1.0)) / 12.0);
            for (int k = 1; k <= 8; ++k)
                s += std::sin (2.0 * std::numbers::pi * f * k * static_cast<double> (i) / kRate) / k;
        }
        out[i] = static_cast<float> (0.05 * s + 0.001 * noise (random));
    }
    return out;
}
} // namespace

TEST (PitchAnalysis, FindsExactlyTheNotesThatSound)
{
    const std::vector<int> played { 48, 59, 60, 64, 67 };
    const auto levels = noteLevels (chord (played), kRate);
    EXPECT_TRUE (soundsNotes (levels, played));

    struct Case
    {
        const char* what;
        std::vector<int> expected;
    };
    const Case wrong[] {
        { "a semitone higher", { 49, 60, 61, 65, 68 } },
        { "a note more than sounds", { 48, 59, 60, 62, 64, 67 } },
        { "a note less than sounds", { 48, 59, 60, 64 } },
        { "the bass an octave off", { 36, 59, 60, 64, 67 } },
        { "another inversion", { 48, 60, 64, 67, 71 } },
    };
    for (const auto& c : wrong)
        EXPECT_FALSE (soundsNotes (levels, c.expected)) << c.what;
}

TEST (PitchAnalysis, SilenceAndAnEmptyExpectationNeverPass)
{
    EXPECT_FALSE (soundsNotes (noteLevels (std::vector<float> (48000, 0.0f), kRate), { 60, 64, 67 }));
    EXPECT_FALSE (soundsNotes (noteLevels (chord ({ 60, 64, 67 }), kRate), {}));
    EXPECT_EQ (rms ({}), 0.0);
    EXPECT_NEAR (rms ({ 0.5f, -0.5f }), 0.5, 1.0e-9);
}

} // namespace mup::app::e2e
