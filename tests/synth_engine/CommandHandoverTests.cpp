// The command ring is bounded: settings and chords made while nothing renders, or faster than the
// device drains them, must not be lost, and a device that starts must play the current sound rather
// than a backlog of old chords.
#include "EngineTestSupport.h"
#include "FakeAudioDevice.h"
#include "synth/AudioEngine.h"

#include "JuceTestSupport.h"

#include <gtest/gtest.h>

using mup::AudioEngine;
using mup::SynthCore;

namespace mup::test
{
using mup::dsp::LfoId;
using mup::dsp::ModTarget;
using mup::dsp::OscId;
using mup::dsp::VoiceBank;
using mup::dsp::WaveformType;

namespace
{
// The values the last settings of churn leave behind. expectBankMatchesFinalSound checks every
// probed voice and the routing against them.
constexpr float kFinalGlideMs = 321.0f;
constexpr float kFinalSlop = 7.0f;
constexpr float kFinalLfoRate = 3.5f;
constexpr float kFinalCutoffDepth = 0.3f;
constexpr float kFinalModAttack = 0.2f;

/** Far more changes than the ring holds, chords in between, ending on a known sound. */
void churn (SynthCore& s, int rounds)
{
    // Each round makes nine setting calls, plus a chord every third round. For example, 600 rounds
    // give 5400 setting calls and 200 chords, far more than the ring holds.
    for (int i = 0; i < rounds; ++i)
    {
        // Cycles the oscillator through waveform values 0 to 3.
        s.setOscWaveform (OscId::Osc1, static_cast<WaveformType> (i % 4));
        s.setEnvelope (0.01f + 0.001f * static_cast<float> (i % 7), 0.2f, 0.5f, 0.3f);
        s.setSlop (static_cast<float> (i % 40));
        s.setGlideTimeMs (static_cast<float> (i));
        s.setLfoRoute (LfoId::A, ModTarget::Cutoff, i % 2 == 0);
        s.setModDepth (ModTarget::Cutoff, -0.5f);
        s.setModEnvelope (ModTarget::Cutoff, 0.05f, 0.1f, 0.5f, 0.3f);
        SynthCore::LfoState lfo;
        lfo.rateHz = 1.0f + static_cast<float> (i % 5);
        s.setLfoParams (LfoId::A, lfo);
        s.bank.setFilterCutoff (500.0f + static_cast<float> (i)); // a page's direct call, mirror first
        s.filterCutoff = 500.0f + static_cast<float> (i);
        // Rounds 0, 3, 6 and so on play a triad rooted at 40 + i % 20, with the first flag
        // alternating between rounds.
        if (i % 3 == 0)
        {
            const std::vector<int> chord { 40 + i % 20, 44 + i % 20, 47 + i % 20 };
            s.playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, i % 2 == 0, true);
        }
    }

    // After the loop comes a known final sound. The filter cutoff is set both on the mirror and on
    // the bank, at 18000.
    makePlainSine (s);
    s.setGlideTimeMs (kFinalGlideMs);
    s.setSlop (kFinalSlop);
    s.setLfoRoute (LfoId::A, ModTarget::Cutoff, false);
    s.setModDepth (ModTarget::Cutoff, kFinalCutoffDepth);
    s.setModEnvelope (ModTarget::Cutoff, kFinalModAttack, 0.1f, 0.5f, 0.3f);
    SynthCore::LfoState lfo;
    lfo.rateHz = kFinalLfoRate;
    s.setLfoParams (LfoId::A, lfo);
    s.filterCutoff = 18000.0f;
    s.bank.setFilterCutoff (18000.0f);
    // The stale chord is the last command of all. The start tests require that it never sounds
    // once a device starts.
    const std::vector<int> stale { 50, 53, 57 };
    s.playChordExplicit (stale, { 0.9f, 0.9f, 0.9f }, stale, false, true);
}

/** The bank holds what the mirrors say; call while no device renders the bank. */
void expectBankMatchesFinalSound (const SynthCore& s)
{
    // Probes the first voice, a middle one, and the last one.
    for (int i : { 0, 17, VoiceBank::kNumVoices - 1 })
    {
        SCOPED_TRACE (i);
        const auto& v = VoiceBankProbe::getVoice (s.bank, i);
        EXPECT_EQ (v.getOscillator (OscId::Osc1).getWaveform(), WaveformType::Sine);
        // 0.002 attack and 1.0 sustain come from makePlainSine's envelope.
        EXPECT_FLOAT_EQ (v.getAmpEnvelope().getAttackTime(), 0.002f);
        EXPECT_FLOAT_EQ (v.getAmpEnvelope().getSustainLevel(), 1.0f);
        EXPECT_FLOAT_EQ (v.getSlop(), kFinalSlop);
        EXPECT_FLOAT_EQ (v.getPortamento().getGlideTimeMs(), kFinalGlideMs);
        EXPECT_FLOAT_EQ (v.getModDepth (ModTarget::Cutoff), kFinalCutoffDepth);
        EXPECT_FLOAT_EQ (v.getModEnvelope (ModTarget::Cutoff).getAttackTime(), kFinalModAttack);
        EXPECT_FLOAT_EQ (v.getFilterCutoff(), 18000.0f);
        EXPECT_FALSE (v.isFilterEnabled());
        EXPECT_FALSE (v.isDistortionEnabled());
    }
    // The final setLfoRoute turned the route off, so its amount must read 0.
    EXPECT_FLOAT_EQ (VoiceBankProbe::getRouting (s.bank).getRouteAmount (LfoId::A, ModTarget::Cutoff), 0.0f);
    EXPECT_FLOAT_EQ (VoiceBankProbe::getRouting (s.bank).getLfo (LfoId::A).getRateHz(), kFinalLfoRate);
}

/** After a start: silence (no old chord), then a new chord at its pitches. */
void expectSilenceThenCurrentSound (SynthCore& s, const std::function<std::vector<float> (int)>& render,
                                    double rate = kRate)
{
    // The first four blocks must peak below 1e-6 with no voice active, which proves no chord from
    // before the start plays.
    const auto first = render (4 * kBlock);
    EXPECT_LT (peak (first, 0, first.size()), 1e-6) << "no chord from before the start plays";
    EXPECT_FALSE (s.bank.hasActiveVoices());

    const std::vector<int> chord { 72, 79 };
    s.playChordExplicit (chord, { 0.9f, 0.9f }, chord, false, true);
    const auto heard = render (12 * kBlock);
    // Checks the last 4096 of the 12 * 512 = 6144 rendered samples, well after the attack.
    const std::vector<float> tail (heard.end() - 4096, heard.end());
    EXPECT_TRUE (soundsAtPitches (tail, { noteHz (72), noteHz (79) }, rate));
}

AudioEngine::DeviceTypeFactory fakeDevices()
{
    // One device, "Fake A", which becomes the default.
    return [] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (new FakeDeviceType ({ "Fake A" })); };
}
} // namespace

