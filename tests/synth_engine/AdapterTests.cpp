// The plug-in adapter: the note handler with its sustain pedal, and the processor driven directly
// with MIDI buffers, parameters, saved state and wide channel layouts.
#include "EngineTestSupport.h"
#include "synth/MupDspJuceAdapter.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace mup::test
{
using mup::adapter::MupDspJuceAdapter;
using mup::adapter::MupDspMidiHandler;
using mup::adapter::NoteEvent;
using mup::dsp::VoiceBank;

namespace
{
/** A bank with a plain sine sound, as the handler tests hear it. */
std::unique_ptr<VoiceBank> makePlainBank()
{
    // Preparing at kRate and then resetting gives each test a fresh bank with no voices sounding.
    // Filter and distortion are switched off so the rendered level depends only on the sine
    // oscillator, the envelope and the velocity.
    auto bank = std::make_unique<VoiceBank>();
    bank->prepare (kRate);
    bank->reset();
    bank->setWaveform (mup::dsp::WaveformType::Sine);
    bank->setFilterEnabled (false);
    bank->setDistortionEnabled (false);
    bank->setEnvelope (0.002f, 0.0f, 1.0f, 0.05f);
    return bank;
}

// Renders whole blocks of kBlock, so the output length is samples rounded up to a multiple of
// kBlock. Only the left channel is kept, so 8 * kBlock samples gives eight blocks of left-channel
// output.
std::vector<float> renderBank (VoiceBank& bank, int samples)
{
    std::vector<float> out;
    std::vector<float> l (kBlock), r (kBlock);
    float* channels[] { l.data(), r.data() };
    for (int pos = 0; pos < samples; pos += kBlock)
    {
        bank.process (channels, 2, kBlock);
        out.insert (out.end(), l.begin(), l.end());
    }
    return out;
}

// A note counts as sounding only when a voice is active, not releasing, and within half a hertz of
// hz. A released note that is still fading therefore reads as not sounding, which the pedal tests
// rely on.
bool sounding (const VoiceBank& bank, float hz)
{
    for (int i = 0; i < VoiceBank::kNumVoices; ++i)
    {
        const auto& v = VoiceBankProbe::getVoice (bank, i);
        if (v.isActive() && ! v.isReleasing() && std::fabs (v.getEffectiveFrequency() - hz) < 0.5f)
            return true;
    }
    return false;
}

// Defaults to note 60 and velocity 0.8, so pedal and all-sound-off events can pass only their type
// and carry the default note.
NoteEvent event (std::uint8_t type, int note = 60, float velocity = 0.8f) { return { type, note, velocity }; }

// prepareToPlay runs before the adapter is returned, so every test can call processBlock at once.
std::unique_ptr<MupDspJuceAdapter> makeAdapter (double rate = kRate)
{
    auto adapter = std::make_unique<MupDspJuceAdapter>();
    adapter->prepareToPlay (rate, kBlock);
    return adapter;
}

// Converts the plain value through the parameter's own range into the normalised 0..1 value that
// setValueNotifyingHost takes. The id must name an existing parameter, since the lookup result is
// used without a check.
void setParameter (MupDspJuceAdapter& adapter, const char* id, float plainValue)
{
    auto* param = adapter.getParameters().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

// Feeds firstMidi only in the first block and an empty MIDI buffer afterwards, copying each block
// into one long buffer. For example, blocks = 12 returns 12 * kBlock samples per channel.
juce::AudioBuffer<float> processBlocks (MupDspJuceAdapter& adapter, int blocks, int channels = 2,
                                        juce::MidiBuffer firstMidi = {})
{
    juce::AudioBuffer<float> all (channels, blocks * kBlock);
    juce::AudioBuffer<float> block (channels, kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi = firstMidi;
        adapter.processBlock (block, midi);
        // processBlock takes the MIDI buffer by reference and may leave output events in it.
        // Checking that it is empty after each block asserts that input events are consumed and
        // none are emitted.
        EXPECT_TRUE (midi.isEmpty()) << "the processor produces no MIDI";
        for (int ch = 0; ch < channels; ++ch)
            all.copyFrom (ch, b * kBlock, block, ch, 0, kBlock);
    }
    return all;
}

std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int ch)
{
    // Copying one channel into a vector lets two channels be compared sample for sample with ==.
    return { buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples() };
}
} // namespace

//==============================================================================
TEST (MidiHandler, VelocityIsSquaredAndTheNoteSoundsAtItsPitch)
{
    // Velocities 1.0 and 0.5 go to separate banks so neither note's level is mixed into the
    // other's measurement.
    auto bank = makePlainBank();
    MupDspMidiHandler handler (*bank);
    handler.handleEvent (event (NoteEvent::NoteOn, 69, 1.0f));
    const auto full = renderBank (*bank, 8 * kBlock);
    EXPECT_TRUE (sounding (*bank, 440.0f));

    auto quiet = makePlainBank();
    MupDspMidiHandler quietHandler (*quiet);
    quietHandler.handleEvent (event (NoteEvent::NoteOn, 69, 0.5f));
    const auto half = renderBank (*quiet, 8 * kBlock);
    // The rms is taken from block 4 onward, past the attack. Squared velocity means 0.5 should
    // give 0.25 of the full amplitude, and the ratio of the two rms values is checked against that
    // within 0.02.
    EXPECT_NEAR (rms (half, 4 * kBlock, half.size()) / rms (full, 4 * kBlock, full.size()), 0.25, 0.02);
    EXPECT_FLOAT_EQ (MupDspMidiHandler::applyVelocityCurve (0.5f), 0.25f);
}

TEST (MidiHandler, PedalHoldsReleasedNotesUntilItComesUp)
{
    auto bank = makePlainBank();
    MupDspMidiHandler handler (*bank);
    handler.handleEvent (event (NoteEvent::NoteOn, 60));
    handler.handleEvent (event (NoteEvent::NoteOn, 64));
    handler.handleEvent (event (NoteEvent::SustainOn));
    // Both notes are released under the pedal and 64 is released twice. The duplicate note-off
    // must not add a second entry, so the count stays at 2, and entry 0 holds the pitch of note 60
    // in hertz.
    handler.handleEvent (event (NoteEvent::NoteOff, 60));
    handler.handleEvent (event (NoteEvent::NoteOff, 64));
    handler.handleEvent (event (NoteEvent::NoteOff, 64));
    renderBank (*bank, kBlock);
    EXPECT_EQ (handler.getSustainedCount(), 2) << "a repeated note-off is held once";
    EXPECT_FLOAT_EQ (handler.getSustained (0), noteHz (60));
    EXPECT_TRUE (sounding (*bank, noteHz (60)));

    // Striking 60 again removes it from the held list, dropping the count to 1. When the pedal
    // lifts, only 64 is released, and 60 keeps sounding as a freshly struck note.
    handler.handleEvent (event (NoteEvent::NoteOn, 60)); // struck again under the pedal
    EXPECT_EQ (handler.getSustainedCount(), 1);
    handler.handleEvent (event (NoteEvent::SustainOff));
    renderBank (*bank, kBlock);
    EXPECT_TRUE (sounding (*bank, noteHz (60))) << "the pedal no longer owns the struck-again note";
    EXPECT_FALSE (sounding (*bank, noteHz (64)));
    EXPECT_EQ (handler.getSustainedCount(), 0);
    EXPECT_FALSE (handler.isSustainOn());
}

TEST (MidiHandler, ThirtyThirdHeldNoteIsReleasedAtOnce)
{
    auto bank = makePlainBank();
    MupDspMidiHandler handler (*bank);
    handler.handleEvent (event (NoteEvent::SustainOn));
    // With the pedal down, 33 note-offs arrive. The held list stops at 32 entries, so the last
    // note-off, for note 72, is released at once. Note 71 still sounds and note 72 does not.
    for (int n = 0; n < 33; ++n)
        handler.handleEvent (event (NoteEvent::NoteOn, 40 + n));
    for (int n = 0; n < 33; ++n)
        handler.handleEvent (event (NoteEvent::NoteOff, 40 + n));
    renderBank (*bank, kBlock);
    EXPECT_EQ (handler.getSustainedCount(), 32);
    EXPECT_TRUE (sounding (*bank, noteHz (40 + 31)));
    EXPECT_FALSE (sounding (*bank, noteHz (40 + 32)));
}

TEST (MidiHandler, AllNotesOffClearsThePedalAndHandlerWithoutBankIgnoresEverything)
{
    auto bank = makePlainBank();
    MupDspMidiHandler handler (*bank);
    handler.handleEvent (event (NoteEvent::SustainOn));
    handler.handleEvent (event (NoteEvent::NoteOn, 67));
    handler.handleEvent (event (NoteEvent::NoteOff, 67));
    // AllSoundOff both lifts the pedal and empties the held list, and the held note 67 is no
    // longer sounding after one block.
    handler.handleEvent (event (NoteEvent::AllSoundOff));
    renderBank (*bank, kBlock);
    EXPECT_FALSE (handler.isSustainOn());
    EXPECT_EQ (handler.getSustainedCount(), 0);
    EXPECT_FALSE (sounding (*bank, noteHz (67)));

    // A default-constructed handler has no bank. It is expected to ignore even the pedal, so
    // isSustainOn stays false instead of tracking state on its own.
    MupDspMidiHandler detached;
    detached.handleEvent (event (NoteEvent::SustainOn));
    detached.handleEvent (event (NoteEvent::NoteOff, 60));
    EXPECT_FALSE (detached.isSustainOn());
    EXPECT_EQ (detached.getSustainedCount(), 0);
}

//==============================================================================
TEST (JuceAdapter, MidiNotesSoundAtTheirPitchesAndVelocityZeroReleases)
{
    auto adapter = makeAdapter();
    setParameter (*adapter, "waveform", 0.0f); // sine
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, 0.9f), 0);
    // The second note starts at sample offset 100 inside the first block, checking that events at
    // different offsets within one block both start.
    midi.addEvent (juce::MidiMessage::noteOn (1, 79, 0.9f), 100);
    const auto out = processBlocks (*adapter, 12, 2, midi);
    const auto left = channel (out, 0);
    // Only the last 4096 samples are analysed so both attacks are over. Both pitches must be
    // present, and the left and right outputs must be identical.
    const std::vector<float> tail (left.end() - 4096, left.end());
    EXPECT_TRUE (soundsAtPitches (tail, { noteHz (72), noteHz (79) }, kRate));
    EXPECT_EQ (channel (out, 0), channel (out, 1));

    juce::MidiBuffer off;
    // A note-on with velocity zero acts as a note-off. After one block, 72 is released while 79
    // still sounds.
    off.addEvent (juce::MidiMessage::noteOn (1, 72, static_cast<std::uint8_t> (0)), 0);
    processBlocks (*adapter, 1, 2, off);
    EXPECT_FALSE (sounding (adapter->getVoiceBank(), noteHz (72)));
    EXPECT_TRUE (sounding (adapter->getVoiceBank(), noteHz (79)));
}

