// Envelope sources: targets following a shared envelope, source modulation through targets 18..37,
// detaching, and the source taps and levels read by the voice bank.
#include "synth/dsp/Voice.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <memory>

namespace mup::dsp
{

namespace
{
using mup::test::kRate;

// A voice at the test rate with the filter and the distortion switched off, so the tests read only
// envelope and modulation state from it.
std::unique_ptr<Voice> makePlainVoice()
{
    auto v = std::make_unique<Voice>();
    v->setSampleRate (kRate);
    v->setFilterEnabled (false);
    v->setDistortionEnabled (false);
    return v;
}

void advance (Voice& v, int n)
{
    std::vector<float> out (static_cast<size_t> (n), 0.0f);
    // Renders in blocks of at most 64 samples, so per-block updates run once a block; n = 100
    // gives blocks of 64 and 36, and the output is thrown away.
    for (int i = 0; i < n; i += 64)
        v.render (out.data() + i, std::min (64, n - i));
}

void setSourceLfo (Voice& v, int source, int param, float value)
{
    // Every other target is zero, so each call also clears an offset that an earlier call put on
    // another source parameter.
    std::array<float, kNumModTargets> lfo {};
    lfo[static_cast<size_t> (envSourceTarget (source, param))] = value;
    v.setLfoMod (lfo.data());
}
} // namespace

TEST (EnvelopeSource, FollowingTargetsTakeShapeAndScaledDepth)
{
    auto v = makePlainVoice();
    // A follower's depth is its amount times the source depth, so cutoff gets 0.5 × 1 and pitch -1
    // × 1, and its envelope copies the source's times.
    v->setEnvelopeSource (0, 0.02f, 0.1f, 0.6f, 0.3f, 1.0f);
    v->setModSource (ModTarget::Cutoff, 0, 0.5f);
    v->setModSource (ModTarget::Pitch, 0, -1.0f);
    EXPECT_EQ (v->getModSource (ModTarget::Cutoff), 0);
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Cutoff), 0.5f);
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Pitch), -1.0f);
    const auto& env = v->getModEnvelope (ModTarget::Cutoff);
    EXPECT_FLOAT_EQ (env.getAttackTime(), 0.02f);
    EXPECT_FLOAT_EQ (env.getDecayTime(), 0.1f);
    EXPECT_FLOAT_EQ (env.getSustainLevel(), 0.6f);
    EXPECT_FLOAT_EQ (env.getReleaseTime(), 0.3f);

    // Changing the source changes every follower.
    v->setEnvelopeSource (0, 0.05f, 0.1f, 0.6f, 0.3f, -1.0f);
    // With the source depth now -1, the same amounts give 0.5 × -1 = -0.5 and -1 × -1 = 1.
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Cutoff), -0.5f);
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Pitch), 1.0f);
    EXPECT_FLOAT_EQ (v->getModEnvelope (ModTarget::Pitch).getAttackTime(), 0.05f);

    // Amounts and depths are limited.
    v->setModSource (ModTarget::Drive, 0, 3.0f);
    // An amount of 3 against depth -1 comes out at -1, inside the range -1 to 1.
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Drive), -1.0f);
    v->setEnvelopeSource (1, 0.01f, 0.0f, 1.0f, 0.1f, 5.0f);
    EXPECT_FLOAT_EQ (v->getEnvSource (1).depth, 1.0f);
}

TEST (EnvelopeSource, AssignmentsAreRefusedOrDetached)
{
    auto v = makePlainVoice();
    // Source -1, source 4, ModTarget::None and an out-of-range target number are all refused, and
    // cutoff keeps following source 1.
    v->setModSource (ModTarget::Cutoff, 1, 0.5f);
    v->setModSource (ModTarget::Cutoff, -1, 0.5f);
    EXPECT_EQ (v->getModSource (ModTarget::Cutoff), 1) << "a negative source is refused";
    v->setModSource (ModTarget::Cutoff, 4, 0.5f);
    v->setModSource (ModTarget::None, 1, 0.5f);
    v->setModSource (static_cast<ModTarget> (44), 1, 0.5f);
    EXPECT_EQ (v->getModSource (ModTarget::Cutoff), 1);
    EXPECT_EQ (v->getModSource (ModTarget::None), -1);

    // Any setter aimed at the target itself ends the following, whether it sets depth, envelope or
    // the amplitude release, and getModSource then reads -1.
    v->setModDepth (ModTarget::Cutoff, 0.2f);
    EXPECT_EQ (v->getModSource (ModTarget::Cutoff), -1) << "a direct setting detaches";
    v->setModSource (ModTarget::Resonance, 2, 1.0f);
    v->setModEnvelope (ModTarget::Resonance, 0.1f, 0.1f, 0.5f, 0.1f);
    EXPECT_EQ (v->getModSource (ModTarget::Resonance), -1);
    v->setModSource (ModTarget::Amplitude, 2, 1.0f);
    v->setReleaseTime (0.5f);
    EXPECT_EQ (v->getModSource (ModTarget::Amplitude), -1);

    // A detached target keeps its own settings when the source changes.
    v->setEnvelopeSource (1, 0.3f, 0.0f, 1.0f, 0.1f, 1.0f);
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Cutoff), 0.2f);
}

