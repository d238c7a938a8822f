// The "Keyboard Monitor" card: seven octaves (MIDI 12 to 95) on which the notes held on the MIDI
// input and the notes of the chord last sent are lit in velocity colours, with pitch-bend and
// mod-wheel bars and the sustain and soft pedals.
#pragma once

#include "midi/pages/detail/MidiPianoBar.h"
#include "midi/pages/detail/MidiPianoDot.h"
#include "ui/views/PianoWidget.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mup
{

class MidiPiano : public juce::Component
{
public:
    MidiPiano();
    ~MidiPiano() override;

    static constexpr int kFirstNote = 12;
    static constexpr int kKeyCount = 84;

    PianoWidget keyboard;
    MidiPianoBar pitchBendBar { 8192, 16383 };
    MidiPianoBar modWheelBar { 0, 127 };
    MidiPianoDot sustainDot { "Sustain" };
    MidiPianoDot softDot { "Soft" };

    juce::Array<int> inputNotes, inputVelocities;
    juce::Array<int> outputNotes, outputVelocities;
    int pitchBend = 8192;
    int modWheel = 0;
    bool sustainOn = false;
    bool softOn = false;

    void setNotesActive (const juce::Array<int>& inNotes, const juce::Array<int>& inVelocities,
                         const juce::Array<int>& outNotes, const juce::Array<int>& outVelocities);
    /** A note both held and sent is lit once, with the mean of its two velocities. */
    void refreshHighlights();
    void setPitchBend (int value);
    void setModWheel (int value);
    /** "Sustain" or "Soft", exactly; any other name changes nothing. */
    void setPedal (const juce::String& name, bool on);

    /** Soft notes blue (hue 0.667), loud notes red (hue 0). */
    static juce::Colour velocityColour (int velocity);

    int heightForWidth (int width) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiPiano)
};

} // namespace mup