//==============================================================================
TEST (CommandHandover, WithoutAnyDeviceNothingIsLostAndTheFirstBlocksPlayNoBacklog)
{
    // An empty factory gives the engine no device, so start leaves the command ring without a
    // consumer.
    auto engine = std::make_unique<AudioEngine> ([] (juce::OwnedArray<juce::AudioIODeviceType>&) {});
    engine->start();
    churn (*engine, 600);
    EXPECT_FALSE (engine->isCommandQueueLive());
    EXPECT_TRUE (engine->noteHistory.size() == 3) << "chords still update the history";

    // A device appears: the device manager announces it, then its thread renders.
    engine->audioDeviceAboutToStart (nullptr);
    // Checked right after the start hook and before any block, so the hook itself must bring the
    // bank up to the mirrors.
    expectBankMatchesFinalSound (*engine);
    std::vector<float> l (kBlock), r (kBlock);
    float* outputs[] { l.data(), r.data() };
    // Each call renders one 512-sample block into the reused l and r buffers, with no inputs and
    // two outputs. Only the left channel is appended.
    const juce::AudioIODeviceCallbackContext context {};
    expectSilenceThenCurrentSound (
        *engine, [&] (int samples) {
            std::vector<float> out;
            for (int pos = 0; pos < samples; pos += kBlock)
            {
                engine->audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, kBlock, context);
                out.insert (out.end(), l.begin(), l.end());
            }
            return out;
        },
        44100.0);
    engine->stop();
}

TEST (CommandHandover, StoppedEngineKeepsEverySettingAndRestartsOnTheCurrentSound)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices());
    engine->start();
    // Plays and waits for a voice so that stop has something to clear before the churn.
    engine->playChordExplicit ({ 48, 55 }, { 0.9f, 0.9f }, { 48, 55 }, false, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->bank.hasActiveVoices(); }));
    engine->stop();

    // Everything from this churn is made while no device renders.
    churn (*engine, 600);
    engine->start();
    const auto captured = [&] (int samples) {
        const auto start = engine->scopeWriteIndex.load();
        pumpMessagesUntil ([&] { return engine->scopeWriteIndex.load() - start >= static_cast<std::uint32_t> (samples); });
        // Copies at most kScopeLength samples, so a long render only yields its newest part.
        std::vector<float> l (static_cast<size_t> (std::min (samples, SynthCore::kScopeLength))), r (l.size());
        engine->copyOutput (l.data(), r.data(), static_cast<int> (l.size()), false);
        return l;
    };
    expectSilenceThenCurrentSound (*engine, captured);
    engine->stop();
    // Read after stop, when the device thread no longer touches the bank.
    expectBankMatchesFinalSound (*engine);
}

