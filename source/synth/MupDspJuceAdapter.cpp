// The plug-in processor around the voice bank.
#include "synth/MupDspJuceAdapter.h"

#include <algorithm>
#include <cstring>

namespace mup::adapter
{
namespace
{
// Every parameter ID carries this same version hint.
constexpr int kVersionHint = 1;

// The enum order must match parameterIds and the layout. applyParameter switches on these values,
// and a parameter's pending bit in stagedMask is 1 << index.
enum ParameterIndex
{
    kWaveform,
    kQuality,
    kVolume,
    kPortamento,
    kGlideTime,
    kPulseWidth,
    kSubOsc,
    kSubOscRoot
};

// These are the standard MIDI controller numbers for sustain, all sound off and all notes off.
constexpr std::uint8_t kSustainController = 64;
constexpr std::uint8_t kAllSoundOffController = 120;
constexpr std::uint8_t kAllNotesOffController = 123;
} // namespace

// The IDs are listed in ParameterIndex order. Reordering one list without the other would send
// each value to the wrong bank setter.
const std::array<const char*, MupDspJuceAdapter::kNumParameters> MupDspJuceAdapter::parameterIds {
    "waveform", "quality", "volume", "portamento", "glide_time", "pulse_width", "sub_osc", "sub_osc_root"
};

juce::AudioProcessorValueTreeState::ParameterLayout MupDspJuceAdapter::createParameterLayout()
{
    using juce::ParameterID;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Choice parameters report their choice index. applyParameter turns that index into an int and
    // then into the matching enum.
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        ParameterID { "waveform", kVersionHint }, "Waveform", juce::StringArray { "Sine", "Triangle", "Sawtooth", "Square" },
        defaults::kWaveformInt));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        ParameterID { "quality", kVersionHint }, "Quality", juce::StringArray { "Legacy", "Responsive", "Smooth" },
        defaults::kQualityInt));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { "volume", kVersionHint }, "Volume",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                             defaults::kVolume));
    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterID { "portamento", kVersionHint }, "Portamento",
                                                            defaults::kPortamento));
    // The 0.3 skew gives more of the control's travel to short glide times.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        ParameterID { "glide_time", kVersionHint }, "Glide Time", juce::NormalisableRange<float> (0.0f, 1000.0f, 0.1f, 0.3f),
        defaults::kGlideTimeMs, juce::AudioParameterFloatAttributes().withLabel ("ms")));
    layout.add (std::make_unique<juce::AudioParameterFloat> (ParameterID { "pulse_width", kVersionHint }, "Wave Shape",
                                                             juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f),
                                                             defaults::kPulseWidth));
    layout.add (std::make_unique<juce::AudioParameterBool> (ParameterID { "sub_osc", kVersionHint }, "Sub Oscillator",
                                                            defaults::kSubOscEnabled));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        ParameterID { "sub_osc_root", kVersionHint }, "Sub Osc Root Freq",
        juce::NormalisableRange<float> (20.0f, 2000.0f, 0.1f, 0.3f), defaults::kSubOscRootFreq,
        juce::AudioParameterFloatAttributes().withLabel ("Hz")));
    return layout;
}

//==============================================================================
MupDspJuceAdapter::MupDspJuceAdapter()
    : parameters (*this, nullptr, "MUP_DSP", createParameterLayout())
{
    // The listeners are added before syncAllParameters, so the default values are staged through
    // the same path as later changes.
    for (const auto* id : parameterIds)
        parameters.addParameterListener (id, this);
    syncAllParameters();
}

MupDspJuceAdapter::~MupDspJuceAdapter()
{
    for (const auto* id : parameterIds)
        parameters.removeParameterListener (id, this);
}

// Feeds every parameter's current value into parameterChanged. The values are therefore only
// staged, and they reach the bank at the next processBlock.
void MupDspJuceAdapter::syncAllParameters()
{
    for (const auto* id : parameterIds)
        if (const auto* raw = parameters.getRawParameterValue (id))
            parameterChanged (id, raw->load());
}

//==============================================================================
void MupDspJuceAdapter::prepareToPlay (double sampleRate, int) { bank.prepare (static_cast<float> (sampleRate)); }

void MupDspJuceAdapter::releaseResources()
{
    bank.reset();
    handler.reset();
}

void MupDspJuceAdapter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();
    // An empty block returns before staged parameters or MIDI are consumed, so they wait for the
    // next block.
    if (numSamples == 0)
        return;
    // Parameters are applied before MIDI, so notes in this block already sound with the latest
    // settings.
    applyStagedParameters();
    processMidiEvents (midi);
    // The MIDI is consumed here, and the block hands back an empty MIDI buffer.
    midi.clear();
    // The buffer's own pointer array serves any number of channels without copying it.
    bank.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numSamples);
}