TEST (JuceAdapter, ControllersDriveThePedalAndAllNotesOff)
{
    auto adapter = makeAdapter();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    // Controller 64 with value 127 puts the pedal down, so the note-off at offset 2 leaves note 60
    // held.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 2);
    const std::uint8_t sysex[] { 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 };
    // A system-exclusive message is mixed in to check that non-channel data is skipped without
    // disturbing the pedal or the held note.
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, sizeof (sysex)), 3);
    processBlocks (*adapter, 1, 2, midi);
    EXPECT_TRUE (adapter->getMidiHandler().isSustainOn());
    EXPECT_TRUE (sounding (adapter->getVoiceBank(), noteHz (60)));

    juce::MidiBuffer off;
    // allNotesOff is expected to lift the pedal and stop the held note as well.
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    processBlocks (*adapter, 1, 2, off);
    EXPECT_FALSE (adapter->getMidiHandler().isSustainOn());
    EXPECT_FALSE (sounding (adapter->getVoiceBank(), noteHz (60)));
}

TEST (JuceAdapter, ParametersReachTheBankAtTheNextBlock)
{
    auto adapter = makeAdapter();
    // Parameter values reach the bank only inside processBlock, so one block runs before checking
    // the defaults: Smooth quality and gain 0.8.
    processBlocks (*adapter, 1);
    EXPECT_EQ (VoiceBankProbe::getQuality (adapter->getVoiceBank()), mup::dsp::AudioQuality::Smooth) << "defaults applied";
    EXPECT_FLOAT_EQ (adapter->getVoiceBank().getTargetGain(), 0.8f);

    setParameter (*adapter, "quality", 1.0f);
    setParameter (*adapter, "volume", 0.4f);
    setParameter (*adapter, "glide_time", 300.0f);
    setParameter (*adapter, "portamento", 1.0f);
    setParameter (*adapter, "pulse_width", 0.2f);
    // All five changes land in the same next block, and each one is checked on the bank or on a
    // voice.
    processBlocks (*adapter, 1);
    const auto& bank = adapter->getVoiceBank();
    EXPECT_EQ (VoiceBankProbe::getQuality (bank), mup::dsp::AudioQuality::Responsive);
    EXPECT_FLOAT_EQ (bank.getTargetGain(), 0.4f);
    EXPECT_NEAR (VoiceBankProbe::getVoice (bank, 3).getPortamento().getGlideTimeMs(), 300.0f, 0.1f);
    EXPECT_TRUE (VoiceBankProbe::isPortamentoOn (bank));
    EXPECT_NEAR (VoiceBankProbe::getVoice (bank, 3).getOscillator (mup::dsp::OscId::Osc1).getTargetShape(), 0.2f, 1e-4f);
}