TEST (EnvelopeSource, AmplitudeFollowingASourceKeepsItsDepthPositive)
{
    auto v = makePlainVoice();
    v->setEnvelopeSource (3, 0.25f, 0.0f, 1.0f, 0.4f, -1.0f);
    // With a negative source depth the amplitude target gets depth 0, not 0.4 × -1, but its
    // envelope still takes the source's attack and release; a positive depth restores 0.4.
    v->setModSource (ModTarget::Amplitude, 3, 0.4f);
    EXPECT_EQ (v->getModDepth (ModTarget::Amplitude), 0.0f);
    EXPECT_FLOAT_EQ (v->getAmpEnvelope().getAttackTime(), 0.25f);
    EXPECT_FLOAT_EQ (v->getAmpEnvelope().getReleaseTime(), 0.4f);
    v->setEnvelopeSource (3, 0.25f, 0.0f, 1.0f, 0.4f, 1.0f);
    EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Amplitude), 0.4f);
}

TEST (EnvelopeSource, ModulatedSourceStretchesFollowersAndRestoresThem)
{
    struct Case
    {
        int param;
        float offset;
        float attack, decay, sustain, release, depth;
    };
    // Source 1: attack 0.01, decay 0.2, sustain 0.5, release 0.3, depth 0.8; cutoff follows at amount 1.
    const Case cases[] = {
        { 0, 1.0f, 0.04f, 0.2f, 0.5f, 0.3f, 0.8f }, // +1: four times as long
        { 0, 3.0f, 0.16f, 0.2f, 0.5f, 0.3f, 0.8f }, // at most sixteen times
        { 1, -0.5f, 0.01f, 0.1f, 0.5f, 0.3f, 0.8f },
        { 1, -3.0f, 0.01f, 0.0125f, 0.5f, 0.3f, 0.8f },
        { 2, 0.7f, 0.01f, 0.2f, 1.0f, 0.3f, 0.8f }, // sustain limited to 1
        { 3, 0.5f, 0.01f, 0.2f, 0.5f, 0.6f, 0.8f },
        { 4, -0.5f, 0.01f, 0.2f, 0.5f, 0.3f, 0.3f },
        { 4, 0.5f, 0.01f, 0.2f, 0.5f, 0.3f, 1.0f }, // depth limited to 1
    };
    // The expected times fit a scale of 4 to the power of the offset, held between 1/16 and 16:
    // attack 0.01 × 4 = 0.04, 4³ = 64 held at 16 gives 0.16, decay 0.2 × 0.5 = 0.1 or 0.2 / 16 =
    // 0.0125, and release 0.3 × 2 = 0.6. Sustain and depth add the offset and are held at 1, so
    // 0.5 + 0.7 gives 1 and 0.8 - 0.5 gives 0.3.
    for (const auto& c : cases)
    {
        auto v = makePlainVoice();
        v->setEnvelopeSource (1, 0.01f, 0.2f, 0.5f, 0.3f, 0.8f);
        v->setModSource (ModTarget::Cutoff, 1, 1.0f);
        v->noteOn (440.0f, 1.0f, true, 0.0f);
        setSourceLfo (*v, 1, c.param, c.offset);
        // One block is enough for the offset to reach both the source and its follower.
        advance (*v, 64);
        const auto& env = v->getModEnvelope (ModTarget::Cutoff);
        EXPECT_FLOAT_EQ (env.getAttackTime(), c.attack) << "param " << c.param << " offset " << c.offset;
        EXPECT_FLOAT_EQ (env.getDecayTime(), c.decay) << "param " << c.param << " offset " << c.offset;
        EXPECT_FLOAT_EQ (env.getSustainLevel(), c.sustain) << "param " << c.param << " offset " << c.offset;
        EXPECT_FLOAT_EQ (env.getReleaseTime(), c.release) << "param " << c.param << " offset " << c.offset;
        EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Cutoff), c.depth) << "param " << c.param << " offset " << c.offset;
        EXPECT_FLOAT_EQ (v->getSourceEnvelope (1).getAttackTime(), c.attack);

        // The block after the modulation ends restores the unmodulated shape exactly.
        setSourceLfo (*v, 1, c.param, 0.0f);
        advance (*v, 64);
        EXPECT_FLOAT_EQ (env.getAttackTime(), 0.01f);
        EXPECT_FLOAT_EQ (env.getDecayTime(), 0.2f);
        EXPECT_FLOAT_EQ (env.getSustainLevel(), 0.5f);
        EXPECT_FLOAT_EQ (env.getReleaseTime(), 0.3f);
        EXPECT_FLOAT_EQ (v->getModDepth (ModTarget::Cutoff), 0.8f);
    }
}

