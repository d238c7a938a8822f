// A preset's effects part reaching the rack: units, the cleaned rack order, the empty rack, the
// voice bank's own reverb kept off, the standard effects written into a preset, and the standard
// effects falling asleep once they have rung out.
#include "EngineTestSupport.h"
#include "synth/FxChain.h"

#include <gtest/gtest.h>

using mup::SynthCore;

namespace mup::test
{
using mup::dsp::MixFx;

namespace
{
std::vector<MixFx> requestedChain (const SynthCore& s)
{
    MixFx out[mup::dsp::FxRack::kMaxChain] {};
    const int n = s.fx.chain (out);
    return { out, out + n };
}

std::vector<MixFx> runningChain (const SynthCore& s)
{
    MixFx out[mup::dsp::FxRack::kMaxChain] {};
    const int n = s.fx.processingList (out);
    return { out, out + n };
}
} // namespace

TEST (FxChain, EveryEffectTakesThePresetValuesWithChorusDepthInSeconds)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    p.reverb_enabled = true;
    p.reverb_mix = 0.3f;
    p.reverb_decay = 4.0f;
    p.reverb_size = 0.8f;
    p.reverb_pre_delay = 35.0f;
    p.reverb_damping = 6000.0f;
    p.reverb_low_cut = 200.0f;
    p.delay_time = 0.5f;
    p.delay_feedback = 0.7f;
    p.delay_tone = 4000.0f;
    p.delay_mix = 0.2f;
    p.delay_ping_pong = false;
    p.analog_time = 0.33f;
    p.analog_feedback = 0.4f;
    p.analog_warmth = 0.9f;
    p.analog_wobble = 0.1f;
    p.analog_mix = 0.6f;
    p.chorus_rate = 1.5f;
    p.chorus_depth = 2.5f;
    p.chorus_voices = 4;
    p.chorus_width = 0.25f;
    p.chorus_mix = 0.45f;
    p.fx_rack = { 0, 1, 2, 3 };
    mup::chords::applyFxChain (*s, p);
    renderSynth (*s, kBlock);

    const auto& reverb = s->fx.reverb();
    EXPECT_FLOAT_EQ (reverb.getMix(), 0.3f);
    EXPECT_FLOAT_EQ (reverb.getDecay(), 4.0f);
    EXPECT_FLOAT_EQ (reverb.getSize(), 0.8f);
    EXPECT_FLOAT_EQ (reverb.getPreDelayMs(), 35.0f) << "the pre-delay stays in milliseconds";
    EXPECT_FLOAT_EQ (reverb.getDamping(), 6000.0f);
    EXPECT_FLOAT_EQ (reverb.getLowCut(), 200.0f);
    EXPECT_TRUE (reverb.isEnabled());

    const auto& delay = s->fx.digitalDelay();
    EXPECT_FLOAT_EQ (delay.getTime(), 0.5f);
    EXPECT_FLOAT_EQ (delay.getFeedback(), 0.7f);
    EXPECT_FLOAT_EQ (delay.getTone(), 4000.0f);
    EXPECT_FLOAT_EQ (delay.getMix(), 0.2f);
    EXPECT_FALSE (delay.getPingPong());

    const auto& analog = s->fx.analogDelay();
    EXPECT_FLOAT_EQ (analog.getTime(), 0.33f);
    EXPECT_FLOAT_EQ (analog.getFeedback(), 0.4f);
    EXPECT_FLOAT_EQ (analog.getWarmth(), 0.9f);
    EXPECT_FLOAT_EQ (analog.getWobble(), 0.1f);
    EXPECT_FLOAT_EQ (analog.getMix(), 0.6f);

    const auto& chorus = s->fx.chorus();
    EXPECT_FLOAT_EQ (chorus.getRate(), 1.5f);
    EXPECT_FLOAT_EQ (chorus.getDepth(), 0.0025f);
    EXPECT_EQ (chorus.getVoices(), 4);
    EXPECT_FLOAT_EQ (chorus.getWidth(), 0.25f);
    EXPECT_FLOAT_EQ (chorus.getMix(), 0.45f);

    const auto& own = VoiceBankProbe::getReverb (s->bank);
    EXPECT_FALSE (own.isEnabled()) << "the voice bank's reverb stays off";
    EXPECT_FLOAT_EQ (own.getMix(), 0.3f);
    EXPECT_FLOAT_EQ (own.getDecay(), 4.0f);
}

TEST (FxChain, RackListIsCleanedOfRepeatsAndUnknownEffects)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    p.fx_rack = { 2, 2, 7, 0 };
    mup::chords::applyFxChain (*s, p);
    EXPECT_EQ (requestedChain (*s), (std::vector<MixFx> { MixFx::AnalogDelay, MixFx::Reverb }));
    renderSynth (*s, kBlock);
    EXPECT_EQ (runningChain (*s), (std::vector<MixFx> { MixFx::AnalogDelay, MixFx::Reverb }));
}

