// Envelope: stage timings, the retrigger fade, one-shot release, inversion and the trigger flag.
#include "synth/dsp/Envelope.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using mup::dsp::Envelope;
using mup::dsp::EnvelopeStage;

namespace
{
using mup::test::kRate;

// The four stage settings are applied in the order the setters take them, and nothing is
// triggered.
std::unique_ptr<Envelope> makeEnvelope (float attack, float decay, float sustain, float release)
{
    auto env = std::make_unique<Envelope>();
    env->setSampleRate (kRate);
    env->setAttackTime (attack);
    env->setDecayTime (decay);
    env->setSustainLevel (sustain);
    env->setReleaseTime (release);
    return env;
}

/** Segment lengths are counted by summing a per-sample step in single precision; allow for its rounding. */
double lengthTolerance (int samples) { return 1.0 + samples * 1e-3; }

/** Ticks until the stage changes from `stage`; returns the number of ticks (the changing one included). */
int ticksWhileIn (Envelope& env, EnvelopeStage stage, int limit = 10'000'000)
{
    // The limit stops the loop when a stage never ends, and a count equal to the limit then means
    // the stage was still running.
    int n = 0;
    while (env.getStage() == stage && n < limit)
    {
        env.tick();
        ++n;
    }
    return n;
}
} // namespace

TEST (Envelope, StagesLastTheirTimes)
{
    struct Case
    {
        float attack, decay, sustain, release;
        int attackSamples, decaySamples, releaseSamples;
    };
    // Lengths are time × 48000: 0.01 s gives 480 samples and 0.0001 s rounds to 5. A release of
    // 0.001 s keeps its 48 samples, while any decay under 2 ms is raised to 96. The tolerance at
    // 480 samples is ±1.48.
    const Case cases[] = {
        { 0.01f, 0.1f, 0.5f, 0.2f, 480, 4800, 9600 },
        { 0.5f, 0.02f, 0.25f, 1.0f, 24000, 960, 48000 },
        { 0.0001f, 0.0f, 0.8f, 0.001f, 5, 96, 48 },     // a decay of 0 still takes 2 ms
        { 0.003f, 0.001f, 0.0f, 0.05f, 144, 96, 2400 }, // as does one below 2 ms
    };
    for (const auto& c : cases)
    {
        auto env = makeEnvelope (c.attack, c.decay, c.sustain, c.release);
        env->noteOn();
        ASSERT_EQ (env->getStage(), EnvelopeStage::Attack);
        EXPECT_NEAR (ticksWhileIn (*env, EnvelopeStage::Attack), c.attackSamples, lengthTolerance (c.attackSamples)) << "attack " << c.attack;
        EXPECT_FLOAT_EQ (env->getLevel(), 1.0f);
        EXPECT_NEAR (ticksWhileIn (*env, EnvelopeStage::Decay), c.decaySamples, lengthTolerance (c.decaySamples)) << "decay " << c.decay;
        EXPECT_NEAR (env->getLevel(), c.sustain, 1e-6f);
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (env->tick(), c.sustain, 1e-6f);

        env->noteOff();
        EXPECT_NEAR (ticksWhileIn (*env, EnvelopeStage::Release), c.releaseSamples, lengthTolerance (c.releaseSamples)) << "release " << c.release;
        EXPECT_FALSE (env->isActive());
        EXPECT_EQ (env->getLevel(), 0.0f);
    }
}

TEST (Envelope, SegmentsAreSmoothSteps)
{
    auto env = makeEnvelope (0.1f, 0.1f, 0.2f, 0.1f);
    env->noteOn();
    // Halfway in time is halfway in level, because the smooth step gives 0.5 at its midpoint: 2400
    // of the 4800 attack samples give 0.5.
    float level = 0.0f;
    for (int i = 0; i < 2400; ++i)
        level = env->tick();
    EXPECT_NEAR (level, 0.5f, 1e-3f) << "half way up the attack";
    // 2400 ticks finish the attack and 2400 more reach half the decay: 1 - 0.8 × 0.5 = 0.6.
    for (int i = 0; i < 2400 + 2400; ++i)
        level = env->tick();
    EXPECT_NEAR (level, 0.6f, 1e-3f) << "half way down from 1 to 0.2";
    // This finishes the decay and holds the sustain for a while, so the release starts from 0.2
    // and its midpoint is 0.1.
    for (int i = 0; i < 4800; ++i)
        env->tick();
    env->noteOff();
    for (int i = 0; i < 2400; ++i)
        level = env->tick();
    EXPECT_NEAR (level, 0.1f, 1e-3f) << "half way down the release";
}

