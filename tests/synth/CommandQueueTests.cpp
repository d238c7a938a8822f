// The voice bank's command ring: publishing order, a full ring dropping and counting, every
// command kind reaching the audio side, field masks, the effect-order check, and the live readers.
#include "BankTestSupport.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cmath>

namespace mup::dsp
{

TEST (CommandRing, A256thCommandIsDroppedAndCountedThenTheRingRecovers)
{
    // Each case in this file builds its bank through makeBank, so the bank is prepared and reset,
    // and its ring starts empty with a drop count of zero.
    auto bank = test::makeBank();
    // Queues kRingSize - 1 commands without draining, setting cutoffs 100, 101 and so on up to
    // 354. The next push shows that this is all the ring holds.
    for (int i = 0; i < VoiceBank::kRingSize - 1; ++i)
        bank->setFilterCutoff (100.0f + static_cast<float> (i));
    EXPECT_EQ (bank->getDroppedCommands(), 0u);

    // The ring is full, so this command is dropped and counted. Its 9999 never reaches a voice, as
    // the check after the render shows.
    bank->setFilterCutoff (9999.0f);
    EXPECT_EQ (bank->getDroppedCommands(), 1u);
    // A command built by hand and pushed straight in. On a full ring, pushCommand returns false
    // and counts the drop just as the setter does.
    Command raw;
    raw.kind = CommandKind::ReleaseAll;
    EXPECT_FALSE (bank->pushCommand (raw));
    EXPECT_EQ (bank->getDroppedCommands(), 2u);

    // Rendering one block drains the ring in order. The dropped 9999 is absent, so the last cutoff
    // applied is 100 + 254 = 354.
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 31).getFilterCutoff(), 354.0f) << "all 255 applied in order, the last wins";
    // The mix stages hold their cutoff target as log2 of the frequency, not in Hz.
    EXPECT_FLOAT_EQ (VoiceBankProbe::getMixStages (*bank).getCutoffTarget(), std::log2 (354.0f));

    // Draining freed the ring, so both of these pushes succeed.
    bank->setFilterCutoff (500.0f);
    EXPECT_TRUE (bank->pushCommand (raw));
    // drainCommands applies queued commands without rendering. The ReleaseAll queued after the
    // cutoff leaves voice 0's cutoff at 500.
    bank->drainCommands();
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getFilterCutoff(), 500.0f);
    // Draining does not reset the drop count; it keeps the two drops from before.
    EXPECT_EQ (bank->getDroppedCommands(), 2u);
}

TEST (CommandRing, CommandsApplyInPublishingOrder)
{
    auto bank = test::makeBank();
    const float c = test::noteHz (60), e = test::noteHz (64), one = 0.8f;
    // playNotes goes through the ring, unlike playNotesNow, so C, the release and E are applied
    // only when the block renders. C takes voice 0.
    bank->playNotes (&c, &one, 1, PlaybackMode::Hold, false, true);
    bank->releaseAll();
    // E lands on voice 1, because voice 0 is still releasing C and is not reused within the same
    // drain.
    bank->playNotes (&e, &one, 1, PlaybackMode::Hold, false, true);
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_TRUE (VoiceBankProbe::getVoice (*bank, 0).isReleasing()) << "C was released after it started";
    EXPECT_NEAR (VoiceBankProbe::getVoice (*bank, 1).getEffectiveFrequency(), e, 0.01f);
    EXPECT_FALSE (VoiceBankProbe::getVoice (*bank, 1).isReleasing()) << "E came after the release";

    // A chord of more than 16 notes is cut to 16 by the builder.
    std::vector<float> many (20, 300.0f), velocities (20, 0.5f);
    // Spreads the twenty frequencies as 300, 310, … 490, so every note is distinct and none merges
    // with another.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] += 10.0f * static_cast<float> (i);
    bank->playNotes (many.data(), velocities.data(), 20, PlaybackMode::Hold, false, true);
    bank->drainCommands();
    // Draining applies the chord, and the bank's previous chord count reads 16 rather than 20.
    EXPECT_EQ (VoiceBankProbe::getPreviousChordCount (*bank), 16);
}

