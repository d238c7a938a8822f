// A preset's effects part reaching the rack: units, the cleaned rack order, the empty rack, the
// voice bank's own reverb kept off, the standard effects written into a preset, the analog delay of
// the standard effects hissing on after the sound, and the others falling asleep once they have
// rung out.
#include "EngineTestSupport.h"
#include "synth/FxChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using mup::SynthCore;

namespace mup::test
{
using mup::dsp::MixFx;

namespace
{
// Copies the rack's requested effect order into an array sized by kMaxChain and returns only the n
// entries the rack reports, so unused slots never take part in a comparison.
std::vector<MixFx> requestedChain (const SynthCore& s)
{
    MixFx out[mup::dsp::FxRack::kMaxChain] {};
    const int n = s.fx.chain (out);
    return { out, out + n };
}

// Reads the list the rack is actually processing rather than the one it was asked for; the tests
// read it only after a render, once a requested order has had a block to reach the rack.
std::vector<MixFx> runningChain (const SynthCore& s)
{
    MixFx out[mup::dsp::FxRack::kMaxChain] {};
    const int n = s.fx.processingList (out);
    return { out, out + n };
}
} // namespace

// Every preset field gets a distinct value, so a field sent to the wrong effect or setter shows
// up. The chorus depth of 2.5 must arrive as 0.0025, a factor of 1/1000, while the reverb
// pre-delay must keep the 35 it was given.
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
    // Rack entries are effect indices, and {0, 1, 2, 3} puts all four effects in the chain; the
    // cleaning test below shows that 0 maps to Reverb and 2 to AnalogDelay.
    p.fx_rack = { 0, 1, 2, 3 };
    mup::chords::applyFxChain (*s, p);
    // One block is rendered before anything is read back, so the checks see the values the effects
    // hold after a render pass, not only what applyFxChain stored.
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

    // The voice bank's own reverb still follows the preset's mix and decay (0.3 and 4.0), but its
    // enabled flag must stay false while the rack's reverb is enabled.
    const auto& own = VoiceBankProbe::getReverb (s->bank);
    EXPECT_FALSE (own.isEnabled()) << "the voice bank's reverb stays off";
    EXPECT_FLOAT_EQ (own.getMix(), 0.3f);
    EXPECT_FLOAT_EQ (own.getDecay(), 4.0f);
}

// Input {2, 2, 7, 0}: the repeated 2 is dropped and 7, which names no effect, is dropped too. That
// leaves AnalogDelay then Reverb in the order given, and the rack must still run exactly that list
// after a block.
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

// Twenty blocks of a chord through the standard effects first fill every effect with signal, so
// clearing the rack afterwards has real tails to fade. Once the rack reports itself inactive, the
// taps before and after the effects must match sample for sample.
TEST (FxChain, EmptyRackFadesEveryEffectOutAndPassesTheSignalUntouched)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    mup::chords::applyFxChain (*s, p);
    const std::vector<int> chord { 72, 76, 79 };
    // The arguments are the notes, one velocity per note, the same notes again, legato off and
    // retrigger on, as in every chord played in these tests.
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    renderSynth (*s, 20 * kBlock);

    p.fx_rack.clear();
    mup::chords::applyFxChain (*s, p);
    EXPECT_TRUE (requestedChain (*s).empty());
    renderSynth (*s, 10 * kBlock); // longer than the 30 ms fade-outs
    EXPECT_FALSE (s->fx.isActive());

    // One more block after the rack has gone inactive, so both taps hold only samples rendered
    // with no effect running; the RMS check on the pre tap shows they are not just two silences.
    renderSynth (*s, kBlock);
    std::vector<float> preL (kBlock), preR (kBlock), postL (kBlock), postR (kBlock);
    // The last argument chooses the tap: true reads the signal before the effects, false the
    // signal after them.
    s->copyOutput (preL.data(), preR.data(), kBlock, true);
    s->copyOutput (postL.data(), postR.data(), kBlock, false);
    EXPECT_GT (rms (preL), 0.01);
    EXPECT_EQ (preL, postL);
    EXPECT_EQ (preR, postR);
}