TEST (Envelope, RetriggerFadesASoundingLevelFirst)
{
    struct Case
    {
        float startLevel;
        EnvelopeStage stageAfterNoteOn;
    };
    // A retrigger from 0.5 fades first, but one from 0.00005 counts as silent and starts the
    // attack at once from level 0.
    for (const auto& c : { Case { 0.5f, EnvelopeStage::Fade }, Case { 0.00005f, EnvelopeStage::Attack } })
    {
        auto env = makeEnvelope (1.0f, 0.0f, 1.0f, 0.25f);
        env->noteOn();
        while (env->getLevel() < c.startLevel)
            env->tick();
        const float reached = env->getLevel();

        env->noteOn();
        EXPECT_EQ (env->getStage(), c.stageAfterNoteOn) << "from level " << c.startLevel;
        if (c.stageAfterNoteOn != EnvelopeStage::Fade)
        {
            EXPECT_EQ (env->getLevel(), 0.0f);
            continue;
        }
        // A linear 10 ms fade to zero, then the attack starts from silence.
        for (int i = 1; i < 480; ++i)
            ASSERT_NEAR (env->tick(), reached * (1.0f - static_cast<float> (i) / 480.0f), 2e-3f) << "fade sample " << i;
        // 479 fade samples have been checked, so about one more tick ends the fade.
        EXPECT_NEAR (ticksWhileIn (*env, EnvelopeStage::Fade), 1, 1);
        EXPECT_EQ (env->getStage(), EnvelopeStage::Attack);
        EXPECT_EQ (env->getLevel(), 0.0f);
    }
}

TEST (Envelope, OneShotReleasesOnItsOwn)
{
    auto env = makeEnvelope (2.0f, 0.0f, 1.0f, 0.1f);
    env->setOneShotTime (0.7f);
    env->noteOn();
    // The one-shot time of 0.7 s is 33600 samples, within the 2 s attack, so the release starts
    // 0.35 of the way up.
    const int untilRelease = ticksWhileIn (*env, EnvelopeStage::Attack);
    EXPECT_NEAR (untilRelease, 33600, lengthTolerance (33600));
    EXPECT_EQ (env->getStage(), EnvelopeStage::Release);
    // The release starts from wherever the long attack had got to.
    EXPECT_NEAR (env->getLevel(), Envelope::smoothstep (0.35f), 2e-3f);
    // The release still lasts its full 0.1 s, which is 4800 samples, even though it starts below
    // 1.
    EXPECT_NEAR (ticksWhileIn (*env, EnvelopeStage::Release), 4800, lengthTolerance (4800));
}

TEST (Envelope, NoteOffReleasesFromAnyStage)
{
    auto env = makeEnvelope (0.05f, 0.0f, 1.0f, 0.1f);
    env->noteOn();
    for (int i = 0; i < 1200; ++i)
        env->tick();
    const float atAttack = env->getLevel();
    // 1200 samples are 25 ms into a 50 ms attack, and the level then falls through the fade.
    env->noteOn(); // into Fade
    for (int i = 0; i < 100; ++i)
        env->tick();
    ASSERT_EQ (env->getStage(), EnvelopeStage::Fade);
    const float inFade = env->getLevel();
    EXPECT_LT (inFade, atAttack);
    env->noteOff();
    EXPECT_EQ (env->getStage(), EnvelopeStage::Release);
    EXPECT_LT (env->tick(), inFade);

    env->noteOff(); // ignored while releasing
    EXPECT_EQ (env->getStage(), EnvelopeStage::Release);
    // After reset the envelope is Idle, and a note-off leaves it there.
    env->reset();
    env->noteOff();
    EXPECT_EQ (env->getStage(), EnvelopeStage::Idle);
}

TEST (Envelope, InvertedOutputAndSustainGlide)
{
    auto env = makeEnvelope (0.001f, 0.0f, 0.8f, 0.1f);
    // Inverted output is 1 minus the level.
    env->setInverted (true);
    EXPECT_EQ (env->tick(), 1.0f) << "idle reads 1 when inverted";
    env->noteOn();
    // 500 ticks pass the 48-sample attack and the 96-sample minimum decay, so the level is the
    // sustain of 0.8 and the output is 0.2.
    for (int i = 0; i < 500; ++i)
        env->tick();
    EXPECT_NEAR (env->getOutput(), 0.2f, 1e-6f);

    // The sustain level glides over 5 ms when changed during a note.
    env->setInverted (false);
    env->setSustainLevel (0.3f);
    float level = 0.0f;
    // 240 samples are the 5 ms time constant, so the glide covers 1 - e^-1 of the 0.5 gap: 0.8 -
    // 0.316 ≈ 0.484.
    for (int i = 0; i < 240; ++i)
        level = env->tick();
    EXPECT_NEAR (level, 0.8f - 0.5f * (1.0f - std::exp (-1.0f)), 0.01f);
}

TEST (Envelope, SettersClampAndTriggerIsConsumedOnce)
{
    // Out-of-range values are held: attack 0 becomes 0.0001, decay -1 becomes 0, sustain 2 becomes
    // 1, release 0 becomes 0.001, and a negative rate falls back to 48000.
    auto env = makeEnvelope (0.0f, -1.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ (env->getAttackTime(), 0.0001f);
    EXPECT_FLOAT_EQ (env->getDecayTime(), 0.0f);
    EXPECT_FLOAT_EQ (env->getSustainLevel(), 1.0f);
    EXPECT_FLOAT_EQ (env->getReleaseTime(), 0.001f);
    env->setSampleRate (-5.0f);
    EXPECT_FLOAT_EQ (env->getSampleRate(), 48000.0f);

    EXPECT_FALSE (env->consumeTrigger());
    // noteOn sets the trigger flag, and the first read clears it.
    env->noteOn();
    EXPECT_TRUE (env->consumeTrigger());
    EXPECT_FALSE (env->consumeTrigger());
}
