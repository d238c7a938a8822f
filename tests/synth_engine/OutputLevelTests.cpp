// The level at the output: with the default sound and its effects, big chords never pass full
// scale after the final limiter, and a quiet chord leaves the facade exactly as the bank and the
// rack made it.
#include "EngineTestSupport.h"
#include "synth/FxChain.h"

#include <gtest/gtest.h>

namespace mup::test
{
namespace
{

/** The default sound with its standard effects, set up as the Sound page does. */
std::unique_ptr<SynthCore> makeDefaultSound()
{
    auto s = makeSynth();
    s->setLimitPolyphony (false);
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    const auto& amp = p.adsr[static_cast<size_t> (p.adsr_route[1])];
    s->setEnvelope (amp.attack, amp.decay, amp.sustain, amp.release);
    const auto& cutoff = p.adsr[static_cast<size_t> (p.adsr_route[4])];
    s->setModEnvelope (dsp::ModTarget::Cutoff, cutoff.attack, cutoff.decay, cutoff.sustain, cutoff.release);
    s->setModDepth (dsp::ModTarget::Cutoff, cutoff.depth);
    mup::chords::applyFxChain (*s, p);
    return s;
}

void playNotes (SynthCore& s, int count, float velocity)
{
    std::vector<int> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back (40 + (i * 5) % 40);
    s.playChordExplicit (notes, std::vector<float> (notes.size(), velocity), notes, false, true);
}

float peak (const Stereo& out)
{
    return static_cast<float> (std::max (mup::test::peak (out.left), mup::test::peak (out.right)));
}
} // namespace

TEST (OutputLevel, BigChordsOfTheDefaultSoundNeverPassFullScale)
{
    for (int notes : { 8, 16 })
    {
        auto s = makeDefaultSound();
        s->setVolume (1.0f);
        playNotes (*s, notes, 1.0f);
        const auto out = renderSynth (*s, static_cast<int> (kRate)); // 1 s: attack, decay and the effects' build-up
        EXPECT_LE (peak (out), 1.0f) << notes << " notes";
        EXPECT_GT (peak (out), 0.9f) << notes << " notes: loud enough to need the limiter";
    }
}

TEST (OutputLevel, AQuietChordPassesTheLimiterBitForBit)
{
    auto limited = makeDefaultSound();
    auto direct = makeDefaultSound();
    for (auto* s : { limited.get(), direct.get() })
    {
        s->setVolume (0.5f);
        playNotes (*s, 3, 0.3f);
    }

    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] = { left.data(), right.data() };
    std::vector<float> dl (kBlock), dr (kBlock);
    float* directChannels[] = { dl.data(), dr.data() };
    float loudest = 0.0f;
    for (int block = 0; block < 60; ++block)
    {
        limited->renderBlock (channels, 2, kBlock);
        // The same path without the limiter: the bank, the reverb modulation hand-over, the rack.
        direct->bank.process (directChannels, 2, kBlock);
        direct->fx.reverb().setModulation (direct->bank.getReverbMixOffset(), direct->bank.getReverbDecayOffset());
        direct->fx.process (dl.data(), dr.data(), kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            ASSERT_EQ (left[static_cast<size_t> (i)], dl[static_cast<size_t> (i)]) << "block " << block << " sample " << i;
            ASSERT_EQ (right[static_cast<size_t> (i)], dr[static_cast<size_t> (i)]) << "block " << block << " sample " << i;
            loudest = std::max (loudest, std::fabs (dl[static_cast<size_t> (i)]));
        }
    }
    EXPECT_GT (loudest, 0.05f) << "the chord sounds";
    EXPECT_LT (loudest, 0.89f) << "and stays below the limiter's threshold";
}

} // namespace mup::test