namespace
{
// One row per command kind. kind feeds the coverage bitset, send queues the command through the
// public setter, and check reads the state through the probe after one rendered block. Both are
// plain function pointers, so the lambdas in the table must capture nothing.
struct KindCase
{
    CommandKind kind;
    void (*send) (VoiceBank&);
    bool (*check) (const VoiceBank&);
};

// Shorthands that read voice 7 and the sub voice through the probe. Most checks use them to see
// that a setting reached more than the first voice.
const Voice& v7 (const VoiceBank& b) { return VoiceBankProbe::getVoice (b, 7); }
const Voice& sub (const VoiceBank& b) { return VoiceBankProbe::getSubVoice (b); }

// Range limits show up in the checks. The LFO route amount 2 reads back as 1, and the envelope
// route amount -2 reads back as -1. The sub oscillator given 110 Hz sounds at 55 Hz.
const KindCase kKindCases[] = {
    { CommandKind::PlayNotes,
      [] (VoiceBank& b) {
          const float f[] = { 440.0f, 550.0f }, v[] = { 0.5f, 0.5f };
          b.playNotes (f, v, 2, PlaybackMode::Hold, false, true);
      },
      [] (const VoiceBank& b) { return test::voiceAt (b, 440.0f) == 0 && test::voiceAt (b, 550.0f) == 1 && VoiceBankProbe::getPreviousChordCount (b) == 2; } },
    { CommandKind::ReleaseAll,
      [] (VoiceBank& b) {
          // noteOnNow and applySubOscillator act at once, outside the ring. Only releaseAll is
          // queued, so the check sees it release both voice 0 and the sub voice.
          b.noteOnNow (440.0f, 0.5f, 0.0f);
          b.applySubOscillator (true, 220.0f);
          b.releaseAll();
      },
      [] (const VoiceBank& b) { return VoiceBankProbe::getVoice (b, 0).isReleasing() && sub (b).isReleasing(); } },
    { CommandKind::ReleaseOne,
      [] (VoiceBank& b) {
          // Two voices at 440 and 440.6 Hz. A release at 440.3 lies between them, and the check
          // expects only voice 0, the one started first, to be released.
          b.noteOnNow (440.0f, 0.5f, 0.0f);
          b.noteOnNow (440.6f, 0.5f, 0.0f);
          b.releaseOne (440.3f);
      },
      [] (const VoiceBank& b) { return VoiceBankProbe::getVoice (b, 0).isReleasing() && ! VoiceBankProbe::getVoice (b, 1).isReleasing(); } },
    { CommandKind::Waveform, [] (VoiceBank& b) { b.setWaveform (WaveformType::Square); },
      [] (const VoiceBank& b) {
          // The waveform reaches oscillator 1 of the voices and of the sub voice alike.
          return v7 (b).getOscillator (OscId::Osc1).getWaveform() == WaveformType::Square
                 && sub (b).getOscillator (OscId::Osc1).getWaveform() == WaveformType::Square;
      } },
    { CommandKind::AudioQuality, [] (VoiceBank& b) { b.setAudioQuality (AudioQuality::Legacy); },
      [] (const VoiceBank& b) {
          // Legacy quality turns off PolyBLEP on the voices' oscillator 2 and on the sub voice's
          // oscillator 1, beside the bank's own quality field.
          return VoiceBankProbe::getQuality (b) == AudioQuality::Legacy && ! v7 (b).getOscillator (OscId::Osc2).isUsingPolyBLEP()
                 && ! sub (b).getOscillator (OscId::Osc1).isUsingPolyBLEP();
      } },
    { CommandKind::SampleRate, [] (VoiceBank& b) { b.setSampleRate (44100.0f); },
      [] (const VoiceBank& b) { return VoiceBankProbe::getSampleRate (b) == 44100.0f && v7 (b).getSampleRate() == 44100.0f; } },
    { CommandKind::Shape, [] (VoiceBank& b) { b.setShape (0.2f); },
      [] (const VoiceBank& b) {
          return v7 (b).getOscillator (OscId::Osc1).getTargetShape() == 0.2f && sub (b).getOscillator (OscId::Osc1).getTargetShape() == 0.2f;
      } },
    { CommandKind::Portamento, [] (VoiceBank& b) { b.setPortamento (true); },
      [] (const VoiceBank& b) { return VoiceBankProbe::isPortamentoOn (b) && v7 (b).getPortamento().isEnabled() && ! sub (b).getPortamento().isEnabled(); } },
    { CommandKind::GlideTime, [] (VoiceBank& b) { b.setGlideTimeMs (321.0f); },
      [] (const VoiceBank& b) { return v7 (b).getPortamento().getGlideTimeMs() == 321.0f; } },
    { CommandKind::GlideMode, [] (VoiceBank& b) { b.setGlideMode (GlideMode::Proportional); },
      [] (const VoiceBank& b) {
          return v7 (b).getPortamento().getGlideMode() == GlideMode::Proportional
                 && sub (b).getPortamento().getGlideMode() == GlideMode::Proportional;
      } },
    { CommandKind::SubOscillator, [] (VoiceBank& b) { b.enableSubOscillator (true, 110.0f); },
      [] (const VoiceBank& b) { return VoiceBankProbe::isSubOscillatorEnabled (b) && sub (b).isActive() && sub (b).getEffectiveFrequency() == 55.0f; } },
    { CommandKind::Envelope, [] (VoiceBank& b) { b.setEnvelope (0.2f, 0.1f, 0.5f, 0.4f); },
      [] (const VoiceBank& b) {
          // One envelope command writes the amplitude envelope of every voice and of the sub
          // voice. It also stores the amplitude target's defaults.
          const auto& e = v7 (b).getAmpEnvelope();
          return e.getAttackTime() == 0.2f && e.getDecayTime() == 0.1f && e.getSustainLevel() == 0.5f && e.getReleaseTime() == 0.4f
                 && sub (b).getAmpEnvelope().getReleaseTime() == 0.4f
                 && VoiceBankProbe::getTargetDefaults (b, ModTarget::Amplitude).attack == 0.2f;
      } },
    { CommandKind::ModEnvelope, [] (VoiceBank& b) { b.setModEnvelope (ModTarget::Cutoff, 0.05f, 0.1f, 0.3f, 0.2f); },
      [] (const VoiceBank& b) {
          // A mod envelope goes to the named target only. It reaches the voices, the sub voice and
          // the target defaults.
          return v7 (b).getModEnvelope (ModTarget::Cutoff).getAttackTime() == 0.05f
                 && sub (b).getModEnvelope (ModTarget::Cutoff).getSustainLevel() == 0.3f
                 && VoiceBankProbe::getTargetDefaults (b, ModTarget::Cutoff).release == 0.2f;
      } },
    { CommandKind::ModDepth, [] (VoiceBank& b) { b.setModDepth (ModTarget::Cutoff, -0.4f); },
      [] (const VoiceBank& b) {
          // A negative depth is kept as given, not folded to its magnitude.
          return v7 (b).getModDepth (ModTarget::Cutoff) == -0.4f && sub (b).getModDepth (ModTarget::Cutoff) == -0.4f
                 && VoiceBankProbe::getTargetDefaults (b, ModTarget::Cutoff).depth == -0.4f;
      } },
    { CommandKind::EnvelopeInverted, [] (VoiceBank& b) { b.setEnvelopeInverted (ModTarget::Drive, true); },
      [] (const VoiceBank& b) { return v7 (b).getModEnvelope (ModTarget::Drive).isInverted() && VoiceBankProbe::getTargetDefaults (b, ModTarget::Drive).inverted; } },
    { CommandKind::Slop, [] (VoiceBank& b) { b.setSlop (30.0f); },
      [] (const VoiceBank& b) { return v7 (b).getSlop() == 30.0f && sub (b).getSlop() == 30.0f; } },
    { CommandKind::Filter, [] (VoiceBank& b) { b.setFilterType (FilterType::HighPass); },
      [] (const VoiceBank& b) {
          // The filter type is written in three places: every voice, the sub voice and the mix
          // stages' filter 1.
          return v7 (b).getFilter().type == FilterType::HighPass && sub (b).getFilter().type == FilterType::HighPass
                 && VoiceBankProbe::getMixStages (b).getFilter (1).type == FilterType::HighPass;
      } },
    { CommandKind::FilterEnabled, [] (VoiceBank& b) { b.setFilterEnabled (false); },
      [] (const VoiceBank& b) { return ! v7 (b).isFilterEnabled() && ! sub (b).isFilterEnabled() && ! VoiceBankProbe::getMixStages (b).isFilterEnabled(); } },
    { CommandKind::KeyTrack, [] (VoiceBank& b) { b.setKeyTrackEnabled (false); },
      [] (const VoiceBank& b) { return ! v7 (b).isKeyTrackEnabled() && ! sub (b).isKeyTrackEnabled(); } },
    { CommandKind::Distortion, [] (VoiceBank& b) { b.setDistortionDrive (3.5f); },
      [] (const VoiceBank& b) {
          // Drive is written in three places: the voices, the sub voice and the mix stages' drive
          // target.
          return v7 (b).getDistortionDrive() == 3.5f && sub (b).getDistortionDrive() == 3.5f && VoiceBankProbe::getMixStages (b).getDriveTarget() == 3.5f;
      } },
    { CommandKind::ChainOrderFilterFirst, [] (VoiceBank& b) { b.setChainOrderFilterFirst (true); },
      [] (const VoiceBank& b) {
          // Filter-first selects the order Filter, Distortion, VoiceSum, and the voices report
          // filter first.
          return VoiceBankProbe::getStageOrder (b) == std::array { FxStage::Filter, FxStage::Distortion, FxStage::VoiceSum } && v7 (b).isFilterFirst();
      } },
    { CommandKind::Oscillator, [] (VoiceBank& b) { b.setOscLevel (OscId::Osc2, 0.4f); },
      [] (const VoiceBank& b) { return v7 (b).getOscLevel (OscId::Osc2) == 0.4f && sub (b).getOscLevel (OscId::Osc2) == 0.0f; } },
    { CommandKind::Osc2Detune, [] (VoiceBank& b) { b.setOsc2DetuneCents (7.0f); },
      [] (const VoiceBank& b) { return v7 (b).getOsc2DetuneCents() == 7.0f && sub (b).getOsc2DetuneCents() == 0.0f; } },
    { CommandKind::LfoParams,
      [] (VoiceBank& b) { b.setLfoParams (LfoId::B, LfoWaveform::Saw, 3.0f, true, LfoSyncDivision::Eighth, 0.5f, 90.0f, false, 1.0f); },
      [] (const VoiceBank& b) {
          // setLfoParams was given a phase of 90 and reads back 0.25, that is 90 / 360 of a cycle.
          // LFO A keeps its rate of 1 Hz, so only B was written.
          const auto& l = VoiceBankProbe::getRouting (b).getLfo (LfoId::B);
          return l.getWaveform() == LfoWaveform::Saw && l.getRateHz() == 3.0f && l.isTempoSynced()
                 && l.getDivision() == LfoSyncDivision::Eighth && l.getDepth() == 0.5f && l.getPhaseOffset() == 0.25f
                 && ! l.getRetrigger() && VoiceBankProbe::getRouting (b).getLfo (LfoId::A).getRateHz() == 1.0f;
      } },
    { CommandKind::LfoRoute, [] (VoiceBank& b) { b.setLfoRouteAmount (LfoId::A, ModTarget::Pitch, 2.0f); },
      [] (const VoiceBank& b) { return VoiceBankProbe::getRouting (b).getRouteAmount (LfoId::A, ModTarget::Pitch) == 1.0f; } },
    { CommandKind::NoteOn, [] (VoiceBank& b) { b.noteOn (330.0f, 0.7f, 0.5f); },
      [] (const VoiceBank& b) { return test::voiceAt (b, 330.0f) == 0 && VoiceBankProbe::getVoice (b, 0).getNotePan() == 0.5f; } },
    { CommandKind::Reverb, [] (VoiceBank& b) { b.setReverb (false, 0.4f, 3.0f, 0.7f, 30.0f, 5000.0f, 200.0f); },
      [] (const VoiceBank& b) {
          // Reverb disabled still stores every other parameter it was sent.
          const auto& r = VoiceBankProbe::getReverb (b);
          return ! r.isEnabled() && r.getMix() == 0.4f && r.getDecay() == 3.0f && r.getSize() == 0.7f && r.getPreDelayMs() == 30.0f
                 && r.getDamping() == 5000.0f && r.getLowCut() == 200.0f;
      } },
    { CommandKind::EffectOrder, [] (VoiceBank& b) { b.setEffectOrder (FxStage::VoiceSum, FxStage::Filter, FxStage::Distortion); },
      [] (const VoiceBank& b) { return VoiceBankProbe::getMixStages (b).isFilterAfterSum() && ! v7 (b).isFilterInVoice(); } },
    { CommandKind::EnvelopeSource, [] (VoiceBank& b) { b.setEnvelopeSource (1, 0.02f, 0.1f, 0.6f, 0.3f, -0.5f); },
      [] (const VoiceBank& b) { return v7 (b).getEnvSource (1).attack == 0.02f && sub (b).getEnvSource (1).depth == -0.5f; } },
    { CommandKind::ModSource, [] (VoiceBank& b) { b.setModSource (ModTarget::Resonance, 2, 0.5f); },
      [] (const VoiceBank& b) {
          // The mod source index 2 reaches the voices, the sub voice and the Resonance target
          // defaults.
          return v7 (b).getModSource (ModTarget::Resonance) == 2 && sub (b).getModSource (ModTarget::Resonance) == 2
                 && VoiceBankProbe::getTargetDefaults (b, ModTarget::Resonance).source == 2;
      } },
    { CommandKind::EnvelopeRoute, [] (VoiceBank& b) { b.setEnvRouteAmount (3, ModTarget::LfoBRate, -2.0f); },
      [] (const VoiceBank& b) { return VoiceBankProbe::getRouting (b).getEnvRouteAmount (3, ModTarget::LfoBRate) == -1.0f && VoiceBankProbe::getRouting (b).isEnvRouteOn(); } },
};
} // namespace

