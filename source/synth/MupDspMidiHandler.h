// Note events with a sustain pedal turned into voice-bank commands: the note side of the plug-in
// adapter, kept free of the framework so the facade can carry one bound to its own bank.
#pragma once

#include "synth/dsp/VoiceBank.h"

#include <array>
#include <cstdint>

namespace mup::adapter
{

struct NoteEvent
{
    enum Type : std::uint8_t
    {
        NoteOn = 0,
        NoteOff = 1,
        AllNotesOff = 2,
        AllSoundOff = 3,
        SustainOn = 4,
        SustainOff = 5
    };

    std::uint8_t type = NoteOn;
    int note = 60;
    float velocity = 0.8f;
};

/** Runs on the thread that produces the bank's commands (the plug-in's audio thread). */
class MupDspMidiHandler
{
public:
    static constexpr int kMaxSustained = 32;

    MupDspMidiHandler() = default;
    explicit MupDspMidiHandler (mup::dsp::VoiceBank& voiceBank) noexcept
        : bank (&voiceBank)
    {}

    void handleEvent (const NoteEvent& event) noexcept;

    void doNoteOn (int note, float velocity) noexcept;
    void doNoteOff (int note) noexcept;
    void doAllNotesOff() noexcept;
    void doAllSoundOff() noexcept;
    void doSustainOn() noexcept;
    void doSustainOff() noexcept;

    /** Releases everything and applies it at once, so call it only while the bank is not rendering. */
    void reset() noexcept;

    static float applyVelocityCurve (float v) noexcept { return v * v; }

    bool isSustainOn() const noexcept { return sustainOn; }
    int getSustainedCount() const noexcept { return sustainedCount; }
    float getSustained (int index) const noexcept { return sustained[static_cast<size_t> (index) % kMaxSustained]; }

private:
    mup::dsp::VoiceBank* bank = nullptr;
    bool sustainOn = false;
    std::array<float, kMaxSustained> sustained {};
    int sustainedCount = 0;
};

/** Equal-tempered frequency of a MIDI note in single precision. */
float noteFrequency (int note) noexcept;

} // namespace mup::adapter
