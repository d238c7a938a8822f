// Voice-bank parts: isolation, envelope overrides and their restoring, global commands skipping
// owned voices, part modulation reaching only the part's voices, and per-part publishing.
#include "BankTestSupport.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

namespace mup::dsp
{

namespace
{
/** A sine bank whose LFO A is a slow square: +1 for its first five seconds. */
std::unique_ptr<VoiceBank> makeSquareLfoBank()
{
    // Filter and distortion are off so pitch can be read straight from the sine. At 0.1 Hz the
    // square's cycle lasts ten seconds, so it stays at +1 through the short renders these tests
    // make.
    auto bank = test::makeBank();
    bank->setOscWaveform (OscId::Osc1, WaveformType::Sine);
    bank->setFilterEnabled (false);
    bank->setDistortionEnabled (false);
    bank->setLfoParams (LfoId::A, LfoWaveform::Square, 0.1f, false, LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);
    // One block is rendered so that settings made through setters without the Now suffix reach the
    // bank before a test starts; the tests below likewise render after such calls before reading
    // voices back.
    test::renderBank (*bank, test::kBankBlock);
    return bank;
}
} // namespace

TEST (VoiceParts, IsolatingAPartGivesItsVoicesPlainEnvelopesAndNoModulation)
{
    auto bank = makeSquareLfoBank();
    bank->setModDepth (ModTarget::Cutoff, 0.5f);
    // With the square at +1, a route amount of 0.5 gives pitch +0.5, which is one semitone. A
    // voice outside the part at 220 Hz is therefore heard near 220 × 2^(1/12) ≈ 233.1 Hz.
    bank->setLfoRouteAmount (LfoId::A, ModTarget::Pitch, 0.5f);
    test::renderBank (*bank, test::kBankBlock);
    // The last argument puts the note in part 2. Before isolation the voice still takes the global
    // cutoff depth, as the assertion checks.
    bank->noteOnNow (440.0f, 0.8f, 0.0f, 2);
    test::renderBank (*bank, test::seconds (0.05));
    ASSERT_EQ (VoiceBankProbe::getVoice (*bank, 0).getModDepth (ModTarget::Cutoff), 0.5f);

    // Isolating the part rewrites its sounding voice at once. It gets the plain amplifier envelope
    // (5 ms attack, 20 ms release, full sustain) and amplitude depth 1, and the global cutoff
    // depth of 0.5 drops to 0.
    bank->setPartIsolatedNow (2, true);
    const auto& v = VoiceBankProbe::getVoice (*bank, 0);
    EXPECT_EQ (v.getAmpEnvelope().getAttackTime(), 0.005f);
    EXPECT_EQ (v.getAmpEnvelope().getReleaseTime(), 0.02f);
    EXPECT_EQ (v.getAmpEnvelope().getSustainLevel(), 1.0f);
    EXPECT_EQ (v.getModDepth (ModTarget::Amplitude), 1.0f);
    EXPECT_EQ (v.getModDepth (ModTarget::Cutoff), 0.0f);
    // (1 << 44) - 2 sets bits 1 through 43 and clears bit 0, so every target but the first is
    // marked as overridden.
    EXPECT_EQ (VoiceBankProbe::getOverrideMask (*bank, 0), (std::uint64_t { 1 } << 44) - 2) << "targets 1..43 carry part settings";

    // The route moves pitch by a semitone; the isolated voice stays at 440.
    const auto out = test::renderBank (*bank, test::seconds (0.3)).left();
    // The first 0.1 s is skipped before measuring. The voice holds 440 Hz, although the route
    // alone would move it to about 466.2 Hz.
    EXPECT_NEAR (test::zeroCrossingFrequency (test::slice (out, 0.1, 0.3), test::kBankRate), 440.0, 0.5);
    // A second note with no part is not isolated, so the route reaches it; the check below looks
    // for its energy at the shifted 233.1 Hz.
    bank->noteOnNow (220.0f, 0.8f, 0.0f);
    const auto both = test::renderBank (*bank, test::seconds (0.3)).left();
    EXPECT_GT (test::amplitudeAt (both, 220.0 * std::exp2 (1.0 / 12.0), test::kBankRate, test::seconds (0.1), test::seconds (0.3)), 0.05)
        << "a voice outside the part is modulated";

    EXPECT_TRUE (VoiceBankProbe::isPartIsolated (*bank, 2));
    bank->setPartIsolatedNow (2, true); // unchanged: nothing happens
    // Part 9 is not accepted: the probe still reports it as not isolated after the call.
    bank->setPartIsolatedNow (9, true);
    EXPECT_FALSE (VoiceBankProbe::isPartIsolated (*bank, 9));
}

TEST (VoiceParts, AChordRestoresTheGlobalSettingsOfAnOverriddenTarget)
{
    auto bank = test::makeBank();
    // The global cutoff envelope has a 30 ms attack, 0.2 s decay, 0.4 sustain and 0.3 s release,
    // at depth 0.3 and inverted. These are the values the chord must bring back.
    bank->setModEnvelope (ModTarget::Cutoff, 0.03f, 0.2f, 0.4f, 0.3f);
    bank->setModDepth (ModTarget::Cutoff, 0.3f);
    bank->setEnvelopeInverted (ModTarget::Cutoff, true);
    test::renderBank (*bank, test::kBankBlock);

    bank->noteOnNow (440.0f, 0.8f, 0.0f, 1);
    VoiceBank::PartEnvelope over;
    over.enabled = true;
    over.attack = 0.1f;
    over.decay = 0.05f;
    over.sustain = 0.7f;
    over.release = 0.5f;
    over.depth = 0.9f;
    // The override replaces the depth, the times and the inversion flag of voice 0's cutoff
    // envelope at once. It marks only bit 4, Cutoff's bit, in the voice's override mask, which
    // gives the value 16.
    bank->setPartEnvelopeNow (1, ModTarget::Cutoff, over);
    const auto& v = VoiceBankProbe::getVoice (*bank, 0);
    EXPECT_EQ (v.getModDepth (ModTarget::Cutoff), 0.9f);
    EXPECT_EQ (v.getModEnvelope (ModTarget::Cutoff).getAttackTime(), 0.1f);
    EXPECT_FALSE (v.getModEnvelope (ModTarget::Cutoff).isInverted());
    EXPECT_EQ (VoiceBankProbe::getOverrideMask (*bank, 0), std::uint64_t { 1 } << 4);

    // A global depth change skips the owned target, but reaches the part's other targets.
    bank->setModDepth (ModTarget::Cutoff, 0.1f);
    bank->setModDepth (ModTarget::Drive, 0.2f);
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_EQ (v.getModDepth (ModTarget::Cutoff), 0.9f);
    EXPECT_EQ (v.getModDepth (ModTarget::Drive), 0.2f);
    // Voice 1 has not played a note, yet it takes the new global depth of 0.1.
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 1).getModDepth (ModTarget::Cutoff), 0.1f);

    // The voice ends; a chord takes it and gets the global cutoff envelope back.
    bank->releaseAllNow();
    // 0.6 s covers the override's 0.5 s release, and the assertion checks that no voice is left
    // sounding.
    test::renderBank (*bank, test::seconds (0.6));
    ASSERT_FALSE (bank->hasActiveVoices());
    // Note 60 lands on slot 0 again. Taking the voice through the chord leaves it with no part
    // (-1), restores depth 0.1, the 30 ms attack and the inversion, and clears the whole mask.
    test::playChord (*bank, { 60 }, false, true);
    ASSERT_EQ (test::voiceAt (*bank, test::noteHz (60)), 0);
    EXPECT_EQ (v.getPart(), -1);
    EXPECT_EQ (v.getModDepth (ModTarget::Cutoff), 0.1f);
    EXPECT_EQ (v.getModEnvelope (ModTarget::Cutoff).getAttackTime(), 0.03f);
    EXPECT_TRUE (v.getModEnvelope (ModTarget::Cutoff).isInverted());
    EXPECT_EQ (VoiceBankProbe::getOverrideMask (*bank, 0), 0u);
}