// Every case gets a fresh bank, so no command leaks into the next check.
TEST (CommandRing, EveryCommandKindReachesTheBank)
{
    // Bits 0 to 30 stand for the 31 kinds. all() fails if the table misses a kind or repeats one
    // in place of another.
    std::bitset<31> covered;
    for (const auto& c : kKindCases)
    {
        auto bank = test::makeBank();
        c.send (*bank);
        test::renderBank (*bank, test::kBankBlock);
        EXPECT_TRUE (c.check (*bank)) << "kind " << static_cast<int> (c.kind);
        EXPECT_EQ (bank->getDroppedCommands(), 0u);
        covered.set (static_cast<size_t> (c.kind));
    }
    EXPECT_TRUE (covered.all());

    // Kinds above 30 are ignored.
    auto bank = test::makeBank();
    // Kind 31 fits in the ring, so the push succeeds. Draining it starts nothing.
    Command unknown;
    unknown.kind = static_cast<CommandKind> (31);
    EXPECT_TRUE (bank->pushCommand (unknown));
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_FALSE (bank->hasActiveVoices());
}

TEST (CommandRing, FieldMasksChangeOnlyTheirOwnFields)
{
    auto bank = test::makeBank();
    // Four separate commands, each touching its own field. Cutoff and resonance leave the filter
    // mix at 1 and the type at LowPass.
    bank->setFilterCutoff (800.0f);
    bank->setFilterResonance (2.0f);
    bank->setDistortionDrive (4.0f);
    bank->setDistortionEnabled (false);
    bank->drainCommands();
    const auto& v = VoiceBankProbe::getVoice (*bank, 3);
    EXPECT_EQ (v.getFilterCutoff(), 800.0f);
    EXPECT_EQ (v.getFilterResonance(), 2.0f);
    EXPECT_EQ (v.getFilterMix(), 1.0f);
    EXPECT_EQ (v.getFilter().type, FilterType::LowPass);
    EXPECT_EQ (v.getDistortionDrive(), 4.0f) << "the enable command leaves the drive alone";
    EXPECT_FALSE (v.isDistortionEnabled());
    EXPECT_FALSE (VoiceBankProbe::getMixStages (*bank).isDistortionEnabled());

    // mask is the distortion command's field mask, and enabledAfter is the state the voice should
    // have after it drains.
    struct MaskCase
    {
        std::uint8_t mask;
        bool enabledAfter;
    };
    // 48 (present, on), 16 (present, off), 32 (a value without presence: ignored).
    for (const auto& c : { MaskCase { 48, true }, MaskCase { 16, false }, MaskCase { 32, false } })
    {
        // Every case carries a drive of 0.1, but no mask here has the drive's bit, so the drive
        // stays 4. Mask 32 leaves the voice disabled because the previous case, 16, turned it off
        // and 32 is ignored.
        Command raw;
        raw.kind = CommandKind::Distortion;
        raw.payload.distortion.fieldMask = c.mask;
        raw.payload.distortion.drive = 0.1f;
        ASSERT_TRUE (bank->pushCommand (raw));
        bank->drainCommands();
        EXPECT_EQ (v.isDistortionEnabled(), c.enabledAfter) << "mask " << int (c.mask);
        EXPECT_EQ (v.getDistortionDrive(), 4.0f);
    }
}

