// A chord tab for builds without the full Scale or Palette tab. The Scale stand-in plays the seven
// triads of its key bar's key and scale on the digit keys 1 to 7 (Left and Right change the
// inversion, [ and ] the key), in Toggle mode
// on each press and in Hold mode while the key is down, so the whole chord road from a key press
// to the synthesizer and MIDI can be used and tested.
#pragma once

#include "app/ChordPage.h"

#include <juce_events/juce_events.h>

class SynthCore;

namespace mup::app
{

class StandInChordPage : public ChordPage
    , private juce::Timer
{
public:
    StandInChordPage (SynthCore& synth, juce::String title, bool playsDegrees);
    ~StandInChordPage() override;

    ui::KeyScaleToolbar& keyBar() override { return bar; }

    int naturalWidth() const override { return 1060; }
    int naturalHeight() const override { return 640; }

    void clearPlaybackState() override;
    bool holdsKeys() const override { return heldDegree >= 0; }
    void replayNewestHeld() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    /** The notes of a degree (0..6) of a key and scale at an inversion, the root at or above
        middle C; empty for a degree the scale does not have. */
    static std::vector<int> triadFor (int keyPc, const juce::String& scaleName, int degree, int inversion);

    /** Is the key of that degree still down; tests replace it. */
    std::function<bool (int degree)> isDegreeKeyDown;

    int playingDegree() const noexcept { return soundingDegree; }
    int inversion() const noexcept { return currentInversion; }

private:
    void play (int degree, bool revoice);
    void release();
    void timerCallback() override;

    juce::String degreeLabel (int degree) const;

    SynthCore& synth;
    ui::KeyScaleToolbar bar { ui::KeyScaleToolbar::Style::Full };
    juce::String title;
    bool playsDegrees;
    int soundingDegree = -1;
    int heldDegree = -1;
    int currentInversion = 0;
};

} // namespace mup::app
