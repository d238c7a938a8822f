// Effects rack: chain packing, settings reaching the audio side through their versions, tempo
// sync, the 6 ms reorder fade, removal tails, the empty chain and the input ring.
#include "SignalMeasure.h"

#include "synth/dsp/FxRack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace mup::dsp
{

namespace
{
using mup::test::kRate;
constexpr auto R = MixFx::Reverb;
constexpr auto DD = MixFx::DigitalDelay;
constexpr auto AD = MixFx::AnalogDelay;
constexpr auto CH = MixFx::Chorus;

// Each new rack gets its chain before prepare, and the result is heap-held so the tests can pass
// it around by pointer.
std::unique_ptr<FxRack> makeRack (std::initializer_list<MixFx> chain)
{
    auto rack = std::make_unique<FxRack>();
    rack->setChain (chain.begin(), static_cast<int> (chain.size()));
    rack->prepare (kRate);
    return rack;
}

std::vector<MixFx> processing (const FxRack& rack)
{
    // The buffer is sized to the largest chain so processingList has room to write every entry; it
    // is then cut down to the count the call returns.
    std::vector<MixFx> list (FxRack::kMaxChain);
    list.resize (static_cast<size_t> (rack.processingList (list.data())));
    return list;
}

/** Runs n samples of a 220 Hz tone through the rack in stereo; returns the left output. */
std::vector<float> run (FxRack& rack, int n, int block = 512)
{
    // Right starts as a copy of left, so both channels carry the same tone. Each block is
    // processed in place, so the returned left vector holds the output. With n = 24000 and block =
    // 512, that is 46 full blocks and a last one of 448 samples.
    auto left = test::sineWave (220.0, kRate, n, 0.3);
    auto right = left;
    for (int pos = 0; pos < n; pos += block)
    {
        const int len = std::min (block, n - pos);
        rack.process (left.data() + pos, right.data() + pos, len);
    }
    return left;
}
} // namespace

TEST (FxRackChain, PackingDropsRepeatsAndUnknownEffects)
{
    // Holds a repeated chorus and an out-of-range effect value. Packing keeps the first chorus and
    // the reverb only.
    const MixFx withRepeats[] = { CH, CH, static_cast<MixFx> (5), R };
    const auto packed = FxRack::pack (withRepeats, 4);
    // As this expectation shows, the count sits in the low bits and each effect takes two bits
    // from bit 4 upward. So {chorus, reverb} packs as 2 + 3·16 + 0·64 = 50.
    EXPECT_EQ (packed, 2u + (3u << 4) + (0u << 6));
    EXPECT_EQ (packed, 50u);
    MixFx out[4] {};
    ASSERT_EQ (FxRack::unpack (50, out), 2);
    EXPECT_EQ (out[0], CH);
    EXPECT_EQ (out[1], R);

    // A null list and a zero count both pack as an empty chain.
    EXPECT_EQ (FxRack::pack (nullptr, 3), 0u);
    EXPECT_EQ (FxRack::pack (withRepeats, 0), 0u);
    // Only the count is read when the output is null. 6 and 7 both have bit 2 set and read as
    // four, while 3 reads as three.
    EXPECT_EQ (FxRack::unpack (6, nullptr), 4) << "bit 2 set reads as four";
    EXPECT_EQ (FxRack::unpack (7, nullptr), 4);
    EXPECT_EQ (FxRack::unpack (3, nullptr), 3);

    const MixFx all[] = { AD, DD, CH, R };
    const auto full = FxRack::pack (all, 4);
    ASSERT_EQ (FxRack::unpack (full, out), 4);
    EXPECT_TRUE (std::equal (out, out + 4, all));

    auto rack = std::make_unique<FxRack>();
    // The out array from the unpack above is reused to read the rack's chain.
    EXPECT_EQ (rack->chain (out), 1) << "a new rack holds the reverb alone";
    EXPECT_EQ (out[0], R);
    rack->setChain (all, 4);
    EXPECT_EQ (rack->chain (out), 4);
}

TEST (FxRackChain, TheRackOwnsTakesOverOrBorrowsItsStorage)
{
    // The storage lives on the heap so a rack can either borrow it by reference or take ownership
    // of the pointer.
    auto storage = std::make_unique<FxRack::Storage>();
    {
        FxRack borrowing (*storage);
        EXPECT_EQ (&borrowing.reverb(), &storage->reverb);
    }
    // 0.25 is the reverb mix before any setting is applied, as the next test also relies on.
    EXPECT_EQ (storage->reverb.getMix(), 0.25f) << "still usable after the borrower is gone";
    // The raw address is kept because storage is empty after the move, yet the owning rack must
    // point at the same effects.
    auto* raw = storage.get();
    FxRack owning (std::move (storage));
    EXPECT_EQ (&owning.chorus(), &raw->chorus);
}

TEST (FxRackSettings, VersionedBlocksReachTheEffectsAtTheNextBlock)
{
    auto rack = makeRack ({ R, DD, AD, CH });
    FxRack::ReverbParams reverb;
    reverb.mix = 0.1f;
    reverb.decaySeconds = 4.0f;
    // Each set call only queues a settings block. The effects read it at the start of the next
    // processed block.
    rack->setReverb (reverb);
    FxRack::AnalogDelayParams analog;
    analog.freeze = true;
    analog.warmth = 2.0f;
    rack->setAnalogDelay (analog);
    FxRack::ChorusParams chorus;
    chorus.voices = 7;
    chorus.depthSeconds = 0.0025f;
    chorus.enabled = false;
    rack->setChorus (chorus);
    EXPECT_EQ (rack->reverb().getMix(), 0.25f) << "nothing changes before the audio thread runs";

    // One 64-sample block is enough for every queued block to be applied.
    run (*rack, 64);
    EXPECT_EQ (rack->reverb().getMix(), 0.1f);
    EXPECT_EQ (rack->reverb().getDecay(), 4.0f);
    EXPECT_TRUE (rack->analogDelay().isFrozen());
    EXPECT_EQ (rack->analogDelay().getWarmth(), 1.0f) << "the effect clamps";
    // Seven voices were asked for, but the chorus reports four.
    EXPECT_EQ (rack->chorus().getVoices(), 4);
    EXPECT_FALSE (rack->chorus().isEnabled()) << "off in its block";
    // Disabling the chorus leaves the digital delay's own enable flag untouched.
    EXPECT_TRUE (rack->digitalDelay().isEnabled());
}

TEST (FxRackSettings, SyncedDelayTimeFollowsTheTempo)
{
    auto rack = makeRack ({ DD });
    FxRack::DigitalDelayParams delay;
    delay.sync = true;
    delay.division = 7;
    // With sync on, the delay time comes from the division and the tempo, not from timeSeconds.
    rack->setDigitalDelay (delay);
    run (*rack, 64);
    // The rack starts at 120 bpm, where division 7 gives 1 s.
    EXPECT_FLOAT_EQ (rack->digitalDelay().getTime(), 1.0f) << "a half note at 120 bpm";

    rack->setTempoBpm (240.0f);
    run (*rack, 64);
    EXPECT_FLOAT_EQ (rack->digitalDelay().getTime(), 0.5f) << "a tempo change alone moves a synced delay";
    // Neither 0.5 bpm nor infinity is accepted, so the tempo stays at 240 and the time at 0.5 s.
    rack->setTempoBpm (0.5f);
    rack->setTempoBpm (std::numeric_limits<float>::infinity());
    run (*rack, 64);
    EXPECT_FLOAT_EQ (rack->digitalDelay().getTime(), 0.5f) << "unusable tempi are ignored";

    delay.sync = false;
    delay.timeSeconds = 0.3f;
    delay.division = 4;
    rack->setDigitalDelay (delay);
    run (*rack, 64);
    EXPECT_FLOAT_EQ (rack->digitalDelay().getTime(), 0.3f);
    // This 100 bpm tempo is kept, and the synced division-0 check below is measured against it.
    rack->setTempoBpm (100.0f);
    run (*rack, 64);
    EXPECT_FLOAT_EQ (rack->digitalDelay().getTime(), 0.3f) << "free time ignores the tempo";

    // Division values are rounded half away from zero.
    delay.sync = true;
    delay.division = 0;
    rack->setDigitalDelay (delay);
    run (*rack, 64);
    // The expected time is derived from the same static helper, at the 100 bpm set earlier.
    EXPECT_FLOAT_EQ (rack->digitalDelay().getTime(), DigitalDelay::divisionSeconds (0, 100.0f));
}

TEST (FxRackOrder, ReorderingAudibleEffectsFadesTheChainThroughSilence)
{
    auto rack = makeRack ({ R, DD });
    // Running a long stretch first lets both effects build up output, so they count as audible
    // when the order changes.
    run (*rack, 24000);
    ASSERT_FALSE (rack->isFading());

    const MixFx swapped[] = { DD, R };
    rack->setChain (swapped, 2);
    // A single 400-sample block covers the whole fade-out (samples 0 to 287) and the start of the
    // fade-in.
    const auto out = run (*rack, 400, 400);
    // The fade-out takes 288 samples (6 ms) to silence; the order changes there.
    EXPECT_LT (std::fabs (out[287]), 1e-6f);
    EXPECT_GT (test::peak (out, 0, 20), 0.05);
    EXPECT_LT (test::peak (out, 270, 300), 0.01);
    // By the end of the block the new order is already in use and nothing is left queued.
    EXPECT_EQ (processing (*rack), (std::vector { DD, R }));
    EXPECT_TRUE (rack->isFading()) << "fading back in";
    EXPECT_FALSE (rack->hasPendingList());

    // Another 600 samples are more than the 288-sample fade-in needs, so the level is back at
    // exactly 1.
    const auto after = run (*rack, 600, 600);
    EXPECT_FALSE (rack->isFading());
    EXPECT_EQ (rack->getFadeLevel(), 1.0f);
    EXPECT_GT (test::peak (after, 0, after.size()), 0.05);
}

TEST (FxRackOrder, MovingASilentEffectOrAddingOneNeedsNoFade)
{
    auto rack = makeRack ({ R, DD });
    FxRack::DigitalDelayParams off;
    off.enabled = false;
    rack->setDigitalDelay (off);
    // 4800 samples let the disabled delay's enable gain settle at zero. Because the delay is then
    // silent, moving it needs no fade.
    run (*rack, 4800);
    ASSERT_EQ (rack->digitalDelay().getEnableGain(), 0.0f);

    const MixFx swapped[] = { DD, R };
    rack->setChain (swapped, 2);
    run (*rack, 64);
    EXPECT_FALSE (rack->isFading());
    EXPECT_EQ (processing (*rack), (std::vector { DD, R }));

    const MixFx added[] = { CH, DD, R };
    // An effect added to the chain starts enabled without fading the whole chain.
    rack->setChain (added, 3);
    run (*rack, 64);
    EXPECT_FALSE (rack->isFading());
    EXPECT_EQ (processing (*rack), (std::vector { CH, DD, R }));
    EXPECT_TRUE (rack->chorus().isEnabled());
}

TEST (FxRackOrder, ARemovedEffectFadesOutIn30msInItsOldPlace)
{
    auto rack = makeRack ({ CH, DD, R });
    run (*rack, 24000);
    const MixFx without[] = { CH, R };
    rack->setChain (without, 2);
    // 720 samples is half of the 30 ms removal fade, so the delay's gain sits near 0.5. Meanwhile
    // the delay keeps its place between chorus and reverb.
    run (*rack, 720);
    EXPECT_FALSE (rack->isFading());
    EXPECT_EQ (processing (*rack), (std::vector { CH, DD, R })) << "the tail stays between chorus and reverb";
    EXPECT_FALSE (rack->digitalDelay().isEnabled());
    EXPECT_NEAR (rack->digitalDelay().getEnableGain(), 0.5f, 0.01f);
    // The second half finishes the fade. The delay then reports itself inactive and is dropped
    // from processing.
    run (*rack, 720);
    EXPECT_EQ (rack->digitalDelay().getEnableGain(), 0.0f);
    EXPECT_FALSE (rack->fxActive (DD));
}

TEST (FxRackOrder, AnEmptyChainLeavesTheSignalAndTheInputRingAlone)
{
    auto rack = makeRack ({});
    auto left = test::sineWave (220.0, kRate, 512, 0.3);
    const auto original = left;
    // A null right pointer processes mono.
    rack->process (left.data(), nullptr, 512);
    EXPECT_EQ (left, original);
    std::vector<float> wave (16, 1.0f);
    // Nothing entered the input ring, so the copy returns a peak of 0 and overwrites the 1.0 fill
    // with zeros.
    EXPECT_EQ (rack->copyInputWave (wave.data(), 16), 0.0f);
    EXPECT_TRUE (std::all_of (wave.begin(), wave.end(), [] (float x) { return x == 0.0f; }));

    // Emptying a running chain lets the effects fade out, then passes the signal untouched.
    auto busy = makeRack ({ R });
    run (*busy, 4800);
    // A null list with a zero count empties the chain. The reverb still gets 4800 samples to fade
    // out before the rack reports itself inactive.
    busy->setChain (nullptr, 0);
    run (*busy, 4800);
    EXPECT_FALSE (busy->isActive());
    auto again = test::sineWave (220.0, kRate, 512, 0.3);
    const auto copy = again;
    busy->process (again.data(), nullptr, 512);
    EXPECT_EQ (again, copy);
}

TEST (FxRackInput, TheInputRingKeepsTheNewest2048MonoSamples)
{
    auto rack = makeRack ({ CH });
    std::vector<float> left (3000), right (3000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Left rises and right falls by the same step, so their mean is 0.1 at every index.
        left[i] = static_cast<float> (i) * 1e-4f;
        right[i] = -static_cast<float> (i) * 1e-4f + 0.2f;
    }
    rack->process (left.data(), right.data(), 1000);
    // 3000 samples in all, split into blocks of 1000 and 2000. Only the newest 2048 can stay in
    // the ring.
    rack->process (left.data() + 1000, right.data() + 1000, 2000);

    std::vector<float> wave (5000, -1.0f);
    // 5000 are asked for, but the ring only has 2048, and the entries past that keep their −1
    // fill.
    const float peakValue = rack->copyInputWave (wave.data(), 5000);
    EXPECT_FLOAT_EQ (wave[0], 0.1f) << "the mean of left and right";
    EXPECT_FLOAT_EQ (wave[2047], 0.1f);
    EXPECT_EQ (wave[2048], -1.0f) << "only 2048 are copied";
    EXPECT_FLOAT_EQ (peakValue, 0.1f);
    // A null buffer or a zero count copies nothing and returns 0.
    EXPECT_EQ (rack->copyInputWave (nullptr, 10), 0.0f);
    EXPECT_EQ (rack->copyInputWave (wave.data(), 0), 0.0f);

    std::vector<float> mono (64, 0.25f);
    // With no right channel the left samples enter the ring as they are: 0.25 stays 0.25 rather
    // than being halved.
    rack->process (mono.data(), nullptr, 64);
    std::vector<float> last (4);
    // A four-sample copy returns the newest four entries.
    rack->copyInputWave (last.data(), 4);
    EXPECT_EQ (last, (std::vector<float> (4, 0.25f)));
    // Processing a block advanced the chorus LFO, and the rack reports that same phase.
    EXPECT_EQ (rack->getChorusPhase(), rack->chorus().getLfoPhase());
    EXPECT_GT (rack->getChorusPhase(), 0.0f);

    // Silence replaces the sound (a ring of zeros is then left alone), and the next sound shows.
    for (int block = 0; block < 6; ++block)
    {
        std::vector<float> silentLeft (512, 0.0f), silentRight (512, 0.0f);
        rack->process (silentLeft.data(), silentRight.data(), 512);
    }
    EXPECT_EQ (rack->copyInputWave (wave.data(), 2048), 0.0f);
    std::vector<float> sound (64, 0.25f);
    rack->process (sound.data(), nullptr, 64);
    rack->copyInputWave (last.data(), 4);
    EXPECT_EQ (last, (std::vector<float> (4, 0.25f)));
}

} // namespace mup::dsp