TEST (CommandRing, AnInvalidEffectOrderWritesAndCountsNothing)
{
    // A valid order is a permutation of the three stages. A repeated stage, a value of 3 or a null
    // pointer is refused.
    EXPECT_TRUE (VoiceBank::isEffectOrder (std::array { FxStage::Filter, FxStage::VoiceSum, FxStage::Distortion }.data()));
    EXPECT_FALSE (VoiceBank::isEffectOrder (std::array { FxStage::Filter, FxStage::Filter, FxStage::VoiceSum }.data()));
    EXPECT_FALSE (VoiceBank::isEffectOrder (std::array { FxStage::Filter, FxStage::Distortion, static_cast<FxStage> (3) }.data()));
    EXPECT_FALSE (VoiceBank::isEffectOrder (nullptr));

    auto bank = test::makeBank();
    // Leaves exactly one free slot in the ring.
    for (int i = 0; i < VoiceBank::kRingSize - 1; ++i)
        bank->setSlop (1.0f);
    // The duplicate order is refused before the ring, so it takes no slot and counts no drop.
    bank->setEffectOrder (FxStage::Filter, FxStage::Filter, FxStage::VoiceSum);
    EXPECT_EQ (bank->getDroppedCommands(), 0u) << "refused before the ring: not a drop";
    // The valid order now finds the ring full and is dropped, so the count reaches 1.
    bank->setEffectOrder (FxStage::Filter, FxStage::Distortion, FxStage::VoiceSum);
    EXPECT_EQ (bank->getDroppedCommands(), 1u);
    bank->drainCommands();
    // The order after draining is Distortion, Filter, VoiceSum, which neither call asked for, so
    // neither the refused command nor the dropped one changed it.
    EXPECT_EQ (VoiceBankProbe::getStageOrder (*bank), (std::array { FxStage::Distortion, FxStage::Filter, FxStage::VoiceSum }));
}