TEST (CommandHandover, FacadeWhoseRingOverflowedBeforeItsFirstBlockStartsOnTheCurrentSound)
{
    auto s = std::make_unique<SynthCore>(); // never prepared: its commands pile up in the ring
    churn (*s, 300);
    // The facade was never prepared, so nothing drains the ring; at least one command must have
    // been dropped for this test to mean anything.
    ASSERT_GT (s->bank.getDroppedCommands(), 0u) << "the ring did overflow";

    // prepare at 48 kHz must bring the bank to the final sound before any block renders.
    s->prepare (kRate);
    expectBankMatchesFinalSound (*s);
    expectSilenceThenCurrentSound (*s, [&] (int samples) { return renderSynth (*s, samples).left; });
}

TEST (CommandHandover, BurstFasterThanTheDeviceDrainsIsResentFromTheMirrors)
{
    auto s = makeSynth();
    const std::vector<int> chord { 60, 64, 67 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    // One block applies the chord and empties the ring, so the drop count below starts from a
    // drained ring.
    renderSynth (*s, kBlock);

    const auto dropped = s->bank.getDroppedCommands();
    churn (*s, 200); // all between two blocks
    ASSERT_GT (s->bank.getDroppedCommands(), dropped);
    // This block applies only what fit in the ring. The last slop was among the dropped commands,
    // so voice 0 still holds an older value.
    renderSynth (*s, kBlock);
    EXPECT_NE (VoiceBankProbe::getVoice (s->bank, 0).getSlop(), kFinalSlop) << "the last settings were dropped";

    // The service resends the current settings from the mirrors, and the next block applies them.
    s->serviceCommandQueue();
    renderSynth (*s, kBlock);
    expectBankMatchesFinalSound (*s);

    // With nothing dropped since, a second service must not push the ring into dropping again.
    const auto settled = s->bank.getDroppedCommands();
    s->serviceCommandQueue();
    EXPECT_EQ (s->bank.getDroppedCommands(), settled) << "nothing to resend once all went through";
}

TEST (CommandHandover, DroppedReleaseIsSentAgainSoNoNoteHangs)
{
    auto s = makeSynth();
    // In Hold mode the chord keeps sounding until it is released, so a lost release would leave it
    // hanging.
    s->setPlaybackMode (SynthCore::PlaybackMode::Hold);
    const std::vector<int> chord { 60, 64, 67 };
    s->playChordExplicit (chord, { 0.9f, 0.9f, 0.9f }, chord, false, true);
    renderSynth (*s, kBlock);

    // 300 quick slop changes fill the ring, so the release that follows finds no room.
    for (int i = 0; i < 300; ++i)
        s->setSlop (static_cast<float> (i % 50));
    s->releaseAll(); // dropped: the ring is full
    renderSynth (*s, kBlock);
    ASSERT_TRUE (VoiceBankProbe::getVoice (s->bank, 0).isActive() && ! VoiceBankProbe::getVoice (s->bank, 0).isReleasing());

    s->serviceCommandQueue();
    // 20 blocks, 10240 samples, give the resent release time to finish.
    renderSynth (*s, 20 * kBlock);
    EXPECT_FALSE (s->bank.hasActiveVoices());
}

TEST (CommandHandover, RunningEngineCatchesUpOnABurstByItself)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices());
    engine->start();
    // More than 2048 samples rendered means the device thread is running before the burst starts.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->scopeWriteIndex.load() > 4 * kBlock; }));
    churn (*engine, 500);
    // The engine's own timer notices the drops and resends once the device has drained the ring;
    // it stops once all went through, and the stop applies whatever still waits in the ring.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! engine->isServicingCommandQueue(); }))
        << "the engine never caught up";
    engine->stop();
    expectBankMatchesFinalSound (*engine);
}

TEST (CommandHandover, EngineWatchesTheQueueOnlyFromADropUntilAllWentThrough)
{
    auto engine = std::make_unique<AudioEngine> (fakeDevices());
    engine->start();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return engine->scopeWriteIndex.load() > 4 * kBlock; }));
    EXPECT_FALSE (engine->isServicingCommandQueue()) << "nothing was dropped: nothing watches the queue";

    // A single setting and a single chord fit easily in the ring, and 250 ms lets the device drain
    // them.
    engine->setSlop (3.0f);
    engine->playChordExplicit ({ 60, 64, 67 }, { 0.9f, 0.9f, 0.9f }, { 60, 64, 67 }, false, true);
    pumpMessagesFor (250);
    EXPECT_FALSE (engine->isServicingCommandQueue()) << "settings and chords that went through need no service";

    const auto dropped = engine->bank.getDroppedCommands();
    churn (*engine, 500);
    ASSERT_GT (engine->bank.getDroppedCommands(), dropped);
    // Checked right after the burst: the drop alone must have started the watch.
    EXPECT_TRUE (engine->isServicingCommandQueue()) << "a drop starts the service";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! engine->isServicingCommandQueue(); }))
        << "the service stops once the sound was sent again";
    engine->stop();
    expectBankMatchesFinalSound (*engine);
}

} // namespace mup::test
