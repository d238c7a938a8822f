// Block-size and sample-rate invariance of the voice bank and the effects rack: the same scripted
// notes rendered with blocks of 1, 7, 32, 33 and 512 samples and with random block sizes give the
// same sound as one another, at 44.1, 48 and 96 kHz; and the three rates give the same sound as
// one another in level and pitch.
#include "ReferenceSounds.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <random>

namespace mup::test
{

namespace
{
/** Both channels one after the other, so a level takes in both. */
std::vector<float> bothChannels (const Rendered& r)
{
    auto out = r.left();
    out.insert (out.end(), r.right().begin(), r.right().end());
    return out;
}

BlockSizes randomBlocks (unsigned seed)
{
    auto engine = std::make_shared<std::mt19937> (seed);
    return [engine] { return std::uniform_int_distribution<int> (1, 700) (*engine); };
}
} // namespace

struct BlockCase
{
    const char* name;
    int size; ///< 0: random sizes from 1 to 700
};

constexpr BlockCase kBlockCases[] = { { "1", 1 }, { "7", 7 }, { "32", 32 }, { "33", 33 }, { "random", 0 } };
constexpr float kRates[] = { 44100.0f, 48000.0f, 96000.0f };

// Without LFO modulation every per-block decision is exact, so any block size renders the very same
// samples. With an LFO the voices ramp its value over slices that start with each block, so the
// sound may differ a little (well below audibility) with where the blocks fall.
TEST (Invariance, BlockSizeDoesNotChangeTheSound)
{
    struct SoundCase
    {
        ReferenceSound sound;
        double toleranceDb;
    };
    const SoundCase sounds[] = { { ReferenceSound::Default, -200.0 },
                                 { ReferenceSound::FilterHeavy, -60.0 },
                                 { ReferenceSound::DistortionHeavy, -200.0 } };
    for (const auto& s : sounds)
        for (float rate : kRates)
        {
            const auto reference = renderReference (s.sound, rate, fixedBlocks (512));
            for (const auto& block : kBlockCases)
            {
                const auto r = renderReference (s.sound, rate, block.size == 0 ? randomBlocks (7) : fixedBlocks (block.size));
                EXPECT_LT (differenceDb (bothChannels (r), bothChannels (reference)), s.toleranceDb)
                    << referenceName (s.sound) << " at " << rate << " Hz, blocks of " << block.name;
            }
        }
}

// Every time constant and pitch is derived from the rate: in 25 ms windows the level stays within
// 1 dB of the 48 kHz render, and the lowest chord note sounds at its pitch with its level.
TEST (Invariance, SampleRateDoesNotChangeTheSound)
{
    constexpr double kWindow = 0.025;
    for (auto sound : { ReferenceSound::Default, ReferenceSound::FilterHeavy, ReferenceSound::DistortionHeavy })
    {
        const auto base = renderReference (sound, 48000.0f, fixedBlocks (512));
        const float lowest = noteHz (sound == ReferenceSound::Default ? 48 : sound == ReferenceSound::FilterHeavy ? 45
                                                                                                                  : 40);
        const auto noteLevel = [lowest] (const Rendered& r, float rate) {
            const auto begin = static_cast<size_t> (0.02 * rate);
            return amplitudeAt (r.left(), lowest, rate, begin, begin + static_cast<size_t> (0.16 * rate));
        };
        for (float rate : { 44100.0f, 96000.0f })
        {
            const auto r = renderReference (sound, rate, fixedBlocks (512));
            for (double t = 0.0; t + kWindow <= 0.5; t += kWindow)
            {
                const auto level = [t] (const Rendered& x, float fs) {
                    return rms (x.left(), static_cast<size_t> (t * fs), static_cast<size_t> ((t + kWindow) * fs));
                };
                const double a = level (base, 48000.0f);
                if (a > 0.01)
                {
                    EXPECT_NEAR (20.0 * std::log10 (level (r, rate) / a), 0.0, 1.0)
                        << referenceName (sound) << " at " << rate << " Hz, window at " << t << " s";
                }
            }
            EXPECT_NEAR (noteLevel (r, rate) / noteLevel (base, 48000.0f), 1.0, 0.1) << referenceName (sound) << " at " << rate << " Hz";
        }
    }
}

} // namespace mup::test