TEST (CommandRing, OscillatorCommandsReachTheSubVoiceOnlyForOscillatorOne)
{
    auto bank = test::makeBank();
    bank->setOscWaveform (OscId::Osc2, WaveformType::Sawtooth);
    bank->setOscShape (OscId::Osc1, 0.9f);
    // An id of 2 is neither Osc1 nor Osc2. The checks below show that oscillator 2 keeps the
    // Sawtooth set just before.
    bank->setOscillator (static_cast<OscId> (2), WaveformType::Square, OscFoot::Double, 1.0f, 0.1f);
    // Arguments: waveform, footage, level 0.5 and shape 0.3. The sub voice takes only the waveform
    // and the shape.
    bank->setOscillator (OscId::Osc1, WaveformType::Sine, OscFoot::Double, 0.5f, 0.3f);
    bank->drainCommands();
    // The first and the last voice, to show the command reached the whole bank.
    for (int v : { 0, 31 })
    {
        EXPECT_EQ (VoiceBankProbe::getVoice (*bank, v).getOscillator (OscId::Osc2).getWaveform(), WaveformType::Sawtooth);
        EXPECT_EQ (VoiceBankProbe::getVoice (*bank, v).getOscillator (OscId::Osc1).getWaveform(), WaveformType::Sine);
        EXPECT_EQ (VoiceBankProbe::getVoice (*bank, v).getOscFoot (OscId::Osc1), OscFoot::Double);
        EXPECT_EQ (VoiceBankProbe::getVoice (*bank, v).getOscLevel (OscId::Osc1), 0.5f);
    }
    const auto& sub = VoiceBankProbe::getSubVoice (*bank);
    EXPECT_NE (sub.getOscillator (OscId::Osc2).getWaveform(), WaveformType::Sawtooth) << "oscillator 2 never reaches the sub voice";
    EXPECT_EQ (sub.getOscillator (OscId::Osc1).getWaveform(), WaveformType::Sine);
    EXPECT_EQ (sub.getOscillator (OscId::Osc1).getTargetShape(), 0.3f);
    EXPECT_EQ (sub.getOscFoot (OscId::Osc1), OscFoot::Unity) << "footage and level stay the voices' own";
    EXPECT_EQ (sub.getOscLevel (OscId::Osc1), 1.0f);
}

