// Real-time safety: the audio-thread paths (voice, bank, rack) allocate nothing, and the values the
// message thread reads while the audio thread renders are race-free (run under ThreadSanitizer).
#include "AllocationCounter.h"

#include "synth/dsp/Distortion.h"
#include "synth/dsp/Filter.h"
#include "synth/dsp/FxRack.h"
#include "synth/dsp/ModRouting.h"
#include "synth/dsp/Reverb.h"
#include "synth/dsp/Voice.h"
#include "synth/dsp/VoiceBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace mup::dsp
{

// The zero counts below only prove something while the counter really sees allocations.
TEST (RealtimeSafety, TheCounterSeesAllocationsOfItsOwnThreadOnly)
{
    // Storing the pointer in a volatile static keeps the compiler from dropping the new/delete
    // pair, which the language would otherwise let it elide, so the counter really has an
    // allocation to see.
    static int* volatile sink = nullptr;
    // Hands control back and forth between the threads: 0 keeps the other thread waiting, 1 means
    // this thread has made its own allocation, and 2 means the other thread has allocated and
    // freed while the counter is still alive.
    std::atomic<int> step { 0 };
    std::thread other ([&] {
        while (step.load() == 0)
            std::this_thread::yield();
        // This allocation falls inside the counter's lifetime but on another thread, so it must
        // not show up in the count.
        int* p = new int (2);
        delete p;
        step.store (2);
    });

    // Declared outside the scope so the count can be read before the counter is destroyed at the
    // closing brace.
    long seen = 0;
    {
        mup::test::ScopedAllocationCounter counter;
        sink = new int (1);
        delete sink;
        step.store (1);
        // Waiting for step 2 makes sure the other thread's new and delete happen before the
        // counter goes out of scope, not after.
        while (step.load() != 2)
            std::this_thread::yield();
        seen = counter.count();
    }
    other.join();
    // Exactly one proves both halves: this thread's new was counted, so the zero counts elsewhere
    // mean something, and the other thread's new was not. The deletes add nothing to the count.
    EXPECT_EQ (seen, 1);
}

TEST (RealtimeSafety, RenderPathsAllocateNothing)
{
    // Objects, prepare calls and buffers are all set up before the counter starts, so their
    // allocations are not charged to the render path.
    auto voice = std::make_unique<Voice>();
    auto routing = std::make_unique<ModRouting>();
    auto reverb = std::make_unique<Reverb>();
    voice->setSampleRate (48000.0f);
    routing->prepare (48000.0f);
    reverb->setEnabled (true);
    reverb->prepare (48000.0f);
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    ModRouting::TargetValues values {};

    // From here to the final check, every setter, note event and render call is counted; any heap
    // use at all fails the test.
    mup::test::ScopedAllocationCounter counter;
    routing->setRouteAmount (LfoId::A, ModTarget::Cutoff, 0.5f);
    routing->setRouteAmount (LfoId::B, ModTarget::Pan, 0.5f);
    voice->setOscLevel (OscId::Osc2, 0.5f);
    voice->setEnvelopeSource (0, 0.01f, 0.1f, 0.5f, 0.2f, 1.0f);
    voice->setModSource (ModTarget::Drive, 0, 0.3f);
    voice->setSourceTaps (1);
    voice->noteOn (220.0f, 0.9f, true, 0.0f);
    // Forty blocks of 512 samples. The inner loop splits each block into 16 sub-blocks of 32, so
    // the LFOs advance and reach the voice once per sub-block.
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 512; i += 32)
        {
            routing->advanceLfos (32);
            routing->fillGlobalMod (values, false);
            voice->setLfoMod (values.data());
            voice->render (left.data() + i, right.data() + i, 32);
        }
        // Also runs the mono render overload over the whole block, so both render signatures are
        // covered.
        voice->render (left.data(), 512);
        // Changes the filter type while a note is sounding, and at block 20 starts a second note
        // over the first, so that mid-note changes are counted too.
        if (block == 10)
            voice->setFilterType (FilterType::BandPass);
        if (block == 20)
            voice->noteOn (330.0f, 0.7f, true, 0.0f);
        // The publishing and reverb-modulation calls run every block alongside the render calls,
        // so they are checked for allocations as well.
        routing->updateSourceLevels (voice.get());
        routing->publishLfos();
        routing->publishMod (voice.get(), true);
        routing->applyReverbMod (reverb.get());
        reverb->process (left.data(), right.data(), 512);
    }
    // Release and one more block, so the release stage is also rendered under the counter.
    voice->noteOff();
    voice->render (left.data(), 512);
    EXPECT_EQ (counter.count(), 0);
}

