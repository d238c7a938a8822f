// Stage order and the mix-bus stages: where filter and distortion run for every order, the 5 ms
// fade-in on the bus, bus filtering as heard, filter-mix modulation, envelope-following cutoff and
// the right channel continuing the left one's state.
#include "BankTestSupport.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

namespace mup::dsp
{

namespace
{
constexpr auto F = FxStage::Filter;
constexpr auto D = FxStage::Distortion;
constexpr auto S = FxStage::VoiceSum;

/** A saw bank with the distortion off and a low, flat low-pass: a clear filtering fingerprint. */
std::unique_ptr<VoiceBank> makeSawBank()
{
    auto bank = test::makeBank();
    bank->setOscWaveform (OscId::Osc1, WaveformType::Sawtooth);
    bank->setDistortionEnabled (false);
    bank->setFilterCutoff (400.0f);
    bank->setFilterResonance (0.7f);
    bank->setKeyTrackEnabled (false);
    test::renderBank (*bank, test::kBankBlock);
    return bank;
}

double harmonicLevel (const std::vector<float>& x, double hz, double from, double to)
{
    // Converts the window from seconds to sample indices at the bank's rate before measuring one
    // frequency's amplitude.
    return test::amplitudeAt (x, hz, test::kBankRate, static_cast<size_t> (test::seconds (from)), static_cast<size_t> (test::seconds (to)));
}
} // namespace

TEST (StageOrder, EveryOrderPlacesTheStagesInTheVoicesOrOnTheBus)
{
    struct Case
    {
        FxStage order[3];
        bool voiceFilter, voiceDistortion, busFilter, busDistortion, filterFirst;
    };
    // Stages before the voice sum run inside each voice and stages after it run on the bus.
    // filterFirst follows the relative order of filter and distortion wherever each of them runs.
    const Case cases[] = {
        { { D, F, S }, true, true, false, false, false }, // voices: distortion, filter
        { { F, D, S }, true, true, false, false, true },  // voices: filter, distortion
        { { D, S, F }, false, true, true, false, false }, // voices: distortion; bus: filter
        { { F, S, D }, true, false, false, true, true },  // voices: filter; bus: distortion
        { { S, F, D }, false, false, true, true, true },  // bus: filter, distortion
        { { S, D, F }, false, false, true, true, false }, // bus: distortion, filter
    };
    for (const auto& c : cases)
    {
        auto bank = test::makeBank();
        bank->setEffectOrder (c.order[0], c.order[1], c.order[2]);
        test::renderBank (*bank, test::kBankBlock);
        const auto label = ::testing::Message() << int (c.order[0]) << int (c.order[1]) << int (c.order[2]);
        // Two ordinary voices and the sub voice are checked, so the placement must reach every
        // kind of voice.
        for (const Voice* v : std::initializer_list<const Voice*> { &VoiceBankProbe::getVoice (*bank, 0), &VoiceBankProbe::getVoice (*bank, 31), &VoiceBankProbe::getSubVoice (*bank) })
        {
            EXPECT_EQ (v->isFilterInVoice(), c.voiceFilter) << label;
            EXPECT_EQ (v->isDistortionInVoice(), c.voiceDistortion) << label;
            EXPECT_EQ (v->isFilterFirst(), c.filterFirst) << label;
        }
        const auto& bus = VoiceBankProbe::getMixStages (*bank);
        EXPECT_EQ (bus.isFilterAfterSum(), c.busFilter) << label;
        EXPECT_EQ (bus.isDistortionAfterSum(), c.busDistortion) << label;
        EXPECT_EQ (bus.isFilterFirst(), c.filterFirst) << label;
        // The bus only counts as active when at least one stage runs after the sum.
        EXPECT_EQ (bus.wasActiveLastBlock(), c.busFilter || c.busDistortion) << label;
    }
}

TEST (MixStages, ABusFilterFadesInOver5msAndFiltersTheSum)
{
    auto reference = makeSawBank();
    reference->setFilterEnabled (false);
    auto bank = makeSawBank();
    bank->setEffectOrder (S, F, D);
    // Two short blocks are rendered, taking the bus filter ramp half way through its 5 ms fade-in.
    test::renderBank (*bank, 120, 2, 120);
    EXPECT_NEAR (VoiceBankProbe::getMixStages (*bank).getFilterRamp(), 0.5f, 1e-3f) << "half way after 2.5 ms";
    EXPECT_EQ (VoiceBankProbe::getMixStages (*bank).getDistortionRamp(), 0.0f) << "the distortion is off";
    test::renderBank (*bank, 120, 2, 120);
    EXPECT_NEAR (VoiceBankProbe::getMixStages (*bank).getFilterRamp(), 1.0f, 1e-5f);

    for (auto* b : { bank.get(), reference.get() })
        test::playChord (*b, { 57 }, false, true); // 220 Hz
    const auto filtered = test::renderBank (*bank, test::seconds (0.3)).left();
    const auto dry = test::renderBank (*reference, test::seconds (0.3)).left();
    const double dryHigh = harmonicLevel (dry, 2200.0, 0.1, 0.3);
    ASSERT_GT (dryHigh, 0.002);
    EXPECT_LT (harmonicLevel (filtered, 2200.0, 0.1, 0.3), dryHigh * 0.05) << "the tenth harmonic is filtered on the bus";
    EXPECT_NEAR (harmonicLevel (filtered, 220.0, 0.1, 0.3), harmonicLevel (dry, 220.0, 0.1, 0.3), 0.2 * harmonicLevel (dry, 220.0, 0.1, 0.3));

    // Back into the voices: the bus fades out over 5 ms and goes idle.
    bank->setEffectOrder (D, F, S);
    // The first block back in the voices ramps the bus filter to zero. Only after the next block
    // does the bus report itself idle.
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_EQ (VoiceBankProbe::getMixStages (*bank).getFilterRamp(), 0.0f);
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_FALSE (VoiceBankProbe::getMixStages (*bank).wasActiveLastBlock());
}

TEST (MixStages, FilterMixBlendsAndItsModulationAddsToIt)
{
    auto reference = makeSawBank();
    reference->setFilterEnabled (false);
    auto bank = makeSawBank();
    bank->setEffectOrder (S, F, D);
    bank->setFilterMix (0.5f);
    test::renderBank (*bank, test::kBankBlock);
    for (auto* b : { bank.get(), reference.get() })
        test::playChord (*b, { 57 }, false, true);
    const auto half = test::renderBank (*bank, test::seconds (0.3)).left();
    const auto dry = test::renderBank (*reference, test::seconds (0.3)).left();
    const double dryHigh = harmonicLevel (dry, 2200.0, 0.1, 0.3);
    // With filter mix 0.5, about half of the dry tenth harmonic passes.
    EXPECT_NEAR (harmonicLevel (half, 2200.0, 0.1, 0.3), 0.5 * dryHigh, 0.1 * dryHigh);

    std::array<float, kNumModTargets> host {};
    host[static_cast<size_t> (ModTarget::FilterMix)] = 0.5f;
    // Both banks get the same host modulation, so the dry reference sees the same setting.
    bank->setHostModNow (host.data());
    reference->setHostModNow (host.data());
    const auto full = test::renderBank (*bank, test::seconds (0.3)).left();
    EXPECT_NEAR (bank->getModLevel (ModTarget::FilterMix), 0.5f, 1e-6f);
    EXPECT_LT (harmonicLevel (full, 2200.0, 0.1, 0.3), 0.05 * dryHigh) << "0.5 + 0.5: fully filtered";
}

TEST (MixStages, TheBusCutoffFollowsTheNewestVoicesEnvelope)
{
    auto bank = makeSawBank();
    bank->setEffectOrder (S, F, D);
    bank->setModEnvelope (ModTarget::Cutoff, 0.001f, 0.0f, 0.5f, 0.1f);
    bank->setModDepth (ModTarget::Cutoff, 1.0f);
    test::renderBank (*bank, test::kBankBlock);
    test::playChord (*bank, { 57 }, false, true);
    test::renderBank (*bank, test::seconds (0.1));
    // After 0.1 s the cutoff envelope holds at 0.5. Times 3 octaves per unit, that lifts the bus
    // cutoff by 1.5 octaves, about 1131 Hz.
    EXPECT_NEAR (bank->getModLevel (ModTarget::Cutoff), 0.5f, 1e-4f);
    // 400 Hz raised by 3 octaves per unit: 400 x 2^1.5.
    EXPECT_NEAR (VoiceBankProbe::getMixStages (*bank).getFilter (0).getTargetCutoff(), 400.0f * std::exp2 (1.5f), 1.0f);
}

TEST (MixStages, AStereoBlockAfterMonoContinuesFromTheLeftChannelsState)
{
    auto bank = makeSawBank();
    bank->setEffectOrder (S, F, D);
    test::renderBank (*bank, test::kBankBlock);
    test::playChord (*bank, { 57 }, false, true);
    test::renderBank (*bank, test::seconds (0.05));
    // A single note keeps the bank mono, so the right bus filter is not run and its cutoff lags
    // behind the left one.
    ASSERT_FALSE (VoiceBankProbe::stereoWanted (*bank));
    EXPECT_NE (VoiceBankProbe::getMixStages (*bank).getFilter (1).getCurrentCutoff(), VoiceBankProbe::getMixStages (*bank).getFilter (0).getCurrentCutoff())
        << "the right filter sat unused while mono";

    // The second note makes the bank want stereo. The first right-channel sample must then start
    // from the left filter's state rather than from the stale one.
    bank->noteOnNow (test::noteHz (64), 0.5f, 0.7f);
    ASSERT_TRUE (VoiceBankProbe::stereoWanted (*bank));
    const auto out = test::renderBank (*bank, 1);
    EXPECT_EQ (VoiceBankProbe::getMixStages (*bank).getFilter (1).getCurrentCutoff(), VoiceBankProbe::getMixStages (*bank).getFilter (0).getCurrentCutoff());
    EXPECT_NE (out.right()[0], 0.0f);
}

TEST (MixStages, ABusDistortionStageFollowsItsSettings)
{
    auto bank = test::makeBank();
    bank->setOscWaveform (OscId::Osc1, WaveformType::Sine);
    bank->setFilterEnabled (false);
    // The filter runs in the voices (and is disabled here), while the distortion runs on the bus
    // after the sum.
    bank->setEffectOrder (F, S, D);
    bank->setDistortionStyle (DistortionStyle::HardClip);
    bank->setDistortionDrive (5.0f);
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_EQ (VoiceBankProbe::getMixStages (*bank).getBaseStyle(), DistortionStyle::HardClip);
    test::playChord (*bank, { 57 }, false, true);
    const auto clipped = test::renderBank (*bank, test::seconds (0.3)).left();
    // A hard-clipped sine grows odd harmonics; a clean one has none.
    EXPECT_GT (harmonicLevel (clipped, 660.0, 0.1, 0.3), 0.1 * harmonicLevel (clipped, 220.0, 0.1, 0.3));
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 0).isDistortionInVoice());

    bank->setDistortionEnabled (false);
    // 0.05 s lets the bus distortion fade out before the clean signal is measured.
    test::renderBank (*bank, test::seconds (0.05));
    const auto clean = test::renderBank (*bank, test::seconds (0.2)).left();
    EXPECT_LT (harmonicLevel (clean, 660.0, 0.0, 0.2), 0.01 * harmonicLevel (clean, 220.0, 0.0, 0.2));
}

} // namespace mup::dsp
