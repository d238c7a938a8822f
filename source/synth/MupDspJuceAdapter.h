// The voice bank wrapped as a plug-in processor: MIDI notes with a sustain pedal, eight automatable
// parameters, saved state and a generic editor. The application ships it for a plug-in build but
// never instantiates it.
//
// Why it works this way: the processor's audio thread is the only producer of the bank's command
// ring (note events are turned into commands there). A host may change parameters on any thread, so
// parameter changes are not queued where they arrive: each is stored in an atomic slot and marked,
// and the next processed block turns the marked slots into commands before it renders.
#pragma once

#include "synth/MupDspMidiHandler.h"
#include "synth/dsp/VoiceBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace mup::adapter
{

namespace defaults
{
inline constexpr int kWaveformInt = 1;
inline constexpr int kQualityInt = 2;
inline constexpr float kVolume = 0.8f;
inline constexpr bool kPortamento = false;
inline constexpr float kGlideTimeMs = 150.0f;
inline constexpr float kPulseWidth = 0.5f;
inline constexpr bool kSubOscEnabled = false;
inline constexpr float kSubOscRootFreq = 440.0f;
} // namespace defaults

/** Create on the heap: it embeds a 64-byte aligned voice bank. */
class MupDspJuceAdapter : public juce::AudioProcessor
    , public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int kNumParameters = 8;
    /** The parameter ids in layout order. */
    static const std::array<const char*, kNumParameters> parameterIds;

    MupDspJuceAdapter();
    ~MupDspJuceAdapter() override;

    /** Stages every parameter's current value for the next block. */
    void syncAllParameters();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** Audio thread: every message acts at the start of the block. */
    void processMidiEvents (const juce::MidiBuffer& midi) noexcept;

    /** Any thread: stages the change for the next block. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    /** Turns one parameter value into voice-bank commands; audio thread (or while not processing). */
    void onParamChange (const juce::String& parameterID, float value) noexcept;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const juce::String getName() const override { return "MUP_DSP"; }
    double getTailLengthSeconds() const override { return 1.05; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    const juce::String getProgramName (int) override { return {}; }
    void setCurrentProgram (int) override {}
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    mup::dsp::VoiceBank& getVoiceBank() noexcept { return bank; }
    MupDspMidiHandler& getMidiHandler() noexcept { return handler; }
    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    /** Audio thread: applies the staged parameter values. */
    void applyStagedParameters() noexcept;
    /** Turns the value of the parameter at an index of `parameterIds` into voice-bank commands. */
    void applyParameter (size_t index, float value) noexcept;
    float rawValue (const char* id, float fallback) const noexcept;

    mup::dsp::VoiceBank bank;
    MupDspMidiHandler handler { bank };
    juce::AudioProcessorValueTreeState parameters;

    std::array<std::atomic<float>, kNumParameters> staged {};
    std::atomic<std::uint32_t> stagedMask { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MupDspJuceAdapter)
};

} // namespace mup::adapter