TEST (RealtimeSafety, BankAndRackRenderPathsAllocateNothing)
{
    auto bank = std::make_unique<VoiceBank>();
    auto rack = std::make_unique<FxRack>();
    bank->prepare (48000.0f);
    bank->reset();
    rack->prepare (48000.0f);
    // The wave buffer is sized to the 2048 samples later requested from copyInputWave.
    std::vector<float> left (512, 0.0f), right (512, 0.0f), third (512, 0.0f), wave (2048);
    // Three output channels here, while the final process call uses only one, so both channel
    // counts are rendered.
    float* channels[] = { left.data(), right.data(), third.data() };
    const float chord[] = { 261.6f, 329.6f, 392.0f, 493.9f }, velocities[] = { 0.8f, 0.7f, 0.9f, 0.6f };
    VoiceBank::LiveSnapshot snapshot;

    // The message-thread setters below run under the same counter as the renders.
    mup::test::ScopedAllocationCounter counter;
    // Everything the message thread publishes ...
    bank->setLfoRouteAmount (LfoId::A, ModTarget::Cutoff, 0.4f);
    bank->setLfoRoute (LfoId::B, ModTarget::Pan, true);
    bank->setModDepth (ModTarget::Drive, 0.3f);
    bank->setEffectOrder (FxStage::VoiceSum, FxStage::Filter, FxStage::Distortion);
    bank->setReverb (true, 0.3f, 2.0f, 0.5f, 10.0f, 6000.0f, 100.0f);
    bank->setPortamento (true);
    bank->enableSubOscillator (true, 130.0f);
    const MixFx fullChain[] = { MixFx::Chorus, MixFx::AnalogDelay, MixFx::DigitalDelay, MixFx::Reverb };
    rack->setChain (fullChain, 4);
    FxRack::DigitalDelayParams delay;
    delay.sync = true;
    rack->setDigitalDelay (delay);
    // ... and the audio thread renders, with chords, part settings and a reorder on the way.
    for (int block = 0; block < 60; ++block)
    {
        if (block % 15 == 0)
            bank->playNotes (chord, velocities, 4 - block / 15, PlaybackMode::Hold, block % 2 == 0, true);
        if (block == 20)
        {
            // The "Now" variants act on a single part in the middle of the run: a note on part 2,
            // isolating that part, and a pitch route on part 1.
            bank->noteOnNow (600.0f, 0.5f, 0.3f, 2, 0.1f);
            bank->setPartIsolatedNow (2, true);
            bank->setPartLfoRouteNow (1, LfoId::A, ModTarget::Pitch, 0.2f);
        }
        if (block == 30)
        {
            const MixFx reordered[] = { MixFx::Reverb, MixFx::Chorus };
            // Shortens and reorders the chain while audio is running, and changes the tempo that
            // the synced digital delay depends on.
            rack->setChain (reordered, 2);
            rack->setTempoBpm (90.0f);
        }
        bank->process (channels, 3, 512);
        // Forwards the bank's reverb offsets to the rack's reverb once per block, between bank and
        // rack processing.
        rack->reverb().setModulation (bank->getReverbMixOffset(), bank->getReverbDecayOffset());
        rack->process (left.data(), right.data(), 512);
        bank->populateLiveSnapshot (snapshot);
        rack->copyInputWave (wave.data(), 2048);
    }
    // Tail-end calls: a one-channel bank process, a rack process with no right channel, and both
    // resets must also stay off the heap.
    bank->releaseAll();
    bank->process (channels, 1, 512);
    rack->process (left.data(), nullptr, 512);
    bank->reset();
    rack->reset();
    EXPECT_EQ (counter.count(), 0);
}

TEST (RealtimeSafety, MessageThreadReadsWhileTheAudioThreadRenders)
{
    auto voice = std::make_unique<Voice>();
    auto routing = std::make_unique<ModRouting>();
    voice->setSampleRate (48000.0f);
    routing->prepare (48000.0f);
    routing->setRouteAmount (LfoId::A, ModTarget::Pitch, 0.2f);
    voice->setModEnvelope (ModTarget::Cutoff, 0.01f, 0.05f, 0.5f, 0.02f);
    voice->setAttackTime (0.005f);
    voice->setReleaseTime (0.02f);

    std::atomic<bool> done { false };
    // The audio thread's buffer and values are allocated inside the thread. No counter is active
    // in this test, which only checks that concurrent reads stay in range.
    std::thread audio ([&] {
        std::vector<float> buffer (64, 0.0f);
        ModRouting::TargetValues values {};
        for (int block = 0; block < 3000; ++block)
        {
            if (block % 100 == 0)
            {
                // Every 100 blocks the depth alternates between 0.5 and -0.5, inversion is on when
                // (block / 100) % 3 == 0, and a new note starts. Block 50 of each hundred releases
                // it.
                voice->setModDepth (ModTarget::Cutoff, (block / 100) % 2 == 0 ? 0.5f : -0.5f);
                voice->setInverted (ModTarget::Cutoff, (block / 100) % 3 == 0);
                voice->noteOn (220.0f + static_cast<float> (block % 7), 1.0f, true, 0.0f);
            }
            if (block % 100 == 50)
                voice->noteOff();
            routing->advanceLfos (64);
            routing->fillGlobalMod (values, false);
            voice->setLfoMod (values.data());
            voice->render (buffer.data(), 64);
            routing->publishLfos();
            // Publishes no voice once it has gone inactive, so that path runs concurrently too.
            routing->publishMod (voice->isActive() ? voice.get() : nullptr, true);
        }
        done.store (true);
    });

    long triggers = 0;
    // This thread polls every getter until the audio thread finishes. Each value is checked
    // against the range it can legally take.
    while (! done.load())
    {
        const bool active = voice->isActive();
        const float level = voice->getEnvelopeLevel (ModTarget::Cutoff);
        const auto stage = voice->getEnvelopeStage (ModTarget::Amplitude);
        const float depth = voice->getModDepth (ModTarget::Cutoff);
        triggers += voice->consumeEnvelopeTrigger (ModTarget::Amplitude) ? 1 : 0;
        const float lfo = routing->getLfoLevel (LfoId::A);
        const float mod = routing->getModLevel (ModTarget::Cutoff);
        ASSERT_TRUE (level >= 0.0f && level <= 1.0f);
        ASSERT_TRUE (static_cast<int> (stage) <= 5);
        // Depth is only ever 0 or one of the two values set above, so any other value would mean a
        // read mixed from two writes.
        ASSERT_TRUE (depth == 0.0f || depth == 0.5f || depth == -0.5f);
        ASSERT_TRUE (lfo >= -1.0f && lfo <= 1.0f);
        ASSERT_TRUE (std::isfinite (mod));
        (void) active;
    }
    audio.join();
    // 3000 blocks with a note every 100 give 30 note-ons, so more than 30 consumed amplitude
    // triggers would mean a trigger was reported twice.
    EXPECT_LE (triggers, 30);
}

