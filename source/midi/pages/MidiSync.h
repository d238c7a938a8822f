// The "Sync & Transport" card: incoming clock tempo, transport state and elapsed time, play and
// stop buttons that send transport messages, and tap tempo. The MIDI tab keeps it hidden.
#pragma once

#include "ui/controls/RuledButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mup
{

class MidiSync : public juce::Component
{
public:
    MidiSync();
    ~MidiSync() override;

    std::function<void()> onPlay, onStop, onTap;

    ui::RuledButton playButton { juce::String::fromUTF8 ("\xe2\x96\xb6") };
    ui::RuledButton stopButton { juce::String::fromUTF8 ("\xe2\x96\xa0") };
    ui::RuledButton tapButton { "Tap" };

    juce::Rectangle<int> bpmBox, transportBox, tapBox;
    juce::String bpmText { "--.-" };
    juce::String transportText { "Stopped" };
    juce::String elapsedText { "00:00" };
    double tappedBpm = 0;

    static int naturalHeight() { return 112; }
    juce::Rectangle<int> contentRow() const;

    void setBPM (double bpm);
    /** Marks the play button while the text says the transport plays. */
    void setTransportState (const juce::String& text);
    /** The song position is neither stored nor shown. */
    void setSongPosition (const juce::String& text);
    void setElapsedTime (double seconds);
    void setTempoTap (double bpm);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSync)
};

} // namespace mup