TEST (JuceAdapter, SubOscillatorSoundsAtHalfTheRootUntilSwitchedOff)
{
    auto adapter = makeAdapter();
    setParameter (*adapter, "sub_osc", 1.0f);
    processBlocks (*adapter, 2);
    EXPECT_TRUE (VoiceBankProbe::getSubVoice (adapter->getVoiceBank()).isActive());
    // With the root left at its default, the sub voice sounds at 220 Hz. Setting the root to 300
    // moves it to 150, which is half the root.
    EXPECT_NEAR (VoiceBankProbe::getSubVoice (adapter->getVoiceBank()).getEffectiveFrequency(), 220.0f, 0.01f);

    setParameter (*adapter, "sub_osc_root", 300.0f);
    processBlocks (*adapter, 2);
    EXPECT_NEAR (VoiceBankProbe::getSubVoice (adapter->getVoiceBank()).getEffectiveFrequency(), 150.0f, 0.05f);

    setParameter (*adapter, "sub_osc", 0.0f);
    // Forty blocks give the sub voice's release time to finish before it is reported inactive.
    processBlocks (*adapter, 40);
    EXPECT_FALSE (VoiceBankProbe::getSubVoice (adapter->getVoiceBank()).isActive());
}

TEST (JuceAdapter, SavedStateRestoresAllEightParametersAndForeignDataIsIgnored)
{
    auto first = makeAdapter();
    const std::pair<const char*, float> values[] { { "waveform", 3.0f }, { "quality", 0.0f }, { "volume", 0.33f }, { "portamento", 1.0f }, { "glide_time", 420.0f }, { "pulse_width", 0.7f }, { "sub_osc", 1.0f }, { "sub_osc_root", 110.0f } };
    for (const auto& [id, value] : values)
        setParameter (*first, id, value);
    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = makeAdapter();
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (const auto& [id, value] : values)
        EXPECT_NEAR (second->getParameters().getRawParameterValue (id)->load(), value, 0.05f) << id;
    // Processing one block checks that the restored volume reaches the bank's target gain, not
    // only the parameter tree.
    processBlocks (*second, 1);
    EXPECT_FLOAT_EQ (second->getVoiceBank().getTargetGain(), second->getParameters().getRawParameterValue ("volume")->load());

    juce::MemoryBlock foreign;
    // XML with a different tag, and then seven bytes of plain text, are fed to
    // setStateInformation. Neither may change the volume, which must stay at the 0.33 restored
    // earlier.
    juce::XmlElement other ("SOMETHING_ELSE");
    other.setAttribute ("volume", 0.1);
    juce::AudioProcessor::copyXmlToBinary (other, foreign);
    second->setStateInformation (foreign.getData(), static_cast<int> (foreign.getSize()));
    second->setStateInformation ("garbage", 7);
    EXPECT_NEAR (second->getParameters().getRawParameterValue ("volume")->load(), 0.33f, 0.01f);
}

