// Note events with a sustain pedal turned into voice-bank commands.
#include "synth/MupDspMidiHandler.h"

#include <algorithm>
#include <cmath>

namespace mup::adapter
{

// Equal temperament around note 69 at 440 Hz, so note 60 gives 440 · 2^(-9/12) ≈ 261.63 Hz and
// note 81 gives 880 Hz. Held notes are matched by this frequency, and the same note always yields
// the same float, so exact comparison in the sustain list finds it.
float noteFrequency (int note) noexcept { return std::exp2 ((static_cast<float> (note) - 69.0f) / 12.0f) * 440.0f; }

void MupDspMidiHandler::handleEvent (const NoteEvent& event) noexcept
{
    switch (event.type)
    {
        case NoteEvent::NoteOn: doNoteOn (event.note, event.velocity); break;
        case NoteEvent::NoteOff: doNoteOff (event.note); break;
        case NoteEvent::AllNotesOff: doAllNotesOff(); break;
        case NoteEvent::AllSoundOff: doAllSoundOff(); break;
        case NoteEvent::SustainOn: doSustainOn(); break;
        case NoteEvent::SustainOff: doSustainOff(); break;
        default: break;
    }
}

void MupDspMidiHandler::doNoteOn (int note, float velocity) noexcept
{
    if (bank == nullptr)
        return;
    const float freq = noteFrequency (note);
    // Under the pedal, a note-off only records the frequency. A fresh strike of that key takes it
    // out of the list, so lifting the pedal later cannot cut the new note.
    if (sustainOn)
    {
        // A key struck again under the pedal sounds anew and is no longer held for the pedal.
        const auto end = sustained.begin() + sustainedCount;
        const auto held = std::find (sustained.begin(), end, freq);
        if (held != end)
        {
            *held = sustained[static_cast<size_t> (sustainedCount - 1)];
            --sustainedCount;
        }
    }
    const float v = std::clamp (velocity, 0.0f, 1.0f);
    // The curve squares the clamped velocity, so 0.5 becomes 0.25 and out-of-range input first
    // becomes 0 or 1.
    bank->noteOn (freq, applyVelocityCurve (v), 0.0f);
}

void MupDspMidiHandler::doNoteOff (int note) noexcept
{
    if (bank == nullptr)
        return;
    const float freq = noteFrequency (note);
    if (! sustainOn)
    {
        bank->releaseOne (freq);
        return;
    }
    const auto end = sustained.begin() + sustainedCount;
    // A key already held for the pedal is not stored a second time.
    if (std::find (sustained.begin(), end, freq) != end)
        return;
    // When all 32 slots are taken, the note is released at once instead of being held.
    if (sustainedCount >= kMaxSustained)
    {
        bank->releaseOne (freq);
        return;
    }
    sustained[static_cast<size_t> (sustainedCount++)] = freq;
}

void MupDspMidiHandler::doAllNotesOff() noexcept
{
    if (bank == nullptr)
        return;
    // All-notes-off also clears the pedal state, so later note-offs release immediately.
    bank->releaseAll();
    sustainedCount = 0;
    sustainOn = false;
}

void MupDspMidiHandler::doAllSoundOff() noexcept { doAllNotesOff(); }

void MupDspMidiHandler::doSustainOn() noexcept
{
    if (bank == nullptr)
        return;
    sustainOn = true;
}

void MupDspMidiHandler::doSustainOff() noexcept
{
    if (bank == nullptr)
        return;
    sustainOn = false;
    // Each deferred frequency gets exactly one releaseOne, in list order.
    for (int i = 0; i < sustainedCount; ++i)
        bank->releaseOne (sustained[static_cast<size_t> (i)]);
    sustainedCount = 0;
}

void MupDspMidiHandler::reset() noexcept
{
    if (bank != nullptr)
    {
        bank->releaseAll();
        bank->reset();
    }
    sustainOn = false;
    sustainedCount = 0;
}

} // namespace mup::adapter
