// The sound stays the same through optimisation: three scripted performances (the default sound
// with its effects, a filter-heavy and a distortion-heavy sound) against renders stored before the
// render path was optimised. The difference must stay 80 dB below the signal.
//
// To store new references after a deliberate change of the sound, run this test once with the
// environment variable MUP_WRITE_SYNTH_REFERENCES=1; it then writes the files instead of comparing.
#include "ReferenceSounds.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace mup::test
{

namespace
{
using mup::test::kRate;

std::string referencePath (ReferenceSound sound)
{
    return std::string (MUP_SYNTH_REFERENCE_DIR) + "/" + referenceName (sound) + ".f32";
}

/** Interleaved left/right 32-bit floats in the machine's byte order (little-endian here). */
std::vector<float> interleave (const Rendered& r)
{
    std::vector<float> out;
    out.reserve (r.left().size() * 2);
    for (size_t i = 0; i < r.left().size(); ++i)
        out.insert (out.end(), { r.left()[i], r.right()[i] });
    return out;
}

std::vector<float> readFloats (const std::string& path)
{
    std::ifstream in (path, std::ios::binary | std::ios::ate);
    if (! in)
        return {};
    const auto bytes = static_cast<size_t> (in.tellg());
    std::vector<float> out (bytes / sizeof (float));
    in.seekg (0);
    in.read (reinterpret_cast<char*> (out.data()), static_cast<std::streamsize> (out.size() * sizeof (float)));
    return out;
}

class SoundReference : public ::testing::TestWithParam<ReferenceSound>
{
};
} // namespace

TEST_P (SoundReference, RendersWithin80dBOfTheStoredRender)
{
    const auto sound = GetParam();
    const auto rendered = interleave (renderReference (sound, kRate, fixedBlocks (512)));

    if (std::getenv ("MUP_WRITE_SYNTH_REFERENCES") != nullptr)
    {
        std::ofstream out (referencePath (sound), std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (rendered.data()), static_cast<std::streamsize> (rendered.size() * sizeof (float)));
        GTEST_SKIP() << "wrote " << referencePath (sound);
    }

    const auto stored = readFloats (referencePath (sound));
    ASSERT_EQ (stored.size(), rendered.size()) << referencePath (sound);
    ASSERT_GT (peak (stored), 0.05) << "the reference must hold a real signal";
    EXPECT_LT (differenceDb (rendered, stored), -80.0);
}

INSTANTIATE_TEST_SUITE_P (Sounds, SoundReference,
                          ::testing::Values (ReferenceSound::Default, ReferenceSound::FilterHeavy, ReferenceSound::DistortionHeavy),
                          [] (const auto& test) { return referenceName (test.param); });

} // namespace mup::test