TEST (JuceAdapter, MoreThanEightChannelsAllCarryTheSoundWithoutAllocating)
{
    constexpr int kChannels = 12;
    auto adapter = makeAdapter();
    juce::AudioBuffer<float> buffer (kChannels, kBlock);
    juce::MidiBuffer midi;
    // Reserving MIDI storage up front keeps the note-ons added inside the loop from growing the
    // buffer.
    midi.ensureSize (64);
    // This first call runs outside any counter, so one-off work done when applying the starting
    // parameters is not counted.
    adapter->processBlock (buffer, midi); // applies the construction parameters

    long allocations = 0;
    for (int block = 0; block < 8; ++block)
    {
        midi.clear();
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.9f), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 76, 0.9f), 0);
        }
        // The counter is scoped to the processBlock call alone, so clearing and filling the MIDI
        // buffer are not counted.
        ScopedAllocationCounter counter;
        adapter->processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    const auto first = channel (buffer, 0);
    EXPECT_GT (rms (first), 0.01);
    // Every channel from 1 to 11 must equal channel 0 sample for sample.
    for (int ch = 1; ch < kChannels; ++ch)
        EXPECT_EQ (channel (buffer, ch), first) << "channel " << ch;
}

TEST (JuceAdapter, BlocksThatApplyParameterChangesAllocateNothing)
{
    auto adapter = makeAdapter();
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    adapter->processBlock (buffer, midi);

    // Each change gets its own counted block, so a failure names the parameter whose application
    // allocated. At the end, sub_osc_root 200 should give a sub voice at 100 Hz.
    const std::pair<const char*, float> changes[] { { "waveform", 2.0f }, { "quality", 1.0f }, { "volume", 0.3f }, { "portamento", 1.0f }, { "glide_time", 80.0f }, { "pulse_width", 0.6f }, { "sub_osc", 1.0f }, { "sub_osc_root", 200.0f } };
    for (const auto& [id, value] : changes)
    {
        setParameter (*adapter, id, value);
        ScopedAllocationCounter counter;
        adapter->processBlock (buffer, midi);
        EXPECT_EQ (counter.count(), 0) << id;
    }
    const auto& bank = adapter->getVoiceBank();
    EXPECT_FLOAT_EQ (bank.getTargetGain(), 0.3f);
    EXPECT_EQ (VoiceBankProbe::getQuality (bank), mup::dsp::AudioQuality::Responsive);
    EXPECT_NEAR (VoiceBankProbe::getSubVoice (bank).getEffectiveFrequency(), 100.0f, 0.05f);
}