TEST (VoiceParts, GlobalCommandsLeaveIsolatedVoicesAlone)
{
    auto bank = test::makeBank();
    // Voice 0 is in part 5 and voice 1 has no part. Isolation comes after both notes, so the later
    // global commands meet one isolated voice and one ordinary voice.
    bank->noteOnNow (440.0f, 0.8f, 0.0f, 5);
    bank->noteOnNow (550.0f, 0.8f, 0.0f);
    bank->setPartIsolatedNow (5, true);
    bank->setModDepth (ModTarget::Resonance, 0.6f);
    bank->setEnvelope (0.3f, 0.1f, 0.5f, 0.7f);
    bank->setModSource (ModTarget::Resonance, 1, 0.5f);
    // The render lets the queued global depth, envelope and modulation source reach the voices.
    test::renderBank (*bank, test::kBankBlock);
    // The isolated voice keeps depth 0, the 5 ms plain attack and no modulation source (-1). Voice
    // 1 and the sub voice take the 0.3 s attack and the new source.
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getModDepth (ModTarget::Resonance), 0.0f);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getAmpEnvelope().getAttackTime(), 0.005f);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getModSource (ModTarget::Resonance), -1);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 1).getAmpEnvelope().getAttackTime(), 0.3f);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 1).getModSource (ModTarget::Resonance), 1);
    EXPECT_EQ (VoiceBankProbe::getSubVoice (*bank).getAmpEnvelope().getAttackTime(), 0.3f);
}