TEST (EnvelopeSource, TapsRunTheSourceEnvelopeWithTheNote)
{
    auto v = makePlainVoice();
    v->setEnvelopeSource (2, 0.001f, 0.0f, 0.5f, 0.05f, -0.5f);
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    EXPECT_EQ (v->getSourceLevel (2), 0.0f) << "not tapped";

    // Bit 2 of the mask is source 2.
    v->setSourceTaps (0b0100);
    EXPECT_TRUE (v->getSourceEnvelope (2).isActive()) << "tapped while held: starts at once";
    advance (*v, 4800);
    // 4800 samples are 0.1 s, past the 1 ms attack and the 2 ms that a zero decay still takes, so
    // the level is sustain times depth: 0.5 × -0.5 = -0.25.
    EXPECT_NEAR (v->getSourceLevel (2), 0.5f * -0.5f, 1e-4f);
    EXPECT_EQ (v->getSourceLevel (1), 0.0f);
    EXPECT_EQ (v->getSourceLevel (7), 0.0f);

    // Clearing the mask makes the envelope inactive at once and sets its level to 0.
    v->setSourceTaps (0);
    EXPECT_FALSE (v->getSourceEnvelope (2).isActive());
    EXPECT_EQ (v->getSourceLevel (2), 0.0f);

    // A tap added to a released voice waits for the next note.
    v->noteOff();
    v->setSourceTaps (0b0100);
    EXPECT_FALSE (v->getSourceEnvelope (2).isActive());
    v->noteOn (220.0f, 1.0f, true, 0.0f);
    EXPECT_TRUE (v->getSourceEnvelope (2).isActive());
    v->noteOff();
    EXPECT_TRUE (v->getSourceEnvelope (2).isReleasing());
}

TEST (EnvelopeSource, SourceParameterTargetsHaveEnvelopesTickedPerBlock)
{
    // An envelope on "source 0 sustain" (target 20) moves the source's sustain as it runs.
    auto v = makePlainVoice();
    v->setEnvelopeSource (0, 0.001f, 0.0f, 0.2f, 0.1f, 1.0f);
    v->setModSource (ModTarget::Cutoff, 0, 1.0f);
    // This target is source 0's sustain parameter, and its own envelope runs at depth 0.5.
    const auto sustainTarget = modTarget (envSourceTarget (0, 2));
    v->setModEnvelope (sustainTarget, 0.01f, 0.0f, 1.0f, 0.1f);
    v->setModDepth (sustainTarget, 0.5f);
    v->noteOn (440.0f, 1.0f, true, 0.0f);
    // 2400 samples are 50 ms, past the 10 ms attack and the 2 ms minimum decay, so the target
    // envelope sits at its sustain of 1.
    advance (*v, 2400);
    EXPECT_EQ (v->getEnvelopeStage (sustainTarget), EnvelopeStage::Sustain);
    advance (*v, 64);
    // The next block applies it: the source sustain becomes 0.2 + 1 × 0.5 = 0.7, and the cutoff
    // copies this because it follows at amount 1.
    EXPECT_FLOAT_EQ (v->getModEnvelope (ModTarget::Cutoff).getSustainLevel(), 0.7f);
}

} // namespace mup::dsp