// setDefaultFx must change only effect fields. The rack becomes {3, 2, 0}, and delay_time keeps
// 0.9 while sync is switched on with division 2. Name, oscillators, volume, envelopes, LFOs and
// their routes must all equal the copy taken before the call.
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

// The chord is held for 10 blocks, released, and 40 more blocks are rendered. By then the
// pre-effects tap must be under 1e-4 RMS while the post-effects tap stays above 1e-3, so what
// remains comes only from effect tails.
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

// The standard effects have the analog delay on, and its hiss is part of their sound: the voices
// fall silent and the voice bank sleeps, but the rack runs on and the output keeps hissing.
TEST (FxChain, TheStandardEffectsKeepHissingLongAfterTheSound)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    ASSERT_TRUE (p.analog_enabled);
    mup::chords::applyFxChain (*s, p);
    const std::vector<int> chord { 60, 64, 67 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    // Half a second of chord, 0.5 times kRate samples, before the release.
    renderSynth (*s, static_cast<int> (0.5 * kRate));
    s->releaseAll();

    bool rackSlept = false;
    // Ten seconds in kBlock steps. The flag remembers a sleep at any block end, because a single
    // sleep anywhere in the ten seconds would contradict the hissing rack.
    for (int blocks = 0; blocks < static_cast<int> (10 * kRate) / kBlock; ++blocks)
    {
        renderSynth (*s, kBlock);
        rackSlept = rackSlept || s->fx.isAsleep();
    }
    // A further second, whose RMS must lie between 1e-5 and 1e-2: the lower bound proves the hiss
    // is there, the upper bound that it is only a faint hiss and not the chord.
    const auto later = renderSynth (*s, static_cast<int> (kRate));
    EXPECT_FALSE (rackSlept || s->fx.isAsleep());
    EXPECT_TRUE (s->bank.isAsleep()) << "the voices have long fallen silent";
    for (const auto* channel : { &later.left, &later.right })
    {
        EXPECT_GT (rms (*channel), 1.0e-5) << "the hiss, ten seconds after the sound";
        EXPECT_LT (rms (*channel), 1.0e-2);
    }
}