TEST (VoiceParts, PartModulationReachesOnlyThePartsVoicesAndIsPublished)
{
    auto bank = makeSquareLfoBank();
    // Routing LFO A to pitch for part 3 alone marks the part live and turns on the bank's LFO
    // modulation flag, even though no global route exists.
    bank->setPartLfoRouteNow (3, LfoId::A, ModTarget::Pitch, 2.0f);
    EXPECT_TRUE (VoiceBankProbe::isPartLive (*bank, 3));
    EXPECT_TRUE (VoiceBankProbe::lfoModulating (*bank));
    EXPECT_EQ (VoiceBankProbe::partMod (*bank, 3, toIndex (ModTarget::Pitch)), 1.0f) << "an amount of 2 is stored as 1";

    bank->noteOnNow (440.0f, 0.8f, 0.0f, 3);
    const auto out = test::renderBank (*bank, test::seconds (0.3)).left();
    // The part amount of 1 times the square's +1 gives 440 × 2^(2/12) ≈ 493.9 Hz, checked within 1
    // Hz.
    EXPECT_NEAR (test::zeroCrossingFrequency (test::slice (out, 0.1, 0.3), test::kBankRate), 440.0 * std::exp2 (2.0 / 12.0), 1.0)
        << "+1 on pitch is two semitones";
    EXPECT_NEAR (bank->getPartModLevel (3, ModTarget::Pitch), 1.0f, 1e-6f);
    EXPECT_EQ (bank->getModLevel (ModTarget::Pitch), 0.0f) << "the global level knows nothing of the part";
    // Parts with no routes read 0, here parts 2 and 8.
    EXPECT_EQ (bank->getPartModLevel (2, ModTarget::Pitch), 0.0f);
    EXPECT_EQ (bank->getPartModLevel (8, ModTarget::Pitch), 0.0f);

    bank->releaseAllNow();
    test::renderBank (*bank, test::seconds (0.4));
    // After the release, a note with no part ignores part 3's route and plays 440 Hz.
    bank->noteOnNow (440.0f, 0.8f, 0.0f);
    const auto plain = test::renderBank (*bank, test::seconds (0.3)).left();
    EXPECT_NEAR (test::zeroCrossingFrequency (test::slice (plain, 0.1, 0.3), test::kBankRate), 440.0, 0.5);

    // Host values of a part: non-finite counts as 0, and clearing everything ends the live flag.
    std::array<float, kNumModTargets> host {};
    host[static_cast<size_t> (ModTarget::Drive)] = std::numeric_limits<float>::quiet_NaN();
    // Drive's NaN counts as 0, so the host array holds no value. Removing the only route with
    // amount 0 then leaves part 3 with nothing, which clears both flags.
    bank->setPartHostModNow (3, host.data());
    bank->setPartLfoRouteNow (3, LfoId::A, ModTarget::Pitch, 0.0f);
    EXPECT_FALSE (VoiceBankProbe::isPartLive (*bank, 3));
    EXPECT_FALSE (VoiceBankProbe::anyPartMod (*bank));
}

TEST (VoiceParts, IsolatedVoicesAreNeverTheNewestForGlobalLevels)
{
    auto bank = test::makeBank();
    // The global cutoff envelope sustains at 0.5 after a 1 ms attack with no decay. Depth 1 makes
    // 0.5 the reported global level.
    bank->setModEnvelope (ModTarget::Cutoff, 0.001f, 0.0f, 0.5f, 0.1f);
    bank->setModDepth (ModTarget::Cutoff, 1.0f);
    test::renderBank (*bank, test::kBankBlock);
    bank->noteOnNow (440.0f, 0.8f, 0.0f);
    // The voice in part 6 starts second, which makes it the newest voice.
    bank->noteOnNow (550.0f, 0.8f, 0.0f, 6);
    VoiceBank::PartEnvelope over;
    over.enabled = true;
    over.sustain = 0.25f;
    over.depth = 1.0f;
    over.attack = 0.001f;
    // The part's override sustains at 0.25, so the global and part levels can be told apart.
    bank->setPartEnvelopeNow (6, ModTarget::Cutoff, over);
    test::renderBank (*bank, test::seconds (0.05));
    EXPECT_NEAR (bank->getModLevel (ModTarget::Cutoff), 0.25f, 1e-4f) << "the part's voice is the newest";
    EXPECT_NEAR (bank->getPartModLevel (6, ModTarget::Cutoff), 0.25f, 1e-4f);

    // Isolation takes the part 6 voice out of the global reading, which falls back to the older
    // 440 Hz voice at 0.5. The part's own reading stays at 0.25.
    bank->setPartIsolatedNow (6, true);
    test::renderBank (*bank, test::seconds (0.05));
    EXPECT_NEAR (bank->getModLevel (ModTarget::Cutoff), 0.5f, 1e-4f) << "isolated: the older global voice counts";
    EXPECT_NEAR (bank->getPartModLevel (6, ModTarget::Cutoff), 0.25f, 1e-4f);
}

TEST (VoiceParts, ResetClearsPartHostModulation)
{
    auto bank = test::makeBank();
    std::array<float, kNumModTargets> host {};
    host[static_cast<size_t> (ModTarget::Cutoff)] = 0.4f;
    // A single non-zero host value, 0.4 on cutoff, is enough to make part 0 live.
    bank->setPartHostModNow (0, host.data());
    EXPECT_TRUE (VoiceBankProbe::isPartLive (*bank, 0));
    // Reset clears the part's host values, its live flag and the LFO modulation flag.
    bank->reset();
    EXPECT_FALSE (VoiceBankProbe::isPartLive (*bank, 0));
    EXPECT_FALSE (VoiceBankProbe::lfoModulating (*bank));
}

} // namespace mup::dsp