TEST (RealtimeSafety, TheRackSleepsTakesChangesAndWakesWithoutAllocating)
{
    auto rack = std::make_unique<FxRack>();
    const MixFx chain[] = { MixFx::Chorus, MixFx::AnalogDelay, MixFx::DigitalDelay, MixFx::Reverb };
    rack->setChain (chain, 4);
    // Switched on, the analog delay's hiss would keep the rack awake.
    FxRack::AnalogDelayParams analog;
    analog.enabled = false;
    rack->setAnalogDelay (analog);
    // Prepared after the chain and the analog delay are set, so the rack starts from that
    // configuration.
    rack->prepare (48000.0f);
    std::vector<float> left (512), right (512);
    bool sleptBeforeTheSound = false, wokeForIt = false;

    mup::test::ScopedAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        // Buffers are zeroed each block, so the rack hears silence everywhere except one sample in
        // block 20.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        // All of these changes reach the rack after ten silent blocks, while it may already be
        // asleep. Block 20 then checks that they were taken and that the rack wakes.
        if (block == 10)
        {
            FxRack::ReverbParams reverb;
            reverb.mix = 0.7f;
            rack->setReverb (reverb);
            FxRack::DigitalDelayParams delay;
            delay.sync = true;
            rack->setDigitalDelay (delay);
            rack->setTempoBpm (90.0f);
            const MixFx reordered[] = { MixFx::Reverb, MixFx::Chorus, MixFx::AnalogDelay };
            rack->setChain (reordered, 3);
        }
        if (block == 20)
            left[100] = right[100] = 0.5f;
        rack->process (left.data(), right.data(), 512);
        // Latched flags: one is set if the rack was asleep at any block before 20, the other if it
        // was awake right after processing block 20.
        sleptBeforeTheSound = sleptBeforeTheSound || (block < 20 && rack->isAsleep());
        wokeForIt = wokeForIt || (block == 20 && ! rack->isAsleep());
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_TRUE (sleptBeforeTheSound);
    EXPECT_TRUE (wokeForIt);
}

TEST (RealtimeSafety, TheBankSleepsTakesCommandsAndWakesWithoutAllocating)
{
    auto bank = std::make_unique<VoiceBank>();
    bank->prepare (48000.0f);
    bank->reset();
    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };
    const float chord[] = { 261.6f, 329.6f, 392.0f }, velocities[] = { 0.8f, 0.7f, 0.9f };
    bool sleptBeforeTheChord = false, wokeForIt = false;

    mup::test::ScopedAllocationCounter counter;
    // Live LFO routes, so that the sleeping blocks owe the idle voices their values.
    bank->setLfoRouteAmount (LfoId::A, ModTarget::Cutoff, 0.4f);
    bank->setLfoRoute (LfoId::B, ModTarget::Pan, true);
    for (int block = 0; block < 40; ++block)
    {
        if (block == 10)
        {
            // Quality, gain and a release all arrive at block 10, while the bank is idle or about
            // to become idle.
            bank->setAudioQuality (AudioQuality::Legacy);
            bank->setTargetGain (0.5f);
            bank->releaseAll();
        }
        if (block == 20)
            bank->playNotes (chord, velocities, 3, PlaybackMode::Hold, false, true);
        bank->process (channels, 2, 512);
        sleptBeforeTheChord = sleptBeforeTheChord || (block < 20 && bank->isAsleep());
        wokeForIt = wokeForIt || (block == 20 && ! bank->isAsleep());
    }
    EXPECT_EQ (counter.count(), 0);
    EXPECT_TRUE (sleptBeforeTheChord);
    EXPECT_TRUE (wokeForIt);
}

} // namespace mup::dsp
