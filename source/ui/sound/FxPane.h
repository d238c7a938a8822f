// The FX tab: edits the effects part of the Sound page's sound (reverb, digital delay, analog delay,
// chorus and their chain) through the effect rack and its four cards, hands the whole effects part
// to the synthesizer and lets the Sound page persist it. While showing, a 30-Hz feed gives the
// cards the synthesizer's tempo, chorus phase, input waveform and note hits; its frames are every
// second frame of the cards' 60-Hz animations, called in the same pass, so that what it changes is
// painted with their frames. While its window is minimised it looks four times a second for the
// window's return, and then starts the feed and the cards' animations again.
//
// The shell wires the Sound page's `onShown` to `showSound`, calls `pageShown` when the tab becomes
// current, assigns `onHeightChange` and asks `heightForWidth` for its scroll page.
#pragma once

#include "synth/SynthCore.h"
#include "ui/sound/AnalogDelayCard.h"
#include "ui/sound/ChorusCard.h"
#include "ui/sound/DigitalDelayCard.h"
#include "ui/sound/EffectRack.h"
#include "ui/sound/ReverbCard.h"
#include "ui/sound/SoundPane.h"
#include "ui/sound/detail/FrameBeat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mup::ui
{

class FxPane : public juce::Component
    , private juce::Timer
{
public:
    /** The rack ids of the synthesizer and of the sound's `fx_rack`. */
    enum EffectId
    {
        kReverb = 0,
        kDigitalDelay = 1,
        kAnalogDelay = 2,
        kChorus = 3
    };

    static constexpr double kMixResetValue = 35.0;
    /** The live feed's rate: on the beat of the cards' 60-Hz frames, every second one. */
    static constexpr int kFeedRate = 30;
    /** How often a page in a minimised window looks whether the window is back. */
    static constexpr int kWindowCheckMs = 250;

    FxPane (SynthCore& core, SoundPane& soundPane);
    ~FxPane() override;

    std::function<void()> onHeightChange;

    void showSound();
    void pageShown();
    int heightForWidth (int width) const;
    void push();
    void chainEdited (const std::vector<int>& chain);
    void reverbEdited();
    void delayEdited();
    void analogEdited();
    void chorusEdited();

    /** One tick of the live feed (the body of its frames; tests call it directly). */
    void tick();
    bool isFeeding() const { return feed.isRunning(); }
    float getPeak() const { return peak; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void feedFrame();
    /** Runs while the page showed in a window that was then minimised: looks for the window's
        return. */
    void timerCallback() override;
    int rackWidthFor (int width) const { return std::max (width - 27, 1); }

    SynthCore& core;
    SoundPane& soundPane;

public:
    ReverbCard reverb;
    DigitalDelayCard digitalDelay;
    AnalogDelayCard analogDelay;
    ChorusCard chorus;
    EffectRack rack;

private:
    bool syncing = false;
    float peak = 0.0f;
    std::vector<float> inputWave;
    sound::detail::FrameTimer feed { [this] { feedFrame(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPane)
};

} // namespace mup::ui