// The sample position is ignored: every event in the block is handled before rendering starts.
void MupDspJuceAdapter::processMidiEvents (const juce::MidiBuffer& midi) noexcept
{
    // Raw bytes rather than juce::MidiMessage, which would allocate for a long system-exclusive message.
    for (const auto metadata : midi)
    {
        // Messages shorter than three bytes are skipped, so two-byte messages such as program
        // change never get here.
        if (metadata.numBytes < 3)
            continue;
        const auto* d = metadata.data;
        // Masking off the low nibble drops the channel, so events on all channels are treated
        // alike.
        const int kind = d[0] & 0xf0;
        NoteEvent event;
        // A note-on with velocity 0 falls through to the note-off branch. Velocity 100 gives
        // 100/127, about 0.787.
        if (kind == 0x90 && d[2] > 0)
        {
            event.type = NoteEvent::NoteOn;
            event.note = d[1];
            event.velocity = static_cast<float> (d[2]) * (1.0f / 127.0f);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            event.type = NoteEvent::NoteOff;
            event.note = d[1];
        }
        else if (kind == 0xb0 && d[1] == kAllNotesOffController)
        {
            event.type = NoteEvent::AllNotesOff;
        }
        else if (kind == 0xb0 && d[1] == kAllSoundOffController)
        {
            event.type = NoteEvent::AllSoundOff;
        }
        else if (kind == 0xb0 && d[1] == kSustainController)
        {
            // A controller value of 64 or more counts as pedal down.
            event.type = d[2] >= 64 ? NoteEvent::SustainOn : NoteEvent::SustainOff;
        }
        else
        {
            continue;
        }
        handler.handleEvent (event);
    }
}

//==============================================================================
void MupDspJuceAdapter::parameterChanged (const juce::String& parameterID, float newValue)
{
    // The value is stored first, and the bit is published with release, so the audio thread's
    // acquire exchange sees the value. Several changes before one block leave only the last value,
    // applied once.
    for (size_t i = 0; i < parameterIds.size(); ++i)
    {
        if (parameterID == parameterIds[i])
        {
            staged[i].store (newValue, std::memory_order_relaxed);
            stagedMask.fetch_or (1u << i, std::memory_order_release);
            return;
        }
    }
}

// The exchange takes and clears all pending bits in one step. For example, mask 0b101 applies
// index 0 and then index 2, and the loop stops once no bits are left.
void MupDspJuceAdapter::applyStagedParameters() noexcept
{
    // By index, never by id: an id made into a juce::String here would allocate on the audio thread.
    auto mask = stagedMask.exchange (0, std::memory_order_acquire);
    for (size_t i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) != 0)
            applyParameter (i, staged[i].load (std::memory_order_relaxed));
}

// Returns `fallback` only when no parameter has this ID.
float MupDspJuceAdapter::rawValue (const char* id, float fallback) const noexcept
{
    const auto* raw = parameters.getRawParameterValue (id);
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback;
}

// Looks up the index by ID and applies the value at once, without going through the staging mask.
void MupDspJuceAdapter::onParamChange (const juce::String& id, float value) noexcept
{
    for (size_t i = 0; i < parameterIds.size(); ++i)
    {
        if (id == parameterIds[i])
        {
            applyParameter (i, value);
            return;
        }
    }
}

void MupDspJuceAdapter::applyParameter (size_t index, float value) noexcept
{
    using namespace mup::dsp;
    switch (index)
    {
        case kWaveform: bank.setWaveform (static_cast<WaveformType> (static_cast<int> (value))); break;
        case kQuality: bank.setAudioQuality (static_cast<AudioQuality> (static_cast<int> (value))); break;
        case kVolume: bank.setTargetGain (std::clamp (value, 0.0f, 1.0f)); break;
        case kPortamento: bank.setPortamento (value >= 0.5f); break;
        case kGlideTime: bank.setGlideTimeMs (std::max (value, 0.0f)); break;
        case kPulseWidth: bank.setShape (std::clamp (value, 0.0f, 1.0f)); break;
        // The sub oscillator needs both its switch and its root frequency. Each case reads the
        // other one's live tree value, which can be newer than any value still waiting to be
        // staged.
        case kSubOsc:
            bank.enableSubOscillator (value >= 0.5f, rawValue (parameterIds[kSubOscRoot], defaults::kSubOscRootFreq));
            break;
        case kSubOscRoot:
            // The root frequency is held to at least 20 Hz, the bottom of its parameter range.
            bank.enableSubOscillator (rawValue (parameterIds[kSubOsc], 0.0f) >= 0.5f, std::max (value, 20.0f));
            break;
        default: break;
    }
}

//==============================================================================
void MupDspJuceAdapter::getStateInformation (juce::MemoryBlock& destData)
{
    // The whole parameter tree is saved as XML inside the host's binary block.
    const auto state = parameters.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MupDspJuceAdapter::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    // Data that cannot be read, or whose root tag is not this tree's type, is ignored and leaves
    // the parameters as they were.
    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

// The generic editor builds its controls from the processor's parameters, so it needs no custom
// layout.
juce::AudioProcessorEditor* MupDspJuceAdapter::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }

} // namespace mup::adapter