TEST (JuceAdapter, ParameterChangesFromAnotherThreadWhileProcessing)
{
    auto adapter = makeAdapter();
    std::atomic<bool> done { false };
    std::thread host ([&] {
        // The fixed seed makes the run repeatable. Plain values in 0..1 go to the eight ids in
        // turn, chosen by i % 8, and the thread yields every 50 changes.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (int i = 0; i < 2000; ++i)
        {
            setParameter (*adapter, MupDspJuceAdapter::parameterIds[static_cast<size_t> (i) % 8], unit (random));
            if (i % 50 == 0)
                std::this_thread::yield();
        }
        // Volume 0.25 is set after all the random changes, so it is the value the bank must end up
        // with.
        setParameter (*adapter, "volume", 0.25f);
        done.store (true);
    });

    juce::AudioBuffer<float> buffer (2, 256);
    int blocks = 0;
    // Audio keeps running until the host thread has finished and at least 10 blocks have passed. A
    // new note is struck every 20 blocks.
    while (! done.load() || blocks < 10)
    {
        juce::MidiBuffer midi;
        if (blocks % 20 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + blocks % 12, 0.8f), 0);
        adapter->processBlock (buffer, midi);
        ++blocks;
    }
    host.join();
    // One more block after join makes sure the final change has been applied before it is checked.
    processBlocks (*adapter, 1);
    EXPECT_FLOAT_EQ (adapter->getVoiceBank().getTargetGain(), 0.25f) << "the last change wins";
    // Despite the burst of changes during processing, the bank must report no dropped commands.
    EXPECT_EQ (adapter->getVoiceBank().getDroppedCommands(), 0u);
}

TEST (JuceAdapter, ReleaseResourcesSilencesAndLiftsThePedal)
{
    auto adapter = makeAdapter();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    processBlocks (*adapter, 1, 2, midi);
    // releaseResources alone, with no further block processed, is expected to lift the pedal and
    // stop every voice.
    adapter->releaseResources();
    EXPECT_FALSE (adapter->getMidiHandler().isSustainOn());
    EXPECT_FALSE (adapter->getVoiceBank().hasActiveVoices());
    EXPECT_EQ (adapter->getName(), "MUP_DSP");
    EXPECT_DOUBLE_EQ (adapter->getTailLengthSeconds(), 1.05);
}

} // namespace mup::test