// Without the analog delay the standard effects ring out and then sleep.
TEST (FxChain, TheStandardEffectsWithoutTheAnalogDelaySleepOnceTheyHaveRungOutAndWakeForTheNextChord)
{
    auto s = makeSynth();
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    // Only the analog delay is switched off; the rest of the standard effects stay as setDefaultFx
    // set them.
    p.analog_enabled = false;
    mup::chords::applyFxChain (*s, p);
    const std::vector<int> chord { 60, 64, 67 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    renderSynth (*s, static_cast<int> (0.5 * kRate));
    s->releaseAll();

    // The reverb and the digital delay's repeats fall below -120 dB within half a minute.
    int blocks = 0;
    // The loop stops at the first block end where the rack sleeps, or after 30 s, and leaves in
    // blocks the number of blocks rendered.
    for (; blocks < static_cast<int> (30 * kRate) / kBlock && ! s->fx.isAsleep(); ++blocks)
        renderSynth (*s, kBlock);
    ASSERT_TRUE (s->fx.isAsleep());
    // A sleep that comes within 2 s of samples would fail here, so the rack cannot sleep while the
    // reverb and delay tails are still audible.
    EXPECT_GT (blocks * kBlock, static_cast<int> (2 * kRate)) << "not before the tail has gone";

    const auto idle = renderSynth (*s, static_cast<int> (kRate));
    EXPECT_TRUE (s->fx.isAsleep());
    // The peak must be exactly 0.0, not merely small: a sleeping rack writes true zeros.
    EXPECT_EQ (peak (idle.left), 0.0) << "an idle synthesizer gives exact silence";
    EXPECT_EQ (peak (idle.right), 0.0);

    // A new chord must wake the rack within 0.3 s and sound above 0.01 RMS.
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    const auto next = renderSynth (*s, static_cast<int> (0.3 * kRate));
    EXPECT_FALSE (s->fx.isAsleep());
    EXPECT_GT (rms (next.left), 0.01);
}

//==============================================================================
namespace
{
/** A change made while everything sleeps, before the next chord. */
struct IdleChange
{
    // Printed by PrintTo and used as the suffix of each instance's test name.
    const char* name;
    // Applied to both synths after the preset and before any chord; an empty function is skipped.
    std::function<void (SynthCore&)> setUp;
    // Called on both synths half a second into the silence, while the sleeping synth is asleep; an
    // empty function is skipped.
    std::function<void (SynthCore&)> whileAsleep;
};
// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo (const IdleChange& c, std::ostream* os) { *os << c.name; }

class FxChainIdle : public ::testing::TestWithParam<IdleChange>
{
};

// LFO A runs at 5.3 Hz to pitch and pan, and LFO B runs as a 0.7 Hz triangle to cutoff, both with
// retrigger off. The LFOs keep running across chords, so any phase the sleeping engine loses would
// show up as a difference in the next chord.
void movingLfos (SynthCore& s)
{
    SynthCore::LfoState a;
    a.rateHz = 5.3f;
    a.retrigger = false;
    s.setLfoParams (dsp::LfoId::A, a);
    SynthCore::LfoState b;
    b.waveform = dsp::LfoWaveform::Triangle;
    b.rateHz = 0.7f;
    b.retrigger = false;
    s.setLfoParams (dsp::LfoId::B, b);
    s.setLfoRoute (dsp::LfoId::A, dsp::ModTarget::Pitch, true);
    s.setLfoRoute (dsp::LfoId::A, dsp::ModTarget::Pan, true);
    s.setLfoRoute (dsp::LfoId::B, dsp::ModTarget::Cutoff, true);
}
} // namespace

// The whole engine idle: the voice bank and the rack both asleep, the limiter and the scope taps not
// looking at silence. A chord, its whole tail, the silence and the next chord must come out as from
// an engine that never sleeps (the rack may differ below -100 dB, as it does on its own). The
// standard effects without the analog delay, whose hiss would keep the rack awake.
TEST_P (FxChainIdle, AChordItsTailTheSilenceAndTheNextChordSoundAsIfNothingSlept)
{
    std::unique_ptr<SynthCore> synths[] { makeSynth(), makeSynth() };
    auto p = mup::makeInitPreset();
    mup::chords::setDefaultFx (p);
    p.analog_enabled = false;
    for (auto& s : synths)
    {
        mup::chords::applyFxChain (*s, p);
        if (GetParam().setUp)
            GetParam().setUp (*s);
    }
    auto& sleeping = *synths[0];
    // synths[1] may never sleep, in the bank or in the rack, and serves as the reference that
    // synths[0] is compared against.
    synths[1]->bank.setSleepAllowed (false);
    synths[1]->fx.setSleepAllowed (false);

    const std::vector<int> first { 60, 64, 67 }, second { 62, 65, 69 };
    // out[i] collects every sample synth i renders, in order, across the whole test.
    Stereo out[2];
    // Renders the same number of samples on both synths and appends them, which keeps the two
    // outputs aligned sample for sample.
    const auto render = [&] (int samples) {
        for (int i = 0; i < 2; ++i)
        {
            const auto r = renderSynth (*synths[i], samples);
            out[i].left.insert (out[i].left.end(), r.left.begin(), r.left.end());
            out[i].right.insert (out[i].right.end(), r.right.begin(), r.right.end());
        }
    };
    for (auto& s : synths)
        s->playChordExplicit (first, { 0.9f, 0.9f, 0.9f }, first, false, true);
    render (static_cast<int> (0.5 * kRate));
    for (auto& s : synths)
        s->releaseAll();
    // Renders until the sleeping synth has both its rack and its bank asleep, capped at 30 s.
    for (int blocks = 0; blocks < static_cast<int> (30 * kRate) / kBlock && ! (sleeping.fx.isAsleep() && sleeping.bank.isAsleep()); ++blocks)
        render (kBlock);
    ASSERT_TRUE (sleeping.fx.isAsleep() && sleeping.bank.isAsleep()) << "the engine falls asleep once the tail has gone";
    // The first sample index rendered after the engine fell asleep; the exact-silence check starts
    // here.
    const auto asleepFrom = out[0].left.size();

    // Half a second asleep, then the change, then another half second, so the change lands in the
    // middle of the sleep.
    render (static_cast<int> (0.5 * kRate));
    for (auto& s : synths)
        if (GetParam().whileAsleep)
            GetParam().whileAsleep (*s);
    render (static_cast<int> (0.5 * kRate));

    // taps[i][0] is the pre-effects tap and taps[i][1] the post-effects tap. Each buffer holds 2 *
    // kScopeLength floats, left in the first half and right in the second.
    std::vector<float> taps[2][2];
    for (int i = 0; i < 2; ++i)
        for (bool preFx : { true, false })
        {
            auto& t = taps[i][preFx ? 0 : 1];
            t.assign (2 * SynthCore::kScopeLength, 0.0f);
            synths[i]->copyOutput (t.data(), t.data() + SynthCore::kScopeLength, SynthCore::kScopeLength, preFx);
        }

    for (auto& s : synths)
        s->playChordExplicit (second, { 0.9f, 0.9f, 0.9f }, second, false, true);
    render (static_cast<int> (1.0 * kRate));
    // The reference's last half second must sound above 0.01 RMS, so the comparison below is never
    // between two silences.
    EXPECT_GT (rms (std::vector<float> (out[1].left.end() - static_cast<int> (0.5 * kRate), out[1].left.end())), 0.01);

    // Largest absolute sample difference from index from to the end of a; b must be at least as
    // long as a.
    const auto largestDifference = [] (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0) {
        double d = 0.0;
        for (size_t i = from; i < a.size(); ++i)
            d = std::max (d, static_cast<double> (std::fabs (a[i] - b[i])));
        return d;
    };
    // 1e-5 is -100 dB below full scale.
    constexpr double kTolerance = 1.0e-5;
    EXPECT_LT (largestDifference (out[0].left, out[1].left), kTolerance);
    EXPECT_LT (largestDifference (out[0].right, out[1].right), kTolerance);
    // The window runs from the moment of sleep to one second before the end, which leaves out the
    // second chord and covers both half seconds of silence, including the one after the change.
    EXPECT_EQ (peak (std::vector<float> (out[0].left.begin() + static_cast<long> (asleepFrom), out[0].left.end() - static_cast<int> (kRate))), 0.0)
        << "asleep, the engine gives exact silence";
    EXPECT_LT (largestDifference (taps[0][0], taps[1][0]), kTolerance) << "the scope's tap before the effects";
    EXPECT_LT (largestDifference (taps[0][1], taps[1][1]), kTolerance) << "and after them";
}

// Six cases; every case but Nothing runs movingLfos as its setUp. The lambda names each instance
// by its name field, so a failure reads as, for example,
// Changes/FxChainIdle.AChordItsTailTheSilenceAndTheNextChordSoundAsIfNothingSlept/VolumeChanged.
INSTANTIATE_TEST_SUITE_P (
    Changes, FxChainIdle,
    ::testing::Values (IdleChange { "Nothing", {}, {} }, IdleChange { "LfosRunning", movingLfos, {} },
                       IdleChange { "VolumeChanged", movingLfos, [] (SynthCore& s) { s.setVolume (0.35f); } },
                       IdleChange { "QualityChanged", movingLfos, [] (SynthCore& s) { s.setAudioQuality (dsp::AudioQuality::Legacy); } },
                       IdleChange { "SubOscillatorSwitchedOn", movingLfos, [] (SynthCore& s) { s.setSubOscillatorEnabled (true); } },
                       IdleChange { "ReleaseAll", movingLfos, [] (SynthCore& s) { s.releaseAll(); } }),
    [] (const auto& test) { return std::string (test.param.name); });

} // namespace mup::test