TEST (CommandRing, SubOscillatorCommandsStartAndReleaseTheSubVoice)
{
    auto bank = test::makeBank();
    bank->enableSubOscillator (true, 110.0f);
    bank->drainCommands();
    // The sub voice sounds at half the given frequency: 110 Hz gives 55 Hz, an octave below.
    EXPECT_NEAR (VoiceBankProbe::getSubVoice (*bank).getEffectiveFrequency(), 55.0f, 1e-4f);
    EXPECT_TRUE (bank->hasActiveVoices());
    // Disabling the sub oscillator releases the sub voice rather than silencing it outright.
    bank->enableSubOscillator (false, 0.0f);
    bank->drainCommands();
    EXPECT_TRUE (VoiceBankProbe::getSubVoice (*bank).isReleasing());
    EXPECT_FALSE (VoiceBankProbe::isSubOscillatorEnabled (*bank));
}

TEST (CommandRing, PlainStoreSettingsAreClampedAndReadPerBlock)
{
    auto bank = test::makeBank();
    struct Case
    {
        int requested, stored;
    };
    // setMaxVoices is a plain store, read back at once without a drain, and clamped to 1 through
    // 32: 0 and -3 give 1, and 40 gives 32.
    for (const auto& c : { Case { 0, 1 }, Case { -3, 1 }, Case { 5, 5 }, Case { 40, 32 } })
    {
        bank->setMaxVoices (c.requested);
        EXPECT_EQ (bank->getMaxVoices(), c.stored);
    }
    // The tempo is read once per block, so a render is needed before both LFOs see 60 BPM.
    bank->setTempoBpm (60.0f);
    test::renderBank (*bank, test::kBankBlock);
    EXPECT_EQ (VoiceBankProbe::getRouting (*bank).getLfo (LfoId::A).getTempoBpm(), 60.0f);
    EXPECT_EQ (VoiceBankProbe::getRouting (*bank).getLfo (LfoId::B).getTempoBpm(), 60.0f);
}

