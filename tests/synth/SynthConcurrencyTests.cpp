// The synthesizer's two threads together: a message thread publishing commands, rack settings and
// chains while an audio thread renders the bank and the rack, with the message thread also reading
// the published values. Meant to run under ThreadSanitizer as well; the seed is fixed.
#include "BankTestSupport.h"

#include "synth/dsp/FxRack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace mup::dsp
{

namespace
{
/** The audio thread: renders blocks of the bank and then the rack, as the facade does, until told to stop. */
class AudioThread
{
public:
    AudioThread (VoiceBank& bank, FxRack* rack)
        : bank (bank)
        , rack (rack)
    {
        thread = std::thread ([this] { run(); });
    }
    ~AudioThread() { stop(); }

    void stop()
    {
        done.store (true, std::memory_order_release);
        if (thread.joinable())
            thread.join();
    }
    long blocks() const { return rendered.load(); }

private:
    void run()
    {
        std::vector<float> left (256), right (256);
        while (! done.load (std::memory_order_acquire))
        {
            float* channels[] = { left.data(), right.data() };
            bank.process (channels, 2, 256);
            if (rack != nullptr)
            {
                rack->reverb().setModulation (bank.getReverbMixOffset(), bank.getReverbDecayOffset());
                rack->process (left.data(), right.data(), 256);
            }
            rendered.fetch_add (1);
        }
    }

    VoiceBank& bank;
    FxRack* rack;
    std::atomic<bool> done { false };
    std::atomic<long> rendered { 0 };
    std::thread thread;
};

void waitForBlocks (const AudioThread& audio, long count)
{
    const long target = audio.blocks() + count;
    while (audio.blocks() < target)
        std::this_thread::yield();
}
} // namespace

TEST (SynthConcurrency, EveryPublishedChordIsAppliedOrCountedAsDropped)
{
    auto bank = test::makeBank();
    bank->setLfoRouteAmount (LfoId::A, ModTarget::Cutoff, 0.3f); // live modulation: slices and publishing
    bank->setModDepth (ModTarget::Cutoff, 0.4f);
    AudioThread audio (*bank, nullptr);

    std::mt19937 random (1234);
    std::uniform_real_distribution<float> pitch (100.0f, 1000.0f);
    long appliedChords = 0;
    long droppedChords = 0;
    float lastCutoff = 0.0f;
    // Only this thread counts drops, so the count before and after a publish tells whether it was refused.
    const auto published = [&bank] (auto&& publish) {
        const auto before = bank->getDroppedCommands();
        publish();
        return bank->getDroppedCommands() == before;
    };
    float sink = 0.0f;
    VoiceBank::LiveSnapshot snapshot;
    for (int round = 0; round < 400; ++round)
    {
        // Now and then a burst larger than the ring, so some commands are refused.
        const int burst = round % 50 == 49 ? 300 : 4;
        for (int i = 0; i < burst; ++i)
        {
            const float f = pitch (random), v = 0.5f;
            if (published ([&] { bank->playNotes (&f, &v, 1, PlaybackMode::Hold, false, true); }))
                ++appliedChords;
            else
                ++droppedChords;
        }
        const float cutoff = 200.0f + static_cast<float> (round);
        if (published ([&] { bank->setFilterCutoff (cutoff); }))
            lastCutoff = cutoff;
        bank->setTargetGain (round % 2 == 0 ? 0.8f : 0.6f);
        bank->setMaxVoices (1 + round % 32);
        bank->setTempoBpm (60.0f + static_cast<float> (round % 100));
        if (round % 10 == 0)
            bank->setLfoParams (LfoId::A, LfoWaveform::Triangle, 0.5f + static_cast<float> (round % 7), false,
                                LfoSyncDivision::Quarter, 1.0f, 0.0f, true, 0.0f);

        // The message thread's readers run against the live audio state.
        sink += bank->hasActiveVoices() ? 1.0f : 0.0f;
        sink += bank->getLfoLevel (LfoId::A) + bank->getModLevel (ModTarget::Cutoff) + bank->getEnvSourceLevel (0);
        sink += bank->getFirstActiveEnvelopeLevel (ModTarget::Amplitude) + bank->getFirstActiveModDepth (ModTarget::Cutoff);
        sink += static_cast<float> (bank->getFirstActiveEnvelopeStage (ModTarget::Amplitude));
        sink += bank->consumeLiveEnvelopeTrigger (ModTarget::Cutoff) ? 1.0f : 0.0f;
        bank->populateLiveSnapshot (snapshot);
        if (round % 8 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    waitForBlocks (audio, 3);
    audio.stop();
    bank->drainCommands();

    EXPECT_GT (droppedChords, 0) << "the bursts overflowed the ring";
    EXPECT_GE (static_cast<long> (bank->getDroppedCommands()), droppedChords);
    // Each applied single-note chord advanced the note counter by exactly one: none was lost silently.
    EXPECT_EQ (static_cast<long> (VoiceBankProbe::getNoteCounter (*bank)), appliedChords);
    EXPECT_EQ (VoiceBankProbe::getVoice (*bank, 0).getFilterCutoff(), lastCutoff) << "the last accepted setting wins";
    EXPECT_TRUE (std::isfinite (sink));
}

TEST (SynthConcurrency, RackSettingsAndChainsReachTheAudioThreadWhileItRenders)
{
    auto bank = test::makeBank();
    auto rack = std::make_unique<FxRack>();
    rack->prepare (test::kBankRate);
    AudioThread audio (*bank, rack.get());

    std::mt19937 random (99);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_int_distribution<int> effect (0, 3);
    std::vector<float> wave (512);
    float sink = 0.0f;
    FxRack::ReverbParams reverb;
    FxRack::DigitalDelayParams delay;
    for (int round = 0; round < 600; ++round)
    {
        reverb.mix = unit (random);
        reverb.size = unit (random);
        rack->setReverb (reverb);
        delay.timeSeconds = 0.02f + unit (random);
        delay.sync = round % 3 == 0;
        delay.division = effect (random);
        rack->setDigitalDelay (delay);
        FxRack::ChorusParams chorus;
        chorus.voices = 2 + effect (random);
        rack->setChorus (chorus);
        const MixFx chain[] = { static_cast<MixFx> (effect (random)), static_cast<MixFx> (effect (random)),
                                static_cast<MixFx> (effect (random)) };
        rack->setChain (chain, 1 + round % 3);
        rack->setTempoBpm (60.0f + static_cast<float> (round % 120));

        const float f = 200.0f + unit (random) * 400.0f, v = 0.4f;
        if (round % 20 == 0)
            bank->playNotes (&f, &v, 1, PlaybackMode::Hold, false, true);
        sink += rack->copyInputWave (wave.data(), 512) + rack->getChorusPhase();
        if (round % 16 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    // A final, known state reaches the audio side at its next block.
    reverb.mix = 0.123f;
    rack->setReverb (reverb);
    delay.sync = false;
    delay.timeSeconds = 0.456f;
    rack->setDigitalDelay (delay);
    const MixFx finalChain[] = { MixFx::Chorus, MixFx::Reverb };
    rack->setChain (finalChain, 2);
    waitForBlocks (audio, 3);
    audio.stop();

    EXPECT_EQ (rack->reverb().getMix(), 0.123f);
    EXPECT_EQ (rack->digitalDelay().getTime(), 0.456f);
    MixFx out[4] {};
    ASSERT_EQ (rack->chain (out), 2);
    EXPECT_EQ (out[0], MixFx::Chorus);
    EXPECT_TRUE (std::isfinite (sink));
}

} // namespace mup::dsp
