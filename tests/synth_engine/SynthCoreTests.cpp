// The synthesizer facade as the pages drive it: chords with the same-chord toggle, the note cap,
// key-tracked cutoff, the sub oscillator, the scopes, tempo, voice limits, volume and mute, and a
// render path that allocates nothing.
#include "EngineTestSupport.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using mup::RenderHook;
using mup::SynthCore;

namespace mup::test
{
using mup::dsp::FxRack;
using mup::dsp::LfoId;
using mup::dsp::MixFx;
using mup::dsp::ModTarget;
using mup::dsp::OscId;
using mup::dsp::PlaybackMode;
using mup::dsp::VoiceBank;

namespace
{
// Counts voices that are active and not releasing, that is notes still held, across every one of
// the kNumVoices slots whatever the bank's voice limit.
int heldVoices (const VoiceBank& bank)
{
    int n = 0;
    for (int i = 0; i < VoiceBank::kNumVoices; ++i)
        n += VoiceBankProbe::getVoice (bank, i).isActive() && ! VoiceBankProbe::getVoice (bank, i).isReleasing() ? 1 : 0;
    return n;
}

// True when a held voice's effective frequency lies within 0.5 Hz of hz; releasing voices are
// skipped, so a chord that has been let go cannot satisfy it.
bool hasVoiceAt (const VoiceBank& bank, float hz)
{
    for (int i = 0; i < VoiceBank::kNumVoices; ++i)
        if (VoiceBankProbe::getVoice (bank, i).isActive() && ! VoiceBankProbe::getVoice (bank, i).isReleasing()
            && std::fabs (VoiceBankProbe::getVoice (bank, i).getEffectiveFrequency() - hz) < 0.5f)
            return true;
    return false;
}

// Plays the notes at velocity 0.8 each, passing the notes again as the third argument.
void play (SynthCore& s, const std::vector<int>& notes, bool legato = false, bool retrigger = true)
{
    s.playChordExplicit (notes, std::vector<float> (notes.size(), 0.8f), notes, legato, retrigger);
}

const std::vector<int> kCMajor { 60, 64, 67 };
const std::vector<int> kCMajorInversion { 64, 67, 72 }; // same pitch classes, another octave
} // namespace

//==============================================================================
struct ToggleCase
{
    PlaybackMode mode;
    bool legato;
    bool retrigger;
    // Whether the second chord, with the same pitch classes as the first, releases everything
    // instead of sounding.
    bool togglesOff;
};

// Each case changes one condition from the first, toggling one. The second chord shares kCMajor's
// pitch classes in another octave, so the toggle is found by pitch class, not by exact notes. In
// the non-toggling cases the second chord takes over, and its 72 must be held.
TEST (SynthCoreChords, SameChordTogglesOffOnlyInToggleModeWithoutLegatoAndWithRetrigger)
{
    const ToggleCase cases[] {
        { PlaybackMode::Toggle, false, true, true },
        { PlaybackMode::Hold, false, true, false },
        { PlaybackMode::Toggle, true, true, false },
        { PlaybackMode::Toggle, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "mode " << static_cast<int> (c.mode) << " legato " << c.legato
                                           << " retrigger " << c.retrigger);
        auto s = makeSynth();
        // With the limit off the voice count depends only on the chord, not on the bank's limit of
        // four or five.
        s->setLimitPolyphony (false);
        s->setPlaybackMode (c.mode);
        play (*s, kCMajor, c.legato, c.retrigger);
        renderSynth (*s, kBlock);
        ASSERT_EQ (heldVoices (s->bank), 3);

        play (*s, kCMajorInversion, c.legato, c.retrigger);
        renderSynth (*s, kBlock);
        if (c.togglesOff)
        {
            EXPECT_EQ (heldVoices (s->bank), 0) << "the repeated chord releases everything and plays nothing";
            // The toggle also empties noteHistory, which is why a third click of the same chord
            // plays instead of toggling again.
            EXPECT_TRUE (s->noteHistory.empty());

            play (*s, kCMajorInversion, c.legato, c.retrigger);
            renderSynth (*s, kBlock);
            EXPECT_EQ (heldVoices (s->bank), 3) << "the third click plays again";
            EXPECT_TRUE (hasVoiceAt (s->bank, noteHz (72)));
        }
        else
        {
            EXPECT_EQ (heldVoices (s->bank), 3);
            EXPECT_TRUE (hasVoiceAt (s->bank, noteHz (72)));
        }
    }
}

// Toggle is set again while Toggle is already the mode; the expectation is that this call alone
// releases the held chord and clears the history.
TEST (SynthCoreChords, PlaybackModeChangeReleasesAndForgetsTheChord)
{
    auto s = makeSynth();
    s->setPlaybackMode (PlaybackMode::Toggle);
    play (*s, kCMajor);
    renderSynth (*s, kBlock);
    s->setPlaybackMode (PlaybackMode::Toggle);
    renderSynth (*s, kBlock);
    EXPECT_EQ (heldVoices (s->bank), 0);

    play (*s, kCMajor);
    renderSynth (*s, kBlock);
    EXPECT_EQ (heldVoices (s->bank), 3) << "with the history gone the same chord plays instead of toggling off";
}

// Twenty notes 40, 42, ... 78: only the first 16, up to 70, may sound, and 72 must not. The second
// synth gets three notes but two velocities, so only the two notes with a velocity sound and 67
// stays silent.
TEST (SynthCoreChords, AtMostSixteenNotesAndOnlyNotesWithAVelocitySound)
{
    auto s = makeSynth();
    // With the limit off the cap of 16 comes from the note count, not from the polyphony limit.
    s->setLimitPolyphony (false);
    std::vector<int> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back (40 + 2 * i);
    play (*s, twenty);
    renderSynth (*s, kBlock);
    EXPECT_EQ (heldVoices (s->bank), 16);
    EXPECT_TRUE (hasVoiceAt (s->bank, noteHz (40 + 2 * 15)));
    EXPECT_FALSE (hasVoiceAt (s->bank, noteHz (40 + 2 * 16)));

    auto t = makeSynth();
    t->playChordExplicit ({ 60, 64, 67 }, { 0.8f, 0.8f }, { 60, 64, 67 }, false, true);
    renderSynth (*t, kBlock);
    EXPECT_EQ (heldVoices (t->bank), 2);
    EXPECT_FALSE (hasVoiceAt (t->bank, noteHz (67)));
}

// Disabling releases the current chord and ignores new ones, but setters still reach the voices:
// slop 12 shows on voice 0 while disabled.
TEST (SynthCoreChords, DisabledSynthIgnoresChordsButKeepsSettings)
{
    auto s = makeSynth();
    play (*s, kCMajor);
    renderSynth (*s, kBlock);
    s->setEnabled (false);
    s->setSlop (12.0f);
    play (*s, { 62, 65, 69 });
    renderSynth (*s, kBlock);
    EXPECT_EQ (heldVoices (s->bank), 0) << "disabling releases the chord and plays no new one";
    EXPECT_FLOAT_EQ (VoiceBankProbe::getVoice (s->bank, 0).getSlop(), 12.0f) << "settings are forwarded while disabled";

    s->setEnabled (true);
    play (*s, { 62, 65, 69 });
    renderSynth (*s, kBlock);
    EXPECT_EQ (heldVoices (s->bank), 3);
}

//==============================================================================
TEST (SynthCoreChords, KeyTrackedCutoffGoesToTheListenerWhileTheBankGetsTheBaseCutoff)
{
    auto s = makeSynth();
    std::vector<float> heard;
    // The listener records every effective cutoff the facade reports.
    s->onEffectiveCutoff = [&] (float hz) { heard.push_back (hz); };

    s->filterCutoff = 1234.0f; // written by a page, as the CC mapping does
    play (*s, kCMajor);
    renderSynth (*s, kBlock);
    ASSERT_EQ (heard.size(), 1u);
    // The expected value is the base cutoff times the chord's first note in Hz divided by 261.63.
    // The voices meanwhile keep the plain 1234.
    EXPECT_FLOAT_EQ (heard[0], 1234.0f * noteHz (60) / 261.63f);
    EXPECT_LT (heard[0], 1234.0f) << "middle C sits just below the reference";
    EXPECT_FLOAT_EQ (s->effectiveCutoff, heard[0]);
    for (int i = 0; i < VoiceBank::kNumVoices; ++i)
        EXPECT_FLOAT_EQ (VoiceBankProbe::getVoice (s->bank, i).getFilterCutoff(), 1234.0f);

    // No render is needed: the listener is called from the chord call itself, and 72 doubles the
    // ratio of 60.
    play (*s, { 72, 76, 79 });
    EXPECT_NEAR (heard.back(), 2.0f * 1234.0f * noteHz (60) / 261.63f, 0.01f) << "an octave up doubles it";

    // With key tracking off the listener gets the base 1234 unchanged, even for the low chord at
    // 48.
    s->keyTrackEnabled = false;
    play (*s, { 48, 52, 55 });
    EXPECT_FLOAT_EQ (heard.back(), 1234.0f);

    s->keyTrackEnabled = true;
    // A single note reports as well: 69 at 440 Hz gives 1234 × 440 / 261.63, about 2075.3.
    s->notePlayedChordNow (69);
    EXPECT_FLOAT_EQ (heard.back(), 1234.0f * 440.0f / 261.63f);
}

// Switching the sub oscillator on starts no voice; the next chord does. Its first note, 57 at 220
// Hz, puts the sub at 110 Hz. After switching it off, the sub is releasing or already off one
// block later, and fully off after 20 more.
TEST (SynthCoreChords, SubOscillatorSoundsAnOctaveBelowTheFirstNoteFromTheNextChord)
{
    auto s = makeSynth();
    makePlainSine (*s);
    s->setSubOscillatorEnabled (true);
    renderSynth (*s, kBlock);
    EXPECT_FALSE (VoiceBankProbe::getSubVoice (s->bank).isActive()) << "switching it on starts nothing by itself";

    play (*s, { 57, 64 }); // A3 = 220 Hz first
    const auto out = renderSynth (*s, 16 * kBlock);
    EXPECT_TRUE (VoiceBankProbe::getSubVoice (s->bank).isActive());
    EXPECT_NEAR (VoiceBankProbe::getSubVoice (s->bank).getEffectiveFrequency(), 110.0f, 0.01f);
    // Skips the first four blocks, so the 110 Hz amplitude is measured once the onset has passed.
    const std::vector<float> tail (out.left.begin() + 4 * kBlock, out.left.end());
    EXPECT_GT (hannAmplitude (tail, 110.0, kRate), 0.05);

    s->setSubOscillatorEnabled (false);
    renderSynth (*s, kBlock);
    EXPECT_TRUE (VoiceBankProbe::getSubVoice (s->bank).isReleasing() || ! VoiceBankProbe::getSubVoice (s->bank).isActive());
    renderSynth (*s, 20 * kBlock);
    EXPECT_FALSE (VoiceBankProbe::getSubVoice (s->bank).isActive());
}

//==============================================================================
TEST (SynthCoreScopes, PostFxTapHoldsTheOutputAndPreFxTapTheDrySignal)
{
    auto s = makeSynth();
    makePlainSine (*s);
    FxRack::ReverbParams wet;
    wet.enabled = true;
    wet.mix = 0.8f;
    // A reverb at mix 0.8 alone in the chain makes the post-effects tap clearly differ from the
    // dry tap.
    s->fx.setReverb (wet);
    const MixFx chain[] { MixFx::Reverb };
    s->fx.setChain (chain, 1);

    play (*s, kCMajor);
    const auto out = renderSynth (*s, 20 * kBlock);
    std::vector<float> postL (kBlock), postR (kBlock), preL (kBlock), preR (kBlock);
    s->copyOutput (postL.data(), postR.data(), kBlock, false);
    s->copyOutput (preL.data(), preR.data(), kBlock, true);
    const auto last = out.left.size() - kBlock;
    for (int i = 0; i < kBlock; ++i)
    {
        // The post-effects tap must equal the last rendered block exactly: copyOutput with false
        // returns the newest output samples.
        ASSERT_EQ (postL[static_cast<size_t> (i)], out.left[last + static_cast<size_t> (i)]);
        ASSERT_EQ (postR[static_cast<size_t> (i)], out.right[last + static_cast<size_t> (i)]);
    }
    double difference = 0.0;
    for (int i = 0; i < kBlock; ++i)
        difference += std::fabs (preL[static_cast<size_t> (i)] - postL[static_cast<size_t> (i)]);
    // Mean absolute difference per sample between the two taps must exceed 1e-3.
    EXPECT_GT (difference / kBlock, 1e-3) << "the reverb changes the post-FX tap only";
    EXPECT_GT (rms (preL), 0.01);
}

TEST (SynthCoreScopes, MonoOutputFeedsTheLeftChannelIntoBothTaps)
{
    auto s = makeSynth();
    makePlainSine (*s);
    play (*s, kCMajor);
    // The third argument renders into one channel only, and both taps then carry that channel as
    // left and right.
    renderSynth (*s, 8 * kBlock, 1);
    for (bool pre : { true, false })
    {
        std::vector<float> l (kBlock), r (kBlock);
        s->copyOutput (l.data(), r.data(), kBlock, pre);
        EXPECT_GT (rms (l), 0.01);
        EXPECT_EQ (l, r);
    }
}

TEST (SynthCoreScopes, TheScopesShowTheSilenceAfterASoundAndTheNextSound)
{
    // Silent blocks are not written again once a tap holds only zeros, so the silence itself must
    // still replace the sound before that.
    auto s = makeSynth();
    makePlainSine (*s);
    play (*s, kCMajor);
    renderSynth (*s, 8 * kBlock);
    s->releaseAll();
    // Forty blocks after the release, the whole kScopeLength ring of both taps must hold only
    // zeros.
    renderSynth (*s, 40 * kBlock);
    for (bool pre : { true, false })
    {
        std::vector<float> l (SynthCore::kScopeLength), r (SynthCore::kScopeLength);
        s->copyOutput (l.data(), r.data(), SynthCore::kScopeLength, pre);
        EXPECT_EQ (peak (l), 0.0);
        EXPECT_EQ (peak (r), 0.0);
    }
    play (*s, kCMajor);
    renderSynth (*s, kBlock);
    for (bool pre : { true, false })
    {
        std::vector<float> l (kBlock), r (kBlock);
        s->copyOutput (l.data(), r.data(), kBlock, pre);
        EXPECT_GT (rms (l), 0.01);
    }
}

TEST (SynthCoreScopes, CopyOutputReturnsAtMostOneRingOfTheNewestSamplesOldestFirst)
{
    auto s = makeSynth();
    std::vector<float> ramp (5000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i);
    // Writes a 0..4999 ramp into the tap that copyOutput reads with false. The write index is
    // stored by hand as 5000, so copyOutput treats the ramp as the newest 5000 samples.
    s->writeTap (1, ramp.data(), ramp.data(), 5000);
    s->scopeWriteIndex.store (5000);

    std::vector<float> l (8192, -1.0f), r (8192, -1.0f);
    s->copyOutput (l.data(), r.data(), 8192, false);
    // The ring holds 4096 samples, so a request for 8192 returns only the newest 4096, oldest
    // first: 5000 − 4096 = 904 at index 0 and 4999 at index 4095.
    EXPECT_EQ (l[0], 5000.0f - 4096.0f);
    EXPECT_EQ (l[4095], 4999.0f);
    EXPECT_EQ (l[4096], -1.0f) << "entries beyond one ring stay untouched";

    std::vector<float> few (3);
    // A three-sample request returns the three newest samples, and a null right channel is
    // accepted.
    s->copyOutput (few.data(), nullptr, 3, false);
    EXPECT_EQ (few, (std::vector<float> { 4997.0f, 4998.0f, 4999.0f }));
}

//==============================================================================
TEST (SynthCoreSettings, TempoFallsBackTo120AndOnlyTheMirrorIsLimited)
{
    struct Case
    {
        float bpm;
        float mirror;
        float engine;
    };
    // Zero, negative and NaN tempos become 120 everywhere. At 1000 the mirror is limited to 400
    // while the bank keeps 1000; at 10 the mirror shows 20 and the bank 10; 90 passes unchanged.
    const Case cases[] {
        { 0.0f, 120.0f, 120.0f },
        { -5.0f, 120.0f, 120.0f },
        { std::numeric_limits<float>::quiet_NaN(), 120.0f, 120.0f },
        { 1000.0f, 400.0f, 1000.0f },
        { 10.0f, 20.0f, 10.0f },
        { 90.0f, 90.0f, 90.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        auto s = makeSynth();
        FxRack::DigitalDelayParams delay;
        delay.sync = true;
        delay.division = 7; // two beats
        s->fx.setDigitalDelay (delay);
        const MixFx chain[] { MixFx::DigitalDelay };
        s->fx.setChain (chain, 1);

        // Two beats take 120 / bpm seconds, capped at 2 s: 1000 bpm gives 0.12 s, 120 gives 1.0 s,
        // 90 gives about 1.333 s, and 10 would give 12 s but is capped at 2 s.
        s->setTempoBpm (c.bpm);
        renderSynth (*s, kBlock);
        EXPECT_FLOAT_EQ (s->tempoBpm, c.mirror);
        EXPECT_FLOAT_EQ (s->bank.getTempoBpm(), c.engine);
        // Two beats at the rack's tempo, within the delay's own 2 s limit.
        EXPECT_NEAR (s->fx.digitalDelay().getTime(), std::min (2.0f, 2.0f * 60.0f / c.engine), 1e-4f);
    }
}

TEST (SynthCoreSettings, PolyphonyLimitGivesFiveWithBassFourWithoutAndThirtyTwoOff)
{
    struct Case
    {
        bool limit;
        bool bass;
        int voices;
    };
    // The seven-note chord then leaves min(7, limit) voices active: 5, 4, 7 and 7.
    const Case cases[] { { true, true, 5 }, { true, false, 4 }, { false, true, 32 }, { false, false, 32 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "limit " << c.limit << " bass " << c.bass);
        auto s = makeSynth();
        s->setBassEnabled (c.bass);
        s->setLimitPolyphony (c.limit);
        EXPECT_EQ (s->bank.getMaxVoices(), c.voices);

        play (*s, { 48, 52, 55, 59, 62, 65, 69 });
        renderSynth (*s, kBlock);
        EXPECT_EQ (s->bank.activeVoiceCount(), std::min (7, c.voices));
    }
}

TEST (SynthCoreSettings, VolumeIsClampedAndMuteSilencesWithoutForgettingIt)
{
    auto s = makeSynth();
    makePlainSine (*s);
    // 1.5 is clamped to 1.0, in both the mirror and the bank's target gain.
    s->setVolume (1.5f);
    EXPECT_FLOAT_EQ (s->volume, 1.0f);
    EXPECT_FLOAT_EQ (s->bank.getTargetGain(), 1.0f);

    s->setVolume (0.5f);
    play (*s, { 69 });
    const auto loud = renderSynth (*s, 8 * kBlock);

    s->setMute (true);
    const auto muted = renderSynth (*s, 4 * kBlock);
    EXPECT_FLOAT_EQ (s->volume, 0.5f);
    EXPECT_FLOAT_EQ (s->bank.getTargetGain(), 0.0f);
    // The first block is skipped while the gain ramps down; the volume of 0.5 is kept for the
    // unmute.
    EXPECT_LT (peak (muted.left, kBlock, muted.left.size()), 1e-6) << "silent once the 5 ms ramp is over";

    s->setVolume (0.25f);
    EXPECT_FLOAT_EQ (s->bank.getTargetGain(), 0.0f) << "a volume change while muted stays silent";
    s->setMute (false);
    // The volume set while muted is what unmuting restores: 0.25, half of 0.5, so the RMS ratio
    // after the first four blocks must be 0.5 ± 0.05.
    EXPECT_FLOAT_EQ (s->bank.getTargetGain(), 0.25f);
    const auto back = renderSynth (*s, 8 * kBlock);
    EXPECT_NEAR (rms (back.left, 4 * kBlock, back.left.size()) / rms (loud.left, 4 * kBlock, loud.left.size()), 0.5, 0.05);
}

TEST (SynthCoreSettings, InvalidIdsAndTargetsChangeNothing)
{
    auto s = makeSynth();
    // Oscillator id 2 lies past the two entries checked. The set is ignored, and its getters
    // return 0 for level and 0.5 for shape.
    s->setOscLevel (static_cast<OscId> (2), 0.3f);
    EXPECT_FLOAT_EQ (s->oscLevel[0], 1.0f);
    EXPECT_FLOAT_EQ (s->oscLevel[1], 0.0f);
    EXPECT_FLOAT_EQ (s->getOscLevel (static_cast<OscId> (2)), 0.0f);
    EXPECT_FLOAT_EQ (s->getOscShape (static_cast<OscId> (2)), 0.5f);

    SynthCore::LfoState changed;
    changed.rateHz = 7.0f;
    s->setLfoParams (static_cast<LfoId> (5), changed);
    // An out-of-range LFO id returns a fallback state with the defaults: 1 Hz, enabled, quarter
    // division.
    const auto& fallback = s->getLfoState (static_cast<LfoId> (5));
    EXPECT_FLOAT_EQ (fallback.rateHz, 1.0f);
    EXPECT_TRUE (fallback.enabled);
    EXPECT_EQ (fallback.division, mup::dsp::LfoSyncDivision::Quarter);

    // ModTarget::None and the unknown value 44 must both leave every entry of lfoRoutes at 0.
    s->setLfoRoute (LfoId::A, ModTarget::None, true);
    s->setLfoRoute (LfoId::A, static_cast<ModTarget> (44), true);
    for (auto r : s->lfoRoutes)
        EXPECT_EQ (r, 0);
    EXPECT_FALSE (s->getLfoRoute (static_cast<LfoId> (3), ModTarget::Cutoff));
}

TEST (SynthCoreSettings, SettersClampIntoTheirRanges)
{
    auto s = makeSynth();
    // NaN attack goes to the lower bound 0.0001, decay −1 to 0, sustain 2 to 1, and release 0 to
    // 0.001.
    s->setEnvelope (std::numeric_limits<float>::quiet_NaN(), -1.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ (s->envAttack, 0.0001f);
    EXPECT_FLOAT_EQ (s->envDecay, 0.0f);
    EXPECT_FLOAT_EQ (s->envSustain, 1.0f);
    EXPECT_FLOAT_EQ (s->envRelease, 0.001f);

    SynthCore::LfoState wild;
    wild.rateHz = 100.0f;
    wild.depth = -3.0f;
    wild.phaseDegrees = 360.0f;
    wild.fadeSeconds = 9.0f;
    // Rate 100 becomes 20, depth −3 becomes −1, phase 360 becomes 359.999 (360 itself is
    // excluded), and fade 9 becomes 2.
    s->setLfoParams (LfoId::B, wild);
    const auto& b = s->getLfoState (LfoId::B);
    EXPECT_FLOAT_EQ (b.rateHz, 20.0f);
    EXPECT_FLOAT_EQ (b.depth, -1.0f);
    EXPECT_FLOAT_EQ (b.phaseDegrees, 359.999f);
    EXPECT_FLOAT_EQ (b.fadeSeconds, 2.0f);

    s->setGlideTimeMs (5000.0f);
    s->setSlop (-3.0f);
    s->setOsc2DetuneCents (40.0f);
    s->setShape (1.7f);
    EXPECT_FLOAT_EQ (s->glideTimeMs, 1000.0f);
    EXPECT_FLOAT_EQ (s->slop, 0.0f);
    EXPECT_FLOAT_EQ (s->osc2DetuneCents, 12.0f);
    // setShape clamps 1.7 to 1 and also writes the first oscillator's shape.
    EXPECT_FLOAT_EQ (s->shape, 1.0f);
    EXPECT_FLOAT_EQ (s->oscShape[0], 1.0f);
}

TEST (SynthCoreSettings, DisabledLfoReachesTheBankWithDepthZero)
{
    auto s = makeSynth();
    SynthCore::LfoState state;
    state.depth = 0.7f;
    s->setLfoParams (LfoId::A, state);
    renderSynth (*s, kBlock);
    EXPECT_FLOAT_EQ (VoiceBankProbe::getRouting (s->bank).getLfo (LfoId::A).getDepth(), 0.7f);

    // A disabled LFO reaches the routing with depth 0, while the mirror keeps 0.7 for when it is
    // enabled again.
    s->setLfoEnabled (LfoId::A, false);
    renderSynth (*s, kBlock);
    EXPECT_FLOAT_EQ (VoiceBankProbe::getRouting (s->bank).getLfo (LfoId::A).getDepth(), 0.0f);
    EXPECT_FLOAT_EQ (s->getLfoState (LfoId::A).depth, 0.7f) << "the mirror keeps the depth for when it comes back";
}

namespace
{
class QualityCounter : public SynthCore
{
public:
    // Counts calls instead of reapplying the device settings.
    void applyAudioQualitySettings() override { ++applied; }
    int applied = 0;
};
} // namespace

TEST (SynthCoreSettings, AudioQualityReappliesTheDeviceOnlyOnAChange)
{
    auto s = std::make_unique<QualityCounter>();
    s->prepare (kRate);
    // Setting Legacy right after prepare must cost no call, so Legacy is the starting quality.
    // Smooth is a change and makes one call, and the bank gets Smooth after the next render.
    s->setAudioQuality (SynthCore::AudioQuality::Legacy);
    EXPECT_EQ (s->applied, 0);
    s->setAudioQuality (SynthCore::AudioQuality::Smooth);
    EXPECT_EQ (s->applied, 1);
    renderSynth (*s, kBlock);
    EXPECT_EQ (VoiceBankProbe::getQuality (s->bank), SynthCore::AudioQuality::Smooth);
}

TEST (SynthCoreSettings, SamePitchClassSetIgnoresOctavesOrderAndRepeats)
{
    struct Case
    {
        std::vector<int> a, b;
        bool same;
    };
    // Pitch classes are taken mod 12 with negatives wrapping: −12 matches 0, and −1 matches 11.
    // Two empty sets match, a set never matches the empty set, and a subset does not match its
    // superset.
    const Case cases[] {
        { {}, {}, true },
        { { 60, 64, 67 }, { 67, 72, 76 }, true },
        { { 60, 60, 64 }, { 64, 48 }, true },
        { { -12, 4 }, { 0, 16 }, true },
        { { -1 }, { 11 }, true },
        { { 60, 64, 67 }, { 60, 63, 67 }, false },
        { { 60 }, {}, false },
        { { 60, 64 }, { 60, 64, 67 }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mup::samePitchClassSet (c.a, c.b), c.same) << ::testing::PrintToString (c.a) << " vs "
                                                              << ::testing::PrintToString (c.b);
}

TEST (SynthCoreSettings, SnapshotAddsEnvelopeAndRoutedLfoToTheOscillatorShapes)
{
    auto s = makeSynth();
    s->setOscShape (OscId::Osc1, 0.4f);
    s->setOscShape (OscId::Osc2, 0.3f);
    s->setModEnvelope (ModTarget::Osc1Shape, 0.001f, 0.0f, 1.0f, 0.1f);
    s->setModDepth (ModTarget::Osc1Shape, 0.25f);
    SynthCore::LfoState slow;
    slow.rateHz = 0.01f;
    // LFO B at 0.01 Hz barely moves over eight blocks, so starting at the sine's top keeps its
    // level above 0.5.
    slow.phaseDegrees = 90.0f; // the sine starts at its top
    s->setLfoParams (LfoId::B, slow);
    s->setLfoRoute (LfoId::B, ModTarget::Osc2Shape, true);
    play (*s, kCMajor);
    renderSynth (*s, 8 * kBlock);

    SynthCore::Snapshot snap {};
    s->readSnapshot (snap);
    ASSERT_TRUE (snap.voiceActive);
    // A 1 ms attack to sustain 1 brings the envelope to about 1, so times depth 0.25 it adds about
    // 0.25, and shape 1 comes to about 0.65.
    const float env = snap.envLevel[2] * snap.modDepth[2];
    EXPECT_NEAR (env, 0.25f, 0.01f);
    EXPECT_NEAR (snap.effectiveShape1, 0.4f + env, 1e-5f);
    EXPECT_NEAR (s->getEffectiveShape(), 0.4f + env, 0.01f);
    EXPECT_GT (snap.lfoLevel[1], 0.5f);
    // 0.3 plus the envelope term plus an LFO level near 1 exceeds 1, so the expected shape is
    // clamped by the min.
    EXPECT_NEAR (snap.effectiveShape2, std::min (1.0f, 0.3f + snap.envLevel[12] * snap.modDepth[12] + snap.lfoLevel[1]), 1e-5f);
    EXPECT_FLOAT_EQ (snap.effectiveCutoff, s->effectiveCutoff);
}

//==============================================================================
TEST (SynthCoreRender, ChangedRateResetsTheBankAndEveryPrepareStartsSilent)
{
    auto s = makeSynth();
    play (*s, kCMajor);
    renderSynth (*s, kBlock);
    ASSERT_TRUE (s->bank.hasActiveVoices());

    // Preparing at a new rate silences every voice and sets the rate on the facade, the bank and
    // the rack.
    s->prepare (44100.0f);
    EXPECT_FALSE (s->bank.hasActiveVoices());
    EXPECT_FLOAT_EQ (s->sampleRate, 44100.0f);
    EXPECT_FLOAT_EQ (VoiceBankProbe::getSampleRate (s->bank), 44100.0f);
    EXPECT_FLOAT_EQ (s->fx.getSampleRate(), 44100.0f);

    play (*s, { 69 });
    const auto out = renderSynth (*s, 8 * kBlock);
    EXPECT_GT (rms (out.left), 0.01) << "the rebuilt bank plays the next chord";
}

TEST (SynthCoreRender, EmptyCallsClearWhatTheyGetAndRenderNothing)
{
    auto s = makeSynth();
    play (*s, kCMajor);
    std::vector<float> a (64, 1.0f), b (64, 1.0f);
    float* channels[] { a.data(), b.data() };
    // Zero samples or zero channels leave the buffers untouched and the scope write index at 0; a
    // real 64-sample call advances it by 64.
    s->renderBlock (channels, 2, 0);
    EXPECT_EQ (a[0], 1.0f);
    s->renderBlock (channels, 0, 64);
    EXPECT_EQ (a[0], 1.0f);
    EXPECT_EQ (s->scopeWriteIndex.load(), 0u);
    s->renderBlock (channels, 2, 64);
    EXPECT_EQ (s->scopeWriteIndex.load(), 64u);
}

TEST (SynthCoreRender, ChannelsBeyondTheSecondStaySilent)
{
    auto s = makeSynth();
    makePlainSine (*s);
    play (*s, kCMajor);
    // All four buffers start at 1.0, so channels 2 and 3 reading 0 shows that the render cleared
    // them.
    std::vector<std::vector<float>> buffers (4, std::vector<float> (kBlock, 1.0f));
    float* channels[] { buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data() };
    for (int block = 0; block < 4; ++block)
        s->renderBlock (channels, 4, kBlock);
    EXPECT_GT (rms (buffers[0]), 0.01);
    EXPECT_EQ (buffers[0], buffers[1]) << "an unpanned sound renders mono into both";
    EXPECT_EQ (peak (buffers[2], 0, kBlock), 0.0);
    EXPECT_EQ (peak (buffers[3], 0, kBlock), 0.0);
}

namespace
{
class CountingHook : public RenderHook
{
public:
    // Writes 0.25 into every channel it receives and records the call count, the channel count and
    // the rate.
    void render (VoiceBank&, float* const* channels, int numChannels, int numSamples, double rate) noexcept override
    {
        ++calls;
        lastChannels = numChannels;
        lastRate = rate;
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill_n (channels[ch], numSamples, 0.25f);
    }
    int calls = 0;
    int lastChannels = 0;
    double lastRate = 0.0;
};
} // namespace

TEST (SynthCoreRender, RenderHookReplacesTheVoiceBank)
{
    auto s = makeSynth();
    CountingHook hook;
    s->renderHook.store (&hook);
    // Three channels are rendered, but the hook must see only two.
    const auto out = renderSynth (*s, kBlock, 3);
    EXPECT_EQ (hook.calls, 1);
    EXPECT_EQ (hook.lastChannels, 2);
    EXPECT_EQ (hook.lastRate, 48000.0);
    EXPECT_FLOAT_EQ (out.left[100], 0.25f);
    // Cleared before the hook goes out of scope, which happens before the synth is destroyed.
    s->renderHook.store (nullptr);
}

TEST (SynthCoreRender, RenderBlockAllocatesNothingOncePrepared)
{
    auto s = makeSynth();
    FxRack::ReverbParams reverb;
    s->fx.setReverb (reverb);
    const MixFx chain[] { MixFx::Chorus, MixFx::AnalogDelay, MixFx::DigitalDelay, MixFx::Reverb };
    s->fx.setChain (chain, 4);
    s->setSubOscillatorEnabled (true);
    s->setLfoRoute (LfoId::A, ModTarget::Pan, true);
    s->setLfoRoute (LfoId::B, ModTarget::Cutoff, true);
    s->setLimitPolyphony (false);

    std::vector<float> l (kBlock), r (kBlock), x (kBlock);
    float* stereo[] { l.data(), r.data() };
    float* three[] { l.data(), r.data(), x.data() };
    float* mono[] { l.data() };

    // Counts allocations across all 60 blocks, with all four effects, the sub oscillator, two LFO
    // routes and no polyphony limit.
    ScopedAllocationCounter counter;
    for (int block = 0; block < 60; ++block)
    {
        const float velocities[] { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f };
        // Every tenth block, a five-note chord goes to the bank by frequency with a rising root,
        // and the sub oscillator is retuned to it.
        if (block % 10 == 0)
        {
            // Through the ring, so the render drains a chord command.
            const float freqs[] { noteHz (48 + block / 10), noteHz (52), noteHz (55), noteHz (59), noteHz (62) };
            s->bank.playNotes (freqs, velocities, 5, PlaybackMode::Hold, false, true);
            s->bank.enableSubOscillator (true, freqs[0]);
        }
        // Halfway between those, a three-note chord takes the direct playChordNow path.
        if (block % 10 == 5)
        {
            const int notes[] { 50, 53, 57 };
            s->playChordNow (notes, velocities, 3, true, false);
        }
        // The channel count cycles 1, 2, 3, each paired with the array that holds exactly that
        // many channels.
        s->renderBlock (block % 3 == 0 ? mono : (block % 3 == 1 ? stereo : three), 1 + block % 3, kBlock);
    }
    EXPECT_EQ (counter.count(), 0);
}

} // namespace mup::test