//==============================================================================
TEST (LiveReaders, FirstActiveVoiceStateAndTheSnapshot)
{
    auto bank = test::makeBank();
    // Preset to 5 so the call below can be seen to overwrite them with 0 while no voice is active.
    std::atomic<float> level { 5.0f };
    std::atomic<int> stage { 5 };
    bank->updateLiveEnvelopeState (ModTarget::Amplitude, level, stage);
    EXPECT_EQ (level.load(), 0.0f);
    EXPECT_EQ (stage.load(), 0);
    EXPECT_EQ (bank->getFirstActiveEnvelopeStage (ModTarget::Amplitude), 0);
    EXPECT_FALSE (bank->consumeLiveEnvelopeTrigger (ModTarget::Amplitude));

    VoiceBank::LiveSnapshot snapshot;
    // With no voice active, populateLiveSnapshot leaves the caller's fields as they were, so this
    // 0.77 survives.
    snapshot.envLevel[4] = 0.77f;
    bank->populateLiveSnapshot (snapshot);
    EXPECT_FALSE (snapshot.voiceActive);
    EXPECT_EQ (snapshot.envLevel[4], 0.77f) << "no voice: the caller's values stay";

    // A 1 ms attack with no decay reaches the sustain of 0.6 well within the 50 ms rendered. The
    // amplitude envelope is in Sustain by then too.
    bank->setModEnvelope (ModTarget::Cutoff, 0.001f, 0.0f, 0.6f, 0.1f);
    bank->setModDepth (ModTarget::Cutoff, 0.5f);
    bank->noteOn (440.0f, 0.8f, 0.0f);
    test::renderBank (*bank, test::seconds (0.05));
    EXPECT_EQ (bank->getFirstActiveEnvelopeStage (ModTarget::Amplitude), static_cast<int> (EnvelopeStage::Sustain));
    EXPECT_NEAR (bank->getFirstActiveEnvelopeLevel (ModTarget::Cutoff), 0.6f, 1e-4f);
    EXPECT_EQ (bank->getFirstActiveModDepth (ModTarget::Cutoff), 0.5f);
    // Writes the first active voice's Cutoff envelope level into the atomic.
    bank->updateLiveEnvelopeState (ModTarget::Cutoff, level, stage);
    EXPECT_NEAR (level.load(), 0.6f, 1e-4f);

    // Index 4 carries the Cutoff values set above, and index 1 the amplitude stage. Each reports a
    // trigger from the note-on.
    bank->populateLiveSnapshot (snapshot);
    EXPECT_TRUE (snapshot.voiceActive);
    EXPECT_TRUE (snapshot.envTriggered[1]);
    EXPECT_TRUE (snapshot.envTriggered[4]);
    EXPECT_NEAR (snapshot.envLevel[4], 0.6f, 1e-4f);
    EXPECT_EQ (snapshot.modDepth[4], 0.5f);
    EXPECT_EQ (snapshot.envStage[1], static_cast<int> (EnvelopeStage::Sustain));
    // Filling the snapshot cleared the amplitude trigger, so consuming it now finds nothing.
    EXPECT_FALSE (bank->consumeLiveEnvelopeTrigger (ModTarget::Amplitude)) << "the snapshot consumed it";

    // A new trigger is left on the voice while the snapshot still shows the previous one.
    VoiceBankProbe::getVoice (*bank, 0).noteOn (440.0f, 0.8f, true, 0.0f);
    bank->populateLiveSnapshot (snapshot);
    EXPECT_TRUE (snapshot.envTriggered[1]);
    // The trigger from the direct noteOn is still on the voice after the snapshot. It can be
    // consumed exactly once.
    EXPECT_TRUE (bank->consumeLiveEnvelopeTrigger (ModTarget::Amplitude));
    EXPECT_FALSE (bank->consumeLiveEnvelopeTrigger (ModTarget::Amplitude));
}

} // namespace mup::dsp