TEST (FxChain, EmptyRackFadesEveryEffectOutAndPassesTheSignalUntouched)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    mup::chords::applyFxChain (*s, p);
    const std::vector<int> chord { 72, 76, 79 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    renderSynth (*s, 20 * kBlock);

    p.fx_rack.clear();
    mup::chords::applyFxChain (*s, p);
    EXPECT_TRUE (requestedChain (*s).empty());
    renderSynth (*s, 10 * kBlock); // longer than the 30 ms fade-outs
    EXPECT_FALSE (s->fx.isActive());

    renderSynth (*s, kBlock);
    std::vector<float> preL (kBlock), preR (kBlock), postL (kBlock), postR (kBlock);
    s->copyOutput (preL.data(), preR.data(), kBlock, true);
    s->copyOutput (postL.data(), postR.data(), kBlock, false);
    EXPECT_GT (rms (preL), 0.01);
    EXPECT_EQ (preL, postL);
    EXPECT_EQ (preR, postR);
}

TEST (FxChain, DefaultEffectsSetTheStandardRackAndLeaveTheFreeDelayTimeAlone)
{
    auto p = mup::makeInitPreset();
    p.delay_time = 0.9f;
    p.name = "Mine";
    p.volume = 0.3f;
    p.osc[1].level = 0.6f;
    const auto before = p;
    mup::chords::setDefaultFx (p);

    EXPECT_EQ (p.fx_rack, (std::vector<int> { 3, 2, 0 }));
    EXPECT_FLOAT_EQ (p.delay_time, 0.9f);
    EXPECT_TRUE (p.delay_sync);
    EXPECT_EQ (p.delay_division, 2);
    EXPECT_TRUE (p.reverb_enabled);
    EXPECT_FLOAT_EQ (p.reverb_size, 0.4f);
    EXPECT_FLOAT_EQ (p.analog_mix, 0.35f);
    EXPECT_FLOAT_EQ (p.chorus_depth, 2.7f);
    EXPECT_EQ (p.chorus_voices, 4);

    EXPECT_EQ (p.name, before.name);
    EXPECT_EQ (p.osc, before.osc);
    EXPECT_FLOAT_EQ (p.volume, before.volume);
    EXPECT_EQ (p.adsr, before.adsr);
    EXPECT_EQ (p.lfo, before.lfo);
    EXPECT_EQ (p.adsr_route, before.adsr_route);
}

TEST (FxChain, DefaultEffectsAreHeardOnTheSynthesizer)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    mup::chords::applyFxChain (*s, p);
    const std::vector<int> chord { 72, 76, 79 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    renderSynth (*s, 10 * kBlock);
    s->releaseAll();
    renderSynth (*s, 40 * kBlock); // the voices have died away by now

    std::vector<float> dryL (kBlock), dryR (kBlock), wetL (kBlock), wetR (kBlock);
    s->copyOutput (dryL.data(), dryR.data(), kBlock, true);
    s->copyOutput (wetL.data(), wetR.data(), kBlock, false);
    EXPECT_LT (rms (dryL), 1e-4);
    EXPECT_GT (rms (wetL), 1e-3) << "the delays and the reverb still ring";
    EXPECT_NE (wetL, wetR) << "ping-pong, chorus width and reverb spread the sound";
}

TEST (FxChain, TheStandardEffectsSleepOnceTheyHaveRungOutAndWakeForTheNextChord)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    mup::chords::applyFxChain (*s, p);
    const std::vector<int> chord { 60, 64, 67 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    renderSynth (*s, static_cast<int> (0.5 * kRate));
    s->releaseAll();

    // The reverb, the analog delay's repeats and its hiss fall below -120 dB within half a minute.
    int blocks = 0;
    for (; blocks < static_cast<int> (30 * kRate) / kBlock && ! s->fx.isAsleep(); ++blocks)
        renderSynth (*s, kBlock);
    ASSERT_TRUE (s->fx.isAsleep());
    EXPECT_GT (blocks * kBlock, static_cast<int> (2 * kRate)) << "not before the tail has gone";

    const auto idle = renderSynth (*s, static_cast<int> (kRate));
    EXPECT_TRUE (s->fx.isAsleep());
    EXPECT_EQ (peak (idle.left), 0.0) << "an idle synthesizer gives exact silence";
    EXPECT_EQ (peak (idle.right), 0.0);

    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    const auto next = renderSynth (*s, static_cast<int> (0.3 * kRate));
    EXPECT_FALSE (s->fx.isAsleep());
    EXPECT_GT (rms (next.left), 0.01);
}

} // namespace mup::test
